#ifndef DIALOGSHOWPRIMARYCHECK_H
#define DIALOGSHOWPRIMARYCHECK_H

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QVector>

#include "checks/primarykeycheck.h"
#include "view/dialogshowtablerow.h"

class QAction;
class QCloseEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPixmap;
class QPushButton;
class QResizeEvent;
class QTableWidget;
class QTimer;

struct Ui_DialogShowPrimaryCheck;

// The conflicts of a primary-key check, one row each: the key, the record and the
// earlier record with that key (numbers from 1). Non-modal beside the main
// window; it keeps its own copy of the rows. It never touches the data: jumps and
// comparisons are asked of the main window (sendActionFromPrimaryCheckTools),
// and its closing is announced (sendSignalsClosePrimaryCheck) before it goes.
class DialogShowPrimaryCheck : public ResultTableWindow
{
    Q_OBJECT

public:
    // conflicts is read only here.
    explicit DialogShowPrimaryCheck(QList<primaryItem> *conflicts, QWidget *parent = nullptr);
    ~DialogShowPrimaryCheck() override;

    QLineEdit *searchBox() const;
    QMenu *contextMenu() const { return tableContextMenu; }
    // Where the next search starts.
    int nextSearchRow() const { return searchRow; }
    int nextSearchColumn() const { return searchColumn; }
    // Tells the user that the main window went to the record asked for.
    void announceJump();

signals:
    void sendSignalsClosePrimaryCheck();
    // type 1: go to record row1 (from 1; row2 is 0); type 2: compare records row1 and row2.
    void sendActionFromPrimaryCheckTools(int type, int row1, int row2);

public slots:
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void resizeHeight();
    void goToLine();
    void goToLine2();
    void comPare();
    void showMagnify();
    void on_pushButton_clicked();
    void on_tableWidget_itemSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitLongRows();
    // The row of a selection that is exactly one range within one row, else -1.
    int selectedSingleRow() const;
    // The record number in a cell; false (and 0) when the cell holds none.
    bool recordNumberAt(int row, int column, int *number) const;
    // Asks the main window to go to the record named in that column of the selected row.
    void jumpToRecordOf(int column);

    Ui_DialogShowPrimaryCheck *ui = nullptr;
    QAction *actionGoToLine = nullptr;
    QAction *actionGoToLine2 = nullptr;
    QAction *actionCompare = nullptr;
    QAction *actionMagnify = nullptr;
    int searchRow = 0;
    int searchColumn = 0;
    int wrapLength = 24;
    bool ready = false;
    QTimer *resizeTimer = nullptr;
    // Rows whose key is longer than wrapLength: only they are fitted to their contents.
    QVector<int> longRows;
    bool closeAnnounced = false;
};

#endif // DIALOGSHOWPRIMARYCHECK_H
