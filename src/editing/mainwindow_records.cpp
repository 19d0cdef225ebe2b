// Which records the open fixed-width file holds: whole records copied to the
// clipboard and pasted back, a blank record appended, selected records deleted,
// and the record-count line of the header that follows every such change.

#include "frame/mainwindow.h"

#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextCodec>

#include "editing/edittexts.h"
#include "editing/fieldvalidation.h"
#include "editing/rawrecordclipboard.h"
#include "editing/recordstore.h"
#include "editing/tableselection.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "model/datatext.h"
#include "model/logcategories.h"
#include "model/storedrecord.h"
#include "view/paging.h"

namespace
{
// Where addNewRowData puts its records.
enum Where { Above = -1, AtEnd = 0, Below = 1, BlankAtEnd = 2 };

// The config segment of the OFD definition when an OFD file is open, otherwise that of the fixed
// definition; copyRowData tags the clipboard text with it, and a paste compares against it to
// refuse another layout.
QString layoutSection(const MainWindow &w)
{
    return w.currentOpenFileType == FileType::OfdFile ? w.ofdFileDefinition.getConfigSegment()
                                                      : w.fixedFileDefinition.getConfigSegment();
}

// Selects table rows first..last across all columns, and nothing else.
void selectWholeRows(QTableWidget *table, int first, int last)
{
    // Cleared first, so an invalid range or a table without columns ends with nothing selected.
    table->clearSelection();
    if (first < 0 || last < first || table->columnCount() == 0)
        return;
    table->setRangeSelected(QTableWidgetSelectionRange(first, 0, last, table->columnCount() - 1), true);
}
} // namespace

// Rewrites the record-count line of the header to match the current number of records. For OFD the
// last header line is replaced by the count at the definition's count length. For FIXED only files
// with fieldlengthtype 0 qualify, and the line is rewritten only when fixedCountLine succeeds.
void MainWindow::reCalculateFileCountLine()
{
    const qint64 count = fileContentList.size();
    if (currentOpenFileType == FileType::OfdFile) {
        if (!fileHeaderList.isEmpty())
            fileHeaderList.last() = RecordStore::ofdCountLine(count, ofdFileDefinition.getRowCountLength());
        // The end line follows the last record wherever the records end now.
        if (ofdFooterLineNumber > 0)
            ofdFooterLineNumber = fileHeaderList.size() + fileContentList.size() + 1;
        return;
    }
    if (currentOpenFileType != FileType::FixedFile || fixedFileDefinition.getFieldlengthtype() != 0)
        return;
    const int line = fixedFileDefinition.getRowcountcheckrow();
    // rowcountcheckrow is a 1-based header line; 0 or less, or a line past the header, means no
    // count line to rewrite.
    if (line <= 0 || fileHeaderList.size() < line)
        return;
    QString rewritten;
    if (RecordStore::fixedCountLine(fileHeaderList.at(line - 1), count, &rewritten))
        fileHeaderList[line - 1] = rewritten;
}

// Every change to the record list in this file calls this after the store changes, so the count
// line and the first-not-a-number record stay in step.
void MainWindow::recordCountChanged()
{
    reCalculateFileCountLine();
    // The first value that is no number was found by its record number.
    firstNotNumberRow = 0;
}

// Copies the raw bytes of the selected rows' records as text lines, tagged with the ini path and
// layout section, so addNewRowData can check them before pasting.
void MainWindow::copyRowData()
{
    if (updateOrBlcokCheck() || !isEditableFileOpen())
        return;
    QVector<int> rows;
    // INT_MAX and no progress: every selected row is collected, with no cap and no way to stop.
    RecordStore::selectedRows(selectionRanges(tableWidget), INT_MAX, nullptr, &rows);
    if (rows.isEmpty())
        return;
    const int k = rows.size();
    // Only selections above kLargeCopyRows are asked about; the question defaults to yes.
    if (k > RecordStore::kLargeCopyRows
        && !askWarningQuestion(QStringLiteral("即将复制大量数据到剪切板,数据有") + QString::number(k)
                               + QStringLiteral("行,可能会比较慢或者占用大量剪切板空间，确定继续吗？"),
                               DialogMyTip::YesByDefault)) {
        statusBar_disPlayMessage(QStringLiteral("放弃复制..."));
        return;
    }

    const QString busyText = QStringLiteral("正在复制数据,请稍候...");
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor, busyText);
    statusBar_disPlayMessage(busyText);
    QTextCodec *codec = editCodec();
    QStringList lines;
    lines.reserve(k);
    for (int row : qAsConst(rows)) {
        // Table rows are page rows; the store index comes from recordIndexOfTableRow.
        const int index = recordIndexOfTableRow(row);
        bool ok = false;
        const QByteArray record = editableRecord(index, &ok);
        QString line;
        // A record whose bytes are no text in the file's encoding could not be
        // pasted back as it is: copy nothing rather than a changed record.
        if (!ok || !RawRecordClipboard::recordLine(codec, record, &line)) {
            busy.end();
            // index + 1 is widened to qint64, so the 1-based record number cannot overflow at
            // INT_MAX.
            statusBar_disPlayMessage(QStringLiteral("第%1行记录含有文件编码无法表示的字节,无法作为文本复制,放弃复制...")
                                         .arg(qint64(index) + 1));
            return;
        }
        lines << line;
    }
    QApplication::clipboard()->setText(RawRecordClipboard::build(ui->lineEditUseIni->text(), layoutSection(*this), lines),
                                       QClipboard::Clipboard);
    busy.end();
    statusBar_disPlayMessage(QStringLiteral("已复制%1行文件原始记录数据到剪切板").arg(k));
}

void MainWindow::addRowDataPreviousRow()
{
    addNewRowData(Above);
}

void MainWindow::addRowDataNextRow()
{
    addNewRowData(Below);
}

void MainWindow::addRowDataEndRow()
{
    addNewRowData(AtEnd);
}

void MainWindow::addNewLineRowDataEndRow()
{
    addNewRowData(BlankAtEnd);
}

// Above and Below insert relative to the top row of the first selected range, or at 0 with no
// selection; AtEnd and BlankAtEnd insert after the last record. Example: the top selected row maps
// to record 41, so Above inserts at 41 and Below at 42. qBound keeps the position within 0..count.
void MainWindow::addNewRowData(int where)
{
    if (updateOrBlcokCheck() || !isEditableFileOpen())
        return;
    const int count = fileContentList.size();
    int at = count;
    if (where == Above || where == Below) {
        const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
        at = ranges.isEmpty() ? 0 : recordIndexOfTableRow(ranges.first().topRow()) + (where == Below ? 1 : 0);
        at = qBound(0, at, count);
    }
    const bool ofd = currentOpenFileType == FileType::OfdFile;

    if (where == BlankAtEnd) {
        if (!askWarningQuestion(QStringLiteral("真的要为文件新增一行数据么？如果确定，请新增后编辑数据内容！"),
                                DialogMyTip::YesByDefault)) {
            statusBar_disPlayMessage(QStringLiteral("放弃新增行..."));
            return;
        }
        // The blank length comes from the OFD row length or the fixed row-length hash; an empty
        // blank means no length is known, and nothing is inserted.
        const QByteArray blank = ofd ? RecordStore::blankOfdRecord(ofdFileDefinition.getRowLength())
                                     : RecordStore::blankFixedRecord(fixedFileDefinition.getRowLengthHash());
        if (blank.isEmpty())
            return;
        // Stored compressed when compressLevel is non-zero, the same form the other records are
        // kept in.
        RecordStore::insertRecords(fileContentList, at,
                                   {compressLevel != 0 ? StoredRecord::compress(blank, compressLevel) : blank});
        recordCountChanged();

        const int n = fileContentList.size();
        // More than one page: the record was appended, so it is the last row of the last page, and
        // that row is selected.
        if (n > pageRowSize) {
            ui->framePage->show();
            pageCount = Paging::pageCountFor(n, pageRowSize);
            pageJump(pageCount, -1);
            const int last = tableWidget->rowCount() - 1;
            tableWidget->setCurrentCell(last, 0);
            selectWholeRows(tableWidget, last, last);
        } else {
            pageCount = 1;
            pageJump(1, 0);
            tableWidget->scrollToBottom();
            // On a single page a table row equals its record index, so row `at` holds the new
            // record.
            tableWidget->setCurrentCell(at, 0);
            selectWholeRows(tableWidget, at, at);
            acceptVScrollValueChanged(0);
        }
        statusBar_display_rowsCount(n);
        statusBar_disPlayMessage(QStringLiteral("新增空行完毕,请编辑填充数据..."));
        // The comparer keeps its records: none of them moved.
        setModifiedWindowTitle(EditTexts::newRecordSuffix());
        markPrimaryCheckStale(EditTexts::recordsUpdatedRecheck());
        return;
    }

    // Paste: the whole text is checked and encoded before the store changes.
    qCDebug(lcEditing) << "开始插入数据";
    // The length check passed to parse accepts only the exact row length for OFD, and any length
    // listed in the row-length hash for FIXED.
    const QString section = layoutSection(*this);
    const QHash<int, int> allowedLengths = fixedFileDefinition.getRowLengthHash();
    const int rowLength = ofdFileDefinition.getRowLength();
    const RawRecordClipboard::Parsed parsed = RawRecordClipboard::parse(
        QApplication::clipboard()->text(QClipboard::Clipboard), ui->lineEditUseIni->text(), section, editCodec(),
        [&](int length) { return ofd ? length == rowLength : allowedLengths.contains(length); });
    // Each status except Ok returns before fileContentList changes, so a rejected paste leaves
    // every record as it was.
    switch (parsed.status) {
    case RawRecordClipboard::Status::NoData:
        statusBar_disPlayMessage(QStringLiteral("剪切板上无有效的数据,无法插入!"));
        return;
    case RawRecordClipboard::Status::OtherLayout:
        statusBar_disPlayMessage(
            QStringLiteral("不能将[%1]文件的数据插入到[%2]文件,不匹配的文件类型!")
                .arg(DataText::shown(parsed.section), section));
        return;
    case RawRecordClipboard::Status::OtherVersion:
        statusBar_disPlayMessage(QStringLiteral("不同版本的文件,无法将数据插入!"));
        return;
    case RawRecordClipboard::Status::BadLength:
        statusBar_disPlayMessage(
            QStringLiteral("剪切板上第%1行数据的长度不满足接口规范,放弃插入剪切板数据!").arg(parsed.lineNumber));
        return;
    case RawRecordClipboard::Status::Unencodable:
        statusBar_disPlayMessage(
            QStringLiteral("剪切板上第%1行数据含有文件编码无法保存的字符,放弃插入剪切板数据!").arg(parsed.lineNumber));
        return;
    case RawRecordClipboard::Status::Unstorable:
        statusBar_disPlayMessage(QStringLiteral("剪切板上第%1行数据").arg(parsed.lineNumber)
                                 + RawRecordClipboard::unstorablePlace(parsed, positionedFieldsOfOpenFile(), editCodec())
                                 + QStringLiteral(",放弃插入剪切板数据!"));
        return;
    case RawRecordClipboard::Status::Ok:
        break;
    }

    QList<QByteArray> records = parsed.records;
    const int inserted = records.size();
    {
        BusyScope busy(busyFlags(), BusyScope::Task, QStringLiteral("正在写入剪切板数据"));
        // Unlike the blank append, pasted records can land mid-file and shift later indexes, so
        // the compare data is dropped.
        compareData.clear();
        if (compressLevel != 0) {
            for (QByteArray &record : records)
                record = StoredRecord::compress(record, compressLevel);
        }
        RecordStore::insertRecords(fileContentList, at, records);
        recordCountChanged();
    }

    const int n = fileContentList.size();
    // More than one page: the page holding record `at` is shown, and only the first inserted row
    // is selected.
    if (n > pageRowSize) {
        ui->framePage->show();
        statusBar_display_rowsCount(n);
        pageCount = Paging::pageCountFor(n, pageRowSize);
        pageJump(Paging::pageOfIndex(at, pageRowSize), 0);
        const int row = Paging::rowOfIndex(at, pageRowSize);
        tableWidget->setCurrentCell(row, 0);
        selectWholeRows(tableWidget, row, row);
        statusBar_disPlayMessage(
            inserted == 1
                ? QStringLiteral("剪切板上的%1行数据插入到本文件完毕,记得保存文件哟...").arg(1)
                : QStringLiteral("剪切板上的%1行数据插入到本文件完毕,已选中插入的第一行数据,记得保存文件哟...").arg(inserted));
        acceptVScrollValueChanged(0);
    } else {
        // On a single page, rows at..at+inserted-1 hold the pasted records. Example: at 3 with 2
        // records selects rows 3 to 4.
        pageCount = 1;
        pageJump(1, 0);
        if (where == AtEnd)
            tableWidget->scrollToBottom();
        else
            tableWidget->setCurrentCell(at + inserted - 1, 0);
        selectWholeRows(tableWidget, at, at + inserted - 1);
        acceptVScrollValueChanged(0);
        statusBar_display_rowsCount(n);
        statusBar_disPlayMessage(QStringLiteral("剪切板上的%1行数据插入到本文件完毕,记得保存文件哟...").arg(inserted));
    }
    setModifiedWindowTitle(EditTexts::modifiedSuffix());
    markPrimaryCheckStale(EditTexts::recordsUpdatedRecheck());
}

// Deletes the records behind the selected table rows, with two stages that Escape can stop:
// collecting the rows and removing them. It then re-pages so the view lands near the deleted rows.
void MainWindow::deleteRowDataFromFileAndTable()
{
    if (updateOrBlcokCheck() || !isEditableFileOpen())
        return;
    const QList<FieldValidation::Range> ranges = selectionRanges(tableWidget);
    if (ranges.isEmpty())
        return;
    if (!askWarningQuestion(QStringLiteral("真的要删除选择的数据行吗？"), DialogMyTip::NoByDefault)) {
        statusBar_disPlayMessage(QStringLiteral("放弃删除..."));
        return;
    }

    const QString busyText = QStringLiteral("正在删除数据,请稍候...(按Esc键可取消)");
    BusyScope busy(busyFlags(), BusyScope::Task, busyText);
    statusBar_disPlayMessage(busyText);
    // Stopped with Escape before the records changed: every record stays.
    auto stoppedByUser = [this, &busy]() {
        busy.end();
        statusBar_disPlayMessage(QStringLiteral("已取消删除,数据没有变化..."));
    };
    const int pageRows = tableWidget->rowCount();
    WindowTaskProgress collecting(this, [pageRows](qint64 found) {
        return QStringLiteral("正在评估数据中,本页%1行,已评估需删除%2行").arg(pageRows).arg(found);
    });
    QVector<int> rows;
    // TooMany when the selection exceeds kMaxDeleteRows; nothing is deleted then.
    switch (RecordStore::selectedRows(ranges, RecordStore::kMaxDeleteRows, &collecting, &rows)) {
    case RecordStore::RowsResult::Cancelled:
        if (collecting.stoppedByUser())
            stoppedByUser();
        return;
    case RecordStore::RowsResult::TooMany:
        busy.end();
        statusBar_disPlayMessage(QStringLiteral("请不要一次选择删除超过20万行数据..."));
        return;
    case RecordStore::RowsResult::Ok:
        break;
    }
    const int n = rows.size();
    const int lowestRow = rows.isEmpty() ? 0 : rows.first();

    // The selection covers as many rows as the store holds, so the store, the rendered rows and
    // the paging are all reset instead of removing records one by one.
    if (n == fileContentList.size()) {
        // Every record of a one-page file.
        clear_Table_Contents();
        tableWidget->setRowCount(0);
        fileContentList.clear();
        renderedRows.clear();
        recordCountChanged();
        compareData.clear();
        pageCount = currentPage = 1;
        ui->framePage->hide();
    } else {
        // The rows are mapped to record indexes before any removal, while the page mapping still
        // matches the store.
        QVector<int> indexes;
        indexes.reserve(n);
        for (int row : qAsConst(rows))
            indexes.append(recordIndexOfTableRow(row));
        busy.showWaitCursor();
        WindowTaskProgress removing(this, [n](qint64 removed) {
            return QStringLiteral("正在删除数据中,选择%1行,已删除%2行...").arg(n).arg(removed);
        });
        int removed = 0;
        if (RecordStore::removeRecords(fileContentList, indexes, &removing, &removed) == TaskResult::Cancelled) {
            busy.hideWaitCursor();
            if (removing.stoppedByUser())
                stoppedByUser();
            return;
        }
        busy.hideWaitCursor();
        compareData.clear();
        renderedRows.clear();
        recordCountChanged();

        // The row that now holds the first record after the deleted ones, or the
        // row before it when the deleted records were the last ones.
        const int count = fileContentList.size();
        const int lowestIndex = recordIndexOfTableRow(lowestRow);
        // Example: lowestRow 5 maps to index 45, and 45 records remain. The deleted ones were the
        // last, so the hint is row 4; otherwise it stays at row 5.
        const int hint = lowestIndex >= count && lowestIndex > 0 ? lowestRow - 1 : lowestRow;
        const int pages = Paging::pageCountFor(count, pageRowSize);
        // Same page count: stay on the current page. One page left: hide paging. Otherwise, a
        // former last page may no longer exist, so the view goes to the new last page at its last
        // row.
        if (pages == pageCount) {
            pageJump(currentPage, hint);
        } else if (pages <= 1) {
            pageCount = currentPage = 1;
            ui->framePage->hide();
            pageJump(1, hint);
        } else {
            const bool wasLastPage = currentPage == pageCount;
            pageCount = pages;
            ui->framePage->show();
            if (wasLastPage)
                pageJump(pages, pageRowSize - 1);
            else
                pageJump(currentPage, hint);
        }
    }

    setModifiedWindowTitle(EditTexts::modifiedSuffix());
    busy.end();
    // markPrimaryCheckStale returns false when it showed nothing, so the plain deletion message is
    // shown instead.
    if (!markPrimaryCheckStale(
            QStringLiteral("选择的%1数据行已删除,检测到数据行更新,请重新进行主键冲突检查...").arg(n)))
        statusBar_disPlayMessage(QStringLiteral("选择的%1数据行已删除...").arg(n));
    statusBar_display_rowsCount(fileContentList.size());
}
