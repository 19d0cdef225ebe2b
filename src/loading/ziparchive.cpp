#include "loading/ziparchive.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextCodec>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "model/filewrites.h"
#include "model/logcategories.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace ZipArchive {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ZipArchive", text);
}

const char *const kExtractFolderName = "Tavrello自动解压";
const char *const kUnknownBaseName = "未知文件名";

// Sizes of the fixed parts of the zip format's records.
constexpr int EndOfDirectorySize = 22;
constexpr int MaxCommentSize = 65535;
constexpr int CentralHeaderSize = 46;
constexpr int LocalHeaderSize = 30;
constexpr quint32 EndOfDirectorySignature = 0x06054b50;
constexpr quint32 CentralHeaderSignature = 0x02014b50;
constexpr quint32 LocalHeaderSignature = 0x04034b50;
constexpr quint16 FlagEncrypted = 0x0001;
constexpr quint16 FlagUtf8Names = 0x0800;

quint16 readU16(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

struct RawHeader
{
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 packedSize = 0;
    quint32 localOffset = 0;
};

// Qt's reader takes an entry's packed size and the place of its local header as the
// directory states them, and skips the names of the local header whatever that
// header holds: it sets aside the stated size before reading, and reads the data
// past the end of its own buffer when they run beyond the file (or the size does
// not fit an int). So an entry's local header and packed data must lie within the
// archive.
bool entryWithinArchive(QFile &file, qint64 size, quint32 localOffset, quint32 packedSize)
{
    if (packedSize > quint32(INT_MAX) || qint64(localOffset) + LocalHeaderSize > size || !file.seek(localOffset))
        return false;
    const QByteArray local = file.read(LocalHeaderSize);
    if (local.size() != LocalHeaderSize)
        return false;
    const qint64 dataStart =
        qint64(localOffset) + LocalHeaderSize + readU16(local.constData() + 26) + readU16(local.constData() + 28);
    return dataStart + qint64(packedSize) <= size;
}

// The central directory as the file holds it. Qt's reader skips what it cannot
// parse without saying so; reading it here as well tells a damaged archive from an
// empty one and keeps the raw names, which the reader's own names have lost
// (it drops leading "." and "/").
bool readRawDirectory(QFile &file, QList<RawHeader> *headers)
{
    const qint64 size = file.size();
    if (size < EndOfDirectorySize)
        return false;
    const qint64 tailSize = qMin<qint64>(size, EndOfDirectorySize + MaxCommentSize);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return false;
    int eod = tail.size() - EndOfDirectorySize;
    for (; eod >= 0; --eod) {
        if (readU32(tail.constData() + eod) == EndOfDirectorySignature)
            break;
    }
    if (eod < 0)
        return false;
    const char *e = tail.constData() + eod;
    const quint16 entryCount = readU16(e + 10);
    const quint32 directorySize = readU32(e + 12);
    const quint32 directoryOffset = readU32(e + 16);
    // Zip64 archives and archives spread over several disks are beyond the reader.
    if (readU16(e + 4) != 0 || readU16(e + 6) != 0 || entryCount == 0xFFFF || directoryOffset == 0xFFFFFFFFu
        || directorySize == 0xFFFFFFFFu)
        return false;
    if (qint64(directoryOffset) + qint64(directorySize) > size)
        return false;
    if (!file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return false;

    headers->clear();
    int pos = 0;
    for (int i = 0; i < entryCount; ++i) {
        if (pos + CentralHeaderSize > directory.size())
            return false;
        const char *h = directory.constData() + pos;
        if (readU32(h) != CentralHeaderSignature)
            return false;
        const int nameLength = readU16(h + 28);
        const int extraLength = readU16(h + 30);
        const int commentLength = readU16(h + 32);
        const int next = pos + CentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return false;
        RawHeader header;
        header.flags = readU16(h + 8);
        header.method = readU16(h + 10);
        header.name = directory.mid(pos + CentralHeaderSize, nameLength);
        header.packedSize = readU32(h + 20);
        header.localOffset = readU32(h + 42);
        headers->append(header);
        pos = next;
    }
    for (const RawHeader &header : qAsConst(*headers)) {
        if (!entryWithinArchive(file, size, header.localOffset, header.packedSize))
            return false;
    }
    return true;
}

// The name decoded with the entry's codec: UTF-8 when flagged so, else `codec` (null:
// the system's). Read as the fields of a file are (TextSlices::decode): one U+FFFD
// for each run of bytes that starts no character, a lead byte at the end too,
// whatever the codec; Qt's own call drops such a byte at the end, and the Chinese
// codecs tell nothing of what they could not read. *undecodable tells whether some
// of its bytes did not decode: a U+FFFD that does not stand for its own bytes.
QString decodeName(const QByteArray &raw, quint16 flags, QTextCodec *codec, bool *undecodable)
{
    if (flags & FlagUtf8Names)
        codec = QTextCodec::codecForMib(106);
    else if (!codec)
        codec = QTextCodec::codecForLocale();
    // A leading byte-order mark is part of the name, as the reader has it (the
    // decoder would take it for the text's mark and drop it).
    static const QByteArray utf8Bom("\xef\xbb\xbf");
    int marks = 0;
    while (codec->mibEnum() == 106 && raw.mid(marks * utf8Bom.size()).startsWith(utf8Bom))
        ++marks;
    const QByteArray rest = raw.mid(marks * utf8Bom.size());
    QString name = TextSlices::decode(codec, rest);
    *undecodable = name.contains(QChar(QChar::ReplacementCharacter)) && TextSlices::encode(codec, name) != rest;
    name.prepend(QString(marks, QChar(QChar::ByteOrderMark)));
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

Directory readDirectoryFrom(QFile &file, QTextCodec *codec)
{
    Directory result;
    QList<RawHeader> raw;
    if (!readRawDirectory(file, &raw)) {
        result.status = Directory::CannotRead;
        return result;
    }
    // The reader starts where the device stands and expects the archive's start.
    if (!file.seek(0)) {
        result.status = Directory::CannotRead;
        return result;
    }
    QZipReader reader(&file); // closes the file when it goes
    const QVector<QZipReader::FileInfo> infos = reader.fileInfoList();
    if (reader.status() != QZipReader::NoError || infos.size() != raw.size()) {
        result.status = Directory::CannotRead;
        return result;
    }
    for (int i = 0; i < infos.size(); ++i) {
        Entry entry;
        entry.info = infos.at(i);
        entry.rawName = raw.at(i).name;
        entry.method = raw.at(i).method;
        entry.encrypted = raw.at(i).flags & FlagEncrypted;
        entry.compressedSize = raw.at(i).packedSize;
        entry.localHeaderOffset = raw.at(i).localOffset;
        entry.index = i;
        entry.info.filePath = decodeName(entry.rawName, raw.at(i).flags, codec, &entry.nameUndecodable);
        // The reader compares names decoded this way, leading "." and "/" kept.
        entry.systemName = (raw.at(i).flags & FlagUtf8Names) ? QString::fromUtf8(entry.rawName)
                                                              : QString::fromLocal8Bit(entry.rawName);
        result.entries.append(entry);
    }
    return result;
}

// A file descriptor, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens the folder `name` inside the open folder `parent`, making it when it is
// missing, without following a link: a link standing at that name, whatever it
// points to, is removed first, the link itself and never what it points to. Anything
// else there that is not a folder (a file, which may be the user's work, a pipe...)
// is kept: then *fileInTheWay is set. Invalid on failure.
Descriptor openFolderIn(int parent, const QByteArray &name, bool *fileInTheWay = nullptr)
{
    if (fileInTheWay)
        *fileInTheWay = false;
    if (name.isEmpty() || name == "." || name == "..")
        return Descriptor();
    // Another program may change the name meanwhile: a few rounds, then give up.
    for (int round = 0; round < 4; ++round) {
        const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return Descriptor(fd);
        if (errno == ENOENT) {
            if (::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
                return Descriptor();
            continue;
        }
        if (errno != ELOOP && errno != ENOTDIR)
            return Descriptor();
        struct stat st;
        if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return Descriptor();
        }
        if (S_ISDIR(st.st_mode))
            continue;
        if (!S_ISLNK(st.st_mode)) {
            if (fileInTheWay)
                *fileInTheWay = true;
            return Descriptor();
        }
        if (::unlinkat(parent, name.constData(), 0) != 0 && errno != ENOENT)
            return Descriptor();
    }
    return Descriptor();
}

// The extraction folder: its parent is made as a path (a link there is the user's
// own arrangement), the folder itself as in openFolderIn.
Descriptor openExtractionFolder(const QString &extractDir, bool *fileInTheWay)
{
    *fileInTheWay = false;
    QString path = extractDir;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash > 0 ? path.left(slash) : QStringLiteral("/");
    if (slash < 0 || !QDir().mkpath(parent))
        return Descriptor();
    const Descriptor parentFolder(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFolder.isValid())
        return Descriptor();
    return openFolderIn(parentFolder.get(), QFile::encodeName(path.mid(slash + 1)), fileInTheWay);
}

// The folder `relative` ("a/b", or empty for the root itself) below the open root,
// each part opened as in openFolderIn. When a file that is not a link stands at one
// of the parts, *fileInTheWay is its path below the root; else it is empty.
Descriptor openFolderBelow(int root, const QString &relative, QString *fileInTheWay)
{
    fileInTheWay->clear();
    Descriptor folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size() && folder.isValid(); ++i) {
        bool blocked = false;
        folder = openFolderIn(folder.get(), QFile::encodeName(parts.at(i)), &blocked);
        if (blocked)
            *fileInTheWay = QStringList(parts.mid(0, i + 1)).join(QLatin1Char('/'));
    }
    return folder;
}

// A file kept where the extraction needs a folder of the same name.
QString messageFileInTheWay(const QString &path)
{
    return tr("解压目录中[%1]处已有同名文件,无法创建同名文件夹,请移走或改名该文件后重试...").arg(path);
}

QString messageEntryUnreadable(const QString &name)
{
    return tr("从压缩包中提取[%1]失败,可能是不支持的压缩算法(非Deflate算法)/文件不完整/加密压缩,"
              "请重试或者使用系统解压缩工具解压...")
        .arg(name);
}

constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflate = 8;
// Bytes read from the archive and written to the target at a time; the progress
// is polled after every ChunkSize bytes written.
constexpr int ChunkSize = 256 * 1024;

enum class EntryOutcome {
    Written,
    Unreadable,        // unsupported, encrypted, damaged, shorter than claimed or wrong CRC
    OverCap,           // the real output passed the largest size the program extracts
    LongerThanClaimed, // the real output passed the size the directory claims
    WriteFailed,
    Cancelled
};

// Streams the data of one entry into `out`, ChunkSize bytes at a time, so memory
// stays the same whatever the entry's size; the progress is polled after every
// ChunkSize bytes written.
EntryOutcome streamEntry(QFile &archive, const Entry &entry, qint64 cap, QIODevice &out, TaskProgress *progress)
{
    EntryReader reader(&archive, entry, cap);
    if (!reader.open(QIODevice::ReadOnly))
        return EntryOutcome::Unreadable;
    std::vector<char> buffer(ChunkSize);
    qint64 written = 0;
    qint64 nextPoll = ChunkSize;
    for (;;) {
        const qint64 got = reader.read(buffer.data(), ChunkSize);
        if (got <= 0)
            break;
        if (out.write(buffer.data(), got) != got)
            return EntryOutcome::WriteFailed;
        written += got;
        if (written >= nextPoll) {
            nextPoll = written + ChunkSize;
            if (progress && !progress->poll())
                return EntryOutcome::Cancelled;
        }
    }
    switch (reader.outcome()) {
    case EntryReader::Outcome::Complete:
        return EntryOutcome::Written;
    case EntryReader::Outcome::OverCap:
        return EntryOutcome::OverCap;
    case EntryReader::Outcome::LongerThanClaimed:
        return EntryOutcome::LongerThanClaimed;
    case EntryReader::Outcome::Reading:
    case EntryReader::Outcome::Unreadable:
        break;
    }
    return EntryOutcome::Unreadable;
}

// Takes an entry's output and compares it with a file already on disk, a chunk at a
// time, writing nothing: a write answers -1 at the first byte that differs. The file
// is the regular file at `name` in the open folder; a link there is not followed,
// and anything but a regular file does not open.
class FileComparer : public QIODevice
{
public:
    FileComparer(int folder, const QByteArray &name) : m_folder(folder), m_name(name) {}

    bool open(OpenMode) override
    {
        m_differs = false;
        m_file.close();
        // Non-blocking: a pipe put there meanwhile must not hold the job.
        const int fd = ::openat(m_folder, m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        return m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
            && QIODevice::open(WriteOnly | Unbuffered);
    }
    void close() override
    {
        m_file.close();
        QIODevice::close();
    }
    bool differs() const { return m_differs; }
    // Every byte written matched, and the file holds no more.
    bool same() const { return !m_differs && m_file.atEnd(); }
    // The open file's descriptor.
    int handle() const { return m_file.handle(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_buffer.resize(size_t(size));
        if (m_file.read(m_buffer.data(), size) != size || std::memcmp(m_buffer.data(), data, size_t(size)) != 0) {
            m_differs = true;
            return -1;
        }
        return size;
    }

private:
    int m_folder;
    QByteArray m_name;
    QFile m_file;
    std::vector<char> m_buffer;
    bool m_differs = false;
};

// An entry's new file: a temporary file in the open folder that takes the name
// `name` only when commit() has its every byte on the disk. The rename replaces
// whatever stands at the name, a link as a link, never the file it points to; a
// file not committed is removed.
class NewEntryFile : public QIODevice
{
public:
    NewEntryFile(int folder, const QByteArray &name) : m_folder(folder), m_name(name) {}
    ~NewEntryFile() override { discard(); }

    bool open(OpenMode) override
    {
        discard();
        m_fd = FileWrites::createTemporaryAt(m_folder, FileWrites::TemporaryPrefix, &m_temp);
        if (m_fd < 0) {
            m_error = errno;
            m_temp.clear();
            return false;
        }
        return QIODevice::open(WriteOnly | Unbuffered);
    }

    // Gives the file its modification time and its name.
    bool commit(const QDateTime &modified)
    {
        if (m_fd < 0)
            return false;
        Utils::UpdateFileTime(m_fd, modified);
        int error = ::fsync(m_fd) == 0 ? 0 : errno;
        // Held until it has its name: a closed temporary file is no leftover yet.
        const int lock = FileWrites::keepLockOf(m_fd);
        if (::close(m_fd) != 0 && error == 0)
            error = errno;
        m_fd = -1;
        QIODevice::close();
        if (error == 0 && ::renameat(m_folder, m_temp.constData(), m_folder, m_name.constData()) != 0)
            error = errno;
        if (lock >= 0)
            ::close(lock);
        if (error != 0) {
            m_error = error;
            discard();
            return false;
        }
        m_temp.clear();
        return true;
    }

    // The system's error number of the step that failed (0: none known).
    int failure() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (const int error = FileWrites::writeAllTo(m_fd, data, size)) {
            m_error = error;
            return -1;
        }
        return size;
    }

private:
    void discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temp.isEmpty())
            ::unlinkat(m_folder, m_temp.constData(), 0);
        m_temp.clear();
        if (isOpen())
            QIODevice::close();
    }

    int m_folder;
    QByteArray m_name;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
};

// The directory entry a listed entry is: the one at its place while that still
// has its stored name, else the first of that name (the archive was written anew
// since it was listed). Null when there is none.
// `firstOfName` (filled on first need) holds the place of the first entry of
// each stored name.
const Entry *entryFor(const QList<Entry> &entries, const EntryKey &key, QHash<QByteArray, int> *firstOfName)
{
    if (key.index < 0 && key.storedName.isEmpty())
        return nullptr;
    if (key.index >= 0 && key.index < entries.size() && entries.at(key.index).rawName == key.storedName)
        return &entries.at(key.index);
    if (firstOfName->isEmpty()) {
        for (int i = entries.size() - 1; i >= 0; --i)
            firstOfName->insert(entries.at(i).rawName, i);
    }
    const auto found = firstOfName->constFind(key.storedName);
    return found == firstOfName->constEnd() ? nullptr : &entries.at(found.value());
}

// "a/x(2).txt" for "a/x.txt" and 2: the number before the extension of the file's
// name ("a/x(2)" without one; a leading "." starts no extension).
QString numberedName(const QString &path, int number)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString tag = QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
    if (dot > slash + 1)
        return path.left(dot) + tag + path.mid(dot);
    return path + tag;
}

} // namespace

QString messageCannotOpen(const QString &archivePath)
{
    return tr("无法打开zip文件[%1],请重试...").arg(archivePath);
}

QString messageCannotRead(const QString &archivePath)
{
    return tr("无法读取zip文件[%1],请重试...").arg(archivePath);
}

Directory readDirectory(const QString &archivePath, QTextCodec *codec)
{
    QFile file(archivePath);
    if (!QFileInfo(archivePath).isFile() || !file.open(QIODevice::ReadOnly)) {
        Directory result;
        result.status = Directory::CannotOpen;
        return result;
    }
    return readDirectoryFrom(file, codec);
}

int countFileEntries(const QList<Entry> &entries)
{
    int count = 0;
    for (const Entry &entry : entries) {
        const QZipReader::FileInfo &info = entry.info;
        if (info.isFile || (!info.isDir && !info.isSymLink))
            ++count;
    }
    return count;
}

bool isListed(const QZipReader::FileInfo &info)
{
    return info.isFile && !info.isSymLink && !info.filePath.contains(QLatin1String(".DS_Store"))
        && !info.filePath.startsWith(QLatin1String("__MACOSX"));
}

QTextCodec *codecForName(const QString &codecName)
{
    if (codecName == QLatin1String("UTF-8"))
        return QTextCodec::codecForName("UTF-8");
    if (codecName == QLatin1String("GB18030"))
        return QTextCodec::codecForName("GB18030");
    return QTextCodec::codecForLocale();
}

QString extractionFolder(const QString &archiveFolder, const QString &baseName)
{
    QString base = baseName;
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || base.contains(QLatin1Char('/'))
        || base.contains(QLatin1Char('\\')) || base.contains(QChar(0)))
        base = QString::fromUtf8(kUnknownBaseName);
    QString folder = archiveFolder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + QString::fromUtf8(kExtractFolderName) + QLatin1Char('/') + base
        + QLatin1Char('/');
}

QString safeRelativePath(const QString &entryName)
{
    if (entryName.contains(QChar(0)))
        return QString();
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).unicode() < 128 && name.at(0).isLetter())
        name.remove(0, 2);
    QStringList parts;
    const QStringList pieces = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String(".."))
            return QString();
        parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

QString targetPath(const QString &extractDir, const QString &entryName)
{
    const QString relative = safeRelativePath(entryName);
    if (relative.isEmpty())
        return QString();
    QString folder = extractDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + relative;
}

QStringList extractedNames(const QList<QZipReader::FileInfo> &entries)
{
    QStringList names;
    names.reserve(entries.size());
    QSet<QString> plain;   // the names as written, which no numbered name may take
    QSet<QString> folders; // every folder these names run through
    for (const QZipReader::FileInfo &info : entries) {
        const QString path = safeRelativePath(info.filePath);
        names << path;
        if (path.isEmpty())
            continue;
        plain.insert(path);
        for (int slash = path.indexOf(QLatin1Char('/')); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(path.left(slash));
    }
    QSet<QString> taken;
    // The number each name tried last: the names in the way only ever grow, so the
    // next entry of that name starts its search there. Each number is tried once
    // per name, and the work stays linear however many entries show one name.
    QHash<QString, int> lastNumber;
    for (QString &path : names) {
        if (path.isEmpty())
            continue;
        if (taken.contains(path) || folders.contains(path)) {
            int &number = lastNumber[path];
            if (number < 2)
                number = 2;
            QString numbered;
            for (;; ++number) {
                numbered = numberedName(path, number);
                if (!plain.contains(numbered) && !taken.contains(numbered) && !folders.contains(numbered))
                    break;
            }
            path = numbered;
        }
        taken.insert(path);
    }
    return names;
}

quint32 crc32(const QByteArray &data)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const uInt chunk = uInt(qMin<qint64>(left, 1 << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(p), chunk);
        p += chunk;
        left -= chunk;
    }
    return quint32(crc);
}

struct EntryReader::Private
{
    QIODevice *archive = nullptr;
    Entry entry;
    qint64 cap = 0;
    Outcome outcome = Outcome::Unreadable;
    qint64 packedLeft = 0; // bytes of packed data not yet taken from the archive
    qint64 produced = 0;
    uLong crc = 0;
    bool inflating = false;
    z_stream stream = {};
    std::vector<char> input;

    // Counts `size` new bytes of output; false (with the outcome) when they pass a limit.
    bool count(const char *data, qint64 size)
    {
        if (produced + size > cap) {
            outcome = Outcome::OverCap;
            return false;
        }
        if (produced + size > entry.info.size) {
            outcome = Outcome::LongerThanClaimed;
            return false;
        }
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(size));
        produced += size;
        return true;
    }

    // The end of the data: the output must be what the directory claims.
    void finish()
    {
        outcome = produced == entry.info.size && quint32(crc) == entry.info.crc ? Outcome::Complete
                                                                               : Outcome::Unreadable;
    }

    void endInflate()
    {
        if (inflating)
            inflateEnd(&stream);
        inflating = false;
    }
};

EntryReader::EntryReader(QIODevice *archive, const Entry &entry, qint64 cap) : d(new Private)
{
    d->archive = archive;
    d->entry = entry;
    d->cap = cap;
}

EntryReader::~EntryReader()
{
    d->endInflate();
}

bool EntryReader::open(OpenMode mode)
{
    d->endInflate();
    d->outcome = Outcome::Unreadable;
    d->produced = 0;
    d->crc = ::crc32(0L, Z_NULL, 0);
    const Entry &entry = d->entry;
    if ((mode & (ReadWrite | Append)) != ReadOnly || !d->archive || !d->archive->isOpen())
        return false;
    if (entry.encrypted || (entry.method != MethodStored && entry.method != MethodDeflate))
        return false;
    if (!d->archive->seek(entry.localHeaderOffset))
        return false;
    const QByteArray local = d->archive->read(LocalHeaderSize);
    if (local.size() != LocalHeaderSize || readU32(local.constData()) != LocalHeaderSignature)
        return false;
    const qint64 dataStart =
        entry.localHeaderOffset + LocalHeaderSize + readU16(local.constData() + 26) + readU16(local.constData() + 28);
    if (dataStart + entry.compressedSize > d->archive->size() || !d->archive->seek(dataStart))
        return false;
    d->packedLeft = entry.compressedSize;
    if (entry.method == MethodDeflate) {
        d->stream = z_stream();
        if (inflateInit2(&d->stream, -MAX_WBITS) != Z_OK)
            return false;
        d->inflating = true;
        d->input.resize(ChunkSize);
    }
    d->outcome = Outcome::Reading;
    // Unbuffered: the caller's reads go straight to readData.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void EntryReader::close()
{
    d->endInflate();
    QIODevice::close();
}

bool EntryReader::atEnd() const
{
    return d->outcome != Outcome::Reading;
}

EntryReader::Outcome EntryReader::outcome() const
{
    return d->outcome;
}

qint64 EntryReader::produced() const
{
    return d->produced;
}

void EntryReader::setCap(qint64 cap)
{
    d->cap = cap;
}

qint64 EntryReader::readData(char *data, qint64 maxSize)
{
    if (d->outcome == Outcome::Complete)
        return 0;
    if (d->outcome != Outcome::Reading)
        return -1;
    maxSize = qMin<qint64>(maxSize, ChunkSize);
    if (maxSize <= 0)
        return 0;

    if (d->entry.method == MethodStored) {
        if (d->packedLeft == 0) {
            d->finish();
            return d->outcome == Outcome::Complete ? 0 : -1;
        }
        const qint64 got = d->archive->read(data, qMin(d->packedLeft, maxSize));
        if (got <= 0) {
            d->outcome = Outcome::Unreadable;
            return -1;
        }
        d->packedLeft -= got;
        return d->count(data, got) ? got : -1;
    }

    z_stream &stream = d->stream;
    qint64 produced = 0;
    while (produced == 0) {
        if (stream.avail_in == 0 && d->packedLeft > 0) {
            const qint64 got = d->archive->read(d->input.data(), qMin<qint64>(d->packedLeft, ChunkSize));
            if (got <= 0) {
                d->outcome = Outcome::Unreadable;
                return -1;
            }
            d->packedLeft -= got;
            stream.next_in = reinterpret_cast<Bytef *>(d->input.data());
            stream.avail_in = uInt(got);
        }
        stream.next_out = reinterpret_cast<Bytef *>(data);
        stream.avail_out = uInt(maxSize);
        const int status = inflate(&stream, Z_NO_FLUSH);
        produced = maxSize - stream.avail_out;
        if (status == Z_STREAM_END) {
            d->endInflate();
            if (!d->count(data, produced))
                return -1;
            d->finish();
            if (d->outcome != Outcome::Complete)
                return -1;
            return produced;
        }
        // Without progress and without input left the stream is cut short.
        const bool stuck = produced == 0 && stream.avail_in == 0 && d->packedLeft == 0;
        if ((status != Z_OK && status != Z_BUF_ERROR) || stuck) {
            d->endInflate();
            d->outcome = Outcome::Unreadable;
            return -1;
        }
    }
    return d->count(data, produced) ? produced : -1;
}

qint64 EntryReader::writeData(const char *, qint64)
{
    return -1;
}

TaskResult extract(const ExtractRequest &request, TaskProgress *progress, QString *error, QStringList *kept)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return TaskResult::Error;
    };
    if (kept)
        kept->clear();

    QFile archive(request.archivePath);
    if (!QFileInfo(request.archivePath).isFile() || !archive.open(QIODevice::ReadOnly))
        return fail(messageCannotOpen(request.archivePath));
    const Directory directory = readDirectoryFrom(archive, nullptr);
    if (directory.status != Directory::Ok)
        return fail(messageCannotOpen(request.archivePath));
    // The directory's reader closed the file when it went.
    archive.close();
    if (!archive.open(QIODevice::ReadOnly))
        return fail(messageCannotOpen(request.archivePath));

    // Nothing below this folder is reached through a link: each folder and file is
    // opened relative to the one above it.
    QString extractDir = request.extractDir;
    if (!extractDir.endsWith(QLatin1Char('/')))
        extractDir += QLatin1Char('/');
    bool rootInTheWay = false;
    const Descriptor root = openExtractionFolder(request.extractDir, &rootInTheWay);
    if (rootInTheWay)
        return fail(messageFileInTheWay(extractDir.left(extractDir.size() - 1)));
    if (!root.isValid())
        return fail(tr("临时目录[%1]创建失败,请重试...").arg(request.extractDir));

    const QStringList targets = extractedNames(request.entries);
    const QSet<QString> replaceOnly(request.replaceOnly.cbegin(), request.replaceOnly.cend());
    // The temporary files a killed extraction left in a folder written to go.
    FileWrites::LeftoverSweep leftovers;
    QHash<QByteArray, int> firstOfName;
    int written = 0;
    bool chosenWritten = false;
    for (int i = 0; i < request.entries.size(); ++i) {
        const QZipReader::FileInfo &info = request.entries.at(i);
        const QString &name = info.filePath;
        const QString &relative = targets.at(i);
        const bool chosen = i == request.chosen;
        if (request.replaceOnly.isEmpty() ? !chosen && !request.extractAll
                                          : relative.isEmpty() || !replaceOnly.contains(relative))
            continue;
        if (progress && !progress->poll())
            return TaskResult::Cancelled;
        const Entry *entry = entryFor(directory.entries, request.keys.value(i), &firstOfName);
        if (!entry)
            continue;

        if (relative.isEmpty()) {
            if (chosen)
                return fail(tr("压缩包中的文件路径[%1]指向解压目录之外,为安全起见拒绝解压...").arg(name));
            qCDebug(lcLoading) << "跳过路径不安全的压缩包文件" << name;
            continue;
        }
        if (info.size > request.maxEntrySize)
            return fail(tr("暂不支持在工具中直接解压超过1GB的文件,请尝试使用外部解压工具解压后解析"));

        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        const QString folder = extractDir + relative.left(slash + 1);
        // The given text, and why, as a failed save says it: a file that cannot be
        // made in the folder names the folder.
        auto failedWith = [&](const QString &reason) {
            QString text = tr("从压缩包中提取文件[%1]后写入失败,请重试或者检查是否有对路径[%2]的读写权限...")
                               .arg(name, folder);
            if (!reason.isEmpty())
                text += QStringLiteral("(") + reason + QStringLiteral(")");
            return fail(text);
        };
        auto writeFailed = [&](int error) {
            return failedWith(error != 0 ? FileWrites::failureReason(error) : QString());
        };
        QString inTheWay;
        const Descriptor folderFd = openFolderBelow(root.get(), relative.left(qMax(slash, 0)), &inTheWay);
        if (!inTheWay.isEmpty())
            return fail(messageFileInTheWay(extractDir + inTheWay));
        if (!folderFd.isValid())
            return fail(tr("临时目录[%1]创建失败,请重试或检查是否有对该路径的读写权限...").arg(folder));
        const QByteArray fileName = QFile::encodeName(relative.mid(slash + 1));

        // A file already there may be the user's work (an extracted file edited and
        // saved): when asked to, it is compared with the entry, and kept when it
        // differs. One of another size differs without reading anything. A link is
        // no such work: it is replaced (never followed). A pipe, a socket or a device
        // is no file to replace at all.
        struct stat existing;
        const bool present = ::fstatat(folderFd.get(), fileName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (present && S_ISDIR(existing.st_mode))
            return writeFailed(EISDIR);
        if (present && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
            return failedWith(FileWrites::notRegularFileReason(existing.st_mode));
        const bool compare = request.keepChangedFiles && present && S_ISREG(existing.st_mode);
        bool changed = compare && qint64(existing.st_size) != info.size;

        EntryOutcome outcome = EntryOutcome::Written;
        if (compare && !changed) {
            FileComparer same(folderFd.get(), fileName);
            if (same.open(QIODevice::WriteOnly)) {
                outcome = streamEntry(archive, *entry, request.maxEntrySize, same, progress);
                if (outcome == EntryOutcome::Written || same.differs()) {
                    changed = !same.same();
                    outcome = EntryOutcome::Written;
                    if (!changed)
                        Utils::UpdateFileTime(same.handle(), info.lastModified);
                }
            } else {
                // Unreadable, so not known to be the same: kept as it is.
                changed = true;
            }
        } else if (!compare) {
            // Through a temporary file: a failed or stopped entry leaves no partial
            // file behind and an earlier extraction of the same name intact.
            leftovers.clearAt(folderFd.get(), QFile::encodeName(folder));
            NewEntryFile out(folderFd.get(), fileName);
            if (!out.open(QIODevice::WriteOnly))
                return failedWith(FileWrites::folderFailureReason(folder.left(folder.size() - 1), out.failure()));
            outcome = streamEntry(archive, *entry, request.maxEntrySize, out, progress);
            if (outcome == EntryOutcome::Written && !out.commit(info.lastModified))
                return writeFailed(out.failure());
            if (outcome == EntryOutcome::WriteFailed)
                return writeFailed(out.failure());
        }
        switch (outcome) {
        case EntryOutcome::Written:
            break;
        case EntryOutcome::Unreadable:
            return fail(messageEntryUnreadable(name));
        case EntryOutcome::OverCap:
            return fail(tr("压缩包中的文件[%1]解压后超过了%2,已停止解压,请尝试使用外部解压工具解压后解析")
                            .arg(name, Utils::formatFileSize(request.maxEntrySize)));
        case EntryOutcome::LongerThanClaimed:
            return fail(tr("压缩包中的文件[%1]解压后的大小超过了压缩包记录的%2字节,压缩包可能已损坏或被篡改,已停止解压...")
                            .arg(name)
                            .arg(info.size));
        case EntryOutcome::WriteFailed:
            return writeFailed(0);
        case EntryOutcome::Cancelled:
            return TaskResult::Cancelled;
        }

        ++written;
        if (chosen)
            chosenWritten = true;
        if (changed && kept)
            kept->append(relative);
        if (progress && !progress->step(written))
            return TaskResult::Cancelled;
    }
    if (!chosenWritten)
        return fail(messageEntryUnreadable(request.entries.value(request.chosen).filePath));
    if (error)
        error->clear();
    return TaskResult::Success;
}

} // namespace ZipArchive
