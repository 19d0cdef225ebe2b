#ifndef REASONSCOLUMNS_H
#define REASONSCOLUMNS_H

#include <QVector>

// Widths of the columns of a reasons table (one row per layout tried, the cause
// of the failure in the last column).
namespace ReasonsColumns
{

// The cause column is at least this wide; it stretches over the rest.
constexpr int CauseWidth = 300;
// Narrowest a column before the cause becomes to make room for it.
constexpr int NarrowestColumn = 48;

// The widths of the columns before the cause column, from the widths their
// contents want, so that the cause column keeps CauseWidth within `available`
// pixels: the widest columns are narrowed first, to one common width (their texts
// wrap), none below NarrowestColumn nor wider than its contents. With room
// enough the widths stay as they are.
QVector<int> fitBeforeCause(const QVector<int> &contentWidths, int available);

} // namespace ReasonsColumns

#endif // REASONSCOLUMNS_H
