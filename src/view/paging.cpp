/*
 * Computes page counts, per-page row counts, conversions between a page's rows and absolute record
 * indexes, a row size capped by a cell limit, and the next window of table rows to render around
 * the viewport.
 */
#include "view/paging.h"

#include <algorithm>

namespace Paging
{

int pageCountFor(int records, int pageRowSize)
{
    if (records <= 0 || pageRowSize <= 0)
        return 0;
    // Rounds up in 64-bit so records + pageRowSize - 1 cannot overflow int: 25 records at 10 rows
    // give 3 pages.
    return int((qint64(records) + pageRowSize - 1) / pageRowSize);
}

int rowsOnPage(int records, int pageRowSize, int page)
{
    const int pages = pageCountFor(records, pageRowSize);
    if (page < 1 || page > pages)
        return 0;
    if (page < pages)
        return pageRowSize;
    // The last page holds the remainder: 25 records at 10 rows leave 25 - 20 = 5.
    return int(qint64(records) - qint64(pages - 1) * pageRowSize);
}

int absoluteIndex(int page, int pageRowSize, int tableRow)
{
    return int(qint64(page - 1) * pageRowSize + tableRow);
}

int pageOfIndex(int index, int pageRowSize)
{
    return index / pageRowSize + 1;
}

int rowOfIndex(int index, int pageRowSize)
{
    return index % pageRowSize;
}

int effectivePageRowSize(int configuredRows, int columns)
{
    if (configuredRows < 1)
        configuredRows = 1;
    if (columns < 1 || qint64(configuredRows) * columns <= kMaxPageCells)
        return configuredRows;
    // With 100 columns: 264241152 / 100 = 2642411, rounded down to 2640000.
    qint64 rows = kMaxPageCells / columns;
    if (rows >= 10000)
        rows -= rows % 10000;
    else if (rows >= 1000)
        rows -= rows % 1000;
    return int(std::max<qint64>(1, rows));
}

RenderWindowStep nextRenderWindow(int top, int bottom, int rowCount, int begin, int end, int renderedCount)
{
    RenderWindowStep step;
    step.begin = begin;
    step.end = end;
    if (top < 0 && bottom < 0)
        return step;
    if (bottom < 0)
        bottom = rowCount - 1;
    if (renderedCount > kRenderedRowCap) {
        // Everything goes; the rows around the visible ones must come back at
        // once, even when the visible range happens to be the reset window.
        step.clearAll = true;
        step.begin = step.end = 0;
    }
    if (step.clearAll || top < step.begin || step.end < bottom) {
        // Renders twice the visible height on each side: rows 10..29 give margin 40, window 0..69.
        const int margin = 2 * (bottom - top) + 2;
        step.begin = std::max(0, top - margin);
        step.end = std::min(rowCount - 1, bottom + margin);
        step.render = true;
    }
    return step;
}

} // namespace Paging
