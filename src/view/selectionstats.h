#ifndef SELECTIONSTATS_H
#define SELECTIONSTATS_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// Statistics over the selected cells of the main table: which selections are
// counted, the exact sum of the values and the texts of the status bar.
namespace SelectionStats
{
// One selected block in table coordinates of the current page (inclusive).
struct CellRange
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    qint64 rows() const { return qint64(bottom) - top + 1; }
    qint64 columns() const { return qint64(right) - left + 1; }
};

// Cells of all ranges together.
qint64 totalCells(const QList<CellRange> &ranges);

// True when every range is one column wide and each lies in the column of the
// one before it, so that the selection is one column of values to count.
bool isSingleColumnSelection(const QList<CellRange> &ranges);

// "计数:" followed by the number of cells.
QString countText(qint64 total);

// Sum of decimal numbers without rounding: amounts of money add up to the last
// digit however many values there are. Values are accepted exactly as
// QString::toDouble accepts them (surrounding blanks, a sign, an exponent), but
// never rounded through a double; infinities and NaN are refused.
class ExactDecimalSum
{
public:
    // Adds the value; false (nothing added) when it is not a finite number.
    bool add(const QString &value);
    // The sum rounded half away from zero to `decimals` places ("-" only when the
    // rounded value is not zero).
    QString toFixed(int decimals) const;
    // The sum divided by divisor (> 0), rounded the same way.
    QString dividedToFixed(qint64 divisor, int decimals) const;

private:
    void addDigits(bool negative, const QString &integerDigits, const QString &fractionDigits, int exponent);
    void addDigit(int exponent, int digit);
    // Magnitude as big-endian ASCII digits with `scale` of them after the point.
    void normalised(bool *negative, QByteArray *digits, int *scale) const;

    // columns[i] is the (signed) count of units of 10^(lowExponent + i).
    QVector<qint64> columns;
    int lowExponent = 0;
};

// Rounds a non-negative decimal (big-endian digits, `scale` after the point) half
// away from zero to `decimals` places and writes it as text.
QString roundDigits(bool negative, QByteArray digits, int scale, int decimals);

// Counter of one statistics run over a numeric column.
class ColumnCounter
{
public:
    enum ValueKind { Number, Empty, Invalid };

    // Counts one value of the 0-based absolute record index `record`.
    ValueKind add(const QString &value, int record);

    int numbers() const { return numberCount; }
    int empties() const { return emptyCount; }
    int invalids() const { return invalidCount; }
    // 1-based record number of the first invalid value; 0 when there is none.
    int firstInvalidRecord() const { return firstInvalid; }

    // The status-bar text of the run: the average divides the sum by `total`, the
    // number of selected cells, empty and invalid ones included; sum and average
    // have `decimals` places and thousand separators.
    QString summary(qint64 total, int decimals) const;

private:
    ExactDecimalSum sum;
    int numberCount = 0;
    int emptyCount = 0;
    int invalidCount = 0;
    int firstInvalid = 0;
};

// Type name of a DBF field type code.
QString dbfTypeName(int typeCode);

// Warning about the stored text of a non-empty OFD number field; empty when none
// applies. stored: the field as in the record; shown: the cell text; formatted:
// the decoded value.
QString ofdNumberWarning(const QString &stored, const QString &shown, const QString &formatted);

// "|缩小%1倍展示" for a CSV decimal shift of 1 to 4, else empty.
QString csvShiftNote(int shift);
} // namespace SelectionStats

#endif // SELECTIONSTATS_H
