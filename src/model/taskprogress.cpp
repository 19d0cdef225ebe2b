/*
 * Provides the progress clock and the pool-thread runner: a coarse monotonic clock that a test may
 * swap, and CounterTaskProgress, which at each step stores the clamped count, calls notify when
 * the pace allows, and asks its StopLatch whether to go on; the latch keeps the first stop and
 * logs it once.
 */
#include "model/taskprogress.h"

#include <limits>

#include <time.h>

#include "model/logcategories.h"

namespace
{
qint64 coarseMonotonicMs()
{
    timespec now{};
#ifdef CLOCK_MONOTONIC_COARSE
    // If the coarse clock exists but its call fails, the plain monotonic clock is read instead.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
#endif
        clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::atomic<qint64 (*)()> clockForTests{nullptr};
} // namespace

qint64 ProgressClock::nowMs()
{
    qint64 (*clock)() = clockForTests.load(std::memory_order_relaxed);
    return clock ? clock() : coarseMonotonicMs();
}

void ProgressClock::setForTests(qint64 (*clock)())
{
    clockForTests.store(clock);
}

CounterTaskProgress::CounterTaskProgress(std::atomic<int> *counter, const std::atomic<bool> *stop,
                                         std::function<void()> notify, const std::atomic<bool> *userStop)
    : m_counter(counter)
    , m_stop(stop)
    , m_notify(std::move(notify))
    , m_userStop(userStop)
{
}

bool CounterTaskProgress::step(qint64 done)
{
    // Clamped because the window's counter is an int: 3000000000 is stored as 2147483647, a
    // negative count as 0.
    if (m_counter)
        m_counter->store(int(qBound<qint64>(0, done, std::numeric_limits<int>::max())));
    if (m_notify && m_pace.due())
        m_notify();
    return goOn();
}

bool CounterTaskProgress::poll()
{
    return goOn();
}

bool CounterTaskProgress::goOn()
{
    // A null flag pointer counts as not set.
    return m_latch.goOn(m_stop && m_stop->load(), m_userStop && m_userStop->load());
}

bool StopLatch::goOn(bool forced, bool byUser)
{
    if (m_stopped)
        return false;
    // Checked first, so with both flags set the stop is logged as forced and m_byUser stays false.
    if (forced) {
        TaskLog::forcedStop();
    } else if (byUser) {
        m_byUser = true;
        TaskLog::userStop();
    } else {
        return true;
    }
    m_stopped = true;
    return false;
}
