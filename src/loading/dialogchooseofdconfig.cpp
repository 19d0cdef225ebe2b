/*
 * Fills the form's table with one row per OFD file definition: the same ini name in every row,
 * then the definition's config segment, description and field count. Row indexes equal list
 * indexes. Selecting a row updates chooeseIndex, and "确定" or a double-click sets confirm and
 * closes. Read the getters after the dialog has run.
 */
#include "loading/dialogchooseofdconfig.h"
#include "ui_dialogchooseofdconfig.h"

#include <QHeaderView>
#include <QTableWidgetItem>

#include "model/utils.h"

DialogChooseOFDConfig::DialogChooseOFDConfig(QString iniName, QList<OFDFileDefinition> *list, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogChooseOFDConfig)
{
    // The generated setupUi also connects the on_tableWidget_... and on_pushButton_clicked slots
    // by object name.
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);

    QTableWidget *table = ui->tableWidget;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({tr("配置文件"), tr("解析配置"), tr("文件说明"), tr("字段总数")});
    table->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    table->setColumnWidth(0, 100);
    table->setColumnWidth(1, 220);
    table->setColumnWidth(3, 120);

    // A null list gives an empty table.
    const int rows = list ? list->size() : 0;
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const OFDFileDefinition &definition = list->at(row);
        table->setItem(row, 0, new QTableWidgetItem(iniName));
        table->setItem(row, 1, new QTableWidgetItem(definition.getConfigSegment()));
        table->setItem(row, 2, new QTableWidgetItem(definition.getDescribe()));
        table->setItem(row, 3, new QTableWidgetItem(QString::number(definition.getFieldCount())));
    }
    // With single selection, this makes row 0 the selection that chooeseIndex already holds by
    // default.
    if (rows > 0)
        table->selectRow(0);
}

DialogChooseOFDConfig::~DialogChooseOFDConfig()
{
    delete ui;
}

int DialogChooseOFDConfig::getChooeseIndex() const
{
    return chooeseIndex;
}

bool DialogChooseOFDConfig::getConfirm() const
{
    return confirm;
}

void DialogChooseOFDConfig::on_pushButton_clicked()
{
    confirm = true;
    close();
}

void DialogChooseOFDConfig::on_tableWidget_itemSelectionChanged()
{
    // Only one row can be selected, so the first range's top row is that row. When the selection
    // is cleared, the last chosen index is kept.
    const QList<QTableWidgetSelectionRange> ranges = ui->tableWidget->selectedRanges();
    if (!ranges.isEmpty())
        chooeseIndex = ranges.first().topRow();
}

void DialogChooseOFDConfig::on_tableWidget_cellDoubleClicked(int row, int column)
{
    // The column does not matter: a double-click anywhere in a row confirms that row.
    Q_UNUSED(column)
    chooeseIndex = row;
    confirm = true;
    close();
}
