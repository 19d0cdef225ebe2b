// The record-file writer: bytes of the written file, backup and failure handling.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editing/filesaver.h"
#include "model/filewrites.h"
#include "support/childrun.h"
#include "support/fulldisk.h"
#include "support/recordingprogress.h"
#include "support/syncrecorder.h"
#include "support/testfiles.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

FileSaver::Content content(const QStringList &header, const QList<QByteArray> &records, const QStringList &trailer,
                           int newLineType, bool lastLineHasNewLine, const char *codec = "GB18030")
{
    FileSaver::Content c;
    c.headerLines = header;
    c.records = records;
    c.trailerLines = trailer;
    c.codec = QTextCodec::codecForName(codec);
    c.newLineType = newLineType;
    c.lastLineHasNewLine = lastLineHasNewLine;
    return c;
}

QList<QByteArray> compressed(const QList<QByteArray> &records, int level)
{
    QList<QByteArray> out;
    for (const QByteArray &r : records)
        out << qCompress(r, level);
    return out;
}

const QByteArray GbRecord = QByteArray("001") + QByteArray("\xD6\xD0\xCE\xC4", 4); // "001中文" in GB18030

} // namespace

class TestFileSaver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileBytes_data();
    void fileBytes();
    void compressedStoreWritesTheSameBytes();
    void invalidBytesOfRecordsSurvive();
    void linesGoBackAsRead_data();
    void linesGoBackAsRead();
    void brokenCompressedRecordFails();
    void backupName();
    void progressBatches();

    void saveKeepsOldFileAsBackup();
    void saveWithoutBackupReplaces();
    void replacedFileKeepsModeAndOwner_data();
    void replacedFileKeepsModeAndOwner();
    void saveThroughSymbolicLink_data();
    void saveThroughSymbolicLink();
    void backupNameTakenTakesTheNextFreeName();
    void backupCopyWhereNoLinkCanBeMade_data();
    void backupCopyWhereNoLinkCanBeMade();
    void failedSaveKeepsOriginal_data();
    void failedSaveKeepsOriginal();
    void fileSizeLimitFailsTheSaveNotTheProgram();
    void reasonsOfSystemTexts_data();
    void reasonsOfSystemTexts();
    void cancelLeavesDiskUntouched();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFileSaver::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestFileSaver::cleanup()
{
    // Make everything removable again after the read-only cases.
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.reset();
}

void TestFileSaver::fileBytes_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("trailer");
    QTest::addColumn<int>("newLineType");
    QTest::addColumn<bool>("lastLineHasNewLine");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("expected");

    const QStringList ofdHeader{"OFDCFDAT", "22", "00000002"};
    const QList<QByteArray> recs{"AAA01", GbRecord};
    const QStringList end{"OFDCFEND"};

    QTest::newRow("OFD CRLF, end line with break")
        << ofdHeader << recs << end << 1 << true << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\r\n22\r\n00000002\r\nAAA01\r\n" + GbRecord + "\r\nOFDCFEND\r\n");
    QTest::newRow("LF")
        << ofdHeader << recs << end << 0 << true << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\n22\n00000002\nAAA01\n" + GbRecord + "\nOFDCFEND\n");
    QTest::newRow("CR")
        << ofdHeader << recs << end << 2 << true << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\r22\r00000002\rAAA01\r" + GbRecord + "\rOFDCFEND\r");
    QTest::newRow("not determined is CRLF")
        << ofdHeader << recs << end << 3 << true << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\r\n22\r\n00000002\r\nAAA01\r\n" + GbRecord + "\r\nOFDCFEND\r\n");
    QTest::newRow("end line without break")
        << ofdHeader << recs << end << 1 << false << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\r\n22\r\n00000002\r\nAAA01\r\n" + GbRecord + "\r\nOFDCFEND");
    QTest::newRow("no end line: last record without break")
        << ofdHeader << recs << QStringList() << 0 << false << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\n22\n00000002\nAAA01\n" + GbRecord);
    QTest::newRow("no end line: last record with break")
        << ofdHeader << recs << QStringList() << 0 << true << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\n22\n00000002\nAAA01\n" + GbRecord + "\n");
    QTest::newRow("no records, no trailer: last header line without break")
        << ofdHeader << QList<QByteArray>() << QStringList() << 1 << false << QByteArray("GB18030")
        << QByteArray("OFDCFDAT\r\n22\r\n00000002");
    QTest::newRow("FIXED trailer lines, last without break")
        << QStringList{"V1", "报表头"} << QList<QByteArray>{"AAA01"} << QStringList{"合计", "END"} << 1 << false
        << QByteArray("GB18030")
        << QByteArray("V1\r\n\xB1\xA8\xB1\xED\xCD\xB7\r\nAAA01\r\n\xBA\xCF\xBC\xC6\r\nEND");
    QTest::newRow("UTF-8 layout: no byte-order mark")
        << QStringList{"头"} << QList<QByteArray>{"\xE4\xB8\xAD"} << QStringList{"尾"} << 0 << true
        << QByteArray("UTF-8") << QByteArray("\xE5\xA4\xB4\n\xE4\xB8\xAD\n\xE5\xB0\xBE\n");
    QTest::newRow("empty store") << QStringList() << QList<QByteArray>() << QStringList() << 1 << true
                                 << QByteArray("GB18030") << QByteArray();
}

void TestFileSaver::fileBytes()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, trailer);
    QFETCH(int, newLineType);
    QFETCH(bool, lastLineHasNewLine);
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, expected);

    const FileSaver::Content c = content(header, records, trailer, newLineType, lastLineHasNewLine, codec);
    QByteArray built;
    QVERIFY(FileSaver::buildFileBytes(c, &built));
    QCOMPARE(built, expected);

    // The streaming write produces the same bytes.
    const QString path = dir->filePath("out.txt");
    QCOMPARE(FileSaver::write(path, c, QString()), FileSaver::Result::Saved);
    QCOMPARE(readAll(path), expected);
}

void TestFileSaver::compressedStoreWritesTheSameBytes()
{
    QList<QByteArray> records;
    for (int i = 0; i < 2503; ++i)
        records << QByteArray::number(i).rightJustified(8, '0') + GbRecord;
    records << QByteArray(); // an empty record survives compression too
    FileSaver::Content plain = content({"H"}, records, {"OFDCFEND"}, 1, false);
    FileSaver::Content packed = plain;
    packed.records = compressed(records, 6);
    packed.recordsCompressed = true;

    QByteArray a, b;
    QVERIFY(FileSaver::buildFileBytes(plain, &a));
    QVERIFY(FileSaver::buildFileBytes(packed, &b));
    QCOMPARE(b, a);
    QVERIFY(a.startsWith("H\r\n00000000" + GbRecord + "\r\n"));
    QVERIFY(a.endsWith("\r\n\r\nOFDCFEND"));
}

void TestFileSaver::invalidBytesOfRecordsSurvive()
{
    // Bytes that are no valid GB18030 (and would not survive a decode/encode round)
    // are written as stored.
    const QByteArray odd("\x81\x20\xFF\x80\x00z", 6);
    QByteArray built;
    QVERIFY(FileSaver::buildFileBytes(content({}, {odd}, {}, 0, false), &built));
    QCOMPARE(built, odd);
}

void TestFileSaver::brokenCompressedRecordFails()
{
    const QString path = dir->filePath("a.txt");
    QVERIFY(TestFiles::write(path, "original"));
    // The last record has the compressed form, but its stream is cut short.
    FileSaver::Content c = content({"H"}, {qCompress("good"), qCompress("bad record").left(12)}, {}, 1, true);
    c.recordsCompressed = true;
    QByteArray built;
    QVERIFY(!FileSaver::buildFileBytes(c, &built));
    const QString backup = dir->filePath("a.txt.BAK");
    QCOMPARE(FileSaver::write(path, c, backup), FileSaver::Result::WriteFailed);
    QCOMPARE(readAll(path), QByteArray("original"));
    QVERIFY(!QFileInfo::exists(backup));
}

void TestFileSaver::backupName()
{
    const QDateTime when(QDate(2024, 1, 2), QTime(15, 30, 45));
    QCOMPARE(FileSaver::backupPath("/data/a.txt", when), QString("/data/a.txt.20240102153045.BAK"));
    QCOMPARE(FileSaver::backupPath("/data/a.txt", QDateTime(QDate(2024, 11, 22), QTime(3, 4, 5))),
             QString("/data/a.txt.20241122030405.BAK"));
}

void TestFileSaver::progressBatches()
{
    QList<QByteArray> records;
    for (int i = 0; i < 2001; ++i)
        records << "R";
    RecordingProgress progress;
    const QString path = dir->filePath("p.txt");
    QCOMPARE(FileSaver::write(path, content({}, records, {}, 0, true), QString(), &progress),
             FileSaver::Result::Saved);
    QCOMPARE(progress.steps, (QList<qint64>{1, 1001, 2001}));
    QCOMPARE(readAll(path).size(), 2001 * 2);
}

void TestFileSaver::linesGoBackAsRead_data()
{
    QTest::addColumn<QString>("edit"); // which line changes after loading
    QTest::addColumn<bool>("lastLineHasNewLine");
    QTest::addColumn<QByteArray>("expected");

    // As read: a header line of bytes GB18030 cannot decode and a line with 0xFF,
    // each with its own ending; records ending in LF; an end line in lower case
    // with a lone CR at the end of the file. The file's own terminator is CRLF.
    const QByteArray asRead = QByteArray("OFDCFDAT\r\n\x81\x30\xFF\n\xFF" "9\r\n") + "R1\nR2\nofdcfend\r";
    QTest::newRow("nothing edited") << "" << true << asRead;
    QTest::newRow("no break after the last line") << "" << false << asRead.left(asRead.size() - 1);
    QTest::newRow("edited line: encoded, its own ending kept")
        << "header 2" << true << QByteArray("OFDCFDAT\r\n\x81\x30\xFF\nXY\r\nR1\nR2\nofdcfend\r");
    QTest::newRow("a line no line was read for gets the file's ending")
        << "added header" << true << QByteArray("OFDCFDAT\r\n\x81\x30\xFF\n\xFF" "9\r\nNEW\r\nR1\nR2\nofdcfend\r");
    QTest::newRow("edited end line") << "end" << true
                                     << QByteArray("OFDCFDAT\r\n\x81\x30\xFF\n\xFF" "9\r\nR1\nR2\nOFDCFEND\r");
}

void TestFileSaver::linesGoBackAsRead()
{
    QFETCH(QString, edit);
    QFETCH(bool, lastLineHasNewLine);
    QFETCH(QByteArray, expected);

    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    const QList<QByteArray> headerBytes{ "OFDCFDAT", "\x81\x30\xFF", "\xFF" "9" };
    const QList<QByteArray> headerEnds{ "\r\n", "\n", "\r\n" };
    FileSaver::Content c = content({}, { "R1", "R2" }, { "OFDCFEND" }, 1, lastLineHasNewLine);
    for (int i = 0; i < headerBytes.size(); ++i) {
        LineAsRead line;
        line.text = gb->toUnicode(headerBytes.at(i));
        line.bytes = headerBytes.at(i);
        line.terminator = headerEnds.at(i);
        c.headerLines << line.text;
        c.headerAsRead << line;
    }
    LineAsRead end;
    end.text = "OFDCFEND"; // the loader's text of any letter case
    end.bytes = "ofdcfend";
    end.terminator = "\r";
    c.trailerAsRead << end;
    c.recordTerminator = "\n";

    if (edit == "header 2")
        c.headerLines[2] = "XY";
    else if (edit == "added header")
        c.headerLines << "NEW";
    else if (edit == "end")
        c.trailerAsRead[0].text = "ofdcfend"; // the text no longer matches: encoded as it stands

    const QString path = dir->filePath("a.txt");
    QCOMPARE(FileSaver::write(path, c, QString()), FileSaver::Result::Saved);
    QCOMPARE(readAll(path), expected);
}

void TestFileSaver::saveThroughSymbolicLink_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("chain");
    QTest::newRow("absolute link in another folder") << false << false;
    QTest::newRow("relative link") << true << false;
    QTest::newRow("link to a link") << false << true;
}

void TestFileSaver::saveThroughSymbolicLink()
{
    QFETCH(bool, relative);
    QFETCH(bool, chain);

    // The data lives in one folder, the link the user opened in another.
    QVERIFY(QDir(dir->path()).mkpath("data"));
    QVERIFY(QDir(dir->path()).mkpath("links"));
    const QString target = dir->filePath("data/a.txt");
    const QByteArray old("H\r\nOLD\r\n");
    QVERIFY(TestFiles::write(target, old));
    QString link = dir->filePath("links/a.txt");
    QVERIFY(QFile::link(relative ? QStringLiteral("../data/a.txt") : target, link));
    if (chain) {
        const QString second = dir->filePath("links/b.txt");
        QVERIFY(QFile::link(link, second));
        link = second;
    }
    const QString backup = FileSaver::backupPath(link, QDateTime::currentDateTime());

    QCOMPARE(FileSaver::write(link, content({ "H" }, { "NEW" }, {}, 1, true), backup), FileSaver::Result::Saved);
    // The link stays a link to the same file, which holds the new content ...
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    QCOMPARE(readAll(target), QByteArray("H\r\nNEW\r\n"));
    // ... and the backup beside the link keeps the old content for good.
    QVERIFY(!QFileInfo(backup).isSymLink());
    QCOMPARE(readAll(backup), old);
    QCOMPARE(QDir(dir->filePath("data")).entryList(QDir::Files), QStringList{ "a.txt" });
}

void TestFileSaver::saveKeepsOldFileAsBackup()
{
    const QString path = dir->filePath("a.txt");
    const QByteArray old("H\r\nOLD\r\n");
    QVERIFY(TestFiles::write(path, old));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString backup = FileSaver::backupPath(path, QDateTime::currentDateTime());

    QCOMPARE(FileSaver::write(path, content({"H"}, {"NEW"}, {}, 1, true), backup), FileSaver::Result::Saved);
    QCOMPARE(readAll(path), QByteArray("H\r\nNEW\r\n"));
    QCOMPARE(readAll(backup), old);
    // The new file keeps the old one's permissions.
    QCOMPARE(QFile::permissions(path) & 0x0FFF, QFile::permissions(backup) & 0x0FFF);
    QCOMPARE(QFile::permissions(path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    // No temporary files are left behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 2);
}

void TestFileSaver::saveWithoutBackupReplaces()
{
    const QString path = dir->filePath("a.txt");
    QVERIFY(TestFiles::write(path, "some longer old content"));
    QCOMPARE(FileSaver::write(path, content({"H"}, {}, {}, 0, false), QString()), FileSaver::Result::Saved);
    QCOMPARE(readAll(path), QByteArray("H"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"a.txt"});

    // A backup is asked for but there is no old file: the file is simply written.
    const QString fresh = dir->filePath("fresh.txt");
    QCOMPARE(FileSaver::write(fresh, content({"H"}, {}, {}, 0, false), fresh + ".BAK"), FileSaver::Result::Saved);
    QVERIFY(!QFileInfo::exists(fresh + ".BAK"));
}

void TestFileSaver::replacedFileKeepsModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("rw-r-----, with backup") << 0640 << true;
    QTest::newRow("rw----r--, without backup") << 0604 << false;
    QTest::newRow("r--r--r--, replaced by root") << 0444 << true;
}

void TestFileSaver::replacedFileKeepsModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, withBackup);
    const bool root = ::geteuid() == 0;
    if (!(mode & 0200) && !root)
        QSKIP("only root may replace a read-only file");
    const QString path = dir->filePath("a.txt");
    QVERIFY(TestFiles::write(path, "OLD\r\n"));
    QVERIFY(TestFiles::giveAccess(path, mode));
    const QString backup = withBackup ? FileSaver::backupPath(path, QDateTime::currentDateTime()) : QString();

    QCOMPARE(FileSaver::write(path, content({"H"}, {"NEW"}, {}, 1, true), backup), FileSaver::Result::Saved);
    QCOMPARE(readAll(path), QByteArray("H\r\nNEW\r\n"));
    QCOMPARE(TestFiles::accessOf(path), TestFiles::givenAccess(mode));
}

void TestFileSaver::backupNameTakenTakesTheNextFreeName()
{
    // Saves within the same second find their backup name taken: each keeps the
    // file it replaces under the next free name of that second.
    const QString path = dir->filePath("a.txt");
    const QString backup = dir->filePath("a.txt.20240102153045.BAK");
    QVERIFY(TestFiles::write(path, "current"));
    QVERIFY(TestFiles::write(backup, "first backup"));
    QString kept;
    QCOMPARE(FileSaver::write(path, content({"H"}, {"NEW"}, {}, 1, true), backup, {}, nullptr, &kept),
             FileSaver::Result::Saved);
    QCOMPARE(kept, dir->filePath("a.txt.20240102153045_002.BAK"));
    QCOMPARE(FileSaver::write(path, content({"H"}, {"NEWER"}, {}, 1, true), backup, {}, nullptr, &kept),
             FileSaver::Result::Saved);
    QCOMPARE(kept, dir->filePath("a.txt.20240102153045_003.BAK"));
    QCOMPARE(readAll(path), QByteArray("H\r\nNEWER\r\n"));
    QCOMPARE(readAll(backup), QByteArray("first backup"));
    QCOMPARE(readAll(dir->filePath("a.txt.20240102153045_002.BAK")), QByteArray("current"));
    QCOMPARE(readAll(dir->filePath("a.txt.20240102153045_003.BAK")), QByteArray("H\r\nNEW\r\n"));
    // By name they come in the order they were made, before those of the next second.
    QVERIFY(TestFiles::write(dir->filePath("a.txt.20240102153046.BAK"), "next second"));
    QCOMPARE(QDir(dir->path()).entryList({"*.BAK"}, QDir::Files, QDir::Name),
             (QStringList{"a.txt.20240102153045.BAK", "a.txt.20240102153045_002.BAK", "a.txt.20240102153045_003.BAK",
                          "a.txt.20240102153046.BAK"}));

    // Every name of that second taken: nothing is written, nothing overwritten.
    for (int n = 4; n <= FileSaver::MaxBackupsPerSecond; ++n)
        QVERIFY(TestFiles::write(dir->filePath(QString("a.txt.20240102153045_%1.BAK").arg(n, 3, 10, QChar('0'))), "x"));
    QString reason;
    QCOMPARE(FileSaver::write(path, content({"H"}, {"LOST"}, {}, 1, true), backup, {}, &reason, &kept),
             FileSaver::Result::BackupFailed);
    // Said in the program's words, as every other cause.
    QCOMPARE(reason, QStringLiteral("同一秒内的备份文件名均已被占用"));
    QCOMPARE(readAll(path), QByteArray("H\r\nNEWER\r\n"));
    QCOMPARE(readAll(backup), QByteArray("first backup"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), FileSaver::MaxBackupsPerSecond + 2);
}

// Where the file system gives a file no second name (no hard links), the backup is
// a copy: a copy with the old file's access, on the disk before the new content
// is renamed over the original (after a crash it would be all that is left of
// it); one the disk cannot take fails the save with the cause in the program's
// words, leaving the original, and no copy or temporary file behind.
void TestFileSaver::backupCopyWhereNoLinkCanBeMade_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("reason");
    QTest::newRow("copied") << "roomy" << int(FileSaver::Result::Saved) << QString();
    QTest::newRow("full disk") << "full" << int(FileSaver::Result::BackupFailed) << "磁盘空间已满";
    QTest::newRow("file-size limit") << "limited" << int(FileSaver::Result::BackupFailed) << "文件超过系统允许的大小";
}

void TestFileSaver::backupCopyWhereNoLinkCanBeMade()
{
    QFETCH(QString, disk);
    QFETCH(int, expected);
    QFETCH(QString, reason);
    // 40 KiB of the old file, 8 KiB of new content: the new content fits, its
    // backup copy does not.
    const QByteArray old = QByteArray(40 << 10, 'o');
    QList<QByteArray> records;
    for (int i = 0; i < 1000; ++i)
        records << "NEW" + QByteArray::number(i).rightJustified(3, '0');
    const FileSaver::Content written = content({"H"}, records, {}, 0, true);
    QByteArray expectedBytes;
    QVERIFY(FileSaver::buildFileBytes(written, &expectedBytes));

    // Everything happens in `folder`; the outcome comes back as text (from a child
    // when the folder is a small disk of its own).
    auto save = [&](const QString &folder, QString *text) {
        const QString path = folder + "/a.txt";
        if (!TestFiles::write(path, old) || ::chmod(QFile::encodeName(path).constData(), 0640) != 0)
            return -1;
        const QString backup = path + ".20240102153045.BAK";
        FileWrites::Operations noLinks = FileWrites::operations();
        noLinks.link = [](const QByteArray &, const QByteArray &) {
            errno = EPERM;
            return -1;
        };
        FileWrites::ScopedOperations fileSystem(noLinks);
        SyncRecorder recorder(path);
        QString said;
        int result = -1;
        if (disk == "limited") {
            FileSizeLimit limit(16 << 10);
            if (!limit.isActive())
                return -1;
            result = int(FileSaver::write(path, written, backup, {}, &said));
        } else {
            result = int(FileSaver::write(path, written, backup, {}, &said));
        }
        QStringList seen{said};
        seen << QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ');
        seen << QString::fromLatin1(readAll(path) == old ? "original" : readAll(path) == expectedBytes ? "new" : "other");
        if (QFileInfo::exists(backup)) {
            seen << QString::fromLatin1(readAll(backup) == old ? "backup whole" : "backup cut");
            struct stat copied{};
            if (::stat(QFile::encodeName(backup).constData(), &copied) == 0)
                seen << QString::number(copied.st_mode & 07777, 8);
            // The copy was on the disk, whole, while the original still stood (under
            // a temporary name: it takes the backup's only once whole).
            for (const SyncRecorder::Sync &sync : recorder.syncs) {
                if (sync.device == copied.st_dev && sync.inode == copied.st_ino)
                    seen << QStringLiteral("backup synced at %1 bytes").arg(sync.size);
            }
        }
        seen << recorder.notSyncedBeforeNamed();
        *text = seen.join('\n');
        return result;
    };

    int result = -1;
    QString text;
    if (disk == "full") {
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::SmallDisk, dir->path(), [&](QString *said) {
            return save(dir->path(), said);
        });
        if (!child.ran)
            QSKIP("no small disk could be mounted here");
        result = child.code;
        text = child.text;
    } else {
        result = save(dir->path(), &text);
    }
    const QStringList seen = text.split('\n');
    QVERIFY2(result == expected, qPrintable(text));
    QCOMPARE(seen.value(0), reason);
    if (expected == int(FileSaver::Result::Saved)) {
        QCOMPARE(seen.mid(1), (QStringList{"a.txt a.txt.20240102153045.BAK", "new", "backup whole", "640",
                                           QStringLiteral("backup synced at %1 bytes").arg(old.size()), QString()}));
    } else {
        // Nothing but the original, as it was.
        QCOMPARE(seen.mid(1, 2), (QStringList{"a.txt", "original"}));
    }
}

void TestFileSaver::failedSaveKeepsOriginal_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("expected");
    // Why the save says it failed.
    QTest::addColumn<QString>("reason");
    const auto openFailed = int(FileSaver::Result::OpenFailed);
    // The temporary file cannot be made.
    QTest::newRow("read-only file") << "readonly-file" << openFailed << "无权限修改";
    // The file may be written, its folder takes no new file: the folder is the cause.
    QTest::newRow("folder the user may not write")
        << "readonly-dir" << openFailed << "无权限在所在文件夹%1中创建文件";
    QTest::newRow("read-only mount") << "readonly-mount" << openFailed << "文件系统只读";
    QTest::newRow("parent is a file") << "parent-is-file" << openFailed << "所在文件夹不存在";
    QTest::newRow("target is a folder") << "target-is-dir" << openFailed << "文件名处是一个同名文件夹";
    // A write fails: the file-size limit fails it as a full disk does, with its own error.
    QTest::newRow("file too large") << "full" << int(FileSaver::Result::WriteFailed) << "文件超过系统允许的大小";
    // The file's name fits, its backup's does not.
    QTest::newRow("backup name too long") << "long-name" << int(FileSaver::Result::BackupFailed) << "文件名过长";
    // A folder is put at the file's name while the new content is written.
    QTest::newRow("folder in the way at the commit")
        << "folder-at-commit" << int(FileSaver::Result::CommitFailed) << "文件名处是一个同名文件夹";
}

void TestFileSaver::failedSaveKeepsOriginal()
{
    QFETCH(QString, situation);
    QFETCH(int, expected);
    QFETCH(QString, reason);

    const QString sub = dir->filePath("sub");
    QVERIFY(QDir().mkpath(sub));
    QString path = sub + (situation == "long-name" ? "/" + QString(240, 'n') : QString("/a.txt"));
    QVERIFY(TestFiles::write(path, "original"));
    QString watched = path;
    auto setMode = [](const QString &file, int mode) { return ::chmod(QFile::encodeName(file).constData(), mode) == 0; };
    // Another user than root must be able to reach the folder.
    QVERIFY(setMode(dir->path(), 0755));
    if (situation == "readonly-file") {
        QVERIFY(setMode(sub, 0777));
        QVERIFY(setMode(path, 0444));
    } else if (situation == "readonly-dir") {
        QVERIFY(setMode(sub, 0555));
        QVERIFY(setMode(path, 0666));
    } else if (situation == "parent-is-file") {
        path = path + "/b.txt";
    } else if (situation == "target-is-dir") {
        path = dir->filePath("folder");
        QVERIFY(QDir().mkpath(path));
    }
    const QString backup = situation == "folder-at-commit" ? QString() : path + ".20240102153045.BAK";
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i)
        records << "RECORD" + QByteArray::number(i);
    const FileSaver::Content written = content({"H"}, records, {}, 1, true);

    int result = -1;
    QString said;
    if (situation.startsWith("readonly-")) {
        const ChildRun::Outcome child = ChildRun::run(
            situation == "readonly-mount" ? ChildRun::Setup::ReadOnlyMount : ChildRun::Setup::AsOtherUser, sub,
            [&](QString *text) { return int(FileSaver::write(path, written, backup, {}, text)); });
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        result = child.code;
        said = child.text;
    } else if (situation == "full") {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        result = int(FileSaver::write(path, written, backup, {}, &said));
    } else if (situation == "folder-at-commit") {
        RecordingProgress progress;
        progress.onStep = [&](qint64 done) {
            if (done == 1) {
                QVERIFY(QFile::remove(path));
                QVERIFY(QDir().mkpath(path));
            }
        };
        result = int(FileSaver::write(path, written, backup, &progress, &said));
    } else {
        result = int(FileSaver::write(path, written, backup, {}, &said));
    }
    QCOMPARE(result, expected);
    QCOMPARE(said, reason.contains("%1") ? reason.arg(sub) : reason);
    QVERIFY(setMode(sub, 0700));
    if (situation == "folder-at-commit") {
        // The folder stays, and no temporary file is left beside it.
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(readAll(watched), QByteArray("original"));
    QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(watched).fileName()});
    QVERIFY(!QFileInfo::exists(backup));
}

// A save past the file-size limit of the process (ulimit -f), in a process set up
// as the program is at start-up: the write fails with its reason and the program
// lives on, where the signal of the limit would end it with the save half done.
void TestFileSaver::fileSizeLimitFailsTheSaveNotTheProgram()
{
    const QString path = dir->filePath("limited.txt");
    QVERIFY(TestFiles::write(path, "original"));
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i)
        records << "RECORD" + QByteArray::number(i);
    const FileSaver::Content written = content({"H"}, records, {}, 1, true);
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // As a program started from a shell: the signal does what it does by default.
        std::signal(SIGXFSZ, SIG_DFL);
        FileWrites::ignoreFileSizeSignal();
        rlimit limit;
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        limit.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        QString said;
        const int result = int(FileSaver::write(path, written, path + ".BAK", {}, &said));
        const QByteArray bytes = said.toUtf8();
        const bool sent = ::write(pipeEnds[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::_exit(sent ? result : 101);
    }
    ::close(pipeEnds[1]);
    QByteArray said;
    char chunk[256];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, int(n));
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(!WIFSIGNALED(status), qPrintable(QString("ended by signal %1").arg(WTERMSIG(status))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), int(FileSaver::Result::WriteFailed));
    QCOMPARE(QString::fromUtf8(said), QStringLiteral("文件超过系统允许的大小"));
    QCOMPARE(readAll(path), QByteArray("original"));
    QCOMPARE(QDir(dir->path()).entryList({"limited*", ".limited*"}, QDir::Files | QDir::Hidden), QStringList{"limited.txt"});
}

void TestFileSaver::reasonsOfSystemTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << ENOSPC << "磁盘空间已满";
    QTest::newRow("quota used up") << EDQUOT << "磁盘空间已满";
    QTest::newRow("not permitted") << EPERM << "无权限修改";
    QTest::newRow("name taken") << EEXIST << "同名文件已存在";
    QTest::newRow("input/output error") << EIO << "磁盘读写错误";
    // A file system that keeps no access control lists or attributes.
    QTest::newRow("operation not supported") << int(EOPNOTSUPP) << "文件系统不支持该操作";
    QTest::newRow("other cause: the system's text") << ETXTBSY << FileWrites::errnoText(ETXTBSY);
}

// A file device keeps only the system's text of a failure (a failed sync or commit
// of a save says no more): the known causes are told from that text alone.
void TestFileSaver::reasonsOfSystemTexts()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(FileWrites::failureReason(error), reason);
    QCOMPARE(FileWrites::failureReasonOfText(FileWrites::errnoText(error)), reason);
}

void TestFileSaver::cancelLeavesDiskUntouched()
{
    const QString path = dir->filePath("a.txt");
    QVERIFY(TestFiles::write(path, "original"));
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i)
        records << "R";
    const QString backup = dir->filePath("a.txt.BAK");
    RecordingProgress progress;
    progress.stopAfter = 1; // stops at 1001
    QCOMPARE(FileSaver::write(path, content({"H"}, records, {}, 1, true), backup, &progress),
             FileSaver::Result::Cancelled);
    QCOMPARE(progress.steps, (QList<qint64>{1, 1001}));
    QCOMPARE(readAll(path), QByteArray("original"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"a.txt"});
}

QTEST_GUILESS_MAIN(TestFileSaver)
#include "tst_filesaver.moc"
