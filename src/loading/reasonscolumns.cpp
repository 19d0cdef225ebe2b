#include "loading/reasonscolumns.h"

#include <algorithm>

namespace ReasonsColumns
{

QVector<int> fitBeforeCause(const QVector<int> &contentWidths, int available)
{
    const qint64 budget = qint64(available) - CauseWidth;
    qint64 total = 0;
    for (int width : contentWidths)
        total += width;
    if (total <= budget || contentWidths.isEmpty())
        return contentWidths;

    // The largest common cap whose capped widths fit the budget.
    auto cappedTotal = [&](int cap) {
        qint64 sum = 0;
        for (int width : contentWidths)
            sum += std::min(width, cap);
        return sum;
    };
    int low = NarrowestColumn; // the cap never goes below this, fitting or not
    int high = *std::max_element(contentWidths.cbegin(), contentWidths.cend());
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (cappedTotal(middle) <= budget)
            low = middle;
        else
            high = middle - 1;
    }
    QVector<int> widths = contentWidths;
    for (int &width : widths)
        width = std::min(width, low);
    return widths;
}

} // namespace ReasonsColumns
