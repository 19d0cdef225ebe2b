#include "view/cellsearchfilter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>
#include <vector>

#include <QSemaphore>
#include <QTextCodec>
#include <QThread>
#include <QThreadPool>

#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/dbftable.h"
#include "model/storedrecord.h"
#include "model/textslices.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the processor has AVX2 (asked when the program starts), the scan tests 32
// start positions at a time; TAVRELLO_SEARCH_SSE2 set in the environment keeps it
// to 16 (the tests run the scan both ways).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRELLO_SEARCH_AVX2 1
#include <immintrin.h>
#endif

#if defined(TAVRELLO_SEARCH_CODE_PAD) && TAVRELLO_SEARCH_CODE_PAD > 0
// Code put before the scan when checking that its speed does not depend on where
// it lies.
__asm__(".text\n.skip " QT_STRINGIFY(TAVRELLO_SEARCH_CODE_PAD) ", 0x90\n");
#endif

namespace {

// How many characters of the Basic Multilingual Plane fold to the same character
// as c: the characters that QString's case-insensitive comparison takes for c.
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

// What a codec promises about the characters it decodes.
enum class Promise {
    None,      // nothing: every record passes
    Ascii,     // a printable ASCII character comes only from its own byte
    Every      // every character comes only from the bytes that encode it
};

Promise promiseOf(QTextCodec *codec)
{
    if (!codec)
        return Promise::None;
    switch (codec->mibEnum()) {
    case 4:    // ISO-8859-1: one byte, one character
    case 106:  // UTF-8: a character has one encoding (longer ones are refused)
    case 114:  // GB18030: the same, over all of Unicode
        return Promise::Every;
    default:
        // Codecs that read ASCII as ASCII and give no ASCII character for bytes of
        // their own characters (second bytes of the double-byte codecs are letters,
        // but such a pair reads as one other character).
        return TextSlices::readsAsciiAsAscii(codec) ? Promise::Ascii : Promise::None;
    }
}

// Whether a Latin-1 character folds to the same character as c: the search
// takes the one for the other.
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

bool isAsciiLetter(ushort u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Whether a character of the search text, wherever it matches a character of a
// decoded value, stands for the same bytes there.
bool standsForItsBytes(QChar ch, Promise promise, QTextCodec *codec)
{
    const ushort u = ch.unicode();
    if (promise == Promise::None || ch.isSurrogate() || u == 0xfffd || u == 0x1a)
        return false;
    if (u < 0x80) {
        if (u < 0x20 || u == 0x7f)
            return false;
        // A letter matches its other case only (not so k and s, which the Kelvin
        // sign and the long s fold to as well).
        return foldClassSize(u) == (isAsciiLetter(u) ? 2 : 1);
    }
    if (promise != Promise::Every || foldClassSize(u) != 1)
        return false;
    const QString one(ch);
    const QByteArray bytes = TextSlices::encode(codec, one);
    return !bytes.isEmpty() && TextSlices::decode(codec, bytes) == one;
}

// Characters that a shown value can hold where its bytes hold others: a scaled CSV
// number, or a DBF number, date, time or logical (digits, sign, point, exponent,
// "True", "False", "inf", "nan"). Compared folded, as the search compares.
bool couldBeMadeUp(const QString &text, const char *alphabet)
{
    for (const QChar ch : text) {
        const uint f = QChar::toCaseFolded(uint(ch.unicode()));
        if (f == 0 || f >= 0x80 || !std::strchr(alphabet, char(f)))
            return false;
    }
    return true;
}

// How often a byte comes in the records of back-office files, a rough guess:
// blanks and zeros fill fields, digits make up amounts and codes. A piece is
// looked for by its two rarest bytes.
int commonness(uchar b, bool eitherCase)
{
    if (b == ' ')
        return 100;
    if (b == '0')
        return 90;
    if (b == 0)
        return 80;
    if (b >= '1' && b <= '9')
        return 60;
    if (b == '.' || b == '-' || b == ',' || b == ':' || b == '/')
        return 35;
    if (eitherCase || b >= 0x80)
        return 30;
    if (b >= 'A' && b <= 'Z')
        return 25;
    if (b >= 'a' && b <= 'z')
        return 20;
    return 10;
}

QTextCodec *latin1Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("ISO-8859-1");
    return codec;
}

const char kScaledCsvAlphabet[] = "0123456789.-infa";

// Whether the text can be part of a number written with a fixed count of
// decimals: [-]digits[.digits], "-inf" or "nan", letter case ignored.
bool couldBeNumberText(const QString &text)
{
    if (QStringLiteral("-inf").contains(text, Qt::CaseInsensitive)
        || QStringLiteral("nan").contains(text, Qt::CaseInsensitive))
        return true;
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u == '.' && !point)
            point = true;
        else if (u < '0' || u > '9')
            return false;
    }
    return true;
}

const char kDbfValueAlphabet[] = "0123456789.-+:truefalsinz";

// Records read into memory one after another are scanned together in runs of
// about this many bytes (each road's needle over the same bytes, still in the
// cache), where at most kMaxGap bytes (line ends) lie between two records.
constexpr int kRunBytes = 256 * 1024;
constexpr int kMaxGap = 8;
// A call's first run is short and each next one twice as long: where most
// records are let through, a call ends in its first few records and must not pay
// for gathering a long run first.
constexpr int kFirstRunBytes = 4096;

#if defined(__SSE2__)
// Which of the 16 bytes at p are c, as bits.
inline quint32 bytesEqual(__m128i v, char c)
{
    return quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

inline quint32 digitBytes(__m128i v)
{
    const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t)));
}
#endif

} // namespace

CellSearchFilter::Needle CellSearchFilter::makeNeedle(const QByteArray &bytes, const QByteArray &eitherCase,
                                                     const QByteArray &starts)
{
    Needle n;
    n.bytes = bytes;
    n.eitherCase = eitherCase;
    n.anyCase = eitherCase.contains('\1');
    n.starts = starts.isEmpty() ? QByteArray(bytes.size(), '\1') : starts;
    const int m = bytes.size();
    auto rank = [&](int i) { return commonness(uchar(bytes.at(i)), eitherCase.at(i) != 0); };
    int a1 = 0;
    for (int i = 1; i < m; ++i) {
        if (rank(i) < rank(a1))
            a1 = i;
    }
    // The second: the rarest other byte, the farthest from the first among equals.
    int a2 = -1;
    for (int i = 0; i < m; ++i) {
        if (i == a1 || bytes.at(i) == bytes.at(a1))
            continue;
        if (a2 < 0 || rank(i) < rank(a2) || (rank(i) == rank(a2) && qAbs(i - a1) > qAbs(a2 - a1)))
            a2 = i;
    }
    if (a2 < 0)
        a2 = a1 < m - 1 - a1 ? m - 1 : 0;
    n.anchor1 = a1;
    n.anchor2 = a2;
    return n;
}

bool CellSearchFilter::longestPiece(const QString &text, QTextCodec *codec, Cut cut, Needles *road)
{
    const Promise promise = promiseOf(codec);
    QByteArray bestBytes;
    QByteArray bestCase;
    QByteArray bestStarts;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || (cut == Cut::Csv && text.at(i) == QLatin1Char('"'))
                         || !standsForItsBytes(text.at(i), promise, codec);
        if (!end)
            continue;
        if (i > start) {
            QByteArray bytes;
            QByteArray eitherCase;
            QByteArray starts;
            for (int j = start; j < i; ++j) {
                const ushort u = text.at(j).unicode();
                if (isAsciiLetter(u)) {
                    bytes.append(char(u | 0x20));
                    eitherCase.append('\1');
                    starts.append('\1');
                } else if (u < 0x80) {
                    bytes.append(char(u));
                    eitherCase.append('\0');
                    starts.append('\1');
                } else {
                    const QByteArray b = TextSlices::encode(codec, QString(text.at(j)));
                    bytes.append(b);
                    eitherCase.append(QByteArray(b.size(), '\0'));
                    starts.append('\1');
                    starts.append(QByteArray(b.size() - 1, '\0'));
                }
            }
            if (bytes.size() > bestBytes.size()) {
                bestBytes = bytes;
                bestCase = eitherCase;
                bestStarts = starts;
            }
        }
        start = i + 1;
    }
    if (bestBytes.isEmpty())
        return false;
    road->append(makeNeedle(bestBytes, bestCase, bestStarts));
    return true;
}

void CellSearchFilter::everyPiece(const QString &piece, QTextCodec *codec, Needles *road)
{
    const Promise promise = promiseOf(codec);
    int start = 0;
    for (int i = 0; i <= piece.size(); ++i) {
        if (i < piece.size() && standsForItsBytes(piece.at(i), promise, codec))
            continue;
        if (i > start)
            longestPiece(piece.mid(start, i - start), codec, Cut::Text, road);
        start = i + 1;
    }
}

bool CellSearchFilter::numberRoad(const QString &text, QTextCodec *codec, bool padded, Needles *road)
{
    if (!padded) {
        // The point put in and the zeros dropped after the sign: every piece
        // between points and minus signs is in the bytes as it is shown.
        int start = 0;
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text.at(i) != QLatin1Char('.') && text.at(i) != QLatin1Char('-'))
                continue;
            if (i > start)
                everyPiece(text.mid(start, i - start), codec, road);
            start = i + 1;
        }
        return true;
    }
    // A number made from a plain decimal: [-]digits[.digits], its integer digits
    // without leading zeros ("0" when there are none), its decimals padded with
    // zeros. Any other text cannot be part of it.
    int i = 0;
    const int n = text.size();
    const bool sign = n > 0 && text.at(0) == QLatin1Char('-');
    i = sign ? 1 : 0;
    const int intStart = i;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
        ++i;
    const QString intDigits = text.mid(intStart, i - intStart);
    bool point = false;
    QString fracDigits;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        point = true;
        const int fracStart = ++i;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
            ++i;
        fracDigits = text.mid(fracStart, i - fracStart);
    }
    if (i != n)
        return false;
    auto chopZeros = [](QString digits) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        return digits;
    };
    auto need = [&](const QString &digits) {
        if (!digits.isEmpty())
            road->append(makeNeedle(digits.toLatin1(), QByteArray(digits.size(), '\0')));
    };
    if (point) {
        // Before the point: integer digits, or the "0" of a number below one.
        if (intDigits != QLatin1String("0"))
            need(intDigits);
        // After it: decimals, then the zeros of the padding.
        need(chopZeros(fracDigits));
    } else if (sign) {
        if (intDigits != QLatin1String("0"))
            need(intDigits);
    } else {
        need(chopZeros(intDigits));
    }
    return true;
}

bool CellSearchFilter::dateRoad(const QString &text, Needles *road)
{
    // "YYYY-MM-DD" is made from the stored "YYYYMMDD": the text's digits without
    // its dashes are next to each other in the bytes.
    QByteArray digits;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '-')
            continue;
        if (u < '0' || u > '9')
            return false;
        digits.append(char(u));
    }
    if (!digits.isEmpty())
        road->append(makeNeedle(digits, QByteArray(digits.size(), '\0')));
    return true;
}

void CellSearchFilter::addRoad(const Needles &needles, const QVector<Span> &within)
{
    Road road;
    road.needles = needles;
    road.within = within;
    m_roads.append(road);
}

bool CellSearchFilter::addLatin1Road(const QString &text, const QVector<Span> &within)
{
    // Text read as Latin-1 has no character above U+00FF: no such value holds a
    // text with one that no Latin-1 character folds like (the Kelvin sign is
    // found as "k", the micro sign as "μ").
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff && !foldsLikeLatin1(ch.unicode()))
            return true;
    }
    Needles needles;
    if (!longestPiece(text, latin1Codec(), Cut::Text, &needles))
        return false;
    addRoad(needles, within);
    return true;
}

namespace {

// Whether `inner` lies in `outer` where a character of it starts: where outer is
// found at the start of a character, so is inner.
template <typename Needle>
bool containsNeedle(const Needle &outer, const Needle &inner)
{
    const int m = inner.bytes.size();
    for (int at = 0; at + m <= outer.bytes.size(); ++at) {
        if (outer.starts.at(at) && std::memcmp(outer.bytes.constData() + at, inner.bytes.constData(), size_t(m)) == 0
            && std::memcmp(outer.eitherCase.constData() + at, inner.eitherCase.constData(), size_t(m)) == 0)
            return true;
    }
    return false;
}

} // namespace

void CellSearchFilter::finish()
{
    if (m_all)
        return;
    for (const Road &road : qAsConst(m_roads)) {
        if (road.needles.isEmpty()) {
            m_all = true;
            m_roads.clear();
            m_plainNumbers.clear();
            return;
        }
    }
    // Roads of the same needles are one road, looked for in the fields of both.
    // A road whose needles hold every needle of another road is let through only
    // where that one is: it is dropped when that one is looked for in its fields
    // too.
    // (A road with a rule of CSV quotes is one of its own.)
    auto implies = [](const Road &a, const Road &b) {
        if (a.needsQuote || b.needsQuote)
            return false;
        for (const Needle &nb : b.needles) {
            bool held = false;
            for (const Needle &na : a.needles)
                held = held || containsNeedle(na, nb);
            if (!held)
                return false;
        }
        return true;
    };
    // Where a's needles lie in a field of a, they lie in one of b that reads them
    // as the same characters.
    auto within = [](const Road &a, const Road &b) {
        if (b.within.isEmpty())
            return true;
        for (const Span &sa : a.within) {
            bool held = false;
            for (const Span &sb : b.within) {
                held = held
                       || (sb.begin <= sa.begin && sa.end <= sb.end
                           && (!sb.characters || (sa.characters && sa.begin == sb.begin)));
            }
            if (!held)
                return false;
        }
        return !a.within.isEmpty();
    };
    QVector<Road> merged;
    for (const Road &road : qAsConst(m_roads)) {
        bool same = false;
        for (Road &m : merged) {
            if (!implies(road, m) || !implies(m, road))
                continue;
            if (m.within.isEmpty() || road.within.isEmpty())
                m.within.clear(); // anywhere
            else
                m.within += road.within;
            same = true;
            break;
        }
        if (!same)
            merged.append(road);
    }
    QVector<Road> kept;
    for (int i = 0; i < merged.size(); ++i) {
        bool dropped = false;
        for (int j = 0; j < merged.size() && !dropped; ++j)
            dropped = i != j && implies(merged.at(i), merged.at(j)) && within(merged.at(i), merged.at(j));
        if (!dropped)
            kept.append(merged.at(i));
    }
    // A road whose needles hold another road's is tested after it, and not at all
    // where one of that road's needles is nowhere in the record.
    auto bytesOf = [](const Road &road) {
        int n = 0;
        for (const Needle &needle : road.needles)
            n += needle.bytes.size();
        return n;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const Road &a, const Road &b) { return bytesOf(a) < bytesOf(b); });
    for (int i = 0; i < kept.size() && i < 64; ++i) {
        for (int j = 0; j < i && kept[i].holds < 0; ++j) {
            if (implies(kept.at(i), kept.at(j)))
                kept[i].holds = j;
        }
    }
    auto reachOf = [](const QVector<Span> &spans) {
        int end = 0;
        for (const Span &span : spans)
            end = qMax(end, span.end);
        QVector<int> reach(end, 0);
        for (const Span &span : spans) {
            for (int p = qMax(0, span.begin); p < span.end; ++p)
                reach[p] = qMax(reach.at(p), span.end);
        }
        return reach;
    };
    for (Road &road : kept) {
        // The longest needle of a road first: it is the likeliest to be missing.
        std::stable_sort(road.needles.begin(), road.needles.end(),
                         [](const Needle &a, const Needle &b) { return a.bytes.size() > b.bytes.size(); });
        road.reach = reachOf(road.within);
    }
    // A scan over many records looks for the roads that hold no other only: where
    // a road that holds one matches, the first needle of the one it holds (in the
    // end, of one that holds none) lies inside the same field, inside its needles.
    QVector<QVector<Span>> scanSpans(kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        int root = i;
        while (kept.at(root).holds >= 0)
            root = kept.at(root).holds;
        if (kept.at(i).within.isEmpty())
            kept[root].scanAnywhere = true;
        scanSpans[root] += kept.at(i).within;
    }
    for (int i = 0; i < kept.size(); ++i)
        kept[i].scanReach = reachOf(scanSpans.at(i));
    // Where a place inside a character is no hit: the field that holds each byte,
    // read from its first byte (none where two fields hold it); the record read
    // from its first byte where the fields are counted in characters.
    const bool steps = CharacterStarts::steps(m_reading);
    for (Road &road : kept) {
        bool characters = false;
        for (const Span &span : qAsConst(road.within))
            characters = characters || span.characters;
        if (!steps || !characters)
            continue;
        if (m_inCharacters) {
            road.walkRecord = true;
            continue;
        }
        // owner[p]: the span that holds byte p (-1: none yet, -2: two that differ).
        QVector<int> owner(road.reach.size(), -1);
        for (int i = 0; i < road.within.size(); ++i) {
            const Span &span = road.within.at(i);
            for (int p = qMax(0, span.begin); p < span.end; ++p) {
                const int o = owner.at(p);
                const bool same = o >= 0 && road.within.at(o).begin == span.begin
                                  && road.within.at(o).characters == span.characters;
                owner[p] = o == -1 || same ? i : -2;
            }
        }
        road.walkFrom = QVector<int>(road.reach.size(), -1);
        for (int p = 0; p < owner.size(); ++p) {
            if (owner.at(p) >= 0 && road.within.at(owner.at(p)).characters)
                road.walkFrom[p] = road.within.at(owner.at(p)).begin;
        }
    }
    for (int i = 0; i < kept.size(); ++i) {
        bool held = false;
        for (int j = 0; j < kept.size(); ++j)
            held = held || kept.at(j).holds == i;
        kept[i].alone = kept.at(i).needles.size() == 1 && !held && !m_inCharacters;
    }
    // With no road left (no cell can show the text), every record is turned down
    // but those with a number that is shown otherwise than stored.
    m_roads = kept;
}

// The fields of a fixed-width layout that the table shows, "N" fields and fields
// of any other type apart (a field with no place ends the shown ones).
template <typename Layout>
void CellSearchFilter::fieldSpans(const Layout &layout, int fieldLimit, QVector<Span> *texts, QVector<Span> *numbers)
{
    const auto fields = layout.getFieldList();
    for (int i = 0; i < fields.size() && i < fieldLimit; ++i) {
        const auto &field = fields.at(i);
        const int begin = field.getRowBeginIndex();
        const int length = field.getLength();
        if (begin < 0 || length < 0)
            break;
        // Every value, a number's too, is decoded from its field's bytes.
        const Span span{begin, begin + length, true};
        if (field.getFieldType() == QLatin1String("N"))
            numbers->append(span);
        else
            texts->append(span);
    }
}

CellSearchFilter CellSearchFilter::fixedWidth(const QString &text, QTextCodec *codec, const QVector<Span> &texts,
                                              const QVector<Span> &numbers, bool inCharacters)
{
    CellSearchFilter f;
    if (text.isEmpty() || (texts.isEmpty() && numbers.isEmpty()))
        return f;
    f.m_all = false;
    f.m_inCharacters = inCharacters;
    f.m_reading = CharacterStarts::readingOf(codec);
    if (!texts.isEmpty()) {
        Needles needles;
        if (!longestPiece(text, codec, Cut::Text, &needles))
            return CellSearchFilter();
        f.addRoad(needles, texts);
    }
    if (!numbers.isEmpty()) {
        Needles needles;
        numberRoad(text, codec, false, &needles);
        f.addRoad(needles, numbers);
    }
    f.finish();
    return f;
}

CellSearchFilter CellSearchFilter::forOfd(const QString &text, const OFDFileDefinition &layout)
{
    static QTextCodec *const gb18030 = QTextCodec::codecForName("GB18030");
    QVector<Span> texts;
    QVector<Span> numbers;
    fieldSpans(layout, layout.getFieldCount(), &texts, &numbers);
    return fixedWidth(text, gb18030, texts, numbers, false);
}

CellSearchFilter CellSearchFilter::forFixed(const QString &text, const FIXEDFileDefinition &layout)
{
    QVector<Span> texts;
    QVector<Span> numbers;
    fieldSpans(layout, layout.getFieldCountMax(), &texts, &numbers);
    return fixedWidth(text, layout.getCodec(), texts, numbers, layout.getFieldlengthtype() == 1);
}

CellSearchFilter CellSearchFilter::forCsv(const QString &text, const CsvFileDefinition &layout)
{
    CellSearchFilter f;
    if (text.isEmpty())
        return f;
    const QList<CsvFieldDefinition> fields = layout.getFieldList();
    for (const CsvFieldDefinition &field : fields) {
        const int shift = field.getDecimalPointShift();
        if (field.getIsNumber() == 1 && shift >= 1 && shift <= 4 && couldBeMadeUp(text, kScaledCsvAlphabet))
            return f;
    }
    QTextCodec *codec = layout.getCodec();
    const QString split = layout.getSplit();
    const bool quoteAware = layout.getClearQuotes() && split.size() == 1;
    // A value holds the separator only inside quotes, where the split minds them.
    // (A separator with a quote in it, or with a character that another one folds
    // like, such as a letter, which a value may hold in its other case, is left
    // alone.)
    bool plainSeparator = !split.isEmpty();
    for (const QChar ch : split)
        plainSeparator = plainSeparator && ch != QLatin1Char('"') && !ch.isSurrogate() && foldClassSize(ch.unicode()) == 1;
    const bool holdsSeparator = plainSeparator && text.contains(split);
    if (holdsSeparator && !quoteAware) {
        // Split at every separator: no value holds the text.
        f.m_all = false;
        f.finish();
        return f;
    }
    Needles needles;
    if (!longestPiece(text, codec, layout.getClearQuotes() ? Cut::Csv : Cut::Text, &needles))
        return f;
    f.m_all = false;
    f.m_reading = CharacterStarts::readingOf(codec);
    // A CSV record is not cut at known places: the text is looked for anywhere; the
    // record is decoded whole, and its characters read from its first byte.
    f.addRoad(needles, {});
    Road &road = f.m_roads.last();
    road.walkRecord = CharacterStarts::steps(f.m_reading);
    if (holdsSeparator && standsForItsBytes(QLatin1Char('"'), promiseOf(codec), codec)) {
        road.needsQuote = true;
        // Where the piece holds the separator at the start of a character.
        const QByteArray separator = TextSlices::encode(codec, split);
        const Needle &piece = road.needles.first();
        for (int at = 0; at + separator.size() <= piece.bytes.size() && road.separatorAt < 0 && !separator.isEmpty(); ++at) {
            if (piece.starts.at(at) && !piece.eitherCase.at(at)
                && std::memcmp(piece.bytes.constData() + at, separator.constData(), size_t(separator.size())) == 0)
                road.separatorAt = at;
        }
        road.separatorSize = separator.size();
    }
    f.finish();
    return f;
}

CellSearchFilter CellSearchFilter::forDbf(const QString &text, const DbfFileDefinition &layout, const DbfTable &table)
{
    CellSearchFilter f;
    if (text.isEmpty() || !table.isOpen())
        return f;
    const DbfRecord shape = table.record();
    const QList<DbfFieldDefinition> fields = layout.getFieldList();
    const bool madeUp = couldBeMadeUp(text, kDbfValueAlphabet);
    // A number read from bytes that are no plain decimal is shown with exactly its
    // field's decimals (none and no point where it has none), or as stored, which
    // the Latin-1 road below looks for: a text with a point and k digits after it
    // can be such a number only in a field of k decimals or more.
    const int point = text.indexOf(QLatin1Char('.'));
    const int textDecimals = point < 0 ? -1 : text.size() - point - 1;
    QTextCodec *codec = table.textCodec() ? table.textCodec() : latin1Codec();
    // The fields of each kind, by their bytes in the record (after the deletion
    // mark): a value is made from its field's bytes only.
    QVector<Span> texts;
    QVector<Span> dates;
    QVector<Span> numbers;
    QVector<Span> storedTexts;
    for (int i = 0; i < shape.count(); ++i) {
        const DbfField::Type stored = shape.field(i).type();
        if (stored == DbfField::Memo)
            return CellSearchFilter(); // memo texts are kept outside the record
        const int shown = i < fields.size() ? fields.at(i).getFieldType() : int(DbfField::Character);
        const bool asText = shown != DbfField::Number && shown != DbfField::FloatingPoint
                            && shown != DbfField::Currency && shown != DbfField::Logical;
        const char typeChar = table.fieldTypeChar(i);
        const Span span{1 + table.fieldOffset(i), 1 + table.fieldOffset(i) + shape.field(i).length()};
        if ((stored == DbfField::Character || stored == DbfField::Undefined) && asText) {
            texts.append({span.begin, span.end, true}); // decoded from its bytes with the codec
        } else if (stored == DbfField::Date && asText) {
            dates.append(span);
        } else if ((typeChar == 'N' || typeChar == 'F') && !asText && shown != DbfField::Logical) {
            numbers.append(span);
            // Rounded, or read as a double: the digits are made up.
            if (couldBeNumberText(text)) {
                PlainNumber p;
                p.offset = span.begin;
                p.length = shape.field(i).length();
                p.decimals = i < fields.size() ? qMax(0, fields.at(i).getDecLength()) : 0;
                if (textDecimals < 0 || (p.decimals > 0 && textDecimals <= p.decimals))
                    f.m_plainNumbers.append(p);
            }
        } else if (stored == DbfField::Logical && shown == DbfField::Logical) {
            if (QStringLiteral("True").contains(text, Qt::CaseInsensitive)
                || QStringLiteral("False").contains(text, Qt::CaseInsensitive))
                return CellSearchFilter();
        } else if ((typeChar == 'N' || typeChar == 'F') && asText) {
            storedTexts.append(span); // shown as stored, read as Latin-1
        } else if (madeUp) {
            return CellSearchFilter();
        }
    }
    f.m_all = false;
    f.m_reading = CharacterStarts::readingOf(codec);
    if (!texts.isEmpty()) {
        Needles needles;
        if (!longestPiece(text, codec, Cut::Text, &needles))
            return CellSearchFilter();
        f.addRoad(needles, texts);
    }
    if (!dates.isEmpty()) {
        Needles needles;
        if (dateRoad(text, &needles))
            f.addRoad(needles, dates);
        // A date that is none keeps its stored text (read as Latin-1).
        if (!f.addLatin1Road(text, dates))
            return CellSearchFilter();
    }
    if (!numbers.isEmpty()) {
        Needles needles;
        if (numberRoad(text, codec, true, &needles))
            f.addRoad(needles, numbers);
        // A value that is no number at all keeps its stored text (read as Latin-1).
        if (!f.addLatin1Road(text, numbers))
            return CellSearchFilter();
    }
    if (!storedTexts.isEmpty() && !f.addLatin1Road(text, storedTexts))
        return CellSearchFilter();
    if (!f.m_plainNumbers.isEmpty() && point >= 0) {
        const QString whole = text.left(point);
        const QString intDigits = whole.startsWith(QLatin1Char('-')) ? whole.mid(1) : whole;
        const QString decimals = text.mid(point + 1);
        bool nonZeroDecimal = false;
        for (const QChar ch : decimals)
            nonZeroDecimal = nonZeroDecimal || (ch != QLatin1Char('0'));
        // (couldBeNumberText: only digits around the point.)
        if (!intDigits.isEmpty() && intDigits != QLatin1String("0") && nonZeroDecimal) {
            f.m_plainGated = true;
            f.m_plainGate = makeNeedle(intDigits.toLatin1(), QByteArray(intDigits.size(), '\0'));
        }
    }
    f.placeWindows(table.recordLength());
    f.finish();
    // The road scanned for the gate's digits in every number field, if any.
    for (int i = 0; i < f.m_roads.size() && f.m_plainGated && f.m_gateRoad < 0; ++i) {
        const Road &road = f.m_roads.at(i);
        const Needle &needle = road.needles.first();
        bool everyField = road.holds < 0 && !needle.anyCase && needle.bytes == f.m_plainGate.bytes;
        for (const PlainNumber &n : qAsConst(f.m_plainNumbers)) {
            everyField = everyField
                         && (road.scanAnywhere
                             || (n.offset < road.scanReach.size() && road.scanReach.at(n.offset) >= n.offset + n.length));
        }
        if (everyField)
            f.m_gateRoad = i;
    }
    return f;
}

bool CellSearchFilter::plainNumberBroken(const char *data, const PlainNumber &n)
{
    const char *p = data + n.offset;
    int first = 0;
    int last = n.length;
    while (first < last && p[first] == ' ')
        ++first;
    while (last > first && p[last - 1] == ' ')
        --last;
    if (first == last)
        return false; // blank: no value
    int i = first;
    if (p[i] == '-' || p[i] == '+')
        ++i;
    int digits = 0;
    while (i < last && p[i] >= '0' && p[i] <= '9')
        ++i, ++digits;
    int decimals = 0;
    if (i < last && p[i] == '.') {
        ++i;
        while (i < last && p[i] >= '0' && p[i] <= '9')
            ++i, ++decimals;
    }
    return i != last || digits + decimals == 0 || decimals > n.decimals;
}

void CellSearchFilter::placeWindows(int recordLength)
{
#if defined(__SSE2__)
    for (PlainNumber &n : m_plainNumbers) {
        const int width = n.length <= 16 ? 16 : 32;
        if (n.length > 32 || recordLength < width)
            continue;
        // The window starts at the field, or ends with the record where the field
        // is too near its end.
        n.window = qMin(n.offset, recordLength - width);
        n.wide = width == 32;
        const int shift = n.offset - n.window;
        n.bits = (n.length == 32 ? ~quint32(0) : ((quint32(1) << n.length) - 1)) << shift;
    }
#else
    Q_UNUSED(recordLength);
#endif
}

bool CellSearchFilter::plainNumbersPass(const char *data, int size) const
{
    if (m_plainGated && find(m_plainGate, data, size) < 0)
        return anyPlainNumberLettered(data, size);
    return anyPlainNumberBroken(data, size);
}

bool CellSearchFilter::anyPlainNumberLettered(const char *data, int size) const
{
    for (const PlainNumber &n : m_plainNumbers) {
        if (n.offset + n.length > size)
            continue; // no value
#if defined(__SSE2__)
        if (n.bits && n.window + (n.wide ? 32 : 16) <= size) {
            const __m128i above = _mm_set1_epi8('@' + 1);
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n.window));
            quint32 letters = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(lo, above), lo)));
            if (n.wide) {
                const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n.window + 16));
                letters |= quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(hi, above), hi))) << 16;
            }
            if (letters & n.bits)
                return true;
            continue;
        }
#endif
        for (int i = 0; i < n.length; ++i) {
            if (uchar(data[n.offset + i]) > '@')
                return true;
        }
    }
    return false;
}

bool CellSearchFilter::anyPlainNumberBroken(const char *data, int size) const
{
    for (const PlainNumber &n : m_plainNumbers) {
        if (n.offset + n.length > size)
            continue; // no value
#if defined(__SSE2__)
        if (n.bits && n.window + (n.wide ? 32 : 16) <= size) {
            // The field's bytes sorted into blanks, digits, points and signs at
            // once: [blanks][sign][digits][.digits][blanks] is a plain decimal.
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n.window));
            __m128i hi = lo;
            quint32 blank = bytesEqual(lo, ' ');
            quint32 digit = digitBytes(lo);
            quint32 point = bytesEqual(lo, '.');
            if (n.wide) {
                hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n.window + 16));
                blank |= bytesEqual(hi, ' ') << 16;
                digit |= digitBytes(hi) << 16;
                point |= bytesEqual(hi, '.') << 16;
            }
            const quint32 value = n.bits & ~blank;
            if (!value)
                continue; // blank: no value
            const int first = __builtin_ctz(value);
            const int last = 31 - __builtin_clz(value);
            point &= n.bits;
            // Bytes other than digits and a point: at most a sign, in front (the
            // signs are told only where there is such a byte).
            const quint32 other = value & ~(digit | point);
            if (other) {
                quint32 sign = bytesEqual(lo, '-') | bytesEqual(lo, '+');
                if (n.wide)
                    sign |= (bytesEqual(hi, '-') | bytesEqual(hi, '+')) << 16;
                if (other != (quint32(1) << first) || !(sign & other))
                    return true;
            }
            if (value != (((quint32(2) << last) - 1) & ~((quint32(1) << first) - 1)) // a blank inside
                || (point & (point - 1)) != 0                                          // two points
                || (value & digit) == 0                                                // no digit
                || (point && last - __builtin_ctz(point) > n.decimals))                // too many decimals
                return true;
            continue;
        }
#endif
        if (plainNumberBroken(data, n))
            return true;
    }
    return false;
}

inline CellSearchFilter::Hit CellSearchFilter::hitAt(const Road &road, const char *data, int size, int at) const
{
    if (road.needsQuote && !std::memchr(data, '"', size_t(size)))
        return Hit::NotInRecord;
    // The characters of the place's field (of the record), read from its first
    // byte up to the place.
    int from = -1;
    int end = size;
    if (road.walkRecord) {
        from = 0;
    } else if (at < road.walkFrom.size()) {
        from = road.walkFrom.at(at);
        end = qMin(size, road.reach.at(at));
    }
    if (from >= 0) {
        const int start = CharacterStarts::startOf(m_reading, data, from, at, end);
        if (start < 0)
            return Hit::Counts; // bytes not read for sure: the record is decoded
        if (start < at)
            return Hit::NotHere;
    }
    if (road.separatorAt >= 0) {
        // The separator is inside a value where an odd number of quotes follow
        // it. Quote bytes are quote characters where the record reads as
        // characters to its end.
        const bool read = m_reading == CharacterStarts::Reading::Synchronised
                          || (from == 0 && CharacterStarts::startOf(m_reading, data, at, size, size) == size);
        if (!read)
            return Hit::Counts;
        const char *p = data + at + road.separatorAt + road.separatorSize;
        const int quotes = int(std::count(p, data + size, '"'));
        if (quotes % 2 == 0)
            return Hit::NotHere;
    }
    return Hit::Counts;
}

bool CellSearchFilter::roadMatches(const Road &road, const char *data, int size, int *asciiPrefix, bool *absent) const
{
    *absent = true;
    const Needle &first = road.needles.first();
    int at = find(first, data, size);
    if (at < 0)
        return false;
    for (int i = 1; i < road.needles.size(); ++i) {
        if (find(road.needles.at(i), data, size) < 0)
            return false;
    }
    *absent = false;
    if (road.within.isEmpty()) {
        if (!road.walkRecord && !road.needsQuote)
            return true;
        for (; at >= 0; at = find(first, data, size, at + 1)) {
            const Hit hit = hitAt(road, data, size, at);
            if (hit != Hit::NotHere)
                return hit == Hit::Counts;
        }
        return false;
    }
    // Where the fields are counted in characters, a byte is known to be in a field
    // only before the first byte of a character that is no ASCII.
    auto known = [&]() {
        if (*asciiPrefix < 0) {
            int i = 0;
            while (i < size && uchar(data[i]) < 0x80)
                ++i;
            *asciiPrefix = i;
        }
        return *asciiPrefix;
    };
    const int reach = road.reach.size();
    if (road.needles.size() == 1) {
        // The needle at each place it is, until one lies inside a field.
        const int m = first.bytes.size();
        for (; at >= 0; at = find(first, data, size, at + 1)) {
            if (m_inCharacters && at + m > known()) {
                // Which field holds the place is not known; one inside a character
                // is still none.
                if (road.walkRecord && hitAt(road, data, size, at) == Hit::NotHere)
                    continue;
                return true;
            }
            if (at < reach && at + m <= road.reach.at(at)) {
                const Hit hit = hitAt(road, data, size, at);
                if (hit != Hit::NotHere)
                    return hit == Hit::Counts;
            }
        }
        return false;
    }
    if (m_inCharacters && known() < qMin(size, reach))
        return true;
    // Every needle inside the same field.
    for (const Span &span : road.within) {
        const int begin = qMin(span.begin, size);
        const int length = qMin(span.end, size) - begin;
        bool all = true;
        for (int i = 0; i < road.needles.size() && all; ++i)
            all = find(road.needles.at(i), data + begin, length) >= 0;
        if (all)
            return true;
    }
    return false;
}

bool CellSearchFilter::mayMatch(const char *data, int size) const
{
    if (m_all)
        return true;
    int asciiPrefix = -1;
    // Which roads had a needle nowhere in the record (the roads are few).
    quint64 absentRoads = 0;
    for (int i = 0; i < m_roads.size(); ++i) {
        const Road &road = m_roads.at(i);
        if (road.holds >= 0 && (absentRoads >> road.holds) & 1) {
            absentRoads |= quint64(1) << i;
            continue;
        }
        bool absent = false;
        if (roadMatches(road, data, size, &asciiPrefix, &absent))
            return true;
        if (absent && i < 64)
            absentRoads |= quint64(1) << i;
    }
    return !m_plainNumbers.isEmpty() && plainNumbersPass(data, size);
}

inline bool CellSearchFilter::mayCountAt(const Road &road, int at) const
{
    // Where the fields are counted in characters, mayMatch tells.
    if (road.scanAnywhere || m_inCharacters)
        return true;
    const int m = road.needles.first().bytes.size();
    return at < road.scanReach.size() && at + m <= road.scanReach.at(at);
}

namespace
{
// A needle over one stretch of bytes, as find and findBack test it: the two
// anchor bytes first (16 start positions at a time where SSE2 is there), the
// whole needle only where both are.
template <typename Word>
inline Word word(const uchar *p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

struct NeedleScan
{
    template<typename Needle>
    NeedleScan(const Needle &needle, const char *data)
        : hay(reinterpret_cast<const uchar *>(data))
        , nb(reinterpret_cast<const uchar *>(needle.bytes.constData()))
        , ci(needle.eitherCase.constData())
        , m(needle.bytes.size())
        , a1(needle.anchor1)
        , a2(needle.anchor2)
        , or1(ci[a1] ? 0x20 : 0)
        , or2(ci[a2] ? 0x20 : 0)
        , anyCase(needle.anyCase)
        , covered(m == 1 || (m == 2 && a1 != a2))
#if defined(__SSE2__)
        , v1(_mm_set1_epi8(char(nb[a1])))
        , m1(_mm_set1_epi8(char(or1)))
        , v2(_mm_set1_epi8(char(nb[a2])))
        , m2(_mm_set1_epi8(char(or2)))
#endif
    {
    }
    bool anchorsAt(int i) const { return uchar(hay[i + a1] | or1) == nb[a1] && uchar(hay[i + a2] | or2) == nb[a2]; }
    bool matchesAt(int i) const
    {
        if (covered)
            return true;
        if (!anyCase) {
            // Short needles as two words that overlap, longer ones with memcmp.
            if (m >= 8 && m <= 16)
                return word<quint64>(hay + i) == word<quint64>(nb)
                       && word<quint64>(hay + i + m - 8) == word<quint64>(nb + m - 8);
            if (m >= 4 && m < 8)
                return word<quint32>(hay + i) == word<quint32>(nb)
                       && word<quint32>(hay + i + m - 4) == word<quint32>(nb + m - 4);
            return std::memcmp(hay + i, nb, size_t(m)) == 0;
        }
        for (int j = 0; j < m; ++j) {
            const uchar b = ci[j] ? uchar(hay[i + j] | 0x20) : hay[i + j];
            if (b != nb[j])
                return false;
        }
        return true;
    }
#if defined(__SSE2__)
    // Bit k: both anchors are there for the start position at + k.
    unsigned candidates(int at) const
    {
        const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at + a1)), m1);
        const __m128i y = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at + a2)), m2);
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(y, v2))));
    }
#endif

    const uchar *hay;
    const uchar *nb;
    const char *ci;
    int m;
    int a1;
    int a2;
    uchar or1;
    uchar or2;
    bool anyCase;
    bool covered; // the anchors are the whole needle
#if defined(__SSE2__)
    __m128i v1;
    __m128i m1;
    __m128i v2;
    __m128i m2;
#endif
};
#if defined(TAVRELLO_SEARCH_AVX2)
const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && !qEnvironmentVariableIsSet("TAVRELLO_SEARCH_SSE2");
}();

// The anchors of a needle 32 start positions at a time.
struct WideAnchors
{
    __attribute__((target("avx2"))) explicit WideAnchors(const NeedleScan &scan)
        : hay(scan.hay)
        , a1(scan.a1)
        , a2(scan.a2)
        , v1(_mm256_set1_epi8(char(scan.nb[scan.a1])))
        , m1(_mm256_set1_epi8(char(scan.or1)))
        , v2(_mm256_set1_epi8(char(scan.nb[scan.a2])))
        , m2(_mm256_set1_epi8(char(scan.or2)))
    {
    }
    // Bit k: both anchors are there for the start position at + k.
    __attribute__((target("avx2"))) quint32 candidates(int at) const
    {
        const __m256i x = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + at + a1)), m1);
        const __m256i y = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + at + a2)), m2);
        return quint32(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, v1), _mm256_cmpeq_epi8(y, v2))));
    }

    const uchar *hay;
    int a1;
    int a2;
    __m256i v1;
    __m256i m1;
    __m256i v2;
    __m256i m2;
};

// The places from `i` on over whole blocks of 32, each verified place handed to
// visit(at, &resume) until it returns false; it sets where to go on from (past
// at). The first position not tested, or -1 when visit stopped.
template <typename Visit>
__attribute__((target("avx2"))) int eachWide(const NeedleScan &scan, int i, int last, Visit &visit)
{
    const WideAnchors wide(scan);
    while (i + 31 <= last) {
        quint32 bits = wide.candidates(i);
        int resume = i + 32;
        while (bits) {
            const int at = i + __builtin_ctz(bits);
            bits &= bits - 1;
            if (!scan.matchesAt(at))
                continue;
            int from = at + 1;
            if (!visit(at, &from))
                return -1;
            if (from >= i + 32) {
                resume = from;
                break;
            }
            bits &= ~quint32(0) << (from - i);
        }
        i = resume;
    }
    return i;
}

// As eachWide, downwards from `i`; resume is the highest position to go on
// from. The highest position not tested (-1: none), or -2 when visit stopped.
template <typename Visit>
__attribute__((target("avx2"))) int eachBackWide(const NeedleScan &scan, int i, Visit &visit)
{
    const WideAnchors wide(scan);
    while (i >= 31) {
        quint32 bits = wide.candidates(i - 31);
        int resume = i - 32;
        while (bits) {
            const int k = 31 - __builtin_clz(bits);
            bits &= ~(quint32(1) << k);
            const int at = i - 31 + k;
            if (!scan.matchesAt(at))
                continue;
            int from = at - 1;
            if (!visit(at, &from))
                return -2;
            if (from <= i - 32) {
                resume = from;
                break;
            }
            bits &= (quint32(2) << (from - (i - 31))) - 1;
        }
        i = resume;
    }
    return i;
}

// find() from `from` over the start positions that whole blocks of 32 reach:
// the first place eachWide meets; *next gets the first position not tested.
__attribute__((target("avx2"))) int findWide(const NeedleScan &scan, int from, int last, int *next)
{
    int found = -1;
    auto first = [&found](int at, int *) {
        found = at;
        return false;
    };
    const int i = eachWide(scan, from, last, first);
    if (found < 0)
        *next = i;
    return found;
}

// findBack() down from `last` over whole blocks of 32: the first place
// eachBackWide meets; *next gets the highest position not tested.
__attribute__((target("avx2"))) int findBackWide(const NeedleScan &scan, int last, int *next)
{
    int found = -1;
    auto first = [&found](int at, int *) {
        found = at;
        return false;
    };
    const int i = eachBackWide(scan, last, first);
    if (found < 0)
        *next = i;
    return found;
}
#endif

// The places of a needle in one stretch of bytes, asked for one after another:
// the needle is made ready for the scan once.
class NeedlePlaces
{
public:
    template <typename Needle>
    NeedlePlaces(const Needle &needle, const char *data, int size) : scan(needle, data), size(size), m(scan.m)
    {
    }
    // Where the needle first starts at or after `from`; -1 when nowhere.
    int next(int from) const;
    // Where it last starts at or before `last`; -1 when nowhere.
    int previous(int last) const;
    // Each place from `from` on (down from `last`), in order, handed to
    // visit(at, &resume) until it returns false; resume (at + 1, at - 1
    // upwards, unless visit moves it further) is where to go on from.
    template <typename Visit>
    void eachNext(int from, Visit &&visit) const
    {
#if defined(TAVRELLO_SEARCH_AVX2)
        if (kAvx2 && from >= 0) {
            from = eachWide(scan, from, size - m, visit);
            if (from < 0)
                return;
        }
#endif
        for (int at = next(from); at >= 0; at = next(from)) {
            from = at + 1;
            if (!visit(at, &from))
                return;
        }
    }
    template <typename Visit>
    void eachPrevious(int last, Visit &&visit) const
    {
#if defined(TAVRELLO_SEARCH_AVX2)
        if (kAvx2) {
            last = eachBackWide(scan, qMin(last, size - m), visit);
            if (last == -2)
                return;
        }
#endif
        for (int at = previous(last); at >= 0; at = previous(last)) {
            last = at - 1;
            if (!visit(at, &last))
                return;
        }
    }

private:
    const NeedleScan scan;
    const int size;
    const int m;
};

int NeedlePlaces::next(int from) const
{
    if (from < 0 || m > size - from)
        return -1;
    const int last = size - m; // last start position
    int i = from;
#if defined(TAVRELLO_SEARCH_AVX2)
    if (kAvx2) {
        const int at = findWide(scan, from, last, &i);
        if (at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    // The two anchor bytes of the needle, 16 start positions at a time; only
    // where both are there is the rest compared.
    for (; i + 15 <= last; i += 16) {
        unsigned bits = scan.candidates(i);
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (scan.matchesAt(i + k))
                return i + k;
            bits &= bits - 1;
        }
    }
    if (i <= last && last >= 15) {
        // The last positions: one block that ends at the last one, its positions
        // before i tested already.
        const int at = last - 15;
        unsigned bits = scan.candidates(at) & (0xffffu << (i - at)) & 0xffffu;
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (scan.matchesAt(at + k))
                return at + k;
            bits &= bits - 1;
        }
        return -1;
    }
#endif
    for (; i <= last; ++i) {
        if (scan.anchorsAt(i) && scan.matchesAt(i))
            return i;
    }
    return -1;
}

int NeedlePlaces::previous(int last) const
{
    last = qMin(last, size - m);
    if (last < 0)
        return -1;
    int i = last; // the highest start position not tested yet
#if defined(TAVRELLO_SEARCH_AVX2)
    if (kAvx2) {
        const int at = findBackWide(scan, last, &i);
        if (at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    // As find, from the end: 16 start positions at a time, the highest first.
    for (; i >= 15; i -= 16) {
        unsigned bits = scan.candidates(i - 15);
        while (bits) {
            const int k = 31 - __builtin_clz(bits);
            if (scan.matchesAt(i - 15 + k))
                return i - 15 + k;
            bits &= ~(1u << k);
        }
    }
    if (i >= 0 && size - m >= 15) {
        // The first positions: the block at 0, its positions above i tested already.
        unsigned bits = scan.candidates(0) & ((2u << i) - 1);
        while (bits) {
            const int k = 31 - __builtin_clz(bits);
            if (scan.matchesAt(k))
                return k;
            bits &= ~(1u << k);
        }
        return -1;
    }
#endif
    for (; i >= 0; --i) {
        if (scan.anchorsAt(i) && scan.matchesAt(i))
            return i;
    }
    return -1;
}

} // namespace

// `Records` answers locate(at, &key, &begin, &length): the record of place `at`
// of the bytes, what firstCandidate answers for it (`key`) and where its bytes
// lie; false for a place in no record of the view. rewind(downwards) readies it
// for places met in that direction.
template <typename Records>
qint64 CellSearchFilter::scanRun(const char *bytes, int size, Records &records, bool downwards) const
{
    // Each road's first needle across all the records at once. A place of it
    // inside a field the road is looked for in tells by itself where the road
    // has that needle alone (hitAt); else the record is tested whole. A record
    // that cannot be let through is passed over to its end.
    qint64 found = -1;
    bool any = false;
    int bestBegin = 0;
    int bestEnd = 0;
    for (const Road &road : m_roads) {
        if (road.holds >= 0)
            continue; // found by the scan for the road it holds
        const Needle &needle = road.needles.first();
        const int m = needle.bytes.size();
        records.rewind(downwards);
        const NeedlePlaces places(needle, bytes, size);
        // Where a road needs a quote in the record: downwards the first quote at or
        // after the record the scan is in, upwards the last one before its end
        // (looked for once over records without one; -1 or size: none).
        int quote = downwards ? -1 : size;
        // Each place in turn: false stops the scan for this road; *resume is where
        // it goes on from.
        auto visit = [&](int at, int *resume) {
            // Past the record found for another road.
            if (any && (downwards ? at >= bestBegin : at < bestEnd))
                return false;
            qint64 key = 0;
            int begin = 0;
            int length = 0;
            Hit hit = Hit::NotHere;
            if (records.locate(at, &key, &begin, &length) && at + m <= begin + length && mayCountAt(road, at - begin)) {
                if (road.needsQuote && (downwards ? quote < begin : quote >= begin + length)) {
                    const void *q = downwards ? std::memchr(bytes + begin, '"', size_t(size - begin))
                                              : memrchr(bytes, '"', size_t(begin + length));
                    quote = q ? int(static_cast<const char *>(q) - bytes) : (downwards ? size : -1);
                }
                // A road alone tells from this place; any other from the record.
                if (road.needsQuote && (quote < begin || quote >= begin + length))
                    hit = Hit::NotInRecord;
                else if (road.alone)
                    hit = hitAt(road, bytes + begin, length, at - begin);
                else
                    hit = mayMatch(bytes + begin, length) ? Hit::Counts : Hit::NotInRecord;
            }
            if (hit == Hit::Counts) {
                any = true;
                found = key;
                bestBegin = begin;
                bestEnd = begin + length;
                return false;
            }
            // Past the record where none of it counts.
            if (hit == Hit::NotInRecord)
                *resume = downwards ? begin + length : begin - 1;
            return true;
        };
        if (downwards)
            places.eachNext(0, visit);
        else
            places.eachPrevious(size - m, visit);
    }
    return any ? found : -1;
}

namespace {

// Records of a list held in memory, met in the order of their addresses.
struct ListRecords
{
    const QList<QByteArray> &list;
    const char *bytes; // the first byte of record `low`
    qint64 low;
    qint64 high;
    qint64 at = 0;
    // Where the bytes of record `at` lie.
    int atBegin = 0;
    int atEnd = 0;

    void rewind(bool downwards)
    {
        at = downwards ? low : high;
        hold();
    }
    void hold()
    {
        const QByteArray &record = list.at(int(at));
        atBegin = int(record.constData() - bytes);
        atEnd = atBegin + record.size();
    }
    bool locate(int place, qint64 *key, int *begin, int *length)
    {
        while (at < high && place >= atEnd && place >= int(list.at(int(at + 1)).constData() - bytes)) {
            ++at;
            hold();
        }
        while (at > low && place < atBegin) {
            --at;
            hold();
        }
        *key = at;
        *begin = atBegin;
        *length = atEnd - atBegin;
        return place < atEnd; // else between it and the next
    }
};

// The records of a DBF block, fixed-length, from record `first` on; the view's
// rows show some of them (ascending) or all.
struct BlockRecords
{
    const DbfRowMap &rows;
    int first;
    int length;
    qint64 lowRow;
    qint64 highRow;

    void rewind(bool) {}
    bool locate(int place, qint64 *key, int *begin, int *size) const
    {
        const int i = place / length;
        const int record = first + i;
        *begin = i * length;
        *size = length;
        if (rows.isIdentity()) {
            *key = record;
            return true;
        }
        // The row that shows the record, if any: rows show records in ascending order.
        qint64 lo = lowRow;
        qint64 hi = highRow;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (rows.value(int(mid)) < record)
                lo = mid + 1;
            else
                hi = mid;
        }
        *key = lo;
        return rows.value(int(lo)) == record;
    }
};

} // namespace

namespace {

// Records from `first` to `last` (in walk order) that lie one after another in
// memory; first == last: one record, scanned alone.
struct MemoryRun
{
    qint64 first;
    qint64 last;
    const char *begin;
    const char *end;
};

// The run of records from r on (r in range) of about runBytes bytes that lie one
// after another, as a file's records are read, up to `to`.
MemoryRun memoryRunFrom(const QList<QByteArray> &records, qint64 r, qint64 to, int runBytes, bool downwards)
{
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    const QByteArray &first = records.at(int(r));
    const char *begin = first.constData();
    const char *end = begin + first.size();
    qint64 e = r;
    while (!first.isEmpty() && (downwards ? e < to && e + 1 < count : e > to && e > 0) && end - begin < runBytes) {
        const QByteArray &next = records.at(int(e + step));
        const char *nextBegin = next.constData();
        const char *nextEnd = nextBegin + next.size();
        if (next.isEmpty()
            || (downwards ? nextBegin < end || nextBegin - end > kMaxGap : nextEnd > begin || begin - nextEnd > kMaxGap))
            break;
        if (downwards)
            end = nextEnd;
        else
            begin = nextBegin;
        e += step;
    }
    return MemoryRun{r, e, begin, end};
}

// Where a call has at least kSharedPieces pieces of this many bytes left, they
// are shared out among several threads (at most kScanThreads, the caller's among
// them): one thread tells records at well under the speed at which memory gives
// their bytes to several (more threads than four were no faster).
constexpr qint64 kSharedPieceBytes = 1024 * 1024;
constexpr qint64 kSharedPieces = 2;
constexpr int kScanThreads = 4;

} // namespace

qint64 CellSearchFilter::scanMemoryRun(const QList<QByteArray> &records, qint64 first, qint64 last, const char *begin,
                                       const char *end, bool downwards) const
{
    if (first == last) {
        const QByteArray &record = records.at(int(first));
        return mayMatch(record.constData(), record.size()) ? first : -1;
    }
    ListRecords list{records, begin, qMin(first, last), qMax(first, last)};
    return scanRun(begin, int(end - begin), list, downwards);
}

qint64 CellSearchFilter::firstCandidateInMemory(const QList<QByteArray> &records, qint64 from, qint64 to,
                                                bool downwards) const
{
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    auto inRange = [&](qint64 r) { return downwards ? r <= to : r >= to; };
    // The first runs on this thread, short and each twice as long as the one
    // before: where most records are let through, a call ends in its first few
    // records.
    qint64 r = from;
    for (int runBytes = kFirstRunBytes; inRange(r) && runBytes < kRunBytes; runBytes *= 2) {
        if (r < 0 || r >= count)
            return r; // (the decoder tells what a row without a record holds)
        const MemoryRun run = memoryRunFrom(records, r, to, runBytes, downwards);
        const qint64 found = scanMemoryRun(records, run.first, run.last, run.begin, run.end, downwards);
        if (found >= 0)
            return found;
        r = run.last + step;
    }
    if (!inRange(r) || r < 0 || r >= count)
        return r;
    // The rest in long runs, up to the last record in range (a row without a
    // record after it is the answer where no record before it is a candidate).
    const qint64 limit = downwards ? qMin(to, count - 1) : qMax(to, qint64(0));
    const qint64 past = limit + step;
    // The first candidate from `first` to `last`; -1 where there is none, or
    // once stop() says that the rest no longer matters.
    auto scanFrom = [&](qint64 first, qint64 last, auto stop) {
        for (qint64 at = first; downwards ? at <= last : at >= last;) {
            if (stop())
                break;
            const MemoryRun run = memoryRunFrom(records, at, last, kRunBytes, downwards);
            const qint64 found = scanMemoryRun(records, run.first, run.last, run.begin, run.end, downwards);
            if (found >= 0)
                return found;
            at = run.last + step;
        }
        return qint64(-1);
    };
    const qint64 left = (limit - r) * step + 1;
    const qint64 pieceRecords = qMax<qint64>(1, kSharedPieceBytes / qMax(1, records.at(int(r)).size()));
    const qint64 pieces = (left + pieceRecords - 1) / pieceRecords;
    const int helpers =
        pieces < kSharedPieces ? 0 : int(qMin<qint64>(pieces, qMin(kScanThreads, QThread::idealThreadCount()))) - 1;
    if (helpers <= 0) {
        const qint64 found = scanFrom(r, limit, []() { return false; });
        return found >= 0 ? found : past;
    }
    // Pieces of about kSharedPieceBytes taken in walk order by this thread and
    // the helpers, whichever is free. A piece is scanned to its first candidate,
    // and not (or no further) once a piece before it has one: the answer is the
    // candidate of the first piece that has any, all pieces before it scanned.
    std::vector<qint64> found(size_t(pieces), -1);
    std::atomic<qint64> next{0};
    std::atomic<qint64> firstWithCandidate{pieces};
    auto work = [&]() {
        for (;;) {
            const qint64 piece = next.fetch_add(1, std::memory_order_relaxed);
            if (piece >= pieces || piece > firstWithCandidate.load(std::memory_order_relaxed))
                return;
            const qint64 first = r + step * piece * pieceRecords;
            const qint64 last = r + step * (qMin(left, (piece + 1) * pieceRecords) - 1);
            const qint64 candidate = scanFrom(first, last, [&]() {
                return firstWithCandidate.load(std::memory_order_relaxed) < piece;
            });
            if (candidate >= 0) {
                found[size_t(piece)] = candidate;
                qint64 current = firstWithCandidate.load(std::memory_order_relaxed);
                while (piece < current
                       && !firstWithCandidate.compare_exchange_weak(current, piece, std::memory_order_relaxed)) {
                }
            }
        }
    };
    // Helpers only from idle threads of the pool: the search never waits for
    // other work to end. (The semaphore is the helpers' own as well: the last
    // one may still be inside release() when this call has returned.)
    const auto done = std::make_shared<QSemaphore>();
    int started = 0;
    for (int k = 0; k < helpers; ++k) {
        if (!QThreadPool::globalInstance()->tryStart([&work, done]() {
                work();
                done->release();
            }))
            break;
        ++started;
    }
    work();
    done->acquire(started);
    for (qint64 candidate : found) {
        if (candidate >= 0)
            return candidate;
    }
    return past;
}

qint64 CellSearchFilter::firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from,
                                        qint64 to, bool downwards) const
{
    if (m_all)
        return from;
    if (compressLevel == 0)
        return firstCandidateInMemory(records, from, to, downwards);
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    for (qint64 r = from; downwards ? r <= to : r >= to; r += step) {
        if (r < 0 || r >= count || mayMatch(StoredRecord::plain(records.at(int(r)), compressLevel)))
            return r;
    }
    return to + step;
}

qint64 CellSearchFilter::firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from,
                                        qint64 to, bool downwards) const
{
    const qint64 step = downwards ? 1 : -1;
    if (m_all)
        return from;
    const int length = table.recordLength();
    const bool gateFromScan = m_plainGated && m_gateRoad >= 0;
    qint64 runRows = qMax(1, kFirstRunBytes / length);
    for (qint64 r = from; downwards ? r <= to : r >= to; runRows = qMin<qint64>(2 * runRows, INT_MAX)) {
        if (!rowRecords.contains(int(r)))
            return r;
        // The rows from r on whose records are in the block of r's record (at
        // most runRows of them).
        int first = 0;
        int count = 0;
        const char *block = table.peekBlock(rowRecords.value(int(r)), &first, &count);
        if (!block)
            return r;
        qint64 e = r;
        if (rowRecords.isIdentity()) {
            e = downwards ? qMin(qMin(to, qint64(first) + count - 1), r + runRows - 1)
                          : qMax(qMax(to, qint64(first)), r - runRows + 1);
        } else {
            while (qAbs(e - r) + 1 < runRows
                   && (downwards ? e < to && rowRecords.contains(int(e + 1)) && rowRecords.value(int(e + 1)) < first + count
                                 : e > to && e > 0 && rowRecords.value(int(e - 1)) >= first))
                e += step;
        }
        const qint64 lowRow = qMin(r, e);
        const qint64 highRow = qMax(r, e);
        const int lowRecord = rowRecords.value(int(lowRow));
        const int highRecord = rowRecords.value(int(highRow));
        const char *bytes = block + qint64(lowRecord - first) * length;
        BlockRecords run{rowRecords, lowRecord, length, lowRow, highRow};
        qint64 found = scanRun(bytes, (highRecord - lowRecord + 1) * length, run, downwards);
        // Before it, a record with a number shown otherwise than stored. Where the
        // gate's digits are a road's first needle, the scan tested every record
        // that holds them inside a number field (as mayMatch does, gate and all):
        // the others can show the text only through a letter.
        if (!m_plainNumbers.isEmpty()) {
            const qint64 stop = found >= 0 ? found : e + step;
            for (qint64 row = r; row != stop; row += step) {
                const char *record = bytes + qint64(rowRecords.value(int(row)) - lowRecord) * length;
                if (gateFromScan ? anyPlainNumberLettered(record, length) : plainNumbersPass(record, length)) {
                    found = row;
                    break;
                }
            }
        }
        if (found >= 0)
            return found;
        r = e + step;
    }
    return to + step;
}

int CellSearchFilter::find(const Needle &needle, const char *data, int size, int from)
{
    return NeedlePlaces(needle, data, size).next(from);
}

int CellSearchFilter::findBack(const Needle &needle, const char *data, int size, int last)
{
    return NeedlePlaces(needle, data, size).previous(last);
}
