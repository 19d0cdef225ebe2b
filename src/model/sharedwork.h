#ifndef SHAREDWORK_H
#define SHAREDWORK_H

#include <functional>
#include <memory>

class QSemaphore;

// One piece of work done by the calling thread and, at once, by idle threads of
// the global pool: each runs the same function, which takes its share from a
// counter of its own until none is left. A thread of the pool is taken only where
// it is idle, so the caller never waits for other work to end (with every thread
// of the pool busy it does the whole work alone).
namespace SharedWork
{
// How many threads beside the caller are worth taking for `shares` shares of
// work: none for fewer than two, at most `threads` in all (caller included) and
// no more than the machine has cores.
int helpersFor(long long shares, int threads);
// Runs work(worker) on this thread (worker 0) and on up to `helpers` idle threads
// of the pool (workers 1, 2, ...: each number given to one run, so that a run may
// use memory kept for its number), and returns once every run has returned.
void run(int helpers, const std::function<void(int worker)> &work);

// The same, begun now on the helpers alone while the caller goes on with other
// things; join() (or the destructor) runs the work on the caller too (worker 0),
// which then takes its share of what is left, and waits for every run.
class Begun
{
public:
    Begun(int helpers, std::function<void(int worker)> work);
    ~Begun();
    Begun(const Begun &) = delete;
    Begun &operator=(const Begun &) = delete;

    void join();

private:
    std::function<void(int worker)> m_work;
    std::shared_ptr<QSemaphore> m_done;
    int m_started = 0;
    bool m_joined = false;
};
// Has `helpers` threads of the pool made, to stay idle, and keeps threads of the
// pool once made: a job shared out later then finds them waiting, instead of
// waiting while each is made (about 0.3 ms each, far more under load), as the
// first job of a process, or one after a pause, would. Returns at once: the
// threads are made on a thread of the pool. Where the pool is busy it makes fewer.
void prepare(int helpers);
} // namespace SharedWork

#endif // SHAREDWORK_H
