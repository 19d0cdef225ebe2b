/*
 * Shows primary-key conflicts in a three-column searchable table built on ResultTableWindow and
 * the shared SearchableTableForm, and turns menu choices into requests to the main window. Record
 * numbers are written into the cells as 1-based text, and jump and compare read them back from the
 * one selected row. A search cursor (searchRow, searchColumn) follows the selection. Keys longer
 * than wrapLength are listed in longRows, so only those rows are fitted to their contents.
 */
#include "checks/dialogshowprimarycheck.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "frame/formframe.h"
#include "frame/msgtoast.h"
#include "model/utils.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowtablerow.h"

namespace
{
constexpr int kKeyColumn = 0;
constexpr int kRowColumn = 1;
constexpr int kConflictColumn = 2;
constexpr int kColumns = 3;
// The searched columns: the key and the record number.
constexpr int kSearchedColumns = 2;
// From this many rows on the whole-table screenshots are left out of the menu.
constexpr int kWholeScreenshotRows = 1000;
} // namespace

struct Ui_DialogShowPrimaryCheck : ViewingWindow::SearchableTableForm
{
    void setupUi(QDialog *dialog)
    {
        // The frame properties are set first; the shared form then builds the search box, button
        // and table used by the constructor.
        FormFrame(dialog, "DialogShowPrimaryCheck").size(800, 480).minimum(200, 200).icon().title("查看表格行记录");
        SearchableTableForm::setupUi(dialog);
    }
};

DialogShowPrimaryCheck::DialogShowPrimaryCheck(QList<primaryItem> *conflicts, QWidget *parent)
    : ResultTableWindow(false, parent), ui(new Ui_DialogShowPrimaryCheck)
{
    ui->setupUi(this);
    setUpResultTable(ui->tableWidget);
    tableWidget->setColumnCount(kColumns);
    tableWidget->setHorizontalHeaderLabels(
        {QStringLiteral("主键键值"), QStringLiteral("数据行号"), QStringLiteral("冲突行号")});
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(kKeyColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kRowColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kConflictColumn, QHeaderView::Fixed);
    tableWidget->setColumnWidth(kRowColumn, 80);
    tableWidget->setColumnWidth(kConflictColumn, 80);

    const int count = conflicts ? conflicts->size() : 0;
    // Repainting is off while the rows are filled, so a long conflict list is not redrawn once per
    // cell.
    tableWidget->setUpdatesEnabled(false);
    tableWidget->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const primaryItem &item = conflicts->at(r);
        tableWidget->setItem(r, kKeyColumn, new QTableWidgetItem(item.key));
        // Widening to qint64 before adding 1 keeps the 0-based row from overflowing; row 0 shows
        // as "1".
        tableWidget->setItem(r, kRowColumn, new QTableWidgetItem(QString::number(qint64(item.row) + 1)));
        tableWidget->setItem(r, kConflictColumn, new QTableWidgetItem(QString::number(qint64(item.conflictRow) + 1)));
        // With wrapLength 24, a 30-character key marks its row for fitting, while a 20-character
        // one keeps the default height.
        if (item.key.size() > wrapLength)
            longRows.append(r);
    }
    tableWidget->setUpdatesEnabled(true);

    // Each action is owned by the dialog and wired to the given slot.
    auto action = [this](const QString &text, void (DialogShowPrimaryCheck::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actionGoToLine = action(QStringLiteral("跳转到冲突行"), &DialogShowPrimaryCheck::goToLine);
    actionGoToLine2 = action(QStringLiteral("跳转到被冲突行"), &DialogShowPrimaryCheck::goToLine2);
    actionCompare = action(QStringLiteral("对冲突行和被冲突行进行数据比对"), &DialogShowPrimaryCheck::comPare);
    actionMagnify = action(QStringLiteral("放大镜"), &DialogShowPrimaryCheck::showMagnify);

    QMetaObject::connectSlotsByName(this);

    // ready is set only after longRows is complete, so resizeEvent never fits a partial list.
    ready = true;
    resizeTimer = new QTimer(this);
    connect(resizeTimer, &QTimer::timeout, this, &DialogShowPrimaryCheck::resizeHeight);
    // The first tick fits the long rows once the layout has settled, then resizeHeight stops the
    // timer.
    resizeTimer->start(1);
}

DialogShowPrimaryCheck::~DialogShowPrimaryCheck()
{
    delete ui;
}

QLineEdit *DialogShowPrimaryCheck::searchBox() const
{
    return ui->lineEdit;
}

void DialogShowPrimaryCheck::fitLongRows()
{
    for (const int r : qAsConst(longRows))
        tableWidget->resizeRowToContents(r);
}

void DialogShowPrimaryCheck::resizeHeight()
{
    fitLongRows();
    resizeTimer->stop();
}

void DialogShowPrimaryCheck::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (ready)
        fitLongRows();
}

void DialogShowPrimaryCheck::keyPressEvent(QKeyEvent *event)
{
    // Escape is routed to close() so closeEvent runs and the close is announced.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogShowPrimaryCheck::closeEvent(QCloseEvent *event)
{
    // The main window lets go of this window first; the close then goes ahead and,
    // the window being deleted on close, frees it and its rows.
    if (!closeAnnounced) {
        closeAnnounced = true;
        emit sendSignalsClosePrimaryCheck();
    }
    QDialog::closeEvent(event);
}

int DialogShowPrimaryCheck::selectedSingleRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    // Several ranges, or one range spanning two rows, gives −1; for example, ctrl-clicking two
    // rows disables the row actions.
    if (ranges.size() != 1 || ranges.first().rowCount() != 1)
        return -1;
    return ranges.first().topRow();
}

bool DialogShowPrimaryCheck::recordNumberAt(int row, int column, int *number) const
{
    // A row of −1 gives no item, so the result is 0 and false.
    const QTableWidgetItem *item = row >= 0 ? tableWidget->item(row, column) : nullptr;
    bool ok = false;
    *number = item ? item->text().toInt(&ok) : 0;
    return ok;
}

void DialogShowPrimaryCheck::jumpToRecordOf(int column)
{
    int number = 0;
    if (recordNumberAt(selectedSingleRow(), column, &number))
        emit sendActionFromPrimaryCheckTools(1, number, 0);
}

void DialogShowPrimaryCheck::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    tableContextMenu->clear();
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    tableContextMenu->addAction(commands.copy);
    // Row actions appear only when exactly one row is selected, and the magnifier only when that
    // selection is a single cell.
    if (selectedSingleRow() >= 0) {
        tableContextMenu->addAction(actionGoToLine);
        tableContextMenu->addAction(actionGoToLine2);
        tableContextMenu->addAction(actionCompare);
        if (singleCellSelected())
            tableContextMenu->addAction(actionMagnify);
    }
    // At 1000 rows or more the whole-table screenshots are left out; 999 rows still offers them.
    const bool wholeTable = tableWidget->rowCount() < kWholeScreenshotRows;
    tableContextMenu->addAction(commands.saveScreen);
    if (wholeTable)
        tableContextMenu->addAction(commands.saveScreen2);
    tableContextMenu->addAction(commands.saveScreenToClipboard);
    if (wholeTable)
        tableContextMenu->addAction(commands.saveScreen2ToClipboard);
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowPrimaryCheck::on_tableWidget_itemSelectionChanged()
{
    if (!singleCellSelected())
        return;
    const QTableWidgetSelectionRange range = tableWidget->selectedRanges().first();
    const int row = range.topRow();
    const int column = range.leftColumn();
    // The bottom-right cell sends the next search back to the first cell.
    if (row == tableWidget->rowCount() - 1 && column == kColumns - 1) {
        searchRow = 0;
        searchColumn = 0;
    } else {
        // A column beyond the last one starts the next search at the next row.
        searchRow = row;
        // Selecting row 4, column 0 makes the next search begin at row 4, column 1.
        searchColumn = column + 1;
    }
}

void DialogShowPrimaryCheck::on_pushButton_clicked()
{
    const QString needle = ui->lineEdit->text();
    // An empty search box does nothing, not even show a message.
    if (needle.isEmpty())
        return;
    // Only the first kSearchedColumns columns, the key and the record number, are searched; the
    // conflict column is never matched.
    if (QTableWidgetItem *item = ViewingWindow::findText(tableWidget, searchRow, searchColumn, needle, kSearchedColumns)) {
        tableWidget->setCurrentCell(item->row(), item->column());
        tableWidget->setFocus();
        // The cell may have been selected already (no change signal): the next
        // search starts after it either way.
        on_tableWidget_itemSelectionChanged();
        return;
    }
    Toast::showMsg(QStringLiteral("搜索了一圈,没找到你要搜索的内容..."), ToastTime::Notice, ToastType::Information,
                   this);
}

void DialogShowPrimaryCheck::goToLine()
{
    jumpToRecordOf(kRowColumn);
}

void DialogShowPrimaryCheck::goToLine2()
{
    jumpToRecordOf(kConflictColumn);
}

void DialogShowPrimaryCheck::comPare()
{
    const int row = selectedSingleRow();
    int number = 0;
    int conflict = 0;
    if (recordNumberAt(row, kRowColumn, &number)) {
        // The result of this read is not checked: an unreadable conflict cell leaves it 0, and the
        // compare request still goes out.
        recordNumberAt(row, kConflictColumn, &conflict);
        emit sendActionFromPrimaryCheckTools(2, number, conflict);
    }
}

void DialogShowPrimaryCheck::announceJump()
{
    Toast::showMsg(QStringLiteral("已跳转,请到主窗口查看数据~"), ToastTime::Notice, ToastType::Information, this);
}

void DialogShowPrimaryCheck::showMagnify()
{
    if (!singleCellSelected())
        return;
    const QTableWidgetSelectionRange range = tableWidget->selectedRanges().first();
    const QTableWidgetItem *item = tableWidget->item(range.topRow(), range.leftColumn());
    // The magnifier is parented to this window and shown non-modal; a missing item gives it empty
    // text.
    ViewingWindow::showNonModal(new DialogMagnify(item ? item->text() : QString(), this), QStringLiteral("数据放大镜"));
}
