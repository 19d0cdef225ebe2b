#ifndef QRESETBUTTON_H
#define QRESETBUTTON_H

#include <QLabel>

class QMouseEvent;

// A label that acts as a button: any mouse press on it emits clicked() at once.
class QResetButton : public QLabel
{
    Q_OBJECT

public:
    explicit QResetButton(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#endif // QRESETBUTTON_H
