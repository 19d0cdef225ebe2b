#ifndef LOADCLOCKPAUSE_H
#define LOADCLOCKPAUSE_H

#include <QDateTime>
#include <QElapsedTimer>

// Holds a load's clock still while one of its questions waits for the user: the
// start is moved on by the time waited, so the time a load reports is the time
// the program worked, not the time the user thought.
class LoadClockPause
{
public:
    explicit LoadClockPause(QDateTime &loadStart)
        : m_loadStart(loadStart)
    {
        m_waiting.start();
    }
    ~LoadClockPause() { m_loadStart = m_loadStart.addMSecs(m_waiting.elapsed()); }

    LoadClockPause(const LoadClockPause &) = delete;
    LoadClockPause &operator=(const LoadClockPause &) = delete;

private:
    QDateTime &m_loadStart;
    QElapsedTimer m_waiting;
};

#endif // LOADCLOCKPAUSE_H
