#ifndef TOOLFILEDIALOG_H
#define TOOLFILEDIALOG_H

#include <QDialog>
#include <QStringList>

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
// Calls `apply` for each checked row that holds a path, in row order. Pending
// events are processed before every row, and the row count is read again each
// time: the list may be cleared or replaced meanwhile.
void forEachCheckedFile(QTableWidget *table, const std::function<void(int row, const QString &path)> &apply);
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

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void setUpFileTable(QTableWidget *table, QTextBrowser *messages);
    // File names are shown as they are, never read as rich text.
    void showMessage(const QString &text);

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
};

#endif // TOOLFILEDIALOG_H
