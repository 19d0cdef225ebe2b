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
    const bool sameOwner = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!sameOwner && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // The group stays the one the file was made with.
    }
    // Set-id bits only on a file of the same owner: never a program of one user
    // turned into one of another.
    const mode_t mode = old.st_mode & (sameOwner ? 07777 : 01777);
    if (::fchmod(fd, mode) != 0) {
        // A file system without permission bits: nothing to keep.
    }
}
} // namespace ReplacedFile
