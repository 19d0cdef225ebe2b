#ifndef DIALOGSHOWTABLEROW_H
#define DIALOGSHOWTABLEROW_H

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QShortcut>
#include <QStringList>

class QGridLayout;
class QLineEdit;
class QMenu;
class QPixmap;
class QPushButton;
class QResizeEvent;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

// What the viewing windows (row details, row comparer, character code view)
// share: copying their table's selection and saving a screenshot.
namespace ViewingWindow
{
// Text of the table's single selected range: one cell as its text; a block as
// its rows joined by "\r\n", the cells of a row by "\t", no line break at the end;
// a cell without an item is empty. Sets *ranges to the number of selected ranges.
QString selectionText(const QTableWidget *table, int *ranges);
// Copies the selection to the clipboard with a toast centred on window; several
// ranges are refused with a toast, no range does nothing.
void copySelection(QTableWidget *table, QWidget *window);
// Asks for a file name (desktop, "Tavrello截图" + time stamp + ".png") and saves
// the picture as PNG; ".png" is appended to a name that does not end with it.
// Returns the path written, empty when cancelled or when the save failed.
QString savePixmap(const QPixmap &pixmap, QWidget *parent);
// Renders a result table for a screenshot: its visible part, or (whole) the
// whole table grown to show every row and column at once. The vertical scroll
// bar, and the horizontal one when asked, are kept out of the picture.
QPixmap renderTable(QTableWidget *table, bool whole, bool hideHorizontalBar);
// Screenshot modes 1 and 2 are saved as PNG, 3 and 4 go to the clipboard with a toast.
void deliverScreenshot(const QPixmap &pixmap, int mode, QWidget *window);

// The first cell, from (row, column) on in reading order and then from the
// table's first cell up to the start, whose text holds `text` (any case); only
// the columns before searchedColumns are looked at. A start column past the last
// one starts at the next row. Null when no cell holds it.
QTableWidgetItem *findText(const QTableWidget *table, int row, int column, const QString &text,
                           int searchedColumns);

// The layout of a result window that can be searched: a search bar (line edit
// "lineEdit", button "搜索" "pushButton") above the table "tableWidget".
struct SearchableTableForm
{
    QGridLayout *gridLayout = nullptr;
    QGridLayout *searchBar = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *pushButton = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog);
};

// Shows a window of the main window beside it: titled, non-modal, deleted on close.
void showNonModal(QDialog *dialog, const QString &title);

// The common set-up of a viewing window and its table: maximisable, in the
// default fonts; the table read-only, single cells selected, alternating rows of
// 22 pixels and a context menu of its own.
void setUpViewTable(QDialog *window, QTableWidget *table);

// The copy and the four screenshot commands of a result window: the entries of
// its context menu and its window shortcuts, each connected to the window's slot
// of that name (copyToClipboard, saveScreen: visible part saved, saveScreen2:
// whole table saved, saveScreen2ToClipboard: visible part to the clipboard,
// saveScreen2ToClipboard2: whole table to the clipboard).
struct TableCommands
{
    QAction *copy = nullptr;
    QAction *saveScreen = nullptr;
    QAction *saveScreen2 = nullptr;
    QAction *saveScreenToClipboard = nullptr;
    QAction *saveScreen2ToClipboard = nullptr;
};

template <typename Window>
TableCommands addTableCommands(Window *window)
{
    auto action = [window](const QString &text, void (Window::*slot)()) {
        auto *a = new QAction(text, window);
        QObject::connect(a, &QAction::triggered, window, slot);
        return a;
    };
    auto shortcut = [window](const char *keys, void (Window::*slot)()) {
        auto *s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, window, slot);
    };
    TableCommands commands;
    commands.copy = action(QStringLiteral("复制"), &Window::copyToClipboard);
    commands.saveScreen = action(QStringLiteral("对表格进行截图保存(Ctrl+Shift+R)"), &Window::saveScreen);
    commands.saveScreen2 = action(QStringLiteral("对表格滚动截全图保存(Ctrl+Shift+4)"), &Window::saveScreen2);
    commands.saveScreenToClipboard =
        action(QStringLiteral("对表格进行截图到剪切板(Ctrl+Shift+C)"), &Window::saveScreen2ToClipboard);
    commands.saveScreen2ToClipboard =
        action(QStringLiteral("对表格滚动截全图到剪切板(Ctrl+Shift+D)"), &Window::saveScreen2ToClipboard2);
    shortcut("Ctrl+C", &Window::copyToClipboard);
    shortcut("Ctrl+Shift+R", &Window::saveScreen);
    shortcut("Ctrl+Shift+4", &Window::saveScreen2);
    shortcut("Ctrl+Shift+C", &Window::saveScreen2ToClipboard);
    shortcut("Ctrl+Shift+D", &Window::saveScreen2ToClipboard2);
    return commands;
}
} // namespace ViewingWindow

// The ground of the result windows that show a table (row details, primary-key
// conflicts, the rule list): the table with its context menu, copying its
// selection and the four screenshots.
class ResultTableWindow : public QDialog
{
    Q_OBJECT

public:
    QTableWidget *table() const { return tableWidget; }
    // Renders the table for a screenshot: mode 1 and 3 the visible part, 2 and 4
    // the whole table scrolled into one picture.
    QPixmap tablePixmap(int mode);

public slots:
    void copyToClipboard();
    void saveScreen();
    void saveScreen2();
    void saveScreen2ToClipboard();
    void saveScreen2ToClipboard2();

protected:
    // hideHorizontalBar: whole-table pictures keep the horizontal scroll bar out too.
    ResultTableWindow(bool hideHorizontalBar, QWidget *parent);
    // Takes the form's table: a maximisable window in the default fonts, a
    // read-only table of single cells with alternating rows, word wrap and its
    // context menu, the copy and screenshot commands connected.
    void setUpResultTable(QTableWidget *table);
    void SscreenShoot(int mode);
    // Exactly one cell of the table is selected.
    bool singleCellSelected() const;

    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    // Copy and the four screenshots: menu entries and window shortcuts.
    ViewingWindow::TableCommands commands;

private:
    bool hideHorizontalBar = false;
};

struct DialogShowTableRowForm;

// One record of the main table on its side: one line per field with its
// description, name, shown value and dictionary meaning. Non-modal; the rows
// handed in are copied, nothing of the main window is kept.
class DialogShowTableRow : public ResultTableWindow
{
    Q_OBJECT

public:
    // Each row: description, name, value, meaning, header tip.
    explicit DialogShowTableRow(QList<QStringList> *rows, QWidget *parent = nullptr);
    ~DialogShowTableRow() override;

    // Where the next search starts.
    int searchRow() const { return searchRowIndex; }
    int searchColumn() const { return searchColumnIndex; }

public slots:
    void on_pushButton_clicked();
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void showMagnify();
    void resizeHeight();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitRowHeights();

    DialogShowTableRowForm *ui = nullptr;
    QAction *actionMagnify = nullptr;
    QPoint contextMenuPos;
    int searchRowIndex = 0;
    int searchColumnIndex = 0;
    int wrapThreshold = 24;
    bool resizeFitting = false;
    QTimer *fittingTimer = nullptr;
};

#endif // DIALOGSHOWTABLEROW_H
