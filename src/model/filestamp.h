#ifndef FILESTAMP_H
#define FILESTAMP_H

#include <QDateTime>
#include <QString>

#include "model/filechecksum.h"

class TaskProgress;

// What tells whether another program changed a file: which file stands at the path
// (device and inode), its size, modification time and change time (symbolic links
// followed), taken when the file is loaded and compared before it is overwritten.
// A file replaced by another of the same size and modification time (copied with
// its time kept, then moved over) is another inode; a file rewritten in place with
// its modification time put back has a new change time.
//
// A new change time alone is no proof of a change: changing the file's
// permissions or owner, or a hard link a backup tool adds, moves it too. So a
// stamp keeps the checksum of the bytes read after it was taken, and compare()
// reads the file again to tell those apart.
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
    // The checksum of the file's bytes as they were read (see setContent); not
    // known when the whole file was not read.
    bool contentKnown = false;
    FileChecksum content;

    static FileStamp of(const QString &path);
    // The stamp of the file with the checksum of its bytes read now (for files small
    // enough to read twice, such as a layout file before its section is read).
    static FileStamp withContentOf(const QString &path);

    // Keeps the checksum of the file's bytes read after the stamp was taken; taken
    // only when they are as many as the stamp saw (the whole file).
    void setContent(const FileChecksum &read);
    // The same file, with the same size and modification time: at most its change
    // time differs.
    bool sameButChangeTime(const FileStamp &now) const;

    enum class Comparison {
        Same,
        Changed,
        // A progress point answered stop while the file was read.
        Stopped,
        // Only the change time differs and the file cannot be read to tell whether
        // its bytes did (its attributes, such as the permissions, changed): not
        // known to be changed, nor the same.
        Unreadable,
    };
    // Compares the stamp with `now`, the stamp of `path` taken now. Another size,
    // modification time, device or inode: Changed. Only another change time: the
    // file is read again and its checksum compared with the one kept (Changed
    // without one, Unreadable when it does not open or read); when the bytes are the
    // same, the stamp takes the new change time, so the next comparison needs no
    // read. The read steps `progress` (optional) with the bytes read so far.
    Comparison compare(const FileStamp &now, const QString &path, TaskProgress *progress = nullptr);

    // Equal: the same file, unchanged as far as the stamps tell (the checksums are
    // not compared).
    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

#endif // FILESTAMP_H
