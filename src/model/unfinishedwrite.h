#ifndef UNFINISHEDWRITE_H
#define UNFINISHEDWRITE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>

// A file written in place (ReplacedFile::InPlace) is neither its old content nor
// its new one while the bytes go in: a run killed then, or a machine that lost
// its power, leaves it mixed. So the write leaves a mark beside it, as a trusted
// editor leaves a swap file, from before its first byte until the file is synced
// whole: a file of the program's temporary names (FileWrites::isProgramTemporaryName)
// that names the file written, the temporary file that holds the whole new
// content, and the copy of the old content (the ".BAK"), locked by its writer
// (flock and a record lock) while the write runs.
//
// A mark whose writer is gone (no lock held, unchanged for
// FileWrites::LeftoverAgeSeconds) and whose write began and did not end, of a
// file still at its name, tells that the file is not to be read as good: the
// next open, save or export of it says so and offers the old content, or the
// new one where a whole copy of it is still there. The clearing of leftovers
// keeps such a mark and the copies it names; a mark of a write that ended, never
// began, or whose file is gone is a leftover as any other, and so is a copy of
// the old content that was not to be kept.
namespace UnfinishedWrite
{
// How many names the marks of one file may take (a new write's beside the mark
// of one that did not finish, a name taken by another file by chance).
constexpr int Slots = 4;

// The name of a mark of the file named `targetName` in its folder (without the
// folder): a temporary name of the program's, the same for every run.
QByteArray markName(const QByteArray &targetName, int slot);

// What a mark says. Names are of files in the mark's folder.
struct Mark
{
    QByteArray target;
    quint64 device = 0;
    quint64 inode = 0;
    // The temporary file that holds the new content whole: its size and checksum.
    QByteArray staging;
    qint64 newSize = 0;
    quint64 newSum = 0;
    // The copy of the old content, once it is on the disk; from then on the file
    // may have been written.
    QByteArray copy;
    qint64 copySize = 0;
    // The copy stays when the write ends (a save's backup, or a copy the user was
    // told of).
    bool copyKept = false;
    // The file holds a whole content again (the new one, or the old one written back).
    bool done = false;

    bool begun() const { return !copy.isEmpty(); }
};

// The bytes of a mark, and their reading: false for bytes that are no whole mark
// (a file of another kind, or a mark whose writer was killed while it made it),
// or that name anything but files of its folder of the names a write gives them
// (the copy named after the file and the time, the new content a temporary name).
QByteArray markBytes(const Mark &mark);
bool readMark(const QByteArray &bytes, Mark *mark);

// Whether the file open as `fd` is a mark (its first bytes), and what it says.
bool readMarkOf(int fd, Mark *mark);

// The mark a write in place holds while it runs. Made before the first byte of
// the file is touched, told of the copy (on the disk before the write begins) and
// of the end; removed once the file is whole. Where the writer stops without
// removing it (a failure it could not undo), it stays, and its lock goes with the
// writer.
class Writer
{
public:
    Writer() = default;
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Makes the mark of the regular file `target` (as `targetStatus` gives it),
    // whose new content is in `staging` (a name in its folder, `size` bytes of
    // checksum `sum`): readable by whom the file is readable to. False with errno set.
    bool begin(const QString &target, const struct stat &targetStatus, const QByteArray &staging, qint64 size,
               quint64 sum);
    // The copy of the old content (`copyPath`, `size` bytes) is on the disk: the
    // write may begin once this is too (synced). 0, or the error number.
    int noteCopy(const QString &copyPath, qint64 size, bool kept);
    // The copy stays for good.
    void noteKept();
    // The file is whole (synced).
    void noteDone();
    // The mark goes; its writer's work is over.
    void remove();
    // The mark stays, its writer gone (its lock is let go).
    void leave();

    QString path() const { return m_path; }

private:
    int append(const QByteArray &line, bool synced);

    int m_fd = -1;
    QString m_path;
    QByteArray m_staging;
};

enum class State {
    // No mark of a write that did not finish.
    None,
    // A write of the file runs now (its mark is held), or stopped so lately that
    // its writer may still be at work on another computer.
    Busy,
    // A write began and did not finish: the file may be mixed.
    Unfinished,
    // A write that did not remove its mark, though the file holds a whole content
    // (the new one, or the old one): nothing to ask, its leftovers may go.
    Over,
};

// The marks of the file at `target`, read.
struct Found
{
    State state = State::None;
    QString target;
    QString markPath;
    Mark mark;
    // The copy of the old content, where it is there whole (else empty).
    QString copyPath;
    // The whole new content, where it is still there and readable (else empty).
    QString newContentPath;
    // Identity of the mark file, and its maker.
    quint64 markDevice = 0;
    quint64 markInode = 0;
    uid_t markOwner = 0;
};

// Looks for a mark of the file at `target` (a path; a link is not followed).
// Cheap where there is none: a look at a few names of its folder. Where a dead
// mark says a write began and did not end, the file is compared with the new
// content and with the copy of the old one (a write killed just before its first
// or just after its last byte changed nothing that could be lost).
Found find(const QString &target);

// The leftovers of a mark whose write is over (State::Over): the mark, the
// temporary file of the new content, the copy unless it was to be kept. Where
// the folder lets this user remove them.
void clearOver(const Found &found);

// The user was told of the unfinished write and goes on without putting either
// content back: this process's next write of the file takes its place (and ends
// it, NewFileAt: its mark and its new content go once that write is done; the
// copy of the old content stays). Until then, the file is read as it is.
void letSupersede(const Found &found);
bool isSuperseded(const Found &found);
// After a write that put a whole content in the file: the superseded mark and
// the new content it kept go.
void dropSuperseded(const Found &found);

// Removes the temporary file of the new content a mark of the user `owner`
// names, in `folder`, where it is that user's and no writer holds it.
void removeNewContent(const QString &folder, const QByteArray &staging, uid_t owner);

// What a road that cannot ask says of a file whose last write did not finish:
// it is not written over.
QString refusal(const Found &found);
// What a road says of a file a write runs on now.
QString busyText();

// How the clearing of leftovers reads a dead mark of its folder (open as
// `folderFd`).
enum class Fate {
    // The write began and did not finish, and its file is still at its name:
    // the mark and the copies it names stay.
    Kept,
    // The write ended, never began, or its file is gone: the mark goes, and the
    // copy of the old content unless it was to be kept.
    Cleared,
    // Another file stands at the name: the mark goes, the copy stays.
    ClearedCopyKept,
};
Fate fateOf(int folderFd, const Mark &mark);

// Removes the copy a cleared mark of the user `owner` names (`folderFd`: its
// folder), where it is still the file the mark's maker made (a regular file of
// its own, of the size it had).
void removeCopy(int folderFd, const Mark &mark, uid_t owner);
} // namespace UnfinishedWrite

#endif // UNFINISHEDWRITE_H
