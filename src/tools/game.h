#ifndef GAME_H
#define GAME_H

#include "tools/board.h"
#include "tools/subject.h"

// One game of 2048: the board, the running score and whether it is lost. Its
// observers are told after every move, also a move that changed nothing.
class Game : public Subject
{
public:
    explicit Game(int dimension);
    ~Game() override;
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    void move(Direction direction);
    // A new board with two tiles, score 0, not lost; tells nobody.
    void restart();
    // True while some tile holds exactly 2048.
    bool won() const;

    Board *getBoard() const { return board; }
    bool isGameOver() const { return lost; }
    int getScore() const { return score; }

private:
    Board *board = nullptr;
    bool lost = false;
    int score = 0;
};

#endif // GAME_H
