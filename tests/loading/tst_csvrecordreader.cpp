// The record pass over a delimiter file: header lines, raw records, trailing
// lines moved to the footer, the last line break, compression and cancelling.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/csvrecordreader.h"
#include "model/storedrecord.h"
#include "support/recordingprogress.h"
#include "support/testfiles.h"

namespace {

// Writes content to data.csv inside dir and returns its path. The file lives only as long as dir.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("data.csv");
    TestFiles::write(path, content);
    return path;
}

// Two fields split by "," in UTF-8, every line data.
CsvRecordReader::Options twoFields(const QString &path, TaskProgress *progress)
{
    // Only the path, the UTF-8 codec, the two fields, the "," split and the progress are set. The
    // row options keep their defaults.
    CsvRecordReader::Options o;
    o.path = path;
    o.codec = QTextCodec::codecForName("UTF-8");
    o.fieldCount = 2;
    o.split = ",";
    o.progress = progress;
    return o;
}

// Decodes each raw record as UTF-8 and joins them with "¦", so it suits only the UTF-8 files of
// read().
QString joined(const QList<QByteArray> &records)
{
    QStringList texts;
    for (const QByteArray &r : records)
        texts << QString::fromUtf8(r);
    return texts.join("¦");
}

} // namespace

class TestCsvRecordReader : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void rawBytesAndCompression_data();
    void rawBytesAndCompression();
    void progressAndCancel();
    void trailingLineSearchPollsAndStops();
    void openFailure();
};

// Each row gives the file bytes, the data begin row, the end-ignore count, the field count and the
// last-row check. It then expects the header lines, the records, the footer lines, the number
// moved to the footer and whether the last line ended in a break.
void TestCsvRecordReader::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("dbr");
    QTest::addColumn<int>("eir");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("lastRowCheck");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("moved");
    QTest::addColumn<bool>("lastLineHasNewLine");

    // Records come back without their "\r\n".
    QTest::newRow("dbr 1: every line a record") << QByteArray("1,2\r\n3,4\r\n") << 1 << 0 << 2 << "" << ""
                                                << "1,2¦3,4" << "" << 0 << true;
    QTest::newRow("dbr 3: title among the header lines")
        << QByteArray("a,b\r\nnote\r\n1,2\r\n") << 3 << 0 << 2 << "" << "a,b¦note" << "1,2" << "" << 0 << true;
    // With eir=2 the last line "5,6" has the full 2 cells, so it stays a record. Trailing lines
    // move only when their cell count shows them as trailers.
    QTest::newRow("eir 2, last line has the column count: nothing moved")
        << QByteArray("1,2\n3,4\n5,6\n") << 1 << 2 << 2 << "" << "" << "1,2¦3,4¦5,6" << "" << 0 << true;
    QTest::newRow("eir 2, trailer lines moved")
        << QByteArray("1,2\n3,4\nT1\nT2\n") << 1 << 2 << 2 << "" << "" << "1,2¦3,4" << "T1¦T2" << 2 << true;
    // "END" is the only record after the header line, and it stays a record rather than being
    // moved.
    QTest::newRow("eir 2 with one record: nothing moved")
        << QByteArray("h\nEND\n") << 2 << 2 << 2 << "" << "h" << "END" << "" << 0 << true;
    // With one column the cell count cannot tell a trailer, so the last line is compared with
    // lastRowCheck. "X" is not "END" and stays a record.
    QTest::newRow("one column, last line differs from the configured one: kept")
        << QByteArray("a\nb\nX\n") << 1 << 1 << 1 << "END" << "" << "a¦b¦X" << "" << 0 << true;
    QTest::newRow("one column, last line equals the configured one: moved")
        << QByteArray("a\nb\nEND\n") << 1 << 1 << 1 << "END" << "" << "a¦b" << "END" << 1 << true;
    // The quoted "a,b" counts as one cell, so it is short of 2 and moves to the footer.
    QTest::newRow("quoted separator in the last line does not split it")
        << QByteArray("1,2\n\"a,b\"\n") << 1 << 1 << 2 << "" << "" << "1,2" << "\"a,b\"" << 1 << true;
    // eir -1 searches back from the end while lines are short of 3 cells. "T2,x" has 2 cells and
    // moves, and the footer keeps file order T1 then T2,x.
    QTest::newRow("eir -1: short trailing lines move in file order")
        << QByteArray("1,2,3\n4,5,6\nT1\nT2,x\n") << 1 << -1 << 3 << "" << "" << "1,2,3¦4,5,6" << "T1¦T2,x" << 2
        << true;
    // Both lines are short, so every record moves and the record list ends empty.
    QTest::newRow("eir -1: every record short, none remains")
        << QByteArray("a\nb\n") << 1 << -1 << 2 << "" << "" << "" << "a¦b" << 2 << true;
    // The search stops at "1,2", so the short "x" before it stays a record.
    QTest::newRow("eir -1: stops at the first full record from the end")
        << QByteArray("x\n1,2\nT\n") << 1 << -1 << 2 << "" << "" << "x¦1,2" << "T" << 1 << true;
    QTest::newRow("last line without line break") << QByteArray("1,2\n3,4") << 1 << 0 << 2 << "" << ""
                                                  << "1,2¦3,4" << "" << 0 << false;
    // A lone final "\r" counts as a line break and is stripped from the record.
    QTest::newRow("last line ending in a lone CR") << QByteArray("1,2\n3,4\r") << 1 << 0 << 2 << "" << ""
                                                   << "1,2¦3,4" << "" << 0 << true;
    // The only line is a header line, and eir=1 finds no record to move.
    QTest::newRow("only header lines") << QByteArray("a,b\n") << 2 << 1 << 2 << "" << "a,b" << "" << "" << 0 << true;
    // An empty file still reads Ok, with nothing in any list and lastLineHasNewLine left true.
    QTest::newRow("empty file") << QByteArray() << 1 << -1 << 2 << "" << "" << "" << "" << 0 << true;
}

// QTEST compares each result with the named column of the current row.
void TestCsvRecordReader::read()
{
    QFETCH(QByteArray, content);
    QFETCH(int, dbr);
    QFETCH(int, eir);
    QFETCH(int, fieldCount);
    QFETCH(QString, lastRowCheck);
    QTemporaryDir dir;
    CsvRecordReader::Options o;
    o.path = writeFile(dir, content);
    o.codec = QTextCodec::codecForName("UTF-8");
    o.dataBeginRow = dbr;
    o.endIgnoreRow = eir;
    o.fieldCount = fieldCount;
    o.split = ",";
    o.lastRowCheck = lastRowCheck;
    const CsvRecordReadResult r = CsvRecordReader::read(o);
    QCOMPARE(r.status, CsvRecordReadResult::Ok);
    QTEST(r.headerLines.join("¦"), "header");
    QTEST(joined(r.records), "records");
    QTEST(r.footerLines.join("¦"), "footer");
    QTEST(r.movedToFooter, "moved");
    QTEST(r.lastLineHasNewLine, "lastLineHasNewLine");
}

// compressLevel 0 keeps the records as read. An arenaBlockSize of 0 stores a copy of each record
// instead of using the arena.
void TestCsvRecordReader::rawBytesAndCompression_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<qint64>("arenaBlockSize"); // 0: a copy of each record
    QTest::newRow("as read, lines across blocks") << 0 << 4096 << RecordArena::DefaultBlockSize;
    QTest::newRow("as read, lines across small arena blocks") << 0 << 4096 << qint64(5000);
    QTest::newRow("copies instead of the arena") << 0 << 4096 << qint64(0);
    QTest::newRow("compressed, one block") << 6 << 8 * 1024 * 1024 << RecordArena::DefaultBlockSize;
    QTest::newRow("compressed, lines across blocks") << 1 << 4096 << RecordArena::DefaultBlockSize;
}

void TestCsvRecordReader::rawBytesAndCompression()
{
    QFETCH(int, compressLevel);
    QFETCH(int, blockSize);
    QFETCH(qint64, arenaBlockSize);
    // GB18030 records stay in their bytes; lines of varying length cross block ends.
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    // A GB18030 header, 3000 records and a trailer "合计" without a line break. The trailer has one
    // cell against 2 fields, so eir -1 moves it to the footer.
    QByteArray content = gb->fromUnicode("代码|名称\r\n");
    QList<QByteArray> expected;
    for (int i = 0; i < 3000; ++i) {
        // The padding of 0 to 36 'x' makes the record lengths vary, so line ends fall at changing
        // places against the 4096-byte blocks.
        const QByteArray record = gb->fromUnicode(QString("%1|基金%2").arg(i).arg(QString(i % 37, QChar('x'))));
        expected << record;
        content += record + "\r\n";
    }
    content += gb->fromUnicode("合计");
    QTemporaryDir dir;
    CsvRecordReader::Options o;
    o.path = writeFile(dir, content);
    o.codec = gb;
    o.dataBeginRow = 2;
    o.endIgnoreRow = -1;
    o.fieldCount = 2;
    o.split = "|";
    o.compressLevel = compressLevel;
    o.compressThreads = 2;
    o.blockSize = blockSize;
    o.arenaBlockSize = arenaBlockSize;
    const CsvRecordReadResult r = CsvRecordReader::read(o);
    QCOMPARE(r.status, CsvRecordReadResult::Ok);
    QCOMPARE(r.headerLines, QStringList("代码|名称"));
    QCOMPARE(r.footerLines, QStringList("合计"));
    QCOMPARE(r.records.size(), expected.size());
    QVERIFY(!r.lastLineHasNewLine);
    // Each stored record, decompressed when compressLevel is above 0, must give back the original
    // GB18030 bytes.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(StoredRecord::plain(r.records.at(i), compressLevel), expected.at(i));
    // Records, read as they are or compressed, live in the arena when there is one;
    // the file itself is read into it only when the records are its own bytes.
    QCOMPARE(bool(r.arena), arenaBlockSize > 0);
    if (r.arena) {
        // Uncompressed records are the file's own bytes in the arena. The small arena blocks of
        // 5000 bytes cannot hold them all in one block, so at least 2 blocks are expected.
        if (compressLevel == 0)
            QVERIFY(r.arena->blockCount() >= (arenaBlockSize < 100000 ? 2 : 1));
        else
            QCOMPARE(r.arena->blockCount(), 0);
        for (const QByteArray &record : r.records)
            QVERIFY(record.isEmpty() || r.arena->contains(record.constData()));
    }
}

// The 3500 lines report progress after 1000, 2000 and 3000 records. With no trailing lines to
// search, there are no polls.
void TestCsvRecordReader::progressAndCancel()
{
    QByteArray content;
    for (int i = 0; i < 3500; ++i)
        content += "1,2\n";
    QTemporaryDir dir;
    RecordingProgress all;
    CsvRecordReader::Options o = twoFields(writeFile(dir, content), &all);
    CsvRecordReadResult r = CsvRecordReader::read(o);
    QCOMPARE(r.status, CsvRecordReadResult::Ok);
    QCOMPARE(all.steps, QList<qint64>({1000, 2000, 3000}));
    QCOMPARE(all.polls, 0);
    QCOMPARE(CsvRecordReader::progressMessage(2000), QString("文件读取中,已读取数据记录2000行"));

    RecordingProgress cut;
    cut.stopAfter = 1;
    o.progress = &cut;
    // With stopAfter 1 the steps end at 2000. The read returns Cancelled with the 2000 records
    // read so far.
    const CsvRecordReadResult stopped = CsvRecordReader::read(o);
    QCOMPARE(stopped.status, CsvRecordReadResult::Cancelled);
    QCOMPARE(cut.steps, QList<qint64>({1000, 2000}));
    QCOMPARE(stopped.records.size(), 2000);
}

void TestCsvRecordReader::trailingLineSearchPollsAndStops()
{
    // 1200 data lines, then 2300 lines of one cell: the search from the end moves
    // records 3499 down to 1200 to the footer and polls at indexes 3000 and 2000.
    QByteArray content;
    for (int i = 0; i < 1200; ++i)
        content += "1,2\n";
    for (int i = 0; i < 2300; ++i)
        content += "end\n";
    QTemporaryDir dir;
    RecordingProgress all;
    CsvRecordReader::Options o = twoFields(writeFile(dir, content), &all);
    o.endIgnoreRow = -1;
    // The reading reports 3 steps over the 3500 lines, then the trailer search polls twice.
    CsvRecordReadResult r = CsvRecordReader::read(o);
    QCOMPARE(r.status, CsvRecordReadResult::Ok);
    QCOMPARE(all.steps, QList<qint64>({1000, 2000, 3000}));
    QCOMPARE(all.polls, 2);
    QCOMPARE(r.records.size(), 1200);
    QCOMPARE(r.footerLines.size(), 2300);

    // Stopped at the second poll: the lines moved so far stay moved.
    RecordingProgress cut;
    // The 3 reading steps plus the first poll make 4. The read stops at the poll at index 2000, by
    // which point records 3499 down to 2000 (1500 lines) have moved, and records 0 to 1999 stay.
    cut.stopAfter = 4;
    o.progress = &cut;
    const CsvRecordReadResult stopped = CsvRecordReader::read(o);
    QCOMPARE(stopped.status, CsvRecordReadResult::Cancelled);
    QCOMPARE(cut.polls, 2);
    QCOMPARE(stopped.movedToFooter, 1500);
    QCOMPARE(stopped.records.size(), 2000);
    QCOMPARE(stopped.footerLines.size(), 1500);
}

void TestCsvRecordReader::openFailure()
{
    // Only the path is set. Opening fails before any other option is used.
    CsvRecordReader::Options o;
    o.path = "/nonexistent/data.csv";
    const CsvRecordReadResult r = CsvRecordReader::read(o);
    QCOMPARE(r.status, CsvRecordReadResult::OpenFailed);
    QVERIFY(r.records.isEmpty());
}

QTEST_GUILESS_MAIN(TestCsvRecordReader)
#include "tst_csvrecordreader.moc"
