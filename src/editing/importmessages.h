#ifndef IMPORTMESSAGES_H
#define IMPORTMESSAGES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "editing/fieldtype.h"
#include "editing/importlayout.h"
#include "editing/importresult.h"

class QTextCodec;

// The import's words: the faults it lists, and the question the user answers
// before the records take the place of the open file's.
namespace XlsxImport
{
// What the user confirms before the records of a successful import take the place
// of the open file's: the record count when it changes, the records deleted, those
// that cannot be told apart, the rows in doubt and the values of `lostBytes`. Empty when there is
// nothing to confirm.
QString confirmationText(const Result &result, const Layout &layout);

// What the table does not show of a field's bytes, as the question names it after
// the field: "末尾的全角空格", "末尾被截断的字符", "的负号", ...
QString whatGoes(const fieldType &field, QTextCodec *codec, const QByteArray &bytes, const QString &shown);

// The fault texts of an import, at most kMaxListedErrors of them; the rest are
// counted in `unlisted`, named by one last line (messageMoreErrors).
void capErrors(QStringList *errors, int *unlisted);

// Messages the import shows.
QString messageCannotLoad();
QString messageTooManyRows();
QString messageTooLarge();
QString messageOutOfMemory();
QString messageMergedCells(const QString &range);
QString messageMoreErrors(int unlisted);

} // namespace XlsxImport

#endif // IMPORTMESSAGES_H
