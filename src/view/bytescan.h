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

// Where the pattern first starts at or after `from` in the `size` bytes at data;
// -1 when nowhere.
inline int find(const Pattern &pattern, const char *data, int size, int from = 0)
{
    return Places(pattern, data, size).next(from);
}
} // namespace ByteScan

#endif // BYTESCAN_H
