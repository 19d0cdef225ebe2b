#ifndef FILEWRITES_H
#define FILEWRITES_H

#include <functional>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

class QFileDevice;
class QIODevice;

namespace ReplacedFile
{
class InPlace;
}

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

// The same for a failure a Qt file device reported. Such a device keeps only the
// system's text of the error number (or a text of its own), never the number: a
// text that is the system's text of a known cause is said as that cause, any
// other text is given as it is.
QString failureReasonOfText(const QString &systemText);

// The file a path the user chose leads to, symbolic links followed (the path
// itself when they lead nowhere in 64 steps): what a save or an export replaces,
// so that a link stays a link and the file it points to takes the new content in
// one step (never written through the link in place).
QString followLinks(const QString &path);

// Why a new file at `path` could not be begun: the target is a folder or may not
// be written, or its folder is missing or takes no new file (said of the folder:
// the new content is written beside the target). `fallback` (the text of the
// device that failed to open) when none of these holds.
QString openFailureReason(const QString &path, const QString &fallback);

// The prefix of the temporary file a new file is written to beside its name
// (NewFileAt, the zip extraction, the xlsx export).
constexpr char TemporaryPrefix[] = ".tavrello-";
// The prefix of the temporary file an OK marker is written to beside its name.
constexpr char MarkerTemporaryPrefix[] = ".okmarker-";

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
// (TemporaryPrefix, MarkerTemporaryPrefix).
bool isProgramTemporaryName(const QByteArray &name);

// A temporary file left by a run that was killed (or lost its power) stays
// beside the file it was to become; each road clears the leftovers of the folder
// it writes, and every road reads "leftover" alike (isLeftover). A leftover is a
// file of a program's temporary name (never a link, a folder, a file of another
// owner or one with a second name: another user's run, or another program, keeps
// it) that is surely dead: no process holds a lock of it, neither a flock nor a
// record lock (fcntl, lockf, F_OFD_SETLK; every writer holds both from the file's
// making until its rename or removal, and a lock ends with the process that held
// it), and it has not changed for LeftoverAgeSeconds, which covers the moment
// between the making of a file and its lock, a writer of an earlier version of
// the program that took no lock, and a file system whose locks other computers do
// not see.
constexpr int LeftoverAgeSeconds = 60;
// True when the entry `name` of the folder open as `folderFd` (or AT_FDCWD) is a
// leftover, as said above.
bool isLeftover(int folderFd, const QByteArray &name);
// Removes the leftovers in the folder open as `folderFd` (or AT_FDCWD); how many.
int clearLeftoversAt(int folderFd);
int clearLeftoversIn(const QByteArray &folder);
// True when a live process holds a lock of the file at `path` (a temporary file
// being written), of either kind; false for anything else.
bool isHeldTemporary(const QByteArray &path);

// The folders whose leftovers one run has cleared: a run that writes many files
// into one folder looks through it once.
class LeftoverSweep
{
public:
    // Clears the folder at `folder` (a path), once.
    void clearIn(const QByteArray &folder);
    // Clears the folder open as `folderFd`, once for `key` (its path, for instance).
    void clearAt(int folderFd, const QByteArray &key);

private:
    QSet<QByteArray> m_cleared;
};

// Makes the folder `path` and every missing folder above it: 0 when a folder
// stands there afterwards (a link to a folder counts), else the system's error
// number of the step that failed, EEXIST when something other than a folder has
// the name of one of them.
int makeFolderPath(const QString &path);

// Lets a write that would pass the file-size limit of the process (ulimit -f)
// fail with EFBIG, said as any other failed write, instead of the signal
// (SIGXFSZ) ending the program. Called once at start-up.
void ignoreFileSizeSignal();

// A file written anew at `target`: the one road of every write that may put a
// file in place of another (save, exports, reports, screenshot, rule write-back,
// settings, generator; the OK markers, written in batches, take the same two
// steps of ReplacedFile).
//
// The bytes go to a temporary file beside the target (createTemporaryIn; the dead
// leftovers of that folder go first), every write is checked (writeAll), and only
// when the content is complete does it take the target's place. A link at the
// name is replaced, never followed (a road that keeps a link a link passes the
// file it leads to, followLinks). Whatever fails, what stood at the name stays as
// it was and no temporary file is left.
//
// A regular file replaced keeps its owner and group, and passes its access on.
// Where the new file can be given them (root, or the owner in the file's group),
// it takes the old one's access (ReplacedFile::takeAccessOf) once its content is
// written (till then it is its writer's alone: a run killed meanwhile leaves a
// file its writer's next run clears), and its content reaches the disk
// (syncFailure) before rename() gives it the name. Where it
// cannot (a file of another user that this one may write), the new bytes are
// written into the existing file in place (ReplacedFile::InPlace), which keeps its
// owner, group, access control list, attributes and hard links: only once a copy
// of the old content is on the disk, so that a kill or a full disk loses nothing.
// A file that may not be written is refused (as a read-only file always is).
// reason() says why a step failed, from the one list (failureReason).
class NewFileAt
{
public:
    // Which step failed.
    enum class Step { None, Open, Write, Backup, Commit };

    explicit NewFileAt(const QString &target);
    ~NewFileAt();
    NewFileAt(const NewFileAt &) = delete;
    NewFileAt &operator=(const NewFileAt &) = delete;

    // The dead leftovers of the target's folder are cleared when the file is
    // opened; a run that writes many files into one folder clears them once
    // itself and turns this off.
    void setClearsLeftovers(bool clears) { m_clearsLeftovers = clears; }
    // The file replaced is kept for good under the first free name of `wanted`
    // (BackupCopy::keep: a second name where the file system allows, else a copy
    // on the disk; always a copy where the new bytes are written in place), before
    // the new content takes its place. Nothing is kept where no file stands.
    void keepReplacedAs(const QString &wanted) { m_backupWanted = wanted; }

    // Creates the temporary file and decides how the target is replaced: refused
    // with a folder at the target's name, a folder missing or not writable, a
    // target that may not be written, ...
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // The temporary file open for writing, for a writer that takes a device (its
    // failures said by writeFailureReason); null while not open.
    QFileDevice *device();
    // The temporary file's path, for a writer that opens it by its name.
    QByteArray temporaryPath() const { return m_temp; }
    // Puts the content in place; false (the target as it was, but where
    // onlyCopyOfReplaced() says otherwise) when any step fails.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    QString reason() const { return m_reason; }
    Step failedStep() const { return m_failedStep; }
    QString target() const { return m_target; }
    // The new bytes go into the existing file in place (decided by open()).
    bool writesInPlace() const { return m_writesInPlace; }
    // What of the replaced file's access the new one could not take
    // (ReplacedFile::takeAccessOf), or the backup copy; empty when they took all of it.
    QString accessNote() const { return m_accessNote; }
    // The name the replaced file is kept under (keepReplacedAs), after a commit.
    QString backupKept() const { return m_backupKept; }
    // After a failed write in place that could not be undone: the copy that alone
    // holds the replaced file's content whole (the reason names it too).
    QString onlyCopyOfReplaced() const { return m_onlyCopy; }

private:
    bool fail(Step step, const QString &reason);
    bool commitInPlace();

    QString m_target;
    QByteArray m_temp;
    QFile m_file;
    int m_fd = -1;
    bool m_clearsLeftovers = true;
    QString m_backupWanted;
    QString m_backupKept;
    QString m_onlyCopy;
    QString m_reason;
    Step m_failedStep = Step::None;
    QString m_accessNote;
    std::unique_ptr<ReplacedFile::InPlace> m_inPlace;
    bool m_writesInPlace = false;
    // The new file takes the replaced one's owner and access at the commit.
    bool m_takesAccess = false;
};
} // namespace FileWrites

#endif // FILEWRITES_H
