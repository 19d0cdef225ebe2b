#ifndef FILEWRITES_H
#define FILEWRITES_H

#include <functional>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

#include "model/writeprimitives.h"

class QFileDevice;

namespace ReplacedFile
{
class InPlace;
}

namespace FileWrites
{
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
