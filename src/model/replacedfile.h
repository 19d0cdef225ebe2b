#ifndef REPLACEDFILE_H
#define REPLACEDFILE_H

#include <QString>

class QFileDevice;

namespace ReplacedFile
{
// Gives `file`, open on the new content that is to take the place of the file at
// `target` (a QSaveFile before its commit), that file's permission bits, and its
// owner and group where the process may set them (as root): a file rewritten
// stays as readable and writable to whom it was, a read-only file stays read-only.
// Nothing happens when no file stands at `target`; where the file system keeps no
// such bits, the new file keeps those it was made with.
void takeAccessOf(QFileDevice &file, const QString &target);
} // namespace ReplacedFile

#endif // REPLACEDFILE_H
