/*
 * Searches the table's cells for a text, ignoring case, from the cell after (or before) the
 * current one through the rows of each page. run decodes every row by its absolute record index
 * and hands the values to findInRow; at the end of a page it asks the hooks to show the next or
 * previous page and goes on there. It stops at a match, at the last or first page, or when the
 * progress hook returns false.
 */
#include "view/cellsearch.h"

namespace CellSearch
{
int findInRow(const QStringList &values, int columnCount, const QString &text, int firstColumn, bool downwards)
{
    // Only columns that both the record and the table have are tested: 5 values with 3 table
    // columns give 3.
    const int searchable = qMin(values.size(), columnCount);
    if (downwards) {
        for (int c = qMax(0, firstColumn); c < searchable; ++c) {
            if (values.at(c).contains(text, Qt::CaseInsensitive))
                return c;
        }
    } else {
        for (int c = qMin(firstColumn, searchable - 1); c >= 0; --c) {
            if (values.at(c).contains(text, Qt::CaseInsensitive))
                return c;
        }
    }
    return -1;
}

namespace
{
// Last column tested in a row searched from firstColumn; -1 when none was.
int lastColumnTested(const QStringList &values, int columnCount, int firstColumn, bool downwards)
{
    const int searchable = qMin(values.size(), columnCount);
    if (downwards)
        return firstColumn < searchable ? searchable - 1 : -1;
    return qMin(firstColumn, searchable - 1) >= 0 ? 0 : -1;
}
} // namespace

Result run(const Start &start, const Hooks &hooks)
{
    Result result;
    int page = start.page;
    int row = start.row;
    // Begins one column past the current cell, so a match in that cell is not found again; a start
    // past either end tests nothing on that row.
    int column = start.downwards ? start.column + 1 : start.column - 1;
    int lastRow = row;
    int lastColumn = start.column;

    for (;;) {
        const int rows = hooks.rowsOnPage();
        if (start.downwards) {
            for (; row < rows; ++row, column = 0) {
                // Page 3, 50 rows a page, row 7 gives record 107.
                const qint64 record = qint64(page - 1) * start.pageRowSize + row;
                const QStringList values = hooks.decode(record);
                lastRow = row;
                if (!values.isEmpty()) {
                    const int found = findInRow(values, start.columnCount, start.text, column, true);
                    if (found >= 0)
                        return Result{Result::Found, page, row, found, page != start.page};
                    const int tested = lastColumnTested(values, start.columnCount, column, true);
                    // A row whose start column lay beyond its values reports the table's last
                    // column.
                    lastColumn = tested >= 0 ? tested : start.columnCount - 1;
                } else {
                    lastColumn = start.columnCount - 1;
                }
                // Checked only after a row without a match, on rows 0, 100, 200 and so on.
                if (row % 100 == 0 && hooks.progress && !hooks.progress(record))
                    return Result{Result::Stopped, page, row, column, page != start.page};
            }
            if (page >= start.pageCount)
                break;
            ++page;
            hooks.changePage(page);
            row = 0;
            column = 0;
        } else {
            for (; row >= 0; --row, column = start.columnCount - 1) {
                const qint64 record = qint64(page - 1) * start.pageRowSize + row;
                const QStringList values = hooks.decode(record);
                lastRow = row;
                if (!values.isEmpty()) {
                    const int found = findInRow(values, start.columnCount, start.text, column, false);
                    if (found >= 0)
                        return Result{Result::Found, page, row, found, page != start.page};
                    lastColumn = 0;
                }
                if (row % 100 == 0 && hooks.progress && !hooks.progress(record))
                    return Result{Result::Stopped, page, row, column, page != start.page};
            }
            if (page <= 1)
                break;
            --page;
            hooks.changePage(page);
            // Read after changePage, so the row count is that of the page now shown.
            row = hooks.rowsOnPage() - 1;
            column = start.columnCount - 1;
        }
    }
    result.status = Result::NotFound;
    result.page = page;
    result.row = lastRow;
    result.column = lastColumn;
    result.leftStartPage = page != start.page;
    return result;
}
} // namespace CellSearch
