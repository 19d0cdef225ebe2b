/*
 * Shows a 2048 game in a fixed-size window. The board owns the Game and observes it; on each
 * notify() it rewrites the score line and rebuilds the 4 x 4 grid of tile widgets from the game's
 * board. Arrow and W/A/S/D keys become moves. A separate game-over window appears when the game is
 * over, restarts the game through its reset button and is then hidden again.
 */
#include "tools/qgameboard.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "tools/game.h"
#include "tools/qresetbutton.h"
#include "tools/qtile.h"

namespace {
// Side of the square grid: 4 x 4, so 16 tile widgets.
constexpr int kSide = 4;
}

QGameBoard::QGameBoard(QWidget *parent) : QWidget(parent), gameOverWindow(nullptr)
{
    resize(700, 450);
    setMaximumHeight(450);
    setMaximumWidth(700);
    setMinimumHeight(450);
    setMinimumWidth(500);
    // The tiles are labels that take no focus: the window itself gets the keys.
    setFocusPolicy(Qt::StrongFocus);
    mainLayout = new QVBoxLayout(this);

    game = new Game(kSide);
    game->registerObserver(this);

    // Filled with nulls first, so the first drawBoard() has no old tiles to delete.
    tiles = QVector<QVector<QTile *> >(kSide, QVector<QTile *>(kSide, nullptr));
    drawBoard();

    scoreLabel = new QLabel(this);
    scoreLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,255,255); font: 16pt; }"));
    scoreLabel->setFixedHeight(50);
    setScoreText();
    // Index 1: drawBoard() has already put the grid at index 0, so the score sits below it.
    mainLayout->insertWidget(1, scoreLabel, 0, Qt::AlignRight);

    // A plain QWidget paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QGameBoard { background-color: rgb(187,173,160) }"));
    connect(gameOverWindow.getResetBtn(), &QResetButton::clicked, this, &QGameBoard::resetGame);
}

QGameBoard::~QGameBoard()
{
    delete game;
    game = nullptr;
}

QTile *QGameBoard::getTileWidget(int row, int column) const
{
    if (row < 0 || row >= tiles.size() || column < 0 || column >= tiles.at(row).size())
        return nullptr;
    return tiles.at(row).at(column);
}

void QGameBoard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_W:
        game->move(UP);
        break;
    case Qt::Key_Down:
    case Qt::Key_S:
        game->move(DOWN);
        break;
    case Qt::Key_Left:
    case Qt::Key_A:
        game->move(LEFT);
        break;
    case Qt::Key_Right:
    case Qt::Key_D:
        game->move(RIGHT);
        break;
    default:
        // Other keys are swallowed, not passed on.
        break;
    }
}

void QGameBoard::notify()
{
    if (game->isGameOver())
        gameOverWindow.show();
    setScoreText();
    drawBoard();
}

void QGameBoard::setScoreText()
{
    if (game->won())
        scoreLabel->setText(QStringLiteral("恭喜你,成功拿到2048了,继续加油！.\t\t 成绩: %1").arg(game->getScore()));
    else
        scoreLabel->setText(QStringLiteral("成绩: %1").arg(game->getScore()));
}

void QGameBoard::drawBoard()
{
    // Each redraw replaces the grid layout with a new one at index 0, above the score line;
    // deleting the null pointer on the first call does nothing.
    delete boardLayout;
    boardLayout = new QGridLayout();
    mainLayout->insertLayout(0, boardLayout);

    Board *board = game->getBoard();
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            delete tiles[r][c];
            // QTile draws a null tile as an empty cell.
            tiles[r][c] = new QTile(board->getTile(r, c));
            boardLayout->addWidget(tiles[r][c], r, c);
            tiles[r][c]->draw();
        }
    }
}

void QGameBoard::resetGame()
{
    game->restart();
    drawBoard();
    // Always the plain score form, without the won text that setScoreText() may choose.
    scoreLabel->setText(QStringLiteral("成绩: %1").arg(game->getScore()));
    gameOverWindow.hide();
}
