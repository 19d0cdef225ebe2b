#ifndef MODALRUNNER_H
#define MODALRUNNER_H

#include <functional>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

// The one door through which the program runs its modal dialogs (choosers,
// confirmations, message boxes, file dialogs). Users see the real dialogs; tests
// install a handler that answers them without an event loop of their own.
class ModalRunner
{
public:
    // Answers one modal dialog: may change the dialog's widgets and returns what
    // exec() would have returned (QDialog::Accepted, a QMessageBox button, ...).
    using DialogHandler = std::function<int(QDialog *dialog)>;
    // Answers a file dialog: gets the caption and returns the chosen path(s).
    using FileHandler = std::function<QStringList(const QString &caption)>;

    static int exec(QDialog *dialog);
    // A message box with one "OK" button whose text is shown as plain text (it may
    // quote lines of a data file).
    static void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                 const QString &text);
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString());
    // A save dialog whose default suffix completes a name typed without one before
    // the dialog asks whether to replace an existing file, so the path returned is
    // the one the user confirmed. It runs through exec(): tests answer the
    // QFileDialog itself (selectFile, then Accepted) and get Qt's own completion.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, const QString &defaultSuffix);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

    static void setDialogHandler(DialogHandler handler);
    static void setFileHandler(FileHandler handler);
    static void reset();
    static bool hasDialogHandler();
};

// Hands URLs and new program instances to the desktop. Tests replace it with a
// double that records the calls.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    virtual bool openUrl(const QUrl &url);
    virtual bool startDetached(const QString &program, const QStringList &arguments);

    static DesktopLauncher *instance();
    // Takes no ownership; nullptr restores the real launcher.
    static void setInstance(DesktopLauncher *launcher);
};

#endif // MODALRUNNER_H
