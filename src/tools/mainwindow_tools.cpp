// The tool windows of the "附加工具" menu and the OFD test-file generator of the File
// menu: each use opens a further, independent window owned by the main window; none
// reads or changes the open file.
#include "frame/mainwindow.h"

#include "tools/createofdwindow.h"
#include "tools/dialogmodifymtime.h"
#include "tools/dialogoktools.h"

namespace
{
void showToolWindow(QDialog *dialog)
{
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
} // namespace

void MainWindow::on_actionOKTools_triggered()
{
    showToolWindow(new DialogOKTools(this));
}

void MainWindow::on_actionmtime_triggered()
{
    showToolWindow(new DialogModifyMtime(this));
}

void MainWindow::on_actioncreatenewofdfile_triggered()
{
    showToolWindow(new CreateOFDWindow(this));
}
