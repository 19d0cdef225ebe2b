#ifndef DIALOGCHOOSEFIELDCHECKEXPORTREPORT_H
#define DIALOGCHOOSEFIELDCHECKEXPORTREPORT_H

#include <QDialog>
#include <QMap>
#include <QString>

#include "frame/choiceform.h"

class QPushButton;

struct DialogChooseFieldCheckExportReportForm : ChoiceForm
{
    QPushButton *pushButton3 = nullptr;

    void setupUi(QDialog *dialog);
};

// Asks for the type of a check report and whether to open it afterwards. The
// answer goes out by sendFieldExportConfig ("exptype" 0 HTML / 1 text,
// "openatexported" 1 / 0) only when "导出" is pressed.
class DialogChooseFieldCheckExportReport : public QDialog
{
    Q_OBJECT

public:
    explicit DialogChooseFieldCheckExportReport(QWidget *parent = nullptr);
    ~DialogChooseFieldCheckExportReport() override;

    DialogChooseFieldCheckExportReportForm *form() const { return ui; }

signals:
    void sendFieldExportConfig(QMap<QString, int> config);

public slots:
    void on_pushButton3_clicked();

private:
    DialogChooseFieldCheckExportReportForm *ui = nullptr;
};

#endif // DIALOGCHOOSEFIELDCHECKEXPORTREPORT_H
