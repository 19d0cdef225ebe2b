#ifndef FILEACCESS_H
#define FILEACCESS_H

#include <cerrno>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/xattr.h>

// The access of a file beyond its permission bits, for the tests of the roads that
// replace a file: a POSIX access control list, written as the kernel keeps it in
// the attribute "system.posix_acl_access" (no setfacl needed), and extended
// attributes. A folder whose file system keeps neither makes the test skip.
namespace FileAccess
{
constexpr char kAccessList[] = "system.posix_acl_access";

// One entry of a list: its tag (the kernel's numbers), permissions (rwx as 4 2 1)
// and the id of a named user or group.
struct Entry
{
    quint16 tag;
    quint16 permissions;
    quint32 id = 0xffffffffu;
};
enum Tag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };

// The attribute's value of a list; the entries in the kernel's order (by tag,
// then id).
inline QByteArray list(const std::vector<Entry> &entries)
{
    QByteArray bytes;
    auto put16 = [&bytes](quint16 v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    put32(2);
    for (const Entry &entry : entries) {
        put16(entry.tag);
        put16(entry.permissions);
        put32(entry.id);
    }
    return bytes;
}

// user::rw-, user:daemon:rw-, group::r--, mask::rw-, other::---: the owning group
// may only read, although the mode's group bits (the mask) say rw-.
inline QByteArray daemonMayWrite()
{
    return list({{UserObj, 6}, {User, 6, 1}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});
}

// 0 when the attribute was set, else the system's error number.
inline int set(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0
               ? 0
               : errno;
}

// The attribute's value; `present` false when the file has none of that name.
inline QByteArray get(const QString &path, const char *name, bool *present = nullptr)
{
    const QByteArray file = QFile::encodeName(path);
    QByteArray value(65536, Qt::Uninitialized);
    const ssize_t size = ::getxattr(file.constData(), name, value.data(), size_t(value.size()));
    if (present)
        *present = size >= 0;
    value.resize(size < 0 ? 0 : int(size));
    return value;
}

// The permission bits of the file.
inline unsigned mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The file's owner and group, "uid:gid" ("" when it does not stand).
inline QString ownerOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
}

// The file's inode number (0 when it does not stand).
inline quint64 inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The user "daemon" (1:1) of every Debian system, who owns the files another
// user (the tests' child as "nobody", 65534:65534) may write by a list.
constexpr unsigned kDaemon = 1;
constexpr unsigned kNobody = 65534;

// user::rw-, user:nobody:rw-, group::r--, mask::rw-, other::---: the file of a
// team's folder that its owner shares with one more user.
inline QByteArray nobodyMayWrite()
{
    return list({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});
}

// Gives the file at `path` the list `acl` and the attribute user.tag = "kept";
// empty when done, else why the test cannot go on here.
inline QString give(const QString &path, const QByteArray &acl)
{
    if (const int error = set(path, "user.tag", "kept"))
        return QStringLiteral("no user attributes on this file system: ") + QString::fromLocal8Bit(strerror(error));
    if (const int error = set(path, kAccessList, acl))
        return QStringLiteral("no access control lists on this file system: ")
               + QString::fromLocal8Bit(strerror(error));
    return QString();
}
} // namespace FileAccess

#endif // FILEACCESS_H
