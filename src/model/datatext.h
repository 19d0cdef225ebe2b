#ifndef DATATEXT_H
#define DATATEXT_H

#include <QString>

// Text taken from a data file (a line, a cell, a value) into a message, a label or
// a tooltip. Such a text can be as long as the file: a last line of hundreds of
// megabytes pasted into a message box freezes or crashes the text layout. Every
// place that quotes data in a message, label or tooltip cuts it here first.
namespace DataText {

// Characters of data text shown before the cut.
constexpr int ShownLength = 200;

// The text itself when it has at most ShownLength characters; otherwise its first
// ShownLength characters (never half of a surrogate pair) and "…".
QString shown(const QString &text);

} // namespace DataText

#endif // DATATEXT_H
