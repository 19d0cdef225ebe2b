#ifndef STARTUPARGS_H
#define STARTUPARGS_H

#include <QString>
#include <QStringList>

namespace StartupArgs {

// The file to open from the command line: the first argument after the program
// name that names an existing file and is not the program itself (a second
// instance is started with its own path first and the file second). Folders,
// missing paths and further arguments are ignored; empty when none qualifies. A
// FIFO, socket or device is taken, so that the open-file road refuses it with
// its message rather than ignoring it.
QString pendingFileFromArguments(const QStringList &arguments, const QString &programPath);

} // namespace StartupArgs

#endif // STARTUPARGS_H
