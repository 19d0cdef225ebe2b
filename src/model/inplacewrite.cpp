#include "model/inplacewrite.h"

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/backupcopy.h"
#include "model/filechecksum.h"
#include "model/unfinishedwrite.h"
#include "model/writeprimitives.h"

namespace ReplacedFile
{
namespace
{
// Writes the first `size` bytes of the file open as `from` over the start of the
// file open as `to`, cuts it to that length and syncs it: 0, or the error number
// of the step that failed. *allWritten (optional) tells whether every byte went
// in and the file was cut, whatever its sync gave.
int overwrite(int from, int to, qint64 size, bool *allWritten = nullptr)
{
    const FileWrites::Operations &operations = FileWrites::operations();
    if (allWritten)
        *allWritten = false;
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
    if (allWritten)
        *allWritten = true;
    if (operations.sync(to) != 0)
        return errno;
    return 0;
}

// The checksum of the first `size` bytes of the file open as `fd`: 0, or the
// error number of the read that failed.
int checksumOf(int fd, qint64 size, FileChecksum *sum)
{
    QByteArray buffer(int(qMin<qint64>(qMax<qint64>(size, 1), 1 << 20)), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(qMin<qint64>(buffer.size(), size - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        sum->add(buffer.constData(), got);
        at += got;
    }
    return 0;
}

// A write lock of the whole open file, its open file's own: false when another
// holds one (a file system without record locks has none to hold).
bool lockWhole(int fd, short type = F_WRLCK)
{
    struct flock whole = FileWrites::wholeFile(type);
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

QString replacedText()
{
    return QObject::tr("文件已被其他程序替换");
}

QString writtenByAnotherText()
{
    return QObject::tr("文件正在被其他程序写入");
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
    m_leftUnfinished = false;
    if (m_fd >= 0)
        ::close(m_fd);
    // Read too: its content is copied before it is written.
    m_fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A link, which is never followed: put at the name since the file was seen there.
    if (m_fd < 0 && errno == ELOOP)
        return fail(replacedText());
    if (m_fd < 0)
        return fail(FileWrites::failureReason(errno));
    struct stat opened;
    if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return fail(replacedText());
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

bool InPlace::write(int source, qint64 size, const QString &backupWanted, QString *kept, const QByteArray &staging,
                    const FileChecksum *written)
{
    m_failedAtCopy = false;
    m_leftUnfinished = false;
    m_onlyCopy.clear();
    // The file opened is still the one at the name: one put there meanwhile by
    // another program is not written into.
    if (!stillAtName())
        return fail(replacedText());
    // Held from its copy to its last byte: a second run writing the same file in
    // place waits its turn rather than mixing its bytes in.
    if (!lockWhole(m_fd))
        return fail(writtenByAnotherText());
    // Nothing of the file is touched before its mark is made and its copy is on
    // the disk: until then a failure leaves it as it was.
    m_failedAtCopy = true;
    FileChecksum sum;
    struct stat opened;
    if (written && written->size() == size)
        sum = *written;
    else if (const int error = checksumOf(source, size, &sum))
        return fail(FileWrites::failureReason(error));
    UnfinishedWrite::Writer mark;
    if (::fstat(m_fd, &opened) != 0 || !mark.begin(m_target, opened, staging, size, sum.value()))
        return fail(FileWrites::folderFailureReason(QFileInfo(m_target).absolutePath(), errno));
    const bool keep = !backupWanted.isEmpty();
    const QString wanted = keep ? backupWanted : BackupCopy::pathFor(m_target, QDateTime::currentDateTime());
    QString copy;
    const int copyError =
        BackupCopy::copy(m_fd, m_target, wanted, &copy, &m_copyAccessNote, [&](const QString &name) {
            struct stat copied;
            if (::stat(QFile::encodeName(name).constData(), &copied) != 0)
                return errno;
            return mark.noteCopy(name, qint64(copied.st_size), keep);
        });
    if (copyError != 0) {
        mark.remove();
        return fail(copyError == EEXIST ? BackupCopy::allNamesTaken() : FileWrites::failureReason(copyError));
    }
    m_failedAtCopy = false;

    const int error = overwrite(source, m_fd, size);
    // Another program put a file at the name while the bytes went in (no lock
    // binds it): they are not where the user will look for them, and the save is
    // not done.
    const bool replaced = error == 0 && !stillAtName();
    if (error == 0 && !replaced) {
        mark.noteDone();
        if (keep)
            *kept = copy;
        else
            ::unlink(QFile::encodeName(copy).constData());
        mark.remove();
        return true;
    }
    const QString cause = replaced ? replacedText() : FileWrites::failureReason(error);
    // The old content goes back from its copy, which then goes too.
    // All the copy holds: the file may have grown between its look above and its copy.
    const int from = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat copied;
    bool allWritten = false;
    const bool restored = from >= 0 && ::fstat(from, &copied) == 0
                          && overwrite(from, m_fd, qint64(copied.st_size), &allWritten) == 0;
    if (from >= 0)
        ::close(from);
    if (restored) {
        ::unlink(QFile::encodeName(copy).constData());
        mark.remove();
        return fail(cause);
    }
    const QString copyName = QDir::toNativeSeparators(copy);
    mark.noteKept();
    if (allWritten) {
        // The file holds its old bytes again, as far as the system tells: only
        // the disk did not confirm them. The copy stays, on the disk.
        mark.noteDone();
        mark.remove();
        return fail(cause + QObject::tr(",原文件已写回改写前的内容,但未能确认其已写入磁盘,改写前的完整内容另保存在%1")
                                .arg(copyName));
    }
    // Neither content: the mark stays, and with it the copy and the new content,
    // for the next open of the file to put one of them back.
    mark.leave();
    m_leftUnfinished = true;
    m_onlyCopy = copy;
    return fail(cause + QObject::tr(",原文件已被部分改写,改写前的完整内容保存在%1").arg(copyName));
}

bool putBack(const UnfinishedWrite::Found &found, bool newContent, QString *reason)
{
    auto failed = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QString source = newContent ? found.newContentPath : found.copyPath;
    if (found.state != UnfinishedWrite::State::Unfinished || source.isEmpty())
        return failed(FileWrites::failureReason(ENOENT));
    // Descriptors closed on every way out.
    struct Held
    {
        int mark = -1;
        int file = -1;
        int from = -1;
        ~Held()
        {
            for (const int fd : {mark, file, from}) {
                if (fd >= 0)
                    ::close(fd);
            }
        }
    } held;
    // The mark is held again, by this writer: no other run puts a content back meanwhile.
    const QByteArray markPath = QFile::encodeName(found.markPath);
    held.mark = ::open(markPath.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool markWritable = held.mark >= 0;
    if (!markWritable)
        held.mark = ::open(markPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (held.mark < 0 || ::fstat(held.mark, &status) != 0 || quint64(status.st_dev) != found.markDevice
        || quint64(status.st_ino) != found.markInode || ::flock(held.mark, LOCK_EX | LOCK_NB) != 0
        || !lockWhole(held.mark, markWritable ? F_WRLCK : F_RDLCK))
        return failed(UnfinishedWrite::busyText());
    held.file = ::open(QFile::encodeName(found.target).constData(),
                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (held.file < 0)
        return failed(errno == ELOOP ? replacedText() : FileWrites::failureReason(errno));
    if (::fstat(held.file, &status) != 0 || !S_ISREG(status.st_mode) || quint64(status.st_dev) != found.mark.device
        || quint64(status.st_ino) != found.mark.inode)
        return failed(replacedText());
    if (!lockWhole(held.file))
        return failed(writtenByAnotherText());
    held.from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held.from < 0 || ::fstat(held.from, &status) != 0)
        return failed(FileWrites::failureReason(errno));
    if (const int error = overwrite(held.from, held.file, qint64(status.st_size)))
        return failed(FileWrites::failureReason(error));
    // Whole again: what only the mark kept goes, the mark last.
    UnfinishedWrite::removeNewContent(QFileInfo(found.target).absolutePath(), found.mark.staging, found.markOwner);
    if (!found.mark.copyKept && !found.copyPath.isEmpty())
        ::unlink(QFile::encodeName(found.copyPath).constData());
    ::unlink(markPath.constData());
    return true;
}
} // namespace ReplacedFile
