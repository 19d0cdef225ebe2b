/*
 * Emits clicked() on any mouse press, without waiting for release.
 */
#include "tools/qresetbutton.h"

#include <QMouseEvent>

QResetButton::QResetButton(QWidget *parent) : QLabel(parent)
{
}

void QResetButton::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}
