/*
 * Holds the helpers that every viewing window shares and two classes built on them. The helpers
 * cover copying a table's single selected range, rendering a table to a pixmap, saving a
 * screenshot as PNG or putting it on the clipboard, a wrap-around text search, and the standard
 * search form and window setup. ResultTableWindow takes over a form's table, connects the copy and
 * screenshot commands to its slots and maps each screenshot slot to a mode number. renderTable and
 * deliverScreenshot turn that mode into a picture and send it on. DialogShowTableRow is a
 * searchable, non-modal view of one record. It fits its row heights once the event loop has run
 * and again on each resize, and it can open a magnifier for a single cell.
 */
#include "view/dialogshowtablerow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>

#include "frame/formframe.h"
#include "frame/modalrunner.h"
#include "frame/msgtoast.h"
#include "frame/screenshotfile.h"
#include "model/replacedfile.h"
#include "model/utils.h"
#include "view/dialogmagnify.h"

namespace ViewingWindow
{
// Rows and columns are walked in order inside the one range; a 2 by 2 block holding a, b, c, d
// yields "a\tb\r\nc\td". The ranges out-parameter may be null when the count is not wanted.
QString selectionText(const QTableWidget *table, int *ranges)
{
    const QList<QTableWidgetSelectionRange> selected = table->selectedRanges();
    if (ranges)
        *ranges = selected.size();
    if (selected.size() != 1)
        return QString();
    const QTableWidgetSelectionRange &range = selected.first();
    QString text;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            if (const QTableWidgetItem *item = table->item(r, c))
                text.append(item->text());
            if (c < range.rightColumn())
                text.append(QLatin1Char('\t'));
        }
        if (r < range.bottomRow())
            text.append(QStringLiteral("\r\n"));
    }
    return text;
}

void copySelection(QTableWidget *table, QWidget *window)
{
    int ranges = 0;
    const QString text = selectionText(table, &ranges);
    // Zero ranges returns quietly. A single range whose cells have no items still copies empty
    // text and shows the success toast.
    if (ranges == 0)
        return;
    if (ranges > 1) {
        Toast::showMsg(QStringLiteral("无法对多重选择区域执行复制！"), ToastTime::Error, ToastType::Error, window);
        return;
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    Toast::showMsg(QStringLiteral("已复制数据到剪切板~"), ToastTime::Notice, ToastType::Information, window);
}

QString savePixmap(const QPixmap &pixmap, QWidget *parent)
{
    const QString filter = QStringLiteral("PNG(*.png)");
    // The dialog opens at the path that ScreenshotFile::proposedPath suggests; an empty result
    // means the user cancelled.
    QString path =
        ModalRunner::getSaveFileName(parent, QStringLiteral("截图另存为"), ScreenshotFile::proposedPath(), filter);
    if (path.isEmpty())
        return QString();
    // The check is case-sensitive, so "shot.PNG" is saved as "shot.PNG.png".
    if (!path.endsWith(QLatin1String(".png")))
        path.append(QStringLiteral(".png"));
    QString accessNote;
    // ScreenshotFile::save returns an empty string on success; otherwise its text is appended to
    // the failure toast.
    const QString failure = ScreenshotFile::save(pixmap.toImage(), path, &accessNote);
    if (failure.isEmpty()) {
        // A picture put in place of a file that could not keep all of its access.
        if (!accessNote.isEmpty())
            Toast::showMsg(QStringLiteral("截图保存在:") + path + ReplacedFile::notice(accessNote), ToastTime::Notice,
                           ToastType::Information, parent);
        return path;
    }
    // Without a word the user would look for a picture that is not there.
    Toast::showMsg(QStringLiteral("截图失败...") + failure, ToastTime::Error, ToastType::Error, parent);
    return QString();
}
QPixmap renderTable(QTableWidget *table, bool whole, bool hideHorizontalBar)
{
    // The scroll bars are switched off before the size is read and the picture is taken, so they
    // are not drawn; afterwards both are set back to as-needed.
    if (hideHorizontalBar)
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize remembered = table->size();
    if (whole) {
        // The full size is the header plus the frame on both sides plus every section. For
        // example, a 30 px vertical header, a 1 px frame and columns of 100 and 200 px give a
        // width of 332.
        int width = table->verticalHeader()->width() + 2 * table->frameWidth();
        for (int c = 0; c < table->columnCount(); ++c)
            width += table->columnWidth(c);
        int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
        for (int r = 0; r < table->rowCount(); ++r)
            height += table->rowHeight(r);
        table->resize(width, height);
    }
    QPixmap pixmap(table->size());
    table->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The table is grown only for the render, then given its remembered size again so the window
    // layout is unchanged.
    if (whole)
        table->resize(remembered);
    if (hideHorizontalBar)
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return pixmap;
}

void deliverScreenshot(const QPixmap &pixmap, int mode, QWidget *window)
{
    // Any mode other than 1 or 2, not only 3 and 4, goes to the clipboard.
    if (mode == 1 || mode == 2) {
        savePixmap(pixmap, window);
        return;
    }
    QApplication::clipboard()->setPixmap(pixmap);
    Toast::showMsg(QStringLiteral("已复制截图到剪切板~"), ToastTime::Notice, ToastType::Information, window);
}

QTableWidgetItem *findText(const QTableWidget *table, int row, int column, const QString &text, int searchedColumns)
{
    const int columns = table->columnCount();
    const int cells = table->rowCount() * columns;
    if (cells <= 0 || text.isEmpty())
        return nullptr;
    // Cells are numbered in reading order, so row 0 and column 4 of a 4-column table gives index
    // 4, which is row 1 column 0. A negative or too-large start falls back to the first cell.
    int start = row * columns + column;
    if (start < 0 || start >= cells)
        start = 0;
    for (int step = 0; step < cells; ++step) {
        // With 3 rows and 4 columns there are 12 cells, and a start at 11 goes on to 0, 1, ... up
        // to 10. Columns at or past searchedColumns are skipped but still count as steps.
        const int index = (start + step) % cells;
        const int c = index % columns;
        if (c >= searchedColumns)
            continue;
        QTableWidgetItem *item = table->item(index / columns, c);
        if (item && item->text().contains(text, Qt::CaseInsensitive))
            return item;
    }
    return nullptr;
}

void SearchableTableForm::setupUi(QDialog *dialog)
{
    // The search bar is a nested layout in row 0 of the dialog grid and the table sits in row 1;
    // the object names match the on_ slots of the windows that use this form.
    gridLayout = new QGridLayout(dialog);
    gridLayout->setSpacing(3);
    gridLayout->setContentsMargins(5, 5, 5, 5);
    searchBar = new QGridLayout();
    searchBar->setHorizontalSpacing(2);
    searchBar->setVerticalSpacing(0);
    searchBar->setContentsMargins(0, 0, 0, 0);
    lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    pushButton = new QPushButton(QStringLiteral("搜索"), dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMaximumHeight(32);
    pushButton->setFocusPolicy(Qt::NoFocus);
    // The button takes no focus, so it is never the dialog's default: Enter in the
    // box runs the search itself.
    QObject::connect(lineEdit, &QLineEdit::returnPressed, pushButton, &QPushButton::click);
    searchBar->addWidget(lineEdit, 0, 0);
    searchBar->addWidget(pushButton, 0, 1);
    gridLayout->addLayout(searchBar, 0, 0);
    tableWidget = new QTableWidget(dialog);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    gridLayout->addWidget(tableWidget, 1, 0);
}

// WA_DeleteOnClose frees the dialog when it is closed, so the caller must not keep or delete the
// pointer. raise and activateWindow bring it in front of its parent.
void showNonModal(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void setUpViewTable(QDialog *window, QTableWidget *table)
{
    // setWindowFlags replaces every flag the window had; it also hides the window, which is why
    // callers show it afterwards.
    window->setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(window, false);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setDefaultSectionSize(22);
}

} // namespace ViewingWindow

// ---------------------------------------------------------------------------
// The ground of the result windows

ResultTableWindow::ResultTableWindow(bool hideHorizontalBar, QWidget *parent)
    : QDialog(parent), hideHorizontalBar(hideHorizontalBar)
{
}

// Must run before the context menu or commands are used, because both tableWidget and
// tableContextMenu are null until it has run. The menu belongs to the table, and the actions and
// shortcuts belong to this window.
void ResultTableWindow::setUpResultTable(QTableWidget *table)
{
    tableWidget = table;
    ViewingWindow::setUpViewTable(this, tableWidget);
    tableWidget->setWordWrap(true);
    tableContextMenu = new QMenu(tableWidget);
    commands = ViewingWindow::addTableCommands(this);
}

void ResultTableWindow::copyToClipboard()
{
    ViewingWindow::copySelection(tableWidget, this);
}

QPixmap ResultTableWindow::tablePixmap(int mode)
{
    // Modes 2 and 4 render the whole table and 1 and 3 only the visible part; hideHorizontalBar
    // comes from the constructor.
    return ViewingWindow::renderTable(tableWidget, mode == 2 || mode == 4, hideHorizontalBar);
}

void ResultTableWindow::SscreenShoot(int mode)
{
    ViewingWindow::deliverScreenshot(tablePixmap(mode), mode, this);
}

// True only for one range of one row and one column; several single cells selected one by one
// count as several ranges.
bool ResultTableWindow::singleCellSelected() const
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    return ranges.size() == 1 && ranges.first().rowCount() == 1 && ranges.first().columnCount() == 1;
}

void ResultTableWindow::saveScreen()
{
    SscreenShoot(1);
}

void ResultTableWindow::saveScreen2()
{
    SscreenShoot(2);
}

void ResultTableWindow::saveScreen2ToClipboard()
{
    SscreenShoot(3);
}

void ResultTableWindow::saveScreen2ToClipboard2()
{
    SscreenShoot(4);
}

struct DialogShowTableRowForm : ViewingWindow::SearchableTableForm
{
    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogShowTableRow").size(850, 640).minimum(200, 200).fontFamily("Microsoft YaHei").icon()
            .title("查看表格行记录");
        dialog->setModal(false);
        SearchableTableForm::setupUi(dialog);
    }
};

// hideHorizontalBar is true, so screenshots of this window never show the horizontal scroll bar.
DialogShowTableRow::DialogShowTableRow(QList<QStringList> *rows, QWidget *parent)
    : ResultTableWindow(true, parent), ui(new DialogShowTableRowForm)
{
    ui->setupUi(this);
    setUpResultTable(ui->tableWidget);

    // Null rows gives an empty table. Missing fields of a short row read as empty text, and an
    // empty header tip leaves the description cell without a tooltip.
    const int count = rows ? rows->size() : 0;
    tableWidget->setColumnCount(4);
    tableWidget->setRowCount(count);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("   字段中文名   "), QStringLiteral("   字段英文名   "),
                                            QStringLiteral("字段值"), QStringLiteral("       字典解释       ")});
    QHeaderView *header = tableWidget->horizontalHeader();
    // The name columns fit their contents and the value and meaning columns share the remaining
    // width, so wrapped heights depend on the window width.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Stretch);

    actionMagnify = new QAction(QStringLiteral("放大镜"), this);
    connect(actionMagnify, &QAction::triggered, this, &DialogShowTableRow::showMagnify);

    for (int r = 0; r < count; ++r) {
        const QStringList &row = rows->at(r);
        auto *describe = new QTableWidgetItem(row.value(0));
        const QString tip = row.value(4);
        if (!tip.isEmpty())
            describe->setToolTip(tip);
        tableWidget->setItem(r, 0, describe);
        tableWidget->setItem(r, 1, new QTableWidgetItem(row.value(1)));
        tableWidget->setItem(r, 2, new QTableWidgetItem(row.value(2)));
        tableWidget->setItem(r, 3, new QTableWidgetItem(row.value(3)));
    }

    QMetaObject::connectSlotsByName(this);

    // The 1 ms timer fires only after control returns to the event loop, once the new window has
    // been laid out. resizeHeight stops it, so heights are fitted once there and later only from
    // resizeEvent.
    resizeFitting = true;
    fittingTimer = new QTimer(this);
    connect(fittingTimer, &QTimer::timeout, this, &DialogShowTableRow::resizeHeight);
    fittingTimer->start(1);
}

DialogShowTableRow::~DialogShowTableRow()
{
    delete ui;
}

void DialogShowTableRow::fitRowHeights()
{
    const int rows = tableWidget->rowCount();
    for (int r = 0; r < rows; ++r) {
        // A row is refitted as soon as one of its cells is longer than wrapThreshold (24)
        // characters. A 30-character value makes its row grow, while rows of short text keep the
        // 22 px default; the break stops the same row from being refitted twice.
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem *item = tableWidget->item(r, c);
            if (item && item->text().size() > wrapThreshold) {
                tableWidget->resizeRowToContents(r);
                break;
            }
        }
    }
}

void DialogShowTableRow::resizeHeight()
{
    fitRowHeights();
    fittingTimer->stop();
}

void DialogShowTableRow::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first so the table has its new size before the heights are fitted
    // again.
    QDialog::resizeEvent(event);
    if (resizeFitting)
        fitRowHeights();
}

void DialogShowTableRow::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The menu is rebuilt on every request, so the magnifier entry appears only while exactly one
    // cell is selected.
    tableContextMenu->clear();
    contextMenuPos = pos;
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    tableContextMenu->addAction(commands.copy);
    if (singleCellSelected())
        tableContextMenu->addAction(actionMagnify);
    tableContextMenu->addAction(commands.saveScreen);
    tableContextMenu->addAction(commands.saveScreen2);
    tableContextMenu->addAction(commands.saveScreenToClipboard);
    tableContextMenu->addAction(commands.saveScreen2ToClipboard);
    tableContextMenu->popup(QCursor::pos());
}

void DialogShowTableRow::on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const int rows = tableWidget->rowCount();
    const int columns = tableWidget->columnCount();
    // The next search starts one cell after the current one in reading order: with 4 columns,
    // current (2, 1) gives (2, 2), (2, 3) gives (3, 0), and the last cell wraps to (0, 0).
    if (currentColumn + 1 < columns) {
        searchRowIndex = currentRow;
        searchColumnIndex = currentColumn + 1;
    } else if (currentRow + 1 < rows) {
        searchRowIndex = currentRow + 1;
        searchColumnIndex = 0;
    } else {
        searchRowIndex = 0;
        searchColumnIndex = 0;
    }
}

void DialogShowTableRow::on_pushButton_clicked()
{
    const QString needle = ui->lineEdit->text();
    if (needle.isEmpty())
        return;
    // Every column is searched, starting from the cell the last current-cell change recorded.
    if (QTableWidgetItem *item =
            ViewingWindow::findText(tableWidget, searchRowIndex, searchColumnIndex, needle, tableWidget->columnCount())) {
        const int r = item->row();
        const int c = item->column();
        tableWidget->setCurrentCell(r, c);
        tableWidget->setFocus();
        // The found cell may have been current already (no change signal):
        // the next search starts after it either way.
        on_tableWidget_currentCellChanged(r, c, r, c);
        return;
    }
    Toast::showMsg(QStringLiteral("搜索了一圈,没找到你要搜索的内容..."), ToastTime::Notice, ToastType::Information,
                   this);
}

void DialogShowTableRow::showMagnify()
{
    // The selection is checked again because it can change between the menu opening and the action
    // firing. The magnifier is parented to this window and is deleted when it is closed.
    if (!singleCellSelected())
        return;
    const QTableWidgetSelectionRange range = tableWidget->selectedRanges().first();
    const QTableWidgetItem *item = tableWidget->item(range.topRow(), range.leftColumn());
    if (!item)
        return;
    ViewingWindow::showNonModal(new DialogMagnify(item->text(), this), QStringLiteral("数据放大镜"));
}
