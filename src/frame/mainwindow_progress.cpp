#include "frame/mainwindow_progress.h"

#include <QCoreApplication>
#include <QDebug>

#include "frame/mainwindow.h"

WindowTaskProgress::WindowTaskProgress(MainWindow *window, Text text)
    : m_window(window)
    , m_text(std::move(text))
{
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
    if (!m_window->forceStopTask)
        return true;
    if (!m_stopped) {
        m_stopped = true;
        qDebug() << "强制立即终止任务";
    }
    return false;
}
