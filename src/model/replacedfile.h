#ifndef REPLACEDFILE_H
#define REPLACEDFILE_H

#include <sys/types.h>

#include <QByteArray>
#include <QString>


namespace ReplacedFile
{
// Gives the new file open as `fd` (a temporary file before its rename, a copy of
// the old file), which is to take the place of the file at `target` or
// to keep its content, that file's access: its owner and group where the process
// may give them (root; the owner, a group of its own), its permission bits, its
// access control list and its other extended attributes. A file rewritten stays
// as readable and writable to whom it was, a read-only file stays read-only.
//
// A new file that cannot take the owner and group (a copy of another user's file)
// is this process's own: the list it gets keeps the old owner and the old group
// what they had, as entries of their own, and gives the group it has instead no
// more than the others had (listForAnotherOwner); no set-id bit goes over.
//
// What could not be carried over is said in the text returned (empty when
// everything was): the road puts it after its message of success. A new file
// that could not take the old one's access control list gets no right wider
// than any the list gave: the bits of its group and of the others are those that
// every user of the list's group class had (accessNarrowed), only the owner's
// where even that cannot be told. An access control list the new file took from
// its folder's default, which the old file did not have, goes.
//
// Nothing happens when no regular file stands at `target`; where the file system
// keeps no such bits or attributes, the new file keeps those it was made with.
QString takeAccessOf(int fd, const QString &target);

// Gives the new file open as `fd` the owner `owner` and the group `group`, where
// it has others; false when the process may not (only root, or an owner giving a
// group of its own, may).
bool takeOwnerOf(int fd, uid_t owner, gid_t group);

// What a road says after its message of success for such a text: nothing when
// it is empty, else ",注意:" and the text.
QString notice(const QString &note);

// The permission bits a file of mode `mode` whose access control list (the value
// of "system.posix_acl_access") is `acl` may have without it: the owner's as
// they are, the group's those that the owning group, every named user and every
// named group all had (within the list's mask), the others' no more than those
// and their own. False when `acl` is no such list.
bool accessNarrowed(const QByteArray &acl, unsigned mode, unsigned *narrowed);

// The access control list of a copy of a file of mode `mode` with the list `acl`
// (empty: none), owned by user `owner` and group `group`, that the user `self`
// owns (and whose group is the old one where `groupKept`): each named entry gives
// what it gave (within the old mask), the old owner and (where the group changed)
// the old group get entries of their own with their rights, the copy's own group
// no more than the old group and the others both had, the others what they had,
// the copy's owner what the old owner had. *copyMode gets the bits that go with
// it. Empty (and *copyMode the bits alone) where no entry of a name is needed; an
// `acl` that is no such list counts as none.
QByteArray listForAnotherOwner(const QByteArray &acl, unsigned mode, quint32 owner, quint32 group, bool groupKept,
                               quint32 self, unsigned *copyMode);
} // namespace ReplacedFile

#endif // REPLACEDFILE_H
