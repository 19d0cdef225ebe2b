// The rule editor command: every use opens a further, independent editor window on
// copies of the layouts as they are loaded now, also while a task runs or no file is
// open. The editor tells the main window which INI files it rewrote; the main window
// reloads its configuration the next time it is activated.
#include "frame/mainwindow.h"

#include "checks/formfieldcheckedittools.h"

void MainWindow::on_action_fieldcheckconfigtools_triggered()
{
    auto *editor = new FormFieldCheckEditTools(ofdConfigList, csvConfigList, fixedConfigList, nullptr);
    connect(editor, &FormFieldCheckEditTools::sendConfigChange, this, &MainWindow::getConfigFileChange);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    editor->raise();
    editor->activateWindow();
}
