#ifndef DIALOGFORCENUMBER_H
#define DIALOGFORCENUMBER_H

#include <QDialog>

class Ui_DialogForceNumber;

// The chooser of a CSV column's number format. Its flag follows the combo box
// (index - 1: -1 not a number, 0 to 9 decimals); "确定" closes keeping it,
// "取消" closes with -2. Closed any other way it keeps the shown choice.
class DialogForceNumber : public QDialog
{
    Q_OBJECT

public:
    DialogForceNumber(int flag, QWidget *parent = nullptr);
    ~DialogForceNumber() override;

    int getFlag() const;

public slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButtonAll_clicked();
    void on_pushButtonCurrentPage_clicked();

private:
    Ui_DialogForceNumber *ui = nullptr;
    int flag = -1;
};

#endif // DIALOGFORCENUMBER_H
