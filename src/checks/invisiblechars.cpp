/*
 * Tests characters and strings against the invisible set, which the ASCII controls, the blank and
 * DEL can widen.
 */
#include "checks/invisiblechars.h"

namespace InvisibleChars
{
bool isInvisible(QChar c)
{
    const ushort u = c.unicode();
    // Below U+2000 only form feed counts, so most characters are settled by this one comparison.
    if (u < 0x2000)
        return u == 0x000C;
    return u <= 0x200F || u == 0x2011 || (u >= 0x2028 && u <= 0x202F) || (u >= 0x205F && u <= 0x2064) ||
           (u >= 0x2066 && u <= 0x206F);
}

bool contains(const QString &text, int mode)
{
    const bool withAscii = mode == WithAscii;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // With WithAscii, a tab (U+0009) or blank returns true before the invisible set is tried.
        if (withAscii && (u <= 0x0020 || u == 0x007F))
            return true;
        if (isInvisible(c))
            return true;
    }
    // An empty text gives false.
    return false;
}
} // namespace InvisibleChars
