#ifndef BYTESCAN_H
#define BYTESCAN_H

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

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

// Finding bytes fast: where a string of bytes (each exact, or an ASCII letter of
// either case) lies in a stretch of bytes, forwards or backwards, each place
// handed to the caller as it is met. It knows bytes only: nothing of records,
// codecs or file kinds.
//
// A pattern is looked for by its two rarest bytes (by a fixed guess of how often
// bytes come in back-office files), 16 start positions at a time (32 with AVX2);
// only where both are there is the rest compared.
namespace ByteScan
{
// Bytes to find.
struct Pattern
{
    QByteArray bytes;      // letters in lower case where eitherCase is set
    QByteArray eitherCase; // 1 where the byte is an ASCII letter of either case
    bool anyCase = false;  // some byte is
    int anchor1 = 0;       // the two rarest places, searched for first
    int anchor2 = 0;
};

// How often a byte comes in the records of back-office files, a rough guess:
// blanks and zeros fill fields, digits make up amounts and codes.
int commonness(uchar b, bool eitherCase);

// The pattern of these bytes (eitherCase as in Pattern), its anchors chosen.
Pattern pattern(const QByteArray &bytes, const QByteArray &eitherCase);

// Whether the processor's AVX2 is used (asked once).
extern const bool kAvx2;

template <typename Word>
inline Word word(const uchar *p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A pattern over one stretch of bytes, as Places tests it: the two anchor bytes
// first (16 start positions at a time where SSE2 is there), the whole pattern
// only where both are.
struct PatternScan
{
    PatternScan(const Pattern &pattern, const char *data)
        : hay(reinterpret_cast<const uchar *>(data))
        , nb(reinterpret_cast<const uchar *>(pattern.bytes.constData()))
        , ci(pattern.eitherCase.constData())
        , m(pattern.bytes.size())
        , a1(pattern.anchor1)
        , a2(pattern.anchor2)
        , or1(ci[a1] ? 0x20 : 0)
        , or2(ci[a2] ? 0x20 : 0)
        , anyCase(pattern.anyCase)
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
            // Short patterns as two words that overlap, longer ones with memcmp.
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
    bool covered; // the anchors are the whole pattern
#if defined(__SSE2__)
    __m128i v1;
    __m128i m1;
    __m128i v2;
    __m128i m2;
#endif
};

#if defined(TAVRELLO_SEARCH_AVX2)
// The anchors of a pattern 32 start positions at a time.
struct WideAnchors
{
    __attribute__((target("avx2"))) explicit WideAnchors(const PatternScan &scan)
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
__attribute__((target("avx2"))) int eachWide(const PatternScan &scan, int i, int last, Visit &visit)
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
__attribute__((target("avx2"))) int eachBackWide(const PatternScan &scan, int i, Visit &visit)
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
#endif

// The places of a pattern in one stretch of bytes, asked for one after another:
// the pattern is made ready for the scan once.
class Places
{
public:
    Places(const Pattern &pattern, const char *data, int size) : scan(pattern, data), size(size), m(scan.m) {}
    // Where the pattern first starts at or after `from`; -1 when nowhere.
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
    const PatternScan scan;
    const int size;
    const int m;
};

// A class of single bytes: those up to `upTo` (-1: none) and up to two others
// (-1: none).
struct ByteClass
{
    int upTo = -1;
    int also1 = -1;
    int also2 = -1;
    bool contains(uchar b) const { return int(b) <= upTo || b == also1 || b == also2; }
    bool isEmpty() const { return upTo < 0 && also1 < 0 && also2 < 0; }
};

// The places of the bytes of a class in one stretch of bytes, forwards or
// backwards, as Places hands them out.
class ClassPlaces
{
public:
    ClassPlaces(const ByteClass &byteClass, const char *data, int size)
        : hay(reinterpret_cast<const uchar *>(data)), size(size), c(byteClass)
    {
    }
    template <typename Visit>
    void eachNext(int from, Visit &&visit) const
    {
        int i = qMax(0, from);
#if defined(TAVRELLO_SEARCH_AVX2)
        if (kAvx2) {
            i = eachWide(i, visit);
            if (i < 0)
                return;
        }
#endif
#if defined(__SSE2__)
        while (i + 16 <= size) {
            quint32 bits = candidates(i);
            int resume = i + 16;
            while (bits) {
                const int at = i + __builtin_ctz(bits);
                int next = at + 1;
                if (!visit(at, &next))
                    return;
                if (next >= i + 16) {
                    resume = next;
                    break;
                }
                bits &= ~quint32(0) << (next - i);
            }
            i = resume;
        }
#endif
        while (i < size) {
            if (!c.contains(hay[i])) {
                ++i;
                continue;
            }
            int next = i + 1;
            if (!visit(i, &next))
                return;
            i = next;
        }
    }
    template <typename Visit>
    void eachPrevious(int last, Visit &&visit) const
    {
        int i = qMin(last, size - 1); // the highest place not tested
#if defined(TAVRELLO_SEARCH_AVX2)
        if (kAvx2) {
            i = eachBackWide(i, visit);
            if (i == -2)
                return;
        }
#endif
#if defined(__SSE2__)
        while (i >= 15) {
            quint32 bits = candidates(i - 15);
            int resume = i - 16;
            while (bits) {
                const int k = 31 - __builtin_clz(bits);
                const int at = i - 15 + k;
                int next = at - 1;
                if (!visit(at, &next))
                    return;
                if (next <= i - 16) {
                    resume = next;
                    break;
                }
                bits &= (quint32(2) << (next - (i - 15))) - 1;
            }
            i = resume;
        }
#endif
        while (i >= 0) {
            if (!c.contains(hay[i])) {
                --i;
                continue;
            }
            int next = i - 1;
            if (!visit(i, &next))
                return;
            i = next;
        }
    }

private:
#if defined(__SSE2__)
    // Bit k: the byte at + k is of the class.
    quint32 candidates(int at) const
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at));
        __m128i in = _mm_setzero_si128();
        if (c.upTo >= 0)
            in = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(char(c.upTo))), x);
        if (c.also1 >= 0)
            in = _mm_or_si128(in, _mm_cmpeq_epi8(x, _mm_set1_epi8(char(c.also1))));
        if (c.also2 >= 0)
            in = _mm_or_si128(in, _mm_cmpeq_epi8(x, _mm_set1_epi8(char(c.also2))));
        return quint32(_mm_movemask_epi8(in));
    }
#endif
#if defined(TAVRELLO_SEARCH_AVX2)
    __attribute__((target("avx2"))) quint32 wideCandidates(int at) const
    {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + at));
        __m256i in = _mm256_setzero_si256();
        if (c.upTo >= 0)
            in = _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(char(c.upTo))), x);
        if (c.also1 >= 0)
            in = _mm256_or_si256(in, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(char(c.also1))));
        if (c.also2 >= 0)
            in = _mm256_or_si256(in, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(char(c.also2))));
        return quint32(_mm256_movemask_epi8(in));
    }
    // Over whole blocks of 32 from i: the first place not tested, or -1 when
    // visit stopped.
    template <typename Visit>
    __attribute__((target("avx2"))) int eachWide(int i, Visit &visit) const
    {
        while (i + 32 <= size) {
            quint32 bits = wideCandidates(i);
            int resume = i + 32;
            while (bits) {
                const int at = i + __builtin_ctz(bits);
                int next = at + 1;
                if (!visit(at, &next))
                    return -1;
                if (next >= i + 32) {
                    resume = next;
                    break;
                }
                bits &= ~quint32(0) << (next - i);
            }
            i = resume;
        }
        return i;
    }
    // Down from i over whole blocks of 32: the highest place not tested, or -2
    // when visit stopped.
    template <typename Visit>
    __attribute__((target("avx2"))) int eachBackWide(int i, Visit &visit) const
    {
        while (i >= 31) {
            quint32 bits = wideCandidates(i - 31);
            int resume = i - 32;
            while (bits) {
                const int k = 31 - __builtin_clz(bits);
                const int at = i - 31 + k;
                int next = at - 1;
                if (!visit(at, &next))
                    return -2;
                if (next <= i - 32) {
                    resume = next;
                    break;
                }
                bits &= (quint32(2) << (next - (i - 31))) - 1;
            }
            i = resume;
        }
        return i;
    }
#endif

    const uchar *hay;
    const int size;
    const ByteClass c;
};

// Where the pattern first starts at or after `from` in the `size` bytes at data;
// -1 when nowhere.
inline int find(const Pattern &pattern, const char *data, int size, int from = 0)
{
    return Places(pattern, data, size).next(from);
}
} // namespace ByteScan

#endif // BYTESCAN_H
