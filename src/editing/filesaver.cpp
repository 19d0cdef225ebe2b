#include "editing/filesaver.h"

#include <functional>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTextCodec>
#include <QTextEncoder>

#include "model/backupcopy.h"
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
    return BackupCopy::pathFor(path, when);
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
    auto fail = [errorText](Result result, const QString &reason) {
        if (errorText)
            *errorText = reason;
        return result;
    };

    // The new content goes beside the file, or into it in place where it is
    // another user's (FileWrites::NewFileAt); the old file is kept first.
    FileWrites::NewFileAt file(path);
    if (!backupPath.isEmpty())
        file.keepReplacedAs(backupPath);
    if (!file.open())
        return fail(Result::OpenFailed, file.reason());

    bool writeFailed = false;
    FileChecksum checksum;
    const Result generated = generate(content, [&file, &writeFailed, &checksum](const QByteArray &chunk) {
        checksum.add(chunk.constData(), chunk.size());
        writeFailed = !file.write(chunk);
        return !writeFailed;
    }, progress);
    if (generated != Result::Saved) {
        // A stored record that could not be uncompressed has no reason of the system.
        const QString reason = writeFailed ? file.reason() : QString();
        file.cancel();
        return fail(generated, reason);
    }
    if (!file.commit()) {
        switch (file.failedStep()) {
        case FileWrites::NewFileAt::Step::Write:
            return fail(Result::WriteFailed, file.reason());
        case FileWrites::NewFileAt::Step::Backup:
            return fail(Result::BackupFailed, file.reason());
        default:
            return fail(Result::CommitFailed, file.reason());
        }
    }
    if (backupKept)
        *backupKept = file.backupKept();
    if (written)
        *written = checksum;
    if (accessNote)
        *accessNote = file.accessNote();
    return Result::Saved;
}
