#include "view/tablewalk.h"

#include <utility>

namespace TableWalk
{
bool atEdgeOfFile(const Start &start)
{
    if (start.downwards)
        return start.page >= start.pageCount && start.row >= start.rowCount - 1 &&
               start.column >= start.columnCount - 1;
    return start.page <= 1 && start.row <= 0 && start.column <= 0;
}

ValueMatcher::ValueMatcher(Decode decode, Test test) : m_decode(std::move(decode)), m_test(std::move(test)) {}

int ValueMatcher::load(qint64 record)
{
    m_values = m_decode(record);
    return m_values.size();
}

bool ValueMatcher::matches(int column) const
{
    return m_test(m_values.at(column));
}

QString progressText(qint64 recordNumber)
{
    return QStringLiteral("正在搜索第%1行,请耐心等待...").arg(recordNumber);
}

Result run(const Start &start, RowMatcher &matcher, const Hooks &hooks)
{
    const bool down = start.downwards;
    const int lastColumn = start.columnCount - 1;
    int page = start.page;
    int rows = start.rowCount;
    int row = start.row;
    int column = down ? start.column + 1 : start.column - 1;
    int endRow = row;
    int endColumn = start.column;

    for (;;) {
        for (; down ? row < rows : row >= 0; down ? ++row : --row, column = down ? 0 : lastColumn) {
            const qint64 record = qint64(page - 1) * start.pageRowSize + row;
            if (hooks.progress && !hooks.progress->step(record + 1))
                return Result{Result::Stopped, page, row, column, page != start.page};
            endRow = row;
            const int width = qMin(matcher.load(record), start.columnCount);
            if (down) {
                const int from = qMax(0, column);
                for (int c = from; c < width; ++c) {
                    if (matcher.matches(c))
                        return Result{Result::Found, page, row, c, page != start.page};
                }
                if (from < width)
                    endColumn = width - 1;
            } else {
                const int from = qMin(column, width - 1);
                for (int c = from; c >= 0; --c) {
                    if (matcher.matches(c))
                        return Result{Result::Found, page, row, c, page != start.page};
                }
                if (from >= 0)
                    endColumn = 0;
            }
        }
        if (down ? page >= start.pageCount : page <= 1)
            break;
        page += down ? 1 : -1;
        rows = hooks.showPage(page);
        row = down ? 0 : rows - 1;
        column = down ? 0 : lastColumn;
    }
    return Result{Result::NotFound, page, endRow, endColumn, page != start.page};
}
} // namespace TableWalk
