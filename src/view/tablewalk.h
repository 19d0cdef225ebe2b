#ifndef TABLEWALK_H
#define TABLEWALK_H

#include <QString>
#include <QStringList>

#include <functional>

#include "model/taskprogress.h"

// One walk over the cells of the main table, page by page through the whole open
// file, from the cell after (downwards) or before (upwards) the current one. The
// searches of the table (cell text, missing required fields, invisible
// characters) differ only in what a hit is: each gives a row matcher. The walk
// owns the order of the cells, the page steps and the progress points. Records
// are reached by their absolute index, (page - 1) x page size + table row, so
// rows never rendered are walked as well.
namespace TableWalk
{
struct Start
{
    bool downwards = true;
    int page = 1;        // page shown now (1-based)
    int row = 0;         // table row of the current cell
    int column = 0;      // table column of the current cell
    int pageCount = 1;
    int pageRowSize = 1;
    int rowCount = 0;    // rows of the page shown now
    int columnCount = 0; // columns of the table
};

// True when nothing is left in the walk's direction: downwards the last cell of
// the last page is current, upwards the first cell of page 1.
bool atEdgeOfFile(const Start &start);

// Tells which cells of one record are hits.
class RowMatcher
{
public:
    virtual ~RowMatcher() = default;
    // load() of a record known to have no hit, when telling how many cells it has
    // would cost more than that: the walk asks width() if it needs the number.
    static constexpr int kNoHit = -1;

    // Takes up the record of an absolute index and returns how many of its cells,
    // from column 0, can be tested; 0 passes the record over; kNoHit: none of its
    // cells is a hit.
    virtual int load(qint64 record) = 0;
    // How many cells load() would give for the record, had it to test them.
    virtual int width(qint64 record) { return load(record); }
    // The first record from `from` to `last` (both included, in the walk's
    // direction) that load() may not pass over as kNoHit, or the record after
    // `last` when every one is such; a matcher that can tell many records at once
    // from their bytes skips them here. By default, `from` itself.
    virtual qint64 skip(qint64 from, qint64 last, bool downwards)
    {
        Q_UNUSED(last);
        Q_UNUSED(downwards);
        return from;
    }
    // True when cell `column` (below what load returned) of the record taken up
    // last is a hit.
    virtual bool matches(int column) const = 0;
};

// A matcher over the decoded values of a record: value j is the cell of table
// column j, and a cell is a hit when its value passes the test. A record that
// decodes to no values is passed over.
class ValueMatcher : public RowMatcher
{
public:
    using Decode = std::function<QStringList(qint64 record)>;
    using Test = std::function<bool(const QString &value)>;

    ValueMatcher(Decode decode, Test test);
    int load(qint64 record) override;
    bool matches(int column) const override;

protected:
    Decode m_decode;
    Test m_test;
    QStringList m_values;
};

// A value matcher that decodes only the records a cheap test lets through (the
// test must let through every record that has a hit): the others are kNoHit.
class FilteredValueMatcher : public ValueMatcher
{
public:
    using Filter = std::function<bool(qint64 record)>;
    // The first record from `from` to `last` (both included, in the direction)
    // that the filter lets through, or the one after `last`.
    using Skip = std::function<qint64(qint64 from, qint64 last, bool downwards)>;

    FilteredValueMatcher(Filter mayMatch, Decode decode, Test test, Skip skip = Skip());
    int load(qint64 record) override;
    int width(qint64 record) override;
    qint64 skip(qint64 from, qint64 last, bool downwards) override;

private:
    Filter m_mayMatch;
    Skip m_skip;
};

// The most rows a matcher is asked to tell at once (the walk's progress point
// comes before them together).
constexpr int kSkipRows = 4096;
// The skips of a matcher that tells records held in memory (or a DBF table's
// blocks) from their bytes, which it shares out among threads: few enough for the
// threads' waking to cost little, and still a fraction of a second where one
// thread tells them (of 500-byte records 128 MB, about 10 ms; the end of a page
// ends a skip too).
constexpr int kSkipRowsInMemory = 262144;

// What the walk needs from the window.
struct Hooks
{
    // The number of rows of a page (the next one downwards, the previous one
    // upwards). The walk shows no page: the window shows the one where it ended,
    // so that a page passed over costs no layout nor painting.
    std::function<int(int page)> pageRows;
    // Steps before every row with the 1-based number of the record about to be
    // tested (the window shows progressText of it at its own pace); a false answer
    // stops the walk at once.
    TaskProgress *progress = nullptr;
    // The most rows the matcher is asked to tell at once.
    int skipRows = kSkipRows;
    // Whether a walk that finds nothing must tell its last column (where the
    // window lands on it); without it, the rows passed over unread are not
    // asked their widths.
    bool endColumnNeeded = true;
};

// Status-bar text of a progress point of any search of the table.
QString progressText(qint64 recordNumber);

struct Result
{
    enum Status { Found, NotFound, Stopped };
    Status status = NotFound;
    int page = 1;  // page where the walk ended (the window shows it)
    // Found: the hit. Stopped: the row whose progress point stopped the walk.
    // NotFound: the last row walked, and the last column tested in the last row
    // that had a cell tested (the start column when none was).
    int row = 0;
    int column = 0;
    bool leftStartPage = false;
};

// Walks from the start cell (which is itself not tested) in the start's
// direction. In the start row the columns after (before) the current one are
// tested, in every later row all columns from the first (last) one; only the
// columns that both the record and the table have (for a record that the matcher
// passes over as kNoHit, the number is asked only where the result needs it).
// Before every row that is tested comes a progress point; rows the matcher
// skips (at most Hooks::skipRows at a time) have one before them together. At the end of a page the walk goes
// on over the next (previous) page, until the last page (page 1); it does not
// wrap around.
Result run(const Start &start, RowMatcher &matcher, const Hooks &hooks);
} // namespace TableWalk

#endif // TABLEWALK_H
