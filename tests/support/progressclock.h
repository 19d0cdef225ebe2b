#ifndef PROGRESSCLOCK_H
#define PROGRESSCLOCK_H

#include "model/taskprogress.h"

// While it lives, the clock of the progress pace moves on by a whole interval at
// every reading: every progress point of a job is shown and lets events through,
// however fast the machine. For tests that look at the texts of progress points
// or deliver events (a key, a close request) in the middle of a job.
class EveryProgressPointShown
{
public:
    EveryProgressPointShown() { ProgressClock::setForTests(&tick); }
    ~EveryProgressPointShown() { ProgressClock::setForTests(nullptr); }
    EveryProgressPointShown(const EveryProgressPointShown &) = delete;
    EveryProgressPointShown &operator=(const EveryProgressPointShown &) = delete;

private:
    static qint64 tick()
    {
        static qint64 now = 0;
        return now += ProgressPace::kIntervalMs;
    }
};

#endif // PROGRESSCLOCK_H
