// The rule list window and the required-field report of the open file.

#include "frame/mainwindow.h"

#include <QUrl>

#include "checks/dialogchoosefieldcheckexportreport.h"
#include "checks/dialogshowfieldchecklist.h"
#include "checks/reportwriter.h"
#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "model/ruletext.h"
#include "model/utils.h"
#include "view/dialogshowtablerow.h"

// Only OFD, CSV and fixed-length layouts have rules to list; index and DBF files get a message,
// and any other kind, such as no open file, returns silently.
void MainWindow::on_actioncurrentfilechekrule_triggered()
{
    QList<QStringList> rules;
    switch (currentOpenFileType) {
    case FileType::OfdIndexFile:
        statusBar_disPlayMessage(QStringLiteral("不支持索引文件使用此功能..."));
        return;
    case FileType::OfdFile:
        rules = RuleText::describeRules(ofdFileDefinition);
        break;
    case FileType::CsvFile:
        rules = RuleText::describeRules(csvFileDefinition);
        break;
    case FileType::FixedFile:
        rules = RuleText::describeRules(fixedFileDefinition);
        break;
    case FileType::DbfFile:
        statusBar_disPlayMessage(QStringLiteral("此功能暂不支持dbf文件..."));
        return;
    default:
        return;
    }
    // An empty rule list opens no window.
    if (rules.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("当前使用的解析规则下没有必填较验规则..."));
        return;
    }
    statusBar_disPlayMessage(QStringLiteral("加载%1个必填检查规则").arg(rules.size()));
    // The window is non-modal and is titled with its own window title.
    auto *dialog = new DialogShowFieldCheckList(&rules, this);
    ViewingWindow::showNonModal(dialog, dialog->windowTitle());
}

// Refuses while updateOrBlcokCheck holds. For each kind, missing records are reported before
// missing rules, so an empty file says it has no records even when it also has no rules.
void MainWindow::on_actionexpcheckresult_triggered()
{
    if (updateOrBlcokCheck())
        return;
    const bool hasRecords = !fileContentList.isEmpty();
    bool hasRules = false;
    switch (currentOpenFileType) {
    case FileType::NoFile:
        return;
    case FileType::OfdIndexFile:
        statusBar_disPlayMessage(QStringLiteral("不支持索引文件使用此功能..."));
        return;
    case FileType::OfdFile:
        if (!hasRecords) {
            statusBar_disPlayMessage(QStringLiteral("打开的OFD文件没有数据记录..."));
            return;
        }
        hasRules = !ofdFileDefinition.getFieldcheckList().isEmpty();
        break;
    case FileType::CsvFile:
        if (!hasRecords) {
            statusBar_disPlayMessage(QStringLiteral("打开的CSV文件没有数据记录..."));
            return;
        }
        hasRules = !csvFileDefinition.getFieldcheckList().isEmpty();
        break;
    case FileType::FixedFile:
        if (!hasRecords) {
            statusBar_disPlayMessage(QStringLiteral("打开的字段定长文件没有数据记录..."));
            return;
        }
        hasRules = !fixedFileDefinition.getFieldcheckList().isEmpty();
        break;
    case FileType::DbfFile:
        statusBar_disPlayMessage(QStringLiteral("不支持DBF文件使用此功能..."));
        return;
    default:
        return;
    }
    if (!hasRules) {
        statusBar_disPlayMessage(QStringLiteral("没有适用于本文件的必填校验规则..."));
        return;
    }
    // The export continues in getFieldExportConfig, once the options dialog sends its choice.
    showReportOptions(&MainWindow::getFieldExportConfig);
}

// Shared by the required-field export and the primary-key export: the options dialog's signal goes
// to whichever slot is passed. The dialog is modal and is deleted when it closes.
void MainWindow::showReportOptions(void (MainWindow::*slot)(QMap<QString, int>))
{
    auto *dialog = new DialogChooseFieldCheckExportReport(this);
    connect(dialog, &DialogChooseFieldCheckExportReport::sendFieldExportConfig, this, slot);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// This slot is reached through the dialog's signal, so the file kind is checked again here. A
// missing "exptype" gives type 0, and the report is opened afterwards only when "openatexported"
// is 1.
void MainWindow::getFieldExportConfig(QMap<QString, int> config)
{
    if (!isLineRecordFile(currentOpenFileType))
        return;
    const int type = config.value(QStringLiteral("exptype"), 0);
    const bool openAfterwards = config.value(QStringLiteral("openatexported"), 0) == 1;

    // The busy state starts before the save dialog, so the records cannot change while a path is
    // chosen; the wait cursor comes only after a path is chosen, further down.
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Export,
                   QStringLiteral("正在进行字段必填检查报告导出,请稍后再操作...(按Esc键可取消)"));

    const QString defaultPath =
        ReportSkeleton::defaultReportPath(currentOpenFilePath, QStringLiteral("_字段必填检查报告"));
    const QString filter = ReportSkeleton::reportFilter(type);
    QString path = ModalRunner::getSaveFileName(this, QStringLiteral("选择数据导出保存路径"), defaultPath, filter);
    // An empty path means the dialog was cancelled; the busy state ends before the message.
    if (path.isEmpty()) {
        busy.end();
        statusBar_disPlayMessage(QStringLiteral("取消导出..."));
        return;
    }
    // The extension that fits the report type is added to the chosen path.
    path = ReportSkeleton::withReportExtension(path, type);

    busy.showWaitCursor();
    // Written beside the target and put in its place only when complete (or into
    // it in place where it is another user's; a link stays a link): a report that
    // could not be written leaves an earlier file of that name as it was.
    FileWrites::NewFileAt file(FileWrites::followLinks(path));
    if (!file.open()) {
        statusBar_disPlayMessage(QStringLiteral("报告导出失败,请重试") + QStringLiteral("(") + file.reason() +
                                 QStringLiteral(")"));
        return;
    }

    ReportWriter writer(file.device(), type, FieldCheckReport::numberColumns());
    // Each record is decoded and its failing columns are filled into `failures`, with mode 1.
    auto evaluate = [this](int record, QMap<int, QString> &failures) {
        QStringList row = formattedRecordValues(record);
        checkRowFieldResult(row, failures, 1);
    };
    WindowTaskProgress progress(this, [](qint64 checked) {
        return QStringLiteral("字段必填检查报告导出中,请勿进行其他操作,已检查%1行").arg(checked);
    });
    const FieldCheckReport::Outcome outcome =
        FieldCheckReport::write(writer, FieldCheckReport::titleFor(currentOpenFilePath), fileContentList.size(),
                                evaluate, &progress);

    // A stop by the user discards the new file. Any other cancellation keeps the partial report,
    // which ends with its own note that it is unfinished.
    if (outcome == FieldCheckReport::Outcome::Cancelled) {
        if (progress.stoppedByUser()) {
            file.cancel();
            busy.end();
            statusBar_disPlayMessage(QStringLiteral("已取消字段必填检查报告导出..."));
            return;
        }
        // The window is closing: what was checked so far stays on disk, its last
        // line saying where the report stopped.
        file.commit();
        busy.endAfterCancel();
        return;
    }
    // Every byte on the disk before the report takes its name; the cause is said
    // as a failed save says it.
    if (outcome == FieldCheckReport::Outcome::WriteFailed || !file.commit()) {
        // Because of the short-circuit above, commit was tried only when writing succeeded, so the
        // reason comes from the device on a write failure and from the file on a commit failure.
        const QString reason = outcome == FieldCheckReport::Outcome::WriteFailed
                                   ? FileWrites::failureReasonOfText(FileWrites::writeFailureReason(*file.device()))
                                   : file.reason();
        file.cancel();
        // An empty reason is left out together with its parentheses.
        statusBar_disPlayMessage(QStringLiteral("报告导出失败,请重试") +
                                 (reason.isEmpty() ? QString() : QStringLiteral("(") + reason + QStringLiteral(")")));
        return;
    }

    statusBar_disPlayMessage(QStringLiteral("报告成功导出到%1").arg(path) + ReplacedFile::notice(file.accessNote()));
    // A failure to open the report is reported only when opening was asked for.
    if (openAfterwards && !DesktopLauncher::instance()->openUrl(QUrl::fromLocalFile(path)))
        statusBar_disPlayMessage(QStringLiteral("文件打开失败,请尝试手工打开~~~"));
}
