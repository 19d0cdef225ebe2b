#ifndef XLSXIMPORT_H
#define XLSXIMPORT_H

#include <functional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "editing/fieldtype.h"
#include "editing/xlsxexport.h"
#include "loading/xlsxreader.h"
#include "model/taskprogress.h"

class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// The xlsx import without a window: the first worksheet of a workbook whose first
// row carries the open layout's field descriptions becomes new raw records of that
// layout. Every value is checked against its field, every fault of the workbook is
// listed, and records are built only while no fault was found. The open file is
// never touched: the caller swaps the records in when the import succeeded.
namespace XlsxImport
{
// Most data rows one workbook may hold (rows 2 to 1,000,001).
constexpr int kMaxDataRows = 1000000;
// Data rows between two progress steps.
constexpr int kProgressRows = 100;
// Fault texts listed; the others are counted in one more line.
constexpr int kMaxListedErrors = 1000;
// The least of the bounds below, for the titles of a small layout.
constexpr qint64 kMinWorksheetLimit = qint64(64) << 20;
constexpr qint64 kMinSharedChars = qint64(1) << 20;

// The layout the records are built for.
struct Layout
{
    QList<fieldType> fields;
    QTextCodec *codec = nullptr; // lengths are counted and values encoded with it
    QByteArray blankRecord;      // a record of blanks, as long as all fields
    // Field counts a record may have, ascending, when the layout allows two or more
    // record lengths (FIXED); empty: every record has all fields.
    QList<int> fieldCounts;
    int compressLevel = 0; // records are stored compressed (StoredRecord) at this level when it is not 0

    // The records of the open file (stored as above) and their values as the
    // window shows and the export writes them. The decoders do not show every byte
    // (trailing full-width blanks, leading zeros, a "-0", a character cut at the
    // field's end, bytes that are no text), so a value encoded anew may not give the
    // bytes back: which rows keep which records' bytes is ImportMatch's rule.
    // Without records every value is encoded.
    QList<QByteArray> records;
    std::function<QStringList(int record)> recordValues;
    // The values of a record of a list stored as above, all or one.
    std::function<QStringList(const QList<QByteArray> &list, int index)> valuesIn;
    std::function<QString(const QList<QByteArray> &list, int index, int field)> valueIn;
};

// `records`: the open file's records, whose bytes the import keeps where the
// workbook gives their values back unchanged.
Layout layoutOf(const OFDFileDefinition &definition, QTextCodec *codec, int compressLevel,
                const QList<QByteArray> &records = {});
Layout layoutOf(const FIXEDFileDefinition &definition, int compressLevel, const QList<QByteArray> &records = {});

// What a valid import can use of a workbook, twice over: 1,000,001 rows (titles and
// data) of the layout's fields, with their markup. A workbook that inflates to more
// (a few megabytes can inflate to gigabytes) is refused, with messageTooLarge().
// The most bytes of the worksheet's XML read (and of the shared strings' XML) ...
qint64 worksheetLimit(const Layout &layout);
// ... and the most characters of shared strings kept.
qint64 sharedCharLimit(const Layout &layout);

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

// What the user confirms before the records of a successful import take the place
// of the open file's: the record count when it changes, the records deleted, those
// that cannot be told apart, the rows in doubt and the values of `lostBytes`. Empty when there is
// nothing to confirm.
QString confirmationText(const Result &result, const Layout &layout);

// Reads the workbook at `path`. The progress steps with the data rows read after
// every kProgressRows of them, and is polled while the workbook's strings are read
// and through long stretches of the sheet; a progress point that answers stop ends
// the import with Cancelled. Every failure, running out of memory included, ends
// with Error and at least one text.
Result run(const QString &path, const Layout &layout, TaskProgress *progress = nullptr);

// The text a cell gives a field. Numbers are taken as the decimal Excel shows
// (at most 15 significant digits, never an exponent). In an "N" field a number,
// or a text that reads as one, is rounded half away from zero to the field's
// decimals; in other fields a number keeps every digit it shows.
QString cellText(const XlsxReader::Cell &cell, const fieldType &field);

// The text the import makes of the cell the export writes for a value of the field
// (a number cell for a value of an "N" field that the export writes as a number,
// else a text cell; an empty value writes no cell).
QString exportedCellText(const QString &value, const fieldType &field);

// A number as a plain decimal of at most 15 significant digits: 12.7, 0.3, -0.00012,
// 123456789012346000.
QString plainNumberText(double value);
// A plain decimal ("-", digits, an optional "." and digits) rounded half away from
// zero to `decimals` places, with exactly that many decimals.
QString roundedDecimalText(const QString &plainDecimal, int decimals);

// Messages the import shows.
QString messageCannotLoad();
QString messageTooManyRows();
QString messageTooLarge();
QString messageOutOfMemory();
QString messageMergedCells(const QString &range);
QString messageMoreErrors(int unlisted);
} // namespace XlsxImport

#endif // XLSXIMPORT_H
