#include "view/encodingbytes.h"

#include <QString>
#include <QStringView>
#include <QTextCodec>
#include <QVector>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "model/textslices.h"
#include "view/characterstarts.h"

namespace
{
// What a codec promises about the characters it decodes.
enum class Promise {
    None,  // nothing: every record passes
    Ascii, // a printable ASCII character comes only from its own byte
    Every, // every character comes only from the bytes that encode it
    Table  // the characters that come from one byte sequence only are counted
};

// How many of the byte sequences a codec reads as one unit (a byte, a pair, a
// triple) give each UTF-16 code unit: 0, 1 or 2 (two or more). Made once per
// codec by reading every such sequence with the decoders' own reading.
struct SourceCounts
{
    const QTextCodec *codec = nullptr;
    std::vector<quint8> counts = std::vector<quint8>(0x10000, 0);
};

// Each piece of `width` bytes (the pieces one after another in `pieces`, none
// holding a line feed) decoded on its own, as TextSlices::decode reads it, and
// handed to visit(piece's bytes, text): the pieces are read in one call, a line
// feed after each (which ends whatever a piece leaves open), and one by one
// where that call does not give one line per piece.
template <typename Visit>
void decodeEach(QTextCodec *codec, const QByteArray &pieces, int width, Visit &&visit)
{
    const int n = pieces.size() / width;
    QByteArray all(n * (width + 1), '\n');
    for (int i = 0; i < n; ++i)
        std::memcpy(all.data() + i * (width + 1), pieces.constData() + i * width, size_t(width));
    const QString text = TextSlices::decode(codec, all);
    if (text.count(QLatin1Char('\n')) == n && text.endsWith(QLatin1Char('\n'))) {
        int from = 0;
        for (int i = 0; i < n; ++i) {
            const int end = text.indexOf(QLatin1Char('\n'), from);
            visit(pieces.constData() + i * width, QStringView(text.constData() + from, end - from));
            from = end + 1;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const QString one = TextSlices::decode(codec, pieces.constData() + i * width, width);
        visit(pieces.constData() + i * width, QStringView(one));
    }
}

std::unique_ptr<SourceCounts> countSources(QTextCodec *codec, CharacterStarts::Reading reading)
{
    auto table = std::make_unique<SourceCounts>();
    table->codec = codec;
    auto count = [&](QStringView text) {
        for (const QChar c : text) {
            quint8 &n = table->counts[c.unicode()];
            n = quint8(qMin(2, n + 1));
        }
    };
    // Every byte alone (a line feed is one).
    QVector<QString> single(0x100);
    QByteArray pieces;
    for (int b = 0; b < 0x100; ++b) {
        if (b != '\n')
            pieces += char(b);
    }
    single['\n'] = QStringLiteral("\n");
    decodeEach(codec, pieces, 1, [&](const char *piece, QStringView text) { single[uchar(*piece)] = text.toString(); });
    for (const QString &text : qAsConst(single))
        count(text);
    // Pairs, and the triples of EUC-JP: counted where the codec reads them as one
    // unit, not as their bytes read one after another.
    auto countUnit = [&](QStringView text, const QString &head, const QString &tail) {
        if (text.size() != head.size() + tail.size() || !text.startsWith(head) || !text.endsWith(tail))
            count(text);
    };
    pieces = QByteArray(0x80 * 0xff * 2, Qt::Uninitialized);
    char *pair = pieces.data();
    for (int b = 0x80; b < 0x100; ++b) {
        countUnit(TextSlices::decode(codec, QByteArray(1, char(b)) + '\n'), single.at(b), single.at('\n'));
        for (int t = 0; t < 0x100; ++t) {
            if (t == '\n')
                continue;
            *pair++ = char(b);
            *pair++ = char(t);
        }
    }
    decodeEach(codec, pieces, 2, [&](const char *pair, QStringView text) {
        countUnit(text, single.at(uchar(pair[0])), single.at(uchar(pair[1])));
    });
    if (reading == CharacterStarts::Reading::EucJp) {
        QVector<QString> heads(0x100);
        pieces.clear();
        for (int t1 = 0xa1; t1 <= 0xfe; ++t1) {
            heads[t1] = TextSlices::decode(codec, QByteArray("\x8f") + char(t1));
            for (int t2 = 0xa1; t2 <= 0xfe; ++t2)
                pieces += QByteArray("\x8f") + char(t1) + char(t2);
        }
        decodeEach(codec, pieces, 3, [&](const char *triple, QStringView text) {
            countUnit(text, heads.at(uchar(triple[1])), single.at(uchar(triple[2])));
        });
    }
    return table;
}

// The counts of a codec whose reading steps over its characters, or of one of
// one byte a character; made on first use.
const SourceCounts &sourcesOf(QTextCodec *codec, CharacterStarts::Reading reading)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<SourceCounts>> known;
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto &table : known) {
        if (table->codec == codec)
            return *table;
    }
    known.push_back(countSources(codec, reading));
    return *known.back();
}

Promise promiseOf(QTextCodec *codec, CharacterStarts::Reading *reading)
{
    *reading = CharacterStarts::Reading::Unknown;
    if (!codec)
        return Promise::None;
    switch (TextSlices::mibOf(codec)) {
    case 4:    // ISO-8859-1: one byte, one character
    case 106:  // UTF-8: a character has one encoding (longer ones are refused)
    case 114:  // GB18030: the same, over all of Unicode
        return Promise::Every;
    default:
        break;
    }
    // The double-byte codecs and those of one byte a character: each character
    // is told from the sequences that give it.
    *reading = CharacterStarts::readingOf(codec);
    if (*reading != CharacterStarts::Reading::Unknown)
        return Promise::Table;
    // Codecs that read ASCII as ASCII and give no ASCII character for bytes of
    // their own characters.
    return TextSlices::readsAsciiAsAscii(codec) ? Promise::Ascii : Promise::None;
}

// Whether the code unit comes from its own encoding only.
bool onlyFromItsBytes(QTextCodec *codec, const SourceCounts &sources, ushort u)
{
    if (sources.counts[u] != 1)
        return false;
    const QString one(QChar{u});
    const QByteArray bytes = TextSlices::encode(codec, one);
    return !bytes.isEmpty() && TextSlices::decode(codec, bytes) == one;
}
} // namespace

namespace EncodingBytes
{
int foldClassSize(ushort c)
{
    static const std::vector<quint8> sizes = [] {
        std::vector<quint8> count(0x10000, 0);
        for (uint u = 0; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const uint f = QChar::toCaseFolded(u);
            if (f < 0x10000 && count[f] < 255)
                ++count[f];
        }
        std::vector<quint8> sizes(0x10000, 0);
        for (uint u = 0; u < 0x10000; ++u) {
            const uint f = QChar::toCaseFolded(u);
            sizes[u] = f < 0x10000 ? count[f] : 0;
        }
        return sizes;
    }();
    return sizes[c];
}

bool foldsLikeLatin1(ushort c)
{
    if (QChar::isSurrogate(c))
        return false;
    const uint folded = QChar::toCaseFolded(uint(c));
    for (uint u = 0; u <= 0xff; ++u) {
        if (QChar::toCaseFolded(u) == folded)
            return true;
    }
    return false;
}

bool standsForItsBytes(QTextCodec *codec, QChar ch)
{
    CharacterStarts::Reading reading;
    const Promise promise = promiseOf(codec, &reading);
    const ushort u = ch.unicode();
    if (promise == Promise::None || ch.isSurrogate() || u == 0xfffd || u == 0x1a)
        return false;
    if (u < 0x80) {
        if (u < 0x20 || u == 0x7f)
            return false;
        // A letter matches its other case only (not so k and s, which the Kelvin
        // sign and the long s fold to as well).
        if (foldClassSize(u) != (isAsciiLetter(u) ? 2 : 1))
            return false;
        if (promise != Promise::Table)
            return true;
        // Its byte, and for a letter the byte of its other case, are those
        // characters, and nothing else gives them.
        const SourceCounts &sources = sourcesOf(codec, reading);
        auto own = [&](ushort v) {
            return onlyFromItsBytes(codec, sources, v) && TextSlices::encode(codec, QString(QChar(v))) == QByteArray(1, char(v));
        };
        return own(u) && (!isAsciiLetter(u) || own(u ^ 0x20));
    }
    if (promise == Promise::Ascii || foldClassSize(u) != 1)
        return false;
    if (promise == Promise::Table)
        return onlyFromItsBytes(codec, sourcesOf(codec, reading), u);
    const QString one(ch);
    const QByteArray bytes = TextSlices::encode(codec, one);
    return !bytes.isEmpty() && TextSlices::decode(codec, bytes) == one;
}

Source sourceOf(QTextCodec *codec, QChar ch, QByteArray *bytes)
{
    CharacterStarts::Reading reading;
    const Promise promise = promiseOf(codec, &reading);
    if (promise != Promise::Every && promise != Promise::Table)
        return Source::Unknown;
    // (Bytes that are no text are shown as U+FFFD.)
    if (ch.isSurrogate() || ch.unicode() == 0xfffd)
        return Source::Unknown;
    const QString one(ch);
    *bytes = TextSlices::encode(codec, one);
    // Read back after a character of its own: a byte-order mark in front of a
    // text is dropped by some decoders, though shown anywhere else.
    const bool roundTrip = !bytes->isEmpty()
                           && TextSlices::decode(codec, QByteArray("A") + *bytes) == QLatin1Char('A') + one;
    if (promise == Promise::Every) {
        // UTF-8 and GB18030 hold every character; Latin-1 gives none above U+00FF.
        return roundTrip ? Source::Own : Source::Nowhere;
    }
    const SourceCounts &sources = sourcesOf(codec, reading);
    const quint8 n = sources.counts[ch.unicode()];
    if (n == 0)
        return Source::Nowhere;
    return n == 1 && roundTrip ? Source::Own : Source::Unknown;
}
} // namespace EncodingBytes
