#ifndef ZIPARCHIVE_H
#define ZIPARCHIVE_H

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <QtGui/private/qzipreader_p.h>

#include "model/taskprogress.h"

class QTextCodec;

// Widget-free side of opening a file from a zip archive: listing the archive's
// entries, the extraction folder beside it, and the extraction itself. The
// directory is listed with Qt's zip reader and read here as well (what the reader
// does not check, a damaged directory or entry names reaching outside the
// extraction folder, is checked here); the data of stored and Deflate entries is
// streamed here with zlib and checked against the directory's size and CRC.
namespace ZipArchive {

// Largest entry that may be extracted, and the largest sum when all are extracted.
constexpr qint64 MaxExtractSize = 1073741824;

// One entry of the archive's central directory.
struct Entry
{
    // Flags, size, CRC and time as Qt's reader reports them; filePath is the name
    // decoded with the codec asked for (UTF-8 when the entry is flagged UTF-8), with
    // the trailing "/" of folders removed.
    QZipReader::FileInfo info;
    // The name decoded with the system's codec (UTF-8 when flagged), as the
    // chooser keeps it beside the listed name.
    QString systemName;
    QByteArray rawName;
    // The name holds bytes the codec asked for cannot decode (shown as "\uFFFD").
    bool nameUndecodable = false;
    // Its place in the central directory.
    int index = -1;
    quint16 method = 0;
    bool encrypted = false;
    // Where the entry's data lies: its local header, and the bytes of its data in
    // the archive (as the directory claims them).
    qint64 localHeaderOffset = 0;
    qint64 compressedSize = 0;
};

struct Directory
{
    enum Status { Ok, CannotOpen, CannotRead };
    Status status = Ok;
    // Every entry, in archive order.
    QList<Entry> entries;
};

// Reads the central directory. codec decodes the names that are not flagged UTF-8;
// null means the system's local 8-bit codec. An archive whose directory is missing,
// cut short or not in agreement with Qt's reader, or places an entry's data beyond
// the end of the file, is CannotRead. Never changes the process's local codec.
Directory readDirectory(const QString &archivePath, QTextCodec *codec = nullptr);

// Step of the open-file road: entries that are files or carry no type at all.
int countFileEntries(const QList<Entry> &entries);

// Entries offered to the user: files that are not links, without the ".DS_Store"
// files and the "__MACOSX" folder of archives made on a Mac.
bool isListed(const QZipReader::FileInfo &info);

// The codec of the chooser's names: "UTF-8", "GB18030", anything else the system's.
QTextCodec *codecForName(const QString &codecName);

// archiveFolder + "/Tavrello自动解压/" + baseName + "/". A base name that could
// leave the folder ("", ".", "..", or one holding "/" or "\") becomes "未知文件名".
QString extractionFolder(const QString &archiveFolder, const QString &baseName);

// The path below the extraction folder that an entry name is written to: "\" is
// taken as a separator, a leading "/" and a drive letter are dropped, "." parts are
// dropped. Empty when the name cannot be written safely (a ".." part, nothing left,
// a NUL character).
QString safeRelativePath(const QString &entryName);

// extractDir + safeRelativePath(entryName); empty when the name is unsafe.
QString targetPath(const QString &extractDir, const QString &entryName);

// The paths below the extraction folder that the listed entries are written to,
// parallel to `entries`: each entry's safeRelativePath (empty when unsafe), made
// distinct. Names decoded alike (names in another codec all show as "\uFFFD"), or
// written alike ("a/x", "./a/x", "a\\x"), would put two entries in one file, and a
// file entry may stand where another entry needs a folder: such an entry, after
// the first, gets a numbered name beside it ("x(2).txt") that no other entry takes.
// The same list of entries always gives the same paths.
QStringList extractedNames(const QList<QZipReader::FileInfo> &entries);

// CRC-32 of the zip format.
quint32 crc32(const QByteArray &data);

// The data of one entry (stored or Deflate) of an open archive as a read-only
// sequential device, inflated as it is read, so memory stays the same whatever the
// entry's size. It reads no more of the archive than the directory's packed size,
// counts its output as it comes and stops as soon as that passes the size the
// directory claims or `cap`; at the end the output must have exactly the claimed
// size and CRC. On any fault read() answers -1 and outcome() says what went wrong.
class EntryReader : public QIODevice
{
public:
    enum class Outcome {
        Reading,           // opened, not at its end yet
        Complete,          // every byte read, size and CRC as the directory claims
        Unreadable,        // unsupported, encrypted, damaged, shorter than claimed or wrong CRC
        OverCap,           // the output passed the cap
        LongerThanClaimed, // the output passed the size the directory claims
    };

    // `archive` is an open archive (not owned; nothing else may read it meanwhile).
    EntryReader(QIODevice *archive, const Entry &entry, qint64 cap);
    ~EntryReader() override;

    // ReadOnly only: finds the entry's data. False (outcome() Unreadable) when the
    // entry cannot be read at all.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    Outcome outcome() const;

    // Bytes of output delivered so far.
    qint64 produced() const;
    // Moves the cap: the output stops (OverCap) as soon as it would pass `cap`
    // bytes in all, counted from the start of the entry. A reader of the output
    // may move it forward as it goes, to bound what it takes between two points.
    void setCap(qint64 cap);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Which entry of the archive's directory a listed entry is: its place there and
// its name as stored. Names decoded alike are told apart by these.
struct EntryKey
{
    int index = -1;
    QByteArray storedName;
};

// The listed entries of an archive, as the window keeps them from the chooser
// to the extraction job.
struct ListedEntries : QList<QZipReader::FileInfo>
{
    ListedEntries() = default;
    ListedEntries(const QList<QZipReader::FileInfo> &entries) : QList<QZipReader::FileInfo>(entries) {}
    // Parallel to the entries.
    QList<EntryKey> keys;
};

// What the extraction job needs; a copy taken before the job starts.
struct ExtractRequest
{
    QString archivePath;
    QString extractDir;     // ends with "/"
    int chosen = -1;        // the chosen entry's place in `entries`
    bool extractAll = false;
    QList<QZipReader::FileInfo> entries;   // listed entries, names as listed
    QList<EntryKey> keys;                  // parallel to entries
    // When not empty, only the entries of these extracted names (see
    // extractedNames) are extracted, each replacing the file there.
    QStringList replaceOnly;
    // Largest entry extracted: one whose directory claims more is refused, and one
    // whose real output passes it is stopped there.
    qint64 maxEntrySize = MaxExtractSize;
    // A file already at an entry's target is replaced, unless this is set: then one
    // that differs from the entry (in size or in bytes), which may hold the user's
    // saved edits, is left as it is and named in the list of kept files, and one the
    // same as the entry counts as extracted.
    bool keepChangedFiles = false;
};

// Writes the chosen entry (or every listed entry) below extractDir, each to its
// extracted name (see extractedNames) through a temporary file that replaces the
// target only when the whole entry was written and matched its size and CRC, with
// the entry's modification time. Each entry is read from the directory entry its
// key names. No link is followed below extractDir, nor at extractDir itself: a link
// standing at a folder or a file the extraction writes is replaced (the link
// itself, never what it points to), and never read for the comparison of
// keepChangedFiles; a file that is not a link standing where a folder is needed
// (extractDir itself too) is kept, and the extraction fails naming it. Entries are
// streamed from the archive to the disk in chunks, so memory stays flat whatever
// their size; the real output is counted as it comes and an entry stops as soon as
// it passes the size its directory claims or maxEntrySize. The progress is polled
// before each entry and after every chunk of a large one, and steps after each
// written entry with the number written so far; any point may stop the extraction
// (Cancelled). Returns Error with a message in *error at the first failure; entries
// written before a failure or a stop stay, a half-written one never does. An unsafe
// name is refused when it is the chosen entry and skipped otherwise. The
// extracted names of the entries whose changed files were kept (see
// keepChangedFiles) go into *kept, in archive order; they count as done for the
// progress.
TaskResult extract(const ExtractRequest &request, TaskProgress *progress, QString *error,
                   QStringList *kept = nullptr);

// Messages shared by the chooser, the open-file road and the job.
QString messageCannotOpen(const QString &archivePath);
QString messageCannotRead(const QString &archivePath);

} // namespace ZipArchive

#endif // ZIPARCHIVE_H
