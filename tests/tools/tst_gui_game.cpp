// The 2048 game window: keys, redraw, tile styles and glow, score line with the
// congratulation, the game-over window and its new-game button.
#include <cstdlib>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QtTest>

#include "tools/board.h"
#include "tools/game.h"
#include "tools/qgameboard.h"
#include "tools/qgameoverwindow.h"
#include "tools/qresetbutton.h"
#include "tools/qtile.h"

namespace {

using Grid = QVector<QVector<int>>;

// Writes all 16 model cells from the grid, zeros included, so whatever the board held before is
// overwritten, including the dealt tiles. The widgets are not redrawn here. The grid is indexed
// without checks, so it needs at least 4 rows of 4 values.
void setGrid(Board *board, const Grid &grid)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            board->setTile(r, c, grid[r][c]);
}

// A 4 by 4 grid of zeros. Tests build start positions from it, and gridOf reports the model in the
// same form.
Grid emptyGrid()
{
    return Grid(4, QVector<int>(4, 0));
}

// Takes a snapshot of the model's values, where a cell without a tile reads as 0. The result can
// then be compared directly with a grid built from emptyGrid.
Grid gridOf(const Board *board)
{
    Grid grid = emptyGrid();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (const Tile *tile = board->getTile(r, c))
                grid[r][c] = tile->getValue();
    return grid;
}

// Returns the 16 widget pointers in row-major order. Comparing two such lists shows whether the
// board replaced its widgets, because new widgets have different pointers.
QList<QTile *> tileWidgets(const QGameBoard &board)
{
    QList<QTile *> list;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            list << board.getTileWidget(r, c);
    return list;
}

// A full board where no two neighbours in a row or column are equal. The rows alternate 4,8,16,2
// and 2,4,8,16, and each column alternates two different values, so no move can slide or merge.
const Grid kStuck{{4, 8, 16, 2}, {2, 4, 8, 16}, {4, 8, 16, 2}, {2, 4, 8, 16}};

} // namespace

class TestGuiGame : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. Reseeding the C generator with a fixed value gives any use
    // of std::rand the same sequence in each test, whatever order the tests run in.
    void init() { std::srand(17); }

    void freshWindow();
    void keys_data();
    void keys();
    void unchangedMoveStillRedraws();
    void tileLook_data();
    void tileLook();
    void scoreLineCongratulatesWhile2048IsOnBoard();
    void gameOverWindowAndNewGame();
};

void TestGuiGame::freshWindow()
{
    QGameBoard board(nullptr);
    QCOMPARE(board.size(), QSize(700, 450));
    QCOMPARE(board.minimumSize(), QSize(500, 450));
    QCOMPARE(board.maximumSize(), QSize(700, 450));
    QCOMPARE(board.getScoreLabel()->text(), QStringLiteral("成绩: 0"));
    QCOMPARE(board.findChildren<QTile *>().size(), 16);
    // The widgets show the two dealt tiles.
    int shown = 0;
    for (QTile *tile : tileWidgets(board))
        shown += tile->text() == QLatin1String("2");
    QCOMPARE(shown, 2);

    // The game-over window exists from the start as a top-level window of its own, hidden until a
    // game ends.
    QGameOverWindow *over = board.getGameOverWindow();
    QVERIFY(over->isWindow());
    QVERIFY(over->isHidden());
    QCOMPARE(over->windowTitle(), QStringLiteral("游戏结束!"));
    QCOMPARE(over->getResetBtn()->text(), QStringLiteral("再来一局!"));
    QCOMPARE(over->getResetBtn()->size(), QSize(100, 50));
}

void TestGuiGame::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // A single 4 starts at (1, 2).
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 2;
    QTest::newRow("W") << int(Qt::Key_W) << 0 << 2;
    QTest::newRow("Down") << int(Qt::Key_Down) << 3 << 2;
    QTest::newRow("S") << int(Qt::Key_S) << 3 << 2;
    QTest::newRow("Left") << int(Qt::Key_Left) << 1 << 0;
    QTest::newRow("A") << int(Qt::Key_A) << 1 << 0;
    QTest::newRow("Right") << int(Qt::Key_Right) << 1 << 3;
    QTest::newRow("D") << int(Qt::Key_D) << 1 << 3;
    // A key with no binding must leave the 4 at (1, 2). The test then also checks that nothing was
    // redrawn.
    QTest::newRow("other key does nothing") << int(Qt::Key_X) << 1 << 2;
}

void TestGuiGame::keys()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, column);

    QGameBoard board(nullptr);
    Grid start = emptyGrid();
    start[1][2] = 4;
    // The dealt tiles are replaced by a lone 4 at (1, 2). drawBoard brings the widgets in line
    // with the model before their pointers are recorded, so only the key press can change them
    // afterwards.
    setGrid(board.getGame()->getBoard(), start);
    board.drawBoard();
    const QList<QTile *> before = tileWidgets(board);

    QTest::keyClick(&board, Qt::Key(key));

    const Board *model = board.getGame()->getBoard();
    // The 4 must reach the edge cell in the key's direction; for example, Left from (1, 2) gives
    // (1, 0). Other cells are not asserted.
    QVERIFY(model->getTile(row, column));
    QCOMPARE(model->getTile(row, column)->getValue(), 4);
    QCOMPARE(board.getTileWidget(row, column)->text(), QStringLiteral("4"));
    // For the unbound key, both the grid and the very same widget objects must be unchanged, which
    // proves there was no redraw. For a move, the board must still own exactly 16 tile widgets, so
    // replaced ones are not left behind.
    if (key == Qt::Key_X) {
        QCOMPARE(gridOf(model), start);
        QCOMPARE(tileWidgets(board), before);
    } else {
        QCOMPARE(board.findChildren<QTile *>().size(), 16);
    }
}

void TestGuiGame::unchangedMoveStillRedraws()
{
    QGameBoard board(nullptr);
    Grid start = emptyGrid();
    start[0][0] = 8;
    setGrid(board.getGame()->getBoard(), start);
    // The label gets stale text, and drawBoard is not called after setGrid. Only a redraw started
    // by the key press can put the real score back.
    board.getScoreLabel()->setText(QStringLiteral("stale"));
    const QList<QTile *> before = tileWidgets(board);

    // Left cannot move an 8 that already sits at (0, 0), so the grid stays as it was.
    QTest::keyClick(&board, Qt::Key_Left);

    QCOMPARE(gridOf(board.getGame()->getBoard()), start);
    QCOMPARE(board.getScoreLabel()->text(), QStringLiteral("成绩: 0"));
    // Every tile widget was replaced, and the old ones are gone.
    for (QTile *tile : tileWidgets(board))
        QVERIFY(!before.contains(tile));
    QCOMPARE(board.findChildren<QTile *>().size(), 16);
    // The widget at (0, 0) shows 8 even though drawBoard was never called after setGrid, so the
    // key press redrew from the model.
    QCOMPARE(board.getTileWidget(0, 0)->text(), QStringLiteral("8"));
}

void TestGuiGame::tileLook_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("glow");

    // Value 0 stands for an empty cell; tileLook passes a null tile for it.
    QTest::newRow("empty") << 0 << "rgb(204,192,179)" << 0;
    QTest::newRow("2") << 2 << "rgb(238,228,218)" << 0;
    QTest::newRow("4") << 4 << "rgb(237,224,200)" << 0;
    QTest::newRow("8") << 8 << "rgb(242,177,121)" << 0;
    QTest::newRow("16") << 16 << "rgb(245,150,100)" << 0;
    QTest::newRow("32") << 32 << "rgb(245,125,95)" << 0;
    QTest::newRow("64") << 64 << "rgb(245,95,60)" << 0;
    QTest::newRow("128") << 128 << "rgb(237,207,114)" << 0;
    // The glow starts at 256 with radius 20 and grows by 10 per doubling, reaching 50 at 2048.
    QTest::newRow("256") << 256 << "rgb(237,204,97)" << 20;
    QTest::newRow("512") << 512 << "rgb(237,204,97)" << 30;
    QTest::newRow("1024") << 1024 << "rgb(237,204,97)" << 40;
    QTest::newRow("2048") << 2048 << "rgb(237,204,97)" << 50;
    // Values above 2048 fall back to the look of a 2, with no glow.
    QTest::newRow("4096 looks like 2") << 4096 << "rgb(238,228,218)" << 0;
    QTest::newRow("8192 looks like 2") << 8192 << "rgb(238,228,218)" << 0;
}

void TestGuiGame::tileLook()
{
    QFETCH(int, value);
    QFETCH(QString, background);
    QFETCH(int, glow);

    // The Tile is declared before the widget, so it outlives the widget that points to it.
    Tile tile(value);
    QTile widget(value > 0 ? &tile : nullptr);
    widget.draw();

    // Only the start of the style sheet is checked. On failure the whole sheet is printed.
    QVERIFY2(widget.styleSheet().startsWith(QStringLiteral("QTile { background: ") + background),
             qPrintable(widget.styleSheet()));
    QCOMPARE(widget.text(), value > 0 ? QString::number(value) : QString());
    QCOMPARE(widget.alignment(), Qt::AlignCenter);
    // qobject_cast yields null both when there is no effect and when the effect has another type.
    // A missing glow and a wrong effect therefore fail alike.
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(widget.graphicsEffect());
    if (glow == 0) {
        QVERIFY(effect == nullptr);
    } else {
        QVERIFY(effect);
        QCOMPARE(effect->blurRadius(), qreal(glow));
        QCOMPARE(effect->color(), QColor(255, 255, 0));
        QCOMPARE(effect->offset(), QPointF(-1, -1));
    }
}

void TestGuiGame::scoreLineCongratulatesWhile2048IsOnBoard()
{
    QGameBoard board(nullptr);
    Grid start = emptyGrid();
    // Two 1024s sit in the top row. A merges them leftwards into 2048, adding 2048 to a score of
    // 0.
    start[0][0] = 1024;
    start[0][1] = 1024;
    setGrid(board.getGame()->getBoard(), start);

    QTest::keyClick(&board, Qt::Key_A);
    QCOMPARE(board.getScoreLabel()->text(),
             QStringLiteral("恭喜你,成功拿到2048了,继续加油！.\t\t 成绩: 2048"));
    // Still shown after a move that changes nothing.
    QTest::keyClick(&board, Qt::Key_A);
    // The second A press moved nothing and added nothing. The prefix stays because a 2048 tile is
    // still on the board.
    QVERIFY(board.getScoreLabel()->text().startsWith(QStringLiteral("恭喜你")));

    Grid merged = emptyGrid();
    merged[0][0] = 2048;
    merged[0][1] = 2048;
    // Two 2048s merge into 4096, so the score grows to 2048 + 4096 = 6144. With no 2048 left, the
    // congratulation is dropped.
    setGrid(board.getGame()->getBoard(), merged);
    QTest::keyClick(&board, Qt::Key_A);
    QCOMPARE(board.getScoreLabel()->text(), QStringLiteral("成绩: 6144"));
}

void TestGuiGame::gameOverWindowAndNewGame()
{
    QGameBoard board(nullptr);
    QGameOverWindow *over = board.getGameOverWindow();
    Grid almost = kStuck;
    // Row 0 becomes 0,4,8,16. Left slides it to 4,8,16 and frees (0, 3). A 2 or 4 placed there
    // matches neither the 16 to its left nor the 16 below it, so the board is stuck after the
    // move.
    almost[0] = {0, 4, 8, 16};
    setGrid(board.getGame()->getBoard(), almost);

    QTest::keyClick(&board, Qt::Key_Left);
    QVERIFY(board.getGame()->isGameOver());
    QVERIFY(over->isVisible());

    // Closing it only hides it; the next move shows it again.
    QVERIFY(over->close());
    QVERIFY(over->isHidden());
    // Up cannot move anything on the stuck board, yet the key press shows the window again.
    QTest::keyClick(&board, Qt::Key_Up);
    QVERIFY(over->isVisible());

    // Any press on the button starts a new game at once.
    QTest::mousePress(over->getResetBtn(), Qt::RightButton);
    QVERIFY(over->isHidden());
    QVERIFY(!board.getGame()->isGameOver());
    QCOMPARE(board.getScoreLabel()->text(), QStringLiteral("成绩: 0"));
    // Every widget must be empty or show 2, and exactly two must be non-empty, as in a fresh
    // window.
    int twos = 0;
    for (QTile *tile : tileWidgets(board)) {
        QVERIFY(tile->text().isEmpty() || tile->text() == QLatin1String("2"));
        twos += !tile->text().isEmpty();
    }
    QCOMPARE(twos, 2);
}

QTEST_MAIN(TestGuiGame)
#include "tst_gui_game.moc"
