#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include <memory>

#include <QString>
#include <QStringList>

class MainWindow;
template <typename T>
class QFutureWatcher;

namespace Bench {

// The real main window for benchmarks of what users wait for: built offscreen
// (1280 x 800) on a copy of a configuration folder (so that nothing is written
// into the given one), with every modal question answered as a user in a hurry
// would (message boxes OK, choosers their preselected entry, repairs accepted).
// Needs a QApplication.
class Window
{
public:
    Window(const QString &configDir, const QString &workDir, int compressLevel = 0);
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    MainWindow &main() { return *m_window; }

    // Opens a file through the road of a dropped file (pending path, then the load)
    // and returns once the first page is painted; true when a file is open.
    bool open(const QString &path);
    int recordCount() const;
    // Rows per page of the files opened from now on (the preference offers 100,000
    // to 2,000,000; a layout with many columns may get fewer).
    void setRowsPerPage(int rows);
    // The first column whose values the selection statistics count as numbers, or
    // -1 (the open file's kind decides, as the statistics do).
    int firstNumericColumn();
    // Window titles of the modal dialogs answered so far.
    QStringList dialogs() const { return *m_dialogs; }

private:
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<QStringList> m_dialogs;
};

// Waits until a pool job's watcher has finished and its finished slot has run.
void waitFor(QFutureWatcher<bool> *watcher);

// The xlsx export of page `page` (0: all) as the export command runs it, until its
// finished slot; true when the job ended and the workbook exists.
bool exportXlsx(MainWindow &w, const QString &path, int page);

} // namespace Bench

#endif // BENCHWINDOW_H
