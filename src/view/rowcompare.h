#ifndef ROWCOMPARE_H
#define ROWCOMPARE_H

#include <functional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The row comparer without its window: the compare store of the main window
// (1-based absolute record number -> decoded values) and the grid the compare
// view shows with its differing columns.
namespace RowCompare
{
// At most this many records are compared at once.
constexpr int kMaxRows = 200;

// The cells of the compare view: one row per record in ascending record order,
// column 0 the record number, column c the record's value c - 1 (empty beyond
// its values); values of type "N" carry thousand separators and are aligned right.
struct Grid
{
    QList<QStringList> cells;
    // Columns whose shown texts are not all equal, in the order they were found.
    QList<int> differingColumns;
    // Columns shown right-aligned (type "N").
    QList<int> numericColumns;

    bool isDiffering(int column) const { return differingColumns.contains(column); }
};

// titles: "数据行号" followed by one title per field (its size gives the column
// count); types: one type per field.
Grid buildGrid(const QStringList &titles, const QStringList &types, const QMap<int, QStringList> &rows);

// One selected range of the main table, in table rows of the current page.
struct RowSpan
{
    int top = 0;
    int bottom = 0;
    int rows() const { return bottom - top + 1; }
};

// Adds or removes the selected rows of the current page to or from the store
// and returns the message for the status bar (empty when there was nothing to
// do). One range of one row toggles that row; any other selection adds every
// row not stored yet, refused as a whole when it would exceed kMaxRows.
// pageOffset = (page - 1) x page size; decode gets the 0-based absolute record.
QString editStore(QMap<int, QStringList> &store, const QList<RowSpan> &spans, qint64 pageOffset,
                  const std::function<QStringList(int record)> &decode);
} // namespace RowCompare

#endif // ROWCOMPARE_H
