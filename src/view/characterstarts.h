#ifndef CHARACTERSTARTS_H
#define CHARACTERSTARTS_H

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QTextCodec;

// Where the characters of a text start in its bytes, told from the bytes alone,
// read from a place where one starts (the start of a field, or of a record that
// is decoded whole), as the codec reads them. A byte string found in the bytes
// can start in the middle of a character: 灰 is "BB D2", which 交易确认 holds
// ("BD BB" "D2 D7"), and no text of those bytes shows it. Only characters the
// codec reads one way whatever follows are stepped over; at any other byte (one
// that starts no character, a character cut short, a byte the encoding leaves
// open) the reading stops and tells nothing, since what the codec makes of it is
// not guessed.
namespace CharacterStarts
{
enum class Reading : quint8 {
    // Nothing is known: a byte string may start anywhere.
    Unknown,
    // A byte string of whole characters starts a character wherever it is, and
    // an ASCII byte is always a character of its own: codecs of one byte a
    // character, and UTF-8 (no byte of a character starts one, and a byte that
    // continues none is a U+FFFD of its own).
    Synchronised,
    // GBK: 0x81-0xFE then 0x40-0x7E or 0x80-0xFE; 0x80 alone (the euro sign).
    Gbk,
    // Big5: 0x81-0xFE then 0x40-0x7E or 0xA1-0xFE.
    Big5,
    // Big5-HKSCS: its pairs lie where Big5's do (0x81-0xFE then 0x40-0x7E or
    // 0xA1-0xFE), though more of them are characters, others than Big5's.
    Big5Hkscs,
    // GB18030: GBK's pairs, and 0x81-0xFE, a digit, 0x81-0xFE, a digit.
    Gb18030,
    // Shift_JIS (as the platform reads it, the Windows code page 932): 0xA1-0xDF
    // alone (half-width katakana), 0x81-0x9F or 0xE0-0xFC then 0x40-0x7E or
    // 0x80-0xFC.
    ShiftJis,
    // EUC-JP: 0xA1-0xFE then 0xA1-0xFE; 0x8E then 0xA1-0xDF (half-width
    // katakana); 0x8F then two of 0xA1-0xFE.
    EucJp,
    // EUC-KR as the platform reads it (the Windows code page 949, which holds
    // EUC-KR's pairs): 0x81-0xFE then 0x41-0x5A, 0x61-0x7A or 0x81-0xFE.
    EucKr
};

// The reading of a codec's bytes.
Reading readingOf(QTextCodec *codec);

// Whether the reading tells where characters start (Unknown and Synchronised
// need no stepping).
inline bool steps(Reading reading)
{
    return reading != Reading::Unknown && reading != Reading::Synchronised;
}

// The length of the character the `available` bytes at p start (available >= 1,
// p[0] not ASCII); 0 where the reading cannot tell.
inline int lengthAt(Reading reading, const uchar *p, int available)
{
    const uchar b = p[0];
    auto in = [](uchar v, uchar low, uchar high) { return v >= low && v <= high; };
    switch (reading) {
    case Reading::ShiftJis:
        if (in(b, 0xa1, 0xdf))
            return 1;
        if (available < 2 || !(in(b, 0x81, 0x9f) || in(b, 0xe0, 0xfc)))
            return 0;
        return in(p[1], 0x40, 0x7e) || in(p[1], 0x80, 0xfc) ? 2 : 0;
    case Reading::EucJp:
        if (available < 2)
            return 0;
        if (b == 0x8e)
            return in(p[1], 0xa1, 0xdf) ? 2 : 0;
        if (b == 0x8f)
            return available >= 3 && in(p[1], 0xa1, 0xfe) && in(p[2], 0xa1, 0xfe) ? 3 : 0;
        return in(b, 0xa1, 0xfe) && in(p[1], 0xa1, 0xfe) ? 2 : 0;
    case Reading::Gbk:
        if (b == 0x80)
            return 1;
        break;
    default:
        break;
    }
    if (b < 0x81 || b == 0xff || available < 2)
        return 0;
    const uchar t = p[1];
    switch (reading) {
    case Reading::Gb18030:
        if (t >= 0x30 && t <= 0x39)
            return available >= 4 && p[2] >= 0x81 && p[2] <= 0xfe && p[3] >= 0x30 && p[3] <= 0x39 ? 4 : 0;
        Q_FALLTHROUGH();
    case Reading::Gbk:
        return t >= 0x40 && t <= 0xfe && t != 0x7f ? 2 : 0;
    case Reading::Big5:
    case Reading::Big5Hkscs:
        return in(t, 0x40, 0x7e) || in(t, 0xa1, 0xfe) ? 2 : 0;
    case Reading::EucKr:
        return in(t, 0x41, 0x5a) || in(t, 0x61, 0x7a) || in(t, 0x81, 0xfe) ? 2 : 0;
    default:
        return 0;
    }
}

// Where the character that holds byte `at` starts, the bytes [from, end) read
// from `from` on (from <= at < end for a character there; at == end for the end
// itself): `at` where a character starts there, an earlier place where `at` lies
// inside one, -1 where the reading stops on the way (or the reading does not
// step).
inline int startOf(Reading reading, const char *data, int from, int at, int end)
{
    if (!steps(reading))
        return -1;
    const auto *s = reinterpret_cast<const uchar *>(data);
    int p = from;
    while (p < at) {
#if defined(__SSE2__)
        // ASCII 16 bytes at a time.
        while (p + 16 <= at
               && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p))) == 0)
            p += 16;
#endif
        while (p < at && s[p] < 0x80)
            ++p;
        if (p >= at)
            break;
        const int n = lengthAt(reading, s + p, end - p);
        if (n == 0)
            return -1;
        if (p + n > at)
            return p;
        p += n;
    }
    return at;
}
} // namespace CharacterStarts

#endif // CHARACTERSTARTS_H
