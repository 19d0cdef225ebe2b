#include "checks/dialogshowprimarycheck.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>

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

struct Ui_DialogShowPrimaryCheck
{
    QGridLayout *gridLayout = nullptr;
    QGridLayout *searchBar = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *pushButton = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogShowPrimaryCheck"));
        dialog->resize(800, 480);
        dialog->setMinimumSize(200, 200);
        dialog->setWindowIcon(QIcon(QStringLiteral(":/res/icon.ico")));
        dialog->setWindowTitle(QStringLiteral("查看表格行记录"));

        gridLayout = new QGridLayout(dialog);
        gridLayout->setSpacing(3);
        gridLayout->setContentsMargins(5, 5, 5, 5);
        searchBar = new QGridLayout();
        searchBar->setContentsMargins(0, 0, 0, 0);
        lineEdit = new QLineEdit(dialog);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        pushButton = new QPushButton(QStringLiteral("搜索"), dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setMaximumHeight(32);
        pushButton->setFocusPolicy(Qt::NoFocus);
        searchBar->addWidget(lineEdit, 0, 0);
        searchBar->addWidget(pushButton, 0, 1);
        gridLayout->addLayout(searchBar, 0, 0);
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        gridLayout->addWidget(tableWidget, 1, 0);
    }
};

DialogShowPrimaryCheck::DialogShowPrimaryCheck(QList<primaryItem> *conflicts, QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogShowPrimaryCheck)
{
    ui->setupUi(this);
    tableWidget = ui->tableWidget;
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);

    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setWordWrap(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(22);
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
    tableWidget->setUpdatesEnabled(false);
    tableWidget->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const primaryItem &item = conflicts->at(r);
        tableWidget->setItem(r, kKeyColumn, new QTableWidgetItem(item.key));
        tableWidget->setItem(r, kRowColumn, new QTableWidgetItem(QString::number(qint64(item.row) + 1)));
        tableWidget->setItem(r, kConflictColumn, new QTableWidgetItem(QString::number(qint64(item.conflictRow) + 1)));
        if (item.key.size() > wrapLength)
            longRows.append(r);
    }
    tableWidget->setUpdatesEnabled(true);

    tableContextMenu = new QMenu(tableWidget);
    auto action = [this](const QString &text, void (DialogShowPrimaryCheck::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actionGoToLine = action(QStringLiteral("跳转到冲突行"), &DialogShowPrimaryCheck::goToLine);
    actionGoToLine2 = action(QStringLiteral("跳转到被冲突行"), &DialogShowPrimaryCheck::goToLine2);
    actionCompare = action(QStringLiteral("对冲突行和被冲突行进行数据比对"), &DialogShowPrimaryCheck::comPare);
    actionCopy = action(QStringLiteral("复制"), &DialogShowPrimaryCheck::copyToClipboard);
    actionSaveScreen = action(QStringLiteral("对表格进行截图保存(Ctrl+Shift+R)"), &DialogShowPrimaryCheck::saveScreen);
    actionSaveScreen2 = action(QStringLiteral("对表格滚动截全图保存(Ctrl+Shift+4)"), &DialogShowPrimaryCheck::saveScreen2);
    actionSaveScreenToClipboard =
        action(QStringLiteral("对表格进行截图到剪切板(Ctrl+Shift+C)"), &DialogShowPrimaryCheck::saveScreen2ToClipboard);
    actionSaveScreen2ToClipboard = action(QStringLiteral("对表格滚动截全图到剪切板(Ctrl+Shift+D)"),
                                          &DialogShowPrimaryCheck::saveScreen2ToClipboard2);
    actionMagnify = action(QStringLiteral("放大镜"), &DialogShowPrimaryCheck::showMagnify);

    auto shortcut = [this](const char *keys, void (DialogShowPrimaryCheck::*slot)()) {
        auto *s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut("Ctrl+C", &DialogShowPrimaryCheck::copyToClipboard);
    shortcut("Ctrl+Shift+R", &DialogShowPrimaryCheck::saveScreen);
    shortcut("Ctrl+Shift+4", &DialogShowPrimaryCheck::saveScreen2);
    shortcut("Ctrl+Shift+C", &DialogShowPrimaryCheck::saveScreen2ToClipboard);
    shortcut("Ctrl+Shift+D", &DialogShowPrimaryCheck::saveScreen2ToClipboard2);

    QMetaObject::connectSlotsByName(this);

    ready = true;
    resizeTimer = new QTimer(this);
    connect(resizeTimer, &QTimer::timeout, this, &DialogShowPrimaryCheck::resizeHeight);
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
    if (ranges.size() != 1 || ranges.first().rowCount() != 1)
        return -1;
    return ranges.first().topRow();
}

bool DialogShowPrimaryCheck::singleCellSelected() const
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    return ranges.size() == 1 && ranges.first().rowCount() == 1 && ranges.first().columnCount() == 1;
}

bool DialogShowPrimaryCheck::recordNumberAt(int row, int column, int *number) const
{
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
    tableContextMenu->addAction(actionCopy);
    if (selectedSingleRow() >= 0) {
        tableContextMenu->addAction(actionGoToLine);
        tableContextMenu->addAction(actionGoToLine2);
        tableContextMenu->addAction(actionCompare);
        if (singleCellSelected())
            tableContextMenu->addAction(actionMagnify);
    }
    const bool wholeTable = tableWidget->rowCount() < kWholeScreenshotRows;
    tableContextMenu->addAction(actionSaveScreen);
    if (wholeTable)
        tableContextMenu->addAction(actionSaveScreen2);
    tableContextMenu->addAction(actionSaveScreenToClipboard);
    if (wholeTable)
        tableContextMenu->addAction(actionSaveScreen2ToClipboard);
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowPrimaryCheck::on_tableWidget_itemSelectionChanged()
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    if (ranges.size() != 1 || ranges.first().rowCount() != 1 || ranges.first().columnCount() != 1)
        return;
    const int row = ranges.first().topRow();
    const int column = ranges.first().leftColumn();
    if (row == tableWidget->rowCount() - 1 && column == kColumns - 1) {
        searchRow = 0;
        searchColumn = 0;
    } else {
        // A column beyond the last one starts the next search at the next row.
        searchRow = row;
        searchColumn = column + 1;
    }
}

void DialogShowPrimaryCheck::on_pushButton_clicked()
{
    const QString needle = ui->lineEdit->text();
    if (needle.isEmpty())
        return;
    const int cells = tableWidget->rowCount() * kColumns;
    int start = searchRow * kColumns + searchColumn;
    if (start < 0 || start >= cells)
        start = 0;
    // From the start cell to the end of the table, then from its first cell up to
    // the start cell.
    for (int step = 0; step < cells; ++step) {
        const int index = (start + step) % cells;
        const int r = index / kColumns;
        const int c = index % kColumns;
        if (c >= kSearchedColumns)
            continue;
        const QTableWidgetItem *item = tableWidget->item(r, c);
        if (item && item->text().contains(needle, Qt::CaseInsensitive)) {
            tableWidget->setCurrentCell(r, c);
            tableWidget->setFocus();
            // The cell may have been selected already (no change signal): the next
            // search starts after it either way.
            on_tableWidget_itemSelectionChanged();
            return;
        }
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
    auto *dialog = new DialogMagnify(item ? item->text() : QString(), this);
    dialog->setWindowTitle(QStringLiteral("数据放大镜"));
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DialogShowPrimaryCheck::copyToClipboard()
{
    ViewingWindow::copySelection(tableWidget, this);
}

QPixmap DialogShowPrimaryCheck::tablePixmap(int mode)
{
    return ViewingWindow::renderTable(tableWidget, mode == 2 || mode == 4, false);
}

void DialogShowPrimaryCheck::SscreenShoot(int mode)
{
    ViewingWindow::deliverScreenshot(tablePixmap(mode), mode, this);
}

void DialogShowPrimaryCheck::saveScreen()
{
    SscreenShoot(1);
}

void DialogShowPrimaryCheck::saveScreen2()
{
    SscreenShoot(2);
}

void DialogShowPrimaryCheck::saveScreen2ToClipboard()
{
    SscreenShoot(3);
}

void DialogShowPrimaryCheck::saveScreen2ToClipboard2()
{
    SscreenShoot(4);
}
