/*
 * Implements ModalRunner and DesktopLauncher on file-scope state: two optional handlers and a
 * launcher pointer, all empty at start so that real Qt dialogs and desktop calls run. Each dialog
 * call checks its handler first and falls back to Qt only when none is set. The save overload with
 * a default suffix always builds a QFileDialog and runs it through exec, so only the dialog
 * handler can answer it, never the file handler. reset clears both handlers but leaves the
 * launcher as it was set.
 */
#include "frame/modalrunner.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QProcess>

namespace {
ModalRunner::DialogHandler g_dialogHandler;
ModalRunner::FileHandler g_fileHandler;
DesktopLauncher g_realLauncher;
// nullptr means instance() hands out g_realLauncher.
DesktopLauncher *g_launcher = nullptr;

// An empty list, whether from a handler or from no selection, becomes an empty string, which is
// the same value Qt's dialogs return on cancel.
QString firstOrEmpty(const QStringList &list)
{
    return list.isEmpty() ? QString() : list.first();
}
} // namespace

int ModalRunner::exec(QDialog *dialog)
{
    if (g_dialogHandler) {
        int result = g_dialogHandler(dialog);
        // Makes dialog->result() agree with the returned value, as it would after a real exec().
        // On this path the dialog is never shown.
        dialog->setResult(result);
        return result;
    }
    return dialog->exec();
}

void ModalRunner::showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                   const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // The result is dropped, since the box offers only the OK button.
    exec(&box);
}

QString ModalRunner::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter)
{
    // The handler sees only the caption; parent, dir and filter are ignored on this path.
    if (g_fileHandler)
        return firstOrEmpty(g_fileHandler(caption));
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ModalRunner::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter)
{
    if (g_fileHandler)
        return firstOrEmpty(g_fileHandler(caption));
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString ModalRunner::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Qt's own dialog adds the suffix before its question about replacing a file; a
    // native one may ask about the name as typed and get the suffix only afterwards.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Preselects dir, so a dir that names a file also fills in the name field.
    dialog.selectFile(dir);
    // Any result other than Accepted, including one from a handler, returns an empty string.
    if (exec(&dialog) != QDialog::Accepted)
        return QString();
    return firstOrEmpty(dialog.selectedFiles());
}

QString ModalRunner::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (g_fileHandler)
        return firstOrEmpty(g_fileHandler(caption));
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void ModalRunner::setDialogHandler(DialogHandler handler) { g_dialogHandler = std::move(handler); }
void ModalRunner::setFileHandler(FileHandler handler) { g_fileHandler = std::move(handler); }
void ModalRunner::reset()
{
    g_dialogHandler = nullptr;
    g_fileHandler = nullptr;
}
bool ModalRunner::hasDialogHandler() { return static_cast<bool>(g_dialogHandler); }

bool DesktopLauncher::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

DesktopLauncher *DesktopLauncher::instance() { return g_launcher ? g_launcher : &g_realLauncher; }
// A double passed here must outlive its use, or be replaced by nullptr first.
void DesktopLauncher::setInstance(DesktopLauncher *launcher) { g_launcher = launcher; }
