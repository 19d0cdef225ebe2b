#ifndef FILESTAMP_H
#define FILESTAMP_H

#include <QDateTime>
#include <QString>

// What tells whether another program changed a file: its size and modification
// time (symbolic links followed), taken when the file is loaded and compared
// before it is overwritten.
struct FileStamp
{
    // A regular file stands at the path (a folder or nothing: false, and no more is known).
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;

    static FileStamp of(const QString &path);

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

#endif // FILESTAMP_H
