// Extracting a file from a zip archive, as the zip road does after the entry
// chooser: speed, and memory that stays flat whatever the entry's size.
//
//   bench_extract FILE [common options]
//
// FILE is packed (Deflate) into an archive in the scratch folder first (not timed).
// Figure 1: extracting it against `cp` of the file then `sync` (the machine's limit
// for writing the same bytes). Figure 2: the peak memory growth of that extraction
// against the extraction of an archive holding only the file's first MiB: entries
// are streamed in chunks, so the two should be alike. Every run is a fresh process.
// Figures 3 to 5: opening the last of 1,000, 4,000 and 8,000 entries whose names
// show alike (names in another encoding, all read as "\uFFFD\uFFFD.txt"; each gets a
// numbered file name of its own) against listing that archive: the work grows with
// the number of entries as the listing does, so the three ratios stay alike.
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include "benchkit.h"
#include "loading/ziparchive.h"

namespace {

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Packs at most `limit` bytes of `source` as the one entry `name` of a new archive,
// streaming (the file may be larger than memory allows). Sizes above 4 GiB are not
// supported (no Zip64).
bool packFile(const QString &source, qint64 limit, const QByteArray &name, const QString &archive)
{
    if (QFileInfo::exists(archive))
        return true; // made by the parent or an earlier child
    QFile in(source);
    const QString packedPath = archive + QStringLiteral(".deflated");
    QFile packed(packedPath);
    if (!in.open(QIODevice::ReadOnly) || !packed.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream stream = {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<char> input(1 << 20);
    std::vector<char> output(1 << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 total = 0;
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        const qint64 got = in.read(input.data(), qMin<qint64>(qint64(input.size()), limit - total));
        if (got < 0) {
            ok = false;
            break;
        }
        total += got;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(input.data()), uInt(got));
        flush = (got == 0 || total >= limit) ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(got);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            deflate(&stream, flush);
            const qint64 have = qint64(output.size()) - stream.avail_out;
            ok = packed.write(output.data(), have) == have;
        } while (ok && stream.avail_out == 0);
    }
    const qint64 packedSize = qint64(stream.total_out);
    deflateEnd(&stream);
    packed.close();
    if (!ok || total > 0xFFFFFFFFll || packedSize > 0xFFFFFFFFll)
        return false;

    // Local header, the packed data, the directory, its end record.
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, 20);
    put16(header, 0);
    put16(header, 8);
    put16(header, 0);
    put16(header, (44 << 9) | (1 << 5) | 1); // 2024-01-01
    put32(header, quint32(crc));
    put32(header, quint32(packedSize));
    put32(header, quint32(total));
    put16(header, quint16(name.size()));
    put16(header, 0);
    header += name;
    QByteArray directory;
    put32(directory, 0x02014b50);
    put16(directory, (3 << 8) | 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 8);
    put16(directory, 0);
    put16(directory, (44 << 9) | (1 << 5) | 1);
    put32(directory, quint32(crc));
    put32(directory, quint32(packedSize));
    put32(directory, quint32(total));
    put16(directory, quint16(name.size()));
    for (int i = 0; i < 4; ++i)
        put16(directory, 0);
    put32(directory, 0100644u << 16);
    put32(directory, 0);
    directory += name;
    QByteArray end;
    put32(end, 0x06054b50);
    put32(end, 0);
    put16(end, 1);
    put16(end, 1);
    put32(end, quint32(directory.size()));
    put32(end, quint32(header.size() + packedSize));
    put16(end, 0);

    QFile out(archive + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != header.size()
        || !packed.open(QIODevice::ReadOnly))
        return false;
    while (!packed.atEnd()) {
        const QByteArray chunk = packed.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    if (out.write(directory) != directory.size() || out.write(end) != end.size())
        return false;
    out.close();
    packed.remove();
    return QFile::rename(out.fileName(), archive);
}

Bench::Contender extractContender(const QString &name, const QString &source, qint64 limit, const QString &archive,
                                  const QString &extractDir)
{
    Bench::Contender c;
    c.name = name;
    c.freshProcess = true;
    c.prepare = [=]() {
        QDir(extractDir).removeRecursively();
        return packFile(source, limit, "entry.dat", archive);
    };
    c.run = [=]() {
        ZipArchive::ExtractRequest request;
        request.archivePath = archive;
        request.extractDir = extractDir;
        request.chosen = 0;
        const ZipArchive::Directory directory = ZipArchive::readDirectory(archive);
        for (const ZipArchive::Entry &entry : directory.entries) {
            request.entries << entry.info;
            request.keys << ZipArchive::EntryKey{entry.index, entry.rawName};
        }
        QString error;
        const bool ok = ZipArchive::extract(request, nullptr, &error) == TaskResult::Success;
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    };
    return c;
}

// An archive of `count` small stored entries whose names are two characters of
// another encoding (bytes 0x81-0xBF, a lead and a trail byte of GBK, no UTF-8 at
// all) and ".txt": every name differs as stored and shows alike.
bool packAlike(int count, const QString &archive)
{
    if (QFileInfo::exists(archive))
        return true;
    const QByteArray data("alike\n");
    const quint32 crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                      uInt(data.size())));
    QByteArray body;
    QByteArray directory;
    for (int i = 0; i < count; ++i) {
        QByteArray name;
        for (int v = i, k = 0; k < 2; ++k, v /= 63 * 63)
            name.append(char(0x81 + (v % (63 * 63)) / 63)).append(char(0x81 + (v % (63 * 63)) % 63));
        name += ".txt";
        const quint32 offset = quint32(body.size());
        put32(body, 0x04034b50);
        put16(body, 10);
        put16(body, 0);
        put16(body, 0); // stored
        put16(body, 0);
        put16(body, (44 << 9) | (1 << 5) | 1);
        put32(body, crc);
        put32(body, quint32(data.size()));
        put32(body, quint32(data.size()));
        put16(body, quint16(name.size()));
        put16(body, 0);
        body += name;
        body += data;
        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, (44 << 9) | (1 << 5) | 1);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(name.size()));
        for (int k = 0; k < 4; ++k)
            put16(directory, 0);
        put32(directory, 0100644u << 16);
        put32(directory, offset);
        directory += name;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put32(end, 0);
    put16(end, quint16(count));
    put16(end, quint16(count));
    put32(end, quint32(directory.size()));
    put32(end, quint32(body.size()));
    put16(end, 0);
    QFile out(archive + QStringLiteral(".part"));
    const QByteArray whole = body + directory + end;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(whole) != whole.size())
        return false;
    out.close();
    return QFile::rename(out.fileName(), archive);
}

// What the zip road does for the last entry after the chooser listed the archive:
// the extraction of that entry (which lists the archive again and names every
// entry's file), and the name of the file to open.
Bench::Contender openLastAlike(int count, const QString &archive, const QString &extractDir)
{
    Bench::Contender c;
    c.name = QStringLiteral("open the last of %1 entries shown alike").arg(count);
    c.prepare = [=]() {
        QDir(extractDir).removeRecursively();
        return packAlike(count, archive);
    };
    c.run = [=]() {
        ZipArchive::ExtractRequest request;
        request.archivePath = archive;
        request.extractDir = extractDir;
        const ZipArchive::Directory directory = ZipArchive::readDirectory(archive);
        for (const ZipArchive::Entry &entry : directory.entries) {
            request.entries << entry.info;
            request.keys << ZipArchive::EntryKey{entry.index, entry.rawName};
        }
        request.chosen = request.entries.size() - 1;
        QString error;
        if (request.entries.size() != count
            || ZipArchive::extract(request, nullptr, &error) != TaskResult::Success) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        const QString opened = ZipArchive::extractedNames(request.entries).value(request.chosen);
        return QFileInfo(extractDir + opened).isFile();
    };
    return c;
}

Bench::Contender listAlike(int count, const QString &archive)
{
    Bench::Contender c;
    c.name = QStringLiteral("list the archive");
    c.prepare = [=]() { return packAlike(count, archive); };
    c.run = [=]() { return ZipArchive::readDirectory(archive).entries.size() == count; };
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_extract FILE"));
    const QString file = bench.file();
    const qint64 size = QFileInfo(file).size();
    const QString work = bench.workDir();
    const QString name = QFileInfo(file).fileName();

    const Bench::Contender whole = extractContender(QStringLiteral("extract the whole file"), file, size,
                                                    work + QStringLiteral("/whole.zip"),
                                                    work + QStringLiteral("/whole/"));

    Bench::Figure speed;
    speed.title = QStringLiteral("extraction of %1 from a zip archive").arg(name);
    speed.program = whole;
    speed.reference.name = QStringLiteral("cp then sync");
    speed.reference.freshProcess = true;
    speed.reference.prepare = [work]() {
        QFile::remove(work + QStringLiteral("/copy.dat"));
        return true;
    };
    speed.reference.run = [file, work]() { return Bench::copyAndSync(file, work + QStringLiteral("/copy.dat")); };
    speed.bytes = size;
    bench.compare(speed);

    Bench::Figure memory;
    memory.title = QStringLiteral("peak memory: extraction of %1 against its first MiB").arg(name);
    memory.program = whole;
    memory.reference = extractContender(QStringLiteral("extract the first MiB"), file, 1 << 20,
                                        work + QStringLiteral("/slice.zip"), work + QStringLiteral("/slice/"));
    memory.memoryGoal = 2.0;
    bench.compare(memory);

    for (const int count : {1000, 4000, 8000}) {
        const QString archive = work + QStringLiteral("/alike%1.zip").arg(count);
        Bench::Figure alike;
        alike.title = QStringLiteral("opening one of %1 entries whose names show alike").arg(count);
        alike.program = openLastAlike(count, archive, work + QStringLiteral("/alike%1/").arg(count));
        alike.reference = listAlike(count, archive);
        alike.timeGoal = 10.0;
        bench.compare(alike);
    }
    return bench.finish();
}
