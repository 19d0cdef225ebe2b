// The block line reader under the OFD, FIXED and CSV record passes: lines and
// their terminators across block ends, and a read error told from the end.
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
    void readErrorIsNoEnd();
};

void TestBlockLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<bool>("withArena");
    QTest::addColumn<QStringList>("expected"); // line "|" terminator code

    const QStringList mixed{"a|2", "bb|1", "|2", "c\rc|1", "last|0"};
    const QByteArray content("a\r\nbb\n\r\nc\rc\nlast");
    QTest::newRow("one block") << content << 4096 << false << mixed;
    QTest::newRow("tiny blocks") << content << 1 << false << mixed;
    QTest::newRow("tiny blocks, arena") << content << 1 << true << mixed;
    QTest::newRow("a lone CR ends the file") << QByteArray("x\ny\r") << 16 << false << QStringList{"x|1", "y|1"};
    const QByteArray longLine(100000, 'L');
    QTest::newRow("a line longer than many blocks") << longLine + "\nz\n" << 16 << true
                                                    << QStringList{QString(longLine) + "|1", "z|1"};
    QTest::newRow("empty file") << QByteArray() << 16 << false << QStringList();
}

void TestBlockLineReader::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, blockSize);
    QFETCH(bool, withArena);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QFile out(dir.filePath("f.txt"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    QFile file(out.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    RecordArena arena(64);
    BlockLineReader reader(file, blockSize, withArena ? &arena : nullptr);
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
    if (withArena) {
        // Lines stay where they were handed out for the arena's life.
        for (int i = 0; i < starts.size(); ++i)
            QCOMPARE(QString::fromLatin1(starts.at(i), expected.at(i).section('|', 0, 0).size()),
                     expected.at(i).section('|', 0, 0));
    }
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
