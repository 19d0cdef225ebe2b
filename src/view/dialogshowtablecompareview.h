#ifndef DIALOGSHOWTABLECOMPAREVIEW_H
#define DIALOGSHOWTABLECOMPAREVIEW_H

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;
class QTableWidget;
struct DialogShowTableCompareViewForm;

// Records side by side, one row each, with every column whose values are not
// all equal highlighted; buttons jump between differing columns and to a column
// by its title. The rows are read during construction only.
class DialogShowTableCompareView : public QDialog
{
    Q_OBJECT

public:
    // titles: "数据行号" then one per field; types: one per field ("N" numeric);
    // rows: 1-based record number -> values.
    DialogShowTableCompareView(QStringList titles, QStringList types, QMap<int, QStringList> *rows,
                               QWidget *parent = nullptr);
    ~DialogShowTableCompareView() override;

    QTableWidget *table() const { return tableWidget; }
    const QList<int> &differingColumns() const { return diffColumns; }
    QColor highlightColor() const { return highlight; }
    void setSearchText(const QString &text);

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void copyToClipboard();
    void saveScreen();

private:
    void moveToColumn(int column);

    DialogShowTableCompareViewForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionSaveScreen = nullptr;
    QList<int> diffColumns;
    QPoint contextMenuPos;
    int columnSearchPosition = 0;
    int currentRow = 0;
    int currentColumn = 0;
    QColor highlight;
};

#endif // DIALOGSHOWTABLECOMPAREVIEW_H
