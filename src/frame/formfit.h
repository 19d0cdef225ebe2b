#ifndef FORMFIT_H
#define FORMFIT_H

#include <functional>

#include <QList>

class QLineEdit;
class QString;
class QWidget;

// Widens the widgets of a form laid out at fixed places so that their texts
// show whole with the fonts in force (see RowFit): labels, buttons and check
// boxes grow to their texts, line edits and choosers give the room.
namespace FormFit
{

// One place of a row: a widget, or a column of widgets that share their left
// edge and move and widen together.
using Slot = QList<QWidget *>;

// Fits one row, ordered left to right. The places the form was built with are
// remembered at the first call; every call fits from them again, so a smaller
// font brings the designed places back. With `rowEnd` right of the designed end
// (a frame wider than designed), the line edits that show the start of a long
// value widen to share the room up to it.
void fitRow(const QList<Slot> &row, int rowEnd = 0);

// The width `widget` needs for its text with its current font, and whether it
// may be narrower than designed (line edits, choosers, wrapped labels).
int neededWidth(QWidget *widget, bool *elastic);

// Marks a line edit whose value is short (a code, a type, a date) as one shown
// whole: it needs the width of its text and gives room only down to that. Other
// line edits give room down to a narrow stub and show the start of a long value.
// Its row is to be fitted again whenever its text changes.
void showTextWhole(QLineEdit *edit);

// The width a line edit needs to show `text` whole with its current font.
int lineEditWidthFor(QLineEdit *edit, const QString &text);

// A widget at a fixed place that holds a row layout (the paging row) becomes as
// wide as its layout needs, never narrower than designed.
void fitHolderToLayout(QWidget *holder);

// Calls `fit` whenever `frame` is resized (a frame that widens with its window).
void refitOnResize(QWidget *frame, std::function<void()> fit);

// A panel of fixed width (a column of buttons and choosers beside a table)
// becomes as wide as its widest button or chooser needs, never narrower than
// designed.
void fitFixedWidthPanel(QWidget *panel);

} // namespace FormFit

#endif // FORMFIT_H
