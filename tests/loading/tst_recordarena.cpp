// The memory that records read from a file point into: blocks stay where they are,
// prepared blocks are faulted in without their contents being touched.
#include <QtTest>

#include <cstring>

#include "loading/recordarena.h"

class TestRecordArena : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
    void preparedBlocksKeepWhatIsWritten_data();
    void preparedBlocksKeepWhatIsWritten();
    void unusedPreparedBlocksAreReleased();
};

void TestRecordArena::blocks_data()
{
    QTest::addColumn<qint64>("blockSize");
    QTest::newRow("heap blocks") << qint64(100);
    QTest::newRow("mapped blocks") << qint64(2 * 1024 * 1024);
}

void TestRecordArena::blocks()
{
    QFETCH(qint64, blockSize);
    RecordArena arena(blockSize);
    qint64 size1 = 0;
    qint64 size2 = 0;
    qint64 size3 = 0;
    char *a = arena.newBlock(1, &size1);
    std::memset(a, 'a', size_t(size1));
    char *b = arena.newBlock(blockSize * 3, &size2); // a line longer than a block
    std::memset(b, 'b', size_t(size2));
    char *c = arena.newBlock(0, &size3);
    QCOMPARE(size1, blockSize);
    QCOMPARE(size2, blockSize * 3);
    QCOMPARE(size3, blockSize);
    QCOMPARE(arena.blockCount(), 3);
    QCOMPARE(arena.reservedBytes(), blockSize * 5);
    // Earlier blocks are neither moved nor reused.
    QVERIFY(a[0] == 'a' && a[size1 - 1] == 'a' && b[0] == 'b' && b[size2 - 1] == 'b');
    QVERIFY(arena.contains(a) && arena.contains(a + size1 - 1) && arena.contains(b + size2 - 1) && arena.contains(c));
    const char local = 0;
    QVERIFY(!arena.contains(&local));
}

void TestRecordArena::preparedBlocksKeepWhatIsWritten_data()
{
    QTest::addColumn<qint64>("blockSize");
    QTest::addColumn<qint64>("prepared");
    QTest::addColumn<int>("threads");
    const qint64 mb = 1024 * 1024;
    QTest::newRow("mapped, several workers") << 2 * mb << 9 * mb << 4;
    QTest::newRow("mapped, one worker, more used than prepared") << 4 * mb << 3 * mb << 1;
    QTest::newRow("heap blocks (not faulted in ahead)") << qint64(1000) << qint64(5000) << 2;
}

void TestRecordArena::preparedBlocksKeepWhatIsWritten()
{
    QFETCH(qint64, blockSize);
    QFETCH(qint64, prepared);
    QFETCH(int, threads);
    // The reader writes into blocks while the workers still fault them in: every
    // byte written must stay as written.
    RecordArena arena(blockSize);
    arena.prepare(prepared, threads);
    QList<QPair<char *, qint64>> blocks;
    quint32 x = 7;
    for (qint64 total = 0; total < prepared + blockSize; total += blockSize) {
        qint64 size = 0;
        char *block = arena.newBlock(0, &size);
        QCOMPARE(size, blockSize);
        for (qint64 i = 0; i < size; i += 511) {
            x = x * 1103515245u + 12345u;
            block[i] = char(x >> 24);
        }
        blocks << qMakePair(block, size);
    }
    arena.finishPreparing();
    x = 7;
    for (const auto &block : blocks) {
        for (qint64 i = 0; i < block.second; i += 511) {
            x = x * 1103515245u + 12345u;
            if (block.first[i] != char(x >> 24))
                QFAIL(qPrintable(QString("byte %1 of a block changed").arg(i)));
        }
    }
    QCOMPARE(arena.blockCount(), blocks.size());
}

void TestRecordArena::unusedPreparedBlocksAreReleased()
{
    const qint64 mb = 1024 * 1024;
    RecordArena arena(2 * mb);
    arena.prepare(10 * mb, 2); // five blocks
    qint64 size = 0;
    char *first = arena.newBlock(0, &size);
    arena.finishPreparing(); // the file ended early: four blocks were never used
    QCOMPARE(arena.blockCount(), 1);
    QCOMPARE(arena.reservedBytes(), 2 * mb);
    QVERIFY(arena.contains(first));
    // Preparing again after a finish works as the first time.
    arena.prepare(3 * mb, 2);
    char *second = arena.newBlock(0, &size);
    arena.newBlock(0, &size);
    arena.newBlock(0, &size); // beyond what was prepared
    QCOMPARE(arena.blockCount(), 4);
    QVERIFY(arena.contains(second) && second != first);
}

QTEST_GUILESS_MAIN(TestRecordArena)
#include "tst_recordarena.moc"
