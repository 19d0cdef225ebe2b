#ifndef REPLACEDFILE_H
#define REPLACEDFILE_H

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace ReplacedFile
{
// Gives the new file open as `fd` (or `file`: a QSaveFile before its commit, a
// temporary file before its rename), which is to take the place of the file at
// `target`, that file's access: its permission bits, its owner and group where
// the process may set them (as root), its access control list and its other
// extended attributes. A file rewritten stays as readable and writable to whom
// it was, a read-only file stays read-only.
//
// What could not be carried over is said in the text returned (empty when
// everything was): the road puts it after its message of success. A new file
// that could not take the old one's access control list gets no right wider
// than any the list gave: the bits of its group and of the others are those that
// every user of the list's group class had (accessNarrowed). An access control
// list the new file took from its folder's default, which the old file did not
// have, goes.
//
// Nothing happens when no regular file stands at `target`; where the file system
// keeps no such bits or attributes, the new file keeps those it was made with.
QString takeAccessOf(int fd, const QString &target);
QString takeAccessOf(QFileDevice &file, const QString &target);

// What a road says after its message of success for such a text: nothing when
// it is empty, else ",注意:" and the text.
QString notice(const QString &note);

// The permission bits a file of mode `mode` whose access control list (the value
// of "system.posix_acl_access") is `acl` may have without it: the owner's as
// they are, the group's those that the owning group, every named user and every
// named group all had (within the list's mask), the others' no more than those
// and their own. False when `acl` is no such list.
bool accessNarrowed(const QByteArray &acl, unsigned mode, unsigned *narrowed);
} // namespace ReplacedFile

#endif // REPLACEDFILE_H
