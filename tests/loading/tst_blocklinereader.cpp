// The block line reader under the OFD, FIXED and CSV record passes: lines and
// their terminators across block ends (and across the chunks a larger file is
// read ahead in), the rest of a file, the checksum of the bytes read, and a read
// error told from the end.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/blocklinereader.h"
#include "loading/csvrecordreader.h"
#include "loading/fixedrecordreader.h"
#include "loading/ofdrecordreader.h"
#include "loading/recordarena.h"

class TestBlockLineReader : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void restAfterSomeLines_data();
    void restAfterSomeLines();
    void stoppedEarlyKeepsItsArena();
    void readErrorIsNoEnd();
};

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    QFile out(dir.filePath("f.txt"));
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return QString();
    return out.fileName();
}

// Lines of many lengths (a few longer than the chunks read), with "\r\n", "\n" and
// a "\r" inside a line; the last one without a terminator.
QByteArray manyLines(QStringList *expected)
{
    QByteArray content;
    for (int i = 0; i < 6000; ++i) {
        QByteArray line = QByteArray::number(i) + ':' + QByteArray(i % 97, char('a' + i % 26));
        if (i % 1000 == 999)
            line += QByteArray(9000, 'L');
        if (i % 501 == 0)
            line += "\rx";
        const bool crlf = i % 3 != 0;
        content += line + (crlf ? "\r\n" : "\n");
        *expected << QString::fromLatin1(line) + (crlf ? "|2" : "|1");
    }
    content += "end";
    *expected << "end|0";
    return content;
}

} // namespace

void TestBlockLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<qint64>("arenaBlock"); // 0: no arena
    QTest::addColumn<QStringList>("expected"); // line "|" terminator code
    QTest::addColumn<bool>("readsAhead");

    const QStringList mixed{"a|2", "bb|1", "|2", "c\rc|1", "last|0"};
    const QByteArray content("a\r\nbb\n\r\nc\rc\nlast");
    QTest::newRow("one block") << content << 4096 << qint64(0) << mixed << false;
    QTest::newRow("tiny blocks") << content << 1 << qint64(0) << mixed << false;
    QTest::newRow("tiny blocks, arena") << content << 1 << qint64(64) << mixed << false;
    QTest::newRow("a lone CR ends the file") << QByteArray("x\ny\r") << 16 << qint64(0) << QStringList{"x|1", "y|1"}
                                             << false;
    const QByteArray longLine(100000, 'L');
    QTest::newRow("a line longer than many blocks") << longLine + "\nz\n" << 16 << qint64(64)
                                                    << QStringList{QString(longLine) + "|1", "z|1"} << true;
    QTest::newRow("empty file") << QByteArray() << 16 << qint64(0) << QStringList() << false;

    QStringList expected;
    const QByteArray many = manyLines(&expected);
    QTest::newRow("read ahead, one arena block") << many << 4096 << RecordArena::DefaultBlockSize << expected << true;
    QTest::newRow("read ahead, lines across arena blocks") << many << 4096 << qint64(50000) << expected << true;
    QTest::newRow("read ahead, chunks of one byte") << many << 1 << qint64(30000) << expected << true;
    QTest::newRow("no arena, lines across blocks") << many << 4096 << qint64(0) << expected << false;
    QTest::newRow("too short to read ahead") << many << 1024 * 1024 << RecordArena::DefaultBlockSize << expected
                                             << false;
}

void TestBlockLineReader::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, blockSize);
    QFETCH(qint64, arenaBlock);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QFile file(writeFile(dir, content));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const bool withArena = arenaBlock > 0;
    BlockLineReader reader(file, blockSize, withArena ? std::make_shared<RecordArena>(arenaBlock) : nullptr);
    QStringList seen;
    QList<const char *> starts;
    const char *data = nullptr;
    qint64 size = 0;
    int terminator = 0;
    while (reader.next(&data, &size, &terminator)) {
        seen << QString::fromLatin1(data, int(size)) + "|" + QString::number(terminator);
        starts << data;
    }
    QCOMPARE(seen, expected);
    QVERIFY(!reader.failed());
    QTEST(reader.readsAhead(), "readsAhead");
    // Every byte, in file order, however it was read.
    QVERIFY(reader.wholeFileChecksum() == FileChecksum::of(content.constData(), content.size()));
    if (withArena) {
        // Lines stay where they were handed out for the arena's life.
        for (int i = 0; i < starts.size(); ++i)
            QCOMPARE(QString::fromLatin1(starts.at(i), expected.at(i).section('|', 0, 0).size()),
                     expected.at(i).section('|', 0, 0));
    }
}

void TestBlockLineReader::restAfterSomeLines_data()
{
    QTest::addColumn<int>("lines"); // handed out before the rest is asked for
    QTest::addColumn<qint64>("arenaBlock");
    QTest::newRow("none, read ahead") << 0 << RecordArena::DefaultBlockSize;
    QTest::newRow("some, read ahead") << 700 << RecordArena::DefaultBlockSize;
    QTest::newRow("most, read ahead, small blocks") << 5990 << qint64(50000);
    QTest::newRow("some, no arena") << 700 << qint64(0);
}

void TestBlockLineReader::restAfterSomeLines()
{
    // The rest is every byte behind the lines handed out, also those of a chunk
    // that was on its way when it was asked for.
    QFETCH(int, lines);
    QFETCH(qint64, arenaBlock);
    QStringList expected;
    const QByteArray content = manyLines(&expected);
    QTemporaryDir dir;
    QFile file(writeFile(dir, content));
    QVERIFY(file.open(QIODevice::ReadOnly));
    BlockLineReader reader(file, 4096, arenaBlock > 0 ? std::make_shared<RecordArena>(arenaBlock) : nullptr);
    const char *data = nullptr;
    qint64 size = 0;
    int terminator = 0;
    qint64 handedOut = 0;
    for (int i = 0; i < lines; ++i) {
        QVERIFY(reader.next(&data, &size, &terminator));
        handedOut += size + terminator;
    }
    QCOMPARE(reader.readsAhead(), arenaBlock > 0 && lines > 0);
    QByteArray rest;
    QVERIFY(reader.readRest(&rest, content.size()));
    QCOMPARE(rest.size(), content.size() - handedOut);
    QVERIFY(rest == content.mid(int(handedOut)));
    QVERIFY(!reader.next(&data, &size, &terminator));
    QVERIFY(reader.wholeFileChecksum() == FileChecksum::of(content.constData(), content.size()));

    // One byte short of the rest is too much to keep.
    QFile again(file.fileName());
    QVERIFY(again.open(QIODevice::ReadOnly));
    BlockLineReader limited(again, 4096, arenaBlock > 0 ? std::make_shared<RecordArena>(arenaBlock) : nullptr);
    for (int i = 0; i < lines; ++i)
        QVERIFY(limited.next(&data, &size, &terminator));
    QVERIFY(!limited.readRest(&rest, content.size() - handedOut - 1));
    QVERIFY(rest.isEmpty());
    QVERIFY(!limited.failed());
}

void TestBlockLineReader::stoppedEarlyKeepsItsArena()
{
    // A pass that stops after a few lines (cancelled, or a record it cannot take)
    // may drop its arena while the reader still reads ahead into it: the reader
    // keeps the arena until the chunk is in and the reader is gone.
    QStringList expected;
    const QByteArray content = manyLines(&expected);
    QTemporaryDir dir;
    QFile file(writeFile(dir, content));
    QVERIFY(file.open(QIODevice::ReadOnly));
    auto arena = std::make_shared<RecordArena>(RecordArena::DefaultBlockSize);
    const std::weak_ptr<RecordArena> watch = arena;
    {
        BlockLineReader reader(file, 4096, arena);
        const char *data = nullptr;
        qint64 size = 0;
        int terminator = 0;
        for (int i = 0; i < 3; ++i)
            QVERIFY(reader.next(&data, &size, &terminator));
        QCOMPARE(QString::fromLatin1(data, int(size)) + "|" + QString::number(terminator), expected.at(2));
        QVERIFY(reader.readsAhead());
        // Not read to its end: no checksum of the file.
        QCOMPARE(reader.wholeFileChecksum().size(), qint64(0));
        arena.reset();
        QVERIFY(!watch.expired());
    }
    QVERIFY(watch.expired());
}

void TestBlockLineReader::readErrorIsNoEnd()
{
    // The kernel refuses to read this file at its start: opening works, reading fails.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    QFile file(unreadable);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("no readable-to-open, unreadable-to-read file here");
    BlockLineReader reader(file, 4096, nullptr);
    const char *data = nullptr;
    qint64 size = 0;
    int terminator = 0;
    QVERIFY(!reader.next(&data, &size, &terminator));
    QVERIFY(reader.failed());

    // The record passes do not take such a file for an empty one.
    OFDRecordReader::Options ofd;
    ofd.path = unreadable;
    ofd.rowLength = 10;
    QCOMPARE(int(OFDRecordReader::read(ofd).status), int(OFDRecordReadResult::OpenFailed));
    FixedRecordReader::Options fixed;
    fixed.path = unreadable;
    fixed.codec = QTextCodec::codecForName("GB18030");
    QCOMPARE(int(FixedRecordReader::read(fixed).status), int(FixedRecordReadResult::OpenFailed));
    CsvRecordReader::Options csv;
    csv.path = unreadable;
    QCOMPARE(int(CsvRecordReader::read(csv).status), int(CsvRecordReadResult::ReadFailed));
}

QTEST_GUILESS_MAIN(TestBlockLineReader)
#include "tst_blocklinereader.moc"
