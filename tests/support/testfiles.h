#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QString>

// Files of a test's own folders, written and read back in one step.
namespace TestFiles
{
// Writes `content` to `path`, making its folder first; true when the file was
// opened and every byte written.
bool write(const QString &path, const QByteArray &content);
// The bytes of the file; "<missing>" when it cannot be read.
QByteArray read(const QString &path);

// Gives the file `mode` and, when the test runs as root, the owner 4321:4322 (only
// root can give a file away); true when both were given.
bool giveAccess(const QString &path, int mode);
// The file's mode in octal, followed by its owner and group when the test runs
// as root: what giveAccess(path, mode) leaves is givenAccess(mode).
QString accessOf(const QString &path);
QString givenAccess(int mode);
} // namespace TestFiles

#endif // TESTFILES_H
