#ifndef ELIDEDMESSAGELABEL_H
#define ELIDEDMESSAGELABEL_H

#include <QLabel>

// The status bar's message line. A message wider than the label (or than the part
// of it inside the window) is drawn with its middle left out ("…"), so that its
// beginning and its end (a path's file name, a count, the reason of a failure)
// stay in sight; text() keeps the whole message for the tooltip and the copy.
class ElidedMessageLabel : public QLabel
{
public:
    explicit ElidedMessageLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // ELIDEDMESSAGELABEL_H
