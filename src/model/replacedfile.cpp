#include "model/replacedfile.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "model/writeprimitives.h"

namespace ReplacedFile
{
namespace
{
// The attribute that holds a file's POSIX access control list, and the one an
// NFSv4 server keeps its own lists in.
const char kAccessList[] = "system.posix_acl_access";
const char kNfs4List[] = "system.nfs4_acl";

bool isAccessList(const QByteArray &name)
{
    return name == kAccessList || name == kNfs4List;
}

// Attributes that are no part of what a file carries over: a folder's default
// list, and the integrity marks the kernel keeps itself.
bool notCarried(const QByteArray &name)
{
    return name == "system.posix_acl_default" || name == "security.ima" || name == "security.evm";
}

// A program's capabilities, like its set-id bits, go over only with its owner.
bool isCapability(const QByteArray &name)
{
    return name == "security.capability";
}

using Attribute = QPair<QByteArray, QByteArray>;

// The value of one attribute of the file at `path`; false with errno set.
bool readAttribute(const QByteArray &path, const QByteArray &name, QByteArray *value)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value->resize(int(size));
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value->data(), size_t(size));
        if (got >= 0) {
            value->resize(int(got));
            return true;
        }
        // Grown meanwhile: asked again.
        if (errno != ERANGE)
            return false;
    }
    errno = ERANGE;
    return false;
}

// Every extended attribute of the file at `path` that we may read; the names of
// those we may not, with the error, in *unread. A file system without them has none.
QList<Attribute> attributesOf(const QByteArray &path, QList<QPair<QByteArray, int>> *unread)
{
    QList<Attribute> attributes;
    QByteArray names;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size <= 0) {
            if (size < 0 && errno != ENOTSUP)
                unread->append({QByteArray(), errno});
            return attributes;
        }
        names.resize(int(size));
        const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(int(got));
            break;
        }
        if (errno != ERANGE) {
            unread->append({QByteArray(), errno});
            return attributes;
        }
        names.clear();
    }
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty() || notCarried(name))
            continue;
        QByteArray value;
        if (readAttribute(path, name, &value))
            attributes.append({name, value});
        else if (errno != ENODATA)
            unread->append({name, errno});
    }
    return attributes;
}

// True when the open file already holds exactly this value (a label its folder gave it).
bool holds(int fd, const QByteArray &name, const QByteArray &value)
{
    QByteArray held(value.size() + 1, Qt::Uninitialized);
    const ssize_t got = ::fgetxattr(fd, name.constData(), held.data(), size_t(held.size()));
    return got == value.size() && std::memcmp(held.constData(), value.constData(), size_t(got)) == 0;
}

quint16 little16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 little32(const char *p)
{
    return quint32(little16(p)) | quint32(little16(p + 2)) << 16;
}
} // namespace

bool accessNarrowed(const QByteArray &acl, unsigned mode, unsigned *narrowed)
{
    // A version number, then entries of a tag, the permissions and an id.
    enum : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    constexpr int kHeader = 4;
    constexpr int kEntry = 8;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0 || little32(acl.constData()) != 2)
        return false;
    unsigned mask = 7;
    unsigned groupClass = 7;
    unsigned other = 0;
    bool groupSeen = false;
    bool otherSeen = false;
    for (int at = kHeader; at < acl.size(); at += kEntry) {
        const quint16 tag = little16(acl.constData() + at);
        const unsigned permissions = little16(acl.constData() + at + 2) & 7u;
        switch (tag) {
        case UserObj:
            break;
        case User:
        case Group:
            groupClass &= permissions;
            break;
        case GroupObj:
            groupClass &= permissions;
            groupSeen = true;
            break;
        case Mask:
            mask = permissions;
            break;
        case Other:
            other = permissions;
            otherSeen = true;
            break;
        default:
            return false;
        }
    }
    if (!groupSeen || !otherSeen)
        return false;
    groupClass &= mask;
    *narrowed = (mode & ~077u) | groupClass << 3 | (other & groupClass);
    return true;
}

QByteArray listForAnotherOwner(const QByteArray &acl, unsigned mode, quint32 owner, quint32 group, bool groupKept,
                               quint32 self, unsigned *copyMode)
{
    enum : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    constexpr quint32 kNoId = 0xffffffffu;
    unsigned userObj = mode >> 6 & 7;
    unsigned groupObj = mode >> 3 & 7;
    unsigned other = mode & 7;
    unsigned mask = 7;
    QMap<quint32, unsigned> users;
    QMap<quint32, unsigned> groups;
    unsigned narrowed = 0;
    // Only a list the kernel would keep (accessNarrowed reads it alike).
    if (accessNarrowed(acl, mode, &narrowed)) {
        for (int at = 4; at < acl.size(); at += 8) {
            const quint16 tag = little16(acl.constData() + at);
            const unsigned permissions = little16(acl.constData() + at + 2) & 7u;
            const quint32 id = little32(acl.constData() + at + 4);
            if (tag == UserObj)
                userObj = permissions;
            else if (tag == User)
                users.insert(id, permissions);
            else if (tag == GroupObj)
                groupObj = permissions;
            else if (tag == Group)
                groups.insert(id, permissions);
            else if (tag == Mask)
                mask = permissions;
            else if (tag == Other)
                other = permissions;
        }
    }
    // What each entry gave, within the old mask.
    groupObj &= mask;
    for (auto it = users.begin(); it != users.end(); ++it)
        it.value() &= mask;
    for (auto it = groups.begin(); it != groups.end(); ++it)
        it.value() &= mask;
    // The copy's owner is matched first: an entry of its name says nothing.
    users.remove(self);
    if (owner != self)
        users.insert(owner, userObj);
    unsigned ownGroup = groupObj;
    if (!groupKept) {
        groups[group] |= groupObj;
        // Who is in the copy's group and not in the old one had the others' rights.
        ownGroup = groupObj & other;
    }
    if (users.isEmpty() && groups.isEmpty()) {
        *copyMode = userObj << 6 | ownGroup << 3 | other;
        return QByteArray();
    }
    unsigned newMask = ownGroup;
    for (const unsigned permissions : qAsConst(users))
        newMask |= permissions;
    for (const unsigned permissions : qAsConst(groups))
        newMask |= permissions;
    QByteArray list;
    auto put16 = [&list](quint16 v) { list.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put = [&](quint16 tag, unsigned permissions, quint32 id) {
        put16(tag);
        put16(quint16(permissions));
        put16(quint16(id & 0xffff));
        put16(quint16(id >> 16));
    };
    put16(2);
    put16(0);
    put(UserObj, userObj, kNoId);
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        put(User, it.value(), it.key());
    put(GroupObj, ownGroup, kNoId);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        put(Group, it.value(), it.key());
    put(Mask, newMask, kNoId);
    put(Other, other, kNoId);
    *copyMode = userObj << 6 | newMask << 3 | other;
    return list;
}

bool takeOwnerOf(int fd, uid_t owner, gid_t group)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == owner && now.st_gid == group)
        return true;
    return FileWrites::operations().changeOwner(fd, owner, group) == 0;
}

QString takeAccessOf(int fd, const QString &target)
{
    const QByteArray path = QFile::encodeName(target);
    struct stat old;
    struct stat made;
    if (fd < 0 || ::stat(path.constData(), &old) != 0 || !S_ISREG(old.st_mode) || ::fstat(fd, &made) != 0)
        return QString();
    const FileWrites::Operations &operations = FileWrites::operations();
    // Owner and group before the mode: a change of owner clears set-id bits. Who may
    // not give the file away keeps it, and still gives it the old group where it may.
    const bool ownerTaken = takeOwnerOf(fd, old.st_uid, old.st_gid);
    const bool groupKept =
        ownerTaken || made.st_gid == old.st_gid || operations.changeOwner(fd, uid_t(-1), old.st_gid) == 0;

    QList<QPair<QByteArray, int>> unread;
    QList<Attribute> attributes = attributesOf(path, &unread);
    QByteArray accessList;
    QByteArray accessListName;
    for (int i = 0; i < attributes.size(); ++i) {
        if (isAccessList(attributes.at(i).first)) {
            accessListName = attributes.at(i).first;
            accessList = attributes.takeAt(i).second;
            break;
        }
    }
    QStringList notes;
    // Set-id bits only when the owner was taken over too: never a program of one user
    // turned into one of another. A file system without permission bits refuses the
    // mode: the new file keeps the one it was made with. With an access control
    // list the group's bits are its mask, set again with the list.
    mode_t mode = old.st_mode & 07777;
    // A file this process owns in place of another user's: the old owner and group
    // keep their rights by entries of their own; an NFSv4 list, whose entries name
    // the owner as "the owner", cannot say that: only the owner's bits go.
    bool builtForOwner = false;
    if (!ownerTaken) {
        unsigned copyMode = 0;
        if (accessListName.isEmpty() || accessListName == kAccessList) {
            builtForOwner = accessList.isEmpty();
            accessList = listForAnotherOwner(accessList, old.st_mode & 0777, old.st_uid, old.st_gid, groupKept,
                                             ::geteuid(), &copyMode);
            accessListName = kAccessList;
            mode = copyMode;
        } else {
            accessList.clear();
            mode = old.st_mode & 0700;
            notes << QObject::tr("未能保留原文件的访问控制列表(%1),新文件的组用户和其他用户权限已收紧")
                         .arg(FileWrites::failureReason(EOPNOTSUPP));
        }
    }
    // A list the new file took from its folder's default has no place on a file
    // that had none (nor on one whose list cannot be given): the users it names
    // would have what the mask allows them.
    auto dropInheritedList = [&]() {
        if (operations.removeAttribute(fd, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP)
            return true;
        notes << QObject::tr("未能去除新文件从所在文件夹继承的访问控制列表(%1),新文件的组用户权限已收紧")
                     .arg(FileWrites::failureReason(errno));
        return false;
    };
    if (accessList.isEmpty() && !dropInheritedList()) {
        // The list's named users have at most the mask (the group's bits): no more
        // than the others had.
        (void)::fchmod(fd, (mode & ~mode_t(070)) | (mode & 070 & (mode & 07) << 3));
    } else {
        (void)::fchmod(fd, mode);
    }

    if (!accessList.isEmpty() && !holds(fd, accessListName, accessList)
        && operations.setAttribute(fd, accessListName, accessList) != 0) {
        const int error = errno;
        // A list made only to keep the old owner and group what they had.
        notes << (builtForOwner ? QObject::tr("未能为原文件的所有者和所属组保留其访问权限(%1)")
                                : QObject::tr("未能保留原文件的访问控制列表(%1),新文件的组用户和其他用户权限已收紧"))
                     .arg(FileWrites::failureReason(error));
        // The bits alone would give the owning group what the list's mask allowed
        // any of its entries: only what every one of them had is given. A list
        // that cannot go leaves nothing to guess by: the owner's bits only.
        unsigned narrowed = 0;
        if (!dropInheritedList() || accessListName != kAccessList || !accessNarrowed(accessList, mode, &narrowed))
            narrowed = mode & 07700;
        (void)::fchmod(fd, mode_t(narrowed));
    }

    // The other attributes: the names that could not be given, by cause.
    QList<QPair<QStringList, int>> failed;
    auto fail = [&failed](const QByteArray &name, int error) {
        for (auto &group : failed) {
            if (group.second == error) {
                group.first << QString::fromUtf8(name);
                return;
            }
        }
        failed.append({{QString::fromUtf8(name)}, error});
    };
    for (const auto &attribute : qAsConst(unread))
        fail(attribute.first, attribute.second);
    for (const Attribute &attribute : qAsConst(attributes)) {
        if (isCapability(attribute.first) && !ownerTaken)
            continue;
        if (holds(fd, attribute.first, attribute.second))
            continue;
        if (operations.setAttribute(fd, attribute.first, attribute.second) != 0)
            fail(attribute.first, errno);
    }
    for (const auto &group : qAsConst(failed)) {
        QStringList names = group.first;
        names.removeAll(QString());
        notes << QObject::tr("未能保留原文件的扩展属性%1(%2)")
                     .arg(names.join(QStringLiteral("、")), FileWrites::failureReason(group.second));
    }
    return notes.join(QStringLiteral(";"));
}

QString notice(const QString &note)
{
    return note.isEmpty() ? QString() : QStringLiteral(",注意:") + note;
}

} // namespace ReplacedFile
