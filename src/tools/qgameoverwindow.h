#ifndef QGAMEOVERWINDOW_H
#define QGAMEOVERWINDOW_H

#include <QWidget>

class QResetButton;

// The window shown when the 2048 game is lost, with the button for a new game.
// Closing it only hides it.
class QGameOverWindow : public QWidget
{
    Q_OBJECT

public:
    explicit QGameOverWindow(QWidget *parent = nullptr);

    QResetButton *getResetBtn() const;

private:
    QResetButton *resetBtn = nullptr;
};

#endif // QGAMEOVERWINDOW_H
