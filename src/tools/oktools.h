#ifndef OKTOOLS_H
#define OKTOOLS_H

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <sys/stat.h>

#include "model/filewrites.h"
#include "model/inplacewrite.h"
#include "model/replacedfile.h"

// OK marker files: a data file P is marked ready by a file named P + ".OK" (or any
// other letter case of the suffix) whose content is exactly CR LF. These helpers
// work on the file system only; the tool windows put their results on screen.
namespace OkMarker
{

// The two bytes every marker holds.
QByteArray markerContent();

// The prefix of the hidden temporary file a marker is written to beside its name.
inline constexpr auto &TemporaryPrefix = FileWrites::MarkerTemporaryPrefix;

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

// Writes a marker file at exactly this path: CR LF and nothing else. The bytes go to
// a temporary file in the marker's folder, reach the disk and are then renamed to the
// marker's name, so that a failure leaves no marker (never an empty one) and a
// marker name that is a symbolic link is replaced by the marker itself: the file the
// link points to is never written. False with the reason in *reason when it fails.
bool writeMarkerFile(const QString &markerPath, QString *reason = nullptr);

// Why a file operation on a marker failed, from the system's error number: the
// causes every write of the program names (FileWrites::failureReason), a folder in
// the way said as the marker's name taken.
QString failureReason(int error);
// Said of a data file that does not exist: it gets no marker.
QString missingDataFileReason();

enum class CreateStatus {
    Created,         // the marker holds CR LF
    RemoveFailed,    // the new marker is in place, the old one of another spelling could not be removed
    CreateFailed,    // the new marker could not be written or put in place; the old one stays
    DataFileMissing, // no data file at the path: no marker is made for it
};

struct CreateResult
{
    CreateStatus status = CreateStatus::CreateFailed;
    QString markerPath; // the marker written (set on success)
    QString reason;     // why it failed (set on failure)
    // What of the old marker's access the new one could not take (on success;
    // ReplacedFile::takeAccessOf), empty when it took all of it.
    QString accessNote;
};

// Writes a new marker whose content is exactly CR LF in place of the first
// existing marker (run order): the new one is renamed over the old one of the
// same name, and an old one of another spelling is removed only once the new one
// is in place. So a marker that cannot be written leaves the old one as it was.
// The new marker keeps the old one's owner, group and access as every rewritten
// file does (FileWrites::NewFileAt): an old marker of the same name that is
// another user's is given its content in place; one of another spelling passes
// on what a file of this user may take (ReplacedFile::takeAccessOf).
// Refused when the data file does not exist.
CreateResult createOrRefresh(const QString &dataPath, int suffixCase);

// Markers written together, as many files are marked at a time: each marker's
// bytes go to a temporary file of its own in the marker's folder when it is
// added; commit() brings the bytes of all of them to the disk (one sync each, one
// after the other, which the file system commits together) and only then gives
// each its marker's name, in the order they were added. So a marker is never named
// before its bytes are on disk, a failure leaves no marker (never an empty one)
// and no temporary file, and a link at a marker's name is replaced by the marker
// itself, never followed. A batch destroyed before its commit removes its
// temporary files and names no marker. The temporary files a killed run left in
// a folder (FileWrites::clearLeftoversAt) go when the batch first writes there.
class MarkerBatch
{
public:
    // Markers a batch holds before it should be committed: enough to share the
    // syncs, few enough to keep each temporary file open until then.
    static constexpr int Capacity = 128;

    // The two steps of a commit that put a marker on the disk and give it its
    // name; a test records them through its own.
    struct FileOperations
    {
        // fsync(2) of an open temporary file: 0, or -1 with errno set.
        std::function<int(int fd)> sync;
        // rename(2) of a temporary file to its marker's name: 0, or -1 with errno set.
        std::function<int(const QByteArray &from, const QByteArray &to)> rename;
        // lstat(2) and unlink(2) of the old marker of another spelling, and lstat(2)
        // of the new one, once it is named: 0, or -1 with errno set.
        std::function<int(const QByteArray &path, struct stat *status)> status;
        std::function<int(const QByteArray &path)> remove;

        static FileOperations system();
    };

    explicit MarkerBatch(FileOperations operations = FileOperations::system());
    ~MarkerBatch();
    MarkerBatch(const MarkerBatch &) = delete;
    MarkerBatch &operator=(const MarkerBatch &) = delete;

    // The work of createOrRefresh up to the commit: the data file looked for, the
    // first existing marker found, the new marker's bytes written. The old marker
    // stays until the commit has put the new one in place.
    void addCreate(const QString &dataPath, int suffixCase);
    // A marker at exactly this path (writeMarkerFile).
    void addMarker(const QString &markerPath);

    int size() const { return m_entries.size(); }
    bool isFull() const { return m_entries.size() >= Capacity; }

    // Syncs and names the markers added since the last commit; their results in
    // the order they were added.
    QVector<CreateResult> commit();

private:
    struct Entry
    {
        CreateResult result;
        QByteArray target;
        QByteArray temp; // empty once the entry has failed
        int fd = -1;
        int lock = -1; // keeps the temporary file's lock from its sync to its rename
        QByteArray replaced; // an old marker of another name, removed once the new one is named
        // The old marker of the same name, another user's: given the content in place.
        std::shared_ptr<ReplacedFile::InPlace> inPlace;
    };
    void discard(Entry &entry, int error, const QString &reason = QString());
    Entry newEntry(const QString &markerPath, const QString &replacedPath = QString());

    int removeReplacedMarker(const QByteArray &replaced, const QByteArray &marker) const;

    QVector<Entry> m_entries;
    FileOperations m_operations;
    FileWrites::LeftoverSweep m_leftovers;
};

enum class DeleteStatus {
    Deleted,
    NotFound,
    RemoveFailed,
};

// Removes only the first existing marker (run order); other spellings stay. A marker
// that is a symbolic link is removed as a link. The reason of a failure goes to *reason.
DeleteStatus deleteMarker(const QString &dataPath, QString *reason = nullptr);

// One line of the failed list: the path and, when known, why it failed.
QString failedListLine(const QString &path, const QString &reason);

// The summaries shown after a run; failedList holds one path + "\r\n" per failure.
QString createSummary(int succeeded, int failed, const QString &failedList);
QString deleteSummary(int succeeded, int failed, const QString &failedList);
// "加载文件%1个"
QString loadedSummary(int count);

} // namespace OkMarker

#endif // OKTOOLS_H
