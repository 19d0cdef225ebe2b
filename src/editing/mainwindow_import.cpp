// Import from an xlsx workbook: the command, the job on the thread pool, its
// progress and its end, which puts the new records in place of the old ones or
// shows every fault the workbook holds.

#include "frame/mainwindow.h"

#include <QTableWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "editing/dialogshowimportexcelerror.h"
#include "editing/edittexts.h"
#include "editing/xlsximport.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/logcategories.h"
#include "view/paging.h"

void MainWindow::on_actionimportfromexcel_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (!isEditableFileOpen()) {
        // A FIXED file is open, but its layout counts lengths in characters.
        if (currentOpenFileType == FileType::FixedFile)
            statusBar_disPlayMessage(QStringLiteral(
                "当前打开的字段定长文件按字符计算字段长度,本程序不支持编辑和保存这类文件,所以不能导入Excel数据"
                "(可以导入的是OFD/类OFD文件和按字节计算字段长度的字段定长文件)..."));
        else
            statusBar_disPlayMessage(QStringLiteral(
                "打开一个OFD/类OFD/字段定长文件,然后才可以导入此文件对应的Excel数据(字段中文名一样)..."));
        return;
    }
    // The import replaces the records of the open file.
    if (!DialogMyTip::ask(
            this, QStringLiteral("警告-从xlsx文件导入数据！"),
            QStringLiteral("请确认是否从Excel导入数据到当前打开的OFD/类OFD/字段定长文件，此功能将会覆盖当前文件的数据,"
                           "请注意备份，导入的Excel第一行的标题必须和本文件一致，建议使用本程序导出xlsx文件编辑后再导入！\r\n"
                           "数值型数据将会按照字段小数长度四舍五入截取,建议在Excel中按数值存储精确数据,以免造成数据错误,"
                           "本程序不支持公式生成的数值字段!"),
            DialogMyTip::NoByDefault))
        return;
    const QString folder = currentOpenFilePath.left(currentOpenFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString path = ModalRunner::getOpenFileName(this, tr("打开"), folder, QStringLiteral("Excel文件(*.xlsx)"));
    if (path.isEmpty())
        return;
    importExcelFilePath = path;
    importExcelRowCount = 0;

    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                   QStringLiteral("正在装载Excel文件,请耐心等待...(按Esc键可取消)"));
    statusBar_disPlayMessage(QStringLiteral("正在分析校验Excel文件，请耐心等待...(按Esc键可取消)"));
    stopPoolJobOnEscape(QStringLiteral("正在取消从Excel导入数据,请稍候..."));
    importFromXlsxWatcher->setFuture(QtConcurrent::run(this, &MainWindow::importFromExcel));
    // Busy, with the wait cursor, until importFromXlsxFinished.
    poolJobBusy = std::move(busy);
}

bool MainWindow::importFromExcel()
{
    // Runs on the thread pool. It reads the open file's layout and the workbook's
    // path, which the GUI leaves alone while taskRunning is set, and writes only the
    // counter as it goes and the two lists at its end; the records of the open file
    // are never touched here.
    importExcelErrorList.clear();
    importExcelContentList.clear();
    importExcelQuestion.clear();
    importExcelSharesRecords = false;
    importExcelRowCount = 0;
    // No exception may leave a pool job: the future would hold it, and whoever waits
    // for the job (its finished slot, or the window while it closes) would get it.
    try {
        // The open records go along, so that values the workbook gives back unchanged
        // keep their bytes.
        const XlsxImport::Layout layout =
            currentOpenFileType == FileType::OfdFile
                ? XlsxImport::layoutOf(ofdFileDefinition, ofdCodec, compressLevel, fileContentList)
                : XlsxImport::layoutOf(fixedFileDefinition, compressLevel, fileContentList);
        // The count of rows analysed reaches the status bar at most ten times a second.
        CounterTaskProgress progress(
            &importExcelRowCount, &forceStopTask, [this]() { emit signals_update_import_excel_status(); },
            &poolJobStopped);
        XlsxImport::Result result = XlsxImport::run(importExcelFilePath, layout, &progress);
        importExcelRowCount = result.rowsRead;
        importExcelErrorList = result.errors;
        if (result.outcome == TaskResult::Success)
            importExcelQuestion = XlsxImport::confirmationText(result, layout);
        importExcelContentList.swap(result.records);
        importExcelSharesRecords = result.sharesOpenRecords;
        return result.outcome == TaskResult::Success;
    } catch (const std::exception &e) {
        qCWarning(lcEditing) << "xlsx import failed:" << e.what();
    } catch (...) {
        qCWarning(lcEditing) << "xlsx import failed";
    }
    importExcelContentList.clear();
    importExcelErrorList = QStringList{XlsxImport::messageOutOfMemory()};
    return false;
}

void MainWindow::update_import_excel_status()
{
    // The counter holds the rows analysed so far; it may be ahead of the signal.
    statusBar_disPlayMessage(
        WindowTaskProgress::withEscapeHint(QStringLiteral("已分析数据%1行,请耐心等待...").arg(importExcelRowCount.load())));
}

void MainWindow::importFromXlsxFinished()
{
    const bool stoppedByUser = endPoolJobEscape();
    const bool succeeded = importFromXlsxWatcher->future().resultCount() > 0 && importFromXlsxWatcher->result();
    if (!succeeded) {
        // The open file, its records and its modified state stay as they were.
        importExcelContentList.clear();
        poolJobBusy.hideWaitCursor();
        // Without a fault the job was stopped: by the user, or the window is closing.
        if (importExcelErrorList.isEmpty()) {
            if (stoppedByUser)
                statusBar_disPlayMessage(QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动..."));
            else if (!forceStopTask)
                statusBar_disPlayMessage(QStringLiteral("导入失败,请重试..."));
        } else {
            statusBar_disPlayMessage(QStringLiteral("导入失败,请查看具体失败原因..."));
            if (importExcelErrorList.size() == 1) {
                DialogMyTip dialog(importExcelErrorList.first(), this, true);
                dialog.setWindowTitle(QStringLiteral("导入失败警告！"));
                dialog.setModal(true);
                ModalRunner::exec(&dialog);
            } else {
                DialogShowImportExcelError dialog(&importExcelErrorList, this);
                dialog.setWindowTitle(QStringLiteral("Excel导入失败详情"));
                dialog.setModal(true);
                ModalRunner::exec(&dialog);
            }
        }
        poolJobBusy.end();
        return;
    }
    poolJobBusy.end();
    if (importExcelContentList.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("导入的Excel有效数据行数为0..."));
        return;
    }
    // A record count that changes, records that go and bytes that do not come back
    // are confirmed before anything changes.
    if (!importExcelQuestion.isEmpty())
        statusBar_disPlayMessage(QStringLiteral("已分析数据%1行,请确认是否导入...").arg(importExcelRowCount.load()));
    if (!importExcelQuestion.isEmpty()
        && !DialogMyTip::ask(this, QStringLiteral("从Excel导入数据确认"), importExcelQuestion, DialogMyTip::NoByDefault)) {
        importExcelContentList.clear();
        statusBar_disPlayMessage(QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动..."));
        return;
    }

    // Every record of the file is replaced at once, whatever page was shown.
    fileContentList.swap(importExcelContentList);
    importExcelContentList.clear();
    // The memory the file was read into goes after the records that pointed into
    // it, unless records given back whole still do.
    if (!importExcelSharesRecords)
        fileContentArena.reset();
    recordCountChanged();

    const int n = fileContentList.size();
    pageCount = qMax(1, Paging::pageCountFor(n, pageRowSize));
    ui->framePage->setVisible(n > pageRowSize);
    statusBar_display_rowsCount(n);
    // No comparison row belongs to the new records.
    compareData.clear();
    pageJump(1, -2);
    setModifiedWindowTitle(EditTexts::importedSuffix());
    const QString done = QStringLiteral("导入完毕,从Excel导入数据%1行").arg(n);
    if (!markPrimaryCheckStale(done + QStringLiteral(",请重新进行主键冲突检查...")))
        statusBar_disPlayMessage(done);
}
