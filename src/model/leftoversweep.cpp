#include "model/leftoversweep.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include "model/unfinishedwrite.h"
#include "model/writeprimitives.h"

namespace FileWrites
{
namespace
{
// Opens the entry `name` of the folder open as `folderFd` without following a
// link (a pipe of that name must not hold the run); -1 when it does not open.
int openEntry(int folderFd, const QByteArray &name)
{
    return ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// One file of a temporary name in the folder, as the clearing reads it.
struct Entry
{
    QByteArray name;
    // A file of one name whose writer is gone.
    bool dead = false;
    // A mark of a write in place, and what becomes of it once dead.
    bool isMark = false;
    UnfinishedWrite::Mark mark;
    uid_t owner = 0;
    UnfinishedWrite::Fate fate = UnfinishedWrite::Fate::Cleared;
};

// Whether the regular file `status` (open as `fd`, or -1 where this user may not
// open it) has a writer no more: one name, unchanged for a while, no lock held.
// With `keepLock` the flock taken to tell stays.
bool writerGone(const struct stat &status, int fd, bool keepLock)
{
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || ::time(nullptr) - status.st_mtime < LeftoverAgeSeconds)
        return false;
    return fd >= 0 ? !lockHeld(fd, keepLock) : !lockListed(status.st_dev, status.st_ino);
}

Entry readEntry(int folderFd, const QByteArray &name)
{
    Entry entry;
    entry.name = name;
    struct stat status;
    const int fd = openEntry(folderFd, name);
    if (fd < 0) {
        // Not ours to read (another user's): by its status and the list of locks.
        // No mark is such a file: every reader may read a mark.
        entry.dead = (errno == EACCES || errno == EPERM)
                     && ::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                     && writerGone(status, -1, false);
        return entry;
    }
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        entry.dead = writerGone(status, fd, false);
        entry.isMark = UnfinishedWrite::readMarkOf(fd, &entry.mark);
        entry.owner = status.st_uid;
    }
    ::close(fd);
    if (entry.isMark)
        entry.fate = entry.dead ? UnfinishedWrite::fateOf(folderFd, entry.mark) : UnfinishedWrite::Fate::Kept;
    return entry;
}

// The files of a temporary name in the folder, read; the names the marks of
// unfinished (or running) writes keep are no leftovers.
QList<Entry> readFolder(int folderFd)
{
    QList<Entry> entries;
    // A descriptor of its own for the listing, which the listing closes.
    const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return entries;
    DIR *folder = ::fdopendir(listed);
    if (!folder) {
        ::close(listed);
        return entries;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isProgramTemporaryName(name))
            names.append(name);
    }
    ::closedir(folder);
    QSet<QByteArray> kept;
    for (const QByteArray &name : qAsConst(names)) {
        entries.append(readEntry(folderFd, name));
        const Entry &entry = entries.constLast();
        if (entry.isMark && entry.fate == UnfinishedWrite::Fate::Kept)
            kept.insert(entry.mark.staging);
    }
    for (Entry &entry : entries) {
        if (kept.contains(entry.name) || (entry.isMark && entry.fate == UnfinishedWrite::Fate::Kept))
            entry.dead = false;
    }
    return entries;
}

// Removes the entry when it is still the dead file looked at, and the copy a
// mark of a write that is over names; true when the entry went.
bool removeDead(int folderFd, const Entry &entry)
{
    const int fd = openEntry(folderFd, entry.name);
    struct stat file;
    struct stat atName;
    bool dead = false;
    if (fd >= 0)
        dead = ::fstat(fd, &file) == 0 && writerGone(file, fd, true);
    else
        dead = (errno == EACCES || errno == EPERM)
               && ::fstatat(folderFd, entry.name.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0
               && writerGone(file, -1, false);
    // Still the file looked at: removed while the lock is held here.
    dead = dead && ::fstatat(folderFd, entry.name.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0
           && atName.st_dev == file.st_dev && atName.st_ino == file.st_ino;
    const bool removed = dead && ::unlinkat(folderFd, entry.name.constData(), 0) == 0;
    if (fd >= 0)
        ::close(fd);
    if (removed && entry.isMark && entry.fate == UnfinishedWrite::Fate::Cleared)
        UnfinishedWrite::removeCopy(folderFd, entry.mark, entry.owner);
    return removed;
}
} // namespace

int clearLeftoversAt(int folderFd)
{
    int removed = 0;
    for (const Entry &entry : readFolder(folderFd)) {
        if (entry.dead)
            removed += removeDead(folderFd, entry) ? 1 : 0;
    }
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
    if (!isProgramTemporaryName(name))
        return false;
    for (const Entry &entry : readFolder(folderFd)) {
        if (entry.name == name)
            return entry.dead;
    }
    return false;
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
} // namespace FileWrites
