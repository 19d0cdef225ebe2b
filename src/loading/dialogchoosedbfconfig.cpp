/*
 * Shows DBF configuration candidates as a read-only, single-selection table of four columns, and
 * reports which row was picked and whether it was confirmed. The picked index follows the
 * selection. The button or a double-click sets the confirm flag and closes the dialog; closing it
 * any other way does not set the flag.
 */
#include "loading/dialogchoosedbfconfig.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "model/utils.h"

DialogChooseDBFConfig::DialogChooseDBFConfig(QList<QStringList> *rows, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogChooseDBFConfig"));
    setFixedSize(800, 320);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setGeometry(4, 3, 791, 271);
    pushButton = new QPushButton(tr("确定"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(654, 284, 141, 25);

    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(22);
    tableWidget->setColumnCount(4);
    tableWidget->setHorizontalHeaderLabels({ tr("配置文件"), tr("解析配置"), tr("文件说明"), tr("字段匹配程度") });
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    tableWidget->setColumnWidth(0, 220);
    tableWidget->setColumnWidth(1, 140);
    tableWidget->setColumnWidth(3, 100);

    Utils::setDefaultWindowFonts(this);
    // connectSlotsByName wires the on_tableWidget_ and on_pushButton_ slots by the object names
    // set above. It runs before the rows are filled, so the initial selection below already
    // reaches the selection slot.
    QMetaObject::connectSlotsByName(this);

    // Texts come from configuration files: items show them as plain text.
    const int count = rows ? rows->size() : 0;
    // A null rows pointer gives an empty table; cells past the fourth are dropped.
    tableWidget->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const QStringList &cells = rows->at(r);
        for (int c = 0; c < cells.size() && c < 4; ++c)
            tableWidget->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    if (count > 0)
        tableWidget->selectRow(0);
}

int DialogChooseDBFConfig::getChooeseIndex() const
{
    return chooeseIndex;
}

bool DialogChooseDBFConfig::getConfirm() const
{
    return confirm;
}

void DialogChooseDBFConfig::on_pushButton_clicked()
{
    confirm = true;
    close();
}

void DialogChooseDBFConfig::on_tableWidget_itemSelectionChanged()
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    // With single selection the top row is the selected row; an emptied selection keeps the
    // previous index.
    if (!ranges.isEmpty())
        chooeseIndex = ranges.first().topRow();
}

void DialogChooseDBFConfig::on_tableWidget_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(column)
    chooeseIndex = row;
    confirm = true;
    close();
}
