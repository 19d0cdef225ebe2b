#include "checks/invisiblefilter.h"

#include <QTextCodec>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "checks/invisiblechars.h"
#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/dbftable.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/textslices.h"
#include "view/encodingbytes.h"
#include "view/fieldplaces.h"
#include "view/recordwalk.h"

namespace
{
// The white space a trimmed value loses, as bytes: blank, tab, line feed,
// vertical tab, form feed, carriage return (the ASCII characters QChar::isSpace
// takes).
inline bool isAsciiSpace(uchar b)
{
    return b == ' ' || (b >= '\t' && b <= '\r');
}

inline bool allAsciiSpace(const char *p, int n)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: blanks, or tab to carriage return.
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i low = _mm_set1_epi8('\t' - 1);
    const __m128i high = _mm_set1_epi8('\r' + 1);
    for (; n >= 16; p += 16, n -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i space =
            _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high)));
        if (_mm_movemask_epi8(space) != 0xffff)
            return false;
    }
#endif
    for (int i = 0; i < n; ++i) {
        if (!isAsciiSpace(uchar(p[i])))
            return false;
    }
    return true;
}

// Whether a fixed-width "N" field of these bytes shows nothing or "0": it holds
// blanks, or blanks and one 0 (white space trimmed, a lone 0 shown as it is), so
// no white space of its bytes is shown. Any other number shows its bytes from
// its first digit or sign on, its blanks with them.
inline bool showsNoNumber(const uchar *u, int begin, int end)
{
    int zeros = 0;
    for (int i = begin; i < end; ++i) {
        if (u[i] == '0') {
            if (++zeros > 1)
                return false;
        } else if (!isAsciiSpace(u[i])) {
            return false;
        }
    }
    return true;
}

QTextCodec *latin1Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("ISO-8859-1");
    return codec;
}

// Every UTF-16 code unit of the mode's set.
QVector<ushort> setOf(int mode)
{
    QVector<ushort> set;
    for (uint u = 0; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        if (InvisibleChars::contains(QString(QChar(ushort(u))), mode))
            set.append(ushort(u));
    }
    return set;
}
} // namespace

bool InvisibleFilter::findSet(int mode, QTextCodec *codec)
{
    static const QVector<ushort> sets[2] = {setOf(InvisibleChars::InvisibleOnly), setOf(InvisibleChars::WithAscii)};
    const QVector<ushort> &set = sets[mode == InvisibleChars::WithAscii ? 1 : 0];
    QVector<uchar> singles;
    for (const ushort u : set) {
        QByteArray bytes;
        switch (EncodingBytes::sourceOf(codec, QChar(u), &bytes)) {
        case EncodingBytes::Source::Nowhere:
            continue;
        case EncodingBytes::Source::Unknown:
            return false;
        case EncodingBytes::Source::Own:
            break;
        }
        const bool space = QChar(u).isSpace();
        if (bytes.size() == 1) {
            singles.append(uchar(bytes.at(0)));
            m_singleSpace[uchar(bytes.at(0))] = space;
            continue;
        }
        const QByteArray head = bytes.left(2);
        int k = 0;
        while (k < m_probes.size() && m_probes.at(k).prefix.bytes != head)
            ++k;
        if (k == m_probes.size()) {
            Probe probe;
            probe.prefix = ByteScan::pattern(head, QByteArray(2, '\0'));
            m_probes.append(probe);
        }
        m_probes[k].bytes.append(bytes);
        m_probes[k].space.append(space);
    }
    // The single bytes as a class: those up to a bound, and two others at most.
    std::sort(singles.begin(), singles.end());
    int upTo = -1;
    while (upTo + 1 < singles.size() && singles.at(upTo + 1) == upTo + 1)
        ++upTo;
    const int others = singles.size() - (upTo + 1);
    if (others > 2)
        return false;
    m_single.upTo = upTo;
    if (others >= 1)
        m_single.also1 = singles.at(upTo + 1);
    if (others == 2)
        m_single.also2 = singles.at(upTo + 2);
    return true;
}

void InvisibleFilter::placeFields(const QVector<FieldPlaces::FixedField> &fields)
{
    for (const FieldPlaces::FixedField &field : fields) {
        Field g;
        g.begin = field.span.begin;
        g.end = field.span.end;
        g.trimEnd = field.shown == FieldPlaces::Shown::Trimmed;
        g.number = field.shown == FieldPlaces::Shown::Number;
        m_fields.append(g);
    }
    placeFields();
}

void InvisibleFilter::placeFields()
{
    int end = 0;
    for (const Field &f : qAsConst(m_fields))
        end = qMax(end, f.end);
    m_fieldAt = QVector<int>(end, -1);
    m_shownUpTo.clear();
    int upTo = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        for (int p = qMax(0, f.begin); p < f.end; ++p)
            m_fieldAt[p] = m_fieldAt.at(p) == -1 ? i : -2;
        upTo = qMax(upTo, f.end);
        m_shownUpTo.append(upTo);
    }
    // The nearest byte a field holds after and before each byte (none: the end, -1).
    m_nextHeld = QVector<int>(end, end);
    m_lastHeld = QVector<int>(end, -1);
    for (int p = end - 2; p >= 0; --p)
        m_nextHeld[p] = m_fieldAt.at(p + 1) != -1 ? p + 1 : m_nextHeld.at(p + 1);
    for (int p = 1; p < end; ++p)
        m_lastHeld[p] = m_fieldAt.at(p - 1) != -1 ? p - 1 : m_lastHeld.at(p - 1);
}


InvisibleFilter InvisibleFilter::forOfd(int mode, const OFDFileDefinition &layout, QTextCodec *codec)
{
    InvisibleFilter f;
    if (!codec || !f.findSet(mode, codec))
        return InvisibleFilter();
    f.m_layout = Layout::Fixed;
    f.m_reading = CharacterStarts::readingOf(codec);
    f.placeFields(FieldPlaces::fieldsOfOfd(layout));
    f.m_byBits = f.m_fieldAt.size() <= kBitRecord && f.singlesAreAscii();
    f.m_all = false;
    return f;
}

InvisibleFilter InvisibleFilter::forFixed(int mode, const FIXEDFileDefinition &layout)
{
    QTextCodec *codec = layout.getCodec();
    InvisibleFilter f;
    if (!codec || !f.findSet(mode, codec))
        return InvisibleFilter();
    f.m_layout = Layout::Fixed;
    f.m_reading = CharacterStarts::readingOf(codec);
    f.m_inCharacters = layout.getFieldlengthtype() == 1;
    f.placeFields(FieldPlaces::fieldsOfFixed(layout));
    f.m_byBits = !f.m_inCharacters && f.m_fieldAt.size() <= kBitRecord && f.singlesAreAscii();
    f.m_all = false;
    return f;
}

InvisibleFilter InvisibleFilter::forCsv(int mode, const CsvFileDefinition &layout)
{
    QTextCodec *codec = layout.getCodec();
    InvisibleFilter f;
    if (!codec || !f.findSet(mode, codec))
        return InvisibleFilter();
    f.m_layout = Layout::Csv;
    f.m_reading = CharacterStarts::readingOf(codec);
    const QString split = layout.getSplit();
    f.m_clearQuotes = layout.getClearQuotes();
    f.m_quoteAware = f.m_clearQuotes && split.size() == 1;
    f.m_trim = layout.getTrim();
    // A separator of one ASCII byte that no character of the codec holds (below
    // every second byte of the double-byte codecs, no digit of GB18030's four).
    if (split.size() == 1) {
        const ushort s = split.at(0).unicode();
        const bool alone = f.m_reading == CharacterStarts::Reading::Synchronised
                           || (s < 0x40 && !(s >= '0' && s <= '9'));
        if (s > 0 && s < 0x80 && s != '"' && alone && TextSlices::encode(codec, split) == QByteArray(1, char(s)))
            f.m_separator = s;
    }
    f.m_all = false;
    return f;
}

InvisibleFilter InvisibleFilter::forDbf(int mode, const DbfFileDefinition &layout, const DbfTable &table, int trimMode)
{
    if (!table.isOpen())
        return InvisibleFilter();
    QTextCodec *codec = table.textCodec() ? table.textCodec() : latin1Codec();
    InvisibleFilter f;
    if (!f.findSet(mode, codec))
        return InvisibleFilter();
    f.m_layout = Layout::Dbf;
    f.m_reading = CharacterStarts::readingOf(codec);
    for (const FieldPlaces::DbfPlace &place : FieldPlaces::ofDbf(layout, table)) {
        Field g;
        g.begin = place.span.begin;
        g.end = place.span.end;
        switch (place.typeChar) {
        case 'M':
            return InvisibleFilter(); // memo texts are kept outside the record
        case 'V':
            // Its length may be stored in its last byte: any place counts.
            break;
        case 'D':
        case 'N':
        case 'F':
            // Read as Latin-1 and trimmed (a date that is none, a number that is
            // shown as stored); a date or a number shows no such character.
            g.stepped = false;
            g.trimStart = g.trimEnd = true;
            break;
        case 'L':
        case 'I':
        case '+':
        case 'Y':
        case 'T':
        case 'B':
        case 'G':
        case 'P':
        case 'W':
        case 'Q':
            // Logicals, binary numbers, date-times and objects show none.
            g.shows = false;
            break;
        default:
            // Text read with the codec, its trailing NULs dropped; trimmed by the
            // trim mode where it is shown as text, at both ends otherwise.
            g.nulsDropped = true;
            if (place.shown == DbfField::Logical) {
                g.shows = false;
            } else if (place.shown == DbfField::Character) {
                g.trimStart = trimMode == 0 || trimMode == 1;
                g.trimEnd = trimMode == 0 || trimMode == 2;
            } else {
                g.trimStart = g.trimEnd = true;
            }
            break;
        }
        f.m_fields.append(g);
    }
    f.placeFields();
    f.m_byBits = f.m_fieldAt.size() <= kBitRecord && f.singlesAreAscii();
    f.m_all = false;
    return f;
}

namespace
{
// Whether a bit of [begin, end) is set, and the lowest and highest set one (-1:
// none).
inline bool anyIn(const quint64 *w, int begin, int end)
{
    for (int i = begin; i < end;) {
        const int word = i >> 6;
        const int shift = i & 63;
        const int upTo = qMin(end, (word + 1) << 6);
        const int n = upTo - i;
        const quint64 bits = (w[word] >> shift) & (n == 64 ? ~quint64(0) : ((quint64(1) << n) - 1));
        if (bits)
            return true;
        i = upTo;
    }
    return false;
}

inline int lowestIn(const quint64 *w, int begin, int end)
{
    for (int i = begin; i < end;) {
        const int word = i >> 6;
        const int shift = i & 63;
        const int upTo = qMin(end, (word + 1) << 6);
        const int n = upTo - i;
        const quint64 bits = (w[word] >> shift) & (n == 64 ? ~quint64(0) : ((quint64(1) << n) - 1));
        if (bits)
            return i + __builtin_ctzll(bits);
        i = upTo;
    }
    return -1;
}

inline int highestIn(const quint64 *w, int begin, int end)
{
    for (int i = end; i > begin;) {
        const int word = (i - 1) >> 6;
        const int from = qMax(begin, word << 6);
        const int n = i - from;
        const int shift = from & 63;
        const quint64 bits = (w[word] >> shift) & (n == 64 ? ~quint64(0) : ((quint64(1) << n) - 1));
        if (bits)
            return from + 63 - __builtin_clzll(bits);
        i = from;
    }
    return -1;
}
} // namespace

bool InvisibleFilter::singlesShown(const char *data, int size) const
{
    constexpr int kWords = kBitRecord / 64;
    quint64 single[kWords + 1];
    quint64 content[kWords + 1]; // bytes that are no ASCII white space
    quint64 nul[kWords + 1];
    const int n = qMin(size, m_fieldAt.size());
    for (int w = 0; w <= n / 64 + 1 && w <= kWords; ++w)
        single[w] = content[w] = nul[w] = 0;
    const auto *u = reinterpret_cast<const uchar *>(data);
    int i = 0;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i low = _mm_set1_epi8('\t' - 1);
    const __m128i high = _mm_set1_epi8('\r' + 1);
    // The last bytes as one block that ends with them (its bytes before i seen
    // already: the same bits again).
    const int blocks = n >= 16 ? (n + 15) / 16 : 0;
    for (int b = 0; b < blocks; ++b) {
        i = qMin(b * 16, n - 16);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        __m128i in = _mm_setzero_si128();
        if (m_single.upTo >= 0)
            in = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(char(m_single.upTo))), v);
        if (m_single.also1 >= 0)
            in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(m_single.also1))));
        if (m_single.also2 >= 0)
            in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(m_single.also2))));
        const __m128i space =
            _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high)));
        const int word = i >> 6;
        const int shift = i & 63;
        const quint64 in64 = quint32(_mm_movemask_epi8(in));
        const quint64 content64 = quint32(~_mm_movemask_epi8(space) & 0xffff);
        const quint64 nul64 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
        single[word] |= in64 << shift;
        content[word] |= content64 << shift;
        nul[word] |= nul64 << shift;
        if (shift > 48) {
            // The block runs into the next word.
            single[word + 1] |= in64 >> (64 - shift);
            content[word + 1] |= content64 >> (64 - shift);
            nul[word + 1] |= nul64 >> (64 - shift);
        }
    }
    if (blocks > 0)
        i = n;
#endif
    for (; i < n; ++i) {
        const quint64 bit = quint64(1) << (i & 63);
        if (m_single.contains(u[i]))
            single[i >> 6] |= bit;
        if (!isAsciiSpace(u[i]))
            content[i >> 6] |= bit;
        if (u[i] == 0)
            nul[i >> 6] |= bit;
    }
    // The bits [begin, begin + length) of a record's bits as one word (length at
    // most 64).
    auto bitsOf = [](const quint64 *w, int begin, int length) {
        const int word = begin >> 6;
        const int shift = begin & 63;
        quint64 bits = w[word] >> shift;
        if (shift + length > 64)
            bits |= w[word + 1] << (64 - shift);
        return length == 64 ? bits : bits & ((quint64(1) << length) - 1);
    };
    for (int k = 0; k < m_fields.size(); ++k) {
        const Field &field = m_fields.at(k);
        // Shown only where the record holds the field and every field before it.
        if (m_shownUpTo.at(k) > size)
            break;
        const int length = field.end - field.begin;
        if (field.shows && length <= 64 && m_fieldAt.at(field.begin) != -2 && m_fieldAt.at(field.end - 1) != -2) {
            // Most fields: every rule with the field's bits in one word.
            quint64 in = bitsOf(single, field.begin, length);
            if (!in)
                continue;
            quint64 other = bitsOf(content, field.begin, length);
            if (field.nulsDropped) {
                // Trailing NULs are dropped before the value is read.
                const quint64 kept = ~bitsOf(nul, field.begin, length) & (length == 64 ? ~quint64(0) : ((quint64(1) << length) - 1));
                const quint64 value = kept ? (quint64(2) << (63 - __builtin_clzll(kept))) - 1 : 0;
                in &= value;
                other &= value;
                if (!in)
                    continue;
            }
            if (field.number) {
                if (showsNoNumber(u, field.begin, field.end))
                    continue;
                return true;
            }
            quint64 shown = in;
            if (field.trimStart)
                shown &= other ? ~((other & (~other + 1)) - 1) : 0; // from the first other byte on
            if (field.trimEnd)
                shown &= other ? (quint64(2) << (63 - __builtin_clzll(other))) - 1 : 0; // up to the last one
            if (shown)
                return true;
            continue;
        }
        if (!field.shows || !anyIn(single, field.begin, field.end))
            continue;
        // (Two fields that hold the same byte: the places decide.)
        if (m_fieldAt.at(field.begin) == -2 || m_fieldAt.at(field.end - 1) == -2)
            return true;
        int valueEnd = field.end;
        if (field.nulsDropped) {
            // Trailing NULs are dropped before the value is read.
            for (valueEnd = field.end; valueEnd > field.begin && u[valueEnd - 1] == 0; --valueEnd) {
            }
        }
        if (field.number) {
            if (showsNoNumber(u, field.begin, field.end))
                continue;
            return true;
        }
        // A byte of the class is shown unless white space the trim takes away:
        // outside [first, last] of the value's other bytes, at a trimmed end.
        const int first = field.trimStart ? lowestIn(content, field.begin, valueEnd) : field.begin;
        const int last = field.trimEnd ? highestIn(content, field.begin, valueEnd) : valueEnd - 1;
        if (first >= 0 && last >= first && anyIn(single, first, last + 1))
            return true;
    }
    return false;
}

inline InvisibleFilter::Hit InvisibleFilter::at(const char *data, int size, int p, int length, bool space, bool downwards,
                                         int *resume) const
{
    const auto *u = reinterpret_cast<const uchar *>(data);
    auto step = [&](int from, int end) {
        // The start of the character at p as the codec reads from `from` (-1: not
        // sure); in a codec that needs no stepping, p itself.
        if (m_reading == CharacterStarts::Reading::Synchronised)
            return p;
        return CharacterStarts::startOf(m_reading, data, from, p, end);
    };
    if (m_layout == Layout::Csv) {
        const int start = step(0, size);
        if (start < 0)
            return Hit::Counts;
        if (start < p)
            return Hit::NotHere;
        const bool quoted = m_clearQuotes && std::memchr(data, '"', size_t(size));
        // A separator splits the record there, unless quotes may hold it.
        if (m_separator >= 0 && u[p] == m_separator && length == 1 && !(m_quoteAware && quoted))
            return Hit::NotHere;
        if (!space || !m_trim || m_separator < 0 || quoted)
            return Hit::Counts;
        int b = p;
        while (b > 0 && u[b - 1] != m_separator)
            --b;
        int e = p + length;
        while (e < size && u[e] != m_separator)
            ++e;
        if (allAsciiSpace(data + b, p - b)) {
            if (downwards) {
                int next = p + length;
                while (next < e && isAsciiSpace(u[next]))
                    ++next;
                *resume = next;
            } else {
                *resume = b - 1;
            }
            return Hit::NotHere;
        }
        if (allAsciiSpace(data + p + length, e - p - length)) {
            *resume = downwards ? e : p - 1;
            return Hit::NotHere;
        }
        return Hit::Counts;
    }

    if (m_inCharacters) {
        // The fields are counted in characters: where the record is ASCII up to
        // the place's end, its bytes are its characters; elsewhere only a place
        // inside a character is told (the record is read from its first byte).
        for (int i = 0; i < p + length; ++i) {
            if (u[i] >= 0x80) {
                const int start = step(0, size);
                return start >= 0 && start < p ? Hit::NotHere : Hit::Counts;
            }
        }
    }
    // Fixed-width and DBF records: the field that holds the place.
    if (p >= m_fieldAt.size()) {
        if (!downwards)
            *resume = m_fieldAt.size() - 1;
        else
            *resume = size; // no field past the layout's end
        return Hit::NotHere;
    }
    const int index = m_fieldAt.at(p);
    if (index == -2)
        return Hit::Counts; // two fields hold it
    if (index < 0) {
        // No field holds it: on to the next byte a field holds.
        *resume = downwards ? m_nextHeld.at(p) : m_lastHeld.at(p);
        return Hit::NotHere;
    }
    const Field &field = m_fields.at(index);
    const int end = qMin(field.end, size);
    // Shown only where the record holds the field and every field before it.
    if (m_shownUpTo.at(index) > size || p + length > end)
        return Hit::NotHere;
    if (!field.shows) {
        *resume = downwards ? end : field.begin - 1;
        return Hit::NotHere;
    }
    if (field.stepped) {
        const int start = step(field.begin, end);
        if (start < 0)
            return Hit::Counts;
        if (start < p)
            return Hit::NotHere;
    } else if (length > 1) {
        return Hit::NotHere; // read as Latin-1: every byte a character of its own
    }
    int valueEnd = end;
    if (field.nulsDropped) {
        while (valueEnd > field.begin && u[valueEnd - 1] == 0)
            --valueEnd;
        if (p >= valueEnd) {
            *resume = downwards ? end : valueEnd - 1;
            return Hit::NotHere;
        }
    }
    if (field.number) {
        if (showsNoNumber(u, field.begin, end)) {
            *resume = downwards ? end : field.begin - 1;
            return Hit::NotHere;
        }
        return Hit::Counts;
    }
    if (!space)
        return Hit::Counts;
    if (field.trimEnd && allAsciiSpace(data + p + length, valueEnd - p - length)) {
        if (downwards) {
            *resume = end;
        } else {
            int t = p;
            while (t > field.begin && isAsciiSpace(u[t - 1]))
                --t;
            *resume = t - 1;
        }
        return Hit::NotHere;
    }
    if (field.trimStart && allAsciiSpace(data + field.begin, p - field.begin)) {
        if (downwards) {
            int next = p + length;
            while (next < valueEnd && isAsciiSpace(u[next]))
                ++next;
            *resume = next;
        } else {
            *resume = field.begin - 1;
        }
        return Hit::NotHere;
    }
    return Hit::Counts;
}

qint64 InvisibleFilter::scan(const char *bytes, int size, RecordWalk::RunRecords *records, bool downwards) const
{
    // The record of a place: of the run, or the one record of the bytes.
    auto locate = [&](int at, qint64 *key, int *begin, int *length) {
        if (records)
            return records->locate(at, key, begin, length);
        *key = 0;
        *begin = 0;
        *length = size;
        return true;
    };
    auto rewind = [&]() {
        if (records)
            records->rewind(downwards);
    };
    // The single bytes of the set, then each pattern, across the run at once. A
    // place decides for its record; the first record in walk order over all of
    // them is the answer.
    qint64 found = -1;
    bool any = false;
    int bestBegin = 0;
    int bestEnd = 0;
    auto visitWith = [&](int length, bool space, int at, int *resume) {
        if (any && (downwards ? at >= bestBegin : at < bestEnd))
            return false;
        qint64 key = 0;
        int begin = 0;
        int recordSize = 0;
        if (!locate(at, &key, &begin, &recordSize) || at + length > begin + recordSize)
            return true; // between records, or across the end of one
        int next = downwards ? at + 1 : at - 1;
        const int inRecord = next - begin;
        int skip = inRecord;
        if (this->at(bytes + begin, recordSize, at - begin, length, space, downwards, &skip) == Hit::Counts) {
            any = true;
            found = key;
            bestBegin = begin;
            bestEnd = begin + recordSize;
            return false;
        }
        *resume = begin + skip;
        return true;
    };
    if (!m_single.isEmpty()) {
        rewind();
        const ByteScan::ClassPlaces places(m_single, bytes, size);
        auto visit = [&](int at, int *resume) {
            if (!m_byBits)
                return visitWith(1, m_singleSpace[uchar(bytes[at])], at, resume);
            // The record of the place told whole, all its fields at once.
            if (any && (downwards ? at >= bestBegin : at < bestEnd))
                return false;
            qint64 key = 0;
            int begin = 0;
            int recordSize = 0;
            if (!locate(at, &key, &begin, &recordSize))
                return true;
            if (singlesShown(bytes + begin, recordSize)) {
                any = true;
                found = key;
                bestBegin = begin;
                bestEnd = begin + recordSize;
                return false;
            }
            *resume = downwards ? begin + recordSize : begin - 1;
            return true;
        };
        if (downwards)
            places.eachNext(0, visit);
        else
            places.eachPrevious(size - 1, visit);
    }
    for (const Probe &probe : m_probes) {
        rewind();
        const ByteScan::Places places(probe.prefix, bytes, size);
        auto visit = [&](int at, int *resume) {
            for (int k = 0; k < probe.bytes.size(); ++k) {
                const QByteArray &b = probe.bytes.at(k);
                if (at + b.size() <= size && std::memcmp(bytes + at, b.constData(), size_t(b.size())) == 0)
                    return visitWith(b.size(), probe.space.at(k), at, resume);
            }
            return true;
        };
        if (downwards)
            places.eachNext(0, visit);
        else
            places.eachPrevious(size - 2, visit);
    }
    return any ? found : -1;
}

bool InvisibleFilter::mayHold(const char *data, int size) const
{
    return m_all || scan(data, size, nullptr, true) >= 0;
}

qint64 InvisibleFilter::firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to,
                                       bool downwards) const
{
    if (m_all)
        return from;
    const RecordWalk::RecordTest test = [this](const char *data, int size) { return mayHold(data, size); };
    if (compressLevel != 0)
        return RecordWalk::firstStored(records, compressLevel, from, to, downwards, test);
    return RecordWalk::firstInMemory(
        records, from, to, downwards,
        [this](const char *bytes, int size, RecordWalk::RunRecords &run, bool down) {
            return scan(bytes, size, &run, down);
        },
        test);
}

qint64 InvisibleFilter::firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to,
                                       bool downwards) const
{
    if (m_all)
        return from;
    return RecordWalk::firstInTable(table, rowRecords, from, to, downwards,
                                    [this](const char *bytes, int size, RecordWalk::RunRecords &run, bool down) {
                                        return scan(bytes, size, &run, down);
                                    });
}
