#ifndef CSVNUMBERDETECT_H
#define CSVNUMBERDETECT_H

#include <QHash>
#include <QStringList>
#include <functional>

#include "model/fieldisnumber.h"

// Decides from the first records of a delimiter file which columns hold decimal
// numbers and how many decimal places they carry. A column counts as numeric
// once a decimal value is seen while every other value so far was empty or an
// integer; a text value drops it for good. Integer-only columns (codes, counts)
// stay text.
namespace CsvNumberDetect
{
// Records examined at most (indexes 0 to kSampleRecords - 1).
constexpr int kSampleRecords = 20;

// Columns 0..columnCount-1 of records 0..min(records, kSampleRecords)-1, each
// record fetched through rowAt (decoded values; missing values count as empty).
// No records give an empty result; otherwise every column has an entry.
QHash<int, FieldIsNumber> detect(int columnCount, int records, const std::function<QStringList(int)> &rowAt);
} // namespace CsvNumberDetect

#endif // CSVNUMBERDETECT_H
