// Record pass over OFD files: raw records, end line, stray line breaks joined
// again, compressed storage.
#include <QtTest>

#include <malloc.h>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/ofdloadquestions.h"
#include "loading/ofdrecordreader.h"
#include "model/storedrecord.h"
#include "support/recordingprogress.h"

namespace {

// Five fields of 3, 4, 5, 2 and 6 bytes: offsets 0, 3, 7, 12, 14; records of 20 bytes.
QList<OFDFieldDefinition> fieldsOf(const QList<int> &lengths)
{
    QList<OFDFieldDefinition> fields;
    int offset = 0;
    for (int length : lengths) {
        OFDFieldDefinition f;
        f.setFieldType("C");
        f.setLength(length);
        f.setRowBeginIndex(offset);
        offset += length;
        fields << f;
    }
    return fields;
}

// 3+4+5+2+6 = 20, which is RowLength.
const QList<int> FiveFields{3, 4, 5, 2, 6};
const int RowLength = 20;

// Header of a 5-field file (16 lines), then the given lines; CRLF after each.
QByteArray ofdFile(const QList<QByteArray> &body, const QByteArray &eol = "\r\n")
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "001", "002", "20240105", "000", "07", "001", "002", "5"};
    lines << "F1" << "F2" << "F3" << "F4" << "F5" << QByteArray::number(body.size());
    lines << body;
    // The same line end follows every line, including the last; tests chop it to get a file with
    // no final break.
    return lines.join(eol) + eol;
}

// Scripted answers. chooseLayout is never needed here and returns -1. confirmRepair counts each
// question and returns repairAnswer, so tests can check how often the user would be asked.
class Answers : public OFDLoadQuestions
{
public:
    bool repairAnswer = true;
    int repairQuestions = 0;

    int chooseLayout(const QString &, const QList<OFDFileDefinition> &) override { return -1; }
    bool confirmRepair() override
    {
        ++repairQuestions;
        return repairAnswer;
    }
};

// Each read rewrites the same path with Truncate, so one Fixture can read several contents in
// turn. Setting arenaBlockSize to 0 makes the reader return copies with no arena, as
// arenaMatchesCopies checks.
class Fixture
{
public:
    QTemporaryDir dir;
    Answers answers;
    RecordingProgress progress;
    qint64 arenaBlockSize = RecordArena::DefaultBlockSize;
    qint64 afterEndLimit = OFDRecordReader::Options().afterEndLimit;

    OFDRecordReadResult read(const QByteArray &content, int compressLevel = 0, int blockSize = 1 << 20,
                             int compressThreads = 0)
    {
        const QString path = dir.filePath("OFD_001_002_20240105_07.TXT");
        QFile file(path);
        // On failure it returns a default result, and the caller's status comparison then fails.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        file.close();
        OFDRecordReader::Options o;
        o.path = path;
        o.codec = QTextCodec::codecForName("GB18030");
        // Five fields of 20 bytes match the header written by ofdFile.
        o.fieldCount = 5;
        o.rowLength = RowLength;
        o.fields = fieldsOf(FiveFields);
        o.compressLevel = compressLevel;
        o.progress = &progress;
        o.questions = &answers;
        // blockSize is the size of each file read; compressThreads 0 leaves the choice of worker
        // use to the reader.
        o.blockSize = blockSize;
        o.compressThreads = compressThreads;
        o.arenaBlockSize = arenaBlockSize;
        o.afterEndLimit = afterEndLimit;
        return OFDRecordReader::read(o);
    }
};

} // namespace

class TestOfdRecordReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsRawRecords();
    void blockBoundaries();
    void endLine_data();
    void endLine();
    void restAfterEndTooLargeToKeep();
    void joinBrokenRecord_data();
    void joinBrokenRecord();
    void repairInFile_data();
    void repairInFile();
    void repairRefused_data();
    void repairRefused();
    void compressedLoad_data();
    void compressedLoad();
    void progressAndCancel();
    void openFailure();
    void arenaMatchesCopies_data();
    void arenaMatchesCopies();
    void bigFileInPreparedArena();
    void recordsLiveWithTheArena();
};

void TestOfdRecordReader::initTestCase()
{
    // The expected values come from qCompress, which sets up a fresh zlib stream
    // (about 256 KB) per call; with glibc's default trim threshold every call
    // gives that memory back and faults it in again. Keep it, as the program does.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void TestOfdRecordReader::readsRawRecords()
{
    // Bytes that are no valid GB18030 survive: records are never decoded.
    const QByteArray odd("\x81\x30\xFF\xFE\x80" "ABCDEFGHIJKLMNO", RowLength);
    // Four Chinese characters take 8 bytes in GB18030, and twelve A's fill the record to 20, as
    // checked next.
    const QByteArray chinese = QTextCodec::codecForName("GB18030")->fromUnicode("基金代码") + "AAAAAAAAAAAA";
    QCOMPARE(chinese.size(), RowLength);
    Fixture f;
    const OFDRecordReadResult r = f.read(ofdFile({"11122223333344555555", odd, chinese, "OFDCFEND"}));
    QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(r.headerLines.size(), 16);
    QCOMPARE(r.headerLines.at(10), QString("F1"));
    QCOMPARE(r.records, (QList<QByteArray>{"11122223333344555555", odd, chinese}));
    QCOMPARE(r.footerLine, QString("OFDCFEND"));
    QCOMPARE(r.footerLineNumber, 20);
    QCOMPARE(int(r.endLine), int(OFDRecordReadResult::EndNormal));
    QVERIFY(r.lastLineHasNewLine);
    QCOMPARE(r.repairedCount, 0);
    QCOMPARE(f.answers.repairQuestions, 0);
}

void TestOfdRecordReader::blockBoundaries()
{
    // Lines that straddle blocks, and header lines longer than a block, read the same.
    QList<QByteArray> body;
    for (int i = 0; i < 300; ++i)
        body << QByteArray::number(i).rightJustified(RowLength, 'x');
    body << "OFDCFEND";
    QByteArray content = ofdFile(body);
    // The first header line becomes 100 bytes, longer than the 17-byte reads below.
    content.replace("OFDCFDAT", QByteArray(100, 'H'));
    Fixture f;
    const OFDRecordReadResult big = f.read(content);
    // Reads of 17 bytes do not divide the 22-byte CRLF lines, so the line boundaries fall at
    // varying places inside the reads.
    const OFDRecordReadResult small = f.read(content, 0, 17);
    QCOMPARE(big.records.size(), 300);
    QCOMPARE(small.records, big.records);
    QCOMPARE(small.headerLines, big.headerLines);
    QCOMPARE(small.headerLines.first().size(), 100);
    QCOMPARE(int(small.endLine), int(OFDRecordReadResult::EndNormal));
}

void TestOfdRecordReader::endLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("footerLine");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("lastLineHasNewLine");
    QTest::addColumn<QByteArray>("afterEnd"); // the bytes after an early end line, kept as they are

    const QByteArray rec("11122223333344555555");
    QTest::newRow("lower-case end word") << ofdFile({rec, "ofdcfend"}) << 1 << "OFDCFEND" << 18
                                         << int(OFDRecordReadResult::EndNormal) << true << QByteArray();
    // chopped(2) drops the final CRLF, so lastLineHasNewLine is false.
    QTest::newRow("end word without line break") << ofdFile({rec, "OFDCFEND"}).chopped(2) << 1 << "OFDCFEND" << 18
                                                 << int(OFDRecordReadResult::EndNormal) << false << QByteArray();
    QTest::newRow("LF line ends") << ofdFile({rec, "OFDCFEND"}, "\n") << 1 << "OFDCFEND" << 18
                                  << int(OFDRecordReadResult::EndNormal) << true << QByteArray();
    // An empty line after the end word already makes the end EndEarly, and its CRLF is kept as the
    // rest.
    QTest::newRow("empty line after the end word") << ofdFile({rec, "OFDCFEND", ""}) << 1 << "OFDCFEND" << 18
                                                   << int(OFDRecordReadResult::EndEarly) << true << QByteArray("\r\n");
    // The record after the end word is not counted; its bytes and their CRLF are kept as they are.
    QTest::newRow("records after the end word are not read")
        << ofdFile({rec, "OFDCFEND", rec}) << 1 << "OFDCFEND" << 18 << int(OFDRecordReadResult::EndEarly) << true
        << QByteArray(rec + "\r\n");
    // Whatever follows, broken lines, another end word, a lone CR and no last line
    // break, is kept byte for byte and never taken for a record or a repair.
    QTest::newRow("anything after the end word, no last line break")
        << ofdFile({rec, "OFDCFEND", "1112222333", "OFDCFEND", "x\ry"}).chopped(2) << 1 << "OFDCFEND" << 18
        << int(OFDRecordReadResult::EndEarly) << true << QByteArray("1112222333\r\nOFDCFEND\r\nx\ry");
    QTest::newRow("ends on a record") << ofdFile({rec, rec}) << 2 << "" << 0 << int(OFDRecordReadResult::EndMissing)
                                      << true << QByteArray();
    QTest::newRow("ends on a record without line break")
        << ofdFile({rec, rec}).chopped(2) << 2 << "" << 0 << int(OFDRecordReadResult::EndMissing) << false
        << QByteArray();
    QTest::newRow("short last line is the end line, even half a record")
        << ofdFile({rec, "1112222333"}) << 1 << "1112222333" << 18 << int(OFDRecordReadResult::EndMissing) << true
        << QByteArray();
    // Removing "\r\n0\r\n" drops the record count line; "000" is not matched because its second
    // character is a '0'. The 15 lines left give no records and EndMissing.
    QTest::newRow("header only") << ofdFile({}).replace("\r\n0\r\n", "\r\n") << 0 << "" << 0
                                 << int(OFDRecordReadResult::EndMissing) << true << QByteArray();
}

void TestOfdRecordReader::endLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, afterEnd);
    // Read in one block, and in blocks of a few bytes into a small arena (the rest
    // then lies partly in the last block read, partly still in the file).
    for (const int blockSize : {1 << 20, 16}) {
        Fixture f;
        // The 64-byte arena goes with the 16-byte reads; the large reads use the default arena
        // block.
        f.arenaBlockSize = blockSize == 16 ? 64 : RecordArena::DefaultBlockSize;
        const OFDRecordReadResult r = f.read(content, 0, blockSize);
        QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
        QTEST(r.records.size(), "records");
        QTEST(r.footerLine, "footer");
        QTEST(r.footerLineNumber, "footerLine");
        QTEST(int(r.endLine), "end");
        QTEST(r.lastLineHasNewLine, "lastLineHasNewLine");
        // afterEnd must match byte for byte under both read sizes.
        QCOMPARE(r.asRead.afterEnd, afterEnd);
        QVERIFY(!r.asRead.afterEndTooLarge);
        QCOMPARE(f.answers.repairQuestions, 0);
    }
}

void TestOfdRecordReader::restAfterEndTooLargeToKeep()
{
    // The file still loads; the result says that the rest could not be kept (so
    // that the file is not saved without it).
    const QByteArray rec("11122223333344555555");
    Fixture f;
    // The rest is rec plus CRLF, 22 bytes. A limit of 21 is too small, so the rest is dropped and
    // flagged.
    f.afterEndLimit = rec.size() + 1;
    const OFDRecordReadResult tooLarge = f.read(ofdFile({rec, "OFDCFEND", rec}));
    QCOMPARE(int(tooLarge.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(int(tooLarge.endLine), int(OFDRecordReadResult::EndEarly));
    QCOMPARE(tooLarge.records.size(), 1);
    QVERIFY(tooLarge.asRead.afterEndTooLarge);
    QVERIFY(tooLarge.asRead.afterEnd.isEmpty());

    // With a limit of 22 the rest fits exactly, so a rest as large as the limit is kept.
    f.afterEndLimit = rec.size() + 2;
    const OFDRecordReadResult kept = f.read(ofdFile({rec, "OFDCFEND", rec}));
    QVERIFY(!kept.asRead.afterEndTooLarge);
    QCOMPARE(kept.asRead.afterEnd, rec + "\r\n");
}

void TestOfdRecordReader::joinBrokenRecord_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("record"); // empty: cannot be joined

    // 10+10 bytes make a full record, so the parts are just joined.
    QTest::newRow("nothing lost") << FiveFields << QByteArray("1112222333") << QByteArray("3344555555")
                                  << QByteArray("11122223333344555555");
    // 9+10 = 19 bytes, one short. The break at offset 9 lies in the third field (offsets 7 to 11),
    // and a blank fills that field's last byte, which gives "3333 " there.
    QTest::newRow("one byte lost inside field 2")
        << FiveFields << QByteArray("111222233") << QByteArray("3344555555") << QByteArray("11122223333 44555555");
    // The break at offset 7 starts the third field, and the blank again goes to the end of that
    // field.
    QTest::newRow("one byte lost at the start of field 2")
        << FiveFields << QByteArray("1112222") << QByteArray("33334455555X") << QByteArray("11122223333 4455555X");
    // The break at 16 lies in the last field (14 to 19), so two blanks end the record.
    QTest::newRow("two bytes lost in the last field")
        << FiveFields << QByteArray("1112222333334455") << QByteArray("55") << QByteArray("111222233333445555  ");
    // The break at 3 starts the second field (3 to 6), which becomes "22" plus two blanks.
    QTest::newRow("two bytes lost at the start of field 1")
        << FiveFields << QByteArray("111") << QByteArray("2233333445555XX") << QByteArray("11122  33333445555XX");
    // An empty first part with a full second part gives the second part unchanged.
    QTest::newRow("empty first part") << FiveFields << QByteArray() << QByteArray("11122223333344555555")
                                      << QByteArray("11122223333344555555");
    // 8+9 = 17 bytes leave three missing, more than can be filled, so the join fails.
    QTest::newRow("three bytes lost") << FiveFields << QByteArray("11122223") << QByteArray("344555555")
                                      << QByteArray();
    // 11+10 = 21 bytes are longer than a record, so the join fails.
    QTest::newRow("too long") << FiveFields << QByteArray("11122223333") << QByteArray("3344555555") << QByteArray();
    // Two lost bytes in a 1-byte field have nowhere to go: no short record is stored.
    QTest::newRow("two bytes lost at a 1-byte field")
        << QList<int>{3, 1, 4} << QByteArray("111") << QByteArray("33") << QByteArray();
    // The break at offset 0 starts the 1-byte first field, and 6 of 8 bytes are present.
    QTest::newRow("two bytes lost, 1-byte first field")
        << QList<int>{1, 3, 4} << QByteArray() << QByteArray("222333") << QByteArray();
}

void TestOfdRecordReader::joinBrokenRecord()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, record);
    int rowLength = 0;
    for (int l : lengths)
        rowLength += l;
    // The "untouched" marker shows that a failed join leaves the output as it was.
    QByteArray out("untouched");
    const bool ok = OFDRecordReader::joinBrokenRecord(first, second, fieldsOf(lengths), rowLength, &out);
    QCOMPARE(ok, !record.isEmpty());
    QCOMPARE(out, record.isEmpty() ? QByteArray("untouched") : record);
}

void TestOfdRecordReader::repairInFile_data()
{
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("footerLine");

    const QByteArray rec("11122223333344555555");
    // Invalid GB18030 bytes on both sides of the break are joined as they are.
    const QByteArray oddA("\x81\xFF" "12222333", 10);
    // 16+2 bytes are joined to 20 with two blanks. Joined lines count once: 16 + 1 + 1 + end line
    // = 19.
    QTest::newRow("CRLF inside the last field")
        << QList<QByteArray>{rec, "1112222333334455", "55", "OFDCFEND"}
        << QList<QByteArray>{rec, "111222233333445555  "} << 19;
    // A bare CR splits a line the same way, giving 9 and 10 bytes with one blank in the third
    // field.
    QTest::newRow("bare CR inside field 2")
        << QList<QByteArray>{"111222233\r3344555555", rec, "OFDCFEND"}
        << QList<QByteArray>{"11122223333 44555555", rec} << 19;
    QTest::newRow("LF at the start of field 2")
        << QList<QByteArray>{"1112222", "33334455555X", "OFDCFEND"}
        << QList<QByteArray>{"11122223333 4455555X"} << 18;
    // The empty line joins with the next record as an empty first part, so the two count as one
    // line and the footer is on 19.
    QTest::newRow("empty line between records")
        << QList<QByteArray>{rec, "", rec, "OFDCFEND"} << QList<QByteArray>{rec, rec} << 19;
    // The CR is one of the 20 bytes. The two pieces hold 10+9 = 19, and one blank goes at offset
    // 11, the end of the third field.
    QTest::newRow("right length holding a CR")
        << QList<QByteArray>{"1112222333\r334455555", "OFDCFEND"}
        << QList<QByteArray>{"11122223333 34455555"} << 18;
    QTest::newRow("raw bytes kept")
        << QList<QByteArray>{oddA, QByteArray("\xFE\x80" "44555555", 10), "OFDCFEND"}
        << QList<QByteArray>{oddA + QByteArray("\xFE\x80" "44555555", 10)} << 18;
    QTest::newRow("two broken records, one question")
        << QList<QByteArray>{"1112222", "33334455555X", rec, "111222233\r3344555555", "OFDCFEND"}
        << QList<QByteArray>{"11122223333 4455555X", rec, "11122223333 44555555"} << 20;
    // With no end word, the footer line stays 0 even after a repair.
    QTest::newRow("continuation is the last line")
        << QList<QByteArray>{"1112222333334455", "55"} << QList<QByteArray>{"111222233333445555  "} << 0;
}

void TestOfdRecordReader::repairInFile()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, footerLine);
    Fixture f;
    const OFDRecordReadResult r = f.read(ofdFile(body));
    QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(r.records, records);
    for (const QByteArray &record : r.records)
        QCOMPARE(record.size(), RowLength);
    // Every row asks exactly once, however many records are repaired.
    QCOMPARE(f.answers.repairQuestions, 1);
    QVERIFY(r.repairedCount >= 1);
    // Joined records count as one line.
    QCOMPARE(r.footerLineNumber, footerLine);
}

void TestOfdRecordReader::repairRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("length");

    const QByteArray rec("11122223333344555555");
    QTest::newRow("user declines") << QList<QByteArray>{rec, "1112222", "33334455555X", "OFDCFEND"} << false << 1
                                   << 18 << 7;
    // When the continuation is the end word, no question is asked and the short line fails as it
    // stands.
    QTest::newRow("continuation is the end word")
        << QList<QByteArray>{rec, "1112222", "ofdcfend"} << true << 0 << 18 << 7;
    // The question is asked, then the join fails because 9+8 bytes leave three missing. The
    // reported length, 18, includes the stray CR.
    QTest::newRow("three bytes missing")
        << QList<QByteArray>{"111222233\r33445555", rec, "OFDCFEND"} << true << 1 << 17 << 18;
    QTest::newRow("second broken record cannot be joined")
        << QList<QByteArray>{"1112222", "33334455555X", "11122", "2", "OFDCFEND"} << true << 1 << 18 << 5;
}

void TestOfdRecordReader::repairRefused()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(bool, answer);
    Fixture f;
    f.answers.repairAnswer = answer;
    const OFDRecordReadResult r = f.read(ofdFile(body));
    QCOMPARE(int(r.status), int(OFDRecordReadResult::RepairFailed));
    QTEST(f.answers.repairQuestions, "questions");
    QTEST(r.failedLineNumber, "line");
    QTEST(r.failedLineLength, "length");
    // On failure nothing half-read is handed on, not even the header lines.
    QVERIFY(r.headerLines.isEmpty());
    QVERIFY(r.records.isEmpty());
    QVERIFY(r.footerLine.isEmpty());
    QCOMPARE(r.footerLineNumber, 0);
    QCOMPARE(OFDRecordReader::repairFailedStatus("/cfg/OFD_22.ini", r.failedLineNumber),
             QString("/cfg/OFD_22.ini文件中第[%1]行数据解析失败...").arg(r.failedLineNumber));
    // The arguments are the config path, the type, the defined row length, and the failing line
    // with its length.
    QCOMPARE(OFDRecordReader::repairFailedInformation("/cfg/OFD_22.ini", "07", RowLength, 18, 7),
             QString("重要提示\r\n\r\n/cfg/OFD_22.ini中定义的记录长度和文件中不一致,解析失败\r\n/cfg/OFD_22.ini中07文件定义的"
                     "数据行长度为[20]\r\n实际打开的文件中第[18]行长度为[7]\r\n请检查是否是文件错误,或者定义错误"));
}

void TestOfdRecordReader::compressedLoad_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("on the reading thread") << 1;
    QTest::newRow("on four workers") << 4;
}

void TestOfdRecordReader::compressedLoad()
{
    QFETCH(int, threads);
    // Enough records for several batches; a repaired one in the middle keeps its place.
    QList<QByteArray> body;
    QList<QByteArray> expected;
    // 150000 records fill several batches. The broken line after record 70000 must come back
    // joined, in its place.
    for (int i = 0; i < 150000; ++i) {
        const QByteArray rec = QByteArray::number(i).rightJustified(RowLength, '0');
        body << rec;
        expected << rec;
        if (i == 70000) {
            body << "111222233\r3344555555";
            expected << "11122223333 44555555";
        }
    }
    body << "OFDCFEND";
    Fixture f;
    // Level 9 compression on the reading thread or on four workers, per row.
    const OFDRecordReadResult r = f.read(ofdFile(body), 9, 1 << 20, threads);
    QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(r.records.size(), expected.size());
    // Each record compressed (when that is smaller) or kept as read, in the arena.
    int compressed = 0;
    for (int i = 0; i < expected.size(); ++i) {
        // StoredRecord::plain with the same level gives back each record's bytes.
        QCOMPARE(StoredRecord::plain(r.records.at(i), 9), expected.at(i));
        QVERIFY(r.records.at(i).size() <= RowLength);
        QVERIFY(r.arena->contains(r.records.at(i).constData()));
        compressed += StoredRecord::hasCompressedShape(r.records.at(i)) ? 1 : 0;
    }
    // Both stored shapes must occur: some records compressed and some kept as read.
    QVERIFY(compressed > 0 && compressed < expected.size());
}

void TestOfdRecordReader::progressAndCancel()
{
    QList<QByteArray> body;
    for (int i = 0; i < 12000; ++i)
        body << QByteArray::number(i).rightJustified(RowLength, '0');
    body << "OFDCFEND";
    Fixture f;
    const OFDRecordReadResult all = f.read(ofdFile(body));
    QCOMPARE(all.records.size(), 12000);
    // Progress is reported every 5000 lines; with 12016 lines that gives the points 5000 and
    // 10000.
    QCOMPARE(f.progress.steps, (QList<qint64>{5000, 10000}));
    QCOMPARE(OFDRecordReader::progressMessage(5000), QStringLiteral("文件读取中,已读取数据记录5000行"));

    // Cancelled at the first progress point: what was read stays.
    Fixture g;
    // The first progress point stops the read.
    g.progress.stopAfter = 0;
    const OFDRecordReadResult cut = g.read(ofdFile(body));
    QCOMPARE(int(cut.status), int(OFDRecordReadResult::Cancelled));
    // The count includes header lines, so 5000 lines read hold 16 header lines and 4984 records.
    QCOMPARE(cut.records.size(), 5000 - 16);
    QCOMPARE(cut.headerLines.size(), 16);
}

void TestOfdRecordReader::openFailure()
{
    // Only the path and row length are set; the open fails before the other options are used.
    OFDRecordReader::Options o;
    o.path = "/nonexistent/OFD_001_002_20240105_07.TXT";
    o.rowLength = RowLength;
    const OFDRecordReadResult r = OFDRecordReader::read(o);
    QCOMPARE(int(r.status), int(OFDRecordReadResult::OpenFailed));
    QVERIFY(r.records.isEmpty());
    QCOMPARE(OFDRecordReader::openFailedMessage(), QString("解析失败:文件读取失败,请重试..."));
}

void TestOfdRecordReader::arenaMatchesCopies_data()
{
    QTest::addColumn<qint64>("arenaBlockSize");
    QTest::addColumn<int>("readSize");
    QTest::addColumn<QByteArray>("eol");
    QTest::addColumn<bool>("finalLineBreak");

    // Arena blocks smaller than a line, just a record, a record and its line break,
    // and bigger; reads smaller and bigger than a block.
    for (qint64 arena : {qint64(1), qint64(7), qint64(20), qint64(21), qint64(22), qint64(64), qint64(1000),
                         RecordArena::DefaultBlockSize}) {
        for (int readSize : {17, 1 << 20}) {
            for (const QByteArray &eol : {QByteArray("\r\n"), QByteArray("\n")}) {
                const QString name = QString("arena %1, reads of %2, %3").arg(arena).arg(readSize).arg(eol.size() == 2 ? "CRLF" : "LF");
                QTest::newRow(qPrintable(name)) << arena << readSize << eol << true;
            }
        }
        // Each arena size also gets a CRLF file with no final break, read in 17-byte pieces.
        QTest::newRow(qPrintable(QString("arena %1, no final line break").arg(arena))) << arena << 17 << QByteArray("\r\n") << false;
    }
}

void TestOfdRecordReader::arenaMatchesCopies()
{
    QFETCH(qint64, arenaBlockSize);
    QFETCH(int, readSize);
    QFETCH(QByteArray, eol);
    QFETCH(bool, finalLineBreak);
    // Records, a header line longer than any small block, a broken record in the
    // middle (joined: it owns its bytes) and the end word.
    const int repairedAt = 150;
    QList<QByteArray> body;
    for (int i = 0; i < 300; ++i) {
        // Record 150 is written as two lines that the reader must join.
        if (i == repairedAt)
            body << "1112222" << "33334455555X";
        else
            body << QByteArray::number(i * 7919).rightJustified(RowLength, char('a' + i % 26));
    }
    body << "OFDCFEND";
    QByteArray content = ofdFile(body, eol).replace("OFDCFDAT", QByteArray(100, 'H'));
    if (!finalLineBreak)
        content.chop(eol.size());

    Fixture copies;
    // Block size 0 gives the reference read: plain copies and no arena.
    copies.arenaBlockSize = 0;
    const OFDRecordReadResult expected = copies.read(content, 0, readSize);
    QVERIFY(!expected.arena);
    QCOMPARE(expected.records.size(), 300);
    QCOMPARE(expected.records.at(repairedAt), QByteArray("11122223333 4455555X"));

    Fixture f;
    f.arenaBlockSize = arenaBlockSize;
    const OFDRecordReadResult r = f.read(content, 0, readSize);
    QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(r.records, expected.records);
    QCOMPARE(r.headerLines, expected.headerLines);
    QCOMPARE(r.footerLine, expected.footerLine);
    QCOMPARE(r.footerLineNumber, expected.footerLineNumber);
    QCOMPARE(int(r.endLine), int(OFDRecordReadResult::EndNormal));
    QCOMPARE(r.lastLineHasNewLine, finalLineBreak);
    // Exactly the one record written across two lines is repaired.
    QCOMPARE(r.repairedCount, 1);
    QVERIFY(r.arena);
    for (int i = 0; i < r.records.size(); ++i) {
        const QByteArray &rec = r.records.at(i);
        QCOMPARE(rec.size(), RowLength);
        // Records read as they are point into the arena, with no line break inside;
        // the joined one does not.
        const bool inArena = r.arena->contains(rec.constData()) && r.arena->contains(rec.constData() + RowLength - 1);
        QVERIFY2(inArena == (i != repairedAt), qPrintable(QString("record %1").arg(i)));
    }
}

void TestOfdRecordReader::bigFileInPreparedArena()
{
    // Over the size at which workers fault the arena in ahead of the reader, in
    // blocks of 2 MB: several prepared blocks, lines cut at each block's end.
    QList<QByteArray> body;
    for (int i = 0; i < 450000; ++i)
        body << QByteArray::number(i).rightJustified(RowLength, 'r');
    body << "OFDCFEND";
    const QByteArray content = ofdFile(body);
    // 450000 lines of 22 bytes come to about 9.9 MB, over the 9 MiB checked here.
    QVERIFY(content.size() > 9 * 1024 * 1024);
    Fixture copies;
    copies.arenaBlockSize = 0;
    const OFDRecordReadResult expected = copies.read(content);
    Fixture f;
    f.arenaBlockSize = 2 * 1024 * 1024;
    const OFDRecordReadResult r = f.read(content);
    QCOMPARE(int(r.status), int(OFDRecordReadResult::Ok));
    QCOMPARE(r.records.size(), 450000);
    QVERIFY(r.records == expected.records);
    QCOMPARE(int(r.endLine), int(OFDRecordReadResult::EndNormal));
    // The blocks prepared for the file and used, no more.
    QCOMPARE(qint64(r.arena->blockCount()), content.size() / f.arenaBlockSize + 1);
    QVERIFY(r.arena->contains(r.records.last().constData()));
}

void TestOfdRecordReader::recordsLiveWithTheArena()
{
    const QByteArray rec("11122223333344555555");
    const QByteArray content = ofdFile({rec, "AAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBB", "OFDCFEND"});
    // The arena first, so that it goes last: records hold their headers there.
    std::shared_ptr<RecordArena> arena;
    QList<QByteArray> records;
    {
        Fixture f;
        f.arenaBlockSize = 64;
        OFDRecordReadResult r = f.read(content);
        QVERIFY(r.arena);
        // Taken over as the window does; the result and the file go.
        records.swap(r.records);
        arena.swap(r.arena);
    }
    QCOMPARE(records, (QList<QByteArray>{rec, "AAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBB"}));

    // Writing to a record copies it first; the arena keeps the bytes as read.
    const char *before = records.at(1).constData();
    QVERIFY(arena->contains(before));
    // After the write the record must lie outside the arena, while the arena bytes stay as read
    // (checked below).
    records[1][0] = 'Z';
    records[1].append("tail");
    QCOMPARE(records.at(1), QByteArray("ZAAAAAAAAAAAAAAAAAAAtail"));
    QVERIFY(!arena->contains(records.at(1).constData()));
    QCOMPARE(QByteArray(before, RowLength), QByteArray("AAAAAAAAAAAAAAAAAAAA"));
    // Changing a copy leaves the stored record unchanged.
    QByteArray copy = records.at(2);
    copy.replace('B', 'c');
    QCOMPARE(records.at(2), QByteArray("BBBBBBBBBBBBBBBBBBBB"));

    // Compressed records are packed into an arena too; nothing stored, no arena.
    Fixture g;
    // Level 6 compression also leaves an arena in the result.
    QVERIFY(g.read(content, 6).arena);
    // With the repair declined, the read fails and stores nothing, so no arena is returned.
    g.answers.repairAnswer = false;
    const OFDRecordReadResult failed = g.read(ofdFile({rec, "1112222", "33334455555X", "OFDCFEND"}));
    QCOMPARE(int(failed.status), int(OFDRecordReadResult::RepairFailed));
    QVERIFY(!failed.arena);
}

QTEST_GUILESS_MAIN(TestOfdRecordReader)
#include "tst_ofdrecordreader.moc"
