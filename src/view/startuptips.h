#ifndef STARTUPTIPS_H
#define STARTUPTIPS_H

#include <QDateTime>
#include <QString>
#include <QStringList>

// The tips shown one at a time in the status bar at start-up and as a whole in
// the tips list.
namespace StartupTips {

// Builds the 45 tips in display order. `configPath` is the configuration folder
// (Utils::getConfigPath(), ending with "/"); one tip tells the user where it is.
QStringList buildTipsList(const QString &configPath);

// True for the hours (local time) in which a normal tip is shown: 5 to 22.
bool isDaytimeHour(int hour);

// The status-bar text for the tip `index` of `tips` at local hour `hour`:
// "温馨提示:" + tip by day, the late-night notice from 23:00 to 4:59. An index
// outside the list gives the bare prefix instead of reading past the end.
QString tipText(const QStringList &tips, int index, int hour);

// Picks a tip uniformly at random (Qt's global generator) and returns the text
// for the local time `now`. An empty list still gets the late-night notice at night.
QString randomTipText(const QStringList &tips, const QDateTime &now = QDateTime::currentDateTime());

} // namespace StartupTips

#endif // STARTUPTIPS_H
