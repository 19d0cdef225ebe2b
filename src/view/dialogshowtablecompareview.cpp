/*
 * Shows several records one per row, side by side, and lets the user jump between columns whose
 * values differ. During construction RowCompare::buildGrid turns the titles, types and record map
 * into the cell texts, the numeric columns and the differing columns. Only the list of differing
 * columns is kept afterwards. The current-cell slot records the row and column that the two jump
 * buttons start from, and it also sets the position where the title search begins. All three
 * buttons move through moveToColumn, which keeps the current row. Copy and screenshot reach the
 * shared ViewingWindow helpers from a context menu and from window shortcuts.
 */
#include "view/dialogshowtablecompareview.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QWidget>

#include "frame/formframe.h"
#include "view/dialogshowtablerow.h"
#include "view/rowcompare.h"

struct DialogShowTableCompareViewForm
{
    QGridLayout *gridLayout = nullptr;
    QWidget *bar = nullptr;
    QGridLayout *barLayout = nullptr;
    QLineEdit *lineEdit = nullptr;
    QFrame *frame = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogShowTableCompareView").size(800, 480).minimum(800, 200).fontFamily("Microsoft YaHei")
            .icon().title("查看表格行记录");
        dialog->setModal(false);

        gridLayout = new QGridLayout(dialog);
        gridLayout->setSpacing(3);
        gridLayout->setContentsMargins(5, 5, 5, 5);
        bar = new QWidget(dialog);
        bar->setFocusPolicy(Qt::NoFocus);
        barLayout = new QGridLayout(bar);
        barLayout->setHorizontalSpacing(2);
        barLayout->setVerticalSpacing(0);
        barLayout->setContentsMargins(0, 0, 0, 0);
        lineEdit = new QLineEdit(bar);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        frame = new QFrame(bar);
        frame->setFixedSize(280, 28);
        // The buttons are placed by absolute geometry inside the fixed 280 by 28 frame rather than
        // by a layout: x positions 0, 80 and 180 with widths 81, 100 and 98 fill it. With NoFocus,
        // clicking a button leaves focus where it was.
        auto button = [this](const char *name, const char *text, int x, int width) {
            auto *b = new QPushButton(QString::fromUtf8(text), frame);
            b->setObjectName(QString::fromLatin1(name));
            b->setGeometry(x, 0, width, 25);
            b->setFocusPolicy(Qt::NoFocus);
            return b;
        };
        pushButton = button("pushButton", "列跳转", 0, 81);
        pushButton_2 = button("pushButton_2", "上一处不同", 80, 100);
        pushButton_3 = button("pushButton_3", "下一处不同", 180, 98);
        // Enter in the box jumps as "列跳转" does.
        QObject::connect(lineEdit, &QLineEdit::returnPressed, pushButton, &QPushButton::click);
        barLayout->addWidget(lineEdit, 0, 0);
        barLayout->addWidget(frame, 0, 1);
        gridLayout->addWidget(bar, 0, 0);
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        gridLayout->addWidget(tableWidget, 1, 0);
    }
};

DialogShowTableCompareView::DialogShowTableCompareView(QStringList titles, QStringList types,
                                                       QMap<int, QStringList> *rows, QWidget *parent)
    : QDialog(parent), ui(new DialogShowTableCompareViewForm)
{
    ui->setupUi(this);
    tableWidget = ui->tableWidget;
    ViewingWindow::setUpViewTable(this, tableWidget);
    highlight = QColor(241, 226, 173);

    // A null rows pointer is treated as an empty map; the differing columns are copied out because
    // the two jump buttons need them after the grid is gone.
    const RowCompare::Grid grid = RowCompare::buildGrid(titles, types, rows ? *rows : QMap<int, QStringList>());
    diffColumns = grid.differingColumns;

    // The column count comes from the titles and the row count from the grid, so a line of the
    // grid longer than titles would place items past the last column.
    tableWidget->setColumnCount(titles.size());
    tableWidget->setRowCount(grid.cells.size());
    tableWidget->setHorizontalHeaderLabels(titles);

    tableContextMenu = new QMenu(tableWidget);
    actionCopy = new QAction(QStringLiteral("复制"), this);
    actionSaveScreen = new QAction(QStringLiteral("对当前窗口进行截图保存(Ctrl+Alt+R)"), this);
    connect(actionCopy, &QAction::triggered, this, &DialogShowTableCompareView::copyToClipboard);
    connect(actionSaveScreen, &QAction::triggered, this, &DialogShowTableCompareView::saveScreen);
    tableContextMenu->addAction(actionCopy);
    tableContextMenu->addAction(actionSaveScreen);
    auto *saveShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")), this);
    connect(saveShortcut, &QShortcut::activated, this, &DialogShowTableCompareView::saveScreen);
    auto *copyShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+C")), this);
    connect(copyShortcut, &QShortcut::activated, this, &DialogShowTableCompareView::copyToClipboard);

    const QBrush brush(highlight);
    for (int r = 0; r < grid.cells.size(); ++r) {
        const QStringList &line = grid.cells.at(r);
        for (int c = 0; c < line.size(); ++c) {
            auto *item = new QTableWidgetItem(line.at(c));
            // Column 0 holds the record number, so it is never right-aligned or highlighted,
            // whatever the grid reports for it.
            if (c > 0 && grid.numericColumns.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // With a single row there is nothing to compare against, so no cell is highlighted
            // even for a column listed as differing.
            if (c > 0 && grid.cells.size() > 1 && grid.isDiffering(c))
                item->setBackground(brush);
            tableWidget->setItem(r, c, item);
        }
    }
    tableWidget->resizeColumnsToContents();

    QMetaObject::connectSlotsByName(this);
}

DialogShowTableCompareView::~DialogShowTableCompareView()
{
    delete ui;
}

void DialogShowTableCompareView::setSearchText(const QString &text)
{
    ui->lineEdit->setText(text);
}

// The jump buttons and the title search all begin from the cell made current here. Clicking a cell
// in column 3 makes the next search start with column 4.
void DialogShowTableCompareView::on_tableWidget_currentCellChanged(int row, int column, int, int)
{
    currentRow = row;
    currentColumn = column;
    columnSearchPosition = column;
}

void DialogShowTableCompareView::moveToColumn(int column)
{
    // currentRow is -1 when the table has no current cell; qMax keeps the jump on row 0 in that
    // case.
    tableWidget->setCurrentCell(qMax(0, currentRow), column);
    tableWidget->setFocus();
}

void DialogShowTableCompareView::on_pushButton_2_clicked()
{
    if (diffColumns.isEmpty())
        return;
    // Scans leftwards from the column before the current one. With differing columns {2, 5} and
    // current column 7 it lands on 5; from column 2 or any column left of it, nothing happens.
    for (int c = currentColumn - 1; c >= 0; --c) {
        if (diffColumns.contains(c)) {
            moveToColumn(c);
            return;
        }
    }
}

void DialogShowTableCompareView::on_pushButton_3_clicked()
{
    const int columns = tableWidget->columnCount();
    // A current column of -1, which is how Qt reports that no cell is current, stops the forward
    // scan here; the backward scan simply finds nothing in that case.
    if (diffColumns.isEmpty() || currentColumn < 0 || currentColumn >= columns)
        return;
    for (int c = currentColumn + 1; c < columns; ++c) {
        if (diffColumns.contains(c)) {
            moveToColumn(c);
            return;
        }
    }
}

void DialogShowTableCompareView::on_pushButton_clicked()
{
    const QString needle = ui->lineEdit->text();
    const int columns = tableWidget->columnCount();
    if (needle.isEmpty() || columns == 0 || tableWidget->rowCount() == 0)
        return;
    int position = columnSearchPosition;
    // An out-of-range position becomes the last column, so the wrap-around below starts at column
    // 0.
    if (position < 0 || position >= columns)
        position = columns - 1;
    // From the column after the search position round to the position itself.
    for (int step = 1; step <= columns; ++step) {
        // With 5 columns and position 3 the columns are tried in the order 4, 0, 1, 2, 3, so a
        // title matched at the current position is found again only after all the others.
        const int c = (position + step) % columns;
        const QTableWidgetItem *header = tableWidget->horizontalHeaderItem(c);
        if (header && header->text().contains(needle, Qt::CaseInsensitive)) {
            moveToColumn(c);
            // Moving the current cell already updates the position through the cell-changed
            // signal; setting it here as well covers a match on the cell that was already current.
            columnSearchPosition = c;
            return;
        }
    }
}

void DialogShowTableCompareView::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    contextMenuPos = pos;
    // The menu only opens over an existing row, because rowAt returns -1 below the last one.
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowTableCompareView::copyToClipboard()
{
    ViewingWindow::copySelection(tableWidget, this);
}

void DialogShowTableCompareView::saveScreen()
{
    ViewingWindow::savePixmap(grab(), this);
}
