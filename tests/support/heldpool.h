#ifndef HELDPOOL_H
#define HELDPOOL_H

#include <atomic>
#include <memory>

#include <QThread>
#include <QThreadPool>

// Holds Qt's global thread pool: it gets one thread, and that thread waits until
// release(), so a job started meanwhile only queues. For tests that deliver
// something (a key, a request to stop) before a pool job runs.
class HeldPool
{
public:
    HeldPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        // The state outlives this object for as long as the holding task runs.
        std::shared_ptr<State> state = m_state;
        pool->start([state]() {
            state->holding = true;
            while (!state->released)
                QThread::msleep(1);
        });
        while (!m_state->holding)
            QThread::msleep(1);
    }
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void release() { m_state->released = true; }

private:
    struct State
    {
        std::atomic<bool> holding{false};
        std::atomic<bool> released{false};
    };
    int m_threads;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

#endif // HELDPOOL_H
