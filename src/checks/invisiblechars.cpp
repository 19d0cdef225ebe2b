#include "checks/invisiblechars.h"

namespace InvisibleChars
{
bool isInvisible(QChar c)
{
    const ushort u = c.unicode();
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
        if (withAscii && (u <= 0x0020 || u == 0x007F))
            return true;
        if (isInvisible(c))
            return true;
    }
    return false;
}

int findInRow(const QStringList &values, int columnCount, int firstColumn, bool downwards, int mode)
{
    const int testable = qMin(values.size(), columnCount);
    if (downwards) {
        for (int c = qMax(0, firstColumn); c < testable; ++c) {
            if (contains(values.at(c), mode))
                return c;
        }
    } else {
        for (int c = qMin(firstColumn, testable - 1); c >= 0; --c) {
            if (contains(values.at(c), mode))
                return c;
        }
    }
    return -1;
}

Result run(const Start &start, const Hooks &hooks)
{
    const bool down = start.downwards;
    int page = start.page;
    int row = start.row;
    int column = down ? start.column + 1 : start.column - 1;
    int lastRow = row;
    int lastColumn = start.column;

    for (;;) {
        const int rows = hooks.rowsOnPage();
        for (; down ? row < rows : row >= 0; down ? ++row : --row, column = down ? 0 : start.columnCount - 1) {
            const qint64 record = qint64(page - 1) * start.pageRowSize + row;
            lastRow = row;
            const QStringList values = hooks.decode(record);
            if (values.isEmpty())
                continue;
            const int found = findInRow(values, start.columnCount, column, down, start.mode);
            if (found >= 0)
                return Result{Result::Found, page, row, found, page != start.page};
            // Downwards the last column tested is the last one the record and the
            // table share; a row tested from past its end keeps the previous value.
            const int testable = qMin(values.size(), start.columnCount);
            lastColumn = down ? (column < testable ? testable - 1 : lastColumn) : 0;
            if (row % 100 == 0 && hooks.progress && !hooks.progress(record))
                return Result{Result::Stopped, page, row, column, page != start.page};
        }
        if (down ? page >= start.pageCount : page <= 1)
            break;
        page += down ? 1 : -1;
        hooks.changePage(page);
        row = down ? 0 : hooks.rowsOnPage() - 1;
        column = down ? 0 : start.columnCount - 1;
    }
    return Result{Result::NotFound, page, lastRow, lastColumn, page != start.page};
}
} // namespace InvisibleChars
