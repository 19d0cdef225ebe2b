// The number format of CSV columns, chosen by the user for the selected columns.

#include "frame/mainwindow.h"

#include <QTableWidget>

#include "editing/csvcolumnformat.h"
#include "editing/dialogforcenumber.h"
#include "editing/tableselection.h"
#include "frame/modalrunner.h"

void MainWindow::forceNumber()
{
    if (updateOrBlcokCheck() || currentOpenFileType != FileType::CsvFile)
        return;
    const QList<int> columns = CsvColumnFormat::selectedColumns(selectionRanges(tableWidget));
    if (columns.isEmpty())
        return;
    const int preset = CsvColumnFormat::presetFlag(columns, csvFieldIsNumber);

    DialogForceNumber dialog(preset, this);
    if (columns.size() == 1)
        dialog.setWindowTitle(QStringLiteral("对选择的列调整数据格式-%1")
                                  .arg(csvFileDefinition.getFieldList().value(columns.first()).getFieldDescribe()));
    else
        dialog.setWindowTitle(QStringLiteral("对选择的多列调整数据格式"));
    dialog.setModal(true);
    ModalRunner::exec(&dialog);
    const int flag = dialog.getFlag();
    if (!CsvColumnFormat::applies(flag, columns, preset))
        return;
    for (int column : columns)
        csvFieldIsNumber.insert(column, CsvColumnFormat::formatOf(flag));

    // The rows around the visible ones are drawn again with the new formats, the
    // others when they come into view.
    renderedRows.clear();
    display_CSVTable();
    acceptVScrollValueChanged(-1);
    on_tableWidget_itemSelectionChanged();
}
