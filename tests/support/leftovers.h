#ifndef LEFTOVERS_H
#define LEFTOVERS_H

#include <csignal>
#include <ctime>
#include <functional>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "model/filewrites.h"

// What a run killed in the middle of its work (kill -9) leaves beside the files it
// wrote, for the tests of the roads that clear such leftovers.
namespace Leftovers
{
// Runs `job` in a child process, which the job ends itself with SIGKILL at the
// moment it chooses (a progress point); true when the child ended so.
inline bool killedDuring(const std::function<void()> &job)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        job();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The files of the folder of a name of the program's temporary files.
inline QStringList in(const QString &folder)
{
    QStringList names;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : all) {
        if (FileWrites::isProgramTemporaryName(QFile::encodeName(name)))
            names << name;
    }
    return names;
}

// Makes the leftovers of the folder look as old as a later run finds them: not
// changed for longer than the age a leftover must reach.
inline void age(const QString &folder)
{
    const time_t then = ::time(nullptr) - FileWrites::LeftoverAgeSeconds - 60;
    struct utimbuf times{then, then};
    for (const QString &name : in(folder))
        ::utime(QFile::encodeName(QDir(folder).filePath(name)).constData(), &times);
}
} // namespace Leftovers

#endif // LEFTOVERS_H
