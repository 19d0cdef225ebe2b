/*
 * Builds the export chooser on the shared choice form and keeps the user's answers in fields that
 * are read after the dialog closes. The combo box lists the file types ExportFormats offers for
 * the open file's kind. Its index, counted from ExportFileType::Xlsx, becomes the export file
 * type. Index 0 disables the encoding box and, for files with too many rows, the whole-file
 * button. Each of the two buttons sets the export type and closes.
 */
#include "editing/dialogchooseexporttype.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "editing/exportformats.h"
#include "frame/formframe.h"
#include "model/utils.h"

void DialogChooseExportTypeForm::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogChooseExportType").fixed(400, 200).title("选择数据导出方案");

    QHBoxLayout *buttons = setupChoice(dialog, QStringLiteral("选择数据导出类型"), QStringLiteral("使用UTF-8编码"));
    checkBox->setToolTip(
        QStringLiteral("勾选时,导出文件将强制使用UTF-8编码保存导出文件\n不勾选时,默认使用原数据文件相同的编码保存导出文件"));
    // Starts disabled to match entry 0, which the combo box selects first.
    checkBox->setEnabled(false);

    pushButtonAll = new QPushButton(QStringLiteral("导出当前文件"), dialog);
    pushButtonAll->setObjectName(QStringLiteral("pushButtonAll"));
    buttons->addWidget(pushButtonAll);
    pushButtonCurrentPage = new QPushButton(QStringLiteral("导出当前页"), dialog);
    pushButtonCurrentPage->setObjectName(QStringLiteral("pushButtonCurrentPage"));
    buttons->addWidget(pushButtonCurrentPage);
}

DialogChooseExportType::DialogChooseExportType(int fileType, int pageCount, int currentPage, bool tooManyRows,
                                               QWidget *parent)
    : QDialog(parent), ui(new DialogChooseExportTypeForm), tooManyRows(tooManyRows), fileType(fileType)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // Connects on_comboBox_currentIndexChanged before the items are added below, so adding the
    // first item already runs it.
    QMetaObject::connectSlotsByName(this);

    // With fewer than two pages only the whole-file export is offered.
    if (pageCount < 2) {
        ui->pushButtonCurrentPage->setEnabled(false);
        ui->pushButtonCurrentPage->setToolTip(QStringLiteral("当前文件只有一页数据,请导出全部..."));
    } else {
        ui->pushButtonCurrentPage->setText(QStringLiteral("导出当前页(第") + QString::number(currentPage)
                                           + QStringLiteral("页)"));
    }
    // The first entry becomes current as it is added, which applies the selection rule to it.
    for (const int type : ExportFormats::chooserFileTypes(fileType))
        ui->comboBox->addItem(ExportFormats::filterText(type));
}

DialogChooseExportType::~DialogChooseExportType()
{
    delete ui;
}

int DialogChooseExportType::getExportType() const
{
    return exportType;
}

int DialogChooseExportType::getExportFileType() const
{
    return exportFileType;
}

int DialogChooseExportType::getUtf8() const
{
    return utf8;
}

void DialogChooseExportType::on_pushButtonAll_clicked()
{
    exportType = ExportType::AllData;
    // close() ends the modal run; the caller then reads exportType.
    close();
}

void DialogChooseExportType::on_pushButtonCurrentPage_clicked()
{
    exportType = ExportType::CurrentPage;
    close();
}

void DialogChooseExportType::on_comboBox_currentIndexChanged(int index)
{
    // -1 comes when the combo box has no current item; the last choice stays.
    if (index < 0)
        return;
    exportFileType = ExportFileType::Xlsx + index;
    if (index == 0) {
        // The check state stays as it is; the xlsx writer has no encoding to choose.
        ui->checkBox->setEnabled(false);
        ui->pushButtonAll->setEnabled(!tooManyRows);
        ui->pushButtonAll->setToolTip(tooManyRows ? QStringLiteral("当前文件行数过多,无法一次性全部导出到Excel...")
                                                  : QString());
        return;
    }
    // HTML and CSV have no row limit.
    ui->checkBox->setEnabled(true);
    ui->pushButtonAll->setEnabled(true);
    ui->pushButtonAll->setToolTip(QString());
}

void DialogChooseExportType::on_checkBox_stateChanged(int state)
{
    // Any checked state (PartiallyChecked 1, Checked 2) counts as UTF-8.
    utf8 = state > 0 ? 1 : 0;
}
