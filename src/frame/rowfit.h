#ifndef ROWFIT_H
#define ROWFIT_H

#include <QVector>

// Fits a row of widgets placed at fixed positions (the information frame, the
// tool row, the preferences) to the texts they show with the fonts in force:
// a place too narrow for its text grows, the places that can give room (line
// edits, choosers) give it, in proportion to what each can spare, and every
// place keeps its gap to the one before it. With enough room nothing moves.
namespace RowFit
{

// One place of the row, as designed, and the width its content needs. An
// elastic place may become narrower than designed, down to its need.
struct Slot
{
    int x = 0;
    int width = 0;
    int need = 0;
    bool elastic = false;
    // Takes a share of the room when the row may end further right than
    // designed (a long name or description in a wider window).
    bool grows = false;
};

struct Place
{
    int x = 0;
    int width = 0;
};

// The places of `rowSlots` (ordered left to right). When the elastic places cannot
// give all the room wanted, the row ends further right than designed. When
// `rowEnd` lies right of where the row ends, the growing places share the room
// up to it in proportion to their designed widths (0: the row ends as designed).
QVector<Place> fit(const QVector<Slot> &rowSlots, int rowEnd = 0);

} // namespace RowFit

#endif // ROWFIT_H
