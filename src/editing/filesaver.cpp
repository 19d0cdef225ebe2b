#include "editing/filesaver.h"

#include <functional>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextEncoder>

#include "model/filechecksum.h"
#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "model/storedrecord.h"
#include "model/taskprogress.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Sink = std::function<bool(const QByteArray &)>;

// Streams the file through `sink`: header lines in one batch, records in batches
// (the first holding one record, then up to BatchSize), trailer lines one by one,
// then the bytes kept after them.
FileSaver::Result generate(const FileSaver::Content &content, const Sink &sink, TaskProgress *progress)
{
    QTextCodec *codec = content.codec ? content.codec : QTextCodec::codecForName("GB18030");
    if (!codec)
        return FileSaver::Result::WriteFailed;
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray terminator = FileSaver::lineTerminator(content.newLineType);

    const int headerCount = content.headerLines.size();
    const int recordCount = content.records.size();
    const int trailerCount = content.trailerLines.size();
    const qint64 lineCount = qint64(headerCount) + recordCount + trailerCount;
    qint64 lineNo = 0;
    // Every line gets its own terminator (the file's when it had none of its own)
    // but the file's last one, which gets it only when the file as read ended with
    // one.
    auto nextLineGetsTerminator = [&]() {
        ++lineNo;
        return lineNo < lineCount || content.lastLineHasNewLine || !content.afterTrailer.isEmpty();
    };
    const QByteArray &recordTerminator =
        content.recordTerminator.isEmpty() ? terminator : content.recordTerminator;
    // A header or trailer line: its own bytes while nobody edited it.
    auto textLine = [&](const QString &text, const QList<LineAsRead> &asRead, int index) {
        const LineAsRead *untouched = LinesAsRead::untouched(text, asRead, index);
        QByteArray bytes = untouched ? untouched->bytes : encoder->fromUnicode(text);
        if (nextLineGetsTerminator()) {
            const QByteArray own = LinesAsRead::terminatorOf(asRead, index);
            bytes += own.isEmpty() ? terminator : own;
        }
        return bytes;
    };

    if (headerCount > 0) {
        QByteArray header;
        for (int i = 0; i < headerCount; ++i)
            header += textLine(content.headerLines.at(i), content.headerAsRead, i);
        if (!sink(header))
            return FileSaver::Result::WriteFailed;
    }

    QByteArray buffer;
    for (int i = 0; i < recordCount; ++i) {
        const QByteArray &stored = content.records.at(i);
        if (content.recordsCompressed) {
            QByteArray raw;
            if (!StoredRecord::plain(stored, 1, &raw))
                return FileSaver::Result::WriteFailed;
            buffer += raw;
        } else {
            buffer += stored;
        }
        if (nextLineGetsTerminator())
            buffer += recordTerminator;
        if (i % FileSaver::BatchSize == 0 || i == recordCount - 1) {
            if (!sink(buffer))
                return FileSaver::Result::WriteFailed;
            buffer.clear();
            if (progress && !progress->step(i + 1))
                return FileSaver::Result::Cancelled;
        }
    }

    for (int i = 0; i < trailerCount; ++i) {
        if (!sink(textLine(content.trailerLines.at(i), content.trailerAsRead, i)))
            return FileSaver::Result::WriteFailed;
    }
    if (!content.afterTrailer.isEmpty() && !sink(content.afterTrailer))
        return FileSaver::Result::WriteFailed;
    return FileSaver::Result::Saved;
}

// The n-th name tried for a backup (n from 1): the wanted name itself, then the
// same name with "_002", "_003", ... before its ".BAK". Such a name still carries
// the time of the save and sorts after the plain one and before those of the next
// second.
QString backupCandidate(const QString &wanted, int n)
{
    if (n <= 1)
        return wanted;
    const QString counter = QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
    const QString suffix = QStringLiteral(".BAK");
    if (wanted.endsWith(suffix))
        return wanted.left(wanted.size() - suffix.size()) + counter + suffix;
    return wanted + counter;
}

// A hard link refused because the file system or the file cannot have a second
// name here, not because of the folder or the disk: a copy is tried instead.
bool noSecondNameHere(int linkError)
{
    switch (linkError) {
    case EPERM:  // a file system without hard links, or links to others' files refused
    case EXDEV:
    case EMLINK:
    case EOPNOTSUPP:
    case ENOSYS:
        return true;
    default:
        return false;
    }
}

// Copies the file at `path` to the new file `backup`, never over a file or through
// a link that stands at that name (EEXIST then), with the old file's access. The
// copy is on the disk before it counts: right after it the save renames the new
// content over the original, and a copy still in the cache would be all that is
// left of it after a crash. 0, or the error number of the step that failed; a
// copy that failed is removed. What of the old file's access the copy could not
// take is said in *accessNote.
int copyAsBackup(const QString &path, const QString &backup, QString *accessNote)
{
    const QByteArray to = QFile::encodeName(backup);
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        error = FileWrites::writeAllTo(out, buffer.constData(), got);
        if (error != 0)
            break;
    }
    if (error == 0) {
        QFile copy;
        if (copy.open(out, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            *accessNote = ReplacedFile::takeAccessOf(copy, path);
        if (FileWrites::operations().sync(out) != 0)
            error = errno;
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error != 0)
        ::unlink(to.constData());
    return error;
}

// Keeps the file at `path` under the first free name of `wanted` (backupCandidate)
// without touching it: a second name for the same file where the file system
// allows, a copy otherwise. An existing file is never overwritten. *kept gets the
// name used; *accessNote what of the file's access a copy could not take.
bool keepAsBackup(const QString &path, const QString &wanted, QString *kept, QString *errorText,
                  QString *accessNote)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= FileSaver::MaxBackupsPerSecond; ++n) {
        const QString backup = backupCandidate(wanted, n);
        if (FileWrites::operations().link(from, QFile::encodeName(backup)) == 0) {
            *kept = backup;
            return true;
        }
        const int linkError = errno;
        if (linkError == EEXIST)
            continue;
        // The name cannot be made at all (too long, a full disk, no right to the
        // folder): a copy would fail alike, with a vaguer text.
        if (!noSecondNameHere(linkError)) {
            if (errorText)
                *errorText = FileWrites::failureReason(linkError);
            return false;
        }
        // No second name possible here (a file system without hard links): a copy.
        const int copyError = copyAsBackup(path, backup, accessNote);
        if (copyError == 0) {
            *kept = backup;
            return true;
        }
        if (copyError == EEXIST)
            continue;
        if (errorText)
            *errorText = FileWrites::failureReason(copyError);
        return false;
    }
    if (errorText)
        *errorText = QObject::tr("同一秒内的备份文件名均已被占用");
    return false;
}

} // namespace

QByteArray FileSaver::lineTerminator(int newLineType)
{
    switch (newLineType) {
    case 0:
        return QByteArrayLiteral("\n");
    case 2:
        return QByteArrayLiteral("\r");
    default:
        return QByteArrayLiteral("\r\n");
    }
}

QString FileSaver::backupPath(const QString &path, const QDateTime &when)
{
    return path + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".BAK");
}

bool FileSaver::buildFileBytes(const Content &content, QByteArray *bytes)
{
    bytes->clear();
    const Result result = generate(content, [bytes](const QByteArray &chunk) {
        bytes->append(chunk);
        return true;
    }, nullptr);
    return result == Result::Saved;
}

FileSaver::Result FileSaver::write(const QString &linkPath, const Content &content, const QString &backupPath,
                                   TaskProgress *progress, QString *errorText, QString *backupKept,
                                   FileChecksum *written, QString *accessNote)
{
    const QString path = FileWrites::followLinks(linkPath);
    const bool makeBackup = !backupPath.isEmpty() && QFileInfo(path).isFile();
    auto fail = [errorText](Result result, const QString &reason) {
        if (errorText)
            *errorText = reason;
        return result;
    };

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Result::OpenFailed, FileWrites::openFailureReason(path, file.errorString()));
    QStringList notes;
    notes << ReplacedFile::takeAccessOf(file, path);

    bool writeFailed = false;
    FileChecksum checksum;
    const Result generated = generate(content, [&file, &writeFailed, &checksum](const QByteArray &chunk) {
        checksum.add(chunk.constData(), chunk.size());
        writeFailed = !FileWrites::writeAll(&file, chunk);
        return !writeFailed;
    }, progress);
    if (generated != Result::Saved) {
        // A stored record that could not be uncompressed has no reason of the system.
        const QString reason =
            writeFailed ? FileWrites::failureReasonOfText(FileWrites::writeFailureReason(file)) : QString();
        file.cancelWriting();
        return fail(generated, reason);
    }
    // Some file systems report a full disk only when the content is synced; the
    // commit does not look.
    const QString unsynced = FileWrites::syncFailure(file);
    if (!unsynced.isEmpty()) {
        file.cancelWriting();
        return fail(Result::WriteFailed, FileWrites::failureReasonOfText(unsynced));
    }

    // The new content is complete in the temporary file; keep the old file before
    // it is replaced.
    QString kept;
    QString backupNote;
    if (makeBackup && !keepAsBackup(path, backupPath, &kept, errorText, &backupNote)) {
        file.cancelWriting();
        return Result::BackupFailed;
    }
    if (!file.commit()) {
        const QString reason = FileWrites::failureReasonOfText(file.errorString());
        // The old file is still in place, so the second name of it just made is not
        // needed.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return fail(Result::CommitFailed, reason);
    }
    if (backupKept)
        *backupKept = kept;
    if (written)
        *written = checksum;
    if (!backupNote.isEmpty())
        notes << QObject::tr("备份文件") + backupNote;
    notes.removeAll(QString());
    if (accessNote)
        *accessNote = notes.join(QStringLiteral(";"));
    return Result::Saved;
}
