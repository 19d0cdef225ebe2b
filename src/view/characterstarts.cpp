#include "view/characterstarts.h"

#include <QTextCodec>

#include "model/textslices.h"

CharacterStarts::Reading CharacterStarts::readingOf(QTextCodec *codec)
{
    if (!codec)
        return Reading::Unknown;
    switch (TextSlices::mibOf(codec)) {
    case 114: // GB18030
        return Reading::Gb18030;
    case 113: // GBK (and GB2312, which Qt reads as GBK)
        return Reading::Gbk;
    case 2026: // Big5
        return Reading::Big5;
    case 2101: // Big5-HKSCS
        return Reading::Big5Hkscs;
    case 17:   // Shift_JIS (the Windows code page 932)
    case 2024:
        return Reading::ShiftJis;
    case 18:   // EUC-JP
        return Reading::EucJp;
    case 106: // UTF-8
    case 3:   // US-ASCII
    case 4:   // ISO-8859-1
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: // ISO-8859-2 to -10
    case 111:  // ISO-8859-15
    case 2009: // IBM850
    case 2011: // IBM437
    case 2084: // KOI8-R
    case 2086: // IBM866
    case 2250: case 2251: case 2252: case 2253: case 2254: case 2255: case 2256: case 2257: case 2258:
        return TextSlices::readsAsciiAsAscii(codec) ? Reading::Synchronised : Reading::Unknown;
    default:
        // EUC-KR is read as the Windows code page 949, which has no number of its
        // own.
        if (codec->name() == "windows-949")
            return Reading::EucKr;
        return Reading::Unknown;
    }
}
