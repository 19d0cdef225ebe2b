#include "view/cellsearchfilter.h"

#include <cstring>
#include <vector>

#include <QTextCodec>

#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/dbftable.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/textslices.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

const char kScaledCsvAlphabet[] = "0123456789.-infa";
const char kDbfValueAlphabet[] = "0123456789.-+:truefalsinz";

} // namespace

void CellSearchFilter::addPiece(const QString &text, QTextCodec *codec, Cut cut)
{
    const Promise promise = promiseOf(codec);
    Needle best;
    int start = 0;
    auto cutsHere = [cut](QChar ch) {
        if (cut == Cut::Number)
            return ch == QLatin1Char('.') || ch == QLatin1Char('-');
        if (cut == Cut::Csv)
            return ch == QLatin1Char('"');
        return false;
    };
    for (int i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || cutsHere(text.at(i)) || !standsForItsBytes(text.at(i), promise, codec);
        if (!end)
            continue;
        if (i > start) {
            Needle n;
            for (int j = start; j < i; ++j) {
                const ushort u = text.at(j).unicode();
                if (isAsciiLetter(u)) {
                    n.bytes.append(char(u | 0x20));
                    n.eitherCase.append('\1');
                } else if (u < 0x80) {
                    n.bytes.append(char(u));
                    n.eitherCase.append('\0');
                } else {
                    const QByteArray b = TextSlices::encode(codec, QString(text.at(j)));
                    n.bytes.append(b);
                    n.eitherCase.append(QByteArray(b.size(), '\0'));
                }
            }
            if (n.bytes.size() > best.bytes.size())
                best = n;
        }
        start = i + 1;
    }
    if (best.bytes.isEmpty()) {
        m_all = true;
        m_needles.clear();
        return;
    }
    m_needles.append(best);
}

namespace {

// Whether a fixed-width layout has "N" fields, and fields of any other type.
template <typename Layout>
void fieldKinds(const Layout &layout, int fieldLimit, bool *texts, bool *numbers)
{
    const auto fields = layout.getFieldList();
    for (int i = 0; i < fields.size() && i < fieldLimit; ++i) {
        if (fields.at(i).getFieldType() == QLatin1String("N"))
            *numbers = true;
        else
            *texts = true;
    }
}

} // namespace

CellSearchFilter CellSearchFilter::fixedWidth(const QString &text, QTextCodec *codec, bool texts, bool numbers)
{
    CellSearchFilter f;
    if (text.isEmpty() || !(texts || numbers))
        return f;
    f.m_all = false;
    if (texts)
        f.addPiece(text, codec, Cut::Text);
    if (numbers && !f.m_all)
        f.addPiece(text, codec, Cut::Number);
    return f;
}

CellSearchFilter CellSearchFilter::forOfd(const QString &text, const OFDFileDefinition &layout)
{
    static QTextCodec *const gb18030 = QTextCodec::codecForName("GB18030");
    bool texts = false;
    bool numbers = false;
    fieldKinds(layout, layout.getFieldCount(), &texts, &numbers);
    return fixedWidth(text, gb18030, texts, numbers);
}

CellSearchFilter CellSearchFilter::forFixed(const QString &text, const FIXEDFileDefinition &layout)
{
    bool texts = false;
    bool numbers = false;
    fieldKinds(layout, layout.getFieldCountMax(), &texts, &numbers);
    return fixedWidth(text, layout.getCodec(), texts, numbers);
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
    f.m_all = false;
    f.addPiece(text, layout.getCodec(), layout.getClearQuotes() ? Cut::Csv : Cut::Text);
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
    for (int i = 0; i < shape.count(); ++i) {
        const DbfField::Type stored = shape.field(i).type();
        if (stored == DbfField::Memo)
            return f; // memo texts are kept outside the record
        const int shown = i < fields.size() ? fields.at(i).getFieldType() : int(DbfField::Character);
        const bool asStored = (stored == DbfField::Character || stored == DbfField::Undefined)
                              && shown != DbfField::Number && shown != DbfField::FloatingPoint
                              && shown != DbfField::Currency && shown != DbfField::Logical;
        if (!asStored && madeUp)
            return f;
    }
    f.m_all = false;
    f.addPiece(text, table.textCodec(), Cut::Text);
    return f;
}

bool CellSearchFilter::mayMatch(const char *data, int size) const
{
    if (m_all)
        return true;
    for (const Needle &n : m_needles) {
        if (find(n, data, size))
            return true;
    }
    return false;
}

bool CellSearchFilter::find(const Needle &needle, const char *data, int size)
{
    const int m = needle.bytes.size();
    if (m > size)
        return false;
    const uchar *hay = reinterpret_cast<const uchar *>(data);
    const uchar *nb = reinterpret_cast<const uchar *>(needle.bytes.constData());
    const char *ci = needle.eitherCase.constData();
    const uchar firstOr = ci[0] ? 0x20 : 0;
    const uchar lastOr = ci[m - 1] ? 0x20 : 0;
    auto matchesAt = [&](int i) {
        for (int j = 0; j < m; ++j) {
            const uchar b = ci[j] ? uchar(hay[i + j] | 0x20) : hay[i + j];
            if (b != nb[j])
                return false;
        }
        return true;
    };
    const int last = size - m; // last start position
    int i = 0;
#if defined(__SSE2__)
    // The first and the last byte of the needle, 16 start positions at a time;
    // only where both are there is the rest compared.
    const __m128i first = _mm_set1_epi8(char(nb[0]));
    const __m128i firstMask = _mm_set1_epi8(char(firstOr));
    const __m128i lastB = _mm_set1_epi8(char(nb[m - 1]));
    const __m128i lastMask = _mm_set1_epi8(char(lastOr));
    for (; i + 15 <= last; i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i)), firstMask);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + m - 1)), lastMask);
        unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastB))));
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (matchesAt(i + k))
                return true;
            bits &= bits - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (uchar(hay[i] | firstOr) == nb[0] && matchesAt(i))
            return true;
    }
    return false;
}
