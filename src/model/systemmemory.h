#ifndef SYSTEMMEMORY_H
#define SYSTEMMEMORY_H

#include <QString>

// How much memory the system can still give the program, so that a job whose
// memory grows with the file (the row map of a filtered DBF table) is refused
// before the kernel kills the program for it.
//
// Every function reads the system's files below `root`: "/" for the system
// itself; a test gives a folder laid out the same way (proc/self/cgroup,
// proc/self/mountinfo, proc/meminfo and the control-group folders the mount
// table names).
namespace SystemMemory
{
// What the machine has free or can free at once (MemAvailable of /proc/meminfo),
// within what the memory limits of the program's control groups still allow
// (cgroupHeadroom).
qint64 available(const QString &root = QStringLiteral("/"));

// What the memory limits of the process's control groups still allow, in bytes;
// -1 when no limit applies. The process's group is found in /proc/self/cgroup and
// its folder through the mount table, in the unified layout (memory.max,
// memory.current) and in the older one with a hierarchy per controller
// (memory.limit_in_bytes, memory.usage_in_bytes). A limit holds for the groups
// below it too, so every group from the process's up to the top of the mount
// counts (in the older layout, up to a group that does not count the memory of
// the groups below it): the least of their limits less what is charged there,
// the page cache of files not in use left out (the kernel frees it before it
// kills). "max" and the older layout's largest page count are no limit.
qint64 cgroupHeadroom(const QString &root = QStringLiteral("/"));

// Gives the whole pages of freed heap memory back to the system. After a job that
// freed many small pieces between the blocks it keeps (the cells of a workbook's
// rows between the records built from them), those pages are otherwise still the
// program's, and what the job allocates next comes on top of them.
void giveBackFreedPages();
} // namespace SystemMemory

#endif // SYSTEMMEMORY_H
