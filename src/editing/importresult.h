#ifndef IMPORTRESULT_H
#define IMPORTRESULT_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/taskprogress.h"

// What an import of a workbook gives: the new records, or the faults found, and
// what the user is asked before the records take the place of the open file's.
namespace XlsxImport
{
// Fault texts listed; the others are counted in one more line.
constexpr int kMaxListedErrors = 1000;

// Records of the open file that go with the import, the first kListed of them named.
struct Deleted
{
    static constexpr int kListed = 5;
    QVector<int> listed; // 0-based records, ascending
    QVector<bool> blank; // per listed record: all its values are empty
    int count = 0;
};

// Values of records that stay whose bytes the table does not all show and that come
// back encoded anew: the first kListed of them with what goes of them.
struct LostBytes
{
    static constexpr int kListed = 5;
    QVector<QPair<int, int>> listed; // (0-based record, field)
    QStringList what;                // per listed value: "末尾的全角空格", ...
    int count = 0;
};

// Records that cannot be told apart where fewer rows might be them: the first
// kListed sets.
struct Unsure
{
    static constexpr int kListed = 5;
    QVector<int> records; // the first kListed of the set, ascending
    int count = 0;        // records of the set
    int rows = 0;         // rows that might be them
    // Bytes the table does not show that are in doubt: the first kListed of them
    // (record, field), with what goes of them, as LostBytes.
    QVector<QPair<int, int>> lost;
    QStringList what;
    int lostCount = 0;
};

// Rows whose records could not be told within the bound of the match and that
// show values whose bytes the table does not show: the first kListed of them.
struct UnprovenRows
{
    static constexpr int kListed = 5;
    QVector<int> listed; // 0-based data rows, ascending
    int count = 0;
};

struct Result
{
    TaskResult outcome = TaskResult::Error;
    // The new records (stored as the window stores them), only when outcome is Success.
    // A row that gives back a record whole gives the open file's record itself, which
    // may be a view into the memory the open file was read into: that memory must
    // then live as long as these records (see sharesOpenRecords).
    QList<QByteArray> records;
    // Whether any of `records` is one of the open file's own.
    bool sharesOpenRecords = false;
    // One text per fault, in workbook order (merged ranges last); empty on Success and
    // Cancelled. At most kMaxListedErrors of them, then messageMoreErrors with the rest.
    QStringList errors;
    // Data rows read and checked.
    int rowsRead = 0;
    // Records of the open file before the import.
    int recordsBefore = 0;
    // On Success: values of the open file's records whose bytes the table does not
    // all show (trailing full-width blanks, a character cut at the field's end, "-0")
    // and that come back encoded anew, though their record stays.
    LostBytes lostBytes;
    // On Success: the open file's records that no row might be.
    Deleted deleted;
    // On Success: sets of records that fewer rows might be, and how many sets.
    QVector<Unsure> unsure;
    int unsureCount = 0;
    // On Success: rows in doubt because telling their records would take too long.
    UnprovenRows unproven;
};

} // namespace XlsxImport

#endif // IMPORTRESULT_H
