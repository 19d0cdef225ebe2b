#include "frame/mainwindow_progress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "frame/mainwindow.h"
#include "model/logcategories.h"

// Takes every Escape key of the application while it is installed.
class WindowTaskProgress::EscapeWatch : public QObject
{
public:
    EscapeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                if (event->type() == QEvent::KeyPress)
                    pressed = true;
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

WindowTaskProgress::WindowTaskProgress(MainWindow *window, Text text)
    : m_window(window)
    , m_text(std::move(text))
{
}

WindowTaskProgress::~WindowTaskProgress() = default;

void WindowTaskProgress::stopOnEscape()
{
    if (!m_escape && QCoreApplication::instance())
        m_escape.reset(new EscapeWatch);
}

bool WindowTaskProgress::step(qint64 done)
{
    if (m_text) {
        const QString message = m_text(done);
        if (!message.isEmpty())
            m_window->statusBar_disPlayMessage(message);
    }
    return poll();
}

bool WindowTaskProgress::poll()
{
    QCoreApplication::processEvents();
    return goOn();
}

bool WindowTaskProgress::goOn()
{
    if (m_window->forceStopTask) {
        if (!m_stopped) {
            m_stopped = true;
            TaskLog::forcedStop();
        }
        return false;
    }
    if (m_escape && m_escape->pressed) {
        if (!m_stopped) {
            m_stopped = true;
            m_stoppedByUser = true;
            qCDebug(lcTask) << "用户按Esc键终止任务";
        }
        return false;
    }
    return true;
}
