/*
 * Turns a column-format choice into what gets stored: the distinct columns of the selected ranges,
 * the flag the chooser opens on, whether the chosen flag changes anything, and the format a flag
 * stands for.
 */
#include "editing/csvcolumnformat.h"

#include <algorithm>

namespace CsvColumnFormat
{
QList<int> selectedColumns(const QList<FieldValidation::Range> &ranges)
{
    QList<int> columns;
    for (const FieldValidation::Range &range : ranges) {
        for (int column = range.left; column <= range.right; ++column) {
            // Overlapping ranges list a column once: 2-4 and 3-5 give 2, 3, 4, 5.
            if (!columns.contains(column))
                columns.append(column);
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

int presetFlag(const QList<int> &columns, const QHash<int, FieldIsNumber> &formats)
{
    if (columns.size() != 1)
        return kNotNumber;
    const auto it = formats.constFind(columns.first());
    if (it == formats.constEnd() || !it->getIsNumber())
        return kNotNumber;
    return qBound(0, it->getDecimalLength(), kMaxDecimals);
}

bool applies(int flag, const QList<int> &columns, int preset)
{
    if (flag == kCancelled || columns.isEmpty())
        return false;
    // With several columns every non-cancelled flag applies, since the preset only ever describes
    // one column.
    return !(columns.size() == 1 && flag == preset);
}

FieldIsNumber formatOf(int flag)
{
    FieldIsNumber format;
    format.setIsNumber(flag >= 0);
    format.setDecimalLength(flag);
    return format;
}
} // namespace CsvColumnFormat
