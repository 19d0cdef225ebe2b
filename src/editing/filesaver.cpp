#include "editing/filesaver.h"

#include <functional>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextEncoder>

#include "model/replacedfile.h"
#include "model/storedrecord.h"
#include "model/taskprogress.h"

#include <cerrno>
#include <cstring>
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

// The file a path leads to, symbolic links followed: what a save backs up and
// replaces, so that a link stays a link (and its target is not left behind with
// the old content while the backup, a second name of the link, shows the new).
QString linkTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// Keeps the file at `path` under `backup` without touching it: a second name for
// the same file where the file system allows, a copy otherwise.
bool keepAsBackup(const QString &path, const QString &backup, QString *errorText)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(backup);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    const int linkError = errno;
    if (linkError == EEXIST) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(linkError));
        return false;
    }
    QFile source(path);
    if (source.copy(backup))
        return true;
    if (errorText)
        *errorText = source.errorString();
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
                                   TaskProgress *progress, QString *errorText)
{
    const QString path = linkTarget(linkPath);
    const bool makeBackup = !backupPath.isEmpty() && QFileInfo(path).isFile();
    if (makeBackup && QFileInfo::exists(backupPath)) {
        if (errorText)
            *errorText = QStringLiteral("%1 exists").arg(backupPath);
        return Result::BackupFailed;
    }

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return Result::OpenFailed;
    }
    ReplacedFile::takeAccessOf(file, path);

    const Result generated = generate(content, [&file](const QByteArray &chunk) {
        return file.write(chunk) == chunk.size();
    }, progress);
    if (generated != Result::Saved) {
        if (errorText)
            *errorText = generated == Result::Cancelled ? QString() : file.errorString();
        file.cancelWriting();
        return generated;
    }

    // The new content is complete in the temporary file; keep the old file before
    // it is replaced.
    if (makeBackup && !keepAsBackup(path, backupPath, errorText)) {
        file.cancelWriting();
        return Result::BackupFailed;
    }
    if (!file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        // The old file is still in place, so the second name of it just made is not
        // needed (and would block the next save within the same second).
        if (makeBackup)
            QFile::remove(backupPath);
        return Result::CommitFailed;
    }
    return Result::Saved;
}
