#ifndef ASCIIBYTES_H
#define ASCIIBYTES_H

#include <QtGlobal>

#include <cstring>

// True when none of the `n` bytes has its high bit set: such bytes read the same
// in every ASCII-compatible codec, so the decoders may take them as Latin-1.
// Eight bytes are tested at a time.
inline bool isAsciiBytes(const char *p, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & Q_UINT64_C(0x8080808080808080))
            return false;
    }
    for (; i < n; ++i) {
        if (uchar(p[i]) & 0x80)
            return false;
    }
    return true;
}

#endif // ASCIIBYTES_H
