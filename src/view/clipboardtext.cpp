/*
 * Formats a rectangle of cells as tab-separated rows joined by CR LF, and counts its cells so the
 * count can be compared with kMaxCells.
 */
#include "view/clipboardtext.h"

namespace ClipboardText
{
qint64 cellCount(int top, int left, int bottom, int right)
{
    // Widening to qint64 before multiplying keeps the product from overflowing int. Example: rows
    // 0..2 by columns 0..1 give 2 × 3 = 6.
    return (qint64(right) - left + 1) * (qint64(bottom) - top + 1);
}

QString build(int top, int left, int bottom, int right, const QStringList *titles,
              const std::function<QString(int row, int column)> &value)
{
    QString text;
    if (titles) {
        text += titles->join(QLatin1Char('\t'));
        text += QLatin1String("\r\n");
    }
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            text += value(r, c);
            if (c < right)
                text += QLatin1Char('\t');
        }
        if (r < bottom)
            text += QLatin1String("\r\n");
    }
    return text;
}
} // namespace ClipboardText
