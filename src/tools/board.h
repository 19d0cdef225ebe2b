#ifndef BOARD_H
#define BOARD_H

#include <QVector>

#include "tools/subject.h"

// Directions of a move. Row 0 is the top row, column 0 the left column.
enum Direction { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

// One tile of the 2048 board: the number it shows. A tile enters the board as a 2
// and only ever doubles in place when it absorbs an equal tile.
class Tile
{
public:
    Tile() = default;
    explicit Tile(int value) : value(value) {}

    int getValue() const { return value; }
    void upgrade() { value *= 2; }

private:
    int value = 2;
};

// The square board of the 2048 game and its move and merge rules. It owns its
// tiles; an empty cell holds a null pointer. New tiles land on cells drawn with
// the C library's rand(), which the main window seeds once at start-up.
class Board : public Subject
{
public:
    explicit Board(int dimension);
    // A deep copy of the tiles; the copy starts without observers.
    Board(const Board &other);
    Board &operator=(const Board &) = delete;
    ~Board() override;

    // Every cell empty.
    void init();
    // Deletes every tile, clears the last round, then deals two tiles of value 2
    // on two different free cells.
    void reset();
    // {row, column} of a random empty cell, {-1, -1} when the board is full.
    QVector<int> freePosition();
    bool full() const;
    bool inbounds(int row, int column) const;
    // The tile of a cell, null when the cell is empty or outside the board.
    Tile *getTile(int row, int column) const;
    // Puts a tile of `value` on a cell (0 empties it); the old tile is deleted.
    // Used to set up positions, for example a game that is about to be lost.
    void setTile(int row, int column, int value);
    // True when some cell differs from the same cell of `other` (same side length)
    // in being occupied or in its value.
    bool changed(const Board &other) const;

    // Moves the one tile of a cell along its column (UP, DOWN) or its row (LEFT,
    // RIGHT): it slides to the edge or next to the first tile in its way, or is
    // absorbed by that tile when the values are equal.
    void moveVertically(int row, int column, Direction direction);
    void moveHorizontally(int row, int column, Direction direction);

    // One move of the whole board: every tile, the ones nearest the target edge
    // first; when anything changed a new 2 lands on a free cell. Observers are
    // told afterwards in every case.
    void move(Direction direction);
    // Whether some move could still change the board.
    bool movePossible() const;

    int getDimension() const { return dimension; }
    int getPointsScoredLastRound() const { return pointsScoredLastRound; }
    bool isTileCollisionLastRound() const { return tileCollisionLastRound; }

private:
    void deleteTiles();
    void moveTile(int row, int column, int rowStep, int columnStep);

    QVector<QVector<Tile *> > cells;
    int dimension = 0;
    int pointsScoredLastRound = 0;
    bool tileCollisionLastRound = false;
};

#endif // BOARD_H
