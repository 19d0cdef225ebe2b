/*
 * Cuts long data text for display.
 */
#include "model/datatext.h"

namespace DataText {

QString shown(const QString &text)
{
    if (text.size() <= ShownLength)
        return text;
    int cut = ShownLength;
    // If index 199 starts a pair, keep 199 characters rather than half of it.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace DataText
