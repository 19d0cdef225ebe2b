/*
 * Works out each file's target modification time for a mode and sets it, judging success by
 * reading the time back instead of trusting the setter. targetTime gives the time for setFileTime,
 * which compares it with readModifiedTime at whole seconds through formatTime and turns errno into
 * text with failureReason; runSummary reports counts the caller adds up.
 */
#include "tools/mtimetools.h"

#include <cerrno>

#include <QFileInfo>
#include <QObject>

#include "model/utils.h"
#include "model/filewrites.h"

namespace FileTimeTool
{

QString formatTime(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QDateTime readModifiedTime(const QString &path)
{
    QFileInfo info(path);
    info.setCaching(false);
    if (path.isEmpty() || !info.exists()) {
        return QDateTime();
    }
    return info.lastModified();
}

QDateTime targetTime(int mode, const QDateTime &start, const QDateTime &fileTime)
{
    // Absolute modes ignore the file's own time, so they apply even when that time is invalid.
    switch (mode) {
    case CurrentTime:
    case CustomTime:
        return start;
    default:
        break;
    }
    // Shifting needs a readable file time; a missing file gives an invalid target, which
    // setFileTime reports as gone.
    if (!fileTime.isValid()) {
        return QDateTime();
    }
    switch (mode) {
    case OneMinuteLater:
        return fileTime.addSecs(60);
    case OneMinuteEarlier:
        return fileTime.addSecs(-60);
    case OneHourLater:
        return fileTime.addSecs(3600);
    case OneHourEarlier:
        return fileTime.addSecs(-3600);
    case OneDayLater:
        return fileTime.addDays(1);
    case OneDayEarlier:
        return fileTime.addDays(-1);
    default:
        return QDateTime();
    }
}

QString failureReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QObject::tr("文件不存在");
    case EPERM:
        // Times of one's choice are set only by the file's owner.
        return QObject::tr("不是文件的所有者,无权限修改");
    default:
        return FileWrites::failureReason(error);
    }
}

SetResult setFileTime(const QString &path, const QDateTime &target)
{
    SetResult result;
    if (!target.isValid()) {
        // A shift of a file that has no time any more: it is gone.
        if (!readModifiedTime(path).isValid())
            result.reason = QObject::tr("文件不存在");
        return result;
    }
    // Cleared before the call and copied right after it, so an errno left from earlier or set by
    // later calls is not blamed.
    errno = 0;
    const bool setterOk = Utils::UpdateFileTime(path, target);
    const int error = errno;
    const QString after = formatTime(readModifiedTime(path));
    // Compared as formatted strings, so parts below a second are ignored: a file read back at
    // 12:00:00.700 matches a target of 12:00:00.
    if (setterOk && !after.isEmpty() && after == formatTime(target)) {
        result.ok = true;
        result.shownTime = after;
    } else if (after.isEmpty()) {
        result.reason = QObject::tr("文件不存在");
    } else if (!setterOk && error != 0) {
        result.reason = failureReason(error);
    } else if (setterOk) {
        result.reason = QObject::tr("修改后读回的时间与目标时间不一致");
    }
    return result;
}

QString runSummary(int succeeded, int failed, const QString &failedList)
{
    QString text = QObject::tr("更新时间戳成功文件%1个\r\n更新时间戳失败文件%2个").arg(succeeded).arg(failed);
    if (failed != 0) {
        text += QObject::tr("\r\n失败文件列表如下,请检查是否文件只读或者无权限修改\r\n") + failedList;
    }
    return text;
}

} // namespace FileTimeTool
