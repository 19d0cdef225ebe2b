#ifndef DIALOGMODIFYROW_H
#define DIALOGMODIFYROW_H

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>

#include "editing/fieldtype.h"

class QAction;
class QMenu;
class QTableWidget;
class QTextCodec;
class Ui_DialogModifyRow;

// Modal editor of all fields of one fixed-width record: one table row per field,
// each value checked when it changes and all of them again on "保存". It encodes
// nothing; the caller reads the flags and the new values.
class DialogModifyRow : public QDialog
{
    Q_OBJECT

public:
    DialogModifyRow(QList<fieldType> fields, QTextCodec *codec, QStringList row, QWidget *parent = nullptr);
    ~DialogModifyRow() override;

    bool getSaveFlag() const;
    bool getChange() const;
    QStringList getRowDataNew() const;

    QTableWidget *table() const { return tableWidget; }
    int nextSearchRow() const { return searchRow; }
    int nextSearchColumn() const { return searchColumn; }

    // Checks the value cell (row, 4): records or clears the row's error, shows the
    // result in the label when showMessage, and stores the value when storeValue.
    void checkField(int row, int column, bool storeValue, bool showMessage);

public slots:
    void on_pushButtonSave_clicked();
    void on_pushButtonCancal_clicked();
    void on_tableWidget_cellChanged(int row, int column);
    void on_pushButton_clicked();
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void copyToClipboard();

private:
    Ui_DialogModifyRow *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *contextMenu = nullptr;
    QAction *actionCopy = nullptr;
    int searchRow = 0;
    int searchColumn = 0;
    bool change = false;
    bool saveFlag = false;
    QStringList rowData;
    QStringList rowDataNew;
    QList<fieldType> fieldList;
    QHash<int, QString> checkErrors;
    QTextCodec *codec = nullptr;
};

#endif // DIALOGMODIFYROW_H
