#ifndef RECORDINGPROGRESS_H
#define RECORDINGPROGRESS_H

#include <functional>

#include <QList>

#include "model/taskprogress.h"

// A runner for tests of long jobs: records every progress point and answers stop
// once a given number of points have answered go on.
class RecordingProgress : public TaskProgress
{
public:
    QList<qint64> steps; // the count of every step, in order
    int polls = 0;
    // Progress points (steps and polls) that answer go on before one answers stop; -1: never stop.
    int stopAfter = -1;
    // Called at every step, before the answer (to look at what the job did so far).
    std::function<void(qint64 done)> onStep;

    bool step(qint64 done) override
    {
        steps << done;
        if (onStep)
            onStep(done);
        return answer();
    }
    bool poll() override
    {
        ++polls;
        return answer();
    }
    int points() const { return m_points; }

private:
    bool answer() { return stopAfter < 0 || ++m_points <= stopAfter; }

    int m_points = 0;
};

#endif // RECORDINGPROGRESS_H
