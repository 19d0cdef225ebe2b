#ifndef BACKUPCOPY_H
#define BACKUPCOPY_H

#include <functional>

#include <QDateTime>
#include <QString>

// The old content of a file kept beside it before a write replaces it: the save's
// backups (kept for good), and the copy a write in place makes first (kept only
// where the write could not be undone). Such a file is named after the file and
// the time ("a.txt.20240102153045.BAK"), never a name of the program's temporary
// files: no clearing of leftovers ever takes it.
namespace BackupCopy
{
// Names tried for one wanted name (the name itself, then "_002" ... "_999" before
// its ".BAK") before a backup gives up.
constexpr int MaxPerSecond = 999;

// path + "." + local time "yyyyMMddhhmmss" + ".BAK".
QString pathFor(const QString &path, const QDateTime &when);

// The n-th name tried for a backup (n from 1): the wanted name itself, then the
// same name with "_002", "_003", ... before its ".BAK". Such a name still carries
// the time of the save and sorts after the plain one and before those of the next
// second.
QString candidate(const QString &wanted, int n);

// Said when every name of a second is taken.
QString allNamesTaken();

// Copies the content of the file open as `from` (read from its start) to a new
// file at the first free name of `wanted` (never over a file, nor through a link,
// standing at a name), with the access of the file at `of`
// (ReplacedFile::takeAccessOf). The copy is written under a temporary name of the
// program's (FileWrites::createTemporaryIn) and takes its name only once whole,
// so that a run killed on the way leaves no file of a backup's name holding part
// of the content (only on a file system that can neither rename without
// replacing nor give a second name is it written under its name). The copy
// counts only once it and its name are on the disk (the copy and its folder
// synced): right after it the file it keeps may be rewritten, and a copy still in
// the cache would be all that is left of it after a crash. 0 with the name in *made, else the system's error number of the
// step that failed (EEXIST: every name taken); a copy that failed is removed.
// What of the file's access the copy could not take is said in *accessNote.
// `named`, where given, is told the copy's name as soon as it has it, before the
// name is brought to the disk; an error number it answers fails the copy.
using Named = std::function<int(const QString &name)>;
int copy(int from, const QString &of, const QString &wanted, QString *made, QString *accessNote,
         const Named &named = {});

// Keeps the file at `path` under the first free name of `wanted` without touching
// it: a second name for the same file where the file system allows, a copy (as
// above) otherwise. An existing file is never overwritten. *kept gets the name
// used; *accessNote what of the file's access a copy could not take; false with
// the cause in *errorText (FileWrites::failureReason, allNamesTaken()).
bool keep(const QString &path, const QString &wanted, QString *kept, QString *errorText, QString *accessNote);
} // namespace BackupCopy

#endif // BACKUPCOPY_H
