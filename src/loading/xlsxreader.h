#ifndef XLSXREADER_H
#define XLSXREADER_H

#include <memory>

#include <QString>
#include <QVector>

class TaskProgress;

// Reads the cells of the first worksheet of an xlsx workbook, row by row, on the
// zip layer of ZipArchive and QXmlStreamReader. The package is followed as its
// relationships say: the workbook part, its first sheet, the shared strings and
// the styles (which tell dates from other numbers).
//
// The worksheet is inflated and parsed as it is read, so memory does not grow with
// it; the shared strings are held in one block of text. What comes from the file is
// checked as any outside input: a damaged archive or XML part, a reference outside
// the sheet's bounds, rows or cells out of order or a string index beyond the
// shared strings end the reading with status Damaged, never with a crash.
//
// A small file may inflate to gigabytes. No single item of the XML (a text, a run
// of white space, a tag) is taken beyond MaxItemSize bytes, and the caller may
// bound the worksheet and the shared strings to what it can use
// (setSizeLimits); beyond that the reading ends with status TooLarge.
class XlsxReader
{
public:
    enum class Status {
        Ok,
        CannotOpen, // no such file, or it cannot be opened
        Damaged,    // not an xlsx workbook, or a part of it cannot be read
        TooLarge,   // a part, or an item of its XML, is larger than the limits allow
        Cancelled,  // a progress point answered stop
    };

    struct Cell
    {
        enum class Type {
            Empty,   // no value (a styled cell, an empty formula result)
            Number,  // number: its value, and text as written in the file
            Text,    // shared, inline or formula string
            EmptyText, // a shared or inline string that holds no text: a value, unlike a blank cell
            Boolean, // text "TRUE" or "FALSE"
            Error,   // text such as "#DIV/0!"
            Date,    // number in a date or time format: text "yyyy-MM-dd", "hh:mm:ss" or both
            FormulaWithoutValue, // a formula the writer saved without its result
        };
        int column = 0; // 0-based: column A is 0
        Type type = Type::Empty;
        QString text;
        double number = 0;
    };

    struct Row
    {
        int number = 0;      // 1-based row number of the sheet
        QVector<Cell> cells; // the row's cells that hold something (an empty text too), by column
    };

    // A range of merged cells: only its first (top left) cell holds a value.
    struct MergedRange
    {
        int firstRow = 0; // 1-based rows, 0-based columns
        int firstColumn = 0;
        int lastRow = 0;
        int lastColumn = 0;
    };

    // Largest row and column numbers of a worksheet (1-based).
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // Largest shared-strings part read, unpacked.
    static constexpr qint64 MaxSharedStringsSize = qint64(1) << 30;
    // Largest unpacked size of the other small parts (relationships, workbook, styles).
    static constexpr qint64 MaxSmallPartSize = qint64(64) << 20;
    // Most bytes of XML inflated for one item (a cell's text, white space, a tag);
    // a cell holds at most 32767 characters, which take far less.
    static constexpr qint64 MaxItemSize = qint64(4) << 20;
    // Longest text of one cell or shared string put together from its runs.
    static constexpr int MaxTextLength = 4 << 20;
    // Merged ranges kept (mergedRangeCount() counts them all).
    static constexpr int MaxMergedRanges = 1000;

    explicit XlsxReader(const QString &path);
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // Cells of columns from `columns` on are skipped (not kept in rows), and so are
    // merged ranges that begin there.
    void setColumnLimit(int columns);
    // The most bytes inflated of the worksheet and of the shared strings (each), and
    // the most characters of shared strings kept (an entry of the table counts as two
    // more). Unbounded by default, but for MaxSharedStringsSize.
    void setSizeLimits(qint64 partBytes, qint64 sharedChars);

    // Whether the worksheet's rows are first scanned straight from its bytes
    // (SheetXmlScanner; on by default), the XML reader taking over where the
    // scanner does not read its XML. Off: the XML reader alone (tests read a sheet
    // both ways). Set before open().
    void setSheetScanning(bool on);

    // Reads the package up to the first row of the first worksheet. False when it
    // cannot be read (status() says why). The progress is polled while the shared
    // strings are read, and then every 16 MiB of the worksheet read by readRow.
    bool open(TaskProgress *progress = nullptr);
    // The next row of the sheet that holds at least one cell (rows the file leaves
    // out are empty rows); false at the end of the sheet or when it cannot be read
    // further (status() is then not Ok).
    bool readRow(Row *row);

    // Whether the scanner read the worksheet to its end (false where it gave up and
    // the XML reader read it again, or where scanning is off).
    bool sheetScanned() const;

    // Once readRow has reached the end of the sheet: its merged ranges of more than
    // one cell that begin left of the column limit, the first MaxMergedRanges of
    // them, and how many there are.
    QVector<MergedRange> mergedRanges() const;
    int mergedRangeCount() const;

    Status status() const;
    // What was wrong, in words for the log.
    QString errorDetail() const;
    // True when the workbook counts its dates from 1904.
    bool dates1904() const;
    // The parts of the package inflated so far. Each is read once, so at most
    // MaxPartsRead: the package's relationships, the workbook and its
    // relationships, the shared strings, the styles and the worksheet.
    int partsRead() const;
    static constexpr int MaxPartsRead = 6;

    // What a number format shows of a number.
    enum class DateKind { None, Date, Time, DateTime };
    static DateKind dateKindOfFormat(const QString &formatCode);
    static DateKind dateKindOfBuiltinFormat(int numFmtId);
    // Days since the epoch of a workbook (1900 or 1904 system) as the text of a
    // cell: "yyyy-MM-dd", "hh:mm:ss" or "yyyy-MM-dd hh:mm:ss" as `kind` asks, to the
    // nearest second. Empty when the serial is no date (negative, beyond
    // 9999-12-31, not finite) or kind is None.
    static QString dateText(double serial, bool dates1904, DateKind kind);
    // Whether an escape of the format begins at text[i]: "_x", four hex digits and
    // "_" stand for the character of that code ("_x000D_" a carriage return,
    // "_x005F_" an underscore, which is how a literal escape is written).
    static bool escapeAt(const QString &text, int i);
    // "A" -> 0, "Z" -> 25, "AA" -> 26; -1 for anything else or beyond XFD.
    static int columnOfLetters(const QStringRef &letters);
    // "A2:C3" (or "B5", a range of one cell) as a range; false for anything else.
    static bool rangeOfReference(const QStringRef &reference, MergedRange *range);
    // The range as "A2:C3".
    static QString referenceOfRange(const MergedRange &range);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#endif // XLSXREADER_H
