#include "view/bytescan.h"

#include <QtGlobal>

#if defined(TAVRELLO_SEARCH_CODE_PAD) && TAVRELLO_SEARCH_CODE_PAD > 0
// Code put before the scan when checking that its speed does not depend on where
// it lies.
__asm__(".text\n.skip " QT_STRINGIFY(TAVRELLO_SEARCH_CODE_PAD) ", 0x90\n");
#endif

namespace ByteScan
{
#if defined(TAVRELLO_SEARCH_AVX2)
const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && !qEnvironmentVariableIsSet("TAVRELLO_SEARCH_SSE2");
}();
#else
const bool kAvx2 = false;
#endif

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

Pattern pattern(const QByteArray &bytes, const QByteArray &eitherCase)
{
    Pattern p;
    p.bytes = bytes;
    p.eitherCase = eitherCase;
    p.anyCase = eitherCase.contains('\1');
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
    p.anchor1 = a1;
    p.anchor2 = a2;
    return p;
}

namespace
{
#if defined(TAVRELLO_SEARCH_AVX2)
// next() from `from` over the start positions that whole blocks of 32 reach:
// the first place eachWide meets; *resume gets the first position not tested.
__attribute__((target("avx2"))) int findWide(const PatternScan &scan, int from, int last, int *resume)
{
    int found = -1;
    auto first = [&found](int at, int *) {
        found = at;
        return false;
    };
    const int i = eachWide(scan, from, last, first);
    if (found < 0)
        *resume = i;
    return found;
}

// previous() down from `last` over whole blocks of 32: the first place
// eachBackWide meets; *resume gets the highest position not tested.
__attribute__((target("avx2"))) int findBackWide(const PatternScan &scan, int last, int *resume)
{
    int found = -1;
    auto first = [&found](int at, int *) {
        found = at;
        return false;
    };
    const int i = eachBackWide(scan, last, first);
    if (found < 0)
        *resume = i;
    return found;
}
#endif
} // namespace

int Places::next(int from) const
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
    // The two anchor bytes of the pattern, 16 start positions at a time; only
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

int Places::previous(int last) const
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
    // As next, from the end: 16 start positions at a time, the highest first.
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
} // namespace ByteScan
