/*
 * Lists the error texts of an xlsx import in a read-only, single-column table that fills a fixed
 * 800 x 460 window. The constructor copies each string of the given list into its own row and
 * keeps no pointer to the list.
 */
#include "editing/dialogshowimportexcelerror.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>

#include "frame/formframe.h"
#include "model/utils.h"

void DialogShowImportExcelErrorForm::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogShowImportExcelError").size(800, 460).minimum(800, 460).maximum(800, 460).icon()
        .title("Excel导入失败详情");
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(6, 6, 6, 6);
    tableWidget = new QTableWidget(dialog);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    gridLayout->addWidget(tableWidget, 0, 0);
}

DialogShowImportExcelError::DialogShowImportExcelError(QStringList *errors, QWidget *parent)
    : QDialog(parent), ui(new DialogShowImportExcelErrorForm)
{
    ui->setupUi(this);
    tableWidget = ui->tableWidget;
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);

    // A null list gives an empty table; each row gets its own item, owned by the table.
    const int count = errors ? errors->size() : 0;
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setColumnCount(1);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("错误信息描述")});
    // The single column stretches to the table's width, so long messages use the whole window.
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(22);
    tableWidget->setRowCount(count);
    for (int r = 0; r < count; ++r)
        tableWidget->setItem(r, 0, new QTableWidgetItem(errors->at(r)));
}

DialogShowImportExcelError::~DialogShowImportExcelError()
{
    delete ui;
}
