#ifndef INPLACEWRITE_H
#define INPLACEWRITE_H

#include <QByteArray>
#include <QString>

#include "model/unfinishedwrite.h"

class FileChecksum;

namespace ReplacedFile
{
// A file of another user that this one may write, given its new content in place:
// its own inode keeps its owner, group, access control list, extended attributes
// and hard links. Its old content is first copied beside it (a name of the
// program's backups, BackupCopy), the copy and its name on the disk; then the new
// bytes are written over the old ones, the file cut to their length and synced.
// Where that fails midway (a full disk, a failing disk), the old content is
// written back from the copy; where even that fails, the copy stays and the
// reason names it. A file replaced meanwhile by another program is left alone (one
// replaced while the bytes went in gets its old content back: the save is not
// done where the user will look for it), as
// is one another run is writing in place (a record lock of the whole file is held
// from the copy to the last byte).
//
// From before the copy until the file is whole again the write holds a mark
// beside it (UnfinishedWrite): a run killed, or a machine that lost its power,
// while the bytes go in leaves a file that the next open, save or export says is
// unfinished, with the copy of the old content and the temporary file that holds
// the new one whole; putBack() then gives the file either of them.
class InPlace
{
public:
    InPlace() = default;
    ~InPlace();
    InPlace(const InPlace &) = delete;
    InPlace &operator=(const InPlace &) = delete;

    // Opens the regular file at `target` for the write; false with the reason
    // (failureReason: no right to write it, ...).
    bool open(const QString &target);
    // Writes the first `size` bytes of the file open as `source` over the old
    // content. With `backupWanted` the copy is kept for good under the first free
    // name of it (*kept); else it is removed once the file holds the new content.
    // `staging`: the name of the file open as `source` (a temporary file in the
    // target's folder), which the mark names as the new content; `sum`, where
    // given, the checksum of its `size` bytes taken as they were written (else
    // they are read once more for it).
    bool write(int source, qint64 size, const QString &backupWanted, QString *kept, const QByteArray &staging,
               const FileChecksum *sum = nullptr);

    QString reason() const { return m_reason; }
    // True when the failure was the making of the copy: the file was not touched.
    bool failedAtCopy() const { return m_failedAtCopy; }
    // After a failure that could not be undone: the copy holding the old content.
    QString onlyCopy() const { return m_onlyCopy; }
    // What of the old file's access its copy could not take.
    QString copyAccessNote() const { return m_copyAccessNote; }
    // After a failure that left the file neither old nor new: its mark stays, and
    // the new content (`staging` of write()) is to stay with it.
    bool leftUnfinished() const { return m_leftUnfinished; }

private:
    bool fail(const QString &reason);
    // The file open is still the one at the target's name.
    bool stillAtName() const;

    QString m_target;
    int m_fd = -1;
    QString m_reason;
    QString m_onlyCopy;
    QString m_copyAccessNote;
    bool m_failedAtCopy = false;
    bool m_leftUnfinished = false;
};

// Gives a file whose write in place did not finish (`found`, State::Unfinished)
// the old content (the copy) or, with `newContent`, the new one (where a whole
// copy of it is still there), in place as the write did, under its mark: a run
// killed meanwhile leaves the mark as it found it. Then the write is over: the
// mark and the new content go, and the copy of the old content unless it was to
// be kept (a save's backup). False with the reason where the file cannot be
// written (no right to it, another run writes it, a full disk, ...).
bool putBack(const UnfinishedWrite::Found &found, bool newContent, QString *reason);
} // namespace ReplacedFile

#endif // INPLACEWRITE_H
