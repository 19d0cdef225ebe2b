// Opening a file from a zip archive: the entry chooser, the extraction job on the
// thread pool, its progress and its end, which opens the extracted file.

#include "frame/mainwindow.h"

#include <QFileInfo>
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
    zipFileListMdTime = dialog.getZipFileListMdTime();
    zipExtractAll = dialog.getExtractAll();
    zipFileUseCodec = dialog.getZipFileUseCodec();
    zipFileNameSystemCodecList = dialog.getZipFileNameSystemCodecList();
    zipFilePath = path;
    zipFileName = archive.fileName();
    zipFileEntryPath = zipFileInfoList->at(index).filePath;
    zipExtractDir = ZipArchive::extractionFolder(archive.absolutePath(), FileNameParts::fromPath(path).baseName);
    zipExtractCount = 0;
    zipExtractError.clear();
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
    request.entryPath = zipFileEntryPath;
    request.extractAll = zipExtractAll;
    request.entries = *zipFileInfoList;
    request.systemNames = zipFileNameSystemCodecList;
    request.modifiedTimes = zipFileListMdTime;

    zipExtractCount = 0;
    // The GUI thread reads the counter in update_zip_extract_status when the signal arrives.
    CounterTaskProgress progress(
        &zipExtractCount, &forceStopTask, [this]() { emit signals_update_zip_extract_status(); }, &poolJobStopped);
    QString error;
    TaskResult result = TaskResult::Error;
    // No exception may leave a pool job: whoever waits for it would get it.
    try {
        result = ZipArchive::extract(request, &progress, &error);
    } catch (const std::exception &e) {
        qCWarning(lcLoading) << "zip extraction failed:" << e.what();
        error = tr("从压缩包中提取文件失败,内存不足,请重试...");
    }
    // A stopped extraction leaves no partial entry; its message is the finished slot's.
    zipExtractError = result == TaskResult::Error ? error : QString();
    return result == TaskResult::Success;
}

void MainWindow::update_zip_extract_status()
{
    // Escape already pressed: the job is stopping, and the text says so.
    if (poolJobStopped)
        return;
    statusBar_disPlayMessage(WindowTaskProgress::withEscapeHint(tr("正在解压文件,共计%1个,已完成解压%2个,请耐心等待...")
                                                                    .arg(zipFileInfoList->size())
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
        fileFromZip = true;
        BusyScope loading(busyFlags(), BusyScope::Loading);
        initFile(ZipArchive::targetPath(zipExtractDir, zipFileEntryPath), false, false, true);
        return;
    }
    zipFilePath.clear();
    zipFileEntryPath.clear();
    zipExtractDir.clear();
    zipExtractAll = false;
    statusBar_disPlayMessage(stoppedByUser && zipExtractError.isEmpty() ? tr("已取消解压...") : zipExtractError);
}
