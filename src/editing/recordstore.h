#ifndef RECORDSTORE_H
#define RECORDSTORE_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include "editing/fieldvalidation.h"
#include "model/taskprogress.h"

// Changes of which records a fixed-width file holds, free of widgets: blank
// records, insertion and removal of records in the store, the rows a selection
// covers, and the record-count line of the header.
//
// Insertion and removal move the stored records as they are (compressed or
// not, views into the record arena or not): every record that is neither
// inserted nor removed keeps its bytes. Each is one pass over the store, so
// that many records cost no more than one.
namespace RecordStore
{
// Selections of more rows than this are not deleted at once.
constexpr int kMaxDeleteRows = 200000;
// Copies of more rows than this ask first.
constexpr int kLargeCopyRows = 50000;

// An OFD record of blanks: rowLength blanks.
QByteArray blankOfdRecord(int rowLength);
// A FIXED record of blanks: the shortest allowed record length (a key of
// allowedLengths, at least 1). Empty when the layout allows no length.
QByteArray blankFixedRecord(const QHash<int, int> &allowedLengths);

// Puts records into store before position `at` (0 .. size; outside it they go to
// the nearer end), in their order.
void insertRecords(QList<QByteArray> &store, int at, const QList<QByteArray> &records);

// Removes the records at `indexes` (ascending, each once; indexes outside the
// store are skipped). The progress steps with the count removed so far before
// every listed index. When it says stop, the
// store is left as it was and the result is Cancelled. *removed gets the count.
TaskResult removeRecords(QList<QByteArray> &store, const QVector<int> &indexes, TaskProgress *progress,
                         int *removed);

enum class RowsResult { Ok, TooMany, Cancelled };
// The table rows of the selected ranges, each once, ascending. More than
// `limit` distinct rows: TooMany, found before any row is listed (rows then
// empty). The progress steps with the count listed so far before every row.
RowsResult selectedRows(const QList<FieldValidation::Range> &ranges, int limit, TaskProgress *progress,
                        QVector<int> *rows);

// The OFD record-count line: the count in decimal, zero-padded to `width` digits
// (a longer count is written whole).
QString ofdCountLine(qint64 count, int width);

// The FIXED record-count line for `count` records, from the line as it stands.
// A line that does not read as a number is left alone (false). A line with
// leading zeros keeps its width: the count is zero-padded to the line's length
// (a longer count is written whole); any other number line becomes the plain count.
bool fixedCountLine(const QString &line, qint64 count, QString *out);
} // namespace RecordStore

#endif // RECORDSTORE_H
