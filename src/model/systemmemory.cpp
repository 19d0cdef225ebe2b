#include "model/systemmemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <limits>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace SystemMemory
{
namespace
{

// A limit at or above this is none: the older layout shows "no limit" as the
// largest count of pages, just below 2^63 bytes.
const qint64 kNoLimit = qint64(1) << 62;

// `path` below the folder `root`.
QString under(const QString &root, const QString &path)
{
    return QDir::cleanPath(root + QLatin1Char('/') + path);
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The files of /proc and of the control groups tell no size: read to the end.
    return file.readAll();
}

// The number a control-group file holds (its first line); -1 for none ("max") or
// when the file is missing.
qint64 numberInFile(const QString &path)
{
    QByteArray text = readSmallFile(path);
    const int newline = text.indexOf('\n');
    if (newline >= 0)
        text.truncate(newline);
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// The value of a "name value" line of a memory.stat file, or of a "Name: value kB"
// line of /proc/meminfo (then in kilobytes); -1 when missing.
qint64 statValue(const QByteArray &stat, const QByteArray &name)
{
    for (const QByteArray &line : stat.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2 || (words.at(0) != name && words.at(0) != name + ':'))
            continue;
        bool ok = false;
        const qint64 value = words.at(1).toLongLong(&ok);
        if (!ok || value < 0)
            return -1;
        return words.size() > 2 && words.at(2) == "kB" ? value * 1024 : value;
    }
    return -1;
}

// A path of the mount table, whose blanks, tabs, line breaks and backslashes
// are written as octal escapes ("\040").
QString mountPath(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QFile::decodeName(out);
}

enum class Layout { Unified, Older };

// One mount of a control-group hierarchy: the group it shows at its top, and where.
struct Mount
{
    QString groupRoot;
    QString mountPoint;
};

// Whether `group` is `top` or a group below it; *below gets the path below it.
bool groupWithin(const QString &group, const QString &top, QString *below)
{
    if (top == QLatin1String("/")) {
        *below = group;
        return group.startsWith(QLatin1Char('/'));
    }
    if (group == top) {
        *below = QStringLiteral("/");
        return true;
    }
    if (group.startsWith(top + QLatin1Char('/'))) {
        *below = group.mid(top.size());
        return true;
    }
    return false;
}

// The mounts of the layout's memory hierarchy in the mount table.
QList<Mount> mountsOf(const QByteArray &mountInfo, Layout layout)
{
    QList<Mount> mounts;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id, parent, device, root, mount point, options, optional fields, "-",
        // file system type, source, super options.
        const int separator = fields.indexOf("-");
        if (separator < 6 || separator + 1 >= fields.size())
            continue;
        const QByteArray type = fields.at(separator + 1);
        const QList<QByteArray> options =
            separator + 3 < fields.size() ? fields.at(separator + 3).split(',') : QList<QByteArray>();
        const bool fits = layout == Layout::Unified ? type == "cgroup2"
                                                    : type == "cgroup" && options.contains("memory");
        if (fits)
            mounts.append({mountPath(fields.at(3)), mountPath(fields.at(4))});
    }
    return mounts;
}

// The process's group in the layout's hierarchy, from /proc/self/cgroup; empty
// when the process is in none.
QString groupOf(const QByteArray &cgroups, Layout layout)
{
    for (const QByteArray &line : cgroups.split('\n')) {
        const int first = line.indexOf(':');
        const int second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray id = line.left(first);
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const bool fits = layout == Layout::Unified ? id == "0" && controllers.isEmpty()
                                                    : controllers.split(',').contains("memory");
        if (fits)
            return QFile::decodeName(line.mid(second + 1));
    }
    return QString();
}

// What the limit of one group still allows; -1 when it sets none.
qint64 headroomOfGroup(const QString &folder, Layout layout)
{
    const bool unified = layout == Layout::Unified;
    const qint64 limit = numberInFile(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
    if (limit < 0 || limit >= kNoLimit)
        return -1;
    const qint64 usage = numberInFile(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
    if (usage < 0)
        return -1;
    const QByteArray stat = readSmallFile(folder + "/memory.stat");
    // The older layout counts the groups below in the "total_" lines.
    qint64 idleCache = unified ? -1 : statValue(stat, "total_inactive_file");
    if (idleCache < 0)
        idleCache = statValue(stat, "inactive_file");
    const qint64 held = qMax<qint64>(0, usage - qMax<qint64>(0, idleCache));
    return qMax<qint64>(0, limit - held);
}

// The headroom in one layout's hierarchy, -1 when no limit applies there.
qint64 headroomIn(const QString &root, const QByteArray &cgroups, const QByteArray &mountInfo, Layout layout)
{
    const QString group = groupOf(cgroups, layout);
    if (group.isEmpty())
        return -1;
    QList<Mount> mounts = mountsOf(mountInfo, layout);
    if (mounts.isEmpty() && mountInfo.isEmpty()) {
        // Without a mount table, where systems mount them.
        mounts.append({QStringLiteral("/"), layout == Layout::Unified ? QStringLiteral("/sys/fs/cgroup")
                                                                      : QStringLiteral("/sys/fs/cgroup/memory")});
    }
    if (mounts.isEmpty())
        return -1;
    // The mount that shows the process's group, the one nearest to it first; a
    // process outside what its mounts show (another namespace) is taken to be in
    // the top group of the first mount, as a container sees its own.
    const Mount *chosen = nullptr;
    QString below = QStringLiteral("/");
    for (const Mount &mount : qAsConst(mounts)) {
        QString path;
        if (groupWithin(group, mount.groupRoot, &path) && (!chosen || mount.groupRoot.size() > chosen->groupRoot.size())) {
            chosen = &mount;
            below = path;
        }
    }
    if (!chosen)
        chosen = &mounts.first();
    const QString top = under(root, chosen->mountPoint);
    QString folder = under(top, below);
    if (!(folder == top || folder.startsWith(top + QLatin1Char('/'))) || !QFileInfo(folder).isDir())
        folder = top;

    qint64 least = -1;
    for (;;) {
        const qint64 headroom = headroomOfGroup(folder, layout);
        if (headroom >= 0 && (least < 0 || headroom < least))
            least = headroom;
        if (folder.size() <= top.size())
            break;
        const QString parent = QFileInfo(folder).path();
        // A group of the older layout that does not count the memory of the groups
        // below it sets no limit for them.
        if (layout == Layout::Older && numberInFile(parent + "/memory.use_hierarchy") == 0)
            break;
        folder = parent;
    }
    return least;
}

} // namespace

qint64 cgroupHeadroom(const QString &root)
{
    const QByteArray cgroups = readSmallFile(under(root, QStringLiteral("proc/self/cgroup")));
    if (cgroups.isEmpty())
        return -1;
    const QByteArray mountInfo = readSmallFile(under(root, QStringLiteral("proc/self/mountinfo")));
    qint64 least = -1;
    for (const Layout layout : {Layout::Unified, Layout::Older}) {
        const qint64 headroom = headroomIn(root, cgroups, mountInfo, layout);
        if (headroom >= 0 && (least < 0 || headroom < least))
            least = headroom;
    }
    return least;
}

qint64 available(const QString &root)
{
    qint64 available = std::numeric_limits<qint64>::max();
    const qint64 free = statValue(readSmallFile(under(root, QStringLiteral("proc/meminfo"))), "MemAvailable");
    if (free >= 0) {
        available = free;
    } else {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = qint64(pages) * pageSize;
    }
    const qint64 headroom = cgroupHeadroom(root);
    return headroom >= 0 ? qMin(available, headroom) : available;
}

void giveBackFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace SystemMemory
