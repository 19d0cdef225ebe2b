// The record store's insertions and removals, the rows of a selection, blank
// records and the record-count lines.
#include <QtTest>

#include "editing/recordstore.h"
#include "support/recordingprogress.h"

namespace
{
// Records "r0" to "r<count-1>", so that after an edit joined() shows which records are left and in
// what order.
QList<QByteArray> numbered(int count)
{
    QList<QByteArray> store;
    for (int i = 0; i < count; ++i)
        store << "r" + QByteArray::number(i);
    return store;
}

QByteArray joined(const QList<QByteArray> &store)
{
    // An empty store gives an empty array, which the rows of removeRecords_data expect as
    // QByteArray().
    return store.isEmpty() ? QByteArray() : QList<QByteArray>(store).join(',');
}
} // namespace

// Declared so the index lists can be QTest data columns.
Q_DECLARE_METATYPE(QVector<int>)

class TestRecordStore : public QObject
{
    Q_OBJECT

private slots:
    void blankRecords();
    void insertRecords_data();
    void insertRecords();
    void removeRecords_data();
    void removeRecords();
    void movedRecordsKeepTheirBytes();
    void removalStoppedLeavesTheStore();
    void selectedRows();
    void countLines_data();
    void countLines();
    void ofdCountLine();
};

void TestRecordStore::blankRecords()
{
    QCOMPARE(RecordStore::blankOfdRecord(20), QByteArray(20, ' '));
    // Two entries give 30 and 12 spaces, not 50 or 0, and no entries give an empty record; an OFD
    // blank is just the given count of spaces.
    QCOMPARE(RecordStore::blankFixedRecord({{50, 3}, {30, 2}}), QByteArray(30, ' '));
    QCOMPARE(RecordStore::blankFixedRecord({{0, 0}, {12, 2}}), QByteArray(12, ' '));
    QVERIFY(RecordStore::blankFixedRecord({}).isEmpty());
}

void TestRecordStore::insertRecords_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("expected");

    // The position is clamped: 9, past the end of three records, appends, and -4 inserts at the
    // front; the two new records keep their order.
    QTest::newRow("before the first") << 0 << QByteArray("a,b,r0,r1,r2");
    QTest::newRow("in the middle") << 2 << QByteArray("r0,r1,a,b,r2");
    QTest::newRow("at the end") << 3 << QByteArray("r0,r1,r2,a,b");
    QTest::newRow("past the end") << 9 << QByteArray("r0,r1,r2,a,b");
    QTest::newRow("before the start") << -4 << QByteArray("a,b,r0,r1,r2");
}

void TestRecordStore::insertRecords()
{
    QFETCH(int, at);
    QFETCH(QByteArray, expected);
    QList<QByteArray> store = numbered(3);
    RecordStore::insertRecords(store, at, {"a", "b"});
    QCOMPARE(joined(store), expected);
}

void TestRecordStore::removeRecords_data()
{
    QTest::addColumn<QVector<int>>("indexes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("removed");

    QTest::newRow("first and last") << QVector<int>{0, 5} << QByteArray("r1,r2,r3,r4") << 2;
    QTest::newRow("a run in the middle") << QVector<int>{2, 3, 4} << QByteArray("r0,r1,r5") << 3;
    // Indexes outside 0..5 are skipped and not counted, so only index 1 is removed and count is 1.
    QTest::newRow("outside the store skipped") << QVector<int>{-1, 1, 6, 99} << QByteArray("r0,r2,r3,r4,r5") << 1;
    QTest::newRow("every record") << QVector<int>{0, 1, 2, 3, 4, 5} << QByteArray() << 6;
    QTest::newRow("none") << QVector<int>{} << QByteArray("r0,r1,r2,r3,r4,r5") << 0;
}

void TestRecordStore::removeRecords()
{
    QFETCH(QVector<int>, indexes);
    QFETCH(QByteArray, expected);
    QFETCH(int, removed);
    QList<QByteArray> store = numbered(6);
    int count = -1;
    // Progress may be null; count is set to the number of records actually removed.
    QCOMPARE(RecordStore::removeRecords(store, indexes, nullptr, &count), TaskResult::Success);
    QCOMPARE(joined(store), expected);
    QCOMPARE(count, removed);
}

void TestRecordStore::movedRecordsKeepTheirBytes()
{
    // Records that point into memory they do not own (the loader's arena) are
    // moved, never copied or re-encoded.
    static const char arena[] = "AAAABBBBCCCCDDDD";
    QList<QByteArray> store;
    for (int i = 0; i < 4; ++i)
        store << QByteArray::fromRawData(arena + 4 * i, 4);
    // The store becomes AAAA, new!, BBBB, CCCC, DDDD, and the indexes 0 and 3 then name AAAA and
    // CCCC, so indexes refer to the store as it is when removal starts.
    RecordStore::insertRecords(store, 1, {"new!"});
    QVERIFY(RecordStore::removeRecords(store, {0, 3}, nullptr, nullptr) == TaskResult::Success);
    QCOMPARE(joined(store), QByteArray("new!,BBBB,DDDD"));
    // The same bytes in place, compared as addresses.
    QCOMPARE(static_cast<const void *>(store.at(1).constData()), static_cast<const void *>(arena + 4));
    QCOMPARE(static_cast<const void *>(store.at(2).constData()), static_cast<const void *>(arena + 12));
}

void TestRecordStore::removalStoppedLeavesTheStore()
{
    QList<QByteArray> store = numbered(12000);
    QVector<int> indexes;
    // Every even index of 12000 records gives 6000 indexes; each step reports how many records
    // were removed before that index (0, 1, 2 … 5999), and r1 becomes the first record.
    for (int i = 0; i < 12000; i += 2)
        indexes << i;
    RecordingProgress progress;
    int removed = -1;
    QCOMPARE(RecordStore::removeRecords(store, indexes, &progress, &removed), TaskResult::Success);
    // A step before every listed index with the records removed before it.
    QCOMPARE(progress.steps.size(), 6000);
    QCOMPARE(progress.steps.mid(0, 3), (QList<qint64>{0, 1, 2}));
    QCOMPARE(progress.steps.last(), qint64(5999));
    QCOMPARE(removed, 6000);
    QCOMPARE(store.size(), 6000);
    QCOMPARE(store.first(), QByteArray("r1"));

    store = numbered(12000);
    RecordingProgress stopping;
    // Stopping part way through gives Cancelled with nothing removed and the store equal to the
    // original, so the removal is all or nothing.
    stopping.stopAfter = 5000;
    QCOMPARE(RecordStore::removeRecords(store, indexes, &stopping, &removed), TaskResult::Cancelled);
    QCOMPARE(removed, 0);
    QCOMPARE(store, numbered(12000));
}

void TestRecordStore::selectedRows()
{
    using Range = FieldValidation::Range;
    QVector<int> rows;
    // Overlapping ranges in any order give each row once, ascending.
    QCOMPARE(RecordStore::selectedRows({Range{5, 7, 0, 2}, Range{0, 1, 1, 1}, Range{6, 9, 3, 3}}, 100, nullptr, &rows),
             RecordStore::RowsResult::Ok);
    QCOMPARE(rows, (QVector<int>{0, 1, 5, 6, 7, 8, 9}));

    // The limit counts distinct rows.
    QCOMPARE(RecordStore::selectedRows({Range{0, 4, 0, 0}, Range{0, 4, 1, 1}}, 5, nullptr, &rows),
             RecordStore::RowsResult::Ok);
    // Rows 0-5 are six rows, over the limit of 5, so TooMany is returned and rows is cleared,
    // while rows 0-4 in two ranges are five distinct rows and pass.
    QCOMPARE(RecordStore::selectedRows({Range{0, 5, 0, 0}}, 5, nullptr, &rows), RecordStore::RowsResult::TooMany);
    QVERIFY(rows.isEmpty());

    // Progress before every row, with the rows collected before it.
    RecordingProgress progress;
    QCOMPARE(RecordStore::selectedRows({Range{3, 5, 0, 0}, Range{8, 8, 0, 0}}, RecordStore::kMaxDeleteRows,
                                       &progress, &rows),
             RecordStore::RowsResult::Ok);
    // Rows 3, 4, 5 and 8 give four steps, each the number of rows collected before it.
    QCOMPARE(progress.steps, (QList<qint64>{0, 1, 2, 3}));
    RecordingProgress stopping;
    // A stop at the first step cancels the collection.
    stopping.stopAfter = 0;
    QCOMPARE(RecordStore::selectedRows({Range{0, 10, 0, 0}}, 100, &stopping, &rows),
             RecordStore::RowsResult::Cancelled);
}

void TestRecordStore::countLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QString>("expected");

    // FIXED count lines; a zero-padded one keeps its width however short it is.
    QTest::newRow("long zero-padded") << "00000123" << qint64(5) << true << "00000005";
    QTest::newRow("short zero-padded keeps its width") << "0123" << qint64(5) << true << "0005";
    QTest::newRow("zero-padded, count wider than the line") << "007" << qint64(1234) << true << "1234";
    QTest::newRow("not padded") << "123" << qint64(5) << true << "5";
    QTest::newRow("blank before the number") << " 123" << qint64(5) << true << "5";
    QTest::newRow("a single zero") << "0" << qint64(12) << true << "12";
    QTest::newRow("no number") << "ABC" << qint64(5) << false << "ABC";
    QTest::newRow("empty line") << "" << qint64(5) << false << "";
}

void TestRecordStore::countLines()
{
    QFETCH(QString, line);
    QFETCH(qint64, count);
    QFETCH(bool, rewritten);
    QFETCH(QString, expected);
    // out starts as the line itself, so a false return is seen to leave it unchanged.
    QString out = line;
    QCOMPARE(RecordStore::fixedCountLine(line, count, &out), rewritten);
    QCOMPARE(out, expected);
}

void TestRecordStore::ofdCountLine()
{
    QCOMPARE(RecordStore::ofdCountLine(0, 8), QStringLiteral("00000000"));
    QCOMPARE(RecordStore::ofdCountLine(5, 8), QStringLiteral("00000005"));
    // The count is zero-padded to the given width but never cut: 123456789 takes nine digits at
    // width 8.
    QCOMPARE(RecordStore::ofdCountLine(123456789, 8), QStringLiteral("123456789"));
}

QTEST_APPLESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
