#include "tools/oktools.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include "model/utils.h"

namespace OkMarker
{

namespace
{
const QString kFailedListHead = QStringLiteral("\r\n失败文件列表如下,请检查是否文件只读或者无权限修改\r\n");
}

QByteArray markerContent()
{
    return QByteArrayLiteral("\r\n");
}

bool isMarkerPath(const QString &path)
{
    return path.endsWith(QLatin1String(".ok"), Qt::CaseInsensitive);
}

QStringList listingCandidates(const QString &dataPath)
{
    return {dataPath + QStringLiteral(".ok"), dataPath + QStringLiteral(".OK"), dataPath + QStringLiteral(".Ok"),
            dataPath + QStringLiteral(".oK")};
}

QStringList runCandidates(const QString &dataPath)
{
    return {dataPath + QStringLiteral(".ok"), dataPath + QStringLiteral(".OK"), dataPath + QStringLiteral(".oK"),
            dataPath + QStringLiteral(".Ok")};
}

QString firstExistingMarker(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (Utils::isFileExist(candidate)) {
            return candidate;
        }
    }
    return QString();
}

QString listedMarkerName(const QString &dataPath)
{
    const QString marker = firstExistingMarker(listingCandidates(dataPath));
    return marker.isEmpty() ? QString() : QFileInfo(marker).fileName();
}

QStringList filesFromDroppedPaths(const QStringList &paths, bool skipMarkers)
{
    QStringList files;
    for (const QString &path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        if (QFileInfo(path).isDir()) {
            if (skipMarkers) {
                Utils::getFileListFromDirSkipOkfile(path, &files);
            } else {
                Utils::getFileListFromDir(path, &files);
            }
        } else if (!skipMarkers || !isMarkerPath(path)) {
            files.append(path);
        }
    }
    return files;
}

QString newMarkerPath(const QString &dataPath, int suffixCase)
{
    return dataPath + (suffixCase == 0 ? QStringLiteral(".OK") : QStringLiteral(".ok"));
}

bool writeMarkerFile(const QString &markerPath)
{
    // Binary and truncated: another spelling that was not removed may already carry
    // this name (on a case-insensitive volume, or a second marker), and a marker must
    // hold exactly CR LF afterwards, not CR LF followed by what was there before.
    QFile file(markerPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray content = markerContent();
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

CreateResult createOrRefresh(const QString &dataPath, int suffixCase)
{
    CreateResult result;
    const QString existing = firstExistingMarker(runCandidates(dataPath));
    if (!existing.isEmpty() && !QFile::remove(existing)) {
        result.status = CreateStatus::RemoveFailed;
        return result;
    }

    const QString marker = newMarkerPath(dataPath, suffixCase);
    if (!writeMarkerFile(marker)) {
        result.status = CreateStatus::CreateFailed;
        return result;
    }
    result.status = CreateStatus::Created;
    result.markerPath = marker;
    return result;
}

DeleteStatus deleteMarker(const QString &dataPath)
{
    const QString existing = firstExistingMarker(runCandidates(dataPath));
    if (existing.isEmpty()) {
        return DeleteStatus::NotFound;
    }
    return QFile::remove(existing) ? DeleteStatus::Deleted : DeleteStatus::RemoveFailed;
}

QString createSummary(int succeeded, int failed, const QString &failedList)
{
    QString text = QObject::tr("创建或者刷新OK成功%1个\r\n创建或者刷新OK失败%2个").arg(succeeded).arg(failed);
    if (failed != 0) {
        text += kFailedListHead + failedList;
    }
    return text;
}

QString deleteSummary(int succeeded, int failed, const QString &failedList)
{
    QString text = QObject::tr("删除OK文件成功%1个\r\n删除OK文件失败%2个").arg(succeeded).arg(failed);
    if (failed != 0) {
        text += kFailedListHead + failedList;
    }
    return text;
}

QString loadedSummary(int count)
{
    return QObject::tr("加载文件%1个").arg(count);
}

} // namespace OkMarker
