#ifndef TOASTLOGIC_H
#define TOASTLOGIC_H

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Display time of a toast in whole seconds.
namespace ToastTime {
using Time = int;
enum : int { Notice = 1, Error = 2, ConfigChanged = 3 };
} // namespace ToastTime

// Colour of a toast: 1 information (blue), 2 error (red); any other value is shown
// as information.
namespace ToastType {
using Type = int;
enum : int { Information = 1, Error = 2 };
} // namespace ToastType

// The decisions of the toast that need no widget.
namespace ToastLogic {

// Interval of the poll that picks up a waiting message.
constexpr int PollIntervalMs = 200;
// Length of the fade-in and fade-out.
constexpr int AnimationMs = 100;
constexpr int PillHeight = 40;
constexpr int MinimumPillWidth = 50;
// Room on each side of the text, beyond the rounded ends of the pill.
constexpr int TextPadding = 20;

// A request is taken only while nothing is waiting or on screen.
bool acceptsRequest(int queuedMessages);

// Milliseconds on screen for a display time in seconds; never negative (a
// negative interval would leave the message on screen for ever and block every
// later toast).
int displayMs(ToastTime::Time time);

// Width wanted for a text `textAdvance` pixels wide in the toast's font (measured
// with that font: Chinese glyphs are about as wide as the font is high).
int textWidth(int textAdvance);

// Size of the pill: at least MinimumPillWidth wide.
QSize pillSize(int width, int height);

// Top-left corner of the toast centred horizontally on a window whose frame
// geometry (window frame included) is `frame`, its top at 85 % of the height.
QPoint positionOnWindow(const QRect &frame, const QSize &pill);

// Top-left corner on the primary screen with available size `available`: centred
// on its width, top at 85 % of its height (the area's own origin is not added).
QPoint positionOnScreen(const QSize &available, const QSize &pill);

QString styleSheet(ToastType::Type type);

// Text of the notice raised for a timer the toast does not know.
QString unknownTimerText(int timerId);

} // namespace ToastLogic

#endif // TOASTLOGIC_H
