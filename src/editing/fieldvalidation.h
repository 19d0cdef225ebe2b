#ifndef FIELDVALIDATION_H
#define FIELDVALIDATION_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "editing/fieldtype.h"

class QTextCodec;

// The checks of the two edit dialogs and the decisions of the edit commands,
// free of widgets.
namespace FieldValidation
{
struct Result
{
    bool ok = true;
    QString message; // why the value was refused; empty when accepted
    QString value;   // the value to use ("N": without thousands separators)
};

// A character of a new value that would not come back from the saved file as it
// was typed: a line feed or a carriage return (the record or line would be split in
// two when the file is read), a NUL, or U+FFFD, the character shown for bytes that
// are no text in the file's encoding (writing it would change those bytes). The
// index of the first one, -1 when there is none.
int unstorableCharacterAt(const QString &value);
// Why the value cannot be saved, for a message that names the place before it:
// "含有换行符(第3个字符),保存后的文件将无法读回同样的记录". `at` is an index that
// unstorableCharacterAt returned; characters are counted as the user sees them.
QString unstorableText(const QString &value, int at);

// The first character of the value that the codec cannot hold (the encoder would
// write a substitute for it): its index, -1 when the codec holds them all.
int unencodableCharacterAt(const QString &value, QTextCodec *codec);
// Why the value cannot be written, for a message that names the place before it:
// "含有\"€\"(第3个字符),文件编码ISO-8859-1无法表示这个字符". `at` is an index that
// unencodableCharacterAt returned.
QString unencodableText(const QString &value, int at, QTextCodec *codec);

// Check of the cell editor; lengths are counted in bytes of the open file's codec
// (GB18030 without one). A value changed from `original` (a value kept as it was
// is not written again) is first refused when it holds an unstorable character
// or one the codec cannot hold.
Result checkCellValue(const QString &type, int length, int decLength, const QString &text,
                      const QString &original = QString(), QTextCodec *codec = nullptr);

// Check of one value of the record editor; lengths are counted in bytes of the
// open file's codec, as in checkCellValue. `describe` names the field in the
// message. `original` as for checkCellValue.
Result checkRowValue(const fieldType &field, const QString &describe, const QString &text, QTextCodec *codec,
                     const QString &original = QString());

// One selected range of a table, inclusive bounds.
struct Range
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

enum class CellEdit { Nothing, Single, Batch, SeveralColumns, SeveralRangeColumns };
// Which cell edit a selection asks for (ranges in the order the table returns them).
CellEdit chooseCellEdit(const QList<Range> &ranges);

enum class RecordEdit { Nothing, Record, SeveralRows };
// Whether a selection lies in one single row.
RecordEdit chooseRecordEdit(const QList<Range> &ranges);

// Grows a short FIXED record with blanks to the shortest allowed record length
// (a key of `allowedLengths`) that is at least `needEnd` bytes and not shorter
// than the record. False, with the record unchanged, when no allowed length
// reaches that far.
bool padFixedRecord(QByteArray &record, const QHash<int, int> &allowedLengths, int needEnd);

// Type text with its Chinese name, as the record editor lists it.
QString rowTypeDisplay(const QString &type);
// Type text with its Chinese name, as the cell editor shows it.
QString cellTypeDisplay(const QString &type);
} // namespace FieldValidation

#endif // FIELDVALIDATION_H
