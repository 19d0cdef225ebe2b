#include "model/textslices.h"

#include <memory>
#include <vector>

#include <QTextCodec>

#include "model/asciibytes.h"

namespace {

bool asciiCompatibleMib(int mib);
bool dropsCutCharacter(int mib);

// Characters a codec gives for a single byte that its encoding's table does not
// define: the code pages of Windows fill their holes with C1 controls (0x81 of
// windows-1252 reads as U+0081), and ICU's Chinese, Korean and Japanese codecs
// read a stray byte as a control or a private-use character (Big5 0x80 as U+0080
// and 0xFF as U+F8F8, GBK 0xFF as U+F8F5, EUC-JP 0x85 as U+0085). They are found
// by asking such a codec for every byte from 0x80 on, alone. Sequences of several
// bytes that read as private-use characters are the user-defined areas of those
// encodings (and GB18030's own private-use mappings): those are characters of the
// encoding and stay. Other codecs are not asked: the ISO 8859 parts and the EBCDIC
// code pages define their C1 controls, Apple's code pages a private-use logo.
struct UndefinedCharacters
{
    quint32 c1 = 0;           // bit i: U+0080 + i
    std::vector<ushort> other; // private-use characters, few

    bool isEmpty() const { return c1 == 0 && other.empty(); }
    bool contains(ushort u) const
    {
        if (ushort(u - 0x80) < 0x20)
            return (c1 >> (u - 0x80)) & 1;
        if (u < 0xe000 || u > 0xf8ff)
            return false;
        for (const ushort o : other) {
            if (o == u)
                return true;
        }
        return false;
    }
};

UndefinedCharacters undefinedCharactersOf(QTextCodec *codec)
{
    UndefinedCharacters found;
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = char(b);
        const QString text = codec->toUnicode(&byte, 1);
        if (text.size() != 1)
            continue;
        const ushort u = text.at(0).unicode();
        if (ushort(u - 0x80) < 0x20)
            found.c1 |= quint32(1) << (u - 0x80);
        else if (u >= 0xe000 && u <= 0xf8ff)
            found.other.push_back(u);
    }
    return found;
}

// What the decoders ask of a codec for every slice, worked out once per codec and
// thread: asking an ICU codec for its MIB number looks its name up each time,
// which costs more than decoding a short field. Codecs live as long as the
// program.
struct CodecFacts
{
    const QTextCodec *codec = nullptr;
    int mib = 0;
    bool asciiAsLatin1 = false;
    // Whether the codec's own call drops a character cut at the end.
    bool dropsCutEnd = false;
    UndefinedCharacters undefined;
};

CodecFacts factsFor(QTextCodec *codec)
{
    CodecFacts facts;
    facts.codec = codec;
    facts.mib = codec->mibEnum();
    // A codec of a known family, and one that reads the 128 ASCII bytes as
    // themselves (some DOS code pages put graphics at 0x7f and swap controls).
    if (asciiCompatibleMib(facts.mib)) {
        QByteArray ascii(128, Qt::Uninitialized);
        for (int i = 0; i < 128; ++i)
            ascii[i] = char(i);
        facts.asciiAsLatin1 = codec->toUnicode(ascii) == QString::fromLatin1(ascii.constData(), ascii.size());
    }
    // ICU's codec for EUC-KR is windows-949, which has no MIB number.
    facts.dropsCutEnd = dropsCutCharacter(facts.mib) || codec->name() == "windows-949";
    const bool windowsCodePage = facts.mib >= 2250 && facts.mib <= 2258;
    if (facts.dropsCutEnd || windowsCodePage)
        facts.undefined = undefinedCharactersOf(codec);
    return facts;
}

const CodecFacts &factsOf(const QTextCodec *codec)
{
    // The last codec asked first: a pass over records asks for one codec, an
    // export for two (the file's and the output's).
    thread_local const CodecFacts *last = nullptr;
    if (last && last->codec == codec)
        return *last;
    thread_local std::vector<std::unique_ptr<CodecFacts>> known;
    for (const auto &facts : known) {
        if (facts->codec == codec) {
            last = facts.get();
            return *last;
        }
    }
    known.push_back(std::make_unique<CodecFacts>(factsFor(const_cast<QTextCodec *>(codec))));
    last = known.back().get();
    return *last;
}

bool asciiCompatibleMib(int mib)
{
    switch (mib) {
    case 3:    // US-ASCII
    case 4:    // ISO-8859-1
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 106:  // UTF-8
    case 111:  // ISO-8859-15
    case 113:  // GBK
    case 114:  // GB18030
    case 2025: // GB2312
    case 2026: // Big5
    case 2009: // IBM850
    case 2011: // IBM437
    case 2086: // IBM866
    case 2084: // KOI8-R
    case 2250: case 2251: case 2252: case 2253: case 2254: case 2255: case 2256: case 2257: case 2258:
        return true;
    default:
        return false;
    }
}

// Codecs whose converter turns every character into bytes, and every complete
// byte sequence into characters, as soon as it has seen it: a converter left
// after a line feed holds nothing. These are the ones whose own calls open a
// converter each time (ICU); the codecs of Qt itself (UTF-8, Latin-1) need no
// state.
bool keepsConverter(int mib)
{
    switch (mib) {
    case 113:  // GBK
    case 114:  // GB18030
    case 2025: // GB2312
    case 2026: // Big5
    case 2009: // IBM850
    case 2011: // IBM437
    case 2086: // IBM866
    case 2250: case 2251: case 2252: case 2253: case 2254: case 2255: case 2256: case 2257: case 2258:
        return true;
    default:
        return false;
    }
}

// Codecs of characters of several bytes whose own call, given a slice that ends
// inside a character, drops those bytes without a word (ICU keeps them for the
// next call, which never comes). Producers cut Chinese text at a byte limit, so
// that is where a field of such a file may end.
bool dropsCutCharacter(int mib)
{
    switch (mib) {
    case 17:   // Shift_JIS
    case 18:   // EUC-JP
    case 38:   // EUC-KR
    case 113:  // GBK
    case 114:  // GB18030
    case 2025: // GB2312
    case 2026: // Big5
    case 2101: // Big5-HKSCS
        return true;
    default:
        return false;
    }
}

// Whether the codec's converter still holds bytes after the n bytes at p, waiting
// for the rest of a character: asked with a line feed, which no character
// continues with. *text gets what it gave for them.
bool holdsBytesAtEnd(QTextCodec *codec, const char *p, int n, QString *text)
{
    QTextCodec::ConverterState state;
    *text = codec->toUnicode(p, n, &state);
    return codec->toUnicode("\n", 1, &state) != QLatin1String("\n");
}

// UTF-8 as the Unicode standard recommends for bytes that are no text: one
// U+FFFD for each maximal subpart of an ill-formed sequence (the longest start of
// a well-formed sequence, else one byte), so a character cut at the end shows as
// one U+FFFD, as a cut character of the Chinese encodings does. Qt's own call
// gives one for each byte of such a start ("E4 B8" as two). Well-formed text, and
// a byte-order mark in front, are read as Qt's call reads them.
QString decodeUtf8ShowingUndecodable(QTextCodec *codec, const char *p, int n)
{
    QString text = codec->toUnicode(p, n);
    if (!text.contains(QChar(QChar::ReplacementCharacter)))
        return text;
    const auto *s = reinterpret_cast<const uchar *>(p);
    text.clear();
    text.reserve(n);
    int i = 0;
    if (n >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        i = 3;
    const auto continuation = [](uchar b) { return b >= 0x80 && b <= 0xbf; };
    while (i < n) {
        const uchar b = s[i];
        if (b < 0x80) {
            text += QChar(ushort(b));
            ++i;
            continue;
        }
        // The length of the sequence the lead byte starts, and the range its
        // second byte must lie in (table 3-7 of the standard).
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (b >= 0xc2 && b <= 0xdf) {
            length = 2;
        } else if (b >= 0xe0 && b <= 0xef) {
            length = 3;
            if (b == 0xe0)
                low = 0xa0;
            else if (b == 0xed)
                high = 0x9f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            length = 4;
            if (b == 0xf0)
                low = 0x90;
            else if (b == 0xf4)
                high = 0x8f;
        }
        if (length == 0) {
            // C0, C1, F5-FF and stray continuation bytes start nothing.
            text += QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        int taken = 1;
        uint u = b & (0xff >> (length + 1));
        while (taken < length && i + taken < n) {
            const uchar c = s[i + taken];
            if (taken == 1 ? (c < low || c > high) : !continuation(c))
                break;
            u = (u << 6) | (c & 0x3f);
            ++taken;
        }
        if (taken < length) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (u >= 0x10000) {
            text += QChar(QChar::highSurrogate(u));
            text += QChar(QChar::lowSurrogate(u));
        } else {
            text += QChar(ushort(u));
        }
        i += taken;
    }
    return text;
}

// codec->toUnicode(p, n), and U+FFFD for a character cut at the end (*cutBytes
// gets its bytes) and for each byte the encoding does not define.
QString decodeShowingUndecodable(QTextCodec *codec, const CodecFacts &facts, const char *p, int n, int *cutBytes)
{
    QString text;
    int cut = 0;
    if (facts.mib == 106) {
        text = decodeUtf8ShowingUndecodable(codec, p, n);
    } else if (!facts.dropsCutEnd) {
        text = codec->toUnicode(p, n);
    } else if (holdsBytesAtEnd(codec, p, n, &text)) {
        text += QChar(QChar::ReplacementCharacter);
        // A character takes four bytes at most: the cut starts where the
        // converter holds nothing.
        QString shorter;
        cut = 1;
        while (cutBytes && cut < n && cut < 3 && holdsBytesAtEnd(codec, p, n - cut, &shorter))
            ++cut;
    }
    if (cutBytes)
        *cutBytes = cut;
    if (!facts.undefined.isEmpty()) {
        // One character each: a text measured in characters keeps its length.
        for (int i = 0; i < text.size(); ++i) {
            if (facts.undefined.contains(text.at(i).unicode()))
                text[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

// One thread's open converters, a few codecs at most.
struct Converters
{
    const QTextCodec *codec = nullptr;
    std::unique_ptr<QTextCodec::ConverterState> toUnicode;
    std::unique_ptr<QTextCodec::ConverterState> fromUnicode;
};

Converters &convertersOf(const QTextCodec *codec)
{
    thread_local std::vector<Converters> open;
    thread_local size_t replace = 0;
    for (Converters &c : open) {
        if (c.codec == codec)
            return c;
    }
    constexpr size_t kMostCodecs = 8;
    if (open.size() < kMostCodecs) {
        open.emplace_back();
        open.back().codec = codec;
        return open.back();
    }
    Converters &c = open[replace];
    replace = (replace + 1) % kMostCodecs;
    c.codec = codec;
    c.toUnicode.reset();
    c.fromUnicode.reset();
    return c;
}

// Slices up to this long go through the kept converter and buffer.
constexpr int kLongestKept = 64 * 1024;

// Whether the text holds no substitute and no character of a byte the encoding
// does not define.
bool isClean(const QString &text, const UndefinedCharacters &undefined)
{
    // ICU writes U+001A for what it cannot read where the code page's own
    // substitute is that control character, U+FFFD elsewhere.
    const bool checkUndefined = !undefined.isEmpty();
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0xfffd || u == 0x1a || (checkUndefined && undefined.contains(u)))
            return false;
    }
    return true;
}

} // namespace

int TextSlices::mibOf(const QTextCodec *codec)
{
    return factsOf(codec).mib;
}

bool TextSlices::readsAsciiAsAscii(const QTextCodec *codec)
{
    return codec && factsOf(codec).asciiAsLatin1;
}

void TextSlices::chopTrailingSpace(QString &text, bool cutAtEnd)
{
    // In place: no copy of the text.
    const int end = cutAtEnd ? text.size() - 1 : text.size();
    const QChar *d = text.constData();
    int kept = end;
    while (kept > 0 && d[kept - 1].isSpace())
        --kept;
    if (kept == end)
        return;
    if (cutAtEnd)
        text.remove(kept, end - kept);
    else
        text.truncate(kept);
}

bool TextSlices::readsUndefinedBytes(const QTextCodec *codec, const QString &decoded)
{
    if (!codec)
        return false;
    const UndefinedCharacters &undefined = factsOf(codec).undefined;
    if (undefined.isEmpty())
        return false;
    for (const QChar c : decoded) {
        if (undefined.contains(c.unicode()))
            return true;
    }
    return false;
}

QString TextSlices::decode(QTextCodec *codec, const char *p, int n, int *cutBytes)
{
    if (cutBytes)
        *cutBytes = 0;
    if (n <= 0 || !codec)
        return QString();
    const CodecFacts &facts = factsOf(codec);
    if (facts.asciiAsLatin1 && isAsciiBytes(p, n))
        return QString::fromLatin1(p, n);
    // A long text pays the opening of a converter only once; the kept buffer
    // stays small.
    if (!keepsConverter(facts.mib) || n > kLongestKept)
        return decodeShowingUndecodable(codec, facts, p, n, cutBytes);

    thread_local QByteArray input;
    input.reserve(n + 1); // kept: truncating a reserved array keeps its memory
    input.truncate(0);
    input.append(p, n);
    input.append('\n');
    Converters &c = convertersOf(codec);
    if (!c.toUnicode)
        c.toUnicode.reset(new QTextCodec::ConverterState());
    QString text = codec->toUnicode(input.constData(), input.size(), c.toUnicode.get());
    if (text.endsWith(QLatin1Char('\n')) && isClean(text, facts.undefined)) {
        text.chop(1);
        return text;
    }
    c.toUnicode.reset();
    return decodeShowingUndecodable(codec, facts, p, n, cutBytes);
}

QByteArray TextSlices::encode(QTextCodec *codec, const QString &text)
{
    if (!codec)
        return QByteArray();
    const int mib = TextSlices::mibOf(codec);
    if (!keepsConverter(mib) || text.size() > kLongestKept)
        return codec->fromUnicode(text);
    bool ascii = factsOf(codec).asciiAsLatin1;
    for (const QChar ch : text) {
        if (ch.isSurrogate())
            return codec->fromUnicode(text); // a lone one would wait for its partner
        ascii = ascii && ch.unicode() < 0x80;
    }
    if (ascii)
        return text.toLatin1();

    thread_local QString input;
    input.reserve(text.size() + 1);
    input.truncate(0);
    input.append(text);
    input.append(QLatin1Char('\n'));
    Converters &c = convertersOf(codec);
    if (!c.fromUnicode)
        c.fromUnicode.reset(new QTextCodec::ConverterState(QTextCodec::IgnoreHeader));
    QByteArray bytes = codec->fromUnicode(input.constData(), input.size(), c.fromUnicode.get());
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
        return bytes;
    }
    c.fromUnicode.reset();
    return codec->fromUnicode(text);
}

QByteArray TextSlices::shownBytes(QTextCodec *codec, const QByteArray &stored, const QString &shown)
{
    if (!codec || shown.isEmpty())
        return QByteArray();
    const QString decoded = decode(codec, stored);
    int lead = 0;
    while (lead + shown.size() <= decoded.size() && decoded.midRef(lead, shown.size()) != shown) {
        if (!decoded.at(lead).isSpace())
            return QByteArray();
        ++lead;
    }
    const int trail = decoded.size() - lead - shown.size();
    if (trail < 0)
        return QByteArray();
    for (int i = decoded.size() - trail; i < decoded.size(); ++i) {
        if (!decoded.at(i).isSpace())
            return QByteArray();
    }
    const QByteArray leadBytes = encode(codec, decoded.left(lead));
    const QByteArray trailBytes = encode(codec, decoded.right(trail));
    if (!stored.startsWith(leadBytes) || !stored.endsWith(trailBytes)
        || leadBytes.size() + trailBytes.size() > stored.size())
        return QByteArray();
    const QByteArray bytes = stored.mid(leadBytes.size(), stored.size() - leadBytes.size() - trailBytes.size());
    return decode(codec, bytes) == shown ? bytes : QByteArray();
}

namespace {
// The most bytes one character takes in the encodings read here.
constexpr int kLongestCharacter = 4;
// The bytes after a U+FFFD that are decoded first to tell how many bytes it
// stands for; only when they leave that open is the rest of the text decoded.
// A codec looks at most a character ahead to end one.
constexpr int kLookAhead = 16;
} // namespace

QVector<int> TextSlices::characterStarts(QTextCodec *codec, const QByteArray &bytes, const QString &decoded)
{
    if (!codec)
        return QVector<int>();
    const char *p = bytes.constData();
    const int n = bytes.size();
    const int size = decoded.size();
    const bool ascii = readsAsciiAsAscii(codec);
    const QChar replacement(QChar::ReplacementCharacter);
    // Whether `length` bytes from `at` are a character of the text, as far as the
    // next `limit` bytes tell: the bytes up to there decode to that character and
    // what the bytes after it decode to on their own.
    auto endsACharacter = [&](int at, int length, const QStringRef &character, int limit) {
        const int end = int(qMin<qint64>(n, qint64(at) + length + limit));
        const QString whole = decode(codec, p + at, end - at);
        return whole.size() >= character.size() && whole.midRef(0, character.size()) == character
               && whole.midRef(character.size()) == decode(codec, p + at + length, end - at - length);
    };

    QVector<int> starts(size + 1, -1);
    int at = 0;
    int k = 0;
    while (k < size) {
        starts[k] = at;
        const QChar c = decoded.at(k);
        if (ascii && c.unicode() < 0x80 && at < n && uchar(p[at]) == c.unicode()) {
            ++at;
            ++k;
            continue;
        }
        const int units = c.isHighSurrogate() && k + 1 < size && decoded.at(k + 1).isLowSurrogate() ? 2 : 1;
        const QStringRef wanted = decoded.midRef(k, units);
        // A character that is text is its shortest bytes that decode to it. A
        // U+FFFD may be one to four of them: UTF-8 "E4 B8" and its "E4" alone
        // decode to one each, and so do GB18030 "81 30" and "81". The bytes that
        // follow tell which the whole text read: one U+FFFD for "E4 B8" before
        // "A", but one for "81" and a "0" for "81 30" before "0". A few of them
        // first, all of them when those leave it open.
        int lengths[kLongestCharacter];
        int found = 0;
        for (int m = 1; m <= kLongestCharacter && at + m <= n; ++m) {
            if (decode(codec, p + at, m) == wanted) {
                lengths[found++] = m;
                if (c != replacement)
                    break;
            }
        }
        int length = found == 1 ? lengths[0] : -1;
        if (found > 1) {
            for (const int limit : {kLookAhead, n}) {
                int agreeing = 0;
                for (int i = 0; i < found; ++i) {
                    if (endsACharacter(at, lengths[i], wanted, limit)) {
                        length = lengths[i];
                        ++agreeing;
                    }
                }
                if (agreeing == 1)
                    break;
                length = -1;
            }
        }
        if (length < 0)
            return QVector<int>();
        at += length;
        k += units;
    }
    if (at != n)
        return QVector<int>();
    starts[size] = n;
    return starts;
}
