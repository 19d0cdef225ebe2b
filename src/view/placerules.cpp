#include "view/placerules.h"

#include "model/plaindecimal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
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

bool plainNumberBroken(const char *data, const PlaceRules::PlainNumber &n)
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
    PlainDecimal number;
    return !PlainDecimal::read(p + first, last - first, &number, PlainDecimal::Signs::PlusOrMinus)
           || number.fracDigits() > n.decimals;
}
} // namespace

namespace PlaceRules
{
void Rules::placeWindows(int recordLength)
{
#if defined(__SSE2__)
    for (PlainNumber &n : plainNumbers) {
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

bool Rules::plainNumbersPass(const char *data, int size) const
{
    if (plainGated && ByteScan::find(plainGate, data, size) < 0)
        return anyPlainNumberLettered(data, size);
    return anyPlainNumberBroken(data, size);
}

bool Rules::anyPlainNumberLettered(const char *data, int size) const
{
    for (const PlainNumber &n : plainNumbers) {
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

bool Rules::anyPlainNumberBroken(const char *data, int size) const
{
    for (const PlainNumber &n : plainNumbers) {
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

bool Rules::roadMatches(const Road &road, const char *data, int size, int *asciiPrefix, bool *absent) const
{
    using ByteScan::find;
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
            if (inCharacters && at + m > known()) {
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
    if (inCharacters && known() < qMin(size, reach))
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

bool Rules::mayMatch(const char *data, int size) const
{
    int asciiPrefix = -1;
    // Which roads had a needle nowhere in the record (the roads are few).
    quint64 absentRoads = 0;
    for (int i = 0; i < roads.size(); ++i) {
        const Road &road = roads.at(i);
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
    return !plainNumbers.isEmpty() && plainNumbersPass(data, size);
}
} // namespace PlaceRules
