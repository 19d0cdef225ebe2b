/*
 * Builds a fixed 400×200 dialog with a report-type combo box and an open-afterwards check box, and
 * sends the choice out as a small map when the export button is pressed. setupUi relies on
 * setupChoice to create comboBox and checkBox and to return the button row, so those members exist
 * only after that call.
 */
#include "checks/dialogchoosefieldcheckexportreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "frame/formframe.h"
#include "model/utils.h"

void DialogChooseFieldCheckExportReportForm::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogChooseFieldCheckExportReport").minimum(400, 200).maximum(400, 200).size(400, 200)
        .title("选择报告导出方案");

    QHBoxLayout *buttons =
        setupChoice(dialog, QStringLiteral("选择报告导出类型"), QStringLiteral("完成后打开报告"));
    // The order of these items fixes the exptype number: index 0 is HTML, index 1 is text.
    comboBox->addItem(QStringLiteral("HTML报告(*.html)"));
    comboBox->addItem(QStringLiteral("TXT报告(*.txt)"));
    comboBox->setCurrentIndex(0);
    checkBox->setChecked(false);

    buttons->addStretch();
    pushButton3 = new QPushButton(QStringLiteral("导出"), dialog);
    // This object name is what lets connectSlotsByName find on_pushButton3_clicked.
    pushButton3->setObjectName(QStringLiteral("pushButton3"));
    buttons->addWidget(pushButton3);
}

DialogChooseFieldCheckExportReport::DialogChooseFieldCheckExportReport(QWidget *parent)
    : QDialog(parent), ui(new DialogChooseFieldCheckExportReportForm)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    QMetaObject::connectSlotsByName(this);
}

DialogChooseFieldCheckExportReport::~DialogChooseFieldCheckExportReport()
{
    delete ui;
}

void DialogChooseFieldCheckExportReport::on_pushButton3_clicked()
{
    QMap<QString, int> config;
    config.insert(QStringLiteral("exptype"), ui->comboBox->currentIndex());
    config.insert(QStringLiteral("openatexported"), ui->checkBox->isChecked() ? 1 : 0);
    // Closing first: with delete-on-close the dialog is only deleted later, so the
    // signal still goes out, and the report's own dialogs are not stacked on it.
    close();
    emit sendFieldExportConfig(config);
}
