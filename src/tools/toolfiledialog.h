#ifndef TOOLFILEDIALOG_H
#define TOOLFILEDIALOG_H

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <functional>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QTextBrowser;
class QWidget;

// The file table shared by the OK-marker tool and the time-stamp tool: column 0
// holds a check cell (a plain widget with a centred check box), the other columns
// items; dropped URLs become the list of files.
namespace ToolFileTable
{
// The table "tableWidget": three columns, whole rows selected, nothing edited in
// place, a context menu of its own.
QTableWidget *newTable(QWidget *parent);
// A check cell for column 0.
QWidget *newCheckCell(bool checked);
// True when the row's check cell exists and its box is checked.
bool isRowChecked(const QTableWidget *table, int row);
// Replaces the check cell of every row of the selected ranges.
void setSelectedRowsChecked(QTableWidget *table, bool checked);
// Local paths of the URLs of a drop, in order (URLs that are not local files give "").
QStringList localPathsOfDrop(const QDropEvent *event);
// Accepts drags that carry a URL list; everything else is left unaccepted.
void acceptUriDrag(QDragEnterEvent *event);
// Empties the table and sets one row per file: a checked check cell, the path
// (with the path as tool tip) and the item `thirdColumn` makes for the path.
void showFiles(QTableWidget *table, const QStringList &files,
               const std::function<QTableWidgetItem *(const QString &path)> &thirdColumn);
// The table's context menu with its "勾选" and "取消勾选" entries (object names
// checkAction and uncheckAction, owned by `owner`); the caller connects them.
QMenu *newCheckMenu(QTableWidget *table, QObject *owner, QAction *&checkAction, QAction *&uncheckAction);
// A row of the list as a run saw it when it began.
struct RunRow
{
    int row = 0;
    QString path;
};
// The rows that are checked and hold a path, in row order.
QVector<RunRow> checkedRows(const QTableWidget *table);
// The width a column needs to show `text` whole, and its header, with the fonts in
// force (a few pixels beyond, as the main table sizes its columns); never less
// than `designed`.
int widthToShow(QTableWidget *table, int column, const QString &text, int designed);
// Sizes a column of results to its contents (as far as they are in view), but to
// at most half the table and to what leaves the paths beside it room for the
// files' names after "…" (names that need more than half the table get half).
// Called once a list or a run's results are in place: a column sized to its
// contents by the header would be measured again at every change.
void fitResultColumn(QTableWidget *table, int column);
}


// What the OK-marker tool and the time-stamp tool share: the file table with
// its check menu, the "清空文件列表" button (object name pushButton), dropping
// URLs on the window and the message box beside the table. Each tool builds its
// form, then calls setUpFileTable with the form's table and message box.
class ToolFileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ToolFileDialog(QWidget *parent = nullptr);

    // How a run over the checked rows ended.
    enum class RunEnd {
        Finished,
        StoppedByUser, // Escape: the rows after the stop were not touched
        Closing,       // the window was asked to close: it closes once the run returned
    };

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    // A drop during a run is refused (the run goes on over the list it began
    // with); otherwise the dropped local paths go to loadDroppedPaths.
    void dropEvent(QDropEvent *event) override;
    // Every way of closing passes here (the close button's close event, Escape, a
    // close from the program): a close asked for during a run stops the run, and
    // the window closes (and, deleted on close, goes) only after the run returned.
    void reject() override;
    void setUpFileTable(QTableWidget *table, QTextBrowser *messages);
    // Replaces the list by the files the dropped paths stand for.
    virtual void loadDroppedPaths(const QStringList &paths) = 0;
    // File names are shown as they are, never read as rich text.
    void showMessage(const QString &text);

    // A run is a long job: it works on the rows taken when it began, shows
    // `progress` (%1 the rows done, %2 all of them) in the message box with the
    // hint that Escape stops it, and lets events through at the pace of every long
    // job. Meanwhile the list cannot be replaced or cleared. `apply` is called for
    // each row in order until the run is stopped; `atProgressPoint` (optional)
    // before each showing of the progress, to finish the work begun on the rows
    // applied so far.
    RunEnd runOverRows(const QVector<ToolFileTable::RunRow> &rows, const QString &progress,
                       const std::function<void(const ToolFileTable::RunRow &row)> &apply,
                       const std::function<void()> &atProgressPoint = {});
    // Ends the run button's slot after a run: true when the window was asked to
    // close meanwhile and now closes (the caller returns at once, touching nothing).
    bool closeIfAskedDuringRun();
    // The line added to a summary when Escape stopped the last run: how many of its
    // rows were left.
    QString stoppedNote() const;
    // True while a run goes on; says then in the message box that the list stays.
    bool refuseListChangeDuringRun();

    QTableWidget *tableWidget = nullptr;
    QStringList fileList;
    QMenu *tableContextMenu = nullptr;
    QAction *checkAction = nullptr;
    QAction *uncheckAction = nullptr;
    // A second press of the run button while a run processes events is ignored.
    bool running = false;

private slots:
    void on_pushButton_clicked();
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void checkSelect();
    void uncheckSelect();

private:
    QTextBrowser *messageBox = nullptr;
    // The rows the last run did not reach.
    int rowsLeft = 0;
    // Set by a close asked for during a run; read by the run at every row.
    bool closeAsked = false;
    // The run's last progress text, and what it has refused meanwhile.
    QString runProgressText;
    QString runNotice;
};

#endif // TOOLFILEDIALOG_H
