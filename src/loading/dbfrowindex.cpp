#include "loading/dbfrowindex.h"

#include <QCoreApplication>

#include "model/dbftable.h"

bool DbfRowIndexBuilder::passes(int filter, bool deleted)
{
    switch (filter) {
    case AllRecords:
        return true;
    case NotDeleted:
        return !deleted;
    case DeletedOnly:
        return deleted;
    default:
        return false;
    }
}

QString DbfRowIndexBuilder::progressMessage(int recordNumber)
{
    return QCoreApplication::translate("MainWindow", "DBF记录处理中,已处理数据记录%1行").arg(recordNumber);
}

TaskResult DbfRowIndexBuilder::build(DbfTable &table, int filter, QHash<int, int> *rows, TaskProgress *progress)
{
    rows->clear();
    const int count = table.size();
    // With every record shown the deletion marks need not be read at all.
    const bool readMarks = filter != AllRecords;
    if (filter == AllRecords)
        rows->reserve(count);
    int viewRow = 0;
    for (int r = 0; r < count; ++r) {
        if (r % ProgressInterval == 0 && progress && !progress->step(r + 1)) {
            rows->clear();
            return TaskResult::Cancelled;
        }
        bool deleted = false;
        if (readMarks) {
            // A record that cannot be read carries no mark: it counts as not deleted.
            deleted = table.seek(r) && table.record().isDeleted();
        }
        if (passes(filter, deleted))
            rows->insert(viewRow++, r);
    }
    return TaskResult::Success;
}
