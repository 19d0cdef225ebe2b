#ifndef EXPORTTABLE_H
#define EXPORTTABLE_H

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/fieldisnumber.h"

class QTextCodec;
class OFDFileDefinition;
class FIXEDFileDefinition;
class DbfFileDefinition;

// The records of the open file as every export writes them: one title and one
// number format per column, and the decoded values of a record. The window fills
// `values` with the layout decoder of the open file; a record whose list is shorter
// than the columns has empty values in the rest.
struct ExportTable
{
    QStringList titles;
    // Numeric columns: written as numbers (xlsx) or right-aligned with thousands
    // separators (HTML). For a CSV file a value is numeric only when it is a number.
    QVector<bool> numberColumns;
    // Decimal places of each numeric column (its xlsx number format).
    QVector<int> decimals;
    // The value of a numeric column of a CSV file must convert to a number to be
    // treated as one (OFD, FIXED and DBF columns are numeric by their type).
    bool numberNeedsValue = false;
    // How much wider than its text an xlsx column of numbers is made, by kind:
    // OFD and FIXED a third of the value's length; CSV that plus the decimals and
    // 3; DBF a third of the position after the value's first ".".
    enum class NumberWidth { FixedWidth, Csv, Dbf };
    NumberWidth numberWidth = NumberWidth::FixedWidth;
    std::function<QStringList(int record)> values;
    // The file's own encoding, and the bytes that a shown value of a record stands
    // for in it (empty when there are none to tell): a CSV in that encoding writes
    // a value holding bytes that are no text (U+FFFD) as those bytes, unchanged.
    // Unset for a kind of file that gives no bytes.
    QTextCodec *storedCodec = nullptr;
    std::function<QByteArray(int record, int column, const QString &shown)> storedBytes;

    int columnCount() const { return titles.size(); }
    bool isNumberColumn(int column) const { return numberColumns.value(column, false); }
    // Whether a present value of the column is shown as a number.
    bool isNumberCell(int column, const QString &value) const;
};

// Titles and number formats of the columns of each kind (values are left unset).
namespace ExportColumns
{
// OFD and FIXED: the field descriptions; "N" fields are numeric with their decimals.
// FIXED files take the first getFieldCountMax() fields.
ExportTable forOfd(const OFDFileDefinition &layout);
ExportTable forFixed(const FIXEDFileDefinition &layout);
// CSV: the texts of the table's header; a column is numeric when its entry says so.
ExportTable forCsv(const QStringList &headerTexts, const QHash<int, FieldIsNumber> &numbers);
// DBF: name + "-" + description (the name alone without a description); a column
// is numeric when its DBF type is one of numberTypes.
ExportTable forDbf(const DbfFileDefinition &layout, const QList<int> &numberTypes);
} // namespace ExportColumns

// Records [begin, end) of an export, 0-based absolute indexes.
struct ExportRange
{
    int begin = 0;
    int end = 0;
    int size() const { return end - begin; }

    // Page 0: all `total` records; page p: the records of page p, (p - 1) x
    // pageRowSize up to p x pageRowSize or the end.
    static ExportRange of(int total, int page, int pageRowSize);
};

#endif // EXPORTTABLE_H
