#include "model/taskprogress.h"

#include <limits>

#include "model/logcategories.h"

CounterTaskProgress::CounterTaskProgress(std::atomic<int> *counter, const std::atomic<bool> *stop,
                                         std::function<void()> notify)
    : m_counter(counter)
    , m_stop(stop)
    , m_notify(std::move(notify))
{
}

bool CounterTaskProgress::step(qint64 done)
{
    if (m_counter)
        m_counter->store(int(qBound<qint64>(0, done, std::numeric_limits<int>::max())));
    if (m_notify)
        m_notify();
    return goOn();
}

bool CounterTaskProgress::poll()
{
    return goOn();
}

bool CounterTaskProgress::goOn()
{
    if (!m_stop || !m_stop->load())
        return true;
    if (!m_stopped) {
        m_stopped = true;
        TaskLog::forcedStop();
    }
    return false;
}
