#ifndef DBFROWINDEX_H
#define DBFROWINDEX_H

#include <QHash>
#include <QString>

#include "model/taskprogress.h"

class DbfTable;

// The row map of the DBF view: view row (0-based, over the records that pass the
// record filter) -> record index in the table. Records are not copied; only
// their deletion marks are read, and only when the filter needs them.
class DbfRowIndexBuilder
{
public:
    // Record filters of the DBF view.
    enum Filter { AllRecords = 0, NotDeleted = 1, DeletedOnly = 2 };
    // The progress steps before record r is looked at, for every r that is a
    // multiple of ProgressInterval (0 included), with r + 1.
    static constexpr int ProgressInterval = 1000;

    // Fills *rows (emptied first) from the open table: Success, Cancelled, or
    // Error when a deletion mark could not be read (the file was changed or cut
    // since the table was opened; DbfTable::fileChanged). A build that does not
    // succeed leaves *rows empty. An unknown filter value takes no record.
    static TaskResult build(DbfTable &table, int filter, QHash<int, int> *rows, TaskProgress *progress = nullptr);

    // Whether a record with this deletion mark passes the filter.
    static bool passes(int filter, bool deleted);

    // "DBF记录处理中,已处理数据记录%1行".
    static QString progressMessage(int recordNumber);
    // The warning after opening a table whose header claims more or fewer
    // records than the file holds whole; empty when the two agree.
    static QString recordCountWarning(qint64 claimed, qint64 whole);
};

#endif // DBFROWINDEX_H
