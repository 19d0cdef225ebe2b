#ifndef CHILDRUN_H
#define CHILDRUN_H

#include <functional>
#include <initializer_list>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstddef>

#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Whether the address sanitizer is on: GCC says so by a macro, clang by
// __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHILDRUN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef CHILDRUN_ADDRESS_SANITIZER
#define CHILDRUN_ADDRESS_SANITIZER 0
#endif

// Runs a job in a child process of the test, for the cases the test process cannot
// be in itself: as another user (the tests run as root, whose permission checks
// pass every read-only file and folder), with a folder made a read-only mount
// (in a mount namespace of the child's own; nothing outside it sees the change),
// or on a disk that fails (the system calls that write or sync a file answer with
// an input/output error, as a failing disk's do). The job's exit code and a text
// it gives come back.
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
    // Every write to a file (any descriptor but the standard ones) fails with EIO.
    WritesFail,
    // Every fsync and fdatasync fails with EIO: the disk took the bytes into its
    // cache but could not keep them.
    SyncsFail,
};

struct Outcome
{
    // False when the child could not be set up (no right to make mounts, no fork,
    // failing writes under the address sanitizer).
    bool ran = false;
    int code = -1;
    QString text;
};

// Makes the system calls `calls` of this process fail with EIO, for every
// descriptor from 3 on but `spared` (the one the outcome goes back through).
inline bool failCalls(std::initializer_list<int> calls, int spared)
{
    std::vector<sock_filter> filter;
    auto statement = [&](unsigned short code, unsigned k) { filter.push_back(BPF_STMT(code, k)); };
    auto jump = [&](unsigned short code, unsigned k, unsigned char yes, unsigned char no) {
        filter.push_back(BPF_JUMP(code, k, yes, no));
    };
    // Another architecture's calls pass untouched.
    statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    const unsigned char count = static_cast<unsigned char>(calls.size());
    unsigned char left = count;
    for (const int call : calls) {
        // A listed call goes on to the descriptor test, past the calls after it.
        --left;
        jump(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), static_cast<unsigned char>(left + 1), 0);
    }
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]));
    jump(BPF_JMP | BPF_JGE | BPF_K, 3, 1, 0);
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    jump(BPF_JMP | BPF_JEQ | BPF_K, unsigned(spared), 0, 1);
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

inline bool setUp(Setup setup, const QByteArray &folder, int spared)
{
    if (setup == Setup::WritesFail) {
#if defined(__SANITIZE_ADDRESS__) || CHILDRUN_ADDRESS_SANITIZER
        // The address sanitizer checks memory by writing it to a pipe of its own,
        // and stops the program when that write fails otherwise than it expects.
        return false;
#else
        return failCalls({SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2}, spared);
#endif
    }
    if (setup == Setup::SyncsFail)
        return failCalls({SYS_fsync, SYS_fdatasync}, spared);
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
        if (!setUp(setup, folderName, pipeEnds[1]))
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
