#ifndef DBFROWINDEX_H
#define DBFROWINDEX_H

#include <functional>

#include <QHash>
#include <QString>

class DbfTable;

// The row map of the DBF view: view row (0-based, over the records that pass the
// record filter) -> record index in the table. Records are not copied; only
// their deletion marks are read, and only when the filter needs them.
class DbfRowIndexBuilder
{
public:
    // Record filters of the DBF view.
    enum Filter { AllRecords = 0, NotDeleted = 1, DeletedOnly = 2 };
    enum Result { Completed, Cancelled };

    // Called before record r is looked at, for every r that is a multiple of
    // ProgressInterval (0 included), with r + 1; returns true to stop at once.
    using Progress = std::function<bool(int recordNumber)>;
    static constexpr int ProgressInterval = 1000;

    // Fills *rows (emptied first) from the open table. A cancelled build leaves
    // *rows empty. An unknown filter value takes no record.
    static Result build(DbfTable &table, int filter, QHash<int, int> *rows, const Progress &progress = Progress());

    // Whether a record with this deletion mark passes the filter.
    static bool passes(int filter, bool deleted);

    // "DBF记录处理中,已处理数据记录%1行".
    static QString progressMessage(int recordNumber);
};

#endif // DBFROWINDEX_H
