#ifndef BUSYSCOPE_H
#define BUSYSCOPE_H

#include <atomic>

#include <QFlags>
#include <QString>

// The wait cursor for as long as the object lives (or until hide()). Shown and
// hidden any number of times, it stacks one override cursor at most.
class WaitCursor
{
public:
    enum Start { ShowNow, Hidden };
    explicit WaitCursor(Start start = ShowNow);
    ~WaitCursor();
    WaitCursor(WaitCursor &&other) noexcept;
    WaitCursor &operator=(WaitCursor &&other) noexcept;
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void show();
    void hide();
    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

class BusyScope;

// The busy members of the main window, as a BusyScope sets and clears them.
struct BusyFlags
{
    bool *loadingData = nullptr;
    bool *taskRunning = nullptr;
    bool *exportRunning = nullptr;
    QString *taskRunningMessage = nullptr;
    // While it is set (the window is closing) a scope that ends leaves the flags
    // set, so that nothing else starts; only the wait cursor goes.
    const std::atomic<bool> *forceStopTask = nullptr;
    // The scope a thread-pool job holds until its finished slot runs. While it is
    // active, another scope that ends leaves the flags it holds (taskRunning with
    // its text, exportRunning) to it.
    const BusyScope *poolJob = nullptr;
};

// The busy state of one command or job: sets the chosen flags (and the busy text)
// when made, clears them when it ends, on every path out of the scope. A scope
// ends when it is destroyed, or earlier through end(); it ends once.
//
// The flags are set and cleared, not saved and restored: a scope inside another
// (a loader inside an open command) clears them when it ends, as each step of
// the open-file road expects.
//
// A thread-pool job keeps the busy state until its finished slot: move the
// scope into the window's pool-job scope once the job has started, and end that
// one in the finished slot.
class BusyScope
{
public:
    enum Part {
        Task = 0x1,     // taskRunning, with the busy text taskRunningMessage
        Export = 0x2,   // exportRunning: a report or an export is written
        Loading = 0x4,  // loadingData: a file is being loaded
        Cursor = 0x8,   // the wait cursor from the start (see also showWaitCursor)
    };
    Q_DECLARE_FLAGS(Parts, Part)

    // An ended scope: a place to move a running one into.
    BusyScope() = default;
    // message is the busy text of Task (an empty text refuses without a word).
    BusyScope(const BusyFlags &flags, Parts parts, const QString &message = QString());
    ~BusyScope();
    BusyScope(BusyScope &&other) noexcept;
    // Ends this scope first when it is still running.
    BusyScope &operator=(BusyScope &&other) noexcept;
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    bool isActive() const { return m_active; }
    bool holds(Part part) const { return m_active && m_parts.testFlag(part); }
    bool holdsTask() const { return holds(Task); }

    // The wait cursor for part of the work only (around a pass over the records,
    // not around a question to the user).
    void showWaitCursor();
    void hideWaitCursor();

    // Ends now: the wait cursor goes and the flags are cleared, unless a forced
    // stop is under way (the window is closing; the flags then stay set).
    void end();
    // Ends now and clears the flags even during a forced stop: for work that
    // leaves an idle window behind when it is cancelled.
    void endAfterCancel();

private:
    void finish(bool evenIfStopping);
    bool heldByPoolJob(Part part) const;

    BusyFlags m_flags;
    Parts m_parts;
    WaitCursor m_cursor{WaitCursor::Hidden};
    bool m_active = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BusyScope::Parts)

#endif // BUSYSCOPE_H
