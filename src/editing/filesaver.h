#ifndef FILESAVER_H
#define FILESAVER_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/backupcopy.h"
#include "model/linesasread.h"

class QTextCodec;
class TaskProgress;

// Writes an OFD or FIXED record store back to disk: header lines, records and
// trailer lines, with the file's own line terminator and encoding.
//
// Records are written as the raw bytes the loader stored (uncompressed first when
// the store keeps them compressed), so every record nobody edited comes out byte
// for byte as it was read. Header and trailer lines are text: a line whose text is
// still the one it was read as goes back as its own bytes with its own line
// ending; an edited line is encoded with the file's codec, without a byte-order
// mark.
//
// The new content goes to a temporary file in the target folder (of the
// program's one pattern, locked while it is written: a save killed on the way
// leaves a file the next write in that folder clears); every write is checked,
// and only when the content is complete is the old file kept under the backup
// name (a hard link to it, or a copy where links are not possible) and the
// temporary file renamed over the target in one step. The new file takes the old
// one's owner, group, permissions, access control list and extended attributes.
// Where it cannot take the owner and group (another user's file that this one
// may write), the backup is a copy on the disk and the new content is then
// written into the old file in place, which keeps all of them and its hard links
// (FileWrites::NewFileAt). Whatever fails, the file at the target path is left as
// it was, or, where a write in place could not be undone, its old content is
// whole in the backup, and the reason says so.
class FileSaver
{
public:
    enum class Result {
        Saved,
        // The progress asked to stop; nothing on disk changed.
        Cancelled,
        // The temporary file could not be created, or the existing target may not be replaced.
        OpenFailed,
        // A write, or the uncompressing of a stored record, failed.
        WriteFailed,
        // The old file could not be kept under a backup name.
        BackupFailed,
        // The finished file could not be put in place of the old one (renamed over
        // it, or written into it in place).
        CommitFailed,
    };

    struct Content
    {
        QStringList headerLines;
        QList<QByteArray> records;
        // Records are in the stored forms of a compressed store (StoredRecord).
        bool recordsCompressed = false;
        // OFD: the end line when there is one; FIXED: the layout's trailer lines.
        QStringList trailerLines;
        // The header and trailer lines as the file held them (line i of each list
        // stands for line i of headerLines or trailerLines); empty when not known.
        QList<LineAsRead> headerAsRead;
        QList<LineAsRead> trailerAsRead;
        // The ending of every record; empty: the file's terminator (newLineType).
        QByteArray recordTerminator;
        // Encoding of header and trailer lines; null means GB18030.
        QTextCodec *codec = nullptr;
        // 0 LF, 1 CRLF, 2 CR, 3 not determined (written as CRLF).
        int newLineType = 1;
        // Whether the last line of the file gets a terminator (its own when it was
        // read with one, else the file's).
        bool lastLineHasNewLine = true;
        // Bytes written as they are after the trailer lines: what an OFD file held
        // after an early end line. When there are any, every line before them ends
        // with its terminator.
        QByteArray afterTrailer;
    };

    // The progress steps after every written batch with the number of records
    // written so far (1 after the first batch, then every 1000 records, and after
    // the last one).
    static constexpr int BatchSize = 1000;

    // Backups a save tries for one wanted name (the name itself, then "_002" ...
    // "_999" before its ".BAK") before it gives up.
    static constexpr int MaxBackupsPerSecond = BackupCopy::MaxPerSecond;

    static QByteArray lineTerminator(int newLineType);
    // path + "." + local time "yyyyMMddhhmmss" + ".BAK".
    static QString backupPath(const QString &path, const QDateTime &when);
    // The complete bytes of the file (for small stores and tests; write() streams).
    static bool buildFileBytes(const Content &content, QByteArray *bytes);

    // Writes content to path. With backupPath not empty and a file at path, that
    // file is kept under backupPath before the new one replaces it. An existing
    // file is never overwritten by a backup: when backupPath is taken (a second
    // save within the same second), the file is kept as backupPath with "_002"
    // (then "_003", ...) before its ".BAK"; *backupKept (optional) gets the name
    // used. A path that is a symbolic link stays one: the file it leads to is
    // backed up and replaced. *errorText (optional) gets the reason of a failure
    // (FileWrites::failureReason: a known cause in words of its own, else the
    // system's text; empty when there is none, as for a stored record that cannot
    // be uncompressed; after a write in place that could not be undone, it names
    // the backup that holds the old content whole). *written (optional) gets the checksum of the bytes written,
    // the whole new file. *accessNote (optional) gets, after a save, what of the old
    // file's access (its access control list, its extended attributes) the new file
    // or the backup copy could not take (ReplacedFile::takeAccessOf); empty when
    // they took all of it.
    static Result write(const QString &path, const Content &content, const QString &backupPath,
                        TaskProgress *progress = nullptr, QString *errorText = nullptr,
                        QString *backupKept = nullptr, FileChecksum *written = nullptr,
                        QString *accessNote = nullptr);
};

#endif // FILESAVER_H
