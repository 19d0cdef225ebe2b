#ifndef OKTOOLS_H
#define OKTOOLS_H

#include <QString>
#include <QStringList>

// OK marker files: a data file P is marked ready by a file named P + ".OK" (or any
// other letter case of the suffix) whose content is exactly CR LF. These helpers
// work on the file system only; the tool windows put their results on screen.
namespace OkMarker
{

// The two bytes every marker holds.
QByteArray markerContent();

// True when the path itself is a marker name (ends with ".ok" in any letter case).
bool isMarkerPath(const QString &path);

// Marker spellings in the order the list shows them (".ok", ".OK", ".Ok", ".oK").
QStringList listingCandidates(const QString &dataPath);
// Marker spellings in the order a run picks the one to remove (".ok", ".OK", ".oK", ".Ok").
QStringList runCandidates(const QString &dataPath);

// The first candidate that exists as a regular file, or "" when none does.
QString firstExistingMarker(const QStringList &candidates);

// File name (without folder) of the marker the list shows for a data file, or "".
QString listedMarkerName(const QString &dataPath);

// Files that dropped local paths stand for, in order: a folder gives every file
// below it, a file gives itself. With skipMarkers, marker files are left out (in
// folders and as dropped files). Empty paths are ignored; duplicates stay.
QStringList filesFromDroppedPaths(const QStringList &paths, bool skipMarkers);

// Path of the marker a run writes: suffix ".OK" for case 0, ".ok" otherwise.
QString newMarkerPath(const QString &dataPath, int suffixCase);

// Writes a marker file at exactly this path: CR LF and nothing else, replacing what
// was there. False when it could not be opened, written in full or closed.
bool writeMarkerFile(const QString &markerPath);

enum class CreateStatus {
    Created,       // the marker holds CR LF
    RemoveFailed,  // an existing marker could not be removed; nothing written
    CreateFailed,  // the new marker could not be opened, written or closed
};

struct CreateResult
{
    CreateStatus status = CreateStatus::CreateFailed;
    QString markerPath; // the marker written (set on success)
};

// Removes the first existing marker (run order) and writes a new one whose content
// is exactly CR LF. A marker that was opened but not fully written counts as failed.
CreateResult createOrRefresh(const QString &dataPath, int suffixCase);

enum class DeleteStatus {
    Deleted,
    NotFound,
    RemoveFailed,
};

// Removes only the first existing marker (run order); other spellings stay.
DeleteStatus deleteMarker(const QString &dataPath);

// The summaries shown after a run; failedList holds one path + "\r\n" per failure.
QString createSummary(int succeeded, int failed, const QString &failedList);
QString deleteSummary(int succeeded, int failed, const QString &failedList);
// "加载文件%1个"
QString loadedSummary(int count);

} // namespace OkMarker

#endif // OKTOOLS_H
