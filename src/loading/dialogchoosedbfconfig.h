#ifndef DIALOGCHOOSEDBFCONFIG_H
#define DIALOGCHOOSEDBFCONFIG_H

#include <QDialog>
#include <QList>
#include <QStringList>

class QPushButton;
class QTableWidget;

// Lists the DBF configurations that fit an opened table (INI file, pattern,
// description, share of described fields) and lets the user pick one. Row 0 is
// preselected; "确定" or a double-click confirms, the window button does not.
class DialogChooseDBFConfig : public QDialog
{
    Q_OBJECT

public:
    DialogChooseDBFConfig(QList<QStringList> *rows, QWidget *parent = nullptr);

    int getChooeseIndex() const;
    bool getConfirm() const;

    QTableWidget *tableWidget = nullptr;
    QPushButton *pushButton = nullptr;

private slots:
    void on_pushButton_clicked();
    void on_tableWidget_itemSelectionChanged();
    void on_tableWidget_cellDoubleClicked(int row, int column);

private:
    int chooeseIndex = 0;
    bool confirm = false;
};

#endif // DIALOGCHOOSEDBFCONFIG_H
