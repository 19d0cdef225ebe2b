#ifndef FILECHANGES_H
#define FILECHANGES_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// What another program may do to a file the program has open, for the tests of
// every place that asks whether the file changed since it was read: a table of
// the ways (the columns "change" and "changed" of a data function), and the
// change itself. Some change no byte and only move the file's change time
// (permissions, owner, a hard link a backup tool adds); others change its bytes,
// some keeping its size and modification time so that only the change time or
// the inode tells. One ("chmod-r") takes the read permission away: no byte
// changes, but the file can no longer be read to tell (the column "changed" is
// false for it; a place that reads the file again says it cannot tell).
namespace FileChanges
{
inline void addColumns()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
}

// The rows, their names after "<kind>: " when a kind is given (a test of several
// kinds of file tells them by the row's name).
inline void addRows(const QString &kind = QString())
{
    const QString prefix = kind.isEmpty() ? QString() : kind + QStringLiteral(": ");
    auto row = [&prefix](const char *name, const char *change, bool changed) {
        QTest::newRow(qPrintable(prefix + QLatin1String(name))) << QString::fromLatin1(change) << changed;
    };
    row("nothing", "none", false);
    row("chmod", "chmod", false);
    row("chmod removing read permission", "chmod-r", false);
    row("chown and back", "chown", false);
    row("hard link added", "link", false);
    row("modification time only (touch -m)", "touch", true);
    row("rewritten in place, size and time kept", "rewrite", true);
    row("replaced by a copy with its time kept", "replace", true);
    row("chmod, then rewritten with the time put back", "chmod+rewrite", true);
}

// Why `change` cannot be made here; empty when it can.
inline QString unavailable(const QString &change)
{
    if (change == QLatin1String("chown") && ::geteuid() != 0)
        return QStringLiteral("giving a file to another owner needs root");
    return QString();
}

// Does `change` to the file at `path`. `theirs` is what another program writes
// there: as many bytes as the file holds, other bytes. Waits first for the
// system's coarse clock of change times to move on, so that the file's change
// time differs from the one it had when it was read.
inline bool apply(const QString &change, const QString &path, const QByteArray &theirs)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    if (::stat(name.constData(), &before) != 0)
        return false;
    QThread::msleep(20);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    auto rewrite = [&]() {
        if (theirs.size() != before.st_size)
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(theirs) != theirs.size())
            return false;
        file.close();
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    };
    if (change == QLatin1String("none"))
        return true;
    if (change == QLatin1String("chmod"))
        return ::chmod(name.constData(), (before.st_mode & 07777) ^ S_IROTH) == 0;
    if (change == QLatin1String("chmod-r"))
        return ::chmod(name.constData(), before.st_mode & 07777 & ~(S_IRUSR | S_IRGRP | S_IROTH)) == 0;
    if (change == QLatin1String("chown"))
        return ::chown(name.constData(), before.st_uid + 1, before.st_gid + 1) == 0
               && ::chown(name.constData(), before.st_uid, before.st_gid) == 0;
    if (change == QLatin1String("link"))
        return ::link(name.constData(), QFile::encodeName(path + QStringLiteral(".link")).constData()) == 0;
    if (change == QLatin1String("touch")) {
        const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, before.st_mtim.tv_nsec}};
        return ::utimensat(AT_FDCWD, name.constData(), later, 0) == 0;
    }
    if (change == QLatin1String("rewrite"))
        return rewrite();
    if (change == QLatin1String("chmod+rewrite"))
        return ::chmod(name.constData(), (before.st_mode & 07777) ^ S_IROTH) == 0 && rewrite();
    if (change == QLatin1String("replace")) {
        // cp, touch -r, mv.
        const QString copy = path + QStringLiteral(".theirs");
        QFile file(copy);
        if (theirs.size() != before.st_size || !file.open(QIODevice::WriteOnly) || file.write(theirs) != theirs.size())
            return false;
        file.close();
        const QByteArray copyName = QFile::encodeName(copy);
        return ::utimensat(AT_FDCWD, copyName.constData(), times, 0) == 0
               && ::rename(copyName.constData(), name.constData()) == 0;
    }
    return false;
}
// While it lives, the calling thread opens files as their owner does: the rights
// by which root passes any permission (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are
// out of the thread's effective set, and come back when it goes. The tests run as
// root, whom no read permission binds; under this a file whose read permission
// was taken away ("chmod-r") does not open, as for the user who owns it. Nothing
// changes for a test that does not run as root.
class ReadsAsOwner
{
public:
    ReadsAsOwner()
    {
        if (::geteuid() != 0 || !get())
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = set(lowered);
    }
    ~ReadsAsOwner()
    {
        if (m_lowered)
            set(m_saved);
    }
    ReadsAsOwner(const ReadsAsOwner &) = delete;
    ReadsAsOwner &operator=(const ReadsAsOwner &) = delete;

private:
    bool get()
    {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, m_saved) == 0;
    }
    static bool set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
} // namespace FileChanges

#endif // FILECHANGES_H
