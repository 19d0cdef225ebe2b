#include "view/cellsearchfilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QTextCodec>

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

// How many records an upward scan tests at a time, from the lowest up.
constexpr qint64 kUpwardRun = 32;

void fetchAhead(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    for (int i = 0; i < bytes.size(); i += 64) {
#if defined(__SSE__)
        // An instruction of its own: the compiler dropped the builtin here.
        __asm__ volatile("prefetcht0 %0" : : "m"(p[i]));
#else
        __builtin_prefetch(p + i);
#endif
    }
}

} // namespace

CellSearchFilter::Needle CellSearchFilter::makeNeedle(const QByteArray &bytes, const QByteArray &eitherCase)
{
    Needle n;
    n.bytes = bytes;
    n.eitherCase = eitherCase;
    n.anyCase = eitherCase.contains('\1');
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
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || (cut == Cut::Csv && text.at(i) == QLatin1Char('"'))
                         || !standsForItsBytes(text.at(i), promise, codec);
        if (!end)
            continue;
        if (i > start) {
            QByteArray bytes;
            QByteArray eitherCase;
            for (int j = start; j < i; ++j) {
                const ushort u = text.at(j).unicode();
                if (isAsciiLetter(u)) {
                    bytes.append(char(u | 0x20));
                    eitherCase.append('\1');
                } else if (u < 0x80) {
                    bytes.append(char(u));
                    eitherCase.append('\0');
                } else {
                    const QByteArray b = TextSlices::encode(codec, QString(text.at(j)));
                    bytes.append(b);
                    eitherCase.append(QByteArray(b.size(), '\0'));
                }
            }
            if (bytes.size() > bestBytes.size()) {
                bestBytes = bytes;
                bestCase = eitherCase;
            }
        }
        start = i + 1;
    }
    if (bestBytes.isEmpty())
        return false;
    road->append(makeNeedle(bestBytes, bestCase));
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
    // Text read as Latin-1 has no character above U+00FF: no such value holds
    // a text with one.
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff)
            return true;
    }
    Needles needles;
    if (!longestPiece(text, latin1Codec(), Cut::Text, &needles))
        return false;
    addRoad(needles, within);
    return true;
}

namespace {

bool containsNeedle(const QByteArray &bytes, const QByteArray &cases, const QByteArray &inner, const QByteArray &innerCases)
{
    for (int at = 0; at + inner.size() <= bytes.size(); ++at) {
        if (std::memcmp(bytes.constData() + at, inner.constData(), size_t(inner.size())) == 0
            && std::memcmp(cases.constData() + at, innerCases.constData(), size_t(inner.size())) == 0)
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
    auto implies = [](const Road &a, const Road &b) {
        for (const Needle &nb : b.needles) {
            bool held = false;
            for (const Needle &na : a.needles)
                held = held || containsNeedle(na.bytes, na.eitherCase, nb.bytes, nb.eitherCase);
            if (!held)
                return false;
        }
        return true;
    };
    auto within = [](const Road &a, const Road &b) {
        if (b.within.isEmpty())
            return true;
        for (const Span &sa : a.within) {
            bool held = false;
            for (const Span &sb : b.within)
                held = held || (sb.begin <= sa.begin && sa.end <= sb.end);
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
    for (Road &road : kept) {
        // The longest needle of a road first: it is the likeliest to be missing.
        std::stable_sort(road.needles.begin(), road.needles.end(),
                         [](const Needle &a, const Needle &b) { return a.bytes.size() > b.bytes.size(); });
        int end = 0;
        for (const Span &span : qAsConst(road.within))
            end = qMax(end, span.end);
        road.reach = QVector<int>(end, 0);
        for (const Span &span : qAsConst(road.within)) {
            for (int p = qMax(0, span.begin); p < span.end; ++p)
                road.reach[p] = qMax(road.reach.at(p), span.end);
        }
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
        const Span span{begin, begin + length};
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
    Needles needles;
    if (!longestPiece(text, layout.getCodec(), layout.getClearQuotes() ? Cut::Csv : Cut::Text, &needles))
        return f;
    f.m_all = false;
    // A CSV record is not cut at known places: the text is looked for anywhere.
    f.addRoad(needles, {});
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
            texts.append(span);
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
    f.finish();
    return f;
}

bool CellSearchFilter::anyPlainNumberBroken(const char *data, int size) const
{
    for (const PlainNumber &n : m_plainNumbers) {
        if (n.offset + n.length > size)
            continue; // no value
        const char *p = data + n.offset;
        int first = 0;
        int last = n.length;
        while (first < last && p[first] == ' ')
            ++first;
        while (last > first && p[last - 1] == ' ')
            --last;
        if (first == last)
            continue; // blank: no value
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
        if (i != last || digits + decimals == 0 || decimals > n.decimals)
            return true;
    }
    return false;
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
    if (road.within.isEmpty())
        return true;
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
            if (m_inCharacters && at + m > known())
                return true;
            if (at < reach && at + m <= road.reach.at(at))
                return true;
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
    return !m_plainNumbers.isEmpty() && anyPlainNumberBroken(data, size);
}

qint64 CellSearchFilter::firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from,
                                        qint64 to, bool downwards) const
{
    if (m_all)
        return from;
    auto passes = [&](qint64 r) {
        const QByteArray &stored = records.at(int(r));
        return compressLevel == 0 ? mayMatch(stored.constData(), stored.size())
                                  : mayMatch(StoredRecord::plain(stored, compressLevel));
    };
    const qint64 count = records.size();
    if (downwards) {
        for (qint64 r = from; r <= to; ++r) {
            if (r < 0 || r >= count || passes(r))
                return r; // (the decoder tells what a row without a record holds)
        }
        return to + 1;
    }
    // Upwards. Each record lies in memory of its own, the records of a file one
    // after the other: met at falling addresses they are not fetched ahead as at
    // rising ones (the walk took 2.5 times as long as downwards). So the records
    // below the first are tested a run at a time from the lowest up (the next
    // run's bytes asked for meanwhile), and the run's highest candidate is the
    // answer; the first alone first, as where many pass.
    if (from >= count || from < 0 || (from >= to && passes(from)))
        return from;
    for (qint64 top = from - 1; top >= to; top -= kUpwardRun) {
        if (top < 0)
            return top;
        const qint64 low = qMax(qMax(to, qint64(0)), top - kUpwardRun + 1);
        qint64 found = -1;
        for (qint64 r = low; r <= top; ++r) {
            // The same record of the next run, asked for ahead.
            if (r >= kUpwardRun)
                fetchAhead(records.at(int(r - kUpwardRun)));
            if (passes(r))
                found = r;
        }
        if (found >= 0)
            return found;
        if (low == 0 && to < 0)
            return -1;
    }
    return to - 1;
}

qint64 CellSearchFilter::firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from,
                                        qint64 to, bool downwards) const
{
    const qint64 step = downwards ? 1 : -1;
    if (m_all)
        return from;
    const int length = table.recordLength();
    for (qint64 r = from; r != to + step; r += step) {
        const auto it = rowRecords.constFind(int(r));
        if (it == rowRecords.constEnd())
            return r;
        const char *bytes = table.peekRecord(it.value());
        if (!bytes || mayMatch(bytes, length))
            return r;
    }
    return to + step;
}

int CellSearchFilter::find(const Needle &needle, const char *data, int size, int from)
{
    const int m = needle.bytes.size();
    if (from < 0 || m > size - from)
        return -1;
    const uchar *hay = reinterpret_cast<const uchar *>(data);
    const uchar *nb = reinterpret_cast<const uchar *>(needle.bytes.constData());
    const char *ci = needle.eitherCase.constData();
    const int a1 = needle.anchor1;
    const int a2 = needle.anchor2;
    const uchar or1 = ci[a1] ? 0x20 : 0;
    const uchar or2 = ci[a2] ? 0x20 : 0;
    const bool anyCase = needle.anyCase;
    auto matchesAt = [&](int i) {
        if (!anyCase)
            return std::memcmp(hay + i, nb, size_t(m)) == 0;
        for (int j = 0; j < m; ++j) {
            const uchar b = ci[j] ? uchar(hay[i + j] | 0x20) : hay[i + j];
            if (b != nb[j])
                return false;
        }
        return true;
    };
    const int last = size - m; // last start position
    int i = from;
#if defined(__SSE2__)
    // The two anchor bytes of the needle, 16 start positions at a time; only
    // where both are there is the rest compared.
    const __m128i v1 = _mm_set1_epi8(char(nb[a1]));
    const __m128i m1 = _mm_set1_epi8(char(or1));
    const __m128i v2 = _mm_set1_epi8(char(nb[a2]));
    const __m128i m2 = _mm_set1_epi8(char(or2));
    auto candidates = [&](int at) {
        const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at + a1)), m1);
        const __m128i y = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at + a2)), m2);
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(y, v2))));
    };
    for (; i + 15 <= last; i += 16) {
        unsigned bits = candidates(i);
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (matchesAt(i + k))
                return i + k;
            bits &= bits - 1;
        }
    }
    if (i <= last && last >= 15) {
        // The last positions: one block that ends at the last one, its positions
        // before i tested already.
        const int at = last - 15;
        unsigned bits = candidates(at) & (0xffffu << (i - at)) & 0xffffu;
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (matchesAt(at + k))
                return at + k;
            bits &= bits - 1;
        }
        return -1;
    }
#endif
    for (; i <= last; ++i) {
        if (uchar(hay[i + a1] | or1) == nb[a1] && uchar(hay[i + a2] | or2) == nb[a2] && matchesAt(i))
            return i;
    }
    return -1;
}
