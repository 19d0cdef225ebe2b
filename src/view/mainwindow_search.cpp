// Cell search: from the current cell upwards or downwards through every page of
// the open file, decoding each record again from the record store.

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "model/utils.h"
#include "view/cellsearch.h"

void MainWindow::on_pushButtonPreSearch_clicked()
{
    searchCells(false);
}

void MainWindow::on_pushButtonNextSearch_clicked()
{
    searchCells(true);
}

void MainWindow::searchCells(bool downwards)
{
    if (updateOrBlcokCheck())
        return;
    const int kind = currentOpenFileType;
    if (!isIndexOrRecordFile(kind))
        return;
    if (kind == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(QStringLiteral("不支持索引文件使用此功能..."));
        return;
    }
    const int records = recordCountOfOpenFile();
    if (records <= 0) {
        if (kind == FileType::DbfFile && !downwards && dbfDataFilter != 0)
            statusBar_disPlayMessage(QStringLiteral("打开的文件在当前模式下没有数据记录..."));
        else
            statusBar_disPlayMessage(QStringLiteral("打开的文件没有数据记录..."));
        return;
    }
    const QString text = ui->lineTextText->text();
    if (text.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("请填写你要搜索的内容..."));
        return;
    }
    const int rows = tableWidget->rowCount();
    const int columns = tableWidget->columnCount();
    if (!downwards && currentTableRow == 0 && currentTableColumn == 0) {
        tableWidget->setCurrentCell(0, 0);
        tableWidget->setFocus(Qt::OtherFocusReason);
        statusBar_disPlayMessage(QStringLiteral("已经搜索到第一个单元格了,请向下搜索..."));
        return;
    }
    if (downwards && currentTableRow == rows - 1 && currentTableColumn == columns - 1) {
        tableWidget->setCurrentCell(rows - 1, columns - 1);
        tableWidget->setFocus(Qt::OtherFocusReason);
        statusBar_disPlayMessage(QStringLiteral("已经搜索到最后一个单元格了,请向上搜索..."));
        return;
    }

    CellSearch::Start start;
    start.downwards = downwards;
    start.text = text;
    start.page = currentPage;
    start.row = qBound(0, currentTableRow, qMax(0, rows - 1));
    start.column = qBound(-1, currentTableColumn, columns);
    start.pageCount = pageCount;
    start.pageRowSize = pageRowSize;
    start.columnCount = columns;

    QPushButton *button = downwards ? ui->pushButtonNextSearch : ui->pushButtonPreSearch;
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor, QStringLiteral("正在搜索,请稍后再操作..."));
    button->setEnabled(false);
    QCoreApplication::processEvents();

    CellSearch::Hooks hooks;
    hooks.decode = [this](qint64 record) { return formattedRecordValues(int(record)); };
    hooks.rowsOnPage = [this] { return tableWidget->rowCount(); };
    hooks.changePage = [this, downwards](int page) { pageJump(page, downwards ? -2 : -1); };
    hooks.progress = [this](qint64 record) {
        statusBar_disPlayMessage(QStringLiteral("正在搜索第%1行,请耐心等待...").arg(record + 1));
        QCoreApplication::processEvents();
        return !forceStopTask;
    };

    const CellSearch::Result result = CellSearch::run(start, hooks);
    if (result.status == CellSearch::Result::Stopped) {
        // The window is closing: leave everything as it is.
        qDebug() << "强制立即终止任务";
        return;
    }
    if (result.status == CellSearch::Result::Found) {
        tableWidget->setCurrentCell(result.row, result.column);
        tableWidget->setFocus(Qt::OtherFocusReason);
        button->setEnabled(true);
        busy.end();
        reCalculateTableBeginAndEnd();
        on_tableWidget_itemSelectionChanged();
        return;
    }

    busy.end();
    button->setEnabled(true);
    if (!result.leftStartPage) {
        tableWidget->setCurrentCell(start.row, start.column);
    } else if (downwards) {
        tableWidget->scrollToBottom();
        const int lastRow = tableWidget->rowCount() - 1;
        tableWidget->setCurrentCell(lastRow, result.column);
        currentTableRow = lastRow;
        currentTableColumn = result.column;
    } else {
        tableWidget->scrollToTop();
        tableWidget->setCurrentCell(0, 0);
        currentTableRow = 0;
        currentTableColumn = 0;
    }
    tableWidget->setFocus(Qt::OtherFocusReason);
    statusBar_disPlayMessage(downwards ? QStringLiteral("再往下没有你要搜索的内容了...")
                                       : QStringLiteral("再往上没有你要搜索的内容了..."));
}
