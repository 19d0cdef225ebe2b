// View controls that change how the open file is shown without reading it again:
// the DBF record filters (these do re-read the table), trimming and code pages,
// the compact view, column widths and the table's selection behaviour; and how a
// command learns and tells that the open DBF table's file changed under it.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QAction>
#include <QFrame>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/modalrunner.h"

namespace {

// Opens the table again through the open-file road with another record filter,
// keeping the filter and the trim mode.
void reloadDbfWithFilter(MainWindow *w, int filter)
{
    if (w->currentOpenFileType != FileType::DbfFile || w->dbfDataFilter == filter)
        return;
    if (w->updateOrBlcokCheck())
        return;
    if (w->currentOpenFilePath.isEmpty())
        return;
    w->dbfDataFilter = filter;
    BusyScope loading(w->busyFlags(), BusyScope::Loading);
    w->initFile(w->currentOpenFilePath, true, true, false);
}

void setDbfSpaceTrimType(MainWindow *w, int trimType)
{
    if (w->updateOrBlcokCheck())
        return;
    if (w->currentOpenFileType != FileType::DbfFile)
        return;
    const QList<QAction *> actions{ w->ui->actionleftright, w->ui->actionleft, w->ui->actionright };
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setEnabled(i != trimType);
    w->dbfSpaceTrimType = trimType;
    w->renderedRows.clear();
    w->display_DBFTable();
}

// Decodes the open table with another code page from now on; the rows in view are
// decoded again at once, the others when they are next rendered. The layout names
// the code page in force, so that the exports in the file's encoding and the
// character code view use it too.
void setDbfCodepage(MainWindow *w, DbfTable::Codepage codepage)
{
    if (!w->dbfTable.isOpen())
        return;
    w->dbfTable.setCodepage(codepage);
    w->dbfTable.setDefaultCodepage(codepage);
    w->dbfFileDefinition.setEcoding(DbfTable::codecName(w->dbfTable.codepage()));
    w->renderedRows.clear();
    w->display_DBFTable();
}

} // namespace

DbfTable *MainWindow::dbfTableOfOpenFile()
{
    return currentOpenFileType == FileType::DbfFile ? &dbfTable : nullptr;
}

bool MainWindow::openDbfFileChanged()
{
    DbfTable *table = dbfTableOfOpenFile();
    return table && !table->verifyFile();
}

void MainWindow::tellDbfFileChanged(const QString &stopped, bool everyTime)
{
    const QString text = stopped + DbfReadWatch::changedMessage();
    statusBar_disPlayMessage(text);
    if (!everyTime && dbfFileChangeShown)
        return;
    dbfFileChangeShown = true;
    ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"), text);
}

void MainWindow::on_actionalldata_triggered()
{
    reloadDbfWithFilter(this, 0);
}

void MainWindow::on_actionnotdelete_triggered()
{
    reloadDbfWithFilter(this, 1);
}

void MainWindow::on_actionjustdelete_triggered()
{
    reloadDbfWithFilter(this, 2);
}

void MainWindow::on_actionleftright_triggered()
{
    setDbfSpaceTrimType(this, 0);
}

void MainWindow::on_actionleft_triggered()
{
    setDbfSpaceTrimType(this, 1);
}

void MainWindow::on_actionright_triggered()
{
    setDbfSpaceTrimType(this, 2);
}

void MainWindow::on_actionIBM437_triggered()
{
    setDbfCodepage(this, DbfTable::IBM437);
}

void MainWindow::on_actionIBM850_triggered()
{
    setDbfCodepage(this, DbfTable::IBM850);
}

void MainWindow::on_actionIBM866_triggered()
{
    setDbfCodepage(this, DbfTable::IBM866);
}

void MainWindow::on_actionWindows1250_triggered()
{
    setDbfCodepage(this, DbfTable::Windows1250);
}

void MainWindow::on_actionWindows1251_triggered()
{
    setDbfCodepage(this, DbfTable::Windows1251);
}

void MainWindow::on_actionWindows1252_triggered()
{
    setDbfCodepage(this, DbfTable::Windows1252);
}

void MainWindow::on_actionGB18030_GB2312_triggered()
{
    setDbfCodepage(this, DbfTable::GB18030);
}

void MainWindow::on_actionBig5_triggered()
{
    setDbfCodepage(this, DbfTable::Big5);
}

void MainWindow::on_actionShift_JIS_triggered()
{
    setDbfCodepage(this, DbfTable::Shift_JIS);
}

void MainWindow::on_viewMode_triggered()
{
    if (ui->frameInfo->isHidden()) {
        ui->frameInfo->show();
        ui->viewMode->setText(tr("精简视图"));
        return;
    }
    ui->frameInfo->hide();
    ui->viewMode->setText(tr("标准视图"));
    if (!loadingData) {
        // The table grows now, not at the next layout pass, so the rows that come
        // into view are counted in the new render window.
        ui->verticalLayout->activate();
        reCalculateTableBeginAndEnd();
    }
}

void MainWindow::on_actionautcolwidth_triggered()
{
    tableWidget->resizeColumnsToContents();
}

void MainWindow::on_actiontableSelectionBehaviorMenu_triggered()
{
    if (tableSelectionBehavior == QAbstractItemView::SelectItems) {
        tableSelectionBehavior = QAbstractItemView::SelectRows;
        tableWidget->setSelectionBehavior(tableSelectionBehavior);
        ui->actiontableSelectionBehaviorMenu->setText(tr("表格高亮按单元格选择"));
        tableWidget->clearSelection();
        statusBar_disPlayMessage(tr("切换到按行选择..."));
    } else {
        tableSelectionBehavior = QAbstractItemView::SelectItems;
        tableWidget->setSelectionBehavior(tableSelectionBehavior);
        ui->actiontableSelectionBehaviorMenu->setText(tr("表格高亮按行选择"));
        tableWidget->clearSelection();
        statusBar_disPlayMessage(tr("切换到按单元格选择..."));
    }
}
