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
} // namespace TestFiles

#endif // TESTFILES_H
