#ifndef LEFTOVERSWEEP_H
#define LEFTOVERSWEEP_H

#include <QByteArray>
#include <QSet>

namespace FileWrites
{
// A temporary file left by a run that was killed (or lost its power) stays
// beside the file it was to become; each road clears the leftovers of the folder
// it writes, and every road reads "leftover" alike (isLeftover). A leftover is a
// file of a program's temporary name (isProgramTemporaryName; never a link, a
// folder or a file with a second name, which another program keeps) whose writer
// is gone: no process holds a lock of it, neither a flock nor a record lock
// (fcntl, lockf, F_OFD_SETLK; every writer holds both from the file's making
// until its rename or removal, and a lock ends with the process that held it),
// and it has not changed for LeftoverAgeSeconds, which covers the moment between
// the making of a file and its lock, a writer that took no lock, and a file
// system whose locks other computers do not see. It is cleared whoever owns it
// (a run of root over another user's file leaves files of that user) where the
// folder lets this user remove it; one this user may not open is looked up in
// the system's list of locks.
//
// The mark of a write in place that did not finish (UnfinishedWrite) is no
// leftover while the file it names is at its name, nor is the temporary file of
// the new content it names (nor the copy of the old one, which has a name of its
// own): they are all that tells and holds what the file was to be. A mark of a
// write that ended, never began or whose file is gone is a leftover, and the
// copy of the old content it names goes with it unless that was to be kept.
//
// True when the entry `name` of the folder open as `folderFd` (or AT_FDCWD) is a
// leftover, as said above.
bool isLeftover(int folderFd, const QByteArray &name);
// Removes the leftovers in the folder open as `folderFd` (or AT_FDCWD); how many.
int clearLeftoversAt(int folderFd);
int clearLeftoversIn(const QByteArray &folder);
// True when a live process holds a lock of the file at `path` (a temporary file
// being written), of either kind; false for anything else.
bool isHeldTemporary(const QByteArray &path);

// The folders whose leftovers one run has cleared: a run that writes many files
// into one folder looks through it once.
class LeftoverSweep
{
public:
    // Clears the folder at `folder` (a path), once.
    void clearIn(const QByteArray &folder);
    // Clears the folder open as `folderFd`, once for `key` (its path, for instance).
    void clearAt(int folderFd, const QByteArray &key);

private:
    QSet<QByteArray> m_cleared;
};
} // namespace FileWrites

#endif // LEFTOVERSWEEP_H
