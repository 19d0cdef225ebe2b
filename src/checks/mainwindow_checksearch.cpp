// Required-field search and the search for invisible characters: from the current
// cell of the main table upwards or downwards through every page of the open
// file, decoding each record again from the record store.

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QTableWidget>

#include "checks/invisiblechars.h"
#include "checks/requiredsearch.h"
#include "model/utils.h"

namespace
{
QString headerText(QTableWidget *table, int column)
{
    const QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString::number(column + 1);
}
} // namespace

// ---------------------------------------------------------------------------
// Required-field search
// ---------------------------------------------------------------------------

void MainWindow::on_actionprefieldcheck_triggered()
{
    checkRowFieldSearch(0);
}

void MainWindow::on_actionnextfieldcheck_triggered()
{
    checkRowFieldSearch(1);
}

void MainWindow::checkRowFieldSearch(int direction)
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
    if (isLineRecordFile(kind) && fileContentList.isEmpty()) {
        statusBar_disPlayMessage(kind == FileType::OfdFile   ? QStringLiteral("打开的OFD文件没有数据记录...")
                                 : kind == FileType::CsvFile ? QStringLiteral("打开的CSV文件没有数据记录...")
                                                             : QStringLiteral("打开的字段定长文件没有数据记录..."));
        return;
    }
    const bool noRules = (kind == FileType::OfdFile && ofdFileDefinition.getFieldcheckList().isEmpty()) ||
                         (kind == FileType::CsvFile && csvFileDefinition.getFieldcheckList().isEmpty()) ||
                         (kind == FileType::FixedFile && fixedFileDefinition.getFieldcheckList().isEmpty());
    if (noRules) {
        statusBar_disPlayMessage(QStringLiteral("没有适用于本文件的必填校验规则..."));
        return;
    }
    if (kind == FileType::DbfFile) {
        statusBar_disPlayMessage(QStringLiteral("不支持DBF文件使用此功能..."));
        return;
    }
    if (!isRecordFile(kind) || (direction != 0 && direction != 1))
        return;
    if (!enableFieldCheck) {
        statusBar_disPlayMessage(QStringLiteral("必填检测功能已被禁用,请开启..."));
        return;
    }
    const bool downwards = direction == 1;

    // Busy before the event loop runs, so that a queued Alt+F2/Alt+F3 cannot start
    // a second search inside this one.
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                   QStringLiteral("正在搜索字段必填缺失,请稍后再操作..."));
    QCoreApplication::processEvents();

    RequiredSearch::Start start;
    start.downwards = downwards;
    start.page = currentPage;
    start.rowCount = tableWidget->rowCount();
    start.columnCount = tableWidget->columnCount();
    start.row = qBound(0, currentTableRow, qMax(0, start.rowCount - 1));
    start.column = qBound(0, currentTableColumn, qMax(0, start.columnCount - 1));
    start.pageCount = pageCount;
    start.pageRowSize = pageRowSize;

    if (RequiredSearch::atEndOfFile(start)) {
        statusBar_disPlayMessage(downwards ? QStringLiteral("已经搜索到最后一个单元格了,请向上搜索...")
                                           : QStringLiteral("已经搜索到第一个单元格了,请向下搜索..."));
        return;
    }
    ui->actionprefieldcheck->setEnabled(false);
    ui->actionnextfieldcheck->setEnabled(false);

    RequiredSearch::Hooks hooks;
    hooks.evaluate = [this](qint64 record) {
        QMap<int, QString> failures;
        if (record < 0 || record >= fileContentList.size())
            return failures;
        QStringList values = formattedRecordValues(int(record));
        checkRowFieldResult(values, failures, 0);
        return failures;
    };
    hooks.rowsOnPage = [this] { return tableWidget->rowCount(); };
    hooks.changePage = [this, downwards](int page) {
        pageJump(page, downwards ? -2 : -1);
        QCoreApplication::processEvents();
    };
    hooks.progress = [this](qint64 record) {
        statusBar_disPlayMessage(QStringLiteral("正在搜索第%1行,请耐心等待...").arg(record + 1));
        QCoreApplication::processEvents();
        return !forceStopTask;
    };

    const RequiredSearch::Result result = RequiredSearch::run(start, hooks);
    if (result.status == RequiredSearch::Result::Stopped) {
        // The window is closing: leave everything as it is.
        qDebug() << "强制立即终止任务";
        return;
    }
    if (result.status == RequiredSearch::Result::Found) {
        tableWidget->setCurrentCell(result.row, result.column);
        tableWidget->setFocus(Qt::OtherFocusReason);
    }
    ui->actionprefieldcheck->setEnabled(true);
    ui->actionnextfieldcheck->setEnabled(true);
    busy.end();
    if (result.status == RequiredSearch::Result::Found) {
        reCalculateTableBeginAndEnd();
        on_tableWidget_itemSelectionChanged();
        const int record = recordIndexOfTableRow(result.row);
        statusBar_disPlayMessage(QStringLiteral("在第%1行\"%2\"查找到必填字段缺失...")
                                     .arg(record + 1)
                                     .arg(headerText(tableWidget, result.column)));
        return;
    }
    // No wrap-around: the table stays on the page where the walk ended.
    on_tableWidget_itemSelectionChanged();
    statusBar_disPlayMessage(downwards ? QStringLiteral("再往下没有命中必填缺失的单元格了...")
                                       : QStringLiteral("再往上没有命中必填缺失的单元格了..."));
}

// ---------------------------------------------------------------------------
// Invisible characters
// ---------------------------------------------------------------------------

void MainWindow::on_actioninvisibleCharactersCheck1_triggered()
{
    invisibleCharactersCheckUp(0);
}

void MainWindow::on_actioninvisibleCharactersCheck2_triggered()
{
    invisibleCharactersCheckDown(0);
}

void MainWindow::on_actionactionasciiCharactersCheck1_triggered()
{
    invisibleCharactersCheckUp(1);
}

void MainWindow::on_actionactionasciiCharactersCheck2_triggered()
{
    invisibleCharactersCheckDown(1);
}

bool MainWindow::invisibleCharactersCheck(QString text)
{
    return InvisibleChars::contains(text, InvisibleChars::InvisibleOnly);
}

void MainWindow::invisibleCharactersCheckUp(int mode)
{
    searchInvisibleCharacters(false, mode);
}

void MainWindow::invisibleCharactersCheckDown(int mode)
{
    searchInvisibleCharacters(true, mode);
}

void MainWindow::searchInvisibleCharacters(bool downwards, int mode)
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
    const bool withAscii = mode == InvisibleChars::WithAscii;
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

    InvisibleChars::Start start;
    start.downwards = downwards;
    start.mode = withAscii ? InvisibleChars::WithAscii : InvisibleChars::InvisibleOnly;
    start.page = currentPage;
    start.row = qBound(0, currentTableRow, qMax(0, rows - 1));
    start.column = qBound(0, currentTableColumn, qMax(0, columns - 1));
    start.pageCount = pageCount;
    start.pageRowSize = pageRowSize;
    start.columnCount = columns;

    // The entry of the zero-width class for this direction is disabled in both modes.
    QAction *action = downwards ? ui->actioninvisibleCharactersCheck2 : ui->actioninvisibleCharactersCheck1;
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor, QStringLiteral("正在搜索,请稍后再操作..."));
    action->setEnabled(false);
    QCoreApplication::processEvents();

    InvisibleChars::Hooks hooks;
    hooks.decode = [this](qint64 record) { return formattedRecordValues(int(record)); };
    hooks.rowsOnPage = [this] { return tableWidget->rowCount(); };
    hooks.changePage = [this, downwards](int page) { pageJump(page, downwards ? -2 : -1); };
    hooks.progress = [this](qint64 record) {
        statusBar_disPlayMessage(QStringLiteral("正在搜索第%1行,请耐心等待...").arg(record + 1));
        QCoreApplication::processEvents();
        return !forceStopTask;
    };

    const InvisibleChars::Result result = InvisibleChars::run(start, hooks);
    if (result.status == InvisibleChars::Result::Stopped) {
        // The window is closing: leave everything as it is.
        qDebug() << "强制立即终止任务";
        return;
    }
    if (result.status == InvisibleChars::Result::Found) {
        tableWidget->setCurrentCell(result.row, result.column);
        tableWidget->setFocus(Qt::OtherFocusReason);
        action->setEnabled(true);
        busy.end();
        reCalculateTableBeginAndEnd();
        on_tableWidget_itemSelectionChanged();
        const int record = recordIndexOfTableRow(result.row);
        const QString header = headerText(tableWidget, result.column);
        QString message;
        if (downwards)
            message = withAscii ? QStringLiteral("在第%1行\"%2\"搜索到不可见字符(含空格和制表符等ASCII码),在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...")
                                : QStringLiteral("在第%1行\"%2\"搜索到不可见字符,在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...");
        else
            message = withAscii ? QStringLiteral("第%1行\"%2\"有不可见字符(含空格和制表符等ASCII码),右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...")
                                : QStringLiteral("第%1行\"%2\"有不可见字符,右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...");
        statusBar_disPlayMessage(message.arg(record + 1).arg(header));
        return;
    }

    // Nothing up to the edge of the file. The cell is moved while the busy flag
    // still holds, so the selection information is refreshed once, below.
    action->setEnabled(true);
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
    busy.end();
    tableWidget->setFocus(Qt::OtherFocusReason);
    on_tableWidget_itemSelectionChanged();
    if (downwards)
        statusBar_disPlayMessage(withAscii ? QStringLiteral("再往下没有不可见字符(含空格和制表符等ASCII码)了,请向上搜索...")
                                           : QStringLiteral("再往下没有不可见字符了,请向上搜索..."));
    else
        statusBar_disPlayMessage(withAscii ? QStringLiteral("再往上没有不可见字符(含空格和制表符等ASCII码)了,请向下搜索...")
                                           : QStringLiteral("再往上没有不可见字符了,请向下搜索..."));
}
