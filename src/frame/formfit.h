#ifndef FORMFIT_H
#define FORMFIT_H

#include <QList>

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
// font brings the designed places back.
void fitRow(const QList<Slot> &row);

// The width `widget` needs for its text with its current font, and whether it
// may be narrower than designed (line edits, choosers, wrapped labels).
int neededWidth(QWidget *widget, bool *elastic);

} // namespace FormFit

#endif // FORMFIT_H
