#ifndef REQUIREDSEARCH_H
#define REQUIREDSEARCH_H

#include <QMap>
#include <QString>

#include <functional>

// Walk of the required-field search: from the current cell of the main table to
// the next (or previous) cell whose field a rule requires and the record leaves
// empty, page by page through the whole file. The records are decoded and
// evaluated again through the hooks; the table widget is never read.
namespace RequiredSearch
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

// True when there is nothing left to search in the direction: downwards the last
// cell of the last page is current, upwards the first cell of page 1.
bool atEndOfFile(const Start &start);

struct Cell
{
    int row = 0;
    int column = 0;
};

// First cell the walk tests: the one after (downwards) or before (upwards) the
// current cell, wrapping to the next or previous row of the same page. At the
// last cell of a page's last row (first cell of row 0) the column lies outside
// the table, so that row adds nothing and the walk goes on with the next page.
Cell firstCell(const Start &start);

// First column holding a failure, from firstColumn towards the last table column
// (downwards) or towards column 0 (upwards); -1 when none. Failures of columns
// the table does not have are passed over.
int findInRow(const QMap<int, QString> &failures, int columnCount, int firstColumn, bool downwards);

struct Hooks
{
    // Failures (column -> message) of an absolute record index.
    std::function<QMap<int, QString>(qint64 record)> evaluate;
    // Rows of the page shown now.
    std::function<int()> rowsOnPage;
    // Shows another page (the next one downwards, the previous one upwards).
    std::function<void(int page)> changePage;
    // Called before a row is evaluated whose table row is a multiple of the
    // progress interval, with its absolute record index; false stops the search.
    std::function<bool(qint64 record)> progress;
};

// Rows between two progress reports: 500 downwards, 100 upwards.
int progressInterval(bool downwards);

struct Result
{
    enum Status { Found, NotFound, Stopped };
    Status status = NotFound;
    int page = 1;   // page shown when the walk ended
    int row = 0;    // Found: the cell
    int column = 0;
};

Result run(const Start &start, const Hooks &hooks);
} // namespace RequiredSearch

#endif // REQUIREDSEARCH_H
