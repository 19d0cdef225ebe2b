#ifndef XLSXCELLTEXT_H
#define XLSXCELLTEXT_H

#include <cstring>

#include <QHash>
#include <QString>

#include "editing/fieldtype.h"
#include "loading/xlsxreader.h"

// A workbook cell read as the value of a field, as a record of the open file shows
// it: numbers as the decimal the spreadsheet shows, rounded to an "N" field's
// decimals; and whether a cell gives back the value the export wrote.
namespace XlsxImport
{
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

bool isNumberField(const fieldType &field);

// Whether a workbook cell (null: none) gives the field the text the export wrote
// for `value`. A number cell is compared with the number and a text cell with the
// text; only where those differ are the texts both give made and compared.
bool cellMatches(const XlsxReader::Cell *cell, const QString &value, const fieldType &field);

// A hash of the values of a row or of a record: a number by its value, any other
// value by its text. A row that gives a record's values back has the record's key
// (but for a number typed as text in a number field), so that a row moved in the
// workbook finds its record; a key found is checked value by value.
class ValuesKey
{
public:
    void addEmpty() { add(1); }
    void addNumber(double number)
    {
        if (number == 0)
            number = 0; // no negative zero
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        add(2);
        add(bits);
    }
    void addText(const QString &text)
    {
        add(3);
        add(qHash(text, 0));
        add(qHash(text, 0x9747b28cu));
        add(quint64(text.size()));
    }
    quint64 value() const { return m_hash; }

private:
    void add(quint64 v)
    {
        m_hash = (m_hash ^ v) * 0x100000001b3ULL;
        m_hash ^= m_hash >> 29;
    }
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

} // namespace XlsxImport

#endif // XLSXCELLTEXT_H
