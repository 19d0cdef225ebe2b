#include "model/backupcopy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include "model/filewrites.h"
#include "model/replacedfile.h"

namespace BackupCopy
{
namespace
{
// A hard link refused because the file system or the file cannot have a second
// name here, not because of the folder or the disk: a copy is tried instead.
bool noSecondNameHere(int linkError)
{
    switch (linkError) {
    case EPERM: // a file system without hard links, or links to others' files refused
    case EXDEV:
    case EMLINK:
    case EOPNOTSUPP:
    case ENOSYS:
        return true;
    default:
        return false;
    }
}

// Copies the file open as `from` into the new file `to`, made here; 0 or the
// error number. A copy that failed is removed.
int copyInto(int from, const QByteArray &to, const QString &of, QString *accessNote)
{
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    int error = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        error = FileWrites::writeAllTo(out, buffer.constData(), got);
        if (error != 0)
            break;
        at += got;
    }
    if (error == 0) {
        *accessNote = ReplacedFile::takeAccessOf(out, of);
        if (FileWrites::operations().sync(out) != 0)
            error = errno;
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    // Its name on the disk too.
    if (error == 0) {
        const int folder =
            ::open(QFile::encodeName(QFileInfo(QFile::decodeName(to)).absolutePath()).constData(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            if (FileWrites::operations().sync(folder) != 0 && errno != EINVAL && errno != EROFS)
                error = errno;
            ::close(folder);
        }
    }
    if (error != 0)
        ::unlink(to.constData());
    return error;
}
} // namespace

QString pathFor(const QString &path, const QDateTime &when)
{
    return path + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".BAK");
}

QString candidate(const QString &wanted, int n)
{
    if (n <= 1)
        return wanted;
    const QString counter = QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
    const QString suffix = QStringLiteral(".BAK");
    if (wanted.endsWith(suffix))
        return wanted.left(wanted.size() - suffix.size()) + counter + suffix;
    return wanted + counter;
}

QString allNamesTaken()
{
    return QObject::tr("同一秒内的备份文件名均已被占用");
}

int copy(int from, const QString &of, const QString &wanted, QString *made, QString *accessNote)
{
    for (int n = 1; n <= MaxPerSecond; ++n) {
        const QString name = candidate(wanted, n);
        const int error = copyInto(from, QFile::encodeName(name), of, accessNote);
        if (error == 0) {
            *made = name;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

bool keep(const QString &path, const QString &wanted, QString *kept, QString *errorText, QString *accessNote)
{
    const QByteArray from = QFile::encodeName(path);
    auto failed = [errorText](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    for (int n = 1; n <= MaxPerSecond; ++n) {
        const QString backup = candidate(wanted, n);
        if (FileWrites::operations().link(from, QFile::encodeName(backup)) == 0) {
            *kept = backup;
            return true;
        }
        const int linkError = errno;
        if (linkError == EEXIST)
            continue;
        // The name cannot be made at all (too long, a full disk, no right to the
        // folder): a copy would fail alike, with a vaguer text.
        if (!noSecondNameHere(linkError))
            return failed(FileWrites::failureReason(linkError));
        // No second name possible here (a file system without hard links): a copy.
        const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return failed(FileWrites::failureReason(errno));
        const int copyError = copyInto(in, QFile::encodeName(backup), path, accessNote);
        ::close(in);
        if (copyError == 0) {
            *kept = backup;
            return true;
        }
        if (copyError != EEXIST)
            return failed(FileWrites::failureReason(copyError));
    }
    return failed(allNamesTaken());
}
} // namespace BackupCopy
