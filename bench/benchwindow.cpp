/*
 * Drives the real MainWindow the way a user does, for timing what users wait for. The constructor
 * first points the configuration at a scratch copy of the layout folder and installs a ModalRunner
 * dialog handler that answers every modal dialog and records its title, and only then builds and
 * shows the window; the destructor removes the handler again. Files go in through open(), which
 * fills the pending path and calls the load a dropped file triggers. waitFor() and exportXlsx()
 * block on a pool job's watcher so that a timed run ends only after the job's finished slot.
 */
#include "benchwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "model/utils.h"

namespace Bench {

namespace {

// A copy of the layout folder in the scratch folder (made once): the window writes
// its Setting.ini there and never into the folder it was given.
QString configCopy(const QString &configDir, const QString &workDir)
{
    // The copy is made only when the folder does not exist yet, so windows built later on the same
    // work folder reuse it, along with any Setting.ini an earlier window wrote there.
    const QString copy = QDir(workDir).filePath(QStringLiteral("config"));
    if (!QFileInfo::exists(copy)) {
        QDir().mkpath(copy);
        const QDir source(configDir);
        // Only plain files are copied; subfolders of the layout folder are not carried over.
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), QDir(copy).filePath(name));
    }
    return copy + QLatin1Char('/');
}

} // namespace

Window::Window(const QString &configDir, const QString &workDir, int compressLevel)
    : m_dialogs(std::make_shared<QStringList>())
{
    // Set before the MainWindow exists, so the window reads and writes the copy from its first
    // step.
    Utils::setConfigPathOverride(configCopy(configDir, workDir));
    // The handler holds its own share of the list, so the list outlives whichever of the handler
    // or this object goes first.
    std::shared_ptr<QStringList> seen = m_dialogs;
    ModalRunner::setDialogHandler([seen](QDialog *dialog) {
        *seen << dialog->windowTitle();
        // The int returned is the dialog's answer: Ok for message boxes, Accepted for every other
        // dialog.
        if (qobject_cast<QMessageBox *>(dialog))
            return int(QMessageBox::Ok);
        // Choosers confirm their preselected entry; the repair question accepts.
        if (auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("pushButton")))
            confirm->click();
        return int(QDialog::Accepted);
    });
    QByteArray arg0 = QCoreApplication::applicationFilePath().toLocal8Bit();
    // A one-entry argument list naming only this program, null-terminated as a C main's argv is,
    // so the window is given no file to open.
    char *argv[] = {arg0.data(), nullptr};
    m_window.reset(new MainWindow(1, argv));
    m_window->loadFileTimer->stop(); // files are opened by open(), not by the timer
    m_window->resize(1280, 800);
    m_window->show();
    // Lets the show and the first layout happen here, outside any timed run.
    QApplication::processEvents();
    // Set after construction; it applies to the files opened from now on.
    m_window->compressLevel = compressLevel;
}

Window::~Window()
{
    ModalRunner::reset();
}

bool Window::open(const QString &path)
{
    m_window->pendingOpenFilePath = path;
    m_window->loadFileOnWindowisOpenOrDragEnter();
    QApplication::processEvents(); // lays out and paints the first page
    // Any file type other than NoFile counts as opened, even when its load went on to ask
    // questions the handler answered.
    return m_window->currentOpenFileType != FileType::NoFile;
}

void Window::setRowsPerPage(int rows)
{
    m_window->pageRowSize = rows;
}

int Window::firstNumericColumn()
{
    MainWindow &w = *m_window;
    // Columns are tried left to right. OFD and fixed layouts count a field typed "N", CSV files
    // use the per-column number flag, and DBF files ask the window. value(c) yields a
    // default-constructed entry when a list is shorter than the table's columns.
    for (int c = 0; c < w.tableWidget->columnCount(); ++c) {
        bool numeric = false;
        switch (w.currentOpenFileType) {
        case FileType::OfdFile:
            numeric = w.ofdFileDefinition.getFieldList().value(c).getFieldType() == QLatin1String("N");
            break;
        case FileType::FixedFile:
            numeric = w.fixedFileDefinition.getFieldList().value(c).getFieldType() == QLatin1String("N");
            break;
        case FileType::CsvFile:
            numeric = w.csvFieldIsNumber.value(c).getIsNumber();
            break;
        case FileType::DbfFile:
            numeric = w.dbfColIsNumber(c);
            break;
        // With no file or any other kind, no column counts, and the result is -1.
        default:
            break;
        }
        if (numeric)
            return c;
    }
    return -1;
}

int Window::recordCount() const
{
    return m_window->recordCountOfOpenFile();
}

void waitFor(QFutureWatcher<bool> *watcher)
{
    // The finished slot (connected first) runs, then the loop ends.
    QEventLoop loop;
    // Connected before the isFinished check, so a job that finishes between the check and exec()
    // still ends the loop.
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    if (!watcher->isFinished())
        loop.exec();
    // Handles events still queued when the watcher had already finished and the loop was skipped.
    QCoreApplication::processEvents();
}

bool exportXlsx(MainWindow &w, const QString &path, int page)
{
    // Removed first, so the existence check at the end can only pass for a workbook this export
    // wrote.
    QFile::remove(path);
    // False when the export did not start; there is then nothing to wait for.
    if (!w.save2Xlsx(path, page))
        return false;
    waitFor(w.save2XlsxWatcher);
    // A task still marked running means the job did not end, even if the file exists.
    return !w.taskRunning && QFileInfo::exists(path);
}

} // namespace Bench
