#include "model/replacedfile.h"

#include <QFile>
#include <QFileDevice>

#include <sys/stat.h>
#include <unistd.h>

namespace ReplacedFile
{
void takeAccessOf(QFileDevice &file, const QString &target)
{
    struct stat old;
    if (::stat(QFile::encodeName(target).constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    const int fd = file.handle();
    if (fd < 0)
        return;
    // Owner and group before the mode: a change of owner clears set-id bits. Who may
    // not give the file away keeps it, and still gives it the old group where it may.
    const bool ownerTaken = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!ownerTaken)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    // Set-id bits only when the owner was taken over too: never a program of one user
    // turned into one of another. A file system without permission bits refuses the
    // mode: the new file keeps the one it was made with.
    (void)::fchmod(fd, old.st_mode & (ownerTaken ? 07777 : 01777));
}
} // namespace ReplacedFile
