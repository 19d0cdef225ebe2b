#include "model/filewrites.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QObject>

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

namespace
{
// The causes said in words of their own; every other error number keeps the
// system's text.
const int kKnownErrors[] = {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EISDIR, ENAMETOOLONG, EFBIG, ENOENT, ENOTDIR};

QString knownReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QObject::tr("磁盘空间已满");
    case EROFS:
        return QObject::tr("文件系统只读");
    case EACCES:
    case EPERM:
        return QObject::tr("无权限修改");
    case EISDIR:
        return QObject::tr("文件名处是一个同名文件夹");
    case ENAMETOOLONG:
        return QObject::tr("文件名过长");
    case EFBIG:
        return QObject::tr("文件超过系统允许的大小");
    case ENOENT:
    case ENOTDIR:
        return QObject::tr("所在文件夹不存在");
    default:
        return QString();
    }
}
} // namespace

QString failureReason(int error)
{
    const QString known = knownReason(error);
    return known.isEmpty() ? errnoText(error) : known;
}

QString failureReasonOfText(const QString &systemText)
{
    for (const int error : kKnownErrors) {
        if (systemText == errnoText(error))
            return knownReason(error);
    }
    return systemText;
}
} // namespace FileWrites
