#ifndef CHILDRUN_H
#define CHILDRUN_H

#include <functional>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a job in a child process of the test, for the cases the test process cannot
// be in itself: as another user (the tests run as root, whose permission checks
// pass every read-only file and folder), or with a folder made a read-only mount
// (in a mount namespace of the child's own; nothing outside it sees the change).
// The job's exit code and a text it gives come back.
namespace ChildRun
{
enum class Setup {
    // As the user "nobody" when the test runs as root; as the test's own user else.
    AsOtherUser,
    // `folder` bind-mounted on itself read-only; needs the right to make mounts.
    ReadOnlyMount,
    // A file system of 64 KiB mounted on `folder` (which hides what the folder
    // holds): a disk that fills up, with ENOSPC. Needs the right to make mounts.
    SmallDisk,
};

struct Outcome
{
    // False when the child could not be set up (no right to make mounts, no fork).
    bool ran = false;
    int code = -1;
    QString text;
};

inline bool setUp(Setup setup, const QByteArray &folder)
{
    if (setup == Setup::AsOtherUser) {
        if (::geteuid() != 0)
            return true;
        const gid_t nobody = 65534;
        return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (setup == Setup::SmallDisk)
        return ::mount("tavrello-small", folder.constData(), "tmpfs", 0, "size=64k") == 0;
    return ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0
           && ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

inline Outcome run(Setup setup, const QString &folder, const std::function<int(QString *text)> &job)
{
    constexpr int kSetUpFailed = 125;
    Outcome outcome;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return outcome;
    const QByteArray folderName = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return outcome;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!setUp(setup, folderName))
            ::_exit(kSetUpFailed);
        QString text;
        const int code = job(&text);
        const QByteArray bytes = text.toUtf8();
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(pipeEnds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    QByteArray bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        bytes.append(chunk, int(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kSetUpFailed)
        return outcome;
    outcome.ran = true;
    outcome.code = WEXITSTATUS(status);
    outcome.text = QString::fromUtf8(bytes);
    return outcome;
}
} // namespace ChildRun

#endif // CHILDRUN_H
