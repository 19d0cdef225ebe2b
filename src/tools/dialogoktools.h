#ifndef DIALOGOKTOOLS_H
#define DIALOGOKTOOLS_H

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class Ui_DialogOKTools;

// The file table shared by the OK-marker tool and the time-stamp tool: column 0
// holds a check cell (a plain widget with a centred check box), the other columns
// items; dropped URLs become the list of files.
namespace ToolFileTable
{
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

// Creates, refreshes or deletes the OK marker files of dropped files and folders.
// Non-modal, deleted on close; several windows may be open side by side.
class DialogOKTools : public QDialog
{
    Q_OBJECT

public:
    explicit DialogOKTools(QWidget *parent = nullptr);
    ~DialogOKTools() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void checkSelect();
    void uncheckSelect();
    void on_pushButton_2_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_2_currentIndexChanged(int index);

private:
    void runCreate();
    void runDelete();
    void showMessage(const QString &text);

    Ui_DialogOKTools *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QStringList fileList;
    QMenu *tableContextMenu = nullptr;
    QAction *checkAction = nullptr;
    QAction *uncheckAction = nullptr;
    int actionType = 0;
    int okSuffixCase = 0;
    // A second press of the run button while a run processes events is ignored.
    bool running = false;
};

#endif // DIALOGOKTOOLS_H
