// Loading of delimiter (CSV) files: layout matching against the layouts whose name
// pattern fits, the reasons table, the record pass, and the automatic delimiter
// engine for files that no layout claims.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "loading/csvlayoutmatcher.h"
#include "loading/csvrecordreader.h"
#include "loading/delimiterdetector.h"
#include "loading/faultcause.h"
#include "loading/ofdfaultcause.h"
#include "model/logcategories.h"

namespace {

// Separator as the reasons table names it.
QString separatorShown(const QString &split)
{
    // A space, a tab, an ASCII comma, a full-width comma and a vertical bar keep the separator
    // itself and get a label after it, because a lone space or tab would look like an empty cell;
    // any other separator, such as ";", is shown as it is.
    if (split == QLatin1String(" "))
        return split + MainWindow::tr("(空格)");
    if (split == QLatin1String("\t"))
        return split + MainWindow::tr("(制表符)");
    if (split == QLatin1String(","))
        return split + MainWindow::tr("(英文逗号)");
    // The full-width comma lies outside Latin-1, so it is compared as a QStringLiteral rather than
    // a QLatin1String.
    if (split == QStringLiteral("，"))
        return split + MainWindow::tr("(中文逗号)");
    if (split == QLatin1String("|"))
        return split + MainWindow::tr("(竖线)");
    return split;
}

// Empty text leaves the cell with no item at all, and layoutFaultCauseTable skips such cells when
// it sets tooltips.
void setTextItem(QTableWidget *table, int row, int column, const QString &text)
{
    if (!text.isEmpty())
        table->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

bool MainWindow::checkCSVVersion(CsvFileDefinition def, QString line)
{
    return CsvLayoutMatcher::checkCSVVersion(def, line);
}

// An empty match list returns at once and changes neither the file type nor the status line.
void MainWindow::load_csvFile(QList<matchIndex> list)
{
    if (list.isEmpty())
        return;
    CsvLayoutMatcher::Input input;
    input.path = currentOpenFilePath;
    input.configs = &csvConfigList;
    input.list = list;
    input.detector = charsetDetector;
    input.supportCodecList = supportCodecList;
    const CsvLayoutMatcher::Result result = CsvLayoutMatcher::match(input);
    for (const QString &line : result.logs)
        qCDebug(lcLoading).noquote() << line;

    // NothingListed returns without a message. The four refusals only clear the type and show the
    // matcher's text. NoLayout also fills the reasons table first. Only Taken goes on to read the
    // records.
    switch (result.outcome) {
    case CsvLayoutMatcher::NothingListed:
        return;
    case CsvLayoutMatcher::NoConfig:
    case CsvLayoutMatcher::OpenFailed:
    case CsvLayoutMatcher::LineTooLong:
    case CsvLayoutMatcher::EmptyFile:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(result.message);
        return;
    case CsvLayoutMatcher::NoLayout:
        display_CSVFaultCause(result.faults);
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(result.message);
        return;
    case CsvLayoutMatcher::Taken:
        break;
    }
    // The type is set before the record pass, and load_csvFileData sets it back to NoFile when the
    // read fails.
    currentOpenFileType = FileType::CsvFile;
    csvFileDefinition = result.definition;
    load_csvFileData(result.titles);
}

// The info boxes are filled from csvFileDefinition before the file is read, so they name the
// layout even when the read fails. The record pass then reads the file with that layout's codec,
// row bounds, field count and separator.
void MainWindow::load_csvFileData(QStringList titles)
{
    ui->lineEditUseIni->setText(csvFileDefinition.getFileIni());
    ui->lineEditUseIni->setToolTip(plainToolTip(csvFileDefinition.getFileIni()));
    ui->lineEditFileDescribe->setText(csvFileDefinition.getFileDescribe());
    ui->lineEditFileDescribe->setToolTip(plainToolTip(csvFileDefinition.getFileDescribe()));
    ui->lineEditFileType->setText(tr("CSV文件"));
    // For a CSV file, the transfer-date box is relabelled and shows the layout's config segment.
    ui->labelFileTransferDate->setText(tr("解析配置:"));
    ui->lineEditFileTransferDate->setText(csvFileDefinition.getConfigSegment());

    CsvRecordReader::Options options;
    options.path = currentOpenFilePath;
    options.codec = csvFileDefinition.getCodec();
    options.dataBeginRow = csvFileDefinition.getDatabeginrowindex();
    options.endIgnoreRow = csvFileDefinition.getEndIgnoreRow();
    options.fieldCount = csvFileDefinition.getFieldCount();
    options.split = csvFileDefinition.getSplit();
    options.lastRowCheck = csvFileDefinition.getLastrowcheck();
    options.compressLevel = compressLevel;
    // The lambda, called at once, keeps the wait cursor and the progress window alive only while
    // the read runs, so both are gone before any message or warning box appears.
    CsvRecordReadResult read = [&]() {
        WaitCursor waitCursor;
        WindowTaskProgress progress(this, CsvRecordReader::progressMessage);
        options.progress = &progress;
        return CsvRecordReader::read(options);
    }();

    switch (read.status) {
    case CsvRecordReadResult::OpenFailed:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(CsvLayoutMatcher::openFailedMessage(currentOpenFilePath));
        return;
    case CsvRecordReadResult::ReadFailed:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(tr("文件:") + currentOpenFileName + tr("读取过程中出现错误,请重试"));
        return;
    case CsvRecordReadResult::Cancelled:
        // A cancel made by the user drops the file entirely. A cancel caused by the window closing
        // (forceStopTask) keeps the lines read but leaves the type at NoFile, so no table is
        // built.
        if (!forceStopTask) {
            loadStoppedByUser();
            return;
        }
        // The window is closing: keep what was read, but show no half-loaded table.
        takeLoadedLines(takeLinesWithFooterLines(read));
        currentOpenFileType = FileType::NoFile;
        return;
    case CsvRecordReadResult::Ok:
        break;
    }

    // An end-ignore count of -1 is replaced on a copy by the number of lines the reader moved to
    // the footer; for example, 2 moved lines give 2. adoptCsvFile then stores that copy as
    // csvFileDefinition.
    CsvFileDefinition layout = csvFileDefinition;
    if (layout.getEndIgnoreRow() == -1)
        layout.setEndIgnoreRow(read.movedToFooter);
    adoptCsvFile(layout, titles, takeLinesWithFooterLines(read));
    // This runs after adoptCsvFile, so for a one-column layout this text replaces the CSV label
    // set above.
    if (csvFileDefinition.getFieldCount() == 1)
        ui->lineEditFileType->setText(tr("单列文件"));

    // A warning appears only when a check text is configured, at least one footer line exists and
    // the last footer line differs from the check text; with no footer lines there is no warning.
    const QString expected = csvFileDefinition.getLastrowcheck();
    if (!expected.isEmpty() && !fileFooterList.isEmpty() && fileFooterList.last() != expected) {
        ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"),
                                      CsvRecordReader::lastLineWarning(fileFooterList.last(), expected));
    }
}

// Builds one row per fault in 12 columns. Columns 5 to 10 are filled only for a usable definition,
// and column 11 becomes the stretching cause column.
void MainWindow::display_CSVFaultCause(QList<FaultCause> faults)
{
    if (faults.isEmpty())
        return;
    QTableWidget *table = tableWidget;
    table->clearContents();
    table->setColumnCount(12);
    table->setRowCount(faults.size());
    table->setHorizontalHeaderLabels({tr("CSV配置文件"), tr("文件匹配解析器"), tr("文件用途解释"), tr("配置文件是否可用"),
                                      tr("配置文件不可用原因"), tr("字段分隔符"), tr("每行行尾以分隔符结束"),
                                      tr("字段标题所在行"), tr("数据内容起始行"), tr("文件编码方式"), tr("每行字段数"),
                                      tr("解析匹配失败原因")});
    for (int row = 0; row < faults.size(); ++row) {
        const FaultCause &fault = faults.at(row);
        const matchIndex &position = fault.getConfigIndex2();
        // A fault whose config or definition index is out of range is skipped, but its row still
        // counts in rowCount and stays blank.
        if (position.configIndex < 0 || position.configIndex >= csvConfigList.size())
            continue;
        const QList<CsvFileDefinition> &definitions = csvConfigList.at(position.configIndex).definitions;
        if (position.definitionIndex < 0 || position.definitionIndex >= definitions.size())
            continue;
        const CsvFileDefinition &def = definitions.at(position.definitionIndex);
        setTextItem(table, row, 0, def.getFileIni());
        setTextItem(table, row, 1, def.getConfigSegment());
        setTextItem(table, row, 2, def.getFileDescribe());
        table->setItem(row, 3, new QTableWidgetItem(def.getUseAble() ? tr("可用") : tr("不可用")));
        setTextItem(table, row, 4, def.getMessage());
        if (def.getUseAble()) {
            setTextItem(table, row, 5, separatorShown(def.getSplit()));
            // The flag value "1" shows the separator after the label; any other value shows the
            // "no" text.
            table->setItem(row, 6,
                           new QTableWidgetItem(def.getEndwithflag() == QLatin1String("1")
                                                    ? tr("行尾为分隔符") + def.getSplit()
                                                    : tr("否")));
            // A title row of 0 or below means the file has no title row.
            table->setItem(row, 7,
                           new QTableWidgetItem(def.getTitlerowindex() <= 0 ? tr("文件内不包含标题行")
                                                                            : QString::number(def.getTitlerowindex())));
            table->setItem(row, 8, new QTableWidgetItem(QString::number(def.getDatabeginrowindex())));
            setTextItem(table, row, 9, def.getEcoding());
            table->setItem(row, 10, new QTableWidgetItem(QString::number(def.getFieldCount())));
        }
        setTextItem(table, row, 11, fault.getCause());
    }
    layoutFaultCauseTable(11);
    // The status line reports the number of faults, which is also the number of rows, blank ones
    // included.
    statusBar_display_rowsCount(faults.size());
    currentOpenFileType = FileType::NoFile;
}

// The engine is given the configured separators and the title-character ratios. When it recognises
// the file, its detected layout and titles go down the same record pass as a matched layout.
void MainWindow::load_autoDelimiterFile()
{
    DelimiterDetector::Options options;
    options.separators = autoSplitList;
    options.titleCharRatio = autoTitleCharRatio;
    options.titleCharRatioDiff = autoTitleCharRatioDiff;
    const DelimiterDetector::Result result =
        DelimiterDetector::detectFile(currentOpenFilePath, charsetDetector, supportCodecList, options);
    for (const QString &line : result.logs)
        qCDebug(lcLoading).noquote() << line;
    if (!result.recognised) {
        currentOpenFileType = FileType::NoFile;
        // A file that cannot be read says so, as on the other roads, instead of
        // blaming the layouts.
        if (result.unreadable) {
            statusBar_disPlayMessage(CsvLayoutMatcher::openFailedMessage(currentOpenFilePath));
            return;
        }
        // No layout fits: the reason whole in the reasons table, not only in the
        // status line that cuts it short.
        statusBar_disPlayMessage(DelimiterDetector::notRecognisedMessage());
        // The OFD reasons table is reused with a single cause row, so the whole message can be
        // read there even when the status line cuts it short.
        display_OFDFaultCause(QString(), {OFDFaultCause::ofCause(DelimiterDetector::notRecognisedMessage())});
        return;
    }
    currentOpenFileType = FileType::CsvFile;
    csvFileDefinition = result.definition;
    load_csvFileData(result.titles);
}
