#ifndef MAINWINDOW_PROGRESS_H
#define MAINWINDOW_PROGRESS_H

#include <functional>
#include <memory>

#include <QString>

#include "model/taskprogress.h"

class MainWindow;

// The main window's runner of a long job on the GUI thread. At every step it
// shows the text made from the job's count in the status bar (nothing when the
// text is empty), lets pending events through and then looks at the window's
// cancel flag `forceStopTask`, which only closing the window sets: when it is
// set, "强制立即终止任务" goes to the log (category tavrello.task) and the job
// is told to stop.
//
// A job the user may stop himself also stops when the Escape key is pressed while
// it runs (stopOnEscape).
//
// The busy state and the wait cursor are the job's BusyScope or WaitCursor,
// which end (and take the cursor down) when the stopped job returns.
class WindowTaskProgress : public TaskProgress
{
public:
    using Text = std::function<QString(qint64 done)>;

    explicit WindowTaskProgress(MainWindow *window, Text text = Text());
    ~WindowTaskProgress() override;

    bool step(qint64 done) override;
    bool poll() override;
    // Whether a progress point has answered stop.
    bool stopped() const { return m_stopped; }

    // From now until this object goes, the Escape key stops the job at its next
    // progress point (the key then reaches no window).
    void stopOnEscape();
    // Whether the job was told to stop because the user pressed Escape (and not
    // because the window is closing).
    bool stoppedByUser() const { return m_stoppedByUser; }

private:
    class EscapeWatch;

    bool goOn();

    MainWindow *m_window;
    Text m_text;
    bool m_stopped = false;
    bool m_stoppedByUser = false;
    std::unique_ptr<EscapeWatch> m_escape;
};

#endif // MAINWINDOW_PROGRESS_H
