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

QString DbfRowIndexBuilder::recordCountWarning(qint64 claimed, qint64 whole)
{
    if (claimed > whole)
        return QCoreApplication::translate("MainWindow",
                                           "\r\n\r\n当前打开的DBF文件的文件头中记录数为%1行,但是文件中只有%2行完整的记录,"
                                           "文件可能不完整(被截断或者还没有写完),只读取了这%2行记录!!!\r\n\r\n")
            .arg(claimed)
            .arg(whole);
    if (claimed < whole)
        return QCoreApplication::translate("MainWindow",
                                           "\r\n\r\n当前打开的DBF文件的文件头中记录数为%1行,但是文件中有%2行完整的记录,"
                                           "文件头可能没有更新(文件可能还没有写完),只读取了文件头中的这%1行记录!!!\r\n\r\n")
            .arg(claimed)
            .arg(whole);
    return QString();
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
            // The marks of a file changed under us are not those of the table opened.
            if ((r % ProgressInterval == 0 && !table.verifyFile()) || !table.seek(r)) {
                rows->clear();
                return TaskResult::Error;
            }
            deleted = table.record().isDeleted();
        }
        if (passes(filter, deleted))
            rows->insert(viewRow++, r);
    }
    if (readMarks && !table.verifyFile()) {
        rows->clear();
        return TaskResult::Error;
    }
    return TaskResult::Success;
}
