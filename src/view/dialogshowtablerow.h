#ifndef DIALOGSHOWTABLEROW_H
#define DIALOGSHOWTABLEROW_H

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;
class QPixmap;
class QResizeEvent;
class QTableWidget;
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
} // namespace ViewingWindow

struct DialogShowTableRowForm;

// One record of the main table on its side: one line per field with its
// description, name, shown value and dictionary meaning. Non-modal; the rows
// handed in are copied, nothing of the main window is kept.
class DialogShowTableRow : public QDialog
{
    Q_OBJECT

public:
    // Each row: description, name, value, meaning, header tip.
    explicit DialogShowTableRow(QList<QStringList> *rows, QWidget *parent = nullptr);
    ~DialogShowTableRow() override;

    QTableWidget *table() const { return tableWidget; }
    // Where the next search starts.
    int searchRow() const { return searchRowIndex; }
    int searchColumn() const { return searchColumnIndex; }
    // Renders the table for a screenshot: mode 1 and 3 the visible part, 2 and 4
    // the whole table scrolled into one picture.
    QPixmap tablePixmap(int mode);

public slots:
    void on_pushButton_clicked();
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void copyToClipboard();
    void showMagnify();
    void resizeHeight();
    void saveScreen();
    void saveScreen2();
    void saveScreen2ToClipboard();
    void saveScreen2ToClipboard2();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SscreenShoot(int mode);
    void fitRowHeights();
    bool singleCellSelected() const;

    DialogShowTableRowForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionSaveScreen = nullptr;
    QAction *actionSaveScreenToClipboard = nullptr;
    QAction *actionSaveScreen2 = nullptr;
    QAction *actionSaveScreen2ToClipboard = nullptr;
    QAction *actionMagnify = nullptr;
    QPoint contextMenuPos;
    int searchRowIndex = 0;
    int searchColumnIndex = 0;
    int wrapThreshold = 24;
    bool resizeFitting = false;
    QTimer *fittingTimer = nullptr;
};

#endif // DIALOGSHOWTABLEROW_H
