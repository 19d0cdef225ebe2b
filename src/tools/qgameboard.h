#ifndef QGAMEBOARD_H
#define QGAMEBOARD_H

#include <QVector>
#include <QWidget>

#include "tools/observer.h"
#include "tools/qgameoverwindow.h"

class Game;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QTile;
class QVBoxLayout;

// The window of the hidden 2048 game: a 4 x 4 grid of tiles, the score line, the
// arrow and W/A/S/D keys, and a separate game-over window with a new-game button.
class QGameBoard : public QWidget, public Observer
{
    Q_OBJECT

public:
    explicit QGameBoard(QWidget *parent = nullptr);
    ~QGameBoard() override;

    // Told by the game after every move: game-over window, score line, grid.
    void notify() override;
    // Replaces all 16 tile widgets with widgets of the board as it is now.
    void drawBoard();

    Game *getGame() const { return game; }
    QLabel *getScoreLabel() const { return scoreLabel; }
    QGameOverWindow *getGameOverWindow() { return &gameOverWindow; }
    QTile *getTileWidget(int row, int column) const;

public slots:
    void resetGame();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setScoreText();

    Game *game = nullptr;
    QVector<QVector<QTile *> > tiles;
    QVBoxLayout *mainLayout = nullptr;
    QGridLayout *boardLayout = nullptr;
    QLabel *scoreLabel = nullptr;
    QGameOverWindow gameOverWindow;
};

#endif // QGAMEBOARD_H
