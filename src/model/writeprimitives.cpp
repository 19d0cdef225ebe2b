#include "model/writeprimitives.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

namespace FileWrites
{
namespace
{
Operations &current()
{
    static Operations inForce = Operations::system();
    return inForce;
}
} // namespace

Operations Operations::system()
{
    Operations operations;
    operations.sync = [](int fd) { return ::fsync(fd); };
    operations.syncFileSystem = [](int fd) { return ::syncfs(fd); };
    operations.link = [](const QByteArray &from, const QByteArray &to) {
        return ::link(from.constData(), to.constData());
    };
    operations.rename = [](const QByteArray &from, const QByteArray &to) {
        return ::rename(from.constData(), to.constData());
    };
    operations.setAttribute = [](int fd, const QByteArray &name, const QByteArray &value) {
        return ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
    };
    operations.removeAttribute = [](int fd, const QByteArray &name) { return ::fremovexattr(fd, name.constData()); };
    operations.changeOwner = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
    operations.writeAt = [](int fd, const char *data, size_t size, off_t offset) {
        return ::pwrite(fd, data, size, offset);
    };
    return operations;
}

const Operations &operations()
{
    return current();
}

ScopedOperations::ScopedOperations(Operations operations) : m_saved(current())
{
    current() = std::move(operations);
}

ScopedOperations::~ScopedOperations()
{
    current() = std::move(m_saved);
}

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

int writeAllTo(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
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
    if (operations().sync(file.handle()) != 0)
        return errnoText(errno);
    return QString();
}

QString errnoText(int error)
{
    return qt_error_string(error);
}

namespace
{
// The causes said in words of their own; every other error number keeps the
// system's text.
const int kKnownErrors[] = {ENOSPC, EDQUOT, EROFS,   EACCES, EPERM, EISDIR,    ENAMETOOLONG,
                            EFBIG,  ENOENT, ENOTDIR, EEXIST, EIO,   EOPNOTSUPP};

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
    case EEXIST:
        return QObject::tr("同名文件已存在");
    case EIO:
        return QObject::tr("磁盘读写错误");
    // A file system that keeps no access control lists or extended attributes
    // (ENOTSUP is the same number here).
    case EOPNOTSUPP:
        return QObject::tr("文件系统不支持该操作");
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

QString folderFailureReason(const QString &folder, int error)
{
    if (error == EACCES || error == EPERM)
        return QObject::tr("无权限在所在文件夹%1中创建文件").arg(QDir::toNativeSeparators(folder));
    return failureReason(error);
}

QString notRegularFileReason(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QObject::tr("文件名处是一个管道文件,不是普通文件");
    if (S_ISSOCK(mode))
        return QObject::tr("文件名处是一个套接字文件,不是普通文件");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QObject::tr("文件名处是一个设备文件,不是普通文件");
    return QObject::tr("文件名处不是普通文件");
}

QString notRegularFileAt(const QByteArray &path)
{
    struct stat atName;
    if (::lstat(path.constData(), &atName) != 0)
        return QString();
    if (S_ISLNK(atName.st_mode) && ::stat(path.constData(), &atName) != 0)
        return QString();
    if (S_ISREG(atName.st_mode) || S_ISDIR(atName.st_mode))
        return QString();
    return notRegularFileReason(atName.st_mode);
}

QString failureReasonOfText(const QString &systemText)
{
    for (const int error : kKnownErrors) {
        if (systemText == errnoText(error))
            return knownReason(error);
    }
    return systemText;
}

struct flock wholeFile(short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

int createLockedAt(int folderFd, const QByteArray &name, mode_t mode)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        // Held while it is written, by both kinds of lock a run may look for:
        // a file system without locks leaves it unlocked, and then no other run
        // can take its lock either.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        struct flock record = wholeFile(F_WRLCK);
        (void)::fcntl(fd, F_OFD_SETLK, &record);
    }
    return fd;
}

int createTemporaryAt(int folderFd, const QByteArray &prefix, QByteArray *tempName, mode_t mode)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Short and hidden: it fits where the target's own name barely does, and no
        // listing of the folder shows it while it lives.
        *tempName = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = createLockedAt(folderFd, *tempName, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int createTemporaryIn(const QByteArray &folder, const QByteArray &prefix, QByteArray *tempPath, mode_t mode)
{
    return createTemporaryAt(AT_FDCWD, folder + '/' + prefix, tempPath, mode);
}

int keepLockOf(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

namespace
{
// QByteArray::number(quint32, 16): one to eight digits, no leading zero.
bool isHexNumber(const QByteArray &number)
{
    if (number.isEmpty() || number.size() > 8 || (number.size() > 1 && number.startsWith('0')))
        return false;
    for (const char c : number) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isTemporaryBytes(const QByteArray &bytes, const QByteArray &prefix)
{
    return bytes.startsWith(prefix) && isHexNumber(bytes.mid(prefix.size()));
}

// The prefix an earlier version's settings writer gave its temporary files.
constexpr char kEarlierSettingsPrefix[] = ".tavrello-settings-";

// What a QSettings writing the file `name` makes beside it: "name.lock", and a
// save file "name.XXXXXX" where the file system makes no unnamed one.
bool isSettingsCompanion(const QByteArray &bytes)
{
    const int dot = bytes.lastIndexOf('.');
    if (dot <= 0
        || !(isTemporaryBytes(bytes.left(dot), TemporaryPrefix)
             || isTemporaryBytes(bytes.left(dot), kEarlierSettingsPrefix)))
        return false;
    const QByteArray suffix = bytes.mid(dot + 1);
    if (suffix == "lock")
        return true;
    if (suffix.size() != 6)
        return false;
    for (const char c : suffix) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Whether another open file of the regular file open as `fd` holds a record lock
// of it (fcntl or lockf of any process, this one too; an open file's own lock,
// F_OFD_SETLK): a lock of ours that would conflict with it is asked for.
bool recordLocked(int fd)
{
    struct flock probe = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0)
        return probe.l_type != F_UNLCK;
    // A kernel without open-file locks: the locks of other processes.
    probe = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &probe) == 0)
        return probe.l_type != F_UNLCK;
    // No locks on this file system: not known to be free.
    return errno != ENOLCK && errno != EINVAL;
}
} // namespace

bool lockHeld(int fd, bool keep)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK: held; any other error (no locks on this file system): not
        // known to be free, so held as far as a clearing is concerned.
        return true;
    }
    const bool held = recordLocked(fd);
    if (held || !keep)
        (void)::flock(fd, LOCK_UN);
    return held;
}

bool lockListed(dev_t device, ino_t inode)
{
    // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the file as
    // major:minor (hex) and inode; a waiting lock ("1: -> FLOCK ...") counts too.
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        return true;
    const QByteArray wanted = QByteArray::number(quint64(major(device)), 16).rightJustified(2, '0') + ':'
                              + QByteArray::number(quint64(minor(device)), 16).rightJustified(2, '0') + ':'
                              + QByteArray::number(quint64(inode));
    const QList<QByteArray> lines = list.readAll().split('\n');
    for (const QByteArray &line : lines) {
        for (const QByteArray &field : line.simplified().split(' ')) {
            if (field == wanted)
                return true;
        }
    }
    return list.error() != QFileDevice::NoError;
}

bool isTemporaryName(const QString &name, const QByteArray &prefix)
{
    return isTemporaryBytes(QFile::encodeName(name), prefix);
}

bool isProgramTemporaryName(const QByteArray &name)
{
    return isTemporaryBytes(name, TemporaryPrefix) || isTemporaryBytes(name, MarkerTemporaryPrefix)
           || isTemporaryBytes(name, kEarlierSettingsPrefix) || isSettingsCompanion(name);
}
} // namespace FileWrites
