// Record, source-line and column jumps of the tool row, and the report on the
// selected cells that follows every selection change (source position and field
// of one cell; count, sum and average of a numeric column).

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <functional>
#include <memory>

#include "frame/mainwindow_progress.h"
#include "model/datatext.h"
#include "model/logcategories.h"
#include "model/utils.h"
#include "view/jumps.h"
#include "view/paging.h"
#include "view/selectionstats.h"

namespace
{
// Refusal of the record jump (and the column search) for a file without records.
QString noRecordsMessage(const MainWindow *w)
{
    // Each record file type has its own refusal text. For DBF the text depends on whether
    // dbfDataFilter is non-zero. Any other type gets an empty string, so the message label is left
    // blank.
    switch (w->currentOpenFileType) {
    case FileType::OfdFile:
        return QStringLiteral("打开的OFD/类OFD文件没有数据记录...");
    case FileType::CsvFile:
        return QStringLiteral("打开的CSV文件没有数据记录...");
    case FileType::FixedFile:
        return QStringLiteral("打开的字段定长文件没有数据记录...");
    case FileType::DbfFile:
        return w->dbfDataFilter != 0 ? QStringLiteral("打开的DBF文件在当前模式下没有数据记录...")
                                     : QStringLiteral("打开的DBF文件没有数据记录...");
    default:
        return QString();
    }
}


// The line number typed into the jump box; false when the box is empty, or
// (having said why) when it holds no number of 1 or more.
bool typedJumpNumber(MainWindow *w, int *value)
{
    // The row jump, the source-line jump and the column search all read this same box. An empty
    // box returns false and shows nothing. Any other status that is not Ok is reported through
    // Jumps::typedNumberMessage before returning false.
    const QString text = w->ui->lineTextText_2->text();
    const Jumps::TypedNumber number = Jumps::parseTypedNumber(text);
    if (number.status == Jumps::TypedNumber::Empty)
        return false;
    if (number.status != Jumps::TypedNumber::Ok) {
        w->statusBar_disPlayMessage(Jumps::typedNumberMessage(number, text));
        return false;
    }
    *value = number.value;
    return true;
}
} // namespace

// This is the gate shared by the row, source-line and column jumps and by the cell search. It
// refuses silently while updateOrBlcokCheck() reports true, and for types that are neither index
// nor record files. OFD index files pass the type check but are then refused with a message.
bool MainWindow::recordCommandMayStart()
{
    if (updateOrBlcokCheck())
        return false;
    if (!isIndexOrRecordFile(currentOpenFileType))
        return false;
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(QStringLiteral("不支持索引文件使用此功能..."));
        return false;
    }
    return true;
}

// Any positive record count lets the walk start. The DBF mode-specific refusal is only shown when
// walking upwards with dbfDataFilter set. Every other empty case gets the general text.
bool MainWindow::hasRecordsToWalk(bool downwards)
{
    if (recordCountOfOpenFile() > 0)
        return true;
    if (currentOpenFileType == FileType::DbfFile && !downwards && dbfDataFilter != 0)
        statusBar_disPlayMessage(QStringLiteral("打开的文件在当前模式下没有数据记录..."));
    else
        statusBar_disPlayMessage(QStringLiteral("打开的文件没有数据记录..."));
    return false;
}

// The index is zero-based over the whole file; a negative index or a page size of 0 does nothing.
// qMax keeps the upper bound at least 0, so a table without columns still gives qBound a valid
// range.
void MainWindow::gotoRecordIndex(int index)
{
    if (index < 0 || pageRowSize <= 0)
        return;
    // The cursor keeps its column across the page change.
    const int column = qBound(0, currentTableColumn, qMax(0, tableWidget->columnCount() - 1));
    const int page = Paging::pageOfIndex(index, pageRowSize);
    const int row = Paging::rowOfIndex(index, pageRowSize);
    // The page is only changed when the record lies on another page, and the row is passed so the
    // new page is laid out around it. On the current page, only the cell moves.
    if (page != currentPage)
        pageJump(page, row);
    tableWidget->setCurrentCell(row, column);
    tableWidget->setFocus(Qt::OtherFocusReason);
}

// Checks run in a fixed order: the gate, then the typed number (silent when empty), then the
// record count, then the upper bound.
void MainWindow::on_pushButtonRowJump_clicked()
{
    if (!recordCommandMayStart())
        return;
    int typed = 0;
    if (!typedJumpNumber(this, &typed))
        return;
    const int records = recordCountOfOpenFile();
    if (records <= 0) {
        statusBar_disPlayMessage(noRecordsMessage(this));
        return;
    }
    // Valid numbers run from 1 to the record count. For DBF the refusal text names the current
    // browse mode, because the count depends on dbfDataFilter.
    if (typed > records) {
        statusBar_disPlayMessage(currentOpenFileType == FileType::DbfFile
                                     ? QStringLiteral("无此行,行号超出了当前浏览模式下数据最大行数值")
                                     : QStringLiteral("无此行,行号超出了数据最大行数值"));
        return;
    }
    // The typed number is 1-based. For example, typing 5 selects record index 4, and typing the
    // record count selects the last record.
    gotoRecordIndex(typed - 1);
}

// The typed number here is a line of the source file, not a record. DBF is refused outright.
// Unlike the row jump, the record count is checked before the box is read.
void MainWindow::on_pushButtonRowJump2_clicked()
{
    if (!recordCommandMayStart())
        return;
    if (currentOpenFileType == FileType::DbfFile) {
        statusBar_disPlayMessage(QStringLiteral("不支持DBF文件使用此功能..."));
        return;
    }
    const int records = recordCountOfOpenFile();
    if (records <= 0) {
        statusBar_disPlayMessage(noRecordsMessage(this));
        return;
    }
    int typed = 0;
    if (!typedJumpNumber(this, &typed))
        return;
    // Only CSV contributes a title row and only Fixed contributes footer lines. OFD passes 0 for
    // both and relies on the header count alone.
    Jumps::SourceKind kind = Jumps::SourceKind::Ofd;
    int titleRow = 0;
    int footerLines = 0;
    if (currentOpenFileType == FileType::CsvFile) {
        kind = Jumps::SourceKind::Csv;
        titleRow = csvFileDefinition.getTitlerowindex();
    } else if (currentOpenFileType == FileType::FixedFile) {
        kind = Jumps::SourceKind::Fixed;
        footerLines = fileFooterList.size();
    }
    // locateSourceLine maps the line either to a record index, which is then jumped to, or to a
    // non-record line. A non-record line is reported through sourceLineMessage using the header
    // and footer lists.
    const Jumps::SourceLine where =
        Jumps::locateSourceLine(kind, typed, fileHeaderList.size(), titleRow, records, footerLines);
    if (where.kind == Jumps::SourceLine::Record)
        gotoRecordIndex(where.index);
    else
        statusBar_disPlayMessage(Jumps::sourceLineMessage(where, fileHeaderList, fileFooterList));
}

void MainWindow::on_pushButtonColumnJump_clicked()
{
    columnJump(0);
}

void MainWindow::on_pushButtonColumnJump_2_clicked()
{
    columnJump(1);
}

// Only text that parses as NotNumber starts a rightward column search. Every other status goes to
// the row jump: an empty box is ignored there, and other invalid numbers are reported by
// typedJumpNumber.
void MainWindow::on_lineTextText_2_returnPressed()
{
    const QString text = ui->lineTextText_2->text();
    if (Jumps::parseTypedNumber(text).status == Jumps::TypedNumber::NotNumber)
        on_pushButtonColumnJump_2_clicked();
    else
        on_pushButtonRowJump_clicked();
}

// Direction 1 searches rightwards and any other value leftwards. The starting column is
// lastSelectedColumn, which the selection handler updates on each single-cell selection, and it is
// read before the gate runs.
void MainWindow::columnJump(int direction)
{
    const QString text = ui->lineTextText_2->text();
    const int start = lastSelectedColumn;
    if (!recordCommandMayStart())
        return;
    if (recordCountOfOpenFile() <= 0) {
        statusBar_disPlayMessage(noRecordsMessage(this));
        return;
    }
    // The busy scope covers the whole search. It is ended early only on a hit, before the
    // selection report is refreshed.
    BusyScope busy(busyFlags(), BusyScope::Task, QStringLiteral("正在进行列搜索,请稍后再操作..."));
    const int columns = tableWidget->columnCount();
    if (!text.isEmpty() && tableWidget->rowCount() > 0 && columns > 0) {
        QList<QStringList> columnTexts;
        columnTexts.reserve(columns);
        // For OFD and Fixed files, each column is searched by both the field description and the
        // field name. fields.value(c) yields a default field when there are fewer fields than
        // columns.
        if (currentOpenFileType == FileType::OfdFile || currentOpenFileType == FileType::FixedFile) {
            const QList<PositionedFieldDefinition> fields = positionedFieldsOfOpenFile();
            for (int c = 0; c < columns; ++c) {
                const PositionedFieldDefinition field = fields.value(c);
                columnTexts << QStringList{field.getFieldDescribe(), field.getFieldName()};
            }
        } else {
            // Other file types are searched by header text alone; a column without a header item
            // contributes an empty string.
            for (int c = 0; c < columns; ++c) {
                const QTableWidgetItem *header = tableWidget->horizontalHeaderItem(c);
                columnTexts << QStringList{header ? header->text() : QString()};
            }
        }
        const bool rightwards = direction == 1;
        const Jumps::ColumnSearch found = Jumps::findColumn(columnTexts, start, text, rightwards);
        if (found.result == Jumps::ColumnSearch::Found) {
            // The row stays where the cursor was, clamped to the table. The enclosing check
            // guarantees at least one row.
            const int row = qBound(0, currentTableRow, tableWidget->rowCount() - 1);
            tableWidget->setCurrentCell(row, found.column);
            tableWidget->setFocus(Qt::OtherFocusReason);
            // The cell moves while busy still holds. The report is then refreshed once,
            // explicitly, after the scope has ended.
            busy.end();
            on_tableWidget_itemSelectionChanged();
        } else {
            // With no hit, the message is shown and focus returns to the table, but the current
            // cell is not moved.
            statusBar_disPlayMessage(Jumps::columnSearchMessage(found, rightwards));
            tableWidget->setFocus(Qt::OtherFocusReason);
        }
    }
}

void MainWindow::statusBar_display_cellPosition(int row, int column)
{
    const int record = recordIndexOfTableRow(row);
    const int headerLines = fileHeaderList.size();
    switch (currentOpenFileType) {
    case FileType::OfdIndexFile:
        // Index files show a line only: length -1 selects the line-only text, and the line is the
        // table row offset by 7.
        statusBar_display_rowsAndCol(row + 7, 0, -1);
        return;
    case FileType::OfdFile: {
        const QList<OFDFieldDefinition> fields = ofdFileDefinition.getFieldList();
        if (column >= fields.size())
            break;
        const OFDFieldDefinition &field = fields.at(column);
        // The OFD column is the field's 1-based start position, not the table column, and the
        // field length is shown alongside it.
        statusBar_display_rowsAndCol(record + headerLines + 1, field.getRowBeginIndex() + 1, field.getLength());
        return;
    }
    case FileType::CsvFile:
        // A CSV cell shows its column number; length 0 selects the text without a length.
        statusBar_display_rowsAndCol(record + headerLines + 1, column + 1, 0);
        return;
    case FileType::FixedFile: {
        const QList<FixedFieldDefinition> fields = fixedFileDefinition.getFieldList();
        statusBar_display_rowsAndCol(record + headerLines + 1, column + 1,
                                     column < fields.size() ? fields.at(column).getLength() : 0);
        return;
    }
    case FileType::DbfFile: {
        const QList<DbfFieldDefinition> fields = dbfFileDefinition.getFieldList();
        if (column >= fields.size())
            break;
        statusBar_display_rowsAndCol(dbfRowIndexHash.value(record) + 1, column + 1, fields.at(column).getLength());
        return;
    }
    default:
        break;
    }
    statusBar_clear_rowsAndCol();
}

// Only a selection of exactly one range covering one cell shows a position; anything else resets
// the label.
void MainWindow::statusBar_display_selectedCellPosition()
{
    const QList<QTableWidgetSelectionRange> selected = tableWidget->selectedRanges();
    if (selected.size() == 1 && selected.first().rowCount() == 1 && selected.first().columnCount() == 1)
        statusBar_display_cellPosition(selected.first().topRow(), selected.first().leftColumn());
    else
        statusBar_clear_rowsAndCol();
}

// The handler returns at once while taskRunning holds. It then clears firstNotNumberRow, so the
// jump action drops out of the message menu until a new sum sets it again. After that it tracks
// the current cell, even while loading.
void MainWindow::on_tableWidget_itemSelectionChanged()
{
    if (taskRunning)
        return;
    firstNotNumberRow = 0;
    const QList<QTableWidgetSelectionRange> selected = tableWidget->selectedRanges();
    const bool oneCell = selected.size() == 1 && selected.first().rowCount() == 1 && selected.first().columnCount() == 1;
    if (oneCell) {
        currentTableRow = selected.first().topRow();
        currentTableColumn = selected.first().leftColumn();
        // This is the column the next column search starts from.
        lastSelectedColumn = currentTableColumn;
    }
    // While data loads, the cell is tracked but neither a report nor a position is produced.
    if (loadingData) {
        statusBar_disPlayMessage(QStringLiteral("正在加载数据中..."));
        return;
    }

    if (oneCell) {
        // ---- one cell: where its value lies in the source file and what it is ----
        const int row = currentTableRow;
        const int column = currentTableColumn;
        const int record = recordIndexOfTableRow(row);
        const QTableWidgetItem *item = tableWidget->item(row, column);
        const QString text = item ? item->text() : QString();
        const QString bar = QStringLiteral("|");
        statusBar_display_cellPosition(row, column);
        switch (currentOpenFileType) {
        case FileType::OfdIndexFile:
            // For index files the message label only changes when the value ends in a space;
            // otherwise it keeps its previous text.
            if (!text.isEmpty() && text.endsWith(QLatin1Char(' ')))
                statusBar_disPlayMessage(QStringLiteral("检测到存在空格填充,索引文件记录行一般不填充空格!"));
            break;
        case FileType::OfdFile: {
            const QList<OFDFieldDefinition> fields = ofdFileDefinition.getFieldList();
            if (column >= fields.size())
                break;
            const OFDFieldDefinition &field = fields.at(column);
            // The OFD message is built in order from description/name, type, shown value,
            // dictionary meaning and warning. The dictionary key is the file's dictionary name
            // joined to the field name by "_".
            QString message = field.getFieldDescribe() + QStringLiteral("/") + field.getFieldName() + bar +
                              field.getFieldType();
            if (!text.isEmpty()) {
                message += bar + DataText::shown(text);
                const QString meaning = ofdDictionary.getDictionary(
                    ofdFileDefinition.getDictionary() + QStringLiteral("_") + field.getFieldName(), text);
                if (!meaning.isEmpty())
                    message += bar + meaning;
                // For N fields, the raw stored text, the cell text and the formatted value are
                // compared. Whatever warning SelectionStats returns is appended.
                if (field.getFieldType() == QLatin1String("N")) {
                    const QString stored = Utils::getOriginalValuesFromofdFileContentQByteArrayList(
                        &fileContentList, &ofdFileDefinition, compressLevel, record, column);
                    const QString formatted = Utils::getFormatValuesFromofdFileContentQByteArrayList(
                        &fileContentList, &ofdFileDefinition, compressLevel, record, column);
                    const QString warning = SelectionStats::ofdNumberWarning(stored, text, formatted);
                    if (!warning.isEmpty())
                        message += bar + warning;
                }
            }
            statusBar_disPlayMessage(message);
            break;
        }
        case FileType::CsvFile: {
            const QList<CsvFieldDefinition> fields = csvFileDefinition.getFieldList();
            // When the CSV has fewer field definitions than columns, the description and name stay
            // empty.
            const bool hasField = column < fields.size();
            const QString describe = hasField ? fields.at(column).getFieldDescribe() : QString();
            const QString name = hasField ? fields.at(column).getFieldName() : QString();
            if (text.isEmpty()) {
                statusBar_disPlayMessage(name.isEmpty() ? describe : describe + QStringLiteral("/") + name);
                break;
            }
            QString message = DataText::shown(text);
            const QString meaning = commonDictionary.value(QStringLiteral("CSV") + csvFileDefinition.getFileIni())
                                        .getDictionary(describe, text);
            if (!meaning.isEmpty())
                message += bar + meaning;
            // The raw source value is added when quotes are cleared or values are trimmed, because
            // the cell may then differ from the file, and also for numeric columns. The
            // decimal-shift note is only added when no cleaning applies and the field exists.
            const bool cleaned = csvFileDefinition.getClearQuotes() || csvFileDefinition.getTrim();
            const bool numeric = csvFieldIsNumber.value(column).getIsNumber();
            if (cleaned || numeric) {
                const QStringList raw = Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(
                    &fileContentList, &csvFileDefinition, compressLevel, record);
                message += QStringLiteral("|原始值:") + DataText::shown(raw.value(column));
                if (!cleaned && hasField)
                    message += SelectionStats::csvShiftNote(fields.at(column).getDecimalPointShift());
            }
            statusBar_disPlayMessage(message);
            break;
        }
        case FileType::FixedFile: {
            const QList<FixedFieldDefinition> fields = fixedFileDefinition.getFieldList();
            if (column >= fields.size())
                break;
            const FixedFieldDefinition &field = fields.at(column);
            if (text.isEmpty()) {
                QString message = field.getFieldDescribe();
                if (!field.getFieldName().isEmpty())
                    message += QStringLiteral("/") + field.getFieldName();
                statusBar_disPlayMessage(message + bar + field.getFieldType());
                break;
            }
            QString message = DataText::shown(text);
            // Fixed-file dictionaries are looked up by field description, under a key made from
            // "FIXED" and the definition's ini name.
            const QString meaning = commonDictionary.value(QStringLiteral("FIXED") + fixedFileDefinition.getFileIni())
                                        .getDictionary(field.getFieldDescribe(), text);
            if (!meaning.isEmpty())
                message += bar + meaning;
            statusBar_disPlayMessage(message);
            break;
        }
        case FileType::DbfFile: {
            const QList<DbfFieldDefinition> fields = dbfFileDefinition.getFieldList();
            if (column >= fields.size())
                break;
            const DbfFieldDefinition &field = fields.at(column);
            // The records of a file changed under us have no values to describe.
            if (dbfTable.fileChanged()) {
                statusBar_disPlayMessage(DbfReadWatch::changedMessage());
                break;
            }
            QString message = field.getFieldDescribe() + QStringLiteral("/") + field.getFieldName() + bar +
                              SelectionStats::dbfTypeName(field.getFieldType());
            if (!text.isEmpty()) {
                message += bar + DataText::shown(text);
                const QString meaning = commonDictionary.value(QStringLiteral("DBF") + dbfFileDefinition.getFileIni())
                                            .getDictionary(field.getFieldName().toUpper(), text);
                if (!meaning.isEmpty())
                    message += bar + meaning;
            }
            statusBar_disPlayMessage(message);
            break;
        }
        default:
            break;
        }
        return;
    }

    // An empty selection reports a count of 0.
    if (selected.isEmpty()) {
        statusBar_disPlayMessage(SelectionStats::countText(0));
        return;
    }

    // ---- several cells: count them, and sum a numeric column ----
    QList<SelectionStats::CellRange> ranges;
    ranges.reserve(selected.size());
    for (const QTableWidgetSelectionRange &range : selected)
        ranges << SelectionStats::CellRange{range.topRow(), range.leftColumn(), range.bottomRow(), range.rightColumn()};
    const qint64 total = SelectionStats::totalCells(ranges);
    // A sum is only attempted for a single-column selection of more than one cell; every other
    // case reports the count alone.
    if (!SelectionStats::isSingleColumnSelection(ranges) || total <= 1) {
        statusBar_disPlayMessage(SelectionStats::countText(total));
        return;
    }
    // The column of the first range is used, since the check above accepted the selection as one
    // column. It also becomes the current column.
    const int column = ranges.first().left;
    currentTableColumn = column;
    // Every selection change that reaches a sum gets a new id. overtaken() compares against this
    // id to see whether a later run has started.
    const int runId = ++statisticsTaskId;
    qCDebug(lcView) << "本次统计任务id" << runId;
    // Above 10000 cells, the waiting text is shown first, and the progress runner is created
    // further down.
    if (total > 10000)
        statusBar_disPlayMessage(WindowTaskProgress::withEscapeHint(QStringLiteral("统计中,请稍等...")));

    bool numeric = false;
    int decimals = 0;
    // valueOf maps a record index to the column's text. It is only assigned for numeric columns,
    // so non-numeric ones stop at the count below.
    std::function<QString(int)> valueOf;
    switch (currentOpenFileType) {
    case FileType::OfdFile:
    case FileType::FixedFile: {
        const QList<PositionedFieldDefinition> fields = positionedFieldsOfOpenFile();
        if (column < fields.size() && fields.at(column).getFieldType() == QLatin1String("N")) {
            numeric = true;
            // The decimal count of the field definition is handed to the summary for formatting.
            decimals = fields.at(column).getDecLength();
            valueOf = [this, column](int record) { return formattedPositionedValue(record, column); };
        }
        break;
    }
    case FileType::CsvFile:
        if (csvFieldIsNumber.contains(column) && csvFieldIsNumber.value(column).getIsNumber()) {
            numeric = true;
            decimals = csvFieldIsNumber.value(column).getDecimalLength();
            valueOf = [this, column](int record) {
                return Utils::getRowCsvValueFromcsvFileContentQStringList(&fileContentList, &csvFileDefinition,
                                                                         compressLevel, record, column);
            };
        }
        break;
    case FileType::DbfFile:
        if (dbfColIsNumber(column)) {
            numeric = true;
            decimals = dbfFileDefinition.getFieldList().value(column).getDecLength();
            valueOf = [this, column](int record) {
                return Utils::getFormatValuesFromdbfTableFile(&dbfTable, &dbfFileDefinition, record, column,
                                                             &dbfRowIndexHash, dbfSpaceTrimType);
            };
        }
        break;
    default:
        break;
    }
    if (!numeric) {
        statusBar_disPlayMessage(SelectionStats::countText(total));
        return;
    }

    // Events are let through while counting; a newer selection change (or a page
    // change, or another file) starts its own run, and this one then stops.
    const int fileKind = currentOpenFileType;
    const int page = currentPage;
    const int records = recordCountOfOpenFile();
    const auto overtaken = [&] {
        return statisticsTaskId != runId || currentOpenFileType != fileKind || currentPage != page ||
               recordCountOfOpenFile() != records;
    };
    SelectionStats::ColumnCounter counter;
    // The records of a DBF table read for the sum are compared with its file at the end.
    DbfReadWatch dbfReading(fileKind == FileType::DbfFile ? &dbfTable : nullptr, nullptr);
    // A long run lets events (and the Escape key) through at the pace of the
    // progress runner; the waiting text stays as it is. A short one takes no time.
    std::unique_ptr<WindowTaskProgress> progress;
    if (total > 10000)
        progress.reset(new WindowTaskProgress(this));
    // Rows of each range are turned into records with recordIndexOfTableRow, so the sum always
    // covers the records shown on the current page.
    for (const SelectionStats::CellRange &range : qAsConst(ranges)) {
        for (int row = range.top; row <= range.bottom; ++row) {
            const int record = recordIndexOfTableRow(row);
            counter.add(valueOf(record), record);
            // A changed DBF file ends this range here and the range loop just below. The run then
            // reaches the dbfReading check and stops without a summary.
            if (fileKind == FileType::DbfFile && dbfTable.fileChanged())
                break;
            // At 10000 cells or fewer there is no progress runner, so no polling or overtaken
            // check happens inside the loop.
            if (!progress)
                continue;
            // When poll() returns false, only a stop by the user is reported; any other stop
            // returns without a message.
            if (!progress->poll()) {
                if (progress->stoppedByUser())
                    statusBar_disPlayMessage(QStringLiteral("已取消统计..."));
                return;
            }
            if (overtaken()) {
                qCDebug(lcView) << runId << "终止,不再展示统计结果";
                return;
            }
        }
        if (fileKind == FileType::DbfFile && dbfTable.fileChanged())
            break;
    }
    // The events of the last checkpoint may have started a newer run that already
    // showed its result: never overwrite it with this older one.
    if (overtaken()) {
        qCDebug(lcView) << runId << "终止,不再展示统计结果";
        return;
    }
    // Values a DBF table's file no longer held as opened were counted as empty.
    if (dbfReading.fileChanged()) {
        tellDbfFileChanged(QStringLiteral("统计已停止:"), false);
        return;
    }
    // gotoFirstNotNumber reads this as a 1-based record number, with 0 meaning none. The message
    // menu's jump action only appears when it is set.
    firstNotNumberRow = counter.firstInvalidRecord();
    statusBar_disPlayMessage(counter.summary(total, decimals));
}
