// The memory that records read from a file point into: blocks stay where they are,
// records are views of their bytes there, and writing to a record never changes
// the arena.
#include <QtTest>

#include <cstring>

#include "loading/recordarena.h"

class TestRecordArena : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
    void recordsAreViewsThatDetachOnWrite();
    void copiesOutliveTheirSource();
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
    // The last block of a file: no larger than what is left of it, and never
    // smaller than the line that must fit.
    qint64 size4 = 0;
    qint64 size5 = 0;
    char *d = arena.newBlock(1, &size4, blockSize / 4);
    std::memset(d, 'd', size_t(size4));
    arena.newBlock(blockSize / 2, &size5, blockSize / 4);
    QCOMPARE(size1, blockSize);
    QCOMPARE(size2, blockSize * 3);
    QCOMPARE(size3, blockSize);
    QCOMPARE(size4, blockSize / 4);
    QCOMPARE(size5, blockSize / 2);
    QCOMPARE(arena.blockCount(), 5);
    QCOMPARE(arena.reservedBytes(), blockSize * 5 + blockSize / 4 + blockSize / 2);
    // Earlier blocks are neither moved nor reused.
    QVERIFY(a[0] == 'a' && a[size1 - 1] == 'a' && b[0] == 'b' && b[size2 - 1] == 'b');
    QVERIFY(arena.contains(a) && arena.contains(a + size1 - 1) && arena.contains(b + size2 - 1) && arena.contains(c));
    const char local = 0;
    QVERIFY(!arena.contains(&local));
}

void TestRecordArena::recordsAreViewsThatDetachOnWrite()
{
    RecordArena arena(1024);
    qint64 size = 0;
    char *block = arena.newBlock(0, &size);
    std::memcpy(block, "ABCDEFGH", 8);
    QList<QByteArray> records;
    // Enough records for their headers to fill more than one packed block.
    for (int i = 0; i < 300000; ++i)
        records.append(arena.view(block + i % 4, 4));
    QCOMPARE(records.at(0), QByteArray("ABCD"));
    QCOMPARE(records.at(299999), QByteArray("DEFG"));
    // Addresses compared as addresses: QCOMPARE would read char pointers as C strings,
    // and a view's bytes have no terminating zero.
    const auto address = [](const char *p) { return static_cast<const void *>(p); };
    QCOMPARE(address(records.at(1).constData()), address(block + 1)); // a view, not a copy
    QVERIFY(arena.contains(records.at(1).constData()));
    QVERIFY(arena.view(block, 0).isEmpty());

    QByteArray shared = records.at(2); // copies share the view
    QCOMPARE(address(shared.constData()), address(records.at(2).constData()));
    records[2][0] = 'x';               // a write detaches that record only
    QCOMPARE(records.at(2), QByteArray("xDEF"));
    QVERIFY(!arena.contains(records.at(2).constData()));
    QCOMPARE(shared, QByteArray("CDEF"));
    QCOMPARE(QByteArray(block, 8), QByteArray("ABCDEFGH"));
    records[3].append('!');
    QCOMPARE(records.at(3), QByteArray("DEFG!"));
    QCOMPARE(records.at(7), QByteArray("DEFG"));
    records.clear(); // before the arena, as the contract asks
    shared.clear();
}

void TestRecordArena::copiesOutliveTheirSource()
{
    RecordArena arena(1024);
    QByteArray source(5000000, 'a'); // longer than a packed block
    source[0] = 'b';
    const QByteArray big = arena.copy(source.constData(), source.size());
    QByteArray small("xyz");
    const QByteArray little = arena.copy(small.constData(), small.size());
    source.fill('z');
    small.fill('z');
    QCOMPARE(big.size(), 5000000);
    QVERIFY(big.startsWith("baa") && big.endsWith("aaa"));
    QCOMPARE(little, QByteArray("xyz"));
    QVERIFY(arena.contains(big.constData()) && arena.contains(little.constData()));
    QVERIFY(arena.copy("q", 0).isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordArena)
#include "tst_recordarena.moc"
