#include "model/inplacewrite.h"

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/backupcopy.h"
#include "model/writeprimitives.h"

namespace ReplacedFile
{
namespace
{
// Writes the first `size` bytes of the file open as `from` over the start of the
// file open as `to`, cuts it to that length and syncs it: 0, or the error number
// of the step that failed.
int overwrite(int from, int to, qint64 size)
{
    const FileWrites::Operations &operations = FileWrites::operations();
    QByteArray buffer(int(qMin<qint64>(qMax<qint64>(size, 1), 1 << 20)), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(qMin<qint64>(buffer.size(), size - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // The source ended early: it cannot be what was written to it.
        if (got == 0)
            return EIO;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                operations.writeAt(to, buffer.constData() + done, size_t(got - done), off_t(at + done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return written < 0 ? errno : ENOSPC;
            done += written;
        }
        at += got;
    }
    if (::ftruncate(to, off_t(size)) != 0)
        return errno;
    if (operations.sync(to) != 0)
        return errno;
    return 0;
}
} // namespace

InPlace::~InPlace()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InPlace::fail(const QString &reason)
{
    m_reason = reason;
    return false;
}

bool InPlace::open(const QString &target)
{
    m_target = target;
    m_reason.clear();
    m_onlyCopy.clear();
    m_copyAccessNote.clear();
    m_failedAtCopy = false;
    if (m_fd >= 0)
        ::close(m_fd);
    // Read too: its content is copied before it is written.
    m_fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A link, which is never followed: put at the name since the file was seen there.
    if (m_fd < 0 && errno == ELOOP)
        return fail(QObject::tr("文件已被其他程序替换"));
    if (m_fd < 0)
        return fail(FileWrites::failureReason(errno));
    struct stat opened;
    if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return fail(QObject::tr("文件已被其他程序替换"));
    }
    return true;
}

bool InPlace::stillAtName() const
{
    struct stat opened;
    struct stat atName;
    return m_fd >= 0 && ::fstat(m_fd, &opened) == 0 && ::lstat(QFile::encodeName(m_target).constData(), &atName) == 0
           && atName.st_dev == opened.st_dev && atName.st_ino == opened.st_ino;
}

bool InPlace::write(int source, qint64 size, const QString &backupWanted, QString *kept)
{
    m_failedAtCopy = false;
    // The file opened is still the one at the name: one put there meanwhile by
    // another program is not written into.
    if (!stillAtName())
        return fail(QObject::tr("文件已被其他程序替换"));
    // Held from its copy to its last byte: a second run writing the same file in
    // place waits its turn rather than mixing its bytes in (a file system without
    // record locks has none to hold).
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES))
        return fail(QObject::tr("文件正在被其他程序写入"));
    const QString wanted =
        backupWanted.isEmpty() ? BackupCopy::pathFor(m_target, QDateTime::currentDateTime()) : backupWanted;
    QString copy;
    if (const int error = BackupCopy::copy(m_fd, m_target, wanted, &copy, &m_copyAccessNote)) {
        m_failedAtCopy = true;
        return fail(error == EEXIST ? BackupCopy::allNamesTaken() : FileWrites::failureReason(error));
    }

    const int error = overwrite(source, m_fd, size);
    // Another program put a file at the name while the bytes went in (no lock
    // binds it): they are not where the user will look for them, and the save is
    // not done.
    const bool replaced = error == 0 && !stillAtName();
    if (error == 0 && !replaced) {
        if (backupWanted.isEmpty())
            ::unlink(QFile::encodeName(copy).constData());
        else
            *kept = copy;
        return true;
    }
    const QString cause = replaced ? QObject::tr("文件已被其他程序替换") : FileWrites::failureReason(error);
    // The old content goes back from its copy, which then goes too.
    // All the copy holds: the file may have grown between its look above and its copy.
    const int from = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat copied;
    const bool restored =
        from >= 0 && ::fstat(from, &copied) == 0 && overwrite(from, m_fd, qint64(copied.st_size)) == 0;
    if (from >= 0)
        ::close(from);
    if (restored) {
        ::unlink(QFile::encodeName(copy).constData());
        return fail(cause);
    }
    m_onlyCopy = copy;
    return fail(cause
                + QObject::tr(",原文件已被部分改写,改写前的完整内容保存在%1").arg(QDir::toNativeSeparators(copy)));
}
} // namespace ReplacedFile
