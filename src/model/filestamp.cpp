#include "model/filestamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    // In UTC: read in local time it took longer than reading a block of records.
    stamp.modified = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

FileStamp FileStamp::withContentOf(const QString &path)
{
    FileStamp stamp = of(path);
    FileChecksum read;
    if (stamp.exists && FileChecksum::ofFile(path, &read))
        stamp.setContent(read);
    return stamp;
}

void FileStamp::setContent(const FileChecksum &read)
{
    contentKnown = exists && read.size() == size;
    content = contentKnown ? read : FileChecksum();
}

bool FileStamp::sameButChangeTime(const FileStamp &now) const
{
    return exists == now.exists && size == now.size && modified == now.modified && device == now.device
           && inode == now.inode;
}

FileStamp::Comparison FileStamp::compare(const FileStamp &now, const QString &path, TaskProgress *progress)
{
    if (*this == now)
        return Comparison::Same;
    if (!exists || !contentKnown || !sameButChangeTime(now))
        return Comparison::Changed;
    FileChecksum read;
    bool stopped = false;
    if (!FileChecksum::ofFile(path, &read, progress, &stopped)) {
        if (stopped)
            return Comparison::Stopped;
        // Not read (its read permission taken away, say): the new change time is
        // all that is known, unless the stamp moved meanwhile.
        return of(path) == now ? Comparison::Unreadable : Comparison::Changed;
    }
    // A write while the file was read shows in its stamp.
    if (read != content || of(path) != now)
        return Comparison::Changed;
    changedNs = now.changedNs;
    return Comparison::Same;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    return sameButChangeTime(other) && changedNs == other.changedNs;
}
