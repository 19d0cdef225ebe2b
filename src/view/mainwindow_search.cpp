// Cell search, and the table walk that it shares with the required-field and
// invisible-character searches: from the current cell upwards or downwards
// through every page of the open file, decoding again from the record store
// each record whose bytes can hold the text.

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "frame/mainwindow_progress.h"
#include "model/storedrecord.h"
#include "view/cellsearchfilter.h"

void MainWindow::on_pushButtonPreSearch_clicked()
{
    searchCells(false);
}

void MainWindow::on_pushButtonNextSearch_clicked()
{
    searchCells(true);
}

void MainWindow::on_lineTextText_returnPressed()
{
    searchCells(true);
}

void MainWindow::searchCells(bool downwards)
{
    if (!recordCommandMayStart() || !hasRecordsToWalk(downwards))
        return;
    const QString text = ui->lineTextText->text();
    if (text.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("请填写你要搜索的内容..."));
        return;
    }

    QPushButton *button = downwards ? ui->pushButtonNextSearch : ui->pushButtonPreSearch;
    TableSearch search;
    search.downwards = downwards;
    search.busyText = QStringLiteral("正在搜索,请稍后再操作...");
    search.enableCommands = [button](bool enabled) { button->setEnabled(enabled); };
    search.notFoundText = downwards ? QStringLiteral("再往下没有你要搜索的内容了...")
                                    : QStringLiteral("再往上没有你要搜索的内容了...");
    auto decode = [this](qint64 record) { return formattedRecordValues(int(record)); };
    auto test = [text](const QString &value) { return value.contains(text, Qt::CaseInsensitive); };
    // Most records cannot hold the text at all, which their bytes tell without
    // decoding them; only the others are decoded and tested.
    const CellSearchFilter filter = cellSearchFilter(text);
    searchTableThrough(search, FilteredWalk::skipThrough(filter, walkedRecords()), decode, test);
}

FilteredWalk::Records MainWindow::walkedRecords()
{
    FilteredWalk::Records records;
    if (currentOpenFileType == FileType::DbfFile) {
        records.table = &dbfTable;
        records.rows = &dbfRowIndexHash;
    } else {
        records.list = &fileContentList;
        records.compressLevel = compressLevel;
    }
    return records;
}

void MainWindow::searchTableThrough(TableSearch search, const FilteredWalk::Skip &skip,
                                    TableWalk::ValueMatcher::Decode decode, TableWalk::ValueMatcher::Test test)
{
    search.skipRows = FilteredWalk::skipRows(walkedRecords(), skip);
    const std::unique_ptr<TableWalk::ValueMatcher> matcher = FilteredWalk::valueMatcher(skip, decode, test);
    searchTable(search, *matcher);
}

CellSearchFilter MainWindow::cellSearchFilter(const QString &text) const
{
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        return CellSearchFilter::forOfd(text, ofdFileDefinition, ofdCodec);
    case FileType::CsvFile:
        return CellSearchFilter::forCsv(text, csvFileDefinition);
    case FileType::FixedFile:
        return CellSearchFilter::forFixed(text, fixedFileDefinition);
    case FileType::DbfFile:
        return CellSearchFilter::forDbf(text, dbfFileDefinition, dbfTable);
    default:
        return CellSearchFilter();
    }
}

// The page where the walk ended, as a page reached by the walk was shown: from
// its top downwards, from its bottom upwards. A hit on another page: the page laid
// out once, around the hit, as the cell made current on the page shown would leave
// it. Where nothing was found and the table lands at the end of the file, it is
// shown from there at once (its rows laid out once, not at the other end first).
// The cell is moved while the busy flag still holds, so that the selection
// information is refreshed once, after.
void MainWindow::landAfterSearch(const TableSearch &search, const TableWalk::Start &start,
                                 const TableWalk::Result &result)
{
    const bool downwards = start.downwards;
    const bool found = result.status == TableWalk::Result::Found;
    const bool landsAtTheEnd = !found && search.landWhenNotFound;
    if (result.leftStartPage) {
        if (found)
            pageJumpToCell(result.page, result.row, result.column, !downwards);
        else if (!landsAtTheEnd)
            pageJump(result.page, downwards ? -2 : -1);
        else if (downwards) // its last row, in the column the walk ended in
            pageJumpToCell(result.page, rowsOfPage(result.page) - 1, result.column, true);
        else
            pageJumpToCell(result.page, 0, 0, false);
        return;
    }
    if (found)
        tableWidget->setCurrentCell(result.row, result.column);
    else if (landsAtTheEnd)
        tableWidget->setCurrentCell(start.row, start.column);
}

void MainWindow::searchTable(const TableSearch &search, TableWalk::RowMatcher &matcher)
{
    const bool downwards = search.downwards;
    TableWalk::Start start;
    start.downwards = downwards;
    start.page = currentPage;
    start.pageCount = pageCount;
    start.pageRowSize = pageRowSize;
    start.rowCount = tableWidget->rowCount();
    start.columnCount = tableWidget->columnCount();
    start.row = qBound(0, currentTableRow, qMax(0, start.rowCount - 1));
    start.column = qBound(0, currentTableColumn, qMax(0, start.columnCount - 1));

    if (TableWalk::atEdgeOfFile(start)) {
        tableWidget->setCurrentCell(start.row, start.column);
        tableWidget->setFocus(Qt::OtherFocusReason);
        statusBar_disPlayMessage(downwards ? QStringLiteral("已经搜索到最后一个单元格了,请向上搜索...")
                                           : QStringLiteral("已经搜索到第一个单元格了,请向下搜索..."));
        return;
    }

    // Busy before the event loop runs, so that a queued command cannot start a
    // second search inside this one.
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                   WindowTaskProgress::withEscapeHint(search.busyText));
    search.enableCommands(false);
    QCoreApplication::processEvents();

    TableWalk::Hooks hooks;
    // The walk counts the rows of the pages it goes over without showing them:
    // laying out a page of rows cost more than walking its records. Only the page
    // where it ends is shown, below.
    hooks.pageRows = [this](int page) { return rowsOfPage(page); };
    hooks.skipRows = search.skipRows;
    hooks.endColumnNeeded = search.landWhenNotFound;
    WindowTaskProgress progress(this, TableWalk::progressText);
    // The records of a DBF table are read from its file: a file changed under us
    // stops the walk, which then found nothing it could vouch for.
    DbfReadWatch watch(dbfTableOfOpenFile(), &progress);
    hooks.progress = watch.progress();
    const TableWalk::Result result = TableWalk::run(start, matcher, hooks);
    const bool stopped = result.status == TableWalk::Result::Stopped;
    const bool found = result.status == TableWalk::Result::Found;
    // While the blocks of a DBF table the walk was handed are compared with the
    // file on other threads, the page where it ended is laid out here. Nothing is
    // painted before the comparison has answered, and a changed file puts the view
    // back as it was.
    const int startVertical = tableWidget->verticalScrollBar()->value();
    const int startHorizontal = tableWidget->horizontalScrollBar()->value();
    if (!stopped) {
        watch.beginFinalCheck();
        landAfterSearch(search, start, result);
    }
    const bool fileChanged = watch.fileChanged();
    if (stopped || fileChanged) {
        // The window is closing: leave everything as it is.
        if (progress.stopped() && !progress.stoppedByUser())
            return;
        // Stopped with Escape, or by a changed file: the page and the cell the
        // search started from, scrolled as they were.
        if (!stopped)
            pageJumpToScroll(start.page, startVertical, startHorizontal);
        tableWidget->setCurrentCell(start.row, start.column);
        currentTableRow = start.row;
        currentTableColumn = start.column;
        tableWidget->setFocus(Qt::OtherFocusReason);
        search.enableCommands(true);
        busy.end();
        reCalculateTableBeginAndEnd();
        on_tableWidget_itemSelectionChanged();
        if (fileChanged)
            tellDbfFileChanged(QStringLiteral("搜索已停止:"));
        else
            statusBar_disPlayMessage(QStringLiteral("已取消搜索..."));
        return;
    }

    tableWidget->setFocus(Qt::OtherFocusReason);
    search.enableCommands(true);
    busy.end();
    reCalculateTableBeginAndEnd();
    on_tableWidget_itemSelectionChanged();
    if (!found) {
        statusBar_disPlayMessage(search.notFoundText);
    } else if (search.hitText) {
        statusBar_disPlayMessage(search.hitText(recordIndexOfTableRow(result.row), result.column));
    }
}
