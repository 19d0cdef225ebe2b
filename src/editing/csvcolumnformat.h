#ifndef CSVCOLUMNFORMAT_H
#define CSVCOLUMNFORMAT_H

#include <QHash>
#include <QList>

#include "editing/fieldvalidation.h"
#include "model/fieldisnumber.h"

// The number format the user chooses for CSV columns, free of widgets. A choice
// travels as one int, the format flag: -2 cancelled, -1 not a number, 0 to 9 a
// number with that many decimals.
namespace CsvColumnFormat
{
constexpr int kCancelled = -2;
constexpr int kNotNumber = -1;
constexpr int kMaxDecimals = 9;

// The columns of the selected ranges, each once, ascending.
QList<int> selectedColumns(const QList<FieldValidation::Range> &ranges);

// The flag the chooser starts on: the decimals of the one selected column when it
// is numeric, else kNotNumber.
int presetFlag(const QList<int> &columns, const QHash<int, FieldIsNumber> &formats);

// Whether a chosen flag is to be stored: not when cancelled, when no column is
// selected, or when the one selected column keeps the format it had.
bool applies(int flag, const QList<int> &columns, int preset);

// The stored format of a flag ({false, -1} for "not a number").
FieldIsNumber formatOf(int flag);
} // namespace CsvColumnFormat

#endif // CSVCOLUMNFORMAT_H
