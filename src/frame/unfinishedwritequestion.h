#ifndef UNFINISHEDWRITEQUESTION_H
#define UNFINISHEDWRITEQUESTION_H

#include <QString>

class QWidget;

// Before a command reads or writes a file (open, save, export), a write of it in
// place that did not finish (UnfinishedWrite) is said: the file may be half new,
// half old. The user is told where the copy of the old content is (the ".BAK")
// and where the new content is whole, and may put either back (both questions
// default to "否"); a user who puts neither back goes on with the file as it is,
// and the command's write, if any, takes the unfinished one's place. A write
// that runs now on the file stops the command.
namespace UnfinishedWriteQuestion
{
// True when the command may go on; false when it stops, *message saying why.
// What was put back is said in *message too (the command goes on then).
bool settle(QWidget *parent, const QString &path, QString *message);
} // namespace UnfinishedWriteQuestion

#endif // UNFINISHEDWRITEQUESTION_H
