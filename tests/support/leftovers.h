#ifndef LEFTOVERS_H
#define LEFTOVERS_H

#include <csignal>
#include <cstddef>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/file.h>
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

// Runs `job` in a child process that the system ends (SIGSYS) at its first call
// of one of the system calls `calls`, before the call does anything: a run killed
// at that moment of its work, whatever library makes the call. True when the
// child ended so.
inline bool killedAtCall(std::initializer_list<int> calls, const std::function<void()> &job)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::vector<sock_filter> filter;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        for (const int call : calls) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(125);
        job();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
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

// A child process that holds a lock of a file, of one kind, until released.
class LockHolder
{
public:
    ~LockHolder() { release(); }

    // "flock", "fcntl", "lockf" or "ofd"; true once the child holds it.
    bool hold(const QByteArray &path, const QString &kind)
    {
        int ready[2];
        int wait[2];
        if (::pipe(ready) != 0 || ::pipe(wait) != 0)
            return false;
        m_child = ::fork();
        if (m_child < 0)
            return false;
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(wait[1]);
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            struct flock record{};
            record.l_type = F_WRLCK;
            record.l_whence = SEEK_SET;
            bool held = false;
            if (kind == "flock")
                held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            else if (kind == "fcntl")
                held = ::fcntl(fd, F_SETLK, &record) == 0;
            else if (kind == "lockf")
                held = ::lockf(fd, F_TLOCK, 0) == 0;
            else
                held = ::fcntl(fd, F_OFD_SETLK, &record) == 0;
            const char answer = held ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            char end;
            while (::read(wait[0], &end, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(wait[0]);
        m_release = wait[1];
        char answer = 'n';
        const bool got = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        return got && answer == 'y';
    }

    void release()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_release = -1;
};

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
