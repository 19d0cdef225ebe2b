/*
 * Shows a field analysis as label/value rows in a single-selection, word-wrapping two-column
 * table. It has its own copy action and window screenshot rather than the ResultTableWindow
 * commands. Raw and parsed value rows get brackets around the value. The context-menu position is
 * remembered, and both the Copy action and Ctrl+C copy the cell under the last right-click. Row
 * heights are fitted by a one-shot timer after construction and again on every later resize.
 */
#include "checks/dialogshowtablefieldcheck.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>

#include "checks/fieldanalysis.h"
#include "frame/formframe.h"
#include "frame/msgtoast.h"
#include "view/dialogshowtablerow.h"

struct DialogShowTableFieldCheckForm
{
    QGridLayout *gridLayout = nullptr;
    QTableWidget *tableWidget = nullptr;
    QGridLayout *topBar = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogShowTableFieldCheck").size(800, 400).minimum(600, 400).icon()
            .title("字段合法分析");

        gridLayout = new QGridLayout(dialog);
        gridLayout->setSpacing(3);
        gridLayout->setContentsMargins(5, 5, 5, 5);
        // The top bar is an empty grid with no margins at row 0, so the table sits in row 1
        // beneath it.
        topBar = new QGridLayout();
        topBar->setContentsMargins(0, 0, 0, 0);
        gridLayout->addLayout(topBar, 0, 0);
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        gridLayout->addWidget(tableWidget, 1, 0);
    }
};

DialogShowTableFieldCheck::DialogShowTableFieldCheck(QList<QStringList> *rows, QWidget *parent)
    : QDialog(parent), ui(new DialogShowTableFieldCheckForm)
{
    ui->setupUi(this);
    // Later methods use this cached pointer rather than going through ui.
    tableWidget = ui->tableWidget;
    ViewingWindow::setUpViewTable(this, tableWidget);

    const int count = rows ? rows->size() : 0;
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setWordWrap(true);
    tableWidget->setColumnCount(2);
    tableWidget->setRowCount(count);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("列描述"), QStringLiteral("列内容")});
    QHeaderView *header = tableWidget->horizontalHeader();
    // The label column takes the width of its contents, and the value column stretches over the
    // rest.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);

    const QString rawLabel = QString::fromUtf8(FieldAnalysis::kRawValueLabel);
    const QString parsedLabel = QString::fromUtf8(FieldAnalysis::kParsedValueLabel);
    for (int r = 0; r < count; ++r) {
        const QStringList &row = rows->at(r);
        QString label = row.value(0);
        QString value = row.value(1);
        // Blanks at either end stay visible inside the brackets.
        if (label == rawLabel || label == parsedLabel) {
            label += QStringLiteral("(不包含括号)");
            value = QLatin1Char('[') + value + QLatin1Char(']');
        }
        tableWidget->setItem(r, 0, new QTableWidgetItem(label));
        tableWidget->setItem(r, 1, new QTableWidgetItem(value));
    }

    // The menu is parented to the table, so it is freed along with it.
    tableContextMenu = new QMenu(tableWidget);
    actionCopy = new QAction(QStringLiteral("复制"), this);
    actionSaveScreen = new QAction(QStringLiteral("对当前窗口进行截图保存(Ctrl+Alt+R)"), this);
    connect(actionCopy, &QAction::triggered, this, &DialogShowTableFieldCheck::copyToClipboard);
    connect(actionSaveScreen, &QAction::triggered, this, &DialogShowTableFieldCheck::saveScreen);

    auto *saveShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")), this);
    // A window-level context keeps both shortcuts active while focus is anywhere in this dialog,
    // including in the table.
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, this, &DialogShowTableFieldCheck::saveScreen);
    auto *copyShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+C")), this);
    copyShortcut->setContext(Qt::WindowShortcut);
    connect(copyShortcut, &QShortcut::activated, this, &DialogShowTableFieldCheck::copyToClipboard);

    QMetaObject::connectSlotsByName(this);

    ready = true;
    rowHeightTimer = new QTimer(this);
    connect(rowHeightTimer, &QTimer::timeout, this, &DialogShowTableFieldCheck::resizeHeight);
    rowHeightTimer->start(1);
}

DialogShowTableFieldCheck::~DialogShowTableFieldCheck()
{
    delete ui;
}

void DialogShowTableFieldCheck::resizeHeight()
{
    tableWidget->resizeRowsToContents();
    if (rowHeightTimer)
        rowHeightTimer->stop();
}

void DialogShowTableFieldCheck::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (ready)
        tableWidget->resizeRowsToContents();
}

void DialogShowTableFieldCheck::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The position is stored before the row check. It is in the table viewport's coordinates,
    // which is what itemAt expects in copyToClipboard.
    contextMenuPos = pos;
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    // Clearing happens only once the click is known to be on a row; an empty-area click shows no
    // menu.
    tableContextMenu->clear();
    tableContextMenu->addAction(actionCopy);
    tableContextMenu->addAction(actionSaveScreen);
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowTableFieldCheck::copyToClipboard()
{
    const QTableWidgetItem *item = tableWidget->itemAt(contextMenuPos);
    // With no item under the stored point, nothing is copied and no toast appears.
    if (!item)
        return;
    QApplication::clipboard()->setText(item->text(), QClipboard::Clipboard);
    Toast::showMsg(QStringLiteral("已复制数据到剪切板~"), ToastTime::Notice, ToastType::Information, this);
}

void DialogShowTableFieldCheck::saveScreen()
{
    // grab() captures the whole dialog, table included, as the pixmap to save.
    ViewingWindow::savePixmap(grab(), this);
}
