#ifndef MTIMETOOLS_H
#define MTIMETOOLS_H

#include <QDateTime>
#include <QString>

// Modification times of many files: the target time of each mode, the setter that
// checks its own result by reading the time back, and the texts of the time tool.
namespace FileTimeTool
{

// Modes in the order of the tool's mode list.
enum Mode {
    CurrentTime = 0,
    CustomTime = 1,
    OneMinuteLater = 2,
    OneMinuteEarlier = 3,
    OneHourLater = 4,
    OneHourEarlier = 5,
    OneDayLater = 6,
    OneDayEarlier = 7,
};

// "yyyy-MM-dd hh:mm:ss" (24-hour clock), or "" for an invalid time.
QString formatTime(const QDateTime &time);

// The file's modification time read afresh from the file system (nothing cached);
// invalid when the path has none (missing file).
QDateTime readModifiedTime(const QString &path);

// Target time of a file: `start` for the current and the custom mode; for the
// shifting modes the file's own time moved by a minute, an hour or a calendar day
// (invalid when the file's time is invalid or the mode unknown).
QDateTime targetTime(int mode, const QDateTime &start, const QDateTime &fileTime);

struct SetResult
{
    bool ok = false;
    QString shownTime; // the re-read time, formatted (set on success)
    QString reason;    // why it failed (set on failure, when known)
};

// Why the times of a file could not be set, from the system's error number: a file
// that is gone, a file of another owner, else the causes every write of the
// program names (FileWrites::failureReason).
QString failureReason(int error);

// Sets access and modification time of the file to the target in whole seconds and
// reads the time back: succeeded only when the setter reported success and the
// re-read time equals the target at whole seconds.
SetResult setFileTime(const QString &path, const QDateTime &target);

// Summary after a run; failedList holds one path + "\r\n" per failure.
QString runSummary(int succeeded, int failed, const QString &failedList);

} // namespace FileTimeTool

#endif // MTIMETOOLS_H
