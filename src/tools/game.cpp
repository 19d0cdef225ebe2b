/*
 * Runs one 2048 game over a Board it creates and deletes: move shifts tiles, adds points only
 * after a collision round and marks the game lost once no move remains.
 */
#include "tools/game.h"

Game::Game(int dimension) : board(new Board(dimension))
{
    restart();
}

Game::~Game()
{
    delete board;
}

void Game::move(Direction direction)
{
    board->move(direction);
    if (board->isTileCollisionLastRound())
        score += board->getPointsScoredLastRound();
    if (!board->movePossible())
        lost = true;
    notifyObservers();
}

void Game::restart()
{
    board->reset();
    lost = false;
    score = 0;
}

bool Game::won() const
{
    const int side = board->getDimension();
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const Tile *tile = board->getTile(r, c);
            // Exactly 2048 only; a tile merged beyond it no longer counts as won.
            if (tile && tile->getValue() == 2048)
                return true;
        }
    }
    return false;
}
