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

QString DbfRowIndexBuilder::outOfMemoryMessage(qint64 records)
{
    return QCoreApplication::translate("MainWindow",
                                       "当前DBF文件有%1行记录,按当前的记录过滤方式建立行索引所需的内存超过了系统可用内存,"
                                       "无法打开此文件,请关闭其他程序释放内存后重试,或者重新打开此文件显示全部数据(不需要建立行索引)...")
        .arg(records);
}

DbfRowIndexBuilder::Outcome DbfRowIndexBuilder::build(DbfTable &table, int filter, DbfRowMap *rows,
                                                      TaskProgress *progress)
{
    rows->clear();
    const int count = table.size();
    // With every record shown the deletion marks need not be read at all.
    if (filter == AllRecords) {
        // The progress points of a pass over the records all the same (a stop is
        // answered as at any load).
        for (int r = 0; progress && r < count; r += ProgressInterval) {
            if (!progress->step(r + 1))
                return Outcome::Cancelled;
            if (r > count - ProgressInterval)
                break;
        }
        *rows = DbfRowMap::identity(count);
        return Outcome::Success;
    }
    // The marks read are compared with the file at the end, whatever its times say.
    const quint32 reading = table.readingMark();
    for (int r = 0; r < count; ++r) {
        if (r % ProgressInterval == 0 && progress && !progress->step(r + 1)) {
            rows->clear();
            return Outcome::Cancelled;
        }
        // The marks of a file changed under us are not those of the table opened.
        // The mark is read in place: no copy of the record.
        const char *bytes = (r % ProgressInterval == 0 && !table.verifyFile()) ? nullptr : table.peekRecord(r);
        if (!bytes) {
            rows->clear();
            return Outcome::FileChanged;
        }
        const bool deleted = bytes[0] == '*';
        if (passes(filter, deleted) && !rows->append(r)) {
            rows->clear();
            return Outcome::OutOfMemory;
        }
    }
    if (!table.verifyReadSince(reading)) {
        rows->clear();
        return Outcome::FileChanged;
    }
    return Outcome::Success;
}
