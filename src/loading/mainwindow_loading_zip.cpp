// Opening a file from a zip archive: the entry chooser, the extraction job on the
// thread pool, its progress and its end, which opens the extracted file.

#include "frame/mainwindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QtConcurrent/QtConcurrentRun>

#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/logcategories.h"
#include "loading/dialogchoosefilefromzip.h"
#include "loading/openfileroute.h"
#include "loading/ziparchive.h"

void MainWindow::openZipArchive(const QString &path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag)
{
    const ZipArchive::Directory directory = ZipArchive::readDirectory(path);
    if (directory.status != ZipArchive::Directory::Ok || ZipArchive::countFileEntries(directory.entries) == 0) {
        // A failed open: the archive takes the place of the open file, so that F5 retries it.
        beginFileLoad(path, keepDbfFilter, keepDbfTrim, keepZipFlag);
        if (directory.status == ZipArchive::Directory::CannotOpen)
            statusBar_disPlayMessage(ZipArchive::messageCannotOpen(path));
        else if (directory.status == ZipArchive::Directory::CannotRead)
            statusBar_disPlayMessage(ZipArchive::messageCannotRead(path));
        return;
    }

    const QFileInfo archive(path);
    DialogChooseFileFromZip dialog(path, this);
    dialog.setWindowTitle(tr("从压缩包[%1]中选择需要解析的文件(不支持带密码或加密压缩包/超大压缩包)").arg(archive.fileName()));
    dialog.setModal(true);
    ModalRunner::exec(&dialog);

    const int index = dialog.getChooeseIndex();
    if (!dialog.getConfirm() || index < 0 || index >= dialog.getZipFileInfoList().size()) {
        // Nothing of the open file changes, nor the archive it may have come from;
        // the path box names the open file again, not the path typed.
        ui->currentOpenFilePathLineText->setText(currentOpenFilePath);
        statusBar_disPlayMessage(tr("没有从压缩包中选择需要解析的文件,放弃解析..."));
        return;
    }

    beginFileLoad(path, keepDbfFilter, keepDbfTrim, keepZipFlag);
    *zipFileInfoList = dialog.getZipFileInfoList();
    zipFileInfoList->keys = dialog.getZipFileEntryKeys();
    zipFileListMdTime = dialog.getZipFileListMdTime();
    zipExtractAll = dialog.getExtractAll();
    zipFileUseCodec = dialog.getZipFileUseCodec();
    zipFileNameSystemCodecList = dialog.getZipFileNameSystemCodecList();
    zipFilePath = path;
    zipFileName = archive.fileName();
    zipFileEntryPath = zipFileInfoList->at(index).filePath;
    zipFileEntryIndex = index;
    zipExtractDir = ZipArchive::extractionFolder(archive.absolutePath(), FileNameParts::fromPath(path).baseName);
    zipReplaceOnly.clear();
    startZipExtraction();
}

void MainWindow::startZipExtraction()
{
    zipExtractCount = 0;
    zipExtractError.clear();
    zipKeptFiles.clear();
    BusyScope busy(busyFlags(), BusyScope::Task,
                   tr("正在解压缩文件,请耐心等待解压完成后再进行其他操作...(按Esc键可取消)"));
    statusBar_disPlayMessage(taskRunningMessage);
    stopPoolJobOnEscape(tr("正在取消解压..."));
    extractZipWatcher->setFuture(QtConcurrent::run(this, &MainWindow::extractFileFromZipFile));
    // Busy until extractZipFinished.
    poolJobBusy = std::move(busy);
}

bool MainWindow::extractFileFromZipFile()
{
    // Runs on the thread pool. It reads only the zip members, which the GUI leaves
    // alone while taskRunning is set, and writes only the counter and the error.
    ZipArchive::ExtractRequest request;
    request.archivePath = zipFilePath;
    request.extractDir = zipExtractDir;
    request.chosen = zipFileEntryIndex;
    request.extractAll = zipExtractAll;
    request.entries = *zipFileInfoList;
    request.keys = zipFileInfoList->keys;
    // Files already there that differ from their entries may hold saved edits: they
    // are kept, and the finished slot asks about them; when the user agreed to
    // replace them, only they are extracted again.
    request.replaceOnly = zipReplaceOnly;
    request.keepChangedFiles = zipReplaceOnly.isEmpty();

    zipExtractCount = 0;
    // The GUI thread reads the counter in update_zip_extract_status when the signal arrives.
    CounterTaskProgress progress(
        &zipExtractCount, &forceStopTask, [this]() { emit signals_update_zip_extract_status(); }, &poolJobStopped);
    QString error;
    TaskResult result = TaskResult::Error;
    // No exception may leave a pool job: whoever waits for it would get it.
    QStringList kept;
    try {
        result = ZipArchive::extract(request, &progress, &error, &kept);
    } catch (const std::exception &e) {
        qCWarning(lcLoading) << "zip extraction failed:" << e.what();
        error = tr("从压缩包中提取文件失败,内存不足,请重试...");
    }
    // A stopped extraction leaves no partial entry; its message is the finished slot's.
    zipExtractError = result == TaskResult::Error ? error : QString();
    zipKeptFiles = kept;
    return result == TaskResult::Success;
}

void MainWindow::update_zip_extract_status()
{
    // Escape already pressed: the job is stopping, and the text says so.
    if (poolJobStopped)
        return;
    statusBar_disPlayMessage(WindowTaskProgress::withEscapeHint(tr("正在解压文件,共计%1个,已完成解压%2个,请耐心等待...")
                                                                    .arg(zipReplaceOnly.isEmpty()
                                                                             ? zipFileInfoList->size()
                                                                             : zipReplaceOnly.size())
                                                                    .arg(zipExtractCount.load())));
}

void MainWindow::extractZipFinished()
{
    const bool stoppedByUser = endPoolJobEscape();
    poolJobBusy.end();
    // Only an extraction started by openZipArchive has a result to act on.
    if (zipExtractDir.isEmpty() || zipFileEntryPath.isEmpty() || extractZipWatcher->future().resultCount() == 0)
        return;
    if (extractZipWatcher->result()) {
        const QStringList kept = zipKeptFiles;
        zipKeptFiles.clear();
        const bool replaced = !zipReplaceOnly.isEmpty();
        zipReplaceOnly.clear();
        if (!replaced && !kept.isEmpty() && replaceKeptZipFiles(kept))
            return;
        fileFromZip = true;
        const QString extracted = chosenZipEntryExtractedName();
        {
            BusyScope loading(busyFlags(), BusyScope::Loading);
            initFile(zipExtractDir + extracted, false, false, true);
        }
        // Another entry shows the same name: the status bar says first which file
        // this one became, then what the load said.
        if (extracted != ZipArchive::safeRelativePath(zipFileEntryPath))
            statusBar_disPlayMessage(tr("压缩包中有多个文件的文件名显示相同,你选择的第%1个文件已解压为[%2]|")
                                         .arg(zipFileEntryIndex + 1)
                                         .arg(extracted)
                                     + statusLabelMessage->text());
        return;
    }
    zipFilePath.clear();
    zipFileEntryPath.clear();
    zipFileEntryIndex = -1;
    zipExtractDir.clear();
    zipExtractAll = false;
    zipKeptFiles.clear();
    zipReplaceOnly.clear();
    statusBar_disPlayMessage(stoppedByUser && zipExtractError.isEmpty() ? tr("已取消解压...") : zipExtractError);
}

bool MainWindow::replaceKeptZipFiles(const QStringList &kept)
{
    // Files the program extracted before and the user may have edited and saved
    // since: replacing them loses those edits, so "否" (the default) keeps them and
    // opens the file that is there.
    QString text;
    if (kept.size() == 1) {
        text = tr("解压目录[%1]中已有文件[%2],它和压缩包中的文件不一样(可能是之前解压后修改保存过),"
                  "要用压缩包中的文件替换它吗？\r\n选择\"否\"将保留已有的文件并解析它...")
                   .arg(zipExtractDir, kept.first());
    } else {
        const int shown = qMin(kept.size(), 10);
        QString names = QStringList(kept.mid(0, shown)).join(QStringLiteral("\r\n"));
        if (kept.size() > shown)
            names += tr("\r\n...等%1个文件").arg(kept.size());
        text = tr("解压目录[%1]中已有%2个文件和压缩包中的文件不一样(可能是之前解压后修改保存过):\r\n%3\r\n"
                  "要用压缩包中的文件替换它们吗？\r\n选择\"否\"将保留这些已有的文件,并解析你选择的文件...")
                   .arg(zipExtractDir, QString::number(kept.size()), names);
    }
    // Nothing more was written; the progress text of the comparison would say otherwise.
    statusBar_disPlayMessage(tr("解压目录中已有%1个文件和压缩包中的文件不一样,请选择是否替换...").arg(kept.size()));
    if (!DialogMyTip::ask(this, tr("警告-解压目录中的文件已被修改"), text, DialogMyTip::NoByDefault))
        return false;
    zipReplaceOnly = kept;
    const QString chosen = chosenZipEntryExtractedName();
    if (!zipReplaceOnly.contains(chosen))
        zipReplaceOnly << chosen;
    startZipExtraction();
    return true;
}

QString MainWindow::chosenZipEntryExtractedName() const
{
    return ZipArchive::extractedNames(*zipFileInfoList).value(zipFileEntryIndex);
}
