#ifndef TASKPROGRESS_H
#define TASKPROGRESS_H

#include <atomic>
#include <functional>

#include <QtGlobal>

// How every long job (record passes, the DBF row index, zip extraction, saving,
// exports, imports, checks) tells whoever runs it how far it got, and learns
// whether to stop.
//
// The job decides where its progress points are and calls step() there with the
// count of what it has done: lines read, records written, entries extracted.
// Where it has nothing new to count (a second walk over what it already
// counted) it calls poll() instead. Either answers false when the job must stop
// at once; the job then ends with its cancelled result and keeps what its own
// contract says it keeps.
//
// A progress point is cheap: the runner looks at its stop flags at every one,
// but shows progress only when ProgressPace says it is time (about ten times a
// second), however often the job steps. So a job steps as often as it likes
// (every record where a record costs microseconds) and has no count of its own
// to keep the repaints down.
//
// A job never formats progress texts and never touches a window: the runner
// knows what to show. On the GUI thread that is WindowTaskProgress (frame),
// which shows a text made from the count, lets pending events through and
// watches the window's cancel flag and the Escape key. A job on a pool thread
// gets a CounterTaskProgress, which only stores the count for the window to read
// and signals it.
class TaskProgress
{
public:
    virtual ~TaskProgress() = default;

    // A progress point: `done` units of the job are finished. False: stop now.
    virtual bool step(qint64 done) = 0;
    // A progress point without a new count. False: stop now.
    virtual bool poll() = 0;
};

// The clock of the progress pace: milliseconds of a monotonic clock, coarse (a
// few milliseconds) and cheap enough to read at every progress point.
namespace ProgressClock
{
qint64 nowMs();
// Replaces the clock (nullptr: the real one again). For tests, which show the
// pace with a clock of their own; set it while no job runs.
void setForTests(qint64 (*clock)());
} // namespace ProgressClock

// When a runner shows progress: at the first progress point, then at the first
// one at least kIntervalMs after the last shown one.
class ProgressPace
{
public:
    static constexpr qint64 kIntervalMs = 100;

    // True when this progress point is to be shown (and counts as shown).
    bool due()
    {
        const qint64 now = ProgressClock::nowMs();
        if (m_shown && now - m_last < kIntervalMs)
            return false;
        m_shown = true;
        m_last = now;
        return true;
    }

private:
    qint64 m_last = 0;
    bool m_shown = false;
};

// The stop a runner has seen, kept: once a point answered stop, every later one
// does. A forced stop (the window is closing) goes before the user's (Escape);
// either is logged once.
class StopLatch
{
public:
    // False when either request is set now or was at an earlier point.
    bool goOn(bool forced, bool byUser);
    bool stopped() const { return m_stopped; }
    bool stoppedByUser() const { return m_byUser; }

private:
    bool m_stopped = false;
    bool m_byUser = false;
};

// How a long job ended, where its own result needs no more than that.
enum class TaskResult {
    Success,
    Cancelled, // stopped at a progress point
    Error
};

// The runner of a job on a pool thread. It may not touch the window, so at each
// step it stores the count in an integer the window owns, and when the pace says
// so calls `notify` (which emits the job's argument-less progress signal; the
// window's slot reads the counter on the GUI thread). The job stops when `stop`
// (the window is closing) or `userStop` (the user pressed Escape) is set; both are
// read atomically at every point, so the GUI thread may set them while the job
// runs.
class CounterTaskProgress : public TaskProgress
{
public:
    CounterTaskProgress(std::atomic<int> *counter, const std::atomic<bool> *stop,
                        std::function<void()> notify = {}, const std::atomic<bool> *userStop = nullptr);

    bool step(qint64 done) override;
    bool poll() override;
    // Whether a progress point has answered stop.
    bool stopped() const { return m_latch.stopped(); }
    // Whether it answered stop because of userStop.
    bool stoppedByUser() const { return m_latch.stoppedByUser(); }

private:
    bool goOn();

    std::atomic<int> *m_counter;
    const std::atomic<bool> *m_stop;
    std::function<void()> m_notify;
    const std::atomic<bool> *m_userStop;
    ProgressPace m_pace;
    StopLatch m_latch;
};

#endif // TASKPROGRESS_H
