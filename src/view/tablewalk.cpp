/*
 * Walks the table cell by cell from a start cell, forwards or backwards over rows and pages, until
 * a RowMatcher reports a matching cell. ValueMatcher decodes a record into values and tests one
 * column at a time. FilteredValueMatcher can first skip records or rule them out by a filter
 * without decoding them. run returns the hit, a stop asked for by the progress hook, or, with no
 * hit, the last cell walked, decoding passed-over records only when that end cell needs them.
 */
#include "view/tablewalk.h"

#include <utility>
#include <vector>

namespace TableWalk
{
// Downwards, the start is at the edge only on the last page, last row and last column; upwards,
// only on page 1, row 0 and column 0.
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
    // The decoded values are kept for matches(), which reads them by column, so each matches call
    // must follow a load of the same record with a column below the returned size.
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

FilteredValueMatcher::FilteredValueMatcher(Filter mayMatch, Decode decode, Test test, Skip skip)
    : ValueMatcher(std::move(decode), std::move(test)), m_mayMatch(std::move(mayMatch)), m_skip(std::move(skip))
{
}

qint64 FilteredValueMatcher::skip(qint64 from, qint64 last, bool downwards)
{
    // Without a skip rule no record is skipped, and returning `from` tells run to load it.
    return m_skip ? m_skip(from, last, downwards) : from;
}

int FilteredValueMatcher::load(qint64 record)
{
    // A record the filter rules out is not decoded; the old values are cleared and kNoHit tells
    // run to pass over it.
    if (!m_mayMatch(record)) {
        m_values.clear();
        return kNoHit;
    }
    return ValueMatcher::load(record);
}

int FilteredValueMatcher::width(qint64 record)
{
    // Width decodes regardless of the filter, so that run can learn how many cells a passed-over
    // record has.
    return ValueMatcher::load(record);
}

Result run(const Start &start, RowMatcher &matcher, const Hooks &hooks)
{
    const bool down = start.downwards;
    const int lastColumn = start.columnCount - 1;
    // Pages are 1-based and rows 0-based, so page 3, row 4 with 100 rows a page is record 204.
    const qint64 startRecord = qint64(start.page - 1) * start.pageRowSize + start.row;
    // The start cell itself is not tested: the walk begins one column after it going down, or one
    // before it going up. That column may lie outside the row, and the column loops clamp it.
    const int startColumn = down ? start.column + 1 : start.column - 1;
    int page = start.page;
    int rows = start.rowCount;
    int row = start.row;
    int column = startColumn;
    int endRow = row;
    int endColumn = start.column;
    // Records passed over as kNoHit since the last row that set endColumn, as
    // runs of consecutive records in walk order: their widths are asked only if
    // the walk ends without a hit.
    std::vector<std::pair<qint64, qint64>> unsettled;
    const qint64 step = down ? 1 : -1;
    // Consecutive records in walk order merge into one run, so going down (5,5) followed by 6
    // becomes (5,6), while going up the first record of a run is the higher one.
    auto passOver = [&](qint64 first, qint64 last) {
        if (!unsettled.empty() && unsettled.back().second + step == first)
            unsettled.back().second = last;
        else
            unsettled.emplace_back(first, last);
    };

    // The column a row that had a cell tested leaves as endColumn, or -1 when no
    // cell of the row was tested.
    auto endColumnOf = [&](int from, int width) {
        // Going down, a row ends at its last cell if any column from `from` on exists; going up,
        // it ends at column 0 when min(from, width - 1) is not negative. Going down from column 3
        // in a 3-wide row tests nothing and gives -1.
        if (down)
            return from < width ? width - 1 : -1;
        return qMin(from, width - 1) >= 0 ? 0 : -1;
    };

    for (;;) {
        for (; down ? row < rows : row >= 0; down ? ++row : --row, column = down ? 0 : lastColumn) {
            const qint64 record = qint64(page - 1) * start.pageRowSize + row;
            if (hooks.progress && !hooks.progress->step(record + 1))
                return Result{Result::Stopped, page, row, column, page != start.page};
            endRow = row;
            // Rows the matcher tells from their bytes, a block at a time.
            const int blockEnd = down ? qMin(rows - 1, row + hooks.skipRows - 1) : qMax(0, row - hooks.skipRows + 1);
            const qint64 next = matcher.skip(record, record + (blockEnd - row), down);
            if (next != record) {
                passOver(record, next - step);
                row += int(next - step - record);
                endRow = row;
                continue;
            }
            const int loaded = matcher.load(record);
            if (loaded == RowMatcher::kNoHit) {
                passOver(record, record);
                continue;
            }
            // Only as many columns as the table has are tested, even when the record decodes more
            // values.
            const int width = qMin(loaded, start.columnCount);
            if (down) {
                const int from = qMax(0, column);
                for (int c = from; c < width; ++c) {
                    if (matcher.matches(c))
                        return Result{Result::Found, page, row, c, page != start.page};
                }
            } else {
                const int from = qMin(column, width - 1);
                for (int c = from; c >= 0; --c) {
                    if (matcher.matches(c))
                        return Result{Result::Found, page, row, c, page != start.page};
                }
            }
            // A row in which some cell was tested settles the end column and drops the unsettled
            // records walked before it.
            const int end = endColumnOf(down ? qMax(0, column) : column, width);
            if (end >= 0) {
                endColumn = end;
                unsettled.clear();
            }
        }
        if (down ? page >= start.pageCount : page <= 1)
            break;
        page += down ? 1 : -1;
        rows = hooks.pageRows(page);
        row = down ? 0 : rows - 1;
        column = down ? 0 : lastColumn;
    }
    // Nothing found: the end column is that of the last record walked over that
    // has cells; the records passed over unread are asked their widths only now.
    if (!hooks.endColumnNeeded)
        unsettled.clear();
    // Runs are read from the latest back and each from its last record, so the first record that
    // has a cell is the one nearest the end of the walk; the start record keeps its offset start
    // column.
    for (auto run = unsettled.rbegin(); run != unsettled.rend(); ++run) {
        for (qint64 record = run->second;; record -= step) {
            const int width = qMin(matcher.width(record), start.columnCount);
            const int from = record == startRecord ? startColumn : (down ? 0 : lastColumn);
            const int end = endColumnOf(down ? qMax(0, from) : from, width);
            if (end >= 0)
                return Result{Result::NotFound, page, endRow, end, page != start.page};
            if (record == run->first)
                break;
        }
    }
    return Result{Result::NotFound, page, endRow, endColumn, page != start.page};
}
} // namespace TableWalk
