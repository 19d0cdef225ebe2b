// Saving the open OFD or FIXED file: Save (keeping the old file as a time-stamped
// backup beside it) and Save as. The bytes are written by FileSaver.
#include "frame/mainwindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextCodec>

#include "editing/filesaver.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/unfinishedwritequestion.h"
#include "model/logcategories.h"
#include "model/replacedfile.h"
#include "model/utils.h"

namespace {

const char *const TxtFilter = "文本文件(*.TXT)";

// A yes/no question of the save ("是" answers true; "否" and closing false).
bool askBeforeSaving(MainWindow *window, const QString &text, DialogMyTip::DefaultAnswer defaultAnswer)
{
    return DialogMyTip::ask(window, MainWindow::tr("温馨提示"), text, defaultAnswer);
}

QString lineEndingName(const QByteArray &terminator)
{
    if (terminator == "\n")
        return QStringLiteral("LF");
    if (terminator == "\r")
        return QStringLiteral("CR");
    return QStringLiteral("CRLF");
}

} // namespace

bool MainWindow::openFileIsSavable() const
{
    return currentOpenFileType == FileType::OfdFile
           || (currentOpenFileType == FileType::FixedFile && fixedFileDefinition.getFieldlengthtype() == 0);
}

void MainWindow::on_actionSave_triggered()
{
    if (updateOrBlcokCheck() || currentOpenFilePath.isEmpty())
        return;
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(tr("索引文件不支持编辑保存"));
        return;
    }
    if (currentOpenFileType == FileType::CsvFile || currentOpenFileType == FileType::DbfFile
        || (currentOpenFileType == FileType::FixedFile && fixedFileDefinition.getFieldlengthtype() != 0)) {
        statusBar_disPlayMessage(tr("暂不支持保存此类文件"));
        return;
    }
    if (!openFileIsSavable())
        return;
    if (!fileModified) {
        statusBar_disPlayMessage(tr("文件没有被修改,无需保存"));
        return;
    }

    // A backup of the same name (a second save within the same second) is never
    // overwritten: the writer then keeps the old file under a numbered name of that
    // second.
    QString backup;
    if (Utils::isFileExist(currentOpenFilePath))
        backup = FileSaver::backupPath(currentOpenFilePath, QDateTime::currentDateTime());
    if (!saveOFDOrFixedFileWithBackup(currentOpenFilePath, backup))
        return;

    if (fileFromZip) {
        qCDebug(lcEditing) << "保存的文件来自zip";
        qCDebug(lcEditing) << zipFilePath;
        qCDebug(lcEditing) << zipFileEntryPath;
        DialogMyTip dialog(tr("当前保存的文件来自压缩包,如果你需要将修改后的文件更新到压缩包,请自行使用压缩软件更新\r\n"
                              "压缩包路径:%1\r\n文件在压缩包中的路径:%2\r\n当前文件保存路径:%3")
                               .arg(zipFilePath, zipFileEntryPath, currentOpenFilePath),
                           this, true);
        dialog.setWindowTitle(tr("温馨提示"));
        dialog.setModal(true);
        ModalRunner::exec(&dialog);
    }
}

void MainWindow::on_actionSaveAS_triggered()
{
    if (updateOrBlcokCheck() || currentOpenFilePath.isEmpty())
        return;
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(tr("索引文件不支持编辑保存"));
        return;
    }
    if (!openFileIsSavable()) {
        statusBar_disPlayMessage(tr("暂不支持另存此类文件"));
        return;
    }
    if (currentOpenFileType == FileType::OfdFile && fileHeaderList.isEmpty()) {
        statusBar_disPlayMessage(tr("未打开有效的OFD/类OFD文件,无法使用另存功能,请尝试打开一个有效的文件..."));
        return;
    }

    // A dialog object rather than the static call: the chosen filter decides the
    // ".TXT" suffix, and the dialog runs through the modal seam.
    QFileDialog dialog(this, tr("另存为"), currentOpenFilePath, tr("所有文件(*);;文本文件(*.TXT)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(currentOpenFilePath);
    if (ModalRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    QString path = chosen.isEmpty() ? QString() : chosen.first();
    if (path.isEmpty())
        return;
    if (dialog.selectedNameFilter() == tr(TxtFilter) && !path.endsWith(QLatin1String(".TXT")))
        path += QLatin1String(".TXT");
    saveOFDOrFixedFile(path);
}

void MainWindow::saveOFDOrFixedFile(QString path)
{
    saveOFDOrFixedFileWithBackup(path, QString());
}

bool MainWindow::saveOFDOrFixedFileWithBackup(const QString &path, const QString &backupPath)
{
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return false;
    }
    // What followed an early end line could not be kept in memory: a save would drop it.
    if (currentOpenFileType == FileType::OfdFile && fileLinesAsRead.afterEndTooLarge) {
        statusBar_disPlayMessage(tr("当前文件\"OFDCFEND\"行之后的内容过大,无法保留,为避免丢失这些内容,本文件不能保存..."));
        return false;
    }
    // Another program changed the file since it was loaded: its changes would be lost.
    const FileStamp onDisk = FileStamp::of(path);
    if (path == currentOpenFilePath && openFileStamp.exists && onDisk.exists && onDisk != openFileStamp) {
        FileStamp::Comparison compared;
        {
            // A new change time alone (permissions, owner, a hard link) is no change
            // while the file holds the bytes loaded: it is read again to tell.
            BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                           tr("正在核对磁盘上的文件,请稍后再操作...(按Esc键可取消)"));
            WindowTaskProgress progress(this, [](qint64 read) {
                return MainWindow::tr("正在核对磁盘上的文件是否被其他程序修改过,已读取%1MB").arg(read >> 20);
            });
            compared = openFileStamp.compare(onDisk, path, &progress);
        }
        // A new change time alone that the bytes cannot confirm is not said to be a change.
        const QString question =
            compared == FileStamp::Comparison::Unreadable
                ? tr("当前文件在打开之后其属性(如权限)已被修改,现在无法读取该文件,"
                     "无法核对其内容是否也被其他程序修改过,继续保存将覆盖磁盘上的文件,是否仍要保存？\r\n文件路径:%1")
                : tr("当前文件在打开之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                     "继续保存将覆盖其他程序所做的修改,是否仍要保存？\r\n文件路径:%1");
        if (compared == FileStamp::Comparison::Stopped
            || (compared != FileStamp::Comparison::Same
                && !askBeforeSaving(this, question.arg(path), DialogMyTip::NoByDefault))) {
            statusBar_disPlayMessage(tr("已取消保存,磁盘上的文件没有被改动..."));
            return false;
        }
    }
    // A write of the file in place that did not finish is said before it is written over.
    QString settled;
    if (!UnfinishedWriteQuestion::settle(this, path, &settled)) {
        statusBar_disPlayMessage(settled);
        return false;
    }
    if (!settled.isEmpty())
        statusBar_disPlayMessage(settled);
    // Records that mixed their line endings cannot keep them: they are written with
    // the file's one ending, but only when the user agrees.
    const LineEndingCount &endings = fileLinesAsRead.recordEndings;
    const QByteArray fileTerminator = FileSaver::lineTerminator(newLineType);
    if (endings.mixed()
        && !askBeforeSaving(this, tr("当前文件的数据行混用了不同的换行符(CRLF %1行,LF %2行,CR %3行),"
                                     "保存时所有数据行将统一使用%4换行符(文件头和文件尾各行保持原样),是否继续保存？")
                                      .arg(endings.crlf)
                                      .arg(endings.lf)
                                      .arg(endings.cr)
                                      .arg(lineEndingName(fileTerminator)),
                            DialogMyTip::YesByDefault)) {
        statusBar_disPlayMessage(tr("已取消保存,磁盘上的文件没有被改动..."));
        return false;
    }
    if (!lastLineHasNewLine
        && askBeforeSaving(this, tr("当前文件最后一行没有换行符,是否在保存时在最后一行添加换行符？\r\n"
                                    "备注:如果你不确定,请选择\"否\"或关闭该弹窗,将按文件当前特性不添加换行符\r\n"),
                           DialogMyTip::YesByDefault))
        lastLineHasNewLine = true;

    FileSaver::Content content;
    content.headerLines = fileHeaderList;
    content.records = fileContentList;
    content.recordsCompressed = compressLevel != 0;
    content.newLineType = newLineType;
    content.lastLineHasNewLine = lastLineHasNewLine;
    // Untouched header and trailer lines go back as read; records keep their one ending.
    content.headerAsRead = fileLinesAsRead.header;
    content.trailerAsRead = fileLinesAsRead.footer;
    content.recordTerminator = endings.uniform();
    if (currentOpenFileType == FileType::OfdFile) {
        content.codec = ofdCodec ? ofdCodec : QTextCodec::codecForName("GB18030");
        if (!ofdFooterLine.isEmpty())
            content.trailerLines << ofdFooterLine;
        // The lines after an early end line were never shown: they go back as they stand.
        content.afterTrailer = fileLinesAsRead.afterEnd;
    } else {
        content.codec = QTextCodec::codecForName(fixedFileDefinition.getEcoding().toLocal8Bit());
        content.trailerLines = fileFooterList;
    }
    if (!content.codec) {
        statusBar_disPlayMessage(tr("数据保存失败,请重试"));
        return false;
    }

    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                   tr("正在保存写入文件,请稍后再操作...(按Esc键可取消)"));
    const bool targetExisted = QFileInfo::exists(path);
    QString reason;
    WindowTaskProgress progress(this, [](qint64 written) {
        return MainWindow::tr("文件保存中,请勿进行其他操作,已导出%1行").arg(written);
    });
    FileChecksum written;
    QString accessNote;
    const FileSaver::Result result =
        FileSaver::write(path, content, backupPath, &progress, &reason, nullptr, &written, &accessNote);
    busy.hideWaitCursor();

    if (result == FileSaver::Result::Cancelled) {
        // The file on disk is untouched. The window is closing: the busy flag stays.
        if (progress.stoppedByUser()) {
            busy.end();
            statusBar_disPlayMessage(tr("已取消保存,磁盘上的文件没有被改动..."));
        }
        return false;
    }
    busy.end();
    if (result != FileSaver::Result::Saved) {
        qCDebug(lcEditing) << "save failed" << path << reason;
        QString message;
        if (result == FileSaver::Result::BackupFailed)
            message = tr("备份原文件失败,请重试或检查文件是否被其他程序占用");
        else if (result == FileSaver::Result::OpenFailed && targetExisted)
            message = tr("覆盖文件失败,请重试或检查文件是否被其他程序占用");
        else
            message = tr("数据保存失败,请重试");
        // Why it failed (a full disk, a read-only file system, no permission, ...) after the message.
        if (!reason.isEmpty())
            message += QStringLiteral("(") + reason + QStringLiteral(")");
        statusBar_disPlayMessage(message);
        // A backup name made for a save whose last step failed and taken away again
        // moved the old file's change time only: the next save finds its bytes unchanged.
        return false;
    }

    fileModified = false;
    // The records now all end alike on disk, and the file as saved is the one a
    // later save compares with.
    if (endings.mixed()) {
        fileLinesAsRead.recordEndings = LineEndingCount();
        fileLinesAsRead.recordEndings.add(fileTerminator);
    }
    openFileStamp = FileStamp::of(path);
    openFileStamp.setContent(written);
    statusBar_disPlayMessage(tr("文件保存完毕,保存在%1").arg(path) + ReplacedFile::notice(accessNote));
    setWindowTitle(mainWindowTitle + "-" + currentOpenFileName);
    currentOpenFilePath = path;
    ui->currentOpenFilePathLineText->setText(path);
    return true;
}
