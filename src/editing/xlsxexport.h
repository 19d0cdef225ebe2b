#ifndef XLSXEXPORT_H
#define XLSXEXPORT_H

#include <atomic>
#include <memory>

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "editing/exporttable.h"

class TaskProgress;

// The xlsx export: a workbook with one sheet, a bold green title row, text cells in
// Excel's text number format and number cells with thousands-separator formats,
// column widths fitted to the content.
//
// It is written with libxlsxwriter in its constant-memory mode: every row goes to a
// temporary file beside the target as soon as the next one starts, so memory stays
// flat whatever the number of records. The package is written to a temporary file
// in the target's folder (a name of the program's temporary files, whose leftovers
// of a killed export the next write into that folder clears) and renamed over
// the target only once it is complete: a failed or cancelled export leaves an
// existing file of that name as it was. A file replaced keeps its owner and
// access; another user's file is given the package in place
// (FileWrites::NewFileAt).
//
// Filling (begin, addRecord) and saving (save) may run on different threads, one
// after the other, never at the same time.
class XlsxWorkbookWriter
{
public:
    XlsxWorkbookWriter();
    // Discards an unsaved workbook.
    ~XlsxWorkbookWriter();
    XlsxWorkbookWriter(const XlsxWorkbookWriter &) = delete;
    XlsxWorkbookWriter &operator=(const XlsxWorkbookWriter &) = delete;

    // Starts the workbook of the table's columns for targetPath and writes the title
    // row. zip64 lets the package hold parts beyond 4 GB (very large exports only).
    // False, with errorText(), when the workbook cannot be started.
    bool begin(const QString &targetPath, const ExportTable &table, bool zip64 = false);
    // Writes the values of one record as the next row; an empty value leaves its
    // cell blank, and a record without any value gets cells that hold an empty
    // text, so that its row is still there. False, with errorText(), when a cell
    // cannot be written.
    bool addRecord(const QStringList &values);
    // Sets the column widths, writes the package and puts it in place of the
    // target. The workbook is finished afterwards, saved or not. When `stop` is
    // set by the time the package is written, it is dropped and the target stays
    // as it was: false with an empty errorText().
    bool save(const std::atomic<bool> *stop = nullptr);
    // Forgets an unsaved workbook and removes its temporary files.
    void discard();

    bool isStarted() const;
    QString targetPath() const;
    // Records written so far.
    int recordCount() const;
    // Column widths in Excel character units, as they stand.
    QVector<int> columnWidths() const;
    // Why the last call failed, for the user.
    QString errorText() const;
    // After a save over an existing file: what of its access the new file could not
    // take (ReplacedFile::takeAccessOf); empty when it took all of it.
    QString accessNote() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

namespace XlsxExport
{
// Most records one workbook may receive.
constexpr int kMaxRecords = 1000000;
// Records between two progress points while the workbook is filled.
constexpr int kProgressRecords = 100;
// Widest column Excel allows.
constexpr int kMaxColumnWidth = 255;

// A value of a numeric column as a number cell: a plain decimal ("-", digits, an
// optional "." and digits) with at most 15 significant digits and no leading zero
// before its integer digits ("0.5" is a number, "007" is not). Anything else
// (longer digit strings such as account numbers, codes, exponents, blanks) stays
// text and keeps every character.
bool numberOf(const QString &value, double *number);

// "#,##0" without decimals, else "#,##0." and one "0" per decimal place.
QString numberFormatCode(int decimals);

// Length of the text in bytes of the local 8-bit encoding.
int localByteLength(const QString &text);

// Width of a column of numbers for a value w bytes wide (w = byte length + 5).
int numberWidth(ExportTable::NumberWidth rule, const QString &value, int w, int decimals);

enum class Outcome { Filled, Cancelled, Failed };

// Cells whose value holds U+FFFD, the character the decoders show for bytes that
// are no text in the file's encoding (a character cut at a field's end among
// them): the import keeps the bytes of such a value only when it comes back
// unchanged. The first few places are kept, and how many there are.
struct ReplacementCells
{
    static constexpr int kListed = 5;
    QVector<QPair<int, int>> listed; // (0-based record, column)
    int count = 0;

    void note(int record, int column);
    // Notes each value of the record that holds U+FFFD (every export looks for them
    // here).
    void noteValues(int record, const QStringList &values);
    // Where they are: "第2行[名称]、第9行[地址]等共12处".
    QString places(const QStringList &titles) const;
    // "" when there are none; else where they are, for the export's last message:
    // ",注意:第2行[名称]、第9行[地址]等共12处含有文件编码无法识别的字节,…".
    QString notice(const QStringList &titles) const;
    // The same for another way out of the program than an export: `writtenAs` says
    // what became of the bytes ("已复制为" for the clipboard).
    QString notice(const QStringList &titles, const QString &writtenAs) const;
};

// Writes the records of the range into a started workbook, one row each; progress
// steps with the number of records written after every 100th record. Stops at a
// step that answers stop (Cancelled) or at a cell that cannot be written (Failed).
// `replaced` (optional) learns which values hold U+FFFD.
Outcome fill(XlsxWorkbookWriter &writer, const ExportTable &table, const ExportRange &range,
             TaskProgress *progress = nullptr, ReplacementCells *replaced = nullptr);
} // namespace XlsxExport

#endif // XLSXEXPORT_H
