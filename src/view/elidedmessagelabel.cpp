#include "view/elidedmessagelabel.h"

#include <QPainter>
#include <QStyle>

ElidedMessageLabel::ElidedMessageLabel(QWidget *parent) : QLabel(parent) {}

void ElidedMessageLabel::paintEvent(QPaintEvent *event)
{
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // In a window narrower than the status bar's labels together the bar runs past
    // the window's edge: only what lies inside the window can be read.
    room &= QRect(mapFrom(window(), QPoint(0, 0)), window()->size());
    QString whole = text();
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = whole.split(QLatin1Char('\n'));
    bool cut = false;
    for (QString &line : lines) {
        const QString shown = fontMetrics().elidedText(line, Qt::ElideMiddle, room.width());
        cut = cut || shown != line;
        line = shown;
    }
    if (!cut) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), lines.join(QLatin1Char('\n')), foregroundRole());
}
