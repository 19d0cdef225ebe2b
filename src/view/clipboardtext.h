#ifndef CLIPBOARDTEXT_H
#define CLIPBOARDTEXT_H

#include <QString>
#include <QStringList>

#include <functional>

// Text of selected cells for the clipboard: cells of a row joined by tabs, rows
// by CR LF, no line break after the last row, and optionally a first line of
// column titles.
namespace ClipboardText
{
// Most cells one copy may hold.
constexpr qint64 kMaxCells = 1000000;

qint64 cellCount(int top, int left, int bottom, int right);

// titles: the titles of columns left..right, or nullptr for no title line.
// value(row, column) gives the text of one cell; rows are visited top to bottom
// and, in each row, columns left to right.
QString build(int top, int left, int bottom, int right, const QStringList *titles,
              const std::function<QString(int row, int column)> &value);
} // namespace ClipboardText

#endif // CLIPBOARDTEXT_H
