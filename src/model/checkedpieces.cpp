#include "model/checkedpieces.h"

#include <cerrno>
#include <unistd.h>

// Reads `size` bytes at `offset` of the open file into `to` as the file holds them
// now, past any buffer of the QFile; how many it read (fewer at its end), -1 on
// an error.
qint64 readNowInto(const QFile &file, qint64 offset, char *to, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(file.handle(), to + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// `size` bytes at `offset` of the open file as the file holds them now (fewer at
// its end, none on an error).
QByteArray readNow(const QFile &file, qint64 offset, qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    const qint64 done = readNowInto(file, offset, bytes.data(), size);
    bytes.resize(int(qMax<qint64>(0, done)));
    return bytes;
}

// The checksum of a piece of a file as read; 0 stands for a piece not read yet.
quint64 pieceChecksum(const char *bytes, qint64 size)
{
    return qMax<quint64>(1, FileChecksum::of(bytes, size).value());
}
