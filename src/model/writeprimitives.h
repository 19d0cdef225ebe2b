#ifndef WRITEPRIMITIVES_H
#define WRITEPRIMITIVES_H

#include <functional>

#include <fcntl.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>

class QFileDevice;
class QIODevice;

// The steps every write of the program is made of, shared by the write rule,
// the backup copies and the writes in place: the operations that put bytes on
// the disk and give files their names, the temporary files new content is
// written to, and the causes a failure is said by.
namespace FileWrites
{
// The steps of the write rule that put a file's bytes on the disk and give a file
// a name. Every write below takes them from operations(); a test puts its own in
// place for a while (ScopedOperations) to record them, or to make one fail as a
// file system would.
struct Operations
{
    // fsync(2) of an open file: 0, or -1 with errno set.
    std::function<int(int fd)> sync;
    // syncfs(2): every file of the file system the open file is on; 0, or -1
    // with errno set.
    std::function<int(int fd)> syncFileSystem;
    // link(2): a second name for a file; 0, or -1 with errno set.
    std::function<int(const QByteArray &from, const QByteArray &to)> link;
    // rename(2) of a finished temporary file to its name: 0, or -1 with errno set.
    std::function<int(const QByteArray &from, const QByteArray &to)> rename;
    // fsetxattr(2): an extended attribute (an access control list among them) given
    // to an open file; 0, or -1 with errno set.
    std::function<int(int fd, const QByteArray &name, const QByteArray &value)> setAttribute;
    // fremovexattr(2): an extended attribute taken from an open file; 0, or -1 with
    // errno set.
    std::function<int(int fd, const QByteArray &name)> removeAttribute;
    // fchown(2): an open file given an owner and a group (-1 keeps either); 0, or -1
    // with errno set. Only root, or the owner giving a group of its own, may.
    std::function<int(int fd, uid_t owner, gid_t group)> changeOwner;
    // pwrite(2) of bytes into an existing file at `offset` (a file written in
    // place): the bytes written, or -1 with errno set.
    std::function<ssize_t(int fd, const char *data, size_t size, off_t offset)> writeAt;

    static Operations system();
};

// The operations in force (the system's unless a ScopedOperations lives).
const Operations &operations();

// Puts `operations` in force for the whole process while it lives; the ones
// before come back when it ends. Made and ended while no write runs.
class ScopedOperations
{
public:
    explicit ScopedOperations(Operations operations);
    ~ScopedOperations();
    ScopedOperations(const ScopedOperations &) = delete;
    ScopedOperations &operator=(const ScopedOperations &) = delete;

private:
    Operations m_saved;
};

// Writes every byte and flushes a file. A write may take only part of what it was
// given (the disk filled up in the middle of it); the rest is written again, so that
// a write that fails does so with the system's reason in the device's error.
bool writeAll(QIODevice *device, const QByteArray &bytes);

// The same straight to a descriptor, a write interrupted by a signal tried again:
// 0 when every byte is written, else the system's error number (ENOSPC for a
// write that took nothing).
int writeAllTo(int fd, const char *data, qint64 size);

// The system's reason why a write to the file failed. A write the disk could take
// only part of leaves the file device without one ("Unknown error"); writing the
// rest again then fails at once, and with the reason.
QString writeFailureReason(QFileDevice &file);

// Empty when everything written to the open file has reached the disk, else the
// system's reason. Some file systems report a full disk only here, and the commit
// of a save file does not look.
QString syncFailure(QFileDevice &file);

// The system's text for an error number.
QString errnoText(int error);

// Why a file could not be written, said to the user: the causes this program
// knows in words of its own (a full disk, a read-only file system, no permission,
// a folder at the file's name, a name too long, a file too large, a missing
// folder, an input/output error of the disk, an operation the file system does
// not support), the system's text for every other error number.
QString failureReason(int error);

// Why a new file could not be made in `folder`: no permission there is said of
// the folder, every other cause as failureReason says it.
QString folderFailureReason(const QString &folder, int error);

// Why a file of mode `mode` (no regular file, folder nor link: a pipe, a socket,
// a device) that stands at a file's name is not replaced: only a regular file is
// ever replaced by one the program writes.
QString notRegularFileReason(mode_t mode);
// The same for what stands at `path`, a link followed: empty where that is a
// regular file, a folder (refused by a cause of its own), a link that leads
// nowhere, or nothing.
QString notRegularFileAt(const QByteArray &path);

// The same for a failure a Qt file device reported. Such a device keeps only the
// system's text of the error number (or a text of its own), never the number: a
// text that is the system's text of a known cause is said as that cause, any
// other text is given as it is.
QString failureReasonOfText(const QString &systemText);

// The prefix of the temporary file a new file is written to beside its name
// (NewFileAt, the zip extraction, the xlsx export).
constexpr char TemporaryPrefix[] = ".tavrello-";
// The prefix of the temporary file an OK marker is written to beside its name.
constexpr char MarkerTemporaryPrefix[] = ".okmarker-";

// How long a temporary file must have been unchanged, besides unlocked, before
// a run takes it for the leftover of a writer that is gone (FileWrites::isLeftover).
constexpr int LeftoverAgeSeconds = 60;

// Creates a new, empty file of a hidden name of its own (`prefix` and a random
// number) in `folder`, never through a link at that name, open for reading and
// writing, with the access every new file of the process gets. The descriptor, or
// -1 with errno set. The file is locked through the descriptor with both kinds of
// lock another run may look for (flock, and a record lock of the open file,
// F_OFD_SETLK), and stays locked while the descriptor or a duplicate of it is
// open: its writer keeps one open until the file has its name or is removed, so
// that no other run, of this program or of another, takes it for a leftover
// (clearLeftoversAt).
// `mode`: the permission bits asked for (the process's umask takes its part); a
// file that is to hold another user's content before its access is given is made
// 0600, so that nobody opens it in the meantime.
int createTemporaryIn(const QByteArray &folder, const QByteArray &prefix, QByteArray *tempPath, mode_t mode = 0666);
// The same in the folder open as `folderFd` (or AT_FDCWD): `*tempName` is the
// new file's name relative to it.
int createTemporaryAt(int folderFd, const QByteArray &prefix, QByteArray *tempName, mode_t mode = 0666);
// A second descriptor of the same open temporary file, which keeps its lock while
// the first one is closed (and its error looked at) before the rename; -1 when
// none could be made.
int keepLockOf(int fd);
// True when `name` (without folder) is exactly a name createTemporaryAt makes
// with `prefix`: the prefix and the random number in lower-case hex.
bool isTemporaryName(const QString &name, const QByteArray &prefix);
// True when `name` is a name of one of the program's temporary files
// (TemporaryPrefix, MarkerTemporaryPrefix, and ".tavrello-settings-" that the
// settings writer of an earlier version gave its own), or of a file that a
// QSettings writing one of them makes beside it: its lock file (".lock" after the
// name) and, on a file system without unnamed temporary files, its save file (a
// dot and six letters or digits after the name).
bool isProgramTemporaryName(const QByteArray &name);

// Creates the new file `name` in the folder open as `folderFd` (or AT_FDCWD),
// never through a link nor over anything standing at the name, open for reading
// and writing and locked as createTemporaryAt locks its files. The descriptor, or
// -1 with errno set (EEXIST: the name is taken).
int createLockedAt(int folderFd, const QByteArray &name, mode_t mode);

// Whether the regular file open as `fd` is locked by a live process: its flock
// cannot be taken, or a record lock is held (fcntl or lockf of any process, this
// one too; an open file's own lock). Where locks cannot be taken at all, it is
// not known to be free: held. A flock taken here is kept (`keep`: the file is
// about to be removed) or let go at once.
bool lockHeld(int fd, bool keep);
// The same for a file this process may not open, by its device and inode, from
// the system's list of the locks held (/proc/locks): held where the list cannot
// be read.
bool lockListed(dev_t device, ino_t inode);

// A write lock of the whole file, owned by the open file (not the process): it
// stays while any descriptor of that open file does, as the flock does.
struct flock wholeFile(short type);
} // namespace FileWrites

#endif // WRITEPRIMITIVES_H
