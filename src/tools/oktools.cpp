#include "tools/oktools.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "model/unfinishedwrite.h"
#include "model/utils.h"

namespace OkMarker
{

namespace
{
const QString kFailedListHead = QStringLiteral("\r\n失败文件列表如下,请检查是否文件只读或者无权限修改\r\n");

// Removes a marker (a link as a link); the system's error number on failure.
int removeMarker(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}
} // namespace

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

QString failureReason(int error)
{
    // A folder at the name is the marker's name taken, not any file's.
    if (error == EISDIR) {
        return QObject::tr("OK文件名处是一个同名文件夹");
    }
    return FileWrites::failureReason(error);
}

QString missingDataFileReason()
{
    return QObject::tr("数据文件不存在");
}

bool writeMarkerFile(const QString &markerPath, QString *reason)
{
    MarkerBatch batch;
    batch.addMarker(markerPath);
    const CreateResult result = batch.commit().constFirst();
    if (result.status != CreateStatus::Created && reason != nullptr) {
        *reason = result.reason;
    }
    return result.status == CreateStatus::Created;
}

CreateResult createOrRefresh(const QString &dataPath, int suffixCase)
{
    MarkerBatch batch;
    batch.addCreate(dataPath, suffixCase);
    return batch.commit().constFirst();
}

MarkerBatch::FileOperations MarkerBatch::FileOperations::system()
{
    FileOperations operations;
    operations.sync = [](int fd) { return ::fsync(fd); };
    operations.rename = [](const QByteArray &from, const QByteArray &to) {
        return ::rename(from.constData(), to.constData());
    };
    operations.status = [](const QByteArray &path, struct stat *status) { return ::lstat(path.constData(), status); };
    operations.remove = [](const QByteArray &path) { return ::unlink(path.constData()); };
    return operations;
}

MarkerBatch::MarkerBatch(FileOperations operations) : m_operations(std::move(operations)) {}

MarkerBatch::~MarkerBatch()
{
    for (Entry &entry : m_entries) {
        discard(entry, 0);
    }
}

void MarkerBatch::discard(Entry &entry, int error, const QString &reason)
{
    if (entry.fd >= 0) {
        ::close(entry.fd);
        entry.fd = -1;
    }
    if (entry.lock >= 0) {
        ::close(entry.lock);
        entry.lock = -1;
    }
    if (!entry.temp.isEmpty()) {
        ::unlink(entry.temp.constData());
        entry.temp.clear();
    }
    entry.inPlace.reset();
    if (error != 0 || !reason.isEmpty()) {
        entry.result.status = CreateStatus::CreateFailed;
        entry.result.reason = reason.isEmpty() ? failureReason(error) : reason;
    }
}

void MarkerBatch::addCreate(const QString &dataPath, int suffixCase)
{
    if (!QFileInfo::exists(dataPath)) {
        Entry entry;
        entry.result.status = CreateStatus::DataFileMissing;
        entry.result.reason = missingDataFileReason();
        m_entries.append(entry);
        return;
    }
    // The old marker stays until the new one is in place: one of the same name is
    // replaced by the rename, one of another spelling removed after it.
    const QString existing = firstExistingMarker(runCandidates(dataPath));
    const QString marker = newMarkerPath(dataPath, suffixCase);
    Entry entry = newEntry(marker, existing);
    if (!existing.isEmpty() && existing != marker)
        entry.replaced = QFile::encodeName(existing);
    m_entries.append(entry);
}

void MarkerBatch::addMarker(const QString &markerPath)
{
    m_entries.append(newEntry(markerPath));
}

MarkerBatch::Entry MarkerBatch::newEntry(const QString &markerPath, const QString &replacedPath)
{
    Entry entry;
    entry.result.markerPath = markerPath;
    entry.target = QFile::encodeName(markerPath);
    const QString folderPath = QFileInfo(markerPath).absolutePath();
    const QByteArray folder = QFile::encodeName(folderPath);
    const QByteArray content = markerContent();
    m_leftovers.clearIn(folder);
    // Short and hidden, and telling what it is for while it lives.
    entry.fd = FileWrites::createTemporaryIn(folder, TemporaryPrefix, &entry.temp);
    if (entry.fd < 0) {
        const int error = errno;
        entry.temp.clear();
        // No right to the folder is said of the folder, as every write says it.
        discard(entry, error, FileWrites::folderFailureReason(folderPath, error));
        return entry;
    }
    if (const int error = FileWrites::writeAllTo(entry.fd, content.constData(), content.size())) {
        discard(entry, error);
        return entry;
    }
    // The old marker's owner, group and access: one of this name another user's
    // takes the content in place; one of another spelling passes on what it can.
    struct stat old;
    const bool present = ::lstat(entry.target.constData(), &old) == 0;
    // Only a regular file is replaced: a pipe, a socket or a device at the
    // marker's name, or a link to one, stays what it is.
    const QString notRegular = present ? FileWrites::notRegularFileAt(entry.target) : QString();
    if (!notRegular.isEmpty()) {
        discard(entry, 0, notRegular);
    } else if (present && S_ISREG(old.st_mode)) {
        // A marker's content is always the same: a write of it that did not
        // finish leaves nothing to put back.
        const UnfinishedWrite::Found found = UnfinishedWrite::find(markerPath);
        if (found.state == UnfinishedWrite::State::Busy) {
            discard(entry, 0, UnfinishedWrite::busyText());
            return entry;
        }
        UnfinishedWrite::clearOver(found);
        if (ReplacedFile::takeOwnerOf(entry.fd, old.st_uid, old.st_gid)) {
            entry.result.accessNote = ReplacedFile::takeAccessOf(entry.fd, markerPath);
        } else if (::access(entry.target.constData(), W_OK) != 0) {
            discard(entry, errno);
        } else {
            entry.inPlace = std::make_shared<ReplacedFile::InPlace>();
            if (!entry.inPlace->open(markerPath))
                discard(entry, 0, entry.inPlace->reason());
        }
    } else if (!replacedPath.isEmpty() && replacedPath != markerPath) {
        entry.result.accessNote = ReplacedFile::takeAccessOf(entry.fd, replacedPath);
    }
    return entry;
}

// The old marker of another spelling goes once the new one has its name: 0, or
// the system's error number. Where letter case does not count in names, both
// names are the new marker itself, which stays.
int MarkerBatch::removeReplacedMarker(const QByteArray &replaced, const QByteArray &marker) const
{
    struct stat old;
    struct stat added;
    if (m_operations.status(replaced, &old) != 0)
        return errno == ENOENT ? 0 : errno;
    if (m_operations.status(marker, &added) == 0 && old.st_dev == added.st_dev && old.st_ino == added.st_ino)
        return 0;
    if (m_operations.remove(replaced) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

QVector<CreateResult> MarkerBatch::commit()
{
    // A receiving system takes a marker for "ready": the bytes of every marker are
    // on the disk before the first of them gets its name.
    for (Entry &entry : m_entries) {
        // A marker given its content in place syncs it there.
        if (entry.fd < 0 || entry.inPlace) {
            continue;
        }
        int error = m_operations.sync(entry.fd) == 0 ? 0 : errno;
        // Held until it has its name: a closed temporary file is no leftover yet.
        entry.lock = FileWrites::keepLockOf(entry.fd);
        if (::close(entry.fd) != 0 && error == 0) {
            error = errno;
        }
        entry.fd = -1;
        if (error != 0) {
            discard(entry, error);
        }
    }
    QVector<CreateResult> results;
    results.reserve(m_entries.size());
    for (Entry &entry : m_entries) {
        if (!entry.temp.isEmpty() && entry.inPlace) {
            QString kept;
            if (entry.inPlace->write(entry.fd, markerContent().size(), QString(), &kept,
                                     QFile::encodeName(QFileInfo(QFile::decodeName(entry.temp)).fileName()))) {
                discard(entry, 0);
                entry.result.status = CreateStatus::Created;
            } else {
                discard(entry, 0, entry.inPlace->reason());
            }
        } else if (!entry.temp.isEmpty()) {
            // rename() replaces a link at the marker's name, never the file it points to.
            if (m_operations.rename(entry.temp, entry.target) == 0) {
                entry.temp.clear();
                discard(entry, 0);
                entry.result.status = CreateStatus::Created;
                if (const int error = entry.replaced.isEmpty() ? 0 : removeReplacedMarker(entry.replaced, entry.target)) {
                    entry.result.status = CreateStatus::RemoveFailed;
                    entry.result.reason = failureReason(error);
                }
            } else {
                discard(entry, errno);
            }
        }
        if (entry.result.status != CreateStatus::Created) {
            entry.result.markerPath.clear();
        }
        results.append(entry.result);
    }
    m_entries.clear();
    return results;
}

DeleteStatus deleteMarker(const QString &dataPath, QString *reason)
{
    const QString existing = firstExistingMarker(runCandidates(dataPath));
    if (existing.isEmpty()) {
        return DeleteStatus::NotFound;
    }
    const int error = removeMarker(existing);
    if (error != 0) {
        if (reason != nullptr) {
            *reason = failureReason(error);
        }
        return DeleteStatus::RemoveFailed;
    }
    return DeleteStatus::Deleted;
}

QString failedListLine(const QString &path, const QString &reason)
{
    return reason.isEmpty() ? path + QStringLiteral("\r\n")
                            : path + QStringLiteral(" [") + reason + QStringLiteral("]\r\n");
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
