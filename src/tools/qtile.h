#ifndef QTILE_H
#define QTILE_H

#include <QLabel>

class Tile;

// The widget of one cell of the 2048 grid: the tile's value on a colour of its
// own, or an empty cell.
class QTile : public QLabel
{
    Q_OBJECT

public:
    // `tile` is not owned; null for an empty cell.
    explicit QTile(Tile *tile);

    void draw();

private:
    Tile *tile = nullptr;
};

#endif // QTILE_H
