#ifndef FILEWRITES_H
#define FILEWRITES_H

#include <functional>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "model/filechecksum.h"
#include "model/leftoversweep.h"
#include "model/unfinishedwrite.h"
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
// file it leads to, followLinks). Only a regular file is replaced: a pipe, a
// socket or a device at the name, or a link to one, is refused with its cause.
// Whatever fails, what stood at the name stays as it was and no temporary file is
// left (but the new content of a write in place that could not be undone, which
// stays with its mark).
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
// of the old content is on the disk, so that a kill or a full disk loses nothing,
// and under a mark that tells a later run the write did not finish where it is
// killed (UnfinishedWrite). A file whose last such write did not finish is not
// written over (its copies are all that is left of its contents) unless the user
// was told and chose to go on (UnfinishedWrite::letSupersede); another run's
// write in place of it is waited for.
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
    // The file is whole: an unfinished write it took the place of is over.
    void endSuperseded();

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
    // A write in place of the file that did not finish, which the user was told
    // of and which this write takes the place of.
    UnfinishedWrite::Found m_superseded;
    // The bytes written through write() (a write in place only).
    FileChecksum m_written;
};
} // namespace FileWrites

#endif // FILEWRITES_H
