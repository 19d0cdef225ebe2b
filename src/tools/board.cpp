/*
 * Holds the 2048 board logic: a square grid of owned Tile pointers, null for empty cells, which
 * move() sweeps in one direction, sliding and merging tiles through moveTile. Each move compares
 * the grid against a deep copy taken beforehand to decide whether a new 2 is dealt, and
 * movePossible runs whole moves on a copy. Scores and the collision flag are per round and are
 * cleared at the start of each move or reset.
 */
#include "tools/board.h"

#include <cstdlib>

Board::Board(int dimension) : dimension(dimension)
{
    init();
}

Board::Board(const Board &other)
    : Subject(), dimension(other.dimension), pointsScoredLastRound(other.pointsScoredLastRound),
      tileCollisionLastRound(other.tileCollisionLastRound)
{
    init();
    // The copy gets fresh Tile objects, so deleting either board never frees the other's tiles.
    for (int r = 0; r < dimension; ++r) {
        for (int c = 0; c < dimension; ++c) {
            if (const Tile *tile = other.cells[r][c])
                cells[r][c] = new Tile(tile->getValue());
        }
    }
}

Board::~Board()
{
    deleteTiles();
}

void Board::init()
{
    cells = QVector<QVector<Tile *> >(dimension, QVector<Tile *>(dimension, nullptr));
}

void Board::deleteTiles()
{
    for (QVector<Tile *> &row : cells) {
        for (Tile *&tile : row) {
            delete tile;
            // Nulling each deleted pointer lets reset() refill the grid and lets the destructor
            // run after it without a double delete.
            tile = nullptr;
        }
    }
}

void Board::reset()
{
    deleteTiles();
    pointsScoredLastRound = 0;
    tileCollisionLastRound = false;
    // The second cell is drawn after the first tile is placed, so they differ.
    for (int i = 0; i < 2; ++i) {
        const QVector<int> pos = freePosition();
        if (pos[0] >= 0)
            cells[pos[0]][pos[1]] = new Tile();
    }
}

// Loops over random cells until it hits an empty one; the full() check before it makes sure one
// exists.
QVector<int> Board::freePosition()
{
    // A board of dimension 0 has no cells, counts as full and returns here, so rand() % 0 is never
    // reached.
    if (full())
        return QVector<int>{-1, -1};
    int row = 0;
    int column = 0;
    do {
        row = std::rand() % dimension;
        column = std::rand() % dimension;
    } while (cells[row][column] != nullptr);
    return QVector<int>{row, column};
}

bool Board::full() const
{
    for (const QVector<Tile *> &row : cells) {
        for (const Tile *tile : row) {
            if (tile == nullptr)
                return false;
        }
    }
    return true;
}

bool Board::inbounds(int row, int column) const
{
    return row >= 0 && row < dimension && column >= 0 && column < dimension;
}

Tile *Board::getTile(int row, int column) const
{
    return inbounds(row, column) ? cells[row][column] : nullptr;
}

void Board::setTile(int row, int column, int value)
{
    if (!inbounds(row, column))
        return;
    delete cells[row][column];
    cells[row][column] = value > 0 ? new Tile(value) : nullptr;
}

bool Board::changed(const Board &other) const
{
    for (int r = 0; r < dimension; ++r) {
        for (int c = 0; c < dimension; ++c) {
            const Tile *mine = cells[r][c];
            // getTile bounds-checks, so a smaller `other` reads as empty cells; after the first
            // test both tiles are present whenever `mine` is.
            const Tile *theirs = other.getTile(r, c);
            if ((mine == nullptr) != (theirs == nullptr))
                return true;
            if (mine && mine->getValue() != theirs->getValue())
                return true;
        }
    }
    return false;
}

void Board::moveTile(int row, int column, int rowStep, int columnStep)
{
    Tile *moving = cells[row][column];
    if (moving == nullptr)
        return;
    int r = row + rowStep;
    int c = column + columnStep;
    // Walks past empty cells until it leaves the board or reaches a tile; stepping back one cell
    // gives the landing cell.
    while (inbounds(r, c) && cells[r][c] == nullptr) {
        r += rowStep;
        c += columnStep;
    }
    int targetRow;
    int targetColumn;
    if (inbounds(r, c)) {
        Tile *blocker = cells[r][c];
        // An equal blocker absorbs the mover. For example, LEFT on row [_,2,_,2] first slides the
        // 2 to column 0; the 2 at column 3 then meets it and column 0 becomes 4, scoring 4.
        if (blocker->getValue() == moving->getValue()) {
            blocker->upgrade();
            pointsScoredLastRound += blocker->getValue();
            tileCollisionLastRound = true;
            delete moving;
            cells[row][column] = nullptr;
            return;
        }
        targetRow = r - rowStep;
        targetColumn = c - columnStep;
    } else {
        // Off the board: the last cell on the way is the edge cell of the line.
        targetRow = r - rowStep;
        targetColumn = c - columnStep;
    }
    // A tile that is already against its blocker or the edge stays put and the grid is untouched.
    if (targetRow == row && targetColumn == column)
        return;
    cells[targetRow][targetColumn] = moving;
    cells[row][column] = nullptr;
}

void Board::moveVertically(int row, int column, Direction direction)
{
    if (!inbounds(row, column) || (direction != UP && direction != DOWN))
        return;
    moveTile(row, column, direction == UP ? -1 : 1, 0);
}

void Board::moveHorizontally(int row, int column, Direction direction)
{
    if (!inbounds(row, column) || (direction != LEFT && direction != RIGHT))
        return;
    moveTile(row, column, 0, direction == LEFT ? -1 : 1);
}

void Board::move(Direction direction)
{
    // This snapshot is only used to tell whether the sweep changed anything, which decides if a
    // new tile is dealt.
    Board before(*this);
    tileCollisionLastRound = false;
    pointsScoredLastRound = 0;

    switch (direction) {
    case UP:
        for (int r = 0; r < dimension; ++r)
            for (int c = 0; c < dimension; ++c)
                moveVertically(r, c, UP);
        break;
    case DOWN:
        // DOWN and RIGHT sweep from the far side, so the tiles nearest the target edge move first
        // and leave room for the ones behind them.
        for (int r = dimension - 1; r >= 0; --r)
            for (int c = 0; c < dimension; ++c)
                moveVertically(r, c, DOWN);
        break;
    case LEFT:
        for (int r = 0; r < dimension; ++r)
            for (int c = 0; c < dimension; ++c)
                moveHorizontally(r, c, LEFT);
        break;
    case RIGHT:
        for (int r = 0; r < dimension; ++r)
            for (int c = dimension - 1; c >= 0; --c)
                moveHorizontally(r, c, RIGHT);
        break;
    }

    if (changed(before)) {
        const QVector<int> pos = freePosition();
        if (pos[0] >= 0)
            cells[pos[0]][pos[1]] = new Tile();
    }
    notifyObservers();
}

bool Board::movePossible() const
{
    if (!full())
        return true;
    // A full board: try each direction on one copy; the probes are whole moves.
    Board probe(*this);
    for (Direction d : {UP, DOWN, LEFT, RIGHT}) {
        probe.move(d);
        // A probe that changes nothing leaves the copy equal to this board, so each next direction
        // is tried from the same position.
        if (probe.changed(*this))
            return true;
    }
    return false;
}
