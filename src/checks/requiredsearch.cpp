#include "checks/requiredsearch.h"

namespace RequiredSearch
{
bool atEndOfFile(const Start &start)
{
    if (start.downwards)
        return start.page >= start.pageCount && start.row >= start.rowCount - 1 &&
               start.column >= start.columnCount - 1;
    return start.page <= 1 && start.row <= 0 && start.column <= 0;
}

Cell firstCell(const Start &start)
{
    Cell cell{start.row, start.downwards ? start.column + 1 : start.column - 1};
    if (start.downwards) {
        if (cell.column > start.columnCount - 1 && start.row < start.rowCount - 1) {
            ++cell.row;
            cell.column = 0;
        }
    } else if (cell.column < 0 && start.row > 0) {
        --cell.row;
        cell.column = start.columnCount - 1;
    }
    return cell;
}

int findInRow(const QMap<int, QString> &failures, int columnCount, int firstColumn, bool downwards)
{
    if (failures.isEmpty())
        return -1;
    if (downwards) {
        // Keys are ascending: the first key at or after firstColumn is the hit.
        const auto it = failures.lowerBound(qMax(0, firstColumn));
        return it != failures.cend() && it.key() < columnCount ? it.key() : -1;
    }
    const int from = qMin(firstColumn, columnCount - 1);
    if (from < 0)
        return -1;
    auto it = failures.upperBound(from);
    while (it != failures.cbegin()) {
        --it;
        if (it.key() >= 0)
            return it.key();
    }
    return -1;
}

int progressInterval(bool downwards)
{
    return downwards ? 500 : 100;
}

Result run(const Start &start, const Hooks &hooks)
{
    const bool down = start.downwards;
    const int interval = progressInterval(down);
    const Cell first = firstCell(start);
    int page = start.page;
    int row = first.row;
    int column = first.column;

    for (;;) {
        const int rows = hooks.rowsOnPage();
        for (; down ? row < rows : row >= 0; down ? ++row : --row) {
            const qint64 record = qint64(page - 1) * start.pageRowSize + row;
            if (row % interval == 0 && hooks.progress && !hooks.progress(record))
                return Result{Result::Stopped, page, row, column};
            const QMap<int, QString> failures = hooks.evaluate(record);
            const int found = findInRow(failures, start.columnCount, column, down);
            if (found >= 0)
                return Result{Result::Found, page, row, found};
            column = down ? 0 : start.columnCount - 1;
        }
        if (down ? page >= start.pageCount : page <= 1)
            break;
        page += down ? 1 : -1;
        hooks.changePage(page);
        row = down ? 0 : hooks.rowsOnPage() - 1;
        column = down ? 0 : start.columnCount - 1;
    }
    return Result{Result::NotFound, page, row, column};
}
} // namespace RequiredSearch
