/*
 * Builds the fixed-size game-over window: a large title label above a label-based reset button,
 * both centred in a vertical layout, and hands out that button for the board to connect to.
 */
#include "tools/qgameoverwindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "tools/qresetbutton.h"

QGameOverWindow::QGameOverWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("游戏结束!"));
    // A plain QWidget paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QGameOverWindow { background: rgb(237,224,200); }"));
    setFixedSize(425, 205);

    auto *layout = new QVBoxLayout(this);

    auto *gameOver = new QLabel(QStringLiteral("游戏结束!"), this);
    gameOver->setStyleSheet(QStringLiteral("QLabel { color: rgb(119,110,101); font: 40pt; font: bold;} "));
    layout->insertWidget(0, gameOver, 0, Qt::AlignCenter);

    // A label acting as a button: it emits clicked() on any press, so it is styled to look like
    // one.
    resetBtn = new QResetButton(this);
    resetBtn->setText(QStringLiteral("再来一局!"));
    resetBtn->setAlignment(Qt::AlignCenter);
    resetBtn->setFixedSize(100, 50);
    resetBtn->setStyleSheet(QStringLiteral(
        "QResetButton { background-color: rgb(143,122,102); border-radius: 10px; font: bold; color: white; }"));
    layout->insertWidget(1, resetBtn, 0, Qt::AlignCenter);
}

QResetButton *QGameOverWindow::getResetBtn() const
{
    return resetBtn;
}
