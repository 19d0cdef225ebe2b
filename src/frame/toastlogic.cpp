/*
 * Widget-free helpers the toast calls: whether to take a request, display length, pill size and
 * place, and the colour style sheet.
 */
#include "frame/toastlogic.h"

#include <limits>

namespace ToastLogic {

bool acceptsRequest(int queuedMessages)
{
    return queuedMessages == 0;
}

int displayMs(ToastTime::Time time)
{
    // Clamps seconds so multiplying by 1000 stays within int: with a 32-bit int, at most 2147483
    // seconds, or 2147483000 ms.
    constexpr int maxSeconds = std::numeric_limits<int>::max() / 1000;
    // Zero or negative seconds give 0 ms.
    if (time <= 0)
        return 0;
    return (time > maxSeconds ? maxSeconds : time) * 1000;
}

int textWidth(int textAdvance)
{
    return textAdvance + 2 * TextPadding;
}

QSize pillSize(int width, int height)
{
    return QSize(width >= MinimumPillWidth ? width : MinimumPillWidth, height);
}

QPoint positionOnWindow(const QRect &frame, const QSize &pill)
{
    // Example: a frame at left 100, top 50, 800 by 600, and a pill 200 wide give left 400 and top
    // 560.
    const int left = int(frame.width() * 0.5 + frame.left() - pill.width() * 0.5);
    const int top = int(frame.height() * 0.85 + frame.top());
    return QPoint(left, top);
}

QPoint positionOnScreen(const QSize &available, const QSize &pill)
{
    const int left = int((available.width() - pill.width()) * 0.5);
    const int top = int(available.height() * 0.85);
    return QPoint(left, top);
}

QString styleSheet(ToastType::Type type)
{
    if (type == ToastType::Error)
        return QStringLiteral("border-radius:17px;color:#FFFFFF;font-weight:bold;background-color:#DC3545");
    return QStringLiteral("border-radius:17px;color:#FFFFFF;font-weight:bold;background-color:#1890FF");
}

QString unknownTimerText(int timerId)
{
    return QStringLiteral("i don't know the toast timer id:") + QString::number(timerId);
}

} // namespace ToastLogic
