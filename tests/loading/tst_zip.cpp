// Zip archives without a window: listing, names and codecs, the extraction folder,
// safe target paths and the extraction with its failures.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <sys/stat.h>

#include "fixtures/zip/zipbuilder.h"
#include "loading/ziparchive.h"
#include "model/utils.h"
#include "support/childrun.h"
#include "support/fulldisk.h"
#include "support/leftovers.h"
#include "support/recordingprogress.h"

using TestZip::Entry;

// Exercises ZipArchive without a GUI, and registers QList<TestZip::Entry> so it can be a column of
// data-driven rows. Each test builds an archive with the TestZip fixture in a fresh temporary
// folder. It lists the archive through readDirectory and turns the listed entries into an
// ExtractRequest with requestFor, the way the chooser does. It then runs extract and checks the
// files, progress steps, error text and kept names that are left. The _data slots fill QTest
// columns that their partner slots fetch, and init runs before every row, so no state carries
// over. Cases needing a small disk, another user or a killed process run in a child through the
// support helpers.
Q_DECLARE_METATYPE(QList<TestZip::Entry>)

namespace {

// Returns the marker "<missing>" instead of empty bytes when the file cannot be opened, so an
// expected empty file (the "empty entry" row) cannot match a file that was never written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below root, as paths relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // QDir::Hidden is included so dot-files, such as temporary files left by an extraction, show
    // up in the comparisons; the walk descends into every subfolder.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so the result can be compared with a literal list whatever order the file system
    // returns.
    files.sort();
    return files;
}

// What the chooser hands to the job: the listed entries of the archive.
ZipArchive::ExtractRequest requestFor(const QString &archive, const QString &extractDir, const QString &entryPath,
                                      bool all, QTextCodec *codec = nullptr)
{
    ZipArchive::ExtractRequest request;
    request.archivePath = archive;
    request.extractDir = extractDir;
    request.extractAll = all;
    // The codec is handed straight to readDirectory, so the names in the request are the ones a
    // user would see with that codec.
    const ZipArchive::Directory directory = ZipArchive::readDirectory(archive, codec);
    for (const ZipArchive::Entry &entry : directory.entries) {
        // Entries that isListed rejects (folders, links, __MACOSX and .DS_Store entries, as
        // listing() shows) are left out, so positions in request.entries count shown entries only.
        if (!ZipArchive::isListed(entry.info))
            continue;
        // chosen is a position within request.entries, not the archive index. Only the first entry
        // with that filePath is taken, and chosen stays -1 when no name matches, as with the empty
        // name entriesShownAlike passes.
        if (request.chosen < 0 && entry.info.filePath == entryPath)
            request.chosen = request.entries.size();
        request.entries << entry.info;
        // The key keeps the archive index and the raw stored name beside each info, so extract can
        // find an entry whose listed name differs from its stored bytes, such as one with a
        // leading "./".
        request.keys << ZipArchive::EntryKey{ entry.index, entry.rawName };
    }
    return request;
}

} // namespace

// Each private slot is one test run by QtTest; a slot ending in _data supplies the rows for the
// slot of the same name.
class TestZipArchive : public QObject
{
    Q_OBJECT

private slots:
    // Called by QtTest before each test function and before each data row, so every row starts
    // with an empty temporary folder.
    void init();

    void listing();
    void directoryStatus_data();
    void directoryStatus();
    void entryNames_data();
    void entryNames();
    void safeRelativePath_data();
    void safeRelativePath();
    void extractionFolder_data();
    void extractionFolder();

    void extractChosenEntry_data();
    void extractChosenEntry();
    void extractAllSkipsUnsafeNames();
    void entriesShownAlike_data();
    void entriesShownAlike();
    void extractedNamesFollowOneRule_data();
    void extractedNamesFollowOneRule();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void filesWhereFoldersGoAreKept_data();
    void filesWhereFoldersGoAreKept();
    void changedFilesAreKept_data();
    void changedFilesAreKept();
    void unsafeChosenEntryIsRefused_data();
    void unsafeChosenEntryIsRefused();
    void extractionFailures_data();
    void extractionFailures();
    void stopLeavesWhatWasWritten_data();
    void stopLeavesWhatWasWritten();
    void entriesThatLieAboutTheirSize_data();
    void entriesThatLieAboutTheirSize();
    void largeEntryStreamsInChunks_data();
    void largeEntryStreamsInChunks();
    void killedExtractionLeavesNothingForTheNext();
    void archivesOfTheZipTool_data();
    void archivesOfTheZipTool();

private:
    // Replacing it in init deletes the previous folder, with everything the last row wrote or left
    // behind.
    std::unique_ptr<QTemporaryDir> temp;
    QString archive;
    // Built by extractionFolder for the base "data" and ending in a slash, so tests append
    // relative names to it directly, e.g. extractDir + "a/x.txt".
    QString extractDir;
};

// The extraction folder is only computed here, not created; tests that need it in advance make it
// with mkpath.
void TestZipArchive::init()
{
    temp.reset(new QTemporaryDir);
    QVERIFY(temp->isValid());
    archive = temp->filePath("data.zip");
    extractDir = ZipArchive::extractionFolder(temp->path(), "data");
}

void TestZipArchive::listing()
{
    // A link entry whose stored data is the path of another entry; it is read as an entry but
    // neither listed nor counted as a file.
    Entry link = Entry::file("link", "a/OFD_1.TXT");
    link.kind = Entry::SymLink;
    Entry stored = Entry::file("b.txt", "stored bytes");
    stored.deflate = false;
    QVERIFY(TestZip::write(archive, { Entry::file("__MACOSX/._x.txt", "mac"), Entry::dir("a/"),
                                      Entry::file("a/.DS_Store", "ds"), Entry::file("a/OFD_1.TXT", "OFD\r\n"), link,
                                      Entry::file("../evil.txt", "evil"), stored }));

    const ZipArchive::Directory directory = ZipArchive::readDirectory(archive);
    QCOMPARE(int(directory.status), int(ZipArchive::Directory::Ok));
    // All seven entries are read, including the folder, the metadata entries, the link and the
    // unsafe name: readDirectory filters nothing, and filtering is left to isListed.
    QCOMPARE(directory.entries.size(), 7);
    // Files and entries of no type count for the road; folders and links do not.
    QCOMPARE(ZipArchive::countFileEntries(directory.entries), 5);

    QStringList listed;
    for (const ZipArchive::Entry &entry : directory.entries) {
        if (ZipArchive::isListed(entry.info))
            listed << entry.info.filePath;
    }
    // A hostile name is listed as it is; the extraction refuses it.
    QCOMPARE(listed, (QStringList{ "a/OFD_1.TXT", "../evil.txt", "b.txt" }));
    // Index 3 is a/OFD_1.TXT in the order written, since the directory keeps archive order.
    const QZipReader::FileInfo ofd = directory.entries.at(3).info;
    QCOMPARE(ofd.size, qint64(5));
    QCOMPARE(ofd.crc, ZipArchive::crc32("OFD\r\n"));
    // The time the fixture puts on each entry comes back through the listing; the extraction tests
    // expect the same time on the written files.
    QCOMPARE(ofd.lastModified, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)));
    QCOMPARE(directory.entries.at(1).info.filePath, QStringLiteral("a")); // folder, trailing "/" dropped
}

void TestZipArchive::directoryStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("entries");

    const int ok = ZipArchive::Directory::Ok;
    const int cannotOpen = ZipArchive::Directory::CannotOpen;
    const int cannotRead = ZipArchive::Directory::CannotRead;
    // Each row gives how the file is prepared, the status expected and the entry count. Every
    // failing kind reports zero entries, not the part it could read.
    QTest::newRow("valid") << "valid" << ok << 2;
    QTest::newRow("empty archive") << "empty" << ok << 0;
    QTest::newRow("missing file") << "missing" << cannotOpen << 0;
    // A folder with the archive's name cannot be opened as a file, so it gives CannotOpen like a
    // missing path, not CannotRead.
    QTest::newRow("folder named .zip") << "folder" << cannotOpen << 0;
    QTest::newRow("not a zip") << "text" << cannotRead << 0;
    QTest::newRow("zero bytes") << "zero" << cannotRead << 0;
    QTest::newRow("directory cut short") << "cut" << cannotRead << 0;
    QTest::newRow("more entries claimed than present") << "claims" << cannotRead << 0;
    // Leading bytes shift every offset the end record points to; the expected status is
    // CannotRead, so such a prefix is not searched past.
    QTest::newRow("bytes before the archive") << "prefix" << cannotRead << 0;
    // The directory places an entry's data beyond the end of the file: Qt's reader
    // would read past its buffer.
    QTest::newRow("packed size past the end") << "packed past end" << cannotRead << 0;
    // 0xFFFFFF00 taken as a signed 32-bit int is negative.
    QTest::newRow("packed size above the int range") << "packed negative" << cannotRead << 0;
    QTest::newRow("local header past the end") << "local past end" << cannotRead << 0;
    QTest::newRow("local name longer than the file") << "local name" << cannotRead << 0;
    QTest::newRow("local header damaged, its lengths too long") << "local damaged" << cannotRead << 0;
}

void TestZipArchive::directoryStatus()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(int, entries);

    // Built in memory so each kind can patch bytes before writing. Both names are five bytes long,
    // which the offset arithmetic below relies on.
    const QByteArray valid = TestZip::build({ Entry::file("a.txt", "aaaa"), Entry::file("b.txt", "bbbb") });
    if (kind == "valid") {
        QVERIFY(TestZip::write(archive, valid));
    } else if (kind == "empty") {
        QVERIFY(TestZip::write(archive, TestZip::build({})));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(archive));
    } else if (kind == "text") {
        QVERIFY(TestZip::write(archive, QByteArray("OFDCFDAT\r\n22\r\n").repeated(20)));
    } else if (kind == "zero") {
        QVERIFY(TestZip::write(archive, QByteArray()));
    } else if (kind == "cut") {
        // The end record survives, but the directory it points to is gone.
        QByteArray cut = valid;
        // With no archive comment, the end-of-central-directory record is the last 22 bytes.
        // Removing the 30 bytes before it cuts into the second 51-byte directory record, while the
        // end record still gives the old start and size.
        cut.remove(valid.size() - 22 - 30, 30);
        QVERIFY(TestZip::write(archive, cut));
    } else if (kind == "claims") {
        QByteArray claims = valid;
        // Offsets 8 and 10 of the end record hold the entry counts on this disk and in total;
        // setting the low byte of both from 2 to 3 claims an entry the directory does not hold.
        claims[claims.size() - 22 + 8] = 3;
        claims[claims.size() - 22 + 10] = 3;
        QVERIFY(TestZip::write(archive, claims));
    } else if (kind == "prefix") {
        QVERIFY(TestZip::write(archive, QByteArray("#!/bin/sh\nexit 0\n") + valid));
    } else if (kind != "missing") {
        // Damage to the second entry's directory record or local header.
        QByteArray damaged = valid;
        // Reads a little-endian 32-bit value, the byte order ZIP uses for its fields.
        const auto at32 = [&damaged](int pos) {
            const auto *u = reinterpret_cast<const uchar *>(damaged.constData()) + pos;
            return int(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
        };
        // Writes v little-endian into the four bytes starting at pos, overwriting them in place.
        const auto put32 = [&damaged](int pos, quint32 v) {
            for (int i = 0; i < 4; ++i)
                damaged[pos + i] = char((v >> (8 * i)) & 0xff);
        };
        // Offset 16 of the end record is where the central directory starts. The first record is
        // 46 fixed bytes plus the five-byte name "a.txt", so second is the start of the record for
        // b.txt.
        const int second = at32(damaged.size() - 22 + 16) + 46 + 5; // directory start + first record
        // Offset 42 of a directory record holds the offset of that entry's local header.
        const int secondLocal = at32(second + 42);
        // second + 20 is the compressed size, so the file size places the data end past the end of
        // the file. Offset 42 moved to size - 10 leaves no room for the 30-byte local header. Byte
        // 27 of a local header is the high byte of the name length, so 0x7f makes it at least
        // 0x7f00 = 32512 bytes. Thirty bytes of 0xC3 overwrite the signature and all lengths.
        if (kind == "packed past end")
            put32(second + 20, quint32(damaged.size()));
        else if (kind == "packed negative")
            put32(second + 20, 0xFFFFFF00u);
        else if (kind == "local past end")
            put32(second + 42, quint32(damaged.size()) - 10);
        else if (kind == "local name")
            damaged[secondLocal + 27] = char(0x7f);
        else if (kind == "local damaged")
            damaged.replace(secondLocal, 30, QByteArray(30, char(0xC3)));
        QVERIFY(TestZip::write(archive, damaged));
    }

    // Read with the default codec. Status and count are compared as plain ints against the row
    // values.
    const ZipArchive::Directory directory = ZipArchive::readDirectory(archive);
    QCOMPARE(int(directory.status), status);
    QCOMPARE(directory.entries.size(), entries);
}

void TestZipArchive::entryNames_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("utf8Flag");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("undecodable");

    // GB18030 covers GBK, so it produces the GBK bytes of the Chinese name used as stored data in
    // the rows below.
    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    const QString chinese = QStringLiteral("数据/净值文件.txt");
    const QByteArray gbkName = gbk->fromUnicode(chinese);
    // Each row: stored bytes, whether the UTF-8 flag is set, the codec chosen for listing, the
    // name expected and whether some byte failed to decode.
    QTest::newRow("GBK name read as GB18030") << gbkName << false << "GB18030" << chinese << false;
    // Invalid UTF-8 decodes to replacement characters; the expected text is QString::fromUtf8 of
    // the same bytes, so the row need not spell them out.
    QTest::newRow("GBK name read as UTF-8 is garbled") << gbkName << false << "UTF-8"
                                                       << QString::fromUtf8(gbkName) << true;
    // The system codec is UTF-8 in this run, so it garbles GBK exactly as UTF-8 does.
    QTest::newRow("GBK name read with the system codec") << gbkName << false << "System"
                                                         << QString::fromUtf8(gbkName) << true;
    // With the flag set, the chosen codec is ignored and the bytes are read as UTF-8.
    QTest::newRow("UTF-8 flag wins over GB18030") << chinese.toUtf8() << true << "GB18030" << chinese << false;
    QTest::newRow("UTF-8 name without flag, system codec") << chinese.toUtf8() << false << "System" << chinese
                                                           << false;
    // The flag is followed even when the bytes are not UTF-8: the name is garbled and marked
    // undecodable instead of being read with the chosen codec.
    QTest::newRow("flagged UTF-8 that is not") << gbkName << true << "GB18030" << QString::fromUtf8(gbkName)
                                               << true;
    // A byte-order mark in front is part of the name.
    QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "a.txt") << true << "GB18030"
                                          << QStringLiteral("\uFEFF\uFEFFa.txt") << false;
    // A U+FFFD that the name holds as its own bytes is no byte that failed to decode.
    QTest::newRow("U+FFFD of its own") << QStringLiteral("a\uFFFD.txt").toUtf8() << false << "UTF-8"
                                       << QStringLiteral("a\uFFFD.txt") << false;
}

void TestZipArchive::entryNames()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, utf8Flag);
    QFETCH(QString, codec);
    QFETCH(QString, listed);

    // Entry::file takes raw bytes here, so names that are not valid UTF-8 can be stored as they
    // are.
    Entry entry = Entry::file(raw, "content");
    entry.utf8Flag = utf8Flag;
    QVERIFY(TestZip::write(archive, { entry }));
    // codecForName turns the row's codec string, including "System", into the codec the listing
    // uses.
    const ZipArchive::Directory directory = ZipArchive::readDirectory(archive, ZipArchive::codecForName(codec));
    QCOMPARE(directory.entries.size(), 1);
    QCOMPARE(directory.entries.at(0).info.filePath, listed);
    // QTEST fetches the undecodable column itself and compares it, with no local variable.
    QTEST(directory.entries.at(0).nameUndecodable, "undecodable");
    // The job's lookup name is always the one of the system codec (UTF-8 here).
    QCOMPARE(directory.entries.at(0).systemName, QString::fromUtf8(raw));
    // Listing with another codec leaves the process's codec alone.
    QCOMPARE(QTextCodec::codecForLocale()->mibEnum(), 106);
}

void TestZipArchive::safeRelativePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relative");

    // An empty result means refused: a ".." part anywhere, even one that stays inside, a name with
    // nothing left, or an embedded NUL.
    QTest::newRow("plain") << "a/OFD_1.TXT" << "a/OFD_1.TXT";
    QTest::newRow("dot parts") << "./a/./b.txt" << "a/b.txt";
    QTest::newRow("double slash") << "a//b.txt" << "a/b.txt";
    // Leading slashes, "." parts, doubled slashes and drive letters are stripped, so absolute
    // names land inside the folder instead of being refused.
    QTest::newRow("absolute") << "/etc/x.txt" << "etc/x.txt";
    QTest::newRow("drive letter") << "C:\\data\\x.txt" << "data/x.txt";
    QTest::newRow("drive letter, forward slash") << "d:/x.txt" << "x.txt";
    QTest::newRow("backslashes") << "dir\\x.txt" << "dir/x.txt";
    // Only a part that is exactly ".." is a parent; "..." and names that merely contain dots are
    // ordinary names.
    QTest::newRow("three dots is a name") << "a/.../x" << "a/.../x";
    QTest::newRow("dots inside a name") << "a/..x/y..txt" << "a/..x/y..txt";
    QTest::newRow("parent") << "../x.txt" << "";
    QTest::newRow("parent in the middle") << "a/../../x.txt" << "";
    QTest::newRow("parent that stays inside is refused too") << "a/../x.txt" << "";
    QTest::newRow("parent with backslashes") << "..\\..\\x.txt" << "";
    QTest::newRow("absolute parent") << "/../x.txt" << "";
    QTest::newRow("nothing left") << "/./" << "";
    QTest::newRow("empty") << "" << "";
    // A name holding a NUL character is refused as a whole rather than cut short at it.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << "";
}

void TestZipArchive::safeRelativePath()
{
    QFETCH(QString, name);
    QFETCH(QString, relative);
    QCOMPARE(ZipArchive::safeRelativePath(name), relative);
    // targetPath gives a null QString for a refused name, so a caller must check it before
    // writing; otherwise it is the folder followed by the safe path, e.g. "/x/" + "etc/x.txt".
    QCOMPARE(ZipArchive::targetPath("/x/", name), relative.isEmpty() ? QString() : "/x/" + relative);
}

void TestZipArchive::extractionFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    // Files go into a fixed subfolder of the archive's folder, then into a folder named after the
    // base, and the result ends in a slash.
    QTest::newRow("plain") << "/data/in" << "OFD_98_001" << "/data/in/Tavrello自动解压/OFD_98_001/";
    // A trailing slash on the folder is not doubled.
    QTest::newRow("folder with slash") << "/data/in/" << "a" << "/data/in/Tavrello自动解压/a/";
    QTest::newRow("root folder") << "/" << "a" << "/Tavrello自动解压/a/";
    // A base that is empty, "." or "..", or that holds a separator of either kind, is replaced by
    // one fixed fallback name, so the base cannot climb out of the subfolder or split into several
    // levels.
    QTest::newRow("empty base") << "/d" << "" << "/d/Tavrello自动解压/未知文件名/";
    QTest::newRow("dot dot base") << "/d" << ".." << "/d/Tavrello自动解压/未知文件名/";
    QTest::newRow("dot base") << "/d" << "." << "/d/Tavrello自动解压/未知文件名/";
    QTest::newRow("base with slash") << "/d" << "../x" << "/d/Tavrello自动解压/未知文件名/";
    QTest::newRow("base with backslash") << "/d" << "..\\x" << "/d/Tavrello自动解压/未知文件名/";
}

void TestZipArchive::extractionFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(ZipArchive::extractionFolder(folder, base), expected);
}

void TestZipArchive::extractChosenEntry_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("content");

    const QByteArray ofd = QByteArray("OFDCFDAT\r\n22\r\n").repeated(50);
    // Metadata entries sit around the chosen one; only the chosen entry may be written when all is
    // not set.
    const QList<Entry> tree{ Entry::file("__MACOSX/a/._OFD_1.TXT", "mac"), Entry::file("a/.DS_Store", "ds"),
                             Entry::file("a/OFD_1.TXT", ofd), Entry::file("b.txt", "other") };
    QTest::newRow("deflated entry in a folder") << tree << "System" << "a/OFD_1.TXT" << "a/OFD_1.TXT" << ofd;

    Entry stored = Entry::file("s.txt", "stored");
    stored.deflate = false;
    QTest::newRow("stored entry") << QList<Entry>{ stored } << "System" << "s.txt" << "s.txt"
                                  << QByteArray("stored");
    // An empty entry still produces a file, of zero bytes.
    QTest::newRow("empty entry") << QList<Entry>{ Entry::file("e.txt", "") } << "System" << "e.txt" << "e.txt"
                                 << QByteArray();

    const QString chinese = QStringLiteral("净值/文件.txt");
    const QByteArray gbk = QTextCodec::codecForName("GB18030")->fromUnicode(chinese);
    // The entry is chosen by its decoded name and written under that decoded name.
    QTest::newRow("GBK name listed as GB18030") << QList<Entry>{ Entry::file(gbk, "gbk") } << "GB18030" << chinese
                                                << chinese << QByteArray("gbk");
    // Qt's reader drops a leading "./" from the names it lists, so a look-up by the
    // listed name would miss; the raw name finds the entry.
    QTest::newRow("leading ./") << QList<Entry>{ Entry::file("./a/x.txt", "dot") } << "System" << "./a/x.txt"
                                << "a/x.txt" << QByteArray("dot");
    // Absolute and drive-letter names are written below the folder, as safeRelativePath maps them.
    QTest::newRow("absolute name stays inside") << QList<Entry>{ Entry::file("/abs/x.txt", "abs") } << "System"
                                                << "/abs/x.txt" << "abs/x.txt" << QByteArray("abs");
    QTest::newRow("windows separators") << QList<Entry>{ Entry::file("C:\\dir\\x.txt", "win") } << "System"
                                        << "C:\\dir\\x.txt" << "dir/x.txt" << QByteArray("win");
}

void TestZipArchive::extractChosenEntry()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, codec);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QByteArray, content);

    QVERIFY(TestZip::write(archive, entries));
    const ZipArchive::ExtractRequest request =
        requestFor(archive, extractDir, chosen, false, ZipArchive::codecForName(codec));
    RecordingProgress progress;
    // Non-empty to start with, to show that extract clears the error on success.
    QString error = "unchanged";
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Success);
    QCOMPARE(error, QString());
    // One step per written entry: a single chosen entry yields the one step 1.
    QCOMPARE(progress.steps, QList<qint64>{ 1 });
    // Listing the whole temporary folder shows nothing was written beside the archive or anywhere
    // outside the extraction folder.
    QCOMPARE(filesBelow(temp->path()), (QStringList{ "Tavrello自动解压/data/" + written, "data.zip" }));
    const QString target = extractDir + written;
    // targetPath, given the name as the archive lists it, agrees with where extract wrote.
    QCOMPARE(ZipArchive::targetPath(extractDir, chosen), target);
    QCOMPARE(readAll(target), content);
    // The entry's stored modification time is applied to the written file.
    QCOMPARE(QFileInfo(target).lastModified(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)));

    // A later extraction of the same archive overwrites the file.
    TestZip::write(target, QByteArray("edited"));
    // A null progress is accepted. With keepChangedFiles not set, the edited file is replaced by
    // the entry's bytes.
    QCOMPARE(ZipArchive::extract(request, nullptr, &error), TaskResult::Success);
    QCOMPARE(readAll(target), content);
}

void TestZipArchive::extractAllSkipsUnsafeNames()
{
    QVERIFY(TestZip::write(archive, { Entry::file("__MACOSX/._x", "mac"), Entry::file("a/OFD_1.TXT", "ofd"),
                                      Entry::file("../evil.txt", "evil"), Entry::file("a/../../evil2.txt", "evil"),
                                      Entry::file("/abs/y.txt", "abs"), Entry::file("b.txt", "b") }));
    const ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "a/OFD_1.TXT", true);
    // Five are listed, since only the __MACOSX entry is dropped; the two parent names stay in the
    // request and are left to extract.
    QCOMPARE(request.entries.size(), 5);
    RecordingProgress progress;
    QString error;
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Success);
    // Only written files count: three safe entries give steps 1, 2, 3. Because the chosen entry is
    // safe, the unsafe ones are skipped with no error, unlike unsafeChosenEntryIsRefused.
    QCOMPARE(progress.steps, (QList<qint64>{ 1, 2, 3 }));
    // Nothing lands outside the extraction folder, not even beside the archive.
    QCOMPARE(filesBelow(temp->path()),
             (QStringList{ "Tavrello自动解压/data/a/OFD_1.TXT", "Tavrello自动解压/data/abs/y.txt",
                           "Tavrello自动解压/data/b.txt", "data.zip" }));
    QCOMPARE(readAll(extractDir + "b.txt"), QByteArray("b"));
}

void TestZipArchive::entriesShownAlike_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QStringList>("files"); // where each entry goes, below the extraction folder

    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    // Two different GBK folder names, which UTF-8 decoding turns into the same garbled text.
    const QList<Entry> gbkFolders{ Entry::file(gbk->fromUnicode(QStringLiteral("中文/a.txt")), "first"),
                                   Entry::file(gbk->fromUnicode(QStringLiteral("文中/a.txt")), "second") };
    // Read as UTF-8 both show "\uFFFD\uFFFD\uFFFD\uFFFD/a.txt".
    const QString garbled = QString(4, QChar::ReplacementCharacter);
    // Under the system codec both entries come to one path, so the second takes a(2).txt; read as
    // GB18030 they stay apart.
    QTest::newRow("GBK folders, system codec") << gbkFolders << "System"
                                               << QStringList{ garbled + "/a.txt", garbled + "/a(2).txt" };
    QTest::newRow("GBK folders, GB18030") << gbkFolders << "GB18030"
                                          << QStringList{ "中文/a.txt", "文中/a.txt" };
    // Three spellings that safeRelativePath maps to a/x.txt are numbered in archive order.
    QTest::newRow("written alike") << QList<Entry>{ Entry::file("a/x.txt", "first"), Entry::file("./a/x.txt", "second"),
                                                    Entry::file("a\\x.txt", "third") }
                                   << "System" << QStringList{ "a/x.txt", "a/x(2).txt", "a/x(3).txt" };
    // A numbered name never takes the name of another entry.
    QTest::newRow("the same name twice, and its numbered name")
        << QList<Entry>{ Entry::file("x.txt", "first"), Entry::file("x.txt", "second"), Entry::file("x(2).txt", "third") }
        << "System" << QStringList{ "x.txt", "x(3).txt", "x(2).txt" };
    // A file where another entry needs a folder.
    QTest::newRow("file and folder of one name") << QList<Entry>{ Entry::file("a", "first"), Entry::file("a/x", "second"),
                                                                  Entry::file(".cfg", "third"),
                                                                  Entry::file(".cfg/y", "fourth") }
                                                 << "System" << QStringList{ "a(2)", "a/x", ".cfg(2)", ".cfg/y" };
}

void TestZipArchive::entriesShownAlike()
{
    // Entries are told apart by their stored names: each has a file of its own, and
    // the chosen one is the one written.
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, codec);
    QFETCH(QStringList, files);
    QVERIFY(TestZip::write(archive, entries));
    // An empty chosen name leaves chosen at -1; the loop below sets it for each run.
    ZipArchive::ExtractRequest request = requestFor(archive, extractDir, QString(), false, ZipArchive::codecForName(codec));
    QCOMPARE(request.entries.size(), entries.size());
    // extractedNames gives, for each entry of the request in order, the path it is written to
    // below the folder.
    QCOMPARE(ZipArchive::extractedNames(request.entries), files);

    QString error;
    // Each entry alone, in reverse order, after wiping the folder: the chosen one takes its
    // numbered name even when the entries that caused the numbering are not written.
    for (int chosen = entries.size() - 1; chosen >= 0; --chosen) {
        QDir(extractDir).removeRecursively();
        request.chosen = chosen;
        QVERIFY2(ZipArchive::extract(request, nullptr, &error) == TaskResult::Success, qPrintable(error));
        QCOMPARE(filesBelow(extractDir), QStringList{ files.at(chosen) });
        QCOMPARE(readAll(extractDir + files.at(chosen)), entries.at(chosen).data);
    }
    // Then all together: every entry lands at its own name with its own bytes, and none overwrites
    // another.
    request.extractAll = true;
    QVERIFY2(ZipArchive::extract(request, nullptr, &error) == TaskResult::Success, qPrintable(error));
    QStringList sorted = files;
    sorted.sort();
    QCOMPARE(filesBelow(extractDir), sorted);
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(readAll(extractDir + files.at(i)), entries.at(i).data);
}

namespace {
// The rule of the extracted names, written out plainly: each entry in archive
// order takes its safe path; one whose path an entry before it took, or that
// another entry needs as a folder, takes the first numbered name "x(n).txt"
// (n = 2, 3, ...) that no entry is written as, no folder needs and no entry
// before it took.
QStringList extractedNamesByTheRule(const QList<QZipReader::FileInfo> &entries)
{
    // First pass: each entry's safe path, the set of paths written and every ancestor folder those
    // paths need.
    QStringList paths;
    QSet<QString> written;
    QSet<QString> folders;
    for (const QZipReader::FileInfo &info : entries) {
        const QString path = ZipArchive::safeRelativePath(info.filePath);
        paths << path;
        // A refused name keeps an empty slot, so the names still line up with the entries, but it
        // reserves nothing.
        if (path.isEmpty())
            continue;
        written << path;
        const QStringList parts = path.split(QLatin1Char('/'));
        // For a/b/c.d this adds the folders a and a/b.
        for (int i = 1; i < parts.size(); ++i)
            folders << QStringList(parts.mid(0, i)).join(QLatin1Char('/'));
    }
    QStringList names;
    QSet<QString> taken;
    for (const QString &path : paths) {
        QString name = path;
        // An empty path stays empty; a path is numbered only if an earlier entry took it or some
        // entry needs it as a folder.
        if (!path.isEmpty() && (taken.contains(path) || folders.contains(path))) {
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            const int dot = path.lastIndexOf(QLatin1Char('.'));
            for (int n = 2;; ++n) {
                const QString tag = QStringLiteral("(%1)").arg(n);
                // The tag goes before the last dot only when that dot lies in the last part and is
                // not its first character: a/b/c.d gives a/b/c(2).d, .cfg gives .cfg(2), x gives
                // x(2).
                name = dot > slash + 1 ? path.left(dot) + tag + path.mid(dot) : path + tag;
                // Checking written as well as taken keeps a later entry's own name free: for
                // x.txt, x.txt, x(2).txt the second becomes x(3).txt and the third keeps x(2).txt.
                if (!written.contains(name) && !taken.contains(name) && !folders.contains(name))
                    break;
            }
        }
        names << name;
        taken << name;
    }
    return names;
}
} // namespace

void TestZipArchive::extractedNamesFollowOneRule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kinds"); // how many of the names below are drawn from
    QTest::addColumn<quint32>("seed");
    // kinds says how many names from the start of the list are drawn: 1 gives only the garbled
    // name, 3 adds x.txt and ./x.txt. The fixed seeds make every run draw the same entries.
    QTest::newRow("few") << 12 << 21 << 1u;
    QTest::newRow("hundreds, many kinds") << 700 << 21 << 2u;
    QTest::newRow("thousands, many kinds") << 3000 << 21 << 3u;
    QTest::newRow("thousands, three kinds") << 2500 << 3 << 4u;
    QTest::newRow("thousands shown alike") << 1500 << 1 << 5u;
}

void TestZipArchive::extractedNamesFollowOneRule()
{
    // Entries shown alike, written alike, numbered names of other entries, files
    // where folders go, unsafe names: drawn at random, in any number.
    QFETCH(int, count);
    QFETCH(int, kinds);
    QFETCH(quint32, seed);
    const QString garbled = QString(4, QChar::ReplacementCharacter);
    // The list mixes the cases of entriesShownAlike: spellings of one path, numbered names that
    // collide with generated tags, files where folders go, a refused parent name, and names that
    // already carry tags, such as x.txt(2) and x(2)(2).txt.
    const QStringList names{garbled + ".txt", "x.txt", "./x.txt", "x(2).txt", "x(3).txt", "x", "x(2)", "a",
                            "a/x", "a\\x", "a/x(2)", "a/b", "a/b/c.d", ".cfg", ".cfg/y", "../evil.txt",
                            "d/" + garbled + ".txt", "d/" + garbled + "(2).txt", "x.txt(2)", "x(2)(2).txt",
                            "a(2)"};
    // Seeded per row; the three rounds draw different lists from the one generator.
    QRandomGenerator random(seed);
    for (int round = 0; round < 3; ++round) {
        QList<QZipReader::FileInfo> entries;
        for (int i = 0; i < count; ++i) {
            QZipReader::FileInfo info;
            // bounded returns 0 to kinds - 1, so only the first kinds names are used.
            info.filePath = names.at(int(random.bounded(quint32(kinds))));
            info.isFile = true;
            entries << info;
        }
        const QStringList got = ZipArchive::extractedNames(entries);
        // The plain restatement of the rule must agree with extractedNames entry by entry.
        QCOMPARE(got, extractedNamesByTheRule(entries));
        // Every safe entry has a file of its own.
        QStringList safe = got;
        safe.removeAll(QString());
        // No two safe names coincide: the set is as large as the list.
        QCOMPARE(QSet<QString>(safe.cbegin(), safe.cend()).size(), safe.size());
    }
}

void TestZipArchive::linksAreNeverFollowed_data()
{
    QTest::addColumn<QString>("link");   // below the extraction folder ("" the folder itself)
    QTest::addColumn<QString>("target"); // below the folder "outside"
    QTest::addColumn<bool>("keepChanged");
    QTest::addColumn<bool>("all");

    for (bool keepChanged : { false, true }) {
        // Replacing the files (是 to the question) or comparing them first.
        const QByteArray road = keepChanged ? ", compared" : ", replaced";
        // With keepChanged, extract reads the existing file to compare it, so these rows cover a
        // read through a link as well as a write.
        QTest::newRow("link to a file" + road) << "a/x.txt" << "victim.txt" << keepChanged << false;
        // The link points to a file that does not exist; following it would create new.txt
        // outside.
        QTest::newRow("dangling link" + road) << "a/x.txt" << "new.txt" << keepChanged << false;
        // The link stands at b.txt, which is reached only when all entries are extracted.
        QTest::newRow("link to a file, another entry" + road) << "b.txt" << "victim.txt" << keepChanged << true;
    }
    // The folder a is a link to outside/, so following it would write outside/x.txt.
    QTest::newRow("linked sub-folder") << "a" << "" << false << false;
    QTest::newRow("linked sub-folder, compared") << "a" << "" << true << true;
    // A sub-folder link to a path that does not exist; following it would create outside/gone.
    QTest::newRow("dangling sub-folder link") << "a" << "gone" << false << false;
    // The extraction folder itself is a link to outside/, so a/x.txt would land on
    // outside/a/x.txt.
    QTest::newRow("linked extraction folder") << "" << "" << false << true;
    QTest::newRow("linked extraction folder, compared") << "" << "" << true << true;
}

void TestZipArchive::linksAreNeverFollowed()
{
    // A link standing in the extraction folder never leads a write, nor a read,
    // outside it: the link itself is replaced.
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, keepChanged);
    QFETCH(bool, all);
    const QString outside = temp->filePath("outside/");
    QVERIFY(QDir().mkpath(outside + "a"));
    QVERIFY(TestZip::write(outside + "victim.txt", QByteArray("victim")));
    QVERIFY(TestZip::write(outside + "a/x.txt", QByteArray("mine")));
    // outside/a/x.txt is what a linked extraction folder reaches, and outside/x.txt what a linked
    // folder a reaches.
    QVERIFY(TestZip::write(outside + "x.txt", QByteArray("mine")));
    const QDateTime earlier(QDate(2020, 1, 2), QTime(3, 4, 5));
    // An old time on each file, so even a touch without a change in content shows.
    for (const QString &file : { "victim.txt", "a/x.txt", "x.txt" })
        QVERIFY(Utils::UpdateFileTime(outside + file, earlier));
    const QStringList outsideBefore = filesBelow(outside);

    QVERIFY(TestZip::write(archive, { Entry::file("a/x.txt", "entry"), Entry::file("b.txt", "bee") }));
    QString linkPath = extractDir + link;
    // Trailing slashes are dropped so the link is made at the path itself, not inside a folder of
    // that name.
    while (linkPath.endsWith('/'))
        linkPath.chop(1);
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
    // QFile::link makes a symbolic link at linkPath pointing to the outside path.
    QVERIFY(QFile::link(outside + target, linkPath));
    ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "a/x.txt", all);
    request.keepChangedFiles = keepChanged;

    QString error;
    // A stale value, to show that extract clears the list.
    QStringList kept{ "stale" };
    QVERIFY2(ZipArchive::extract(request, nullptr, &error, &kept) == TaskResult::Success, qPrintable(error));
    // Even when comparing, a link is not a changed file to keep: nothing is reported and the link
    // is replaced.
    QCOMPARE(kept, QStringList());
    // Nothing outside was written, made or touched.
    QCOMPARE(filesBelow(outside), outsideBefore);
    QCOMPARE(readAll(outside + "victim.txt"), QByteArray("victim"));
    QCOMPARE(readAll(outside + "a/x.txt"), QByteArray("mine"));
    QCOMPARE(readAll(outside + "x.txt"), QByteArray("mine"));
    QCOMPARE(QFileInfo(outside + "victim.txt").lastModified(), earlier);
    // The link gave way to what the archive holds.
    QVERIFY(!QFileInfo(linkPath).isSymLink());
    QVERIFY(!QFileInfo(extractDir + "a").isSymLink());
    QVERIFY(!QFileInfo(extractDir + "a/x.txt").isSymLink());
    QCOMPARE(readAll(extractDir + "a/x.txt"), QByteArray("entry"));
    QCOMPARE(QFileInfo(extractDir + "a/x.txt").lastModified(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)));
    QCOMPARE(filesBelow(extractDir), all ? (QStringList{ "a/x.txt", "b.txt" }) : QStringList{ "a/x.txt" });
}

void TestZipArchive::filesWhereFoldersGoAreKept_data()
{
    QTest::addColumn<QString>("at");   // below the extraction folder ("" the folder itself)
    QTest::addColumn<QString>("kind"); // what stands there: "file", "pipe" or "link"
    QTest::addColumn<bool>("keepChanged");

    // Where the obstacle stands: a and a/b are folders that a/b/x.txt needs, and "" is the
    // extraction folder itself.
    const QList<QPair<QByteArray, QString>> places{ { "entry's folder", "a" },
                                                    { "deeper folder", "a/b" },
                                                    { "archive's folder", "" } };
    for (const auto &place : places) {
        for (bool keepChanged : { false, true }) {
            const QByteArray road = keepChanged ? ", compared" : ", replaced";
            QTest::newRow("file at the " + place.first + road) << place.second << "file" << keepChanged;
        }
        // Pipes and links are only tried with comparing on.
        QTest::newRow("pipe at the " + place.first) << place.second << "pipe" << true;
        QTest::newRow("link at the " + place.first) << place.second << "link" << true;
    }
}

void TestZipArchive::filesWhereFoldersGoAreKept()
{
    // A file standing where the extraction needs a folder may be the user's work (a
    // file once extracted, edited and saved, where a newer archive of the same name
    // has a folder): it is kept and the extraction says why it cannot go on. Only a
    // link there gives way, the link itself.
    QFETCH(QString, at);
    QFETCH(QString, kind);
    QFETCH(bool, keepChanged);
    const QString outside = temp->filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    // c.txt is a second entry; the checks below show it is not written once the first entry is
    // stopped by the obstacle.
    QVERIFY(TestZip::write(archive, { Entry::file("a/b/x.txt", "entry"), Entry::file("c.txt", "sea") }));
    QString path = extractDir + at;
    while (path.endsWith('/'))
        path.chop(1);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QDateTime earlier(QDate(2020, 1, 2), QTime(3, 4, 5));
    if (kind == "file") {
        QVERIFY(TestZip::write(path, QByteArray("my edits")));
        QVERIFY(Utils::UpdateFileTime(path, earlier));
    } else if (kind == "pipe") {
        // A FIFO where a folder is needed; it must be neither opened nor replaced.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else {
        // A link to an empty outside folder; it is replaced by a real folder and nothing lands
        // outside.
        QVERIFY(QFile::link(outside, path));
    }
    ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "a/b/x.txt", true);
    request.keepChangedFiles = keepChanged;

    QString error;
    const TaskResult result = ZipArchive::extract(request, nullptr, &error);
    if (kind == "link") {
        QVERIFY2(result == TaskResult::Success, qPrintable(error));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(extractDir + "a/b/x.txt"), QByteArray("entry"));
        QCOMPARE(filesBelow(outside), QStringList());
        return;
    }
    QCOMPARE(result, TaskResult::Error);
    // The message names the full path of the blocking file, without a trailing slash.
    QCOMPARE(error, QStringLiteral("解压目录中[%1]处已有同名文件,无法创建同名文件夹,请移走或改名该文件后重试...")
                        .arg(path));
    struct stat st;
    // lstat, not stat, so a link would show as itself; the file or pipe must still stand there.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    if (kind == "pipe") {
        QVERIFY(S_ISFIFO(st.st_mode));
        return;
    }
    QVERIFY(S_ISREG(st.st_mode));
    // The user's content and old time are untouched.
    QCOMPARE(readAll(path), QByteArray("my edits"));
    QCOMPARE(QFileInfo(path).lastModified(), earlier);
    // Nothing else was written beside it.
    if (!at.isEmpty())
        QCOMPARE(filesBelow(extractDir), QStringList{ at });
}

// Rows cover both packings for no file, equal bytes and a change deep in the file; a changed first
// byte, a shorter file and a longer file are tried deflated only.
void TestZipArchive::changedFilesAreKept_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::addColumn<QString>("existing"); // what stands at the chosen entry's target
    QTest::addColumn<bool>("kept");

    for (bool deflate : {true, false}) {
        const char *packing = deflate ? "deflated, " : "stored, ";
        QTest::newRow(QByteArray(packing).append("no file").constData()) << deflate << "none" << false;
        QTest::newRow(QByteArray(packing).append("same bytes").constData()) << deflate << "same" << false;
        QTest::newRow(QByteArray(packing).append("one byte changed late").constData()) << deflate << "late" << true;
    }
    QTest::newRow("one byte changed first") << true << "first" << true;
    QTest::newRow("shorter") << true << "shorter" << true;
    QTest::newRow("longer") << true << "longer" << true;
}

void TestZipArchive::changedFilesAreKept()
{
    // A file extracted before may have been edited and saved since: with
    // keepChangedFiles it is never replaced when it differs from its entry.
    QFETCH(bool, deflate);
    QFETCH(QString, existing);
    QFETCH(bool, kept);

    // Larger than one chunk, so a late difference is found after the first one.
    QByteArray data(700 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char('a' + (quint32(i) * 7919u >> 7) % 26);
    Entry big = Entry::file("a/big.txt", data);
    big.deflate = deflate;
    QVERIFY(TestZip::write(archive, { big, Entry::file("b.txt", "bee"), Entry::file("c.txt", "sea") }));
    ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "a/big.txt", true);
    request.keepChangedFiles = true;

    QByteArray before = data;
    // The existing file differs at byte 614400 (600 KiB), at the first byte, by a missing last
    // byte or by an extra newline.
    if (existing == "late")
        before[600 * 1024] = '!';
    else if (existing == "first")
        before[0] = '!';
    else if (existing == "shorter")
        before.chop(1);
    else if (existing == "longer")
        before += '\n';
    const QString target = extractDir + "a/big.txt";
    const QDateTime earlier(QDate(2020, 1, 2), QTime(3, 4, 5));
    QVERIFY(QDir().mkpath(extractDir + "a"));
    if (existing != "none") {
        QVERIFY(TestZip::write(target, before));
        // An old time on the existing file, so whether it was replaced also shows in its time.
        Utils::UpdateFileTime(target, earlier);
    }
    // Beside it, an edited file of the same size as its entry, and an untouched one.
    QVERIFY(TestZip::write(extractDir + "b.txt", QByteArray("BEE")));
    // Identical to its entry, so it is rewritten and not reported as kept.
    QVERIFY(TestZip::write(extractDir + "c.txt", QByteArray("sea")));

    RecordingProgress progress;
    QString error = "unchanged";
    QStringList keptNames{ "stale" };
    QCOMPARE(ZipArchive::extract(request, &progress, &error, &keptNames), TaskResult::Success);
    QCOMPARE(error, QString());
    QCOMPARE(progress.steps, (QList<qint64>{ 1, 2, 3 }));
    // Kept files are reported by relative name in archive order; c.txt matched its entry and is
    // not listed.
    QCOMPARE(keptNames, kept ? (QStringList{ "a/big.txt", "b.txt" }) : QStringList{ "b.txt" });
    QCOMPARE(readAll(target), kept ? before : data);
    // A kept file keeps its own time; a replaced one gets the entry's time.
    QCOMPARE(QFileInfo(target).lastModified(), kept ? earlier : QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)));
    QCOMPARE(readAll(extractDir + "b.txt"), QByteArray("BEE"));
    QCOMPARE(readAll(extractDir + "c.txt"), QByteArray("sea"));
    QCOMPARE(filesBelow(extractDir), (QStringList{ "a/big.txt", "b.txt", "c.txt" }));

    // Told to replace them, the extraction writes every entry as it is in the archive.
    request.keepChangedFiles = false;
    // The list is cleared even though it held names from the run before.
    QCOMPARE(ZipArchive::extract(request, nullptr, &error, &keptNames), TaskResult::Success);
    QCOMPARE(keptNames, QStringList());
    QCOMPARE(readAll(target), data);
    QCOMPARE(readAll(extractDir + "b.txt"), QByteArray("bee"));
}

void TestZipArchive::unsafeChosenEntryIsRefused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil.txt");
    QTest::newRow("parent in the middle") << QByteArray("a/../../evil.txt");
    QTest::newRow("parent with backslashes") << QByteArray("..\\evil.txt");
}

void TestZipArchive::unsafeChosenEntryIsRefused()
{
    QFETCH(QByteArray, name);
    QVERIFY(TestZip::write(archive, { Entry::file(name, "evil"), Entry::file("ok.txt", "ok") }));
    QString error;
    // An unsafe chosen entry is an error even with all set, while extractAllSkipsUnsafeNames shows
    // unsafe entries that were not chosen being skipped.
    QCOMPARE(ZipArchive::extract(requestFor(archive, extractDir, QString::fromUtf8(name), true), nullptr, &error),
             TaskResult::Error);
    // The message quotes the name as it is stored, backslashes included.
    QCOMPARE(error, QStringLiteral("压缩包中的文件路径[%1]指向解压目录之外,为安全起见拒绝解压...")
                        .arg(QString::fromUtf8(name)));
    const QStringList files = filesBelow(temp->path());
    // No path under the temporary folder contains "evil", wherever the entry might have landed.
    QVERIFY2(!files.join(' ').contains("evil"), qPrintable(files.join(' ')));
}

void TestZipArchive::extractionFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // One message covers every way an entry's data cannot be read back, so the rows below differ
    // only in their cause.
    const QString unreadable = QStringLiteral("从压缩包中提取[x.txt]失败,可能是不支持的压缩算法(非Deflate算法)/"
                                              "文件不完整/加密压缩,请重试或者使用系统解压缩工具解压...");
    QTest::newRow("unsupported method") << "method" << unreadable;
    QTest::newRow("encrypted entry") << "encrypted" << unreadable;
    QTest::newRow("damaged data") << "crc" << unreadable;
    QTest::newRow("size claimed by the directory") << "size" << unreadable;
    // %archive is replaced with the archive path in the test.
    QTest::newRow("archive gone") << "gone" << "无法打开zip文件[%archive],请重试...";
    QTest::newRow("archive damaged since listing") << "damaged" << "无法打开zip文件[%archive],请重试...";
    // The given text, and why, as a failed save says it.
    const QString writeFailed =
        QStringLiteral("从压缩包中提取文件[x.txt]后写入失败,请重试或者检查是否有对路径[%dir]的读写权限...(%1)");
    // Every write failure uses one template with the reason in parentheses; %dir and %folder are
    // filled in the test.
    QTest::newRow("folder where the file goes") << "blocked" << writeFailed.arg("文件名处是一个同名文件夹");
    // Only a regular file is replaced.
    QTest::newRow("pipe where the file goes") << "pipe" << writeFailed.arg("文件名处是一个管道文件,不是普通文件");
    // A folder that takes no new file is named, as every write names it.
    QTest::newRow("folder the user may not write")
        << "readonly" << writeFailed.arg("无权限在所在文件夹%folder中创建文件");
    QTest::newRow("file too large") << "limit" << writeFailed.arg("文件超过系统允许的大小");
    QTest::newRow("disk full") << "full" << writeFailed.arg("磁盘空间已满");
}

void TestZipArchive::extractionFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    // Larger than the small disk of "full".
    const QByteArray data = QByteArray("0123456789").repeated(kind == "full" ? 20000 : 100);
    Entry entry = Entry::file("x.txt", data);
    // A compression method other than stored and deflate, written into the entry's header; -1
    // keeps the usual method.
    entry.methodOverride = kind == "method" ? 12 : -1;
    entry.encryptedFlag = kind == "encrypted";
    entry.wrongCrc = kind == "crc";
    // The directory claims one byte more than the data holds.
    entry.claimedSize = kind == "size" ? data.size() + 1 : -1;
    QVERIFY(TestZip::write(archive, { entry }));
    const ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "x.txt", false);
    // The entry is listed despite the damage; the failure comes at extraction.
    QCOMPARE(request.entries.size(), 1);

    // An earlier extraction of the same name must survive a failed one.
    const QString target = extractDir + "x.txt";
    // An obstacle or an earlier file sits at the target before extracting.
    QVERIFY(QDir().mkpath(extractDir));
    if (kind == "blocked") {
        QVERIFY(QDir().mkpath(target + "/inside"));
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        QVERIFY(TestZip::write(target, QByteArray("earlier")));
    }
    // Removed or overwritten after the request was built, so only extract sees the change.
    if (kind == "gone")
        QVERIFY(QFile::remove(archive));
    if (kind == "damaged")
        QVERIFY(TestZip::write(archive, QByteArray("no longer a zip")));

    RecordingProgress progress;
    QString error;
    // %folder is the extraction folder without its trailing slash.
    message.replace("%archive", archive).replace("%dir", extractDir).replace("%folder", extractDir.left(extractDir.size() - 1));
    // What is left where the file goes: the earlier extraction, and no temporary file.
    auto left = [&]() {
        return QDir(extractDir).entryList(QDir::Files | QDir::Hidden) + QStringList(QString::fromLatin1(readAll(target)));
    };
    QStringList leftAfter;
    if (kind == "full") {
        // A small disk mounted where the files go, in a child process.
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::SmallDisk, extractDir, [&](QString *text) {
            if (!TestZip::write(target, QByteArray("earlier")))
                return 99;
            const TaskResult result = ZipArchive::extract(request, &progress, &error);
            *text = error + QLatin1Char('\n') + left().join(QLatin1Char('|'));
            return int(result);
        });
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        QCOMPARE(TaskResult(child.code), TaskResult::Error);
        error = child.text.section(QLatin1Char('\n'), 0, 0);
        leftAfter = child.text.section(QLatin1Char('\n'), 1).split(QLatin1Char('|'));
    } else if (kind == "readonly") {
        // Another user than root, to whom the folder is read-only.
        for (const QString &folder : {temp->path(), extractDir})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, extractDir, [&](QString *text) {
            const TaskResult result = ZipArchive::extract(request, &progress, &error);
            *text = error;
            return int(result);
        });
        if (!child.ran)
            QSKIP("no child process could run as another user here");
        QCOMPARE(TaskResult(child.code), TaskResult::Error);
        error = child.text;
        leftAfter = left();
    } else if (kind == "limit") {
        // Lowers the size limit on written files for as long as limit lives; the entry's 1,000
        // bytes pass it.
        FileSizeLimit limit(100);
        QVERIFY(limit.isActive());
        QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Error);
        leftAfter = left();
    } else {
        QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Error);
        // (A pipe is not read: it would wait for a writer.)
        if (kind != "pipe")
            leftAfter = left();
    }
    // Every failure leaves progress without a single step.
    QCOMPARE(error, message);
    QVERIFY(progress.steps.isEmpty());
    if (kind == "blocked") {
        // The blocking folder stays with its contents, and no temporary file is left beside it.
        QVERIFY(QFileInfo(target + "/inside").isDir());
        QCOMPARE(QDir(extractDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else if (kind == "pipe") {
        struct stat pipe;
        QVERIFY(::lstat(QFile::encodeName(target).constData(), &pipe) == 0 && S_ISFIFO(pipe.st_mode));
        // QDir::System is needed for the FIFO to be listed; it stands alone.
        QCOMPARE(QDir(extractDir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"x.txt"});
    } else {
        // The earlier file survives with its content, and nothing else is left.
        QCOMPARE(leftAfter, (QStringList{ "x.txt", "earlier" }));
    }
}

void TestZipArchive::stopLeavesWhatWasWritten_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QStringList>("written");
    // Points: poll before a, step 1, poll before b, step 2.
    QTest::newRow("before the first entry") << 0 << QStringList();
    QTest::newRow("after the first entry") << 1 << QStringList{ "a.txt" };
    QTest::newRow("before the second entry") << 2 << QStringList{ "a.txt" };
    QTest::newRow("after the last entry") << 3 << QStringList{ "a.txt", "b.txt" };
}

void TestZipArchive::stopLeavesWhatWasWritten()
{
    QFETCH(int, stopAfter);
    QFETCH(QStringList, written);
    QVERIFY(TestZip::write(archive, { Entry::file("a.txt", "a"), Entry::file("b.txt", "b") }));
    RecordingProgress progress;
    // stopAfter picks the progress call at which the stop is asked for, counted as the comment in
    // the _data slot lays out.
    progress.stopAfter = stopAfter;
    QString error = "unchanged";
    // Both entries are requested; the chosen one does not limit the run.
    QCOMPARE(ZipArchive::extract(requestFor(archive, extractDir, "b.txt", true), &progress, &error),
             TaskResult::Cancelled);
    // Cancelling sets no error text.
    QCOMPARE(error, QStringLiteral("unchanged"));
    // Files already written stay; nothing of an entry not yet written appears.
    QCOMPARE(filesBelow(extractDir), written);
}

void TestZipArchive::entriesThatLieAboutTheirSize_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::addColumn<int>("realSize");
    QTest::addColumn<qint64>("claimedSize");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("message");

    const qint64 mib = 1 << 20;
    const QString longer = QStringLiteral("压缩包中的文件[x.txt]解压后的大小超过了压缩包记录的1000字节,"
                                          "压缩包可能已损坏或被篡改,已停止解压...");
    // A few kilobytes on disk that inflate far beyond what the directory claims.
    QTest::newRow("deflated: claims 1,000 bytes, holds 64 MB") << true << 64 * 1024 * 1024 << qint64(1000)
                                                               << qint64(ZipArchive::MaxExtractSize) << longer;
    // Stored data is counted against the claim as well, without any inflation.
    QTest::newRow("stored: claims 1,000 bytes, holds 3 MB") << false << 3 * 1024 * 1024 << qint64(1000)
                                                            << qint64(ZipArchive::MaxExtractSize) << longer;
    // The real output is counted against the cap too, not only the claimed size.
    QTest::newRow("real output passes the cap") << true << 3 * 1024 * 1024 << mib << mib
                                                << QStringLiteral("压缩包中的文件[x.txt]解压后超过了1MB,已停止解压,"
                                                                  "请尝试使用外部解压工具解压后解析");
    // A claim of 2 MiB over the 1 MiB cap is refused from the claim alone, with a different
    // message.
    QTest::newRow("claimed size over the cap") << true << 1000 << 2 * mib << mib
                                               << QStringLiteral("暂不支持在工具中直接解压超过1GB的文件,"
                                                                 "请尝试使用外部解压工具解压后解析");
}

void TestZipArchive::entriesThatLieAboutTheirSize()
{
    QFETCH(bool, deflate);
    QFETCH(int, realSize);
    QFETCH(qint64, claimedSize);
    QFETCH(qint64, cap);
    QFETCH(QString, message);

    Entry entry = Entry::file("x.txt", QByteArray(realSize, '0'));
    entry.deflate = deflate;
    entry.claimedSize = claimedSize;
    QVERIFY(TestZip::write(archive, { entry }));
    // The archive is small on disk, so any large output comes from inflating the entry.
    QVERIFY(QFileInfo(archive).size() < 4 * 1024 * 1024);
    ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "x.txt", false);
    // A lower cap for this request only.
    request.maxEntrySize = cap;

    RecordingProgress progress;
    QString error;
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Error);
    QCOMPARE(error, message);
    QVERIFY(progress.steps.isEmpty());
    // Nothing of the entry is left, not even a temporary file.
    QCOMPARE(filesBelow(extractDir), QStringList());
}

void TestZipArchive::largeEntryStreamsInChunks_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::newRow("deflated") << true;
    QTest::newRow("stored") << false;
}

void TestZipArchive::largeEntryStreamsInChunks()
{
    QFETCH(bool, deflate);
    QByteArray data(3 * 1024 * 1024, '\0');
    // Byte i is the low 8 bits of i * 7919 >> 5, varied enough that deflate does not shrink it to
    // almost nothing; e.g. i = 1 gives 247.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((quint32(i) * 7919u) >> 5);
    Entry entry = Entry::file("big.txt", data);
    entry.deflate = deflate;
    QVERIFY(TestZip::write(archive, { entry }));
    const ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "big.txt", false);

    // The entry is written a chunk at a time, with a progress point after each.
    RecordingProgress progress;
    QString error;
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Success);
    // More than 8 polls for one 3 MiB entry shows it was handled in pieces, while the steps still
    // count only the one entry.
    QVERIFY2(progress.polls > 8, qPrintable(QString::number(progress.polls)));
    QCOMPARE(progress.steps, QList<qint64>{ 1 });
    QCOMPARE(readAll(extractDir + "big.txt"), data);

    // Stopped inside the entry: the earlier file stays, no part of the new one is left.
    QVERIFY(TestZip::write(extractDir + "big.txt", QByteArray("earlier")));
    RecordingProgress stopping;
    // The stop is asked at the third progress call, inside the entry.
    stopping.stopAfter = 3;
    QCOMPARE(ZipArchive::extract(request, &stopping, &error), TaskResult::Cancelled);
    // The earlier content remains, and no partial new file stands beside it.
    QCOMPARE(readAll(extractDir + "big.txt"), QByteArray("earlier"));
    QCOMPARE(filesBelow(extractDir), QStringList{ "big.txt" });
}

// An extraction killed inside an entry leaves that entry's temporary file; a later
// extraction into the folder takes it away once it is surely dead (no run holds
// it, unchanged for long), and leaves it while it may still be another's.
void TestZipArchive::killedExtractionLeavesNothingForTheNext()
{
    QByteArray data(3 * 1024 * 1024, 'x');
    QVERIFY(TestZip::write(archive, {Entry::file("big.txt", data), Entry::file("sub/small.txt", "small")}));
    const ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "big.txt", true);

    // Killed at the second chunk of the entry.
    class KillingProgress : public TaskProgress
    {
    public:
        // Steps never stop the run; only the kill in poll ends it.
        bool step(qint64) override { return true; }
        bool poll() override
        {
            // SIGKILL ends the process at once, so no cleanup runs and the temporary file stays.
            if (++polls == 3)
                ::raise(SIGKILL);
            return true;
        }
        int polls = 0;
    };
    // Runs the extraction so that the kill ends it; killedDuring must report true.
    QVERIFY(Leftovers::killedDuring([&]() {
        KillingProgress killing;
        QString error;
        ZipArchive::extract(request, &killing, &error);
    }));
    // Exactly one leftover, hidden by its fixed prefix, holding the data written before the kill.
    const QStringList left = Leftovers::in(extractDir);
    QCOMPARE(left.size(), 1);
    QVERIFY(left.constFirst().startsWith(QLatin1String(".tavrello-")));
    QVERIFY(QFileInfo(extractDir + left.constFirst()).size() > 0);

    // Right after, it is not known to be dead: it stays.
    RecordingProgress progress;
    QString error;
    // A run right after succeeds but leaves the leftover, which may still belong to a live run.
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Success);
    QCOMPARE(Leftovers::in(extractDir), left);
    // Unchanged for long and held by no run: it goes, with nothing of the user's.
    Leftovers::age(extractDir);
    QCOMPARE(ZipArchive::extract(request, &progress, &error), TaskResult::Success);
    // Only the user's files remain, and big.txt is whole.
    QCOMPARE(filesBelow(extractDir), QStringList({"big.txt", "sub/small.txt"}));
    QCOMPARE(readAll(extractDir + "big.txt"), data);
}

void TestZipArchive::archivesOfTheZipTool_data()
{
    QTest::addColumn<bool>("streamed"); // written to a pipe: sizes and CRC after the data
    QTest::newRow("zip -r") << false;
    QTest::newRow("zip to a pipe") << true;
}

void TestZipArchive::archivesOfTheZipTool()
{
    QFETCH(bool, streamed);
    // Skipped where no zip command is on the PATH.
    const QString zipTool = QStandardPaths::findExecutable("zip");
    if (zipTool.isEmpty())
        QSKIP("the zip command is not installed");

    const QDir source(temp->filePath("src"));
    QVERIFY(QDir().mkpath(source.filePath("a/深")));
    const QDateTime time(QDate(2024, 1, 2), QTime(9, 30, 20));
    // A nested folder with a Chinese name and an empty file, all with the same time.
    const QMap<QString, QByteArray> files{ { "a/OFD_1.TXT", QByteArray("OFDCFDAT\r\n").repeated(300) },
                                           { "a/深/净值.txt", QByteArray("NAV") },
                                           { "a/empty.txt", QByteArray() } };
    for (auto it = files.begin(); it != files.end(); ++it) {
        QVERIFY(TestZip::write(source.filePath(it.key()), it.value()));
        QVERIFY(Utils::UpdateFileTime(source.filePath(it.key()), time));
    }
    QProcess zip;
    zip.setWorkingDirectory(source.path());
    if (streamed) {
        zip.setStandardOutputFile(archive);
        // "-" makes zip write the archive to its standard output, sent here to the archive file;
        // streamed output carries the sizes and CRC after each entry's data.
        zip.start(zipTool, { "-q", "-", "a/OFD_1.TXT", "a/深/净值.txt", "a/empty.txt" });
    } else {
        // -r adds a and everything below it, folder entries included; isListed leaves those out.
        zip.start(zipTool, { "-q", "-r", archive, "a" });
    }
    QVERIFY(zip.waitForFinished(30000));
    QCOMPARE(zip.exitCode(), 0);

    const ZipArchive::ExtractRequest request = requestFor(archive, extractDir, "a/OFD_1.TXT", true);
    QStringList listed;
    for (const QZipReader::FileInfo &info : request.entries)
        listed << info.filePath;
    listed.sort();
    // Only the three files are listed, whichever way zip wrote the archive.
    QCOMPARE(listed, QStringList(files.keys()));
    QString error;
    QVERIFY2(ZipArchive::extract(request, nullptr, &error) == TaskResult::Success, qPrintable(error));
    for (auto it = files.begin(); it != files.end(); ++it) {
        QCOMPARE(readAll(extractDir + it.key()), it.value());
        // ZIP times have two-second resolution; the even seconds value of the source time comes
        // back unchanged.
        QCOMPARE(QFileInfo(extractDir + it.key()).lastModified(), time);
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip.moc"
