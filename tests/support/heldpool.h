#ifndef HELDPOOL_H
#define HELDPOOL_H

#include <atomic>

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
        pool->start([this]() {
            m_holding = true;
            while (!m_released)
                QThread::msleep(1);
        });
        while (!m_holding)
            QThread::msleep(1);
    }
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void release() { m_released = true; }

private:
    int m_threads;
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_released{false};
};

#endif // HELDPOOL_H
