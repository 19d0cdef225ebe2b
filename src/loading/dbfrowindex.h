#ifndef DBFROWINDEX_H
#define DBFROWINDEX_H

#include <QString>

#include "model/dbfrowmap.h"
#include "model/taskprogress.h"

class DbfTable;

// Builds the row map of the DBF view (DbfRowMap) for a record filter. Records are
// not copied; only their deletion marks are read, and only when the filter needs
// them: with every record shown the map is the identity.
class DbfRowIndexBuilder
{
public:
    // Record filters of the DBF view.
    enum Filter { AllRecords = 0, NotDeleted = 1, DeletedOnly = 2 };
    // The progress steps before record r is looked at, for every r that is a
    // multiple of ProgressInterval (0 included), with r + 1.
    static constexpr int ProgressInterval = 1000;

    enum class Outcome {
        Success,
        Cancelled, // stopped at a progress point
        // A deletion mark could not be read: the file was changed or cut since the
        // table was opened (DbfTable::fileChanged).
        FileChanged,
        // The rows shown need more memory than the system can give.
        OutOfMemory,
    };
    // Fills *rows (emptied first) from the open table. A build that does not
    // succeed leaves *rows empty. An unknown filter value takes no record.
    static Outcome build(DbfTable &table, int filter, DbfRowMap *rows, TaskProgress *progress = nullptr);

    // Whether a record with this deletion mark passes the filter.
    static bool passes(int filter, bool deleted);

    // "DBF记录处理中,已处理数据记录%1行".
    static QString progressMessage(int recordNumber);
    // Why a table was not opened whose rows need more memory than is left.
    static QString outOfMemoryMessage(qint64 records);
    // The warning after opening a table whose header claims more or fewer
    // records than the file holds whole; empty when the two agree.
    static QString recordCountWarning(qint64 claimed, qint64 whole);
};

#endif // DBFROWINDEX_H
