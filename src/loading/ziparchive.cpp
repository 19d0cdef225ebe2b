#include "loading/ziparchive.h"

#include <climits>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextCodec>

#include <zlib.h>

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

QString decodeName(const QByteArray &raw, quint16 flags, QTextCodec *codec)
{
    QString name;
    if (flags & FlagUtf8Names)
        name = QString::fromUtf8(raw);
    else if (codec)
        name = codec->toUnicode(raw);
    else
        name = QString::fromLocal8Bit(raw);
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
        entry.info.filePath = decodeName(entry.rawName, raw.at(i).flags, codec);
        // The reader compares names decoded this way, leading "." and "/" kept.
        entry.systemName = (raw.at(i).flags & FlagUtf8Names) ? QString::fromUtf8(entry.rawName)
                                                              : QString::fromLocal8Bit(entry.rawName);
        result.entries.append(entry);
    }
    return result;
}

// Makes another codec the process's local 8-bit codec for one scope.
class ScopedLocaleCodec
{
public:
    explicit ScopedLocaleCodec(QTextCodec *codec) : previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(codec);
    }
    ~ScopedLocaleCodec() { QTextCodec::setCodecForLocale(previous); }
    ScopedLocaleCodec(const ScopedLocaleCodec &) = delete;
    ScopedLocaleCodec &operator=(const ScopedLocaleCodec &) = delete;

private:
    QTextCodec *previous;
};

// A regular file standing where a folder must be is removed; then the folder is
// created with its parents.
bool makeFolder(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && !QFile::remove(path))
        return false;
    return QDir().mkpath(path);
}

QString messageEntryUnreadable(const QString &name)
{
    return tr("从压缩包中提取[%1]失败,可能是不支持的压缩算法(非Deflate算法)/文件不完整/加密压缩,"
              "请重试或者使用系统解压缩工具解压...")
        .arg(name);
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

TaskResult extract(const ExtractRequest &request, TaskProgress *progress, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return TaskResult::Error;
    };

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
    QZipReader reader(&archive);
    if (reader.count() != directory.entries.size())
        return fail(messageCannotOpen(request.archivePath));

    if (!makeFolder(request.extractDir))
        return fail(tr("临时目录[%1]创建失败,请重试...").arg(request.extractDir));

    QSet<QString> names;
    for (const Entry &entry : directory.entries)
        names.insert(entry.systemName);

    const bool systemCodecIsUtf8 = QTextCodec::codecForLocale()->mibEnum() == 106;
    int written = 0;
    bool chosenWritten = false;
    for (int i = 0; i < request.entries.size(); ++i) {
        const QZipReader::FileInfo &info = request.entries.at(i);
        const QString &name = info.filePath;
        const QString systemName = request.systemNames.value(i);
        const bool chosen = name == request.entryPath;
        if (!chosen && !request.extractAll)
            continue;
        if (progress && !progress->poll())
            return TaskResult::Cancelled;
        if (!names.contains(systemName) && !names.contains(name))
            continue;

        const QString target = targetPath(request.extractDir, name);
        if (target.isEmpty()) {
            if (chosen)
                return fail(tr("压缩包中的文件路径[%1]指向解压目录之外,为安全起见拒绝解压...").arg(name));
            qDebug() << "跳过路径不安全的压缩包文件" << name;
            continue;
        }
        if (info.size > MaxExtractSize)
            return fail(tr("暂不支持在工具中直接解压超过1GB的文件,请尝试使用外部解压工具解压后解析"));

        // The reader gives no error: data of an unsupported method, an encrypted
        // entry or a damaged stream comes back empty or wrong. Only data of the
        // listed size and CRC is written.
        auto intact = [&info](const QByteArray &data) {
            return data.size() == info.size && crc32(data) == info.crc;
        };
        QByteArray data = reader.fileData(systemName);
        if (!intact(data) && name != systemName)
            data = reader.fileData(name);
        if (!intact(data) && !systemCodecIsUtf8) {
            ScopedLocaleCodec utf8(QTextCodec::codecForName("UTF-8"));
            data = reader.fileData(name);
        }
        if (!intact(data))
            return fail(messageEntryUnreadable(name));

        const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (!makeFolder(folder))
            return fail(tr("临时目录[%1]创建失败,请重试或检查是否有对该路径的读写权限...").arg(folder));

        // Through a temporary file: a failed write leaves no partial file behind and
        // an earlier extraction of the same name intact.
        QSaveFile out(target);
        bool ok = out.open(QIODevice::WriteOnly);
        if (ok && !data.isEmpty())
            ok = out.write(data) == data.size();
        if (ok)
            ok = out.commit();
        else
            out.cancelWriting();
        if (!ok)
            return fail(tr("从压缩包中提取文件[%1]后写入失败,请重试或者检查是否有对路径[%2]的读写权限...")
                            .arg(name, folder));
        data.clear();

        ++written;
        if (chosen)
            chosenWritten = true;
        Utils::UpdateFileTime(target, request.modifiedTimes.value(name));
        if (progress && !progress->step(written))
            return TaskResult::Cancelled;
    }
    if (!chosenWritten)
        return fail(messageEntryUnreadable(request.entryPath));
    if (error)
        error->clear();
    return TaskResult::Success;
}

} // namespace ZipArchive
