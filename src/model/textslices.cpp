#include "model/textslices.h"

#include <memory>
#include <vector>

#include <QTextCodec>

#include "model/asciibytes.h"

namespace {

// What the decoders ask of a codec for every slice, kept for the last codec
// asked: asking an ICU codec for its MIB number looks its name up each time,
// which costs more than decoding a short field. Codecs live as long as the
// program.
struct CodecFacts
{
    const QTextCodec *codec = nullptr;
    int mib = 0;
    bool asciiAsLatin1 = false;
};

bool asciiCompatibleMib(int mib);

const CodecFacts &factsOf(const QTextCodec *codec)
{
    thread_local CodecFacts last;
    if (codec != last.codec) {
        last.codec = codec;
        last.mib = codec->mibEnum();
        // A codec of a known family, and one that reads the 128 ASCII bytes as
        // themselves (some DOS code pages put graphics at 0x7f and swap controls).
        last.asciiAsLatin1 = false;
        if (asciiCompatibleMib(last.mib)) {
            QByteArray ascii(128, Qt::Uninitialized);
            for (int i = 0; i < 128; ++i)
                ascii[i] = char(i);
            last.asciiAsLatin1 = codec->toUnicode(ascii) == QString::fromLatin1(ascii.constData(), ascii.size());
        }
    }
    return last;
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

// codec->toUnicode(p, n), and U+FFFD for a character cut at the end: the
// converter is asked, with a line feed (which no character continues with),
// whether it still holds bytes.
QString decodeShowingCutEnd(QTextCodec *codec, int mib, const char *p, int n)
{
    if (!dropsCutCharacter(mib))
        return codec->toUnicode(p, n);
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(p, n, &state);
    if (codec->toUnicode("\n", 1, &state) != QLatin1String("\n"))
        text += QChar(QChar::ReplacementCharacter);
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

bool hasSubstitute(const QString &text)
{
    // ICU writes U+001A for what it cannot read where the code page's own
    // substitute is that control character, U+FFFD elsewhere.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0xfffd || u == 0x1a)
            return true;
    }
    return false;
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

QString TextSlices::decode(QTextCodec *codec, const char *p, int n)
{
    if (n <= 0 || !codec)
        return QString();
    const CodecFacts &facts = factsOf(codec);
    if (facts.asciiAsLatin1 && isAsciiBytes(p, n))
        return QString::fromLatin1(p, n);
    // A long text pays the opening of a converter only once; the kept buffer
    // stays small.
    if (!keepsConverter(facts.mib) || n > kLongestKept)
        return decodeShowingCutEnd(codec, facts.mib, p, n);

    thread_local QByteArray input;
    input.reserve(n + 1); // kept: truncating a reserved array keeps its memory
    input.truncate(0);
    input.append(p, n);
    input.append('\n');
    Converters &c = convertersOf(codec);
    if (!c.toUnicode)
        c.toUnicode.reset(new QTextCodec::ConverterState());
    QString text = codec->toUnicode(input.constData(), input.size(), c.toUnicode.get());
    if (text.endsWith(QLatin1Char('\n')) && !hasSubstitute(text)) {
        text.chop(1);
        return text;
    }
    c.toUnicode.reset();
    return decodeShowingCutEnd(codec, facts.mib, p, n);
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
