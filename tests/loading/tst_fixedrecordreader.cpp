// Record pass over FIXED files: header lines, raw records of several shapes,
// trailer lines, the length check, compressed storage, progress and cancel.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/fixedrecordreader.h"
#include "model/storedrecord.h"
#include "support/recordingprogress.h"

namespace {

// Looks up the GB18030 codec by name. The fixture's codec and gbBytes both use it, so the bytes
// written and the text read back go through the same encoding.
QTextCodec *gb() { return QTextCodec::codecForName("GB18030"); }

// Each test builds its own Fixture. read() writes into the fixture's temporary directory, and the
// options point at the fixture's own progress recorder, so that recorder collects the reports of
// that read only.
struct Fixture
{
    QTemporaryDir dir;
    RecordingProgress progress;
    // The constructor fills these options, and a test may change any of them before calling
    // read(). Each call to read() sets path again.
    FixedRecordReader::Options options;

    // Records of 7 (two fields) or 12 bytes (three fields).
    Fixture(int dr, int eir)
    {
        options.codec = gb();
        // dr is the 1-based line of the first record, so every line before it is a header line.
        // With dr = 3, "V1" and "2" become headerLines.
        options.dataRowBeginIndex = dr;
        // eir is the number of trailer lines at the end of the file. With eir = 1, the final "END"
        // becomes footerLines rather than a record.
        options.endIgnoreRow = eir;
        // Maps each accepted line length to its field count: 7 means two fields and 12 means
        // three. A record of any other length, such as the 8-byte "AAABBBBB" below, ends the read
        // with LengthMismatch.
        options.rowLengthHash = {{7, 2}, {12, 3}};
        options.progress = &progress;
        // With 64-byte blocks, a file of 2500 nine-byte lines spans hundreds of blocks, so many
        // lines are split across a block border.
        options.blockSize = 64; // lines cross block borders
    }

    // Writes the content to T_1.TXT in the temporary directory, truncating it, then runs the
    // reader on that path. If the file cannot be opened for writing, nothing is written and the
    // reader sees whatever is already at that path.
    FixedRecordReadResult read(const QByteArray &content)
    {
        options.path = dir.filePath("T_1.TXT");
        QFile file(options.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        file.close();
        return FixedRecordReader::read(options);
    }
};

// Encodes text to GB18030 bytes, for tests that need raw CJK lines.
QByteArray gbBytes(const QString &text) { return gb()->fromUnicode(text); }

} // namespace

class TestFixedRecordReader : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void lengthInCharacters();
    void compressedTrailerIsDecoded();
    void progressAndCancel();
    void cannotOpen();
    void messages();
    void endLineWarning_data();
    void endLineWarning();
};

void TestFixedRecordReader::shapes_data()
{
    QTest::addColumn<int>("dr");
    QTest::addColumn<int>("eir");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("footer");
    QTest::addColumn<bool>("lastLineHasNewLine");
    QTest::addColumn<int>("failedLine"); // 0: read without fault
    // Byte or character length of the failing line. It is 0 for an empty line and also 0 when the
    // read succeeds.
    QTest::addColumn<int>("failedLength");

    const QByteArray longRec = "AAABBBB12345";
    // The last record is five ASCII bytes plus two non-ASCII bytes, 7 bytes in all. In the default
    // byte counting it matches the length-7 layout, so it is accepted as it is.
    QTest::newRow("two lengths mixed, header, trailer")
        << 3 << 1 << QByteArray("V1\r\n2\r\nAAABBBB\r\n" + longRec + "\r\nAAABB\xd6\xd0\r\nEND\r\n")
        << QStringList{"V1", "2"} << QList<QByteArray>{"AAABBBB", longRec, "AAABB\xd6\xd0"} << QStringList{"END"}
        << true << 0 << 0;
    QTest::newRow("last line without terminator") << 1 << 0 << QByteArray("AAABBBB\nAAABBBB") << QStringList()
                                                  << QList<QByteArray>{"AAABBBB", "AAABBBB"} << QStringList()
                                                  << false << 0 << 0;
    // A trailing lone "\r" ends the last line as "\r\n" would. Both records are still "AAABBBB"
    // and lastLineHasNewLine is true.
    QTest::newRow("a last carriage return is a terminator")
        << 1 << 0 << QByteArray("AAABBBB\nAAABBBB\r") << QStringList() << QList<QByteArray>{"AAABBBB", "AAABBBB"}
        << QStringList() << true << 0 << 0;
    // eir is 1, yet the expected footer is empty: the final line is 12 bytes, an accepted length,
    // so it stays a record.
    QTest::newRow("last line of an allowed length stays a record")
        << 2 << 1 << QByteArray("H\r\nAAABBBB\r\n" + longRec + "\r\n") << QStringList{"H"}
        << QList<QByteArray>{"AAABBBB", longRec} << QStringList() << true << 0 << 0;
    QTest::newRow("two trailer lines in their order")
        << 1 << 2 << QByteArray("AAABBBB\r\nT1\r\nT2\r\n") << QStringList() << QList<QByteArray>{"AAABBBB"}
        << QStringList{"T1", "T2"} << true << 0 << 0;
    QTest::newRow("header only") << 3 << 0 << QByteArray("V1\r\n2\r\n") << QStringList{"V1", "2"}
                                 << QList<QByteArray>() << QStringList() << true << 0 << 0;
    QTest::newRow("fewer records than trailer lines: not split, then too short")
        << 2 << 2 << QByteArray("H\r\nEND\r\n") << QStringList() << QList<QByteArray>() << QStringList() << true
        << 2 << 3;
    QTest::newRow("wrong length in the middle, counted from the top")
        << 3 << 1 << QByteArray("V1\r\n2\r\nAAABBBB\r\nAAABBBB\r\nAAABBBBB\r\nAAABBBB\r\nEND\r\n") << QStringList()
        << QList<QByteArray>() << QStringList() << true << 5 << 8;
    QTest::newRow("wrong length without trailer lines")
        << 1 << 0 << QByteArray("AAABBBB\r\nEND\r\n") << QStringList() << QList<QByteArray>() << QStringList()
        << true << 2 << 3;
    QTest::newRow("empty line inside the records") << 1 << 1 << QByteArray("AAABBBB\r\n\r\nAAABBBB\r\nEND\r\n")
                                                   << QStringList() << QList<QByteArray>() << QStringList() << true
                                                   << 2 << 0;
}

void TestFixedRecordReader::shapes()
{
    QFETCH(int, dr);
    QFETCH(int, eir);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, header);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, footer);
    QFETCH(bool, lastLineHasNewLine);
    QFETCH(int, failedLine);
    QFETCH(int, failedLength);

    // Records as copies, and as views of an arena whose blocks are small enough
    // that lines cross from one block to the next.
    for (const qint64 arenaBlockSize : {qint64(0), qint64(32), RecordArena::DefaultBlockSize}) {
        Fixture f(dr, eir);
        f.options.arenaBlockSize = arenaBlockSize;
        const FixedRecordReadResult r = f.read(content);
        // A nonzero failedLine in the row data means the expected status is LengthMismatch; zero
        // means Ok.
        QCOMPARE(int(r.status), int(failedLine ? FixedRecordReadResult::LengthMismatch : FixedRecordReadResult::Ok));
        QCOMPARE(r.failedLineNumber, failedLine);
        QCOMPARE(r.failedLength, failedLength);
        QCOMPARE(r.headerLines, header);
        QCOMPARE(r.records, records);
        QCOMPARE(r.footerLines, footer);
        QCOMPARE(r.lastLineHasNewLine, lastLineHasNewLine);
        // Nothing kept after a refusal, not even the arena.
        QCOMPARE(bool(r.arena), arenaBlockSize > 0 && !failedLine);
    }
}

void TestFixedRecordReader::lengthInCharacters()
{
    // "中文中文ABC" is 7 characters and 11 GB18030 bytes.
    const QByteArray cjk = gbBytes("中文中文ABC");
    const QByteArray content = "AAABBBB\r\n" + cjk + "\r\n" + gbBytes("结束") + "\r\n";
    Fixture chars(1, 1);
    chars.options.countCharacters = true;
    FixedRecordReadResult r = chars.read(content);
    QCOMPARE(int(r.status), int(FixedRecordReadResult::Ok));
    QCOMPARE(r.records, (QList<QByteArray>{"AAABBBB", cjk}));
    // The trailer line is returned decoded through the GB18030 codec, not as raw bytes.
    QCOMPARE(r.footerLines, QStringList{"结束"});

    Fixture bytes(1, 1);
    const FixedRecordReadResult inBytes = bytes.read(content);
    QCOMPARE(int(inBytes.status), int(FixedRecordReadResult::LengthMismatch));
    QCOMPARE(inBytes.failedLineNumber, 2);
    QCOMPARE(inBytes.failedLength, 11);

    // A codec that is not ASCII-transparent counts characters by decoding.
    Fixture utf16(1, 0);
    utf16.options.codec = QTextCodec::codecForName("UTF-16LE");
    utf16.options.countCharacters = true;
    // Only length 3 is accepted, so the 6-byte UTF-16LE line passes only because it decodes to 3
    // characters.
    utf16.options.rowLengthHash = {{3, 1}};
    // "ABC" in UTF-16LE, 6 bytes (no line feed inside).
    const FixedRecordReadResult wide = utf16.read(QByteArray("A\0B\0C\0", 6));
    QCOMPARE(int(wide.status), int(FixedRecordReadResult::Ok));
    QCOMPARE(wide.records.size(), 1);
}

// With compressLevel 6, records are stored packed. StoredRecord::plain needs the same level to
// give back the original bytes. Trailer lines are still returned as decoded text.
void TestFixedRecordReader::compressedTrailerIsDecoded()
{
    Fixture f(2, 1);
    f.options.compressLevel = 6;
    const QByteArray end = gbBytes("结束");
    const FixedRecordReadResult r = f.read("H\r\nAAABBBB\r\nAAABBBB12345\r\n" + end + "\r\n");
    QCOMPARE(int(r.status), int(FixedRecordReadResult::Ok));
    QCOMPARE(r.records.size(), 2);
    QCOMPARE(StoredRecord::plain(r.records.at(0), 6), QByteArray("AAABBBB"));
    QCOMPARE(StoredRecord::plain(r.records.at(1), 6), QByteArray("AAABBBB12345"));
    QCOMPARE(r.footerLines, QStringList{"结束"});
}

void TestFixedRecordReader::progressAndCancel()
{
    QByteArray content = "H\r\n";
    for (int i = 0; i < 2500; ++i)
        content += "AAABBBB\r\n";
    Fixture f(2, 0);
    FixedRecordReadResult r = f.read(content);
    QCOMPARE(int(r.status), int(FixedRecordReadResult::Ok));
    QCOMPARE(r.records.size(), 2500);
    // With one header line and 2500 records, the two expected reports at 1000 and 2000 follow the
    // 1000-step in the counter.
    QCOMPARE(f.progress.steps, (QList<qint64>{1000, 2000}));
    QCOMPARE(FixedRecordReader::progressMessage(2000), QStringLiteral("文件读取中,已读取数据记录2000行"));

    Fixture cancel(2, 0);
    // With stopAfter set to 0, the read is expected to stop at the first report. linesRead is then
    // 1000, which counts the header line, so only 999 records are kept.
    cancel.progress.stopAfter = 0;
    const FixedRecordReadResult stopped = cancel.read(content);
    QCOMPARE(int(stopped.status), int(FixedRecordReadResult::Cancelled));
    QCOMPARE(stopped.linesRead, 1000);
    QCOMPARE(stopped.records.size(), 999);
}

void TestFixedRecordReader::cannotOpen()
{
    Fixture f(1, 0);
    // The path is set directly and read() is called on the reader itself, so no file is written
    // and the open must fail.
    f.options.path = f.dir.filePath("missing.txt");
    const FixedRecordReadResult r = FixedRecordReader::read(f.options);
    QCOMPARE(int(r.status), int(FixedRecordReadResult::OpenFailed));
    QVERIFY(r.records.isEmpty());
}

void TestFixedRecordReader::messages()
{
    // The hash lists 150 first, but the expected message lists 120 before 150, sorted by length.
    // Each entry is shown as length(field count).
    const QHash<int, int> lengths{{150, 12}, {120, 10}};
    QCOMPARE(FixedRecordReader::lengthMismatchInformation("BANK_*.TXT|V1", lengths, false, 5, 8),
             QString("重要提示\r\n\r\n[BANK_*.TXT|V1]中定义的记录长度和打开的文件中不一致,解析失败\r\n"
                     "[BANK_*.TXT|V1]中文件定义的数据行长度可以为[120(10个字段)/150(12个字段)]字节\r\n"
                     "实际打开的文件中第[5]行长度为[8]\r\n"
                     "请检查是否是文件错误,或者配置定义错误,或者你打开的是别的版本的文件(如果是请先配置!)"));
    // Passing true for the fourth argument switches the unit word from bytes (字节) to characters
    // (字符). The rest of the text is unchanged.
    QVERIFY(FixedRecordReader::lengthMismatchInformation("G", lengths, true, 5, 8)
                .contains("150(12个字段)]字符\r\n实际打开的文件中第[5]行"));
}

void TestFixedRecordReader::endLineWarning_data()
{
    QTest::addColumn<QString>("lastrowcheck");
    QTest::addColumn<QStringList>("footer");
    QTest::addColumn<QString>("warning");

    // An empty lastrowcheck turns the check off, so no warning is produced whatever the footer
    // holds.
    QTest::newRow("no check") << "" << QStringList() << "";
    // Only the last footer line is compared. "X" before "END" does not matter.
    QTest::newRow("end line as configured") << "END" << QStringList{"X", "END"} << "";
    QTest::newRow("end line differs")
        << "END" << QStringList{"END", "end"}
        << "\r\n\r\n当前打开的文件最后一行内容是\"end\"不是\"END\",根据配置的解析规则,正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
    QTest::newRow("no trailer") << "END" << QStringList()
                                << "\r\n\r\n根据配置的解析规则,正常来说此文件应该以\"END\"为结束行,"
                                   "当前打开的文件疑似缺少此结束标志!!!\r\n\r\n";
    // The footer line goes into the message as literal text: "%1%2" is not taken as placeholders
    // and is not replaced.
    QTest::newRow("a line quoting %1 stays as written")
        << "END" << QStringList{"%1%2"}
        << "\r\n\r\n当前打开的文件最后一行内容是\"%1%2\"不是\"END\",根据配置的解析规则,正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
}

void TestFixedRecordReader::endLineWarning()
{
    QFETCH(QString, lastrowcheck);
    QFETCH(QStringList, footer);
    QFETCH(QString, warning);
    QCOMPARE(FixedRecordReader::endLineWarning(lastrowcheck, footer), warning);
}

QTEST_GUILESS_MAIN(TestFixedRecordReader)
#include "tst_fixedrecordreader.moc"
