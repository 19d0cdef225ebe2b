#ifndef CELLSEARCH_H
#define CELLSEARCH_H

#include <QString>
#include <QStringList>

#include <functional>

// Search of the main table's cells for a text, page by page through the whole
// file. Values are decoded again from the stored records, so rows never rendered
// are searched too; letter case is ignored.
namespace CellSearch
{
// First column of a record's values, from firstColumn towards the end (downwards)
// or the start (upwards), whose value contains text; -1 when none. Only the
// columns that both the record and the table have are searched.
int findInRow(const QStringList &values, int columnCount, const QString &text, int firstColumn, bool downwards);

struct Hooks
{
    // Decoded values of an absolute record index (empty: the record is passed over).
    std::function<QStringList(qint64 record)> decode;
    // Rows of the page now shown.
    std::function<int()> rowsOnPage;
    // Shows another page (the next one downwards, the previous one upwards).
    std::function<void(int page)> changePage;
    // Called after a row without a match whose table row is a multiple of 100, with
    // its absolute record index; false stops the search at once.
    std::function<bool(qint64 record)> progress;
};

struct Start
{
    bool downwards = true;
    QString text;
    int page = 1;
    int row = 0;     // table row of the current cell
    int column = 0;  // table column of the current cell
    int pageCount = 1;
    int pageRowSize = 1;
    int columnCount = 0;
};

struct Result
{
    enum Status { Found, NotFound, Stopped };
    Status status = NotFound;
    int page = 1;         // page shown when the search ended
    int row = 0;          // Found: the cell; NotFound: the last row searched
    int column = 0;       // Found: the cell; NotFound: the last column searched on that row
    bool leftStartPage = false;
};

Result run(const Start &start, const Hooks &hooks);
} // namespace CellSearch

#endif // CELLSEARCH_H
