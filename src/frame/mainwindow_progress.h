#ifndef MAINWINDOW_PROGRESS_H
#define MAINWINDOW_PROGRESS_H

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "model/taskprogress.h"

class MainWindow;
class QWidget;

// Watches the Escape key of one window while it lives: a press on that window or
// on any widget in it is taken (it reaches no widget) and counts as a request to
// stop the running job. A key meant for a modal dialog (a question the job asks,
// a box it shows) or for another window is left alone.
class EscapeKeyWatch : public QObject
{
public:
    // onPress, when given, runs at the first press.
    explicit EscapeKeyWatch(QWidget *window, std::function<void()> onPress = {});
    ~EscapeKeyWatch() override;

    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_onPress;
    bool m_pressed = false;
};

// The main window's runner of a long job on the GUI thread.
//
// At every step and poll it looks at the stop requests: the window's cancel flag
// `forceStopTask`, which only closing the window sets ("强制立即终止任务" then goes
// to the log, category tavrello.task), and the Escape key pressed while the job
// runs ("用户按Esc键终止任务"; stoppedByUser() tells the two apart). Either makes
// this and every later point answer stop.
//
// Progress is shown by the pace (ProgressPace: the first point, then about ten a
// second): the status bar gets the text made from the job's count, with the hint
// that Escape stops the job (nothing when the text is empty), and pending events
// are let through, which is when a key press or a close request can arrive.
// Between two shown points a step costs a clock read and the flag tests: the
// text function is not called.
//
// The busy state and the wait cursor are the job's BusyScope or WaitCursor,
// which end (and take the cursor down) when the stopped job returns. A job that
// is stopped leaves the file on disk and the records as they were and says so.
class WindowTaskProgress : public TaskProgress
{
public:
    using Text = std::function<QString(qint64 done)>;

    explicit WindowTaskProgress(MainWindow *window, Text text = Text());
    ~WindowTaskProgress() override;

    bool step(qint64 done) override;
    bool poll() override;
    // Whether a progress point has answered stop.
    bool stopped() const { return m_latch.stopped(); }
    // Whether the job was told to stop because the user pressed Escape (and not
    // because the window is closing).
    bool stoppedByUser() const { return m_latch.stoppedByUser(); }

    // A status text with the hint that Escape stops the job after it, the text
    // kept whole: "正在搜索第9行,请耐心等待..." becomes "正在搜索第9行,请耐心等待...(按Esc键可取消)".
    static QString withEscapeHint(const QString &text);

private:
    bool goOn();

    MainWindow *m_window;
    Text m_text;
    ProgressPace m_pace;
    StopLatch m_latch;
    std::unique_ptr<EscapeKeyWatch> m_escape;
};

#endif // MAINWINDOW_PROGRESS_H
