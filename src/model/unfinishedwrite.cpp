#include "model/unfinishedwrite.h"

#include <cerrno>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QVector>

#include <fcntl.h>
#include <sys/stat.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "model/filechecksum.h"
#include "model/writeprimitives.h"

namespace UnfinishedWrite
{
namespace
{
const char kFirstLine[] = "tavrello unfinished write";
// The most a mark's reading looks at: a mark is a few lines.
constexpr int kLargestMark = 64 * 1024;

// Names may hold any byte but '/' and NUL: written as hex, a line stays a line.
QByteArray number(quint64 value)
{
    return QByteArray::number(value);
}

bool readNumber(const QByteArray &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= 0;
}

bool readUnsigned(const QByteArray &text, quint64 *value, int base = 10)
{
    bool ok = false;
    *value = text.toULongLong(&ok, base);
    return ok;
}

QString pathIn(const QString &folder, const QByteArray &name)
{
    return folder + QLatin1Char('/') + QFile::decodeName(name);
}

// A name of a file in a folder (a mark names nothing outside its own).
bool isFileName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Whether `copy` is a name the copy of the old content of the file `target` is
// given: the file's name, a dot, the time of the write (yyyyMMddhhmmss),
// "_002" ... where that was taken, and ".BAK".
bool isCopyNameOf(const QByteArray &copy, const QByteArray &target)
{
    const QByteArray head = target + '.';
    const QByteArray tail = ".BAK";
    if (!copy.startsWith(head) || !copy.endsWith(tail))
        return false;
    const QByteArray stamp = copy.mid(head.size(), copy.size() - head.size() - tail.size());
    if (stamp.size() != 14 && stamp.size() != 18)
        return false;
    for (int i = 0; i < stamp.size(); ++i) {
        const char c = stamp.at(i);
        if (i == 14 ? c != '_' : !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Whether the user `uid` may write the file `status` at `path`, by its owner,
// its group, its mode and its access control list: a mark is taken for what it
// says only where its maker could have written the file (else anyone who may put
// a file in the folder could offer the file's readers a content of their own).
bool userMayWrite(uid_t uid, const QByteArray &path, const struct stat &status)
{
    if (uid == 0)
        return true;
    QVector<gid_t> groups;
    struct passwd entry;
    struct passwd *found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found) {
        int count = 64;
        groups.resize(count);
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
            groups.resize(count);
            (void)::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count);
        }
        groups.resize(qMax(0, count));
    }
    auto little16 = [](const char *p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); };
    QByteArray acl(1024, Qt::Uninitialized);
    const ssize_t size = ::getxattr(path.constData(), "system.posix_acl_access", acl.data(), size_t(acl.size()));
    if (size >= 4 && (size - 4) % 8 == 0) {
        enum : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
        unsigned mask = 7;
        for (ssize_t at = 4; at < size; at += 8) {
            if (little16(acl.constData() + at) == Mask)
                mask = little16(acl.constData() + at + 2) & 7u;
        }
        bool inAGroup = false;
        bool groupWrites = false;
        unsigned other = 0;
        for (ssize_t at = 4; at < size; at += 8) {
            const quint16 tag = little16(acl.constData() + at);
            const unsigned permissions = little16(acl.constData() + at + 2) & 7u;
            const quint32 id = quint32(little16(acl.constData() + at + 4)) | quint32(little16(acl.constData() + at + 6)) << 16;
            if (tag == UserObj && uid == status.st_uid)
                return permissions & 2;
            if (tag == User && id == uid && uid != status.st_uid)
                return permissions & mask & 2;
            if ((tag == GroupObj && groups.contains(status.st_gid)) || (tag == Group && groups.contains(gid_t(id)))) {
                inAGroup = true;
                groupWrites = groupWrites || (permissions & mask & 2);
            }
            if (tag == Other)
                other = permissions;
        }
        return inAGroup ? groupWrites : (other & 2);
    }
    if (uid == status.st_uid)
        return status.st_mode & S_IWUSR;
    if (groups.contains(status.st_gid))
        return status.st_mode & S_IWGRP;
    return status.st_mode & S_IWOTH;
}

// The identities of the marks this process's next write of their file is to
// take the place of, and of those this process left (their writer is gone,
// however fresh they are).
QMutex g_marksLock;
QSet<QByteArray> g_superseded;
QSet<QByteArray> g_left;

// A mark's identity: its file, and the temporary file it names (a name of its
// own for every write), so that a file made later at the same place is not
// taken for it.
QByteArray identityOf(quint64 device, quint64 inode, const QByteArray &staging)
{
    return QByteArray::number(device) + ':' + QByteArray::number(inode) + ':' + staging;
}

// Whether the file at `path` is a regular file of `size` bytes whose checksum is
// `sum` (read whole; false where it cannot be read).
bool holdsContent(const QString &path, qint64 size, quint64 sum)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != size)
        return false;
    FileChecksum checksum;
    return FileChecksum::ofFile(path, &checksum) && checksum.size() == size && checksum.value() == sum;
}

bool sameContent(const QString &a, const QString &b)
{
    FileChecksum first;
    FileChecksum second;
    return FileChecksum::ofFile(a, &first) && FileChecksum::ofFile(b, &second) && first == second;
}

} // namespace

QByteArray markName(const QByteArray &targetName, int slot)
{
    // FNV-1a: the same number for the same name in every run.
    quint32 hash = 2166136261u;
    for (const char c : targetName) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return QByteArray(FileWrites::TemporaryPrefix) + QByteArray::number(quint32(hash + quint32(slot)), 16);
}

QByteArray markBytes(const Mark &mark)
{
    QByteArray bytes = QByteArray(kFirstLine) + '\n';
    bytes += "target " + mark.target.toHex() + '\n';
    bytes += "file " + number(mark.device) + ' ' + number(mark.inode) + '\n';
    bytes += "new " + mark.staging.toHex() + ' ' + number(quint64(mark.newSize)) + ' '
             + QByteArray::number(mark.newSum, 16) + '\n';
    if (mark.begun())
        bytes += "copy " + mark.copy.toHex() + ' ' + number(quint64(mark.copySize)) + '\n';
    if (mark.copyKept)
        bytes += "kept\n";
    if (mark.done)
        bytes += "done\n";
    return bytes;
}

bool readMark(const QByteArray &bytes, Mark *mark)
{
    QList<QByteArray> lines = bytes.split('\n');
    // A line is whole only with its end: the last piece is not.
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != kFirstLine)
        return false;
    Mark read;
    bool target = false;
    bool file = false;
    bool staging = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).split(' ');
        const QByteArray &key = f.first();
        if (key == "target" && f.size() == 2) {
            read.target = QByteArray::fromHex(f.at(1));
            target = !read.target.isEmpty();
        } else if (key == "file" && f.size() == 3) {
            file = readUnsigned(f.at(1), &read.device) && readUnsigned(f.at(2), &read.inode);
        } else if (key == "new" && f.size() == 4) {
            read.staging = QByteArray::fromHex(f.at(1));
            staging = readNumber(f.at(2), &read.newSize) && readUnsigned(f.at(3), &read.newSum, 16);
        } else if (key == "copy" && f.size() == 3) {
            read.copy = QByteArray::fromHex(f.at(1));
            if (!readNumber(f.at(2), &read.copySize))
                return false;
        } else if (key == "kept" && f.size() == 1) {
            read.copyKept = true;
        } else if (key == "done" && f.size() == 1) {
            read.done = true;
        } else {
            return false;
        }
    }
    if (!target || !file || !staging || !isFileName(read.target) || !FileWrites::isProgramTemporaryName(read.staging)
        || (read.begun() && !isCopyNameOf(read.copy, read.target)))
        return false;
    *mark = read;
    return true;
}

bool readMarkOf(int fd, Mark *mark)
{
    // Its first line first: most files of a temporary name are no mark.
    const qint64 head = qint64(sizeof kFirstLine);
    QByteArray bytes(kLargestMark, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 want = done < head ? head - done : bytes.size() - done;
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(want), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
        if (done == head && !bytes.startsWith(QByteArray(kFirstLine) + '\n'))
            return false;
    }
    bytes.resize(int(done));
    return readMark(bytes, mark);
}

Writer::~Writer()
{
    leave();
}

bool Writer::begin(const QString &target, const struct stat &targetStatus, const QByteArray &staging, qint64 size,
                   quint64 sum)
{
    leave();
    const QFileInfo info(target);
    Mark mark;
    mark.target = QFile::encodeName(info.fileName());
    mark.device = quint64(targetStatus.st_dev);
    mark.inode = quint64(targetStatus.st_ino);
    mark.staging = staging;
    mark.newSize = size;
    mark.newSum = sum;
    int error = EEXIST;
    for (int slot = 0; slot < Slots && m_fd < 0; ++slot) {
        const QString path = pathIn(info.absolutePath(), markName(mark.target, slot));
        m_fd = FileWrites::createLockedAt(AT_FDCWD, QFile::encodeName(path), 0600);
        if (m_fd >= 0)
            m_path = path;
        else
            error = errno;
        if (m_fd < 0 && error != EEXIST)
            break;
    }
    if (m_fd < 0) {
        errno = error;
        return false;
    }
    // Every user who comes to the file (and every clearing of leftovers) may read
    // what its mark says of it, whatever the mask of this process.
    (void)::fchmod(m_fd, 0644);
    m_staging = staging;
    if (const int failed = append(markBytes(mark), false)) {
        remove();
        errno = failed;
        return false;
    }
    return true;
}

int Writer::append(const QByteArray &line, bool synced)
{
    if (m_fd < 0)
        return EBADF;
    if (const int error = FileWrites::writeAllTo(m_fd, line.constData(), line.size()))
        return error;
    if (synced && FileWrites::operations().sync(m_fd) != 0)
        return errno;
    return 0;
}

int Writer::noteCopy(const QString &copyPath, qint64 size, bool kept)
{
    QByteArray line = "copy " + QFile::encodeName(QFileInfo(copyPath).fileName()).toHex() + ' ' + number(quint64(size))
                      + '\n';
    if (kept)
        line += "kept\n";
    // On the disk before the first byte of the file is written over: after a crash
    // the mark tells what the file may be.
    return append(line, true);
}

void Writer::noteKept()
{
    (void)append("kept\n", false);
}

void Writer::noteDone()
{
    (void)append("done\n", false);
}

void Writer::remove()
{
    if (m_fd < 0)
        return;
    // Removed while it is held: nobody finds it unlocked in between.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

void Writer::leave()
{
    if (m_fd < 0)
        return;
    struct stat status;
    if (::fstat(m_fd, &status) == 0) {
        QMutexLocker locker(&g_marksLock);
        g_left.insert(identityOf(quint64(status.st_dev), quint64(status.st_ino), m_staging));
    }
    ::close(m_fd);
    m_fd = -1;
}

Found find(const QString &target)
{
    Found found;
    found.target = target;
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    struct stat file;
    const bool present = ::lstat(QFile::encodeName(target).constData(), &file) == 0 && S_ISREG(file.st_mode);
    Found over;
    for (int slot = 0; slot < Slots; ++slot) {
        const QString markPath = pathIn(folder, markName(name, slot));
        const int fd =
            ::open(QFile::encodeName(markPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        Mark mark;
        const bool isMark = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && readMarkOf(fd, &mark)
                            && mark.target == name;
        const bool held = isMark && FileWrites::lockHeld(fd, false);
        ::close(fd);
        if (!isMark)
            continue;
        bool fresh = ::time(nullptr) - status.st_mtime < FileWrites::LeftoverAgeSeconds;
        if (fresh) {
            QMutexLocker locker(&g_marksLock);
            fresh = !g_left.contains(identityOf(quint64(status.st_dev), quint64(status.st_ino), mark.staging));
        }
        Found here = found;
        here.markPath = markPath;
        here.mark = mark;
        here.markDevice = quint64(status.st_dev);
        here.markInode = quint64(status.st_ino);
        here.markOwner = status.st_uid;
        // A write runs (or stopped a moment ago, and may still run elsewhere).
        if (held || (fresh && !mark.done)) {
            here.state = State::Busy;
            return here;
        }
        // Not this file's, or of a maker who could not have written it.
        if (!present || quint64(file.st_dev) != mark.device || quint64(file.st_ino) != mark.inode
            || !userMayWrite(status.st_uid, QFile::encodeName(target), file))
            continue;
        // The copies are its maker's own.
        const QString copyPath = mark.begun() ? pathIn(folder, mark.copy) : QString();
        struct stat copy;
        if (!copyPath.isEmpty() && ::lstat(QFile::encodeName(copyPath).constData(), &copy) == 0
            && S_ISREG(copy.st_mode) && qint64(copy.st_size) == mark.copySize && copy.st_uid == status.st_uid)
            here.copyPath = copyPath;
        if (!mark.begun() || mark.done) {
            here.state = State::Over;
            over = here;
            continue;
        }
        // Killed before its first byte or after its last: the file holds one content whole.
        if (holdsContent(target, mark.newSize, mark.newSum)
            || (!here.copyPath.isEmpty() && qint64(file.st_size) == mark.copySize
                && sameContent(target, here.copyPath))) {
            here.state = State::Over;
            over = here;
            continue;
        }
        const QString staging = pathIn(folder, mark.staging);
        struct stat made;
        if (::lstat(QFile::encodeName(staging).constData(), &made) == 0 && made.st_uid == status.st_uid
            && holdsContent(staging, mark.newSize, mark.newSum))
            here.newContentPath = staging;
        here.state = State::Unfinished;
        found = here;
    }
    if (found.state == State::None && over.state == State::Over)
        return over;
    return found;
}

void clearOver(const Found &found)
{
    if (found.state != State::Over && found.state != State::Unfinished)
        return;
    const QString folder = QFileInfo(found.target).absolutePath();
    if (!found.mark.copyKept && !found.copyPath.isEmpty())
        ::unlink(QFile::encodeName(found.copyPath).constData());
    removeNewContent(folder, found.mark.staging, found.markOwner);
    ::unlink(QFile::encodeName(found.markPath).constData());
}

void removeNewContent(const QString &folder, const QByteArray &staging, uid_t owner)
{
    if (staging.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(pathIn(folder, staging));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == owner
        && !FileWrites::lockHeld(fd, true))
        ::unlink(path.constData());
    ::close(fd);
}

void letSupersede(const Found &found)
{
    QMutexLocker locker(&g_marksLock);
    g_superseded.insert(identityOf(found.markDevice, found.markInode, found.mark.staging));
}

bool isSuperseded(const Found &found)
{
    QMutexLocker locker(&g_marksLock);
    return g_superseded.contains(identityOf(found.markDevice, found.markInode, found.mark.staging));
}

void dropSuperseded(const Found &found)
{
    {
        QMutexLocker locker(&g_marksLock);
        g_superseded.remove(identityOf(found.markDevice, found.markInode, found.mark.staging));
    }
    struct stat status;
    if (::lstat(QFile::encodeName(found.markPath).constData(), &status) != 0
        || quint64(status.st_dev) != found.markDevice || quint64(status.st_ino) != found.markInode)
        return;
    removeNewContent(QFileInfo(found.target).absolutePath(), found.mark.staging, found.markOwner);
    ::unlink(QFile::encodeName(found.markPath).constData());
}

QString refusal(const Found &found)
{
    QString text = QObject::tr("该文件上一次的写入没有完成,为免丢失内容,本次没有覆盖它");
    if (!found.copyPath.isEmpty())
        text += QObject::tr(",写入前的原内容保存在%1").arg(QDir::toNativeSeparators(found.copyPath));
    return text;
}

QString busyText()
{
    return QObject::tr("文件正在被写入或上一次写入刚刚中断,请稍后再试");
}

Fate fateOf(int folderFd, const Mark &mark)
{
    if (!mark.begun() || mark.done)
        return Fate::Cleared;
    struct stat file;
    if (::fstatat(folderFd, mark.target.constData(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Fate::Cleared : Fate::Kept;
    if (S_ISREG(file.st_mode) && quint64(file.st_dev) == mark.device && quint64(file.st_ino) == mark.inode)
        return Fate::Kept;
    return Fate::ClearedCopyKept;
}

void removeCopy(int folderFd, const Mark &mark, uid_t owner)
{
    struct stat copy;
    if (mark.copy.isEmpty() || mark.copyKept
        || ::fstatat(folderFd, mark.copy.constData(), &copy, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(copy.st_mode)
        || qint64(copy.st_size) != mark.copySize || copy.st_nlink != 1 || copy.st_uid != owner)
        return;
    ::unlinkat(folderFd, mark.copy.constData(), 0);
}
} // namespace UnfinishedWrite
