#include "model/backupcopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include "model/replacedfile.h"
#include "model/writeprimitives.h"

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

// Writes the content of the file open as `from` (from its start) into the open
// file `out`, gives it the access of the file at `of` and brings it to the disk:
// 0 or the error number.
int fill(int from, int out, const QString &of, QString *accessNote)
{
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
    return error;
}

// Brings the new name `path` to the disk (its folder synced): 0 or the error number.
// A folder this user may write but not read (a drop folder) does not open: the
// whole file system the name is on is synced instead.
int syncFolderOf(const QByteArray &path)
{
    int folder = ::open(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool wholeFileSystem = folder < 0 && (errno == EACCES || errno == EPERM);
    if (wholeFileSystem)
        folder = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder < 0)
        return errno;
    const FileWrites::Operations &operations = FileWrites::operations();
    int error = 0;
    if ((wholeFileSystem ? operations.syncFileSystem(folder) : operations.sync(folder)) != 0 && errno != EINVAL
        && errno != EROFS)
        error = errno;
    ::close(folder);
    return error;
}

// A copy made straight under the name `to` (never over a file standing there),
// where a file system can give a finished file a name neither by a rename that
// replaces nothing nor by a second name; 0 or the error number. A copy that
// failed is removed.
int copyStraightInto(int from, const QByteArray &to, const QString &of, QString *accessNote, const Named &named)
{
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    int error = fill(from, out, of, accessNote);
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0 && named)
        error = named(QFile::decodeName(to));
    if (error == 0)
        error = syncFolderOf(to);
    if (error != 0)
        ::unlink(to.constData());
    return error;
}

// Said by nameUnlessTaken where the file system has neither way.
constexpr int kNoWayToName = -1;

// Gives the finished file `temp` the name `name` where nothing stands at it, in
// one step (a rename that replaces nothing, else a second name and the first one
// gone): 0; EEXIST when something stands there; kNoWayToName where the file
// system can do neither; else the error number.
int nameUnlessTaken(const QByteArray &temp, const QByteArray &name)
{
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // A file system that knows no such rename says EINVAL.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (FileWrites::operations().link(temp, name) != 0) {
        const int error = errno;
        return noSecondNameHere(error) ? kNoWayToName : error;
    }
    ::unlink(temp.constData());
    return 0;
}

// Copies the file open as `from` to the first free name of `wanted` from its
// `first` on, with the access of the file at `of`. The copy is written under a
// temporary name of the program's (locked while it is written: a run killed
// meanwhile leaves a file the next write in that folder clears) and gets its name
// only once it is whole on the disk, so that no file of a backup's name ever
// holds part of the content. 0 with the name in *made, else the error number
// (EEXIST: every name taken).
int copyFrom(int from, const QString &of, const QString &wanted, int first, QString *made, QString *accessNote,
             const Named &named = {})
{
    QByteArray temp;
    const int out = FileWrites::createTemporaryIn(QFile::encodeName(QFileInfo(wanted).absolutePath()),
                                                  FileWrites::TemporaryPrefix, &temp, 0600);
    if (out < 0)
        return errno;
    int error = fill(from, out, of, accessNote);
    // Held until it has its name: a closed copy is no leftover yet.
    const int lock = error == 0 ? FileWrites::keepLockOf(out) : -1;
    if (::close(out) != 0 && error == 0)
        error = errno;
    bool isNamed = false;
    bool noWay = false;
    int n = first;
    for (; error == 0 && n <= MaxPerSecond; ++n) {
        const QByteArray name = QFile::encodeName(candidate(wanted, n));
        const int result = nameUnlessTaken(temp, name);
        if (result == EEXIST)
            continue;
        if (result == kNoWayToName) {
            noWay = true;
        } else if (result != 0) {
            error = result;
        } else {
            isNamed = true;
            if (named)
                error = named(candidate(wanted, n));
            if (error == 0)
                error = syncFolderOf(name);
            if (error == 0)
                *made = candidate(wanted, n);
            else
                ::unlink(name.constData());
        }
        break;
    }
    if (!isNamed)
        ::unlink(temp.constData());
    if (lock >= 0)
        ::close(lock);
    if (error == 0 && noWay) {
        for (; n <= MaxPerSecond; ++n) {
            const QString name = candidate(wanted, n);
            const int straight = copyStraightInto(from, QFile::encodeName(name), of, accessNote, named);
            if (straight == 0)
                *made = name;
            if (straight != EEXIST)
                return straight;
        }
        return EEXIST;
    }
    if (error == 0 && !isNamed)
        return EEXIST;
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

int copy(int from, const QString &of, const QString &wanted, QString *made, QString *accessNote, const Named &named)
{
    return copyFrom(from, of, wanted, 1, made, accessNote, named);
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
        // No second name possible here (a file system without hard links): a copy,
        // under the first free name from this one on.
        const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return failed(FileWrites::failureReason(errno));
        const int copyError = copyFrom(in, path, wanted, n, kept, accessNote);
        ::close(in);
        if (copyError == 0)
            return true;
        return failed(copyError == EEXIST ? allNamesTaken() : FileWrites::failureReason(copyError));
    }
    return failed(allNamesTaken());
}
} // namespace BackupCopy
