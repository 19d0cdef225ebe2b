// Rules of the 2048 game: slides and merges in every direction, score, the new
// tile after a move, the deal of a new game, loss and win.
#include <cstdlib>

#include <QtTest>

#include "tools/board.h"
#include "tools/game.h"
#include "tools/observer.h"

namespace {

using Grid = QVector<QVector<int>>;

struct CountingObserver : Observer
{
    int calls = 0;
    void notify() override { ++calls; }
};

void setGrid(Board *board, const Grid &grid)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            board->setTile(r, c, grid[r][c]);
}

Grid gridOf(const Board *board)
{
    Grid grid(4, QVector<int>(4, 0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (const Tile *tile = board->getTile(r, c))
                grid[r][c] = tile->getValue();
    return grid;
}

int tileCount(const Board *board)
{
    int n = 0;
    for (const QVector<int> &row : gridOf(board))
        for (int v : row)
            n += v != 0;
    return n;
}

// A grid with one line filled in and the rest empty.
Grid rowGrid(const QVector<int> &row)
{
    Grid g(4, QVector<int>(4, 0));
    g[0] = row;
    return g;
}

Grid columnGrid(const QVector<int> &column)
{
    Grid g(4, QVector<int>(4, 0));
    for (int r = 0; r < 4; ++r)
        g[r][1] = column[r];
    return g;
}

// Four rows without two equal neighbours in a row or a column.
const Grid kStuck{{4, 8, 16, 2}, {2, 4, 8, 16}, {4, 8, 16, 2}, {2, 4, 8, 16}};

} // namespace

Q_DECLARE_METATYPE(Direction)

class TestGame : public QObject
{
    Q_OBJECT

private slots:
    void moves_data();
    void moves();
    void unchangedMoveAddsNothingButNotifies();
    void newGameDealsTwoTwos_data();
    void newGameDealsTwoTwos();
    void copyIsDeepAndHasNoObservers();
    void lossAfterTheMoveThatFillsTheBoard();
    void wonOnlyWithExactly2048();
};

void TestGame::moves_data()
{
    QTest::addColumn<Grid>("before");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<Grid>("after");
    QTest::addColumn<int>("points");

    QTest::newRow("left 2 2 2 2") << rowGrid({2, 2, 2, 2}) << LEFT << rowGrid({4, 4, 0, 0}) << 8;
    QTest::newRow("left 2 2 2 _") << rowGrid({2, 2, 2, 0}) << LEFT << rowGrid({4, 2, 0, 0}) << 4;
    QTest::newRow("left 4 4 8 _ merges twice") << rowGrid({4, 4, 8, 0}) << LEFT << rowGrid({16, 0, 0, 0}) << 24;
    QTest::newRow("left 2 2 4 _ merges twice") << rowGrid({2, 2, 4, 0}) << LEFT << rowGrid({8, 0, 0, 0}) << 12;
    QTest::newRow("left 8 4 4 _") << rowGrid({8, 4, 4, 0}) << LEFT << rowGrid({8, 8, 0, 0}) << 8;
    QTest::newRow("left slides over gaps") << rowGrid({0, 2, 0, 4}) << LEFT << rowGrid({2, 4, 0, 0}) << 0;
    QTest::newRow("right 4 _ _ 4") << rowGrid({4, 0, 0, 4}) << RIGHT << rowGrid({0, 0, 0, 8}) << 8;
    QTest::newRow("right 2 2 2 _") << rowGrid({2, 2, 2, 0}) << RIGHT << rowGrid({0, 0, 2, 4}) << 4;
    QTest::newRow("up 2 2 2 2") << columnGrid({2, 2, 2, 2}) << UP << columnGrid({4, 4, 0, 0}) << 8;
    QTest::newRow("up 8 4 4 _") << columnGrid({8, 4, 4, 0}) << UP << columnGrid({8, 8, 0, 0}) << 8;
    QTest::newRow("down 2 _ 2 4") << columnGrid({2, 0, 2, 4}) << DOWN << columnGrid({0, 0, 4, 4}) << 4;
    QTest::newRow("down _ 4 _ _") << columnGrid({0, 4, 0, 0}) << DOWN << columnGrid({0, 0, 0, 4}) << 0;
    QTest::newRow("every row at once")
        << Grid{{2, 2, 0, 0}, {0, 0, 4, 4}, {8, 0, 8, 16}, {0, 0, 0, 2}} << LEFT
        << Grid{{4, 0, 0, 0}, {8, 0, 0, 0}, {32, 0, 0, 0}, {2, 0, 0, 0}} << 4 + 8 + 16 + 32;
}

void TestGame::moves()
{
    QFETCH(Grid, before);
    QFETCH(Direction, direction);
    QFETCH(Grid, after);
    QFETCH(int, points);

    std::srand(7);
    Game game(4);
    setGrid(game.getBoard(), before);
    game.move(direction);

    // Every expected tile is there; besides them exactly one new 2 on a cell that
    // the move left empty.
    const Grid result = gridOf(game.getBoard());
    int newTiles = 0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (after[r][c] != 0) {
                QCOMPARE(result[r][c], after[r][c]);
            } else if (result[r][c] != 0) {
                QCOMPARE(result[r][c], 2);
                ++newTiles;
            }
        }
    }
    QCOMPARE(newTiles, 1);
    QCOMPARE(game.getScore(), points);
    QCOMPARE(game.getBoard()->getPointsScoredLastRound(), points);
    QCOMPARE(game.getBoard()->isTileCollisionLastRound(), points > 0);
    QVERIFY(!game.isGameOver());
}

void TestGame::unchangedMoveAddsNothingButNotifies()
{
    std::srand(3);
    Game game(4);
    CountingObserver gameObserver;
    CountingObserver boardObserver;
    game.registerObserver(&gameObserver);
    game.getBoard()->registerObserver(&boardObserver);

    // Scores first, so that a later move adding nothing is visible.
    setGrid(game.getBoard(), rowGrid({2, 2, 0, 0}));
    game.move(LEFT);
    QCOMPARE(game.getScore(), 4);
    setGrid(game.getBoard(), Grid{{2, 4, 8, 16}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const Grid before = gridOf(game.getBoard());

    game.move(LEFT);
    game.move(UP);
    QCOMPARE(gridOf(game.getBoard()), before);
    QCOMPARE(game.getScore(), 4);
    QVERIFY(!game.getBoard()->isTileCollisionLastRound());
    QCOMPARE(gameObserver.calls, 3);
    QCOMPARE(boardObserver.calls, 3);
}

void TestGame::newGameDealsTwoTwos_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 99u, 12345u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestGame::newGameDealsTwoTwos()
{
    QFETCH(unsigned, seed);
    auto checkDeal = [](const Game &game) {
        QCOMPARE(tileCount(game.getBoard()), 2);
        for (const QVector<int> &row : gridOf(game.getBoard()))
            for (int v : row)
                QVERIFY(v == 0 || v == 2);
        QCOMPARE(game.getScore(), 0);
        QVERIFY(!game.isGameOver());
    };

    std::srand(seed);
    Game game(4);
    checkDeal(game);
    // The cells come from rand(): the same seed deals the same game.
    std::srand(seed);
    Game again(4);
    QCOMPARE(gridOf(again.getBoard()), gridOf(game.getBoard()));

    // A restart after play: old tiles gone, score back to 0, nobody told.
    CountingObserver observer;
    game.registerObserver(&observer);
    setGrid(game.getBoard(), rowGrid({64, 64, 8, 8}));
    game.move(LEFT);
    QVERIFY(game.getScore() > 0);
    const int callsBefore = observer.calls;
    game.restart();
    checkDeal(game);
    QCOMPARE(observer.calls, callsBefore);
}

void TestGame::copyIsDeepAndHasNoObservers()
{
    Board board(4);
    setGrid(&board, rowGrid({2, 4, 0, 8}));
    CountingObserver observer;
    board.registerObserver(&observer);

    Board copy(board);
    QCOMPARE(gridOf(&copy), gridOf(&board));
    QVERIFY(!copy.changed(board));
    QVERIFY(copy.getTile(0, 0) != board.getTile(0, 0));

    copy.move(LEFT);
    QCOMPARE(observer.calls, 0);
    QCOMPARE(gridOf(&board), rowGrid({2, 4, 0, 8}));
    QVERIFY(copy.changed(board));
    QVERIFY(board.changed(copy));

    // A cell that holds a different value counts as a change as well.
    Board other(board);
    other.setTile(0, 1, 8);
    QVERIFY(other.changed(board));
}

void TestGame::lossAfterTheMoveThatFillsTheBoard()
{
    std::srand(5);
    Game game(4);
    // Moving left closes the gap of the top row; the new 2 then lands on the one
    // free cell, (0, 3), and no move can change the board any more.
    Grid almost = kStuck;
    almost[0] = {0, 4, 8, 16};
    setGrid(game.getBoard(), almost);
    QVERIFY(game.getBoard()->movePossible());

    game.move(LEFT);
    QCOMPARE(gridOf(game.getBoard()), kStuck);
    QVERIFY(game.getBoard()->full());
    QCOMPARE(game.getBoard()->freePosition(), QVector<int>({-1, -1}));
    QVERIFY(!game.getBoard()->movePossible());
    QVERIFY(game.isGameOver());

    // Moves are still accepted and change nothing; the loss stays until a restart.
    game.move(UP);
    QCOMPARE(gridOf(game.getBoard()), kStuck);
    QVERIFY(game.isGameOver());
    game.restart();
    QVERIFY(!game.isGameOver());

    // A full board with one equal pair in a column can still move.
    Grid pair = kStuck;
    pair[1][0] = 4;
    setGrid(game.getBoard(), pair);
    QVERIFY(game.getBoard()->movePossible());
}

void TestGame::wonOnlyWithExactly2048()
{
    std::srand(11);
    Game game(4);
    setGrid(game.getBoard(), rowGrid({1024, 1024, 0, 0}));
    QVERIFY(!game.won());
    game.move(LEFT);
    QCOMPARE(game.getBoard()->getTile(0, 0)->getValue(), 2048);
    QVERIFY(game.won());
    QCOMPARE(game.getScore(), 2048);

    // Play goes on; once the 2048 has merged into 4096 the game is no longer won.
    setGrid(game.getBoard(), rowGrid({2048, 2048, 0, 0}));
    game.move(LEFT);
    QCOMPARE(game.getBoard()->getTile(0, 0)->getValue(), 4096);
    QVERIFY(!game.won());
}

QTEST_GUILESS_MAIN(TestGame)
#include "tst_game.moc"
