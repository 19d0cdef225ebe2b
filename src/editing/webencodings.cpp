#include "editing/webencodings.h"

#include <QHash>
#include <QTextCodec>

namespace
{
struct Encoding
{
    const char *name;
    const char *labels; // blank-separated, lower case
};

// The encodings of the WHATWG Encoding Standard and their labels.
const Encoding kEncodings[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
                   "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
                   "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
                   "iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
                     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
                     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
               "windows-949"},
    {"replacement", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// Labels that name, for a browser, another encoding than the code page of that
// name: its bytes would be read otherwise.
const char kStandIns[] = "ansi_x3.4-1968 ascii cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
                         "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii "
                         "csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
                         "iso-8859-11 iso8859-11 iso885911 tis-620";

// Codecs of encodings browsers know that read some bytes otherwise than browsers do,
// by their MIB numbers (found by decoding, with Chromium's decoders, every byte
// sequence these codecs read as a character and every character they write):
// KOI8-U reads AE and BE as box-drawing characters, browsers as the Belarusian
// U+045E and U+040E of KOI8-RU; windows-1253 reads AA as U+00AA, which browsers do
// not read at all; IBM866 and Shift_JIS swap the controls 1A, 1C and 7F; EUC-JP
// reads 8E E0-E2 and 8F F3 A1-F4 FE (the signs and Roman numerals of IBM's
// extension), which browsers do not; "Big5", which is Windows' code page 950, reads
// F9 FE as U+2593, browsers as U+FFED. Differences in the private-use area (the
// user-defined areas of the Chinese and Korean encodings) do not count: a page
// names those characters by reference (privateUseAsReferences).
const int kReadOtherwise[] = {
    2088, // KOI8-U
    2253, // windows-1253
    2086, // IBM866
    17,   // Shift_JIS
    18,   // EUC-JP
    2026, // Big5 (windows-950)
};

bool readOtherwise(const QTextCodec *codec)
{
    const int mib = codec->mibEnum();
    for (const int other : kReadOtherwise) {
        if (mib == other)
            return true;
    }
    return false;
}

// Encodings a page cannot be written in and declared so.
bool declarable(const QString &name)
{
    return name != QLatin1String("replacement") && name != QLatin1String("UTF-16BE")
           && name != QLatin1String("UTF-16LE") && name != QLatin1String("x-user-defined");
}

const QHash<QString, QString> &labelTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const Encoding &e : kEncodings) {
            const QString name = QString::fromLatin1(e.name);
            for (const QString &label : QString::fromLatin1(e.labels).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                t.insert(label, name);
        }
        return t;
    }();
    return table;
}
} // namespace

namespace WebEncodings
{
QStringList names()
{
    QStringList list;
    for (const Encoding &e : kEncodings)
        list << QString::fromLatin1(e.name);
    return list;
}

QString encodingOfLabel(const QString &label)
{
    return labelTable().value(label.trimmed().toLower());
}

QString encodingOfCodec(QTextCodec *codec)
{
    if (!codec || readOtherwise(codec))
        return QString();
    static const QStringList standIns =
        QString::fromLatin1(kStandIns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QByteArray> names{codec->name()};
    names += codec->aliases();
    for (const QByteArray &name : names) {
        const QString label = QString::fromLatin1(name).trimmed().toLower();
        if (standIns.contains(label))
            return QString();
        const QString encoding = encodingOfLabel(label);
        if (!encoding.isEmpty())
            return declarable(encoding) ? encoding : QString();
    }
    return QString();
}

bool isPrivateUse(uint ucs4)
{
    return (ucs4 >= 0xe000 && ucs4 <= 0xf8ff) || ucs4 >= 0xf0000;
}

void privateUseAsReferences(QString &text)
{
    int i = 0;
    const int n = text.size();
    // Most texts hold none: nothing is copied for them.
    while (i < n && !isPrivateUse(text.at(i).unicode())
           && !(text.at(i).isHighSurrogate() && text.at(i).unicode() >= 0xdb80))
        ++i;
    if (i == n)
        return;
    QString out = text.left(i);
    out.reserve(n + 16);
    while (i < n) {
        uint u = text.at(i).unicode();
        int size = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            size = 2;
        }
        if (isPrivateUse(u))
            out += QLatin1String("&#x") + QString::number(u, 16).toUpper() + QLatin1Char(';');
        else
            out += text.midRef(i, size);
        i += size;
    }
    text.swap(out);
}
} // namespace WebEncodings
