// The primary-key check of the open file: the two commands, the check run with
// its result window or report, and the answers to the result window.

#include "frame/mainwindow.h"

#include <QTableWidget>
#include <QUrl>

#include <utility>

#include "checks/dialogshowprimarycheck.h"
#include "checks/primarykeycheck.h"
#include "checks/reportwriter.h"
#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "model/logcategories.h"
#include "model/selectedfieldsdecoder.h"
#include "view/dialogshowtablecompareview.h"
#include "view/dialogshowtablerow.h"
#include "view/paging.h"

namespace
{
QList<int> keyFieldsOf(const QList<unsigned int> &fields)
{
    QList<int> out;
    out.reserve(fields.size());
    // An index no layout can have reads as a field the records do not hold.
    for (const unsigned int field : fields)
        out << (field <= unsigned(INT_MAX) ? int(field) : -1);
    return out;
}
} // namespace

bool MainWindow::primaryCheckMayStart(QList<int> *keyFields)
{
    keyFields->clear();
    switch (currentOpenFileType) {
    case FileType::OfdIndexFile:
        statusBar_disPlayMessage(QStringLiteral("不支持索引文件使用此功能..."));
        return false;
    case FileType::DbfFile:
        statusBar_disPlayMessage(QStringLiteral("不支持DBF文件使用此功能..."));
        return false;
    case FileType::OfdFile:
    case FileType::CsvFile:
    case FileType::FixedFile:
        break;
    default:
        return false;
    }
    if (fileContentList.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("打开的文件没有数据记录..."));
        return false;
    }
    if (currentOpenFileType == FileType::OfdFile)
        *keyFields = keyFieldsOf(ofdFileDefinition.getPrimaryKeyFieldList());
    else if (currentOpenFileType == FileType::CsvFile)
        *keyFields = keyFieldsOf(csvFileDefinition.getPrimaryKeyFieldList());
    else
        *keyFields = keyFieldsOf(fixedFileDefinition.getPrimaryKeyFieldList());
    if (keyFields->isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("当前文件适用的解析规则没有配置主键字段,无法进行主键冲突检查..."));
        return false;
    }
    return true;
}

void MainWindow::on_actionprimaryKeyCheck_triggered()
{
    if (dialogShowPrimaryCheck) {
        statusBar_disPlayMessage(QStringLiteral("已打开一个主键冲突检查结果窗口,请关闭后再次重试..."));
        return;
    }
    primaryCheck(0, QString(), 0, 0);
}

void MainWindow::on_actionprimarkKeyCheckExport_triggered()
{
    if (updateOrBlcokCheck())
        return;
    QList<int> keyFields;
    if (!primaryCheckMayStart(&keyFields))
        return;
    showReportOptions(&MainWindow::getPrimaryExportConfig);
}

void MainWindow::getPrimaryExportConfig(QMap<QString, int> config)
{
    const int type = config.value(QStringLiteral("exptype"), 0);
    const int openChoice = config.value(QStringLiteral("openatexported"), 0);
    const QString proposed = ReportSkeleton::defaultReportPath(currentOpenFilePath, QStringLiteral("_主键冲突检查报告"));
    QString path = ModalRunner::getSaveFileName(this, QStringLiteral("选择数据导出保存路径"), proposed,
                                                ReportSkeleton::reportFilter(type));
    if (path.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("取消导出..."));
        return;
    }
    primaryCheck(1, ReportSkeleton::withReportExtension(path, type), type, openChoice);
}

void MainWindow::primaryCheck(int mode, QString path, int type, int openChoice)
{
    if (updateOrBlcokCheck())
        return;
    // A run, even a refused one, drops the results of the run before.
    primaryKeyHash.clear();
    primaryItemList.clear();
    // An open result window keeps the rows of an earlier run: they stay stale.
    if (!dialogShowPrimaryCheck)
        primaryCheckDataChanged = false;
    QList<int> keyFields;
    if (!primaryCheckMayStart(&keyFields))
        return;

    const bool exporting = mode == 1;
    // Nothing may change or replace the records while the check lets events through.
    BusyScope busy(busyFlags(),
                   exporting ? BusyScope::Task | BusyScope::Export | BusyScope::Cursor
                             : BusyScope::Task | BusyScope::Cursor,
                   exporting ? QStringLiteral("正在进行主键冲突检查报告导出,请稍后再操作...(按Esc键可取消)")
                             : QStringLiteral("正在进行主键冲突检查,请稍后再操作...(按Esc键可取消)"));

    SelectedFieldsDecoder decoder;
    if (currentOpenFileType == FileType::OfdFile)
        decoder = SelectedFieldsDecoder(ofdFileDefinition, keyFields);
    else if (currentOpenFileType == FileType::CsvFile)
        decoder = SelectedFieldsDecoder(csvFileDefinition, keyFields);
    else
        decoder = SelectedFieldsDecoder(fixedFileDefinition, keyFields);
    const int level = compressLevel;
    auto readKey = [this, &decoder, level](int record, QStringList &values) {
        decoder.decode(fileContentList, level, record, values);
    };

    WindowTaskProgress checking(this, [](qint64 checked) {
        return QStringLiteral("正在分析主键冲突中,请勿进行其他操作,已检查%1行").arg(checked);
    });
    const PrimaryKeyCheck::Outcome outcome =
        PrimaryKeyCheck::run(fileContentList.size(), readKey, primaryKeyHash, primaryItemList, &checking);
    if (outcome != PrimaryKeyCheck::Outcome::Finished) {
        // Stopped by the user, or the window is closing (the busy state then stays).
        if (checking.stoppedByUser())
            statusBar_disPlayMessage(QStringLiteral("已取消主键冲突检查..."));
        return;
    }

    const int conflicts = primaryItemList.size();
    if (!exporting) {
        if (conflicts > PrimaryKeyCheck::kWindowLimit) {
            statusBar_disPlayMessage(QStringLiteral(
                "倒霉蛋,主键冲突数据好多哟,请使用“导出当前文件主键冲突检查报告”的方式查看..."));
            return;
        }
        if (conflicts == 0) {
            statusBar_disPlayMessage(QStringLiteral("检查完毕,没有主键冲突..."));
            return;
        }
        auto *dialog = new DialogShowPrimaryCheck(&primaryItemList, this);
        dialogShowPrimaryCheck = dialog;
        connect(dialog, &DialogShowPrimaryCheck::sendSignalsClosePrimaryCheck, this,
                &MainWindow::getSignalsClosePrimaryCheck);
        connect(dialog, &DialogShowPrimaryCheck::sendActionFromPrimaryCheckTools, this,
                &MainWindow::getActionFromPrimaryCheckTools);
        busy.end();
        ViewingWindow::showNonModal(dialog, QStringLiteral("查看主键冲突检查报告"));
        statusBar_disPlayMessage(QStringLiteral("检查完毕,共计%1行主键冲突数据,请查看结果...").arg(conflicts));
        return;
    }

    // The report is written beside its place and put there only when complete (or
    // into it in place where it is another user's; a link stays a link): a report
    // that could not be written leaves an earlier file of that name as it was.
    FileWrites::NewFileAt file(FileWrites::followLinks(path));
    if (!file.open()) {
        statusBar_disPlayMessage(QStringLiteral("报告导出失败,请重试...") + QStringLiteral("(") + file.reason() +
                                 QStringLiteral(")"));
        return;
    }
    ReportWriter writer(file.device(), type, PrimaryKeyCheck::reportNumberColumns());
    WindowTaskProgress writing(this, [conflicts](qint64 written) {
        return QStringLiteral("主键冲突检查报告导出中,请勿进行其他操作,已写入%1行,共计%2行").arg(written).arg(conflicts);
    });
    const PrimaryKeyCheck::Outcome written =
        PrimaryKeyCheck::writeReport(writer, ReportSkeleton::fileNameOf(path), primaryItemList, &writing);
    if (written == PrimaryKeyCheck::Outcome::Cancelled) {
        if (writing.stoppedByUser()) {
            file.cancel();
            statusBar_disPlayMessage(QStringLiteral("已取消主键冲突检查报告导出..."));
        } else {
            // The window is closing: what was written so far stays on disk, its last
            // line saying where the report stopped.
            file.commit();
        }
        return;
    }
    // Every byte on the disk before the report takes its name; the cause is said
    // as a failed save says it.
    if (written == PrimaryKeyCheck::Outcome::WriteFailed || !file.commit()) {
        const QString reason = written == PrimaryKeyCheck::Outcome::WriteFailed
                                   ? FileWrites::failureReasonOfText(FileWrites::writeFailureReason(*file.device()))
                                   : file.reason();
        file.cancel();
        statusBar_disPlayMessage(QStringLiteral("报告导出失败,请重试...") +
                                 (reason.isEmpty() ? QString() : QStringLiteral("(") + reason + QStringLiteral(")")));
        return;
    }
    statusBar_disPlayMessage(QStringLiteral("报告成功导出到%1").arg(path) + ReplacedFile::notice(file.accessNote()));
    if (openChoice == 1 && !DesktopLauncher::instance()->openUrl(QUrl::fromLocalFile(path)))
        statusBar_disPlayMessage(QStringLiteral("文件打开失败,请尝试手工打开~~~"));
}

void MainWindow::getSignalsClosePrimaryCheck()
{
    DialogShowPrimaryCheck *dialog = std::exchange(dialogShowPrimaryCheck, nullptr);
    if (!dialog)
        return;
    qCDebug(lcChecks) << "接收到信号,关闭主键冲突弹窗";
    // The window is deleted on close: its rows go with it.
    dialog->hide();
    dialog->close();
}

void MainWindow::getActionFromPrimaryCheckTools(int type, int row1, int row2)
{
    if (updateOrBlcokCheck())
        return;
    if (primaryCheckDataChanged) {
        statusBar_disPlayMessage(QStringLiteral("数据可能有变化,需要重新执行主键冲突检查才能使用此功能..."));
        return;
    }
    if (!isLineRecordFile(currentOpenFileType))
        return;
    const int records = fileContentList.size();
    if (type == 1) {
        if (row1 < 1) {
            statusBar_disPlayMessage(QStringLiteral("行号不能小于1"));
            return;
        }
        if (row1 > records) {
            statusBar_disPlayMessage(QStringLiteral("无此行,行号超出了数据最大行数值"));
            return;
        }
        const int page = Paging::pageOfIndex(row1 - 1, pageRowSize);
        const int row = Paging::rowOfIndex(row1 - 1, pageRowSize);
        if (page != currentPage)
            pageJump(page, row);
        tableWidget->setCurrentCell(row, currentTableColumn);
        tableWidget->setFocus(Qt::OtherFocusReason);
        if (auto *window = qobject_cast<DialogShowPrimaryCheck *>(sender()))
            window->announceJump();
        return;
    }
    if (type != 2)
        return;
    if (row1 > records || row2 > records) {
        statusBar_disPlayMessage(QStringLiteral("异常,行号超出了数据最大行数值,放弃比对"));
        return;
    }
    if (row1 < 1 || row2 < 1) {
        statusBar_disPlayMessage(QStringLiteral("行号不能小于1"));
        return;
    }
    // The compare view holds one column per record number: a record against
    // itself would show one column and nothing to compare.
    if (row1 == row2) {
        statusBar_disPlayMessage(QStringLiteral("冲突行和被冲突行是同一行,无需比对..."));
        return;
    }
    QStringList titles;
    QStringList types;
    compareTitlesAndTypes(&titles, &types);
    QMap<int, QStringList> rows;
    rows.insert(row1, formattedRecordValues(row1 - 1));
    rows.insert(row2, formattedRecordValues(row2 - 1));
    auto *view = new DialogShowTableCompareView(titles, types, &rows, this);
    ViewingWindow::showNonModal(view, QStringLiteral("行比对器视图"));
}
