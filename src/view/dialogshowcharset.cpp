/*
 * Builds and runs the dialog that lists each character of a value in a read-only five-column
 * table: the character, its byte count, its bytes in hexadecimal, its Unicode code point and a
 * note. The caller's rows are copied into table items during construction and are not read again.
 * A context menu on the table and two window shortcuts lead to the same pair of slots. One slot
 * copies the selection and the other saves a screenshot, and both use the shared ViewingWindow
 * helpers.
 */
#include "view/dialogshowcharset.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>

#include "frame/formframe.h"
#include "view/dialogshowtablerow.h"

struct DialogShowCharsetForm
{
    QGridLayout *gridLayout = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogShowCharset").size(800, 606).minimum(500, 200).maximum(9999999, 9999999).icon();
        gridLayout = new QGridLayout(dialog);
        gridLayout->setContentsMargins(5, 5, 5, 5);
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        gridLayout->addWidget(tableWidget, 0, 0);
    }
};

DialogShowCharset::DialogShowCharset(QList<QStringList> *rows, QString encodingName, QWidget *parent)
    : QDialog(parent), ui(new DialogShowCharsetForm)
{
    // setUpViewTable needs the form's table, so it has to follow setupUi; it also gives the table
    // a custom context menu, which the context-menu slot depends on.
    ui->setupUi(this);
    tableWidget = ui->tableWidget;
    ViewingWindow::setUpViewTable(this, tableWidget);

    // A null rows pointer gives a table with headers only, and row.value(c) fills the missing
    // cells of a short row with empty text.
    const int count = rows ? rows->size() : 0;
    tableWidget->setColumnCount(5);
    tableWidget->setRowCount(count);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("字符"), QStringLiteral("占用字节"),
                                            QStringLiteral("十六进制%1").arg(encodingName),
                                            QStringLiteral("十六进制Unicode"), QStringLiteral("特殊字符说明")});

    tableContextMenu = new QMenu(tableWidget);
    actionCopy = new QAction(QStringLiteral("复制"), this);
    actionSaveScreen = new QAction(QStringLiteral("对当前窗口进行截图保存(Ctrl+Alt+R)"), this);
    connect(actionCopy, &QAction::triggered, this, &DialogShowCharset::copyToClipboard);
    connect(actionSaveScreen, &QAction::triggered, this, &DialogShowCharset::saveScreen);
    tableContextMenu->addAction(actionCopy);
    tableContextMenu->addAction(actionSaveScreen);
    auto *saveShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")), this);
    connect(saveShortcut, &QShortcut::activated, this, &DialogShowCharset::saveScreen);
    auto *copyShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+C")), this);
    connect(copyShortcut, &QShortcut::activated, this, &DialogShowCharset::copyToClipboard);

    for (int r = 0; r < count; ++r) {
        const QStringList &row = rows->at(r);
        for (int c = 0; c < 5; ++c)
            tableWidget->setItem(r, c, new QTableWidgetItem(row.value(c)));
    }
    // Fitting columns to their contents is skipped for an empty table, so the header labels keep
    // their default widths.
    if (count > 0)
        tableWidget->resizeColumnsToContents();

    // Links on_tableWidget_customContextMenuRequested to the table through its object name
    // "tableWidget", so it has to run after setupUi has named the table.
    QMetaObject::connectSlotsByName(this);
}

DialogShowCharset::~DialogShowCharset()
{
    delete ui;
}

void DialogShowCharset::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    contextMenuPos = pos;
    // rowAt gives -1 below the last row, so the menu only opens over a row; contextMenuPos is
    // stored even when no menu is shown.
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowCharset::copyToClipboard()
{
    ViewingWindow::copySelection(tableWidget, this);
}

void DialogShowCharset::saveScreen()
{
    ViewingWindow::savePixmap(grab(), this);
}
