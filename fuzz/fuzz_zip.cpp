// A zip archive: its central directory read with each codec the chooser offers, and
// the extraction of every listed entry into a scratch folder. Besides crashes this
// checks that nothing is ever written outside the extraction folder.

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include "fuzzsupport.h"
#include "loading/ziparchive.h"

namespace {

// The extraction stops where an entry's output passes the size it claims, and a few
// kilobytes of deflate can claim and hold hundreds of megabytes: a claim is bounded here
// so that a run writes little to disk (memory stays flat whatever the claim).
constexpr qint64 MaxClaimedSize = qint64(64) * 1024 * 1024;

[[noreturn]] void escaped(const QString &path)
{
    std::fprintf(stderr, "written outside the extraction folder: %s\n", qPrintable(path));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = FuzzSupport::writeFile(QStringLiteral("archive.zip"), FuzzSupport::bytes(data, size));
    for (const char *codec : {"GB18030", "UTF-8", "System"})
        ZipArchive::readDirectory(archive, ZipArchive::codecForName(QString::fromLatin1(codec)));

    const ZipArchive::Directory directory = ZipArchive::readDirectory(archive);
    if (directory.status != ZipArchive::Directory::Ok)
        return 0;
    ZipArchive::countFileEntries(directory.entries);

    const QString root = FuzzSupport::scratchFolder();
    ZipArchive::ExtractRequest request;
    request.archivePath = archive;
    request.extractDir = ZipArchive::extractionFolder(root, QStringLiteral("archive"));
    request.extractAll = true;
    for (const ZipArchive::Entry &entry : directory.entries) {
        if (!ZipArchive::isListed(entry.info) || entry.info.size > MaxClaimedSize)
            continue;
        request.entries.append(entry.info);
        request.keys.append(ZipArchive::EntryKey{entry.index, entry.rawName});
    }
    if (request.entries.isEmpty())
        return 0;
    // Every entry has a file of its own, inside the folder.
    QSet<QString> names;
    for (const QString &name : ZipArchive::extractedNames(request.entries)) {
        const QString target = request.extractDir + name;
        if (!name.isEmpty() && !QDir::cleanPath(target).startsWith(request.extractDir))
            escaped(target);
        if (!name.isEmpty() && names.contains(name)) {
            std::fprintf(stderr, "two entries extracted to one file: %s\n", qPrintable(name));
            std::abort();
        }
        names.insert(name);
    }
    request.chosen = 0;
    QString error;
    FuzzSupport::GoOn progress;
    ZipArchive::extract(request, &progress, &error);

    // Only the archive and the extraction folder (with the folders above it) may be in
    // the scratch folder.
    const QString inside = request.extractDir; // ends with "/"
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next() + QLatin1Char('/');
        if (path != archive + QLatin1Char('/') && !path.startsWith(inside) && !inside.startsWith(path))
            escaped(path);
    }
    QDir(root + QLatin1Char('/') + inside.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0)).removeRecursively();
    return 0;
}
