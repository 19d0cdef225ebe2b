#ifndef FILESTAMP_H
#define FILESTAMP_H

#include <QDateTime>
#include <QString>

// What tells whether another program changed a file: which file stands at the path
// (device and inode), its size, modification time and change time (symbolic links
// followed), taken when the file is loaded and compared before it is overwritten.
// A file replaced by another of the same size and modification time (copied with
// its time kept, then moved over) is another inode; a file rewritten in place with
// its modification time put back has a new change time.
struct FileStamp
{
    // A regular file stands at the path (a folder or nothing: false, and no more is known).
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
    quint64 device = 0;
    quint64 inode = 0;
    // Change time of the inode, in nanoseconds since the epoch.
    qint64 changedNs = 0;

    static FileStamp of(const QString &path);

    // Equal: the same file, unchanged as far as the stamps tell.
    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

#endif // FILESTAMP_H
