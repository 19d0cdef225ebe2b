#include "model/sharedwork.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace SharedWork
{
int helpersFor(long long shares, int threads)
{
    if (shares < 2)
        return 0;
    const long long all = std::min<long long>({shares, (long long)threads, (long long)QThread::idealThreadCount()});
    return int(std::max<long long>(0, all - 1));
}

void run(int helpers, const std::function<void(int worker)> &work)
{
    // The semaphore is the helpers' own as well: the last one may still be inside
    // release() when this call has returned.
    const auto done = std::make_shared<QSemaphore>();
    int started = 0;
    for (int k = 0; k < helpers; ++k) {
        const int worker = started + 1;
        if (!QThreadPool::globalInstance()->tryStart([&work, done, worker]() {
                work(worker);
                done->release();
            }))
            break;
        ++started;
    }
    work(0);
    done->acquire(started);
}

void prepare(int helpers)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Threads made from now on are kept (an idle one costs nothing but its stack).
    pool->setExpiryTimeout(-1);
    helpers = std::min(helpers, std::max(0, QThread::idealThreadCount() - 1));
    // Each run holds its thread until every one has started, so that the pool
    // does not hand the same idle thread to the next.
    const auto started = std::make_shared<QSemaphore>();
    const auto go = std::make_shared<QSemaphore>();
    int count = 0;
    for (; count < helpers; ++count) {
        if (!pool->tryStart([started, go]() {
                started->release();
                go->acquire();
            }))
            break;
    }
    // (A thread slow to start under load is not waited for long: it is made anyway.)
    started->tryAcquire(count, 100);
    go->release(count);
}
} // namespace SharedWork
