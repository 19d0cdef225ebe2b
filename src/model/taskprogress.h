#ifndef TASKPROGRESS_H
#define TASKPROGRESS_H

#include <atomic>
#include <functional>

#include <QtGlobal>

// How every long job (record passes, the DBF row index, zip extraction, saving,
// exports, imports, checks) tells whoever runs it how far it got, and learns
// whether to stop.
//
// The job decides where its progress points are (at the interval its own loop
// states) and calls step() there with the count of what it has done: lines
// read, records written, entries extracted. Where it has nothing new to count
// (a second walk over what it already counted) it calls poll() instead. Either
// answers false when the job must stop at once; the job then ends with its
// cancelled result and keeps what its own contract says it keeps.
//
// A job never formats progress texts and never touches a window: the runner
// knows what to show. On the GUI thread that is WindowTaskProgress (frame),
// which shows a text made from the count, lets pending events through and
// watches the window's cancel flag. A job on a pool thread gets a
// CounterTaskProgress, which only stores the count for the window to read and
// signals it.
class TaskProgress
{
public:
    virtual ~TaskProgress() = default;

    // A progress point: `done` units of the job are finished. False: stop now.
    virtual bool step(qint64 done) = 0;
    // A progress point without a new count. False: stop now.
    virtual bool poll() = 0;
};

// How a long job ended, where its own result needs no more than that.
enum class TaskResult {
    Success,
    Cancelled, // stopped at a progress point
    Error
};

// The runner of a job on a pool thread. It may not touch the window, so at each
// step it stores the count in a plain integer the window owns and calls `notify`
// (which emits the job's argument-less progress signal; the window's slot reads
// the counter on the GUI thread). The job stops when `stop` is set; it is read
// atomically, so the GUI thread may set it while the job runs.
class CounterTaskProgress : public TaskProgress
{
public:
    CounterTaskProgress(std::atomic<int> *counter, const std::atomic<bool> *stop,
                        std::function<void()> notify = {});

    bool step(qint64 done) override;
    bool poll() override;
    // Whether a progress point has answered stop.
    bool stopped() const { return m_stopped; }

private:
    bool goOn();

    std::atomic<int> *m_counter;
    const std::atomic<bool> *m_stop;
    std::function<void()> m_notify;
    bool m_stopped = false;
};

#endif // TASKPROGRESS_H
