#include "model/sharedwork.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

// The pool hands work over through Qt's own locks, which a thread sanitizer does
// not see (Qt is not built for it): the hand-overs are told to it here. GCC says
// that the sanitizer is on by a macro, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRELLO_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(TAVRELLO_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#define HANDED_OVER(address) __tsan_release(address)
#define TAKEN_OVER(address) __tsan_acquire(address)
#else
#define HANDED_OVER(address) ((void)(address))
#define TAKEN_OVER(address) ((void)(address))
#endif

namespace SharedWork
{
namespace
{
// A run is handed to a thread of the pool through the pool's queue, under one
// lock for every run: told as one place, whose address a run knows before it has
// read anything it was given.
char poolQueue;
} // namespace

int helpersFor(long long shares, int threads)
{
    if (shares < 2)
        return 0;
    const long long all = std::min<long long>({shares, (long long)threads, (long long)QThread::idealThreadCount()});
    return int(std::max<long long>(0, all - 1));
}

void run(int helpers, const std::function<void(int worker)> &work)
{
    Begun begun(helpers, work);
    begun.join();
}

Begun::Begun(int helpers, std::function<void(int worker)> work)
    // The semaphore is the helpers' own as well: the last one may still be inside
    // release() when join() has returned.
    : m_work(std::move(work)), m_done(std::make_shared<QSemaphore>())
{
    for (int k = 0; k < helpers; ++k) {
        const int worker = m_started + 1;
        const std::function<void(int)> *work = &m_work;
        const auto done = m_done;
        QRunnable *run = QRunnable::create([work, done, worker]() {
            TAKEN_OVER(&poolQueue);
            (*work)(worker);
            HANDED_OVER(done.get());
            done->release();
        });
        HANDED_OVER(&poolQueue);
        if (!QThreadPool::globalInstance()->tryStart(run)) {
            delete run;
            break;
        }
        ++m_started;
    }
}

Begun::~Begun()
{
    join();
}

void Begun::join()
{
    if (m_joined)
        return;
    m_joined = true;
    m_work(0);
    m_done->acquire(m_started);
    TAKEN_OVER(m_done.get());
}

namespace
{
// Starts `others` runs on the pool beside the calling run, each holding its
// thread until every one has started, so that the pool does not hand the same
// idle thread to the next: the pool then keeps others + 1 threads.
void holdTogether(QThreadPool *pool, int others)
{
    const auto started = std::make_shared<QSemaphore>();
    const auto go = std::make_shared<QSemaphore>();
    int count = 0;
    for (; count < others; ++count) {
        QRunnable *run = QRunnable::create([started, go]() {
            TAKEN_OVER(&poolQueue);
            started->release();
            go->acquire();
        });
        HANDED_OVER(&poolQueue);
        if (!pool->tryStart(run)) {
            delete run;
            break;
        }
    }
    // (A thread slow to start under load is not waited for long: it is made anyway.)
    started->tryAcquire(count, 100);
    go->release(count);
}
} // namespace

void prepare(int helpers)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Threads made from now on are kept (an idle one costs nothing but its stack).
    pool->setExpiryTimeout(-1);
    helpers = std::min(helpers, std::max(0, QThread::idealThreadCount() - 1));
    if (helpers <= 0)
        return;
    // The caller goes on at once: a thread of the pool makes the others and waits
    // for them to start (under load that takes a while).
    QRunnable *first = QRunnable::create([pool, helpers]() {
        TAKEN_OVER(&poolQueue);
        holdTogether(pool, helpers - 1);
    });
    HANDED_OVER(&poolQueue);
    if (!pool->tryStart(first))
        delete first;
}
} // namespace SharedWork
