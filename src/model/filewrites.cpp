#include "model/filewrites.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>

#include "model/backupcopy.h"
#include "model/inplacewrite.h"
#include "model/replacedfile.h"

namespace FileWrites
{
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

QString openFailureReason(const QString &path, const QString &fallback)
{
    struct stat target;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            return failureReason(EISDIR);
        if (::access(name.constData(), W_OK) != 0)
            return failureReason(errno);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0)
        return failureReason(errno);
    if (!S_ISDIR(dir.st_mode))
        return failureReason(ENOTDIR);
    // The new content is written beside the file: a folder that takes no new
    // file refuses the save of a file that may be written.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return folderFailureReason(QFile::decodeName(folder), errno);
    return failureReasonOfText(fallback);
}

namespace
{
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

// Whether the regular file open as `fd` is locked by a live process: its flock
// cannot be taken, or a record lock is held. A flock taken here is kept (`keep`:
// the file is about to be removed) or let go at once.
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

// Opens the entry `name` of the folder open as `folderFd` without following a
// link (a pipe of that name must not hold the run); -1 when it does not open.
int openEntry(int folderFd, const QByteArray &name)
{
    return ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Whether the file open as `fd`, the entry `name` of its folder, is a leftover
// (see clearLeftoversAt). With `keepLock` a dead one stays flocked here.
bool deadLeftover(int fd, const QByteArray &name, bool keepLock)
{
    struct stat file;
    return isProgramTemporaryName(name) && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_nlink == 1
           && file.st_uid == ::geteuid() && ::time(nullptr) - file.st_mtime >= LeftoverAgeSeconds
           && !lockHeld(fd, keepLock);
}

// Removes the file `name` of the folder open as `folderFd` when it is a leftover.
bool removeIfLeftover(int folderFd, const QByteArray &name)
{
    const int fd = openEntry(folderFd, name);
    if (fd < 0)
        return false;
    bool dead = deadLeftover(fd, name, true);
    // Still the file looked at: removed while the lock is held here.
    struct stat file;
    struct stat atName;
    dead = dead && ::fstat(fd, &file) == 0 && ::fstatat(folderFd, name.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0
           && atName.st_dev == file.st_dev && atName.st_ino == file.st_ino;
    const bool removed = dead && ::unlinkat(folderFd, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}
} // namespace

int clearLeftoversAt(int folderFd)
{
    // A descriptor of its own for the listing, which the listing closes.
    const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return 0;
    DIR *folder = ::fdopendir(listed);
    if (!folder) {
        ::close(listed);
        return 0;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isProgramTemporaryName(name))
            names.append(name);
    }
    ::closedir(folder);
    int removed = 0;
    for (const QByteArray &name : qAsConst(names))
        removed += removeIfLeftover(folderFd, name) ? 1 : 0;
    return removed;
}

int clearLeftoversIn(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int removed = clearLeftoversAt(fd);
    ::close(fd);
    return removed;
}

bool isLeftover(int folderFd, const QByteArray &name)
{
    const int fd = openEntry(folderFd, name);
    if (fd < 0)
        return false;
    const bool dead = deadLeftover(fd, name, false);
    ::close(fd);
    return dead;
}

bool isHeldTemporary(const QByteArray &path)
{
    const int fd = openEntry(AT_FDCWD, path);
    if (fd < 0)
        return false;
    struct stat file;
    const bool held = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && lockHeld(fd, false);
    ::close(fd);
    return held;
}

void LeftoverSweep::clearIn(const QByteArray &folder)
{
    if (m_cleared.contains(folder))
        return;
    m_cleared.insert(folder);
    clearLeftoversIn(folder);
}

void LeftoverSweep::clearAt(int folderFd, const QByteArray &key)
{
    if (m_cleared.contains(key))
        return;
    m_cleared.insert(key);
    clearLeftoversAt(folderFd);
}

int makeFolderPath(const QString &path)
{
    const QByteArray name = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Each folder from the top down: the first one missing is made, and every one
    // below it.
    for (int end = name.indexOf('/', 1);; end = name.indexOf('/', end + 1)) {
        const QByteArray folder = end < 0 ? name : name.left(end);
        struct stat st;
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return EEXIST;
        } else if (errno != ENOENT) {
            return errno;
        } else if (::mkdir(folder.constData(), 0777) != 0) {
            const int error = errno;
            // Made by another program meanwhile.
            if (error != EEXIST || ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return error;
        }
        if (end < 0)
            return 0;
    }
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

NewFileAt::NewFileAt(const QString &target) : m_target(target) {}

NewFileAt::~NewFileAt()
{
    cancel();
}

bool NewFileAt::fail(Step step, const QString &reason)
{
    cancel();
    m_failedStep = step;
    m_reason = reason;
    return false;
}

bool NewFileAt::open()
{
    cancel();
    m_reason.clear();
    m_failedStep = Step::None;
    m_accessNote.clear();
    m_backupKept.clear();
    m_onlyCopy.clear();
    m_writesInPlace = false;
    m_takesAccess = false;
    const QByteArray name = QFile::encodeName(m_target);
    const QString folder = QFileInfo(m_target).absolutePath();
    struct stat atName;
    const bool present = ::lstat(name.constData(), &atName) == 0;
    // A folder at the name would refuse the rename only after every byte was written.
    if (present && S_ISDIR(atName.st_mode))
        return fail(Step::Open, failureReason(EISDIR));
    const bool replaces = present && S_ISREG(atName.st_mode);
    // A read-only file says it is not to be written, whoever may replace it.
    if (replaces && ::access(name.constData(), W_OK) != 0)
        return fail(Step::Open, failureReason(errno));
    if (m_clearsLeftovers)
        clearLeftoversIn(QFile::encodeName(folder));
    // In place of a file: its owner's alone until it is given that file's access
    // (below), so that nobody opens it meanwhile and reads what is written after.
    m_fd = createTemporaryIn(QFile::encodeName(folder), TemporaryPrefix, &m_temp, replaces ? 0600 : 0666);
    if (m_fd < 0) {
        const int error = errno;
        m_temp.clear();
        return fail(Step::Open, folderFailureReason(folder, error));
    }
    if (!m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(Step::Open, failureReasonOfText(m_file.errorString()));
    // A regular file rewritten keeps its owner and group: a new file that can be
    // given them takes its access and its place; one that cannot leaves the old
    // file in place and gives it the new bytes. A link there is no such file.
    if (!replaces)
        return true;
    if (ReplacedFile::takeOwnerOf(m_fd, atName.st_uid, atName.st_gid)) {
        // The file's owner and access go to the new one at the commit: until then
        // it is its writer's, so that a run killed while it writes leaves a file
        // the writer's next run clears (one of another user it leaves alone).
        struct stat made;
        if (::fstat(m_fd, &made) == 0 && made.st_uid != ::geteuid())
            (void)operations().changeOwner(m_fd, ::geteuid(), ::getegid());
        m_takesAccess = true;
        return true;
    }
    // Only a staging file now, never seen under the name: its owner's alone.
    (void)operations().removeAttribute(m_fd, QByteArrayLiteral("system.posix_acl_access"));
    (void)::fchmod(m_fd, 0600);
    m_inPlace = std::make_unique<ReplacedFile::InPlace>();
    m_writesInPlace = true;
    if (!m_inPlace->open(m_target))
        return fail(Step::Open, m_inPlace->reason());
    return true;
}

bool NewFileAt::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    if (!writeAll(&m_file, QByteArray::fromRawData(data, int(size))))
        return fail(Step::Write, failureReasonOfText(writeFailureReason(m_file)));
    return true;
}

QFileDevice *NewFileAt::device()
{
    return m_fd >= 0 ? &m_file : nullptr;
}

bool NewFileAt::commit()
{
    if (m_fd < 0)
        return false;
    if (m_inPlace)
        return commitInPlace();
    if (m_takesAccess)
        m_accessNote = ReplacedFile::takeAccessOf(m_fd, m_target);
    const QString unsynced = syncFailure(m_file);
    if (!unsynced.isEmpty())
        return fail(Step::Write, failureReasonOfText(unsynced));
    // The new content is complete on the disk; the old file is kept before it is replaced.
    QString kept;
    if (!m_backupWanted.isEmpty() && QFileInfo(m_target).isFile()) {
        QString reason;
        QString note;
        if (!BackupCopy::keep(m_target, m_backupWanted, &kept, &reason, &note))
            return fail(Step::Backup, reason);
        if (!note.isEmpty())
            m_accessNote += (m_accessNote.isEmpty() ? QString() : QStringLiteral(";")) + QObject::tr("备份文件") + note;
    }
    m_file.close();
    const int fd = m_fd;
    m_fd = -1;
    // Held until it has its name: a closed temporary file is no leftover yet.
    const int lock = keepLockOf(fd);
    int error = ::close(fd) == 0 ? 0 : errno;
    // rename() replaces whatever stands at the name, a link as a link.
    if (error == 0 && operations().rename(m_temp, QFile::encodeName(m_target)) != 0)
        error = errno;
    if (lock >= 0)
        ::close(lock);
    if (error != 0) {
        // The old file is still in place: the second name of it just made is not needed.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return fail(Step::Commit, failureReason(error));
    }
    m_temp.clear();
    m_backupKept = kept;
    return true;
}

bool NewFileAt::commitInPlace()
{
    if (!m_file.flush())
        return fail(Step::Write, failureReasonOfText(writeFailureReason(m_file)));
    const qint64 size = m_file.size();
    QString kept;
    if (!m_inPlace->write(m_fd, size, m_backupWanted, &kept)) {
        m_onlyCopy = m_inPlace->onlyCopy();
        const Step step = m_inPlace->failedAtCopy() ? Step::Backup : Step::Commit;
        return fail(step, m_inPlace->reason());
    }
    if (!m_inPlace->copyAccessNote().isEmpty() && !m_backupWanted.isEmpty())
        m_accessNote = QObject::tr("备份文件") + m_inPlace->copyAccessNote();
    m_backupKept = kept;
    cancel();
    return true;
}

void NewFileAt::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
    m_inPlace.reset();
}
} // namespace FileWrites
