#include "model/filewrites.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

namespace FileWrites
{
bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = device->write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    if (auto *file = qobject_cast<QFileDevice *>(device))
        return file->flush();
    return true;
}

QString writeFailureReason(QFileDevice &file)
{
    // What a device says that has no reason to give.
    const QString unknown = QFile().errorString();
    if (file.errorString() == unknown && file.isOpen()) {
        file.unsetError();
        if (file.flush() || file.errorString() == unknown)
            return QStringLiteral("磁盘空间可能已满");
    }
    return file.errorString();
}

QString syncFailure(QFileDevice &file)
{
    if (!file.flush())
        return writeFailureReason(file);
    if (::fsync(file.handle()) != 0)
        return errnoText(errno);
    return QString();
}

bool syncFile(const QByteArray &path, int *error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    *error = synced ? 0 : errno;
    ::close(fd);
    return synced;
}

QString errnoText(int error)
{
    return qt_error_string(error);
}
} // namespace FileWrites
