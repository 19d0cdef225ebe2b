/*
 * Shows rule pairs in a two-column table inside a ResultTableWindow, reusing its table setup,
 * context menu and commands. The constructor copies the first two strings of each pair into the
 * table. It then starts a 1 ms timer whose first tick fits the row heights once and stops it.
 * Later resize events refit the rows, and the tableFilled flag keeps them from doing so before the
 * rows exist.
 */
#include "checks/dialogshowfieldchecklist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>

#include "frame/formframe.h"
#include "frame/msgtoast.h"
#include "model/utils.h"
#include "view/dialogshowtablerow.h"

void DialogShowFieldCheckListForm::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogShowFieldCheckList").size(800, 400).minimum(800, 400).icon().title("字段必填检查列表");
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(5, 5, 5, 5);
    tableWidget = new QTableWidget(dialog);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    gridLayout->addWidget(tableWidget, 0, 0);
}

DialogShowFieldCheckList::DialogShowFieldCheckList(QList<QStringList> *rules, QWidget *parent)
    : ResultTableWindow(false, parent), ui(new DialogShowFieldCheckListForm)
{
    ui->setupUi(this);
    resizeTimer = new QTimer(this);
    setUpResultTable(ui->tableWidget);

    // A null rules pointer gives an empty table instead of a dereference.
    const int count = rules ? rules->size() : 0;
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("条件描述"), QStringLiteral("必填字段")});
    tableWidget->setColumnWidth(0, 300);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const QStringList &pair = rules->at(r);
        // value() returns an empty string for a missing element, so a pair with fewer than two
        // strings still fills both cells.
        tableWidget->setItem(r, 0, new QTableWidgetItem(pair.value(0)));
        tableWidget->setItem(r, 1, new QTableWidgetItem(pair.value(1)));
    }

    QMetaObject::connectSlotsByName(this);

    tableFilled = true;
    connect(resizeTimer, &QTimer::timeout, this, &DialogShowFieldCheckList::resizeHeight);
    // The timer fires once control returns to the event loop, when column widths are known, so
    // wrapped texts get their real heights.
    resizeTimer->start(1);
}

DialogShowFieldCheckList::~DialogShowFieldCheckList()
{
    delete ui;
}

void DialogShowFieldCheckList::resizeHeight()
{
    tableWidget->resizeRowsToContents();
    resizeTimer->stop();
}

void DialogShowFieldCheckList::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (tableFilled)
        tableWidget->resizeRowsToContents();
}

void DialogShowFieldCheckList::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The menu is emptied first, so a click outside the rows leaves no earlier actions behind.
    tableContextMenu->clear();
    // The menu is not shown for an empty table or for a click below the last row (rowAt gives −1).
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    tableContextMenu->addAction(commands.copy);
    tableContextMenu->addAction(commands.saveScreen);
    tableContextMenu->addAction(commands.saveScreen2);
    tableContextMenu->addAction(commands.saveScreenToClipboard);
    tableContextMenu->addAction(commands.saveScreen2ToClipboard);
    tableContextMenu->popup(QCursor::pos());
}
