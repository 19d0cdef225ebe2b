#ifndef DIALOGCHOOSEOFDCONFIG_H
#define DIALOGCHOOSEOFDCONFIG_H

#include <QDialog>
#include <QList>
#include <QString>

#include "model/ofdfiledefinition.h"

namespace Ui {
class DialogChooseOFDConfig;
}

// Lists the layouts that fit an opened OFD file and lets the user pick one. Row 0
// is preselected; "确定" or a double-click confirms, the window button refuses.
class DialogChooseOFDConfig : public QDialog
{
    Q_OBJECT

public:
    DialogChooseOFDConfig(QString iniName, QList<OFDFileDefinition> *list, QWidget *parent = nullptr);
    ~DialogChooseOFDConfig() override;

    int getChooeseIndex() const;
    bool getConfirm() const;

private slots:
    void on_pushButton_clicked();
    void on_tableWidget_itemSelectionChanged();
    void on_tableWidget_cellDoubleClicked(int row, int column);

private:
    Ui::DialogChooseOFDConfig *ui;
    int chooeseIndex = 0;
    bool confirm = false;
};

#endif // DIALOGCHOOSEOFDCONFIG_H
