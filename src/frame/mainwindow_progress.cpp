/*
 * Implements the Escape watch and the main window's progress runner: each WindowTaskProgress owns
 * an EscapeKeyWatch filtering every application event while it lives, and step and poll pass the
 * window's forceStopTask flag and the Escape state to a StopLatch, processing events only at paced
 * points.
 */
#include "frame/mainwindow_progress.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "frame/mainwindow.h"
#include "model/logcategories.h"

EscapeKeyWatch::EscapeKeyWatch(QWidget *window, std::function<void()> onPress)
    : m_window(window)
    , m_onPress(std::move(onPress))
{
    // The filter sits on the application, not the window, so keys aimed at any child widget reach
    // it first.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

EscapeKeyWatch::~EscapeKeyWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool EscapeKeyWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window && !QApplication::activeModalWidget()) {
        // Both event types are swallowed, but only the first KeyPress counts: repeated presses
        // neither call onPress again nor change m_pressed.
        if (type == QEvent::KeyPress && !m_pressed) {
            m_pressed = true;
            if (m_onPress)
                m_onPress();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

WindowTaskProgress::WindowTaskProgress(MainWindow *window, Text text)
    : m_window(window)
    , m_text(std::move(text))
    , m_escape(new EscapeKeyWatch(window))
{
}

WindowTaskProgress::~WindowTaskProgress() = default;

QString WindowTaskProgress::withEscapeHint(const QString &text)
{
    return text + QStringLiteral("(按Esc键可取消)");
}

bool WindowTaskProgress::step(qint64 done)
{
    // Once stopped, or between paced points, no text is built and no events run.
    if (m_latch.stopped() || !m_pace.due())
        return goOn();
    if (m_text) {
        const QString message = m_text(done);
        if (!message.isEmpty())
            m_window->statusBar_disPlayMessage(withEscapeHint(message));
    }
    QCoreApplication::processEvents();
    return goOn();
}

bool WindowTaskProgress::poll()
{
    if (!m_latch.stopped() && m_pace.due())
        QCoreApplication::processEvents();
    return goOn();
}

bool WindowTaskProgress::goOn()
{
    return m_latch.goOn(m_window->forceStopTask, m_escape->pressed());
}
