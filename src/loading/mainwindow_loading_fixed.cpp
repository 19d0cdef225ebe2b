// Loading of FIXED files: choice of the layout among those whose file-name pattern
// fits, the reasons table when none fits, and the record pass.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>

#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "loading/faultcause.h"
#include "loading/fixedlayoutmatcher.h"
#include "loading/fixedrecordreader.h"
#include "model/logcategories.h"

namespace {

// A cell of the reasons table; an empty text leaves the cell empty.
void putCell(QTableWidget *table, int row, int column, const QString &text)
{
    // Faults whose layout is missing or unusable never get items in some columns, so after
    // clearContents those cells stay blank instead of holding empty items.
    if (!text.isEmpty())
        table->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

// Returns at once when there are no candidate matches. Otherwise FixedLayoutMatcher decides which
// layout applies, and only the Taken outcome continues into the record pass.
void MainWindow::load_fixedFile(QList<matchIndex> matches)
{
    if (matches.isEmpty())
        return;
    const FixedLayoutMatcher::Result match = FixedLayoutMatcher::match(fixedConfigList, matches, currentOpenFilePath);
    // The matcher's log lines are written before the outcome is acted on, so failed matches leave
    // a trace too.
    for (const QString &line : match.logs)
        qCDebug(lcLoading).noquote() << line;
    switch (match.outcome) {
    case FixedLayoutMatcher::NothingToDo:
        return;
    // NoConfig leaves currentOpenFileType as it was, while the three cases below reset it to
    // NoFile.
    case FixedLayoutMatcher::NoConfig:
        statusBar_disPlayMessage(match.message);
        return;
    case FixedLayoutMatcher::OpenFailed:
    case FixedLayoutMatcher::LineTooLong:
    case FixedLayoutMatcher::EmptyFile:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(match.message);
        return;
    case FixedLayoutMatcher::Taken:
        currentOpenFileType = FileType::FixedFile;
        // load_fixedFileData reads the layout from fixedFileDefinition, so it must be stored
        // before the call.
        fixedFileDefinition = match.definition;
        load_fixedFileData();
        return;
    case FixedLayoutMatcher::NoLayout:
        currentOpenFileType = FileType::FixedFile;
        // display_FIXEDFaultCause returns early on an empty list without touching the file type,
        // so the reset below is still needed for that case.
        display_FIXEDFaultCause(match.faults);
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(match.message);
        return;
    }
}

// Fills the header boxes from fixedFileDefinition and reads all records with a wait cursor and
// progress. It then adopts the lines, or clears everything on a failed read.
void MainWindow::load_fixedFileData()
{
    const FIXEDFileDefinition &layout = fixedFileDefinition;
    ui->lineEditUseIni->setText(layout.getFileIni());
    ui->lineEditUseIni->setToolTip(plainToolTip(layout.getFileIni()));
    ui->lineEditFileDescribe->setText(layout.getFileDescribe());
    ui->lineEditFileDescribe->setToolTip(plainToolTip(layout.getFileDescribe()));
    ui->lineEditFileType->setText(tr("字段定长"));
    // For FIXED files, the transfer-date label and box show the configuration segment instead.
    ui->labelFileTransferDate->setText(tr("解析配置:"));
    ui->lineEditFileTransferDate->setText(layout.getConfigSegment());

    FixedRecordReader::Options options =
        FixedRecordReader::Options::forLayout(currentOpenFilePath, layout, compressLevel);
    // The wait cursor and progress live only inside the lambda, so both are gone before any
    // message box below opens. Later code reads only countCharacters from options.
    FixedRecordReadResult read = [&]() {
        WaitCursor waitCursor;
        WindowTaskProgress progress(this, FixedRecordReader::progressMessage);
        options.progress = &progress;
        return FixedRecordReader::read(options);
    }();

    switch (read.status) {
    case FixedRecordReadResult::OpenFailed:
        // The matching read the file a moment ago; say so instead of leaving an empty window.
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(FixedLayoutMatcher::openFailedMessage(currentOpenFilePath));
        return;
    case FixedRecordReadResult::Cancelled:
        // Without forceStopTask the cancel came from the user, and loadStoppedByUser handles it.
        if (!forceStopTask) {
            loadStoppedByUser();
            return;
        }
        // The window is closing: keep what was read, but show no half-loaded table.
        takeLoadedLines(takeLinesWithFooterLines(read));
        currentOpenFileType = FileType::NoFile;
        return;
    case FixedRecordReadResult::LengthMismatch:
        // The message names the layout, its allowed row lengths, whether characters or bytes were
        // counted, and the first line that failed along with its length.
        ModalRunner::showPlainMessage(this, QMessageBox::Information, tr("提示"),
                                      FixedRecordReader::lengthMismatchInformation(
                                          layout.getFileNameWithVersion(), layout.getRowLengthHash(),
                                          options.countCharacters, read.failedLineNumber, read.failedLength));
        statusBar_disPlayMessage(FixedRecordReader::lengthMismatchStatus());
        currentOpenFileType = FileType::NoFile;
        fileHeaderList.clear();
        fileContentList.clear();
        fileContentArena.reset(); // after the records that point into it
        fileFooterList.clear();
        return;
    case FixedRecordReadResult::Ok:
        break;
    }

    // The end-line check reads fileFooterList after the adoption, and an empty warning shows
    // nothing.
    adoptFixedFile(layout, takeLinesWithFooterLines(read));
    const QString warning = FixedRecordReader::endLineWarning(layout.getLastrowcheck(), fileFooterList);
    if (!warning.isEmpty())
        ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"), warning);
}

// Fills the shared table with one row per fault in ten columns. The configuration columns come
// from fixedConfigList, while the cause column is filled for every fault.
void MainWindow::display_FIXEDFaultCause(QList<FaultCause> faults)
{
    if (faults.isEmpty())
        return;
    QTableWidget *table = tableWidget;
    table->clearContents();
    table->setColumnCount(10);
    table->setRowCount(faults.size());
    table->setHorizontalHeaderLabels({tr("FIXED配置文件"), tr("文件匹配解析器"), tr("文件用途解释"), tr("配置文件是否可用"),
                                      tr("配置文件不可用原因"), tr("数据内容起始行"), tr("文件编码方式"),
                                      tr("字段长度类型"), tr("每行可允许长度"), tr("解析匹配失败原因")});
    for (int row = 0; row < faults.size(); ++row) {
        const FaultCause &fault = faults.at(row);
        const matchIndex &at = fault.getConfigIndex2();
        // Both indexes are bounds-checked, so a fault with a stale index shows only its cause and
        // nothing is read out of range.
        const bool present = at.configIndex >= 0 && at.configIndex < fixedConfigList.size() && at.definitionIndex >= 0
            && at.definitionIndex < fixedConfigList.at(at.configIndex).definitions.size();
        if (present) {
            const FIXEDFileDefinition &layout = fixedConfigList.at(at.configIndex).definitions.at(at.definitionIndex);
            putCell(table, row, 0, layout.getFileIni());
            putCell(table, row, 1, layout.getConfigSegment());
            putCell(table, row, 2, layout.getFileDescribe());
            putCell(table, row, 3, layout.getUseAble() ? tr("可用") : tr("不可用"));
            putCell(table, row, 4, layout.getMessage());
            // An unusable layout shows only its name, segment, description, usability and message.
            if (layout.getUseAble()) {
                putCell(table, row, 5, QString::number(layout.getDataRowBeginIndex()));
                putCell(table, row, 6, layout.getEcoding());
                // A field length type of 1 means character-fixed; any other value is shown as
                // byte-fixed.
                putCell(table, row, 7, layout.getFieldlengthtype() == 1 ? tr("字符定长") : tr("字节定长"));
                // The allowed lengths are the keys of the row-length hash, sorted ascending and
                // joined with '/', so keys {120, 80} show as "80/120".
                QList<int> lengths = layout.getRowLengthHash().keys();
                std::sort(lengths.begin(), lengths.end());
                QStringList allowed;
                for (int length : lengths)
                    allowed << QString::number(length);
                putCell(table, row, 8, allowed.join(QLatin1Char('/')));
            }
        }
        putCell(table, row, 9, fault.getCause());
    }
    layoutFaultCauseTable(9);
    statusBar_display_rowsCount(faults.size());
    // The table now shows reasons, not a loaded file, so no file counts as open.
    currentOpenFileType = FileType::NoFile;
}
