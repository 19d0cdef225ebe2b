/*
 * Checks RowCompare, which lays the stored records out side by side and edits the store of records
 * chosen for comparison. A Store maps a 1-based record key to that record's decoded values.
 * storeOf and valuesOf build stores where key k always holds valuesOf(k - 1), so the last loop of
 * editsTheStore can tell whether editStore fetched each added record through the decoder it was
 * given. The grid tests pass buildGrid titles whose first entry is the row-number column, then one
 * type for each remaining title, then a store. They inspect cells, differingColumns and
 * numericColumns.
 */
#include <QtTest>

#include "view/rowcompare.h"

using RowCompare::RowSpan;
Q_DECLARE_METATYPE(RowCompare::RowSpan)

namespace
{
using Store = QMap<int, QStringList>;

// Decoded values that name the record they came from.
QStringList valuesOf(int record)
{
    // The value is a one-entry list such as "r5" for record 5, so no two records share values.
    return {QStringLiteral("r%1").arg(record)};
}

// Keys are 1-based record numbers while valuesOf takes the 0-based record, so key 7 holds
// valuesOf(6), the same pairing the test expects editStore to use.
Store storeOf(const QList<int> &keys)
{
    Store store;
    for (int key : keys)
        store.insert(key, valuesOf(key - 1));
    return store;
}

// Both ends are inclusive: range(1, 200) yields 200 keys, and a from greater than to yields an
// empty list.
QList<int> range(int from, int to)
{
    QList<int> keys;
    for (int k = from; k <= to; ++k)
        keys << k;
    return keys;
}
} // namespace

class TestRowCompare : public QObject
{
    Q_OBJECT

private slots:
    void marksDifferingColumns_data();
    void marksDifferingColumns();
    void numbersAreShownAndComparedAsFormattedTexts();
    void rowsInRecordOrderWithEmptyCellsForShortRecords();
    void editsTheStore_data();
    void editsTheStore();
};

void TestRowCompare::marksDifferingColumns_data()
{
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<int>>("differing");

    QTest::newRow("two equal records") << QList<QStringList>{{"a", "b", "c"}, {"a", "b", "c"}} << QList<int>{};
    QTest::newRow("one record") << QList<QStringList>{{"a", "b", "c"}} << QList<int>{};
    QTest::newRow("third differs in third field only")
        << QList<QStringList>{{"a", "b", "x"}, {"a", "b", "x"}, {"a", "b", "y"}} << QList<int>{3};
    QTest::newRow("first and last equal, middle differs")
        << QList<QStringList>{{"a", "b", "c"}, {"a", "z", "c"}, {"a", "b", "c"}} << QList<int>{2};
    // Columns are listed in the order the differences are met, not sorted. Record 2 first differs
    // from record 1 in column 3, then record 3 differs in column 1, giving {3, 1}.
    QTest::newRow("order in which they were found")
        << QList<QStringList>{{"a", "b", "c"}, {"a", "b", "d"}, {"q", "b", "d"}} << QList<int>{3, 1};
    // Fields are compared as exact strings, with no case folding or trimming, as the next row also
    // shows.
    QTest::newRow("case matters") << QList<QStringList>{{"abc"}, {"ABC"}} << QList<int>{1};
    QTest::newRow("trailing blank matters") << QList<QStringList>{{"a"}, {"a "}} << QList<int>{1};
}

void TestRowCompare::marksDifferingColumns()
{
    QFETCH(QList<QStringList>, records);
    // Records get keys 1, 2, 3 and so on, so their order in the store follows the order of the
    // data rows.
    Store rows;
    for (int i = 0; i < records.size(); ++i)
        rows.insert(i + 1, records.at(i));
    const RowCompare::Grid grid =
        RowCompare::buildGrid({QStringLiteral("数据行号"), "f1", "f2", "f3"}, {"C", "C", "C"}, rows);
    QTEST(grid.differingColumns, "differing");
    // Column 0 shows record numbers, which always differ from record to record, yet it must never
    // be marked.
    QVERIFY(!grid.isDiffering(0));
    QCOMPARE(grid.cells.size(), records.size());
}

void TestRowCompare::numbersAreShownAndComparedAsFormattedTexts()
{
    // Column 1 writes the same amount two ways, 1234.50 and 1234.5. Column 2 is written alike in
    // both records.
    const Store rows{{1, {"1234.50", "1234.50", "x"}}, {2, {"1234.5", "1234.50", "x"}}};
    const RowCompare::Grid grid =
        RowCompare::buildGrid({QStringLiteral("数据行号"), "amount", "same", "text"}, {"N", "N", "C"}, rows);
    QCOMPARE(grid.cells.at(0).at(1), QStringLiteral("1,234.50"));
    QCOMPARE(grid.cells.at(1).at(1), QStringLiteral("1,234.5"));
    // Only column 1 differs because the formatted texts "1,234.50" and "1,234.5" are compared, not
    // the equal amounts they stand for.
    QCOMPARE(grid.differingColumns, QList<int>{1});
    // numericColumns lists every column typed "N", whether or not it differs.
    QCOMPARE(grid.numericColumns, (QList<int>{1, 2}));

    // Only the exact type "N" is numeric; a missing type is text.
    const RowCompare::Grid text = RowCompare::buildGrid({"数据行号", "a", "b"}, {"n"}, {{1, {"12345", "12345"}}});
    QVERIFY(text.numericColumns.isEmpty());
    QCOMPARE(text.cells.first(), (QStringList{"1", "12345", "12345"}));
}

void TestRowCompare::rowsInRecordOrderWithEmptyCellsForShortRecords()
{
    Store rows;
    // Inserted out of order on purpose; QMap iterates keys in ascending order, and the test
    // expects the grid rows in that order.
    rows.insert(100006, {"a", "b", "c"});
    // Record 5 is shorter than the titles and record 42 is longer. Missing fields become empty
    // cells and extra fields are dropped.
    rows.insert(5, {"a"});
    rows.insert(42, {"a", "b", "c", "beyond the titles"});
    const RowCompare::Grid grid = RowCompare::buildGrid({"数据行号", "f1", "f2", "f3"}, {"C", "C", "C"}, rows);
    QCOMPARE(grid.cells.at(0), (QStringList{"5", "a", "", ""}));
    QCOMPARE(grid.cells.at(1), (QStringList{"42", "a", "b", "c"}));
    QCOMPARE(grid.cells.at(2), (QStringList{"100006", "a", "b", "c"}));
    // Column 1 is "a" in every record. Columns 2 and 3 differ because the empty cells of record 5
    // take part in the comparison.
    QCOMPARE(grid.differingColumns, (QList<int>{2, 3}));
}

void TestRowCompare::editsTheStore_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<RowSpan>>("spans");
    QTest::addColumn<qint64>("pageOffset");
    QTest::addColumn<QList<int>>("storedAfter");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing selected") << QList<int>{7} << QList<RowSpan>{} << qint64(0) << QList<int>{7} << "";
    // Spans are inclusive row ranges of the current page. Row 5 on a page that starts at offset
    // 100000 becomes key 100000 + 5 + 1 = 100006.
    QTest::newRow("one row of page 2 is added")
        << QList<int>{} << QList<RowSpan>{{5, 5}} << qint64(100000) << QList<int>{100006} << "比对器内已加入1行数据";
    QTest::newRow("the only row is removed")
        << QList<int>{100006} << QList<RowSpan>{{5, 5}} << qint64(100000) << QList<int>{} << "比对器已清空";
    // A single row toggles. Row 5 on page offset 0 is key 6, which is already stored, so it is
    // removed and keys 3 and 9 remain.
    QTest::newRow("removing leaves others")
        << QList<int>{3, 6, 9} << QList<RowSpan>{{5, 5}} << qint64(0) << QList<int>{3, 9} << "比对器内还有2行数据";
    // Key 6 is not stored, because 100006 is a different record on a later page, so key 6 is added
    // next to it.
    QTest::newRow("same row number on page 1 is another record")
        << QList<int>{100006} << QList<RowSpan>{{5, 5}} << qint64(0) << QList<int>{6, 100006}
        << "比对器内已加入2行数据";
    // Row 500 is key 501, which is not stored. With 200 keys already held it is refused and the
    // store is left unchanged.
    QTest::newRow("full store refuses a single row")
        << range(1, 200) << QList<RowSpan>{{500, 500}} << qint64(0) << range(1, 200)
        << "比对器内已有200行数据，每次比对最多200行！";
    // Row 0 is key 1, which is stored, so removing it still works when the store is at the limit.
    QTest::newRow("full store still removes a stored row")
        << range(1, 200) << QList<RowSpan>{{0, 0}} << qint64(0) << range(2, 200) << "比对器内还有199行数据";
    // Span {0, 200} is inclusive, so it covers 201 rows, one over the limit, and nothing is
    // stored.
    QTest::newRow("201 rows selected")
        << QList<int>{} << QList<RowSpan>{{0, 200}} << qint64(0) << QList<int>{}
        << "警告:最多进行200行数据比对,目前选择了201行!";
    QTest::newRow("exactly 200 rows selected")
        << QList<int>{} << QList<RowSpan>{{0, 199}} << qint64(0) << range(1, 200) << "比对器内已加入200行数据";
    // 150 stored plus 60 selected would make 210. None of the 60 are added, and the message names
    // the 50 places still free.
    QTest::newRow("150 stored, 60 more do not fit")
        << range(1001, 1150) << QList<RowSpan>{{0, 59}} << qint64(0) << range(1001, 1150)
        << "警告:最多进行200行数据比对,比对器内已有150行，目前还可加入50行!";
    QTest::newRow("150 stored, 50 more fit")
        << range(1001, 1150) << QList<RowSpan>{{0, 49}} << qint64(0) << (range(1, 50) + range(1001, 1150))
        << "比对器内已加入200行数据";
    // Four of the ten keys are already stored, yet all ten end up stored: a multi-row selection
    // only adds. The message reports the total now held, 10, just as the 150 + 50 case reports
    // 200.
    QTest::newRow("10 rows of which 4 stored")
        << QList<int>{2, 4, 6, 8} << QList<RowSpan>{{0, 9}} << qint64(0) << range(1, 10) << "比对器内已加入10行数据";
    // A span whose first and last rows are equal counts as a single row and toggles, however many
    // columns the selection covered.
    QTest::newRow("one row across several columns toggles")
        << QList<int>{} << QList<RowSpan>{{3, 3}} << qint64(0) << QList<int>{4} << "比对器内已加入1行数据";
    // Two one-row spans form a batch, so stored key 1 stays instead of toggling off, and key 3 is
    // added.
    QTest::newRow("two single-row ranges are a batch")
        << QList<int>{1} << QList<RowSpan>{{0, 0}, {2, 2}} << qint64(0) << QList<int>{1, 3} << "比对器内已加入2行数据";
    // A row selected twice counts twice towards the limit.
    QTest::newRow("overlapping ranges count twice")
        << range(1, 100) << QList<RowSpan>{{200, 250}, {200, 250}} << qint64(0) << range(1, 100)
        << "警告:最多进行200行数据比对,比对器内已有100行，目前还可加入100行!";
}

void TestRowCompare::editsTheStore()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<RowSpan>, spans);
    QFETCH(qint64, pageOffset);
    QFETCH(QList<int>, storedAfter);

    // editStore edits the store in place and returns the message, so the keys must be stored
    // before the call.
    Store store = storeOf(stored);
    const QString message = RowCompare::editStore(store, spans, pageOffset, valuesOf);
    QTEST(message, "message");
    // QMap::keys is ascending, so storedAfter must be listed sorted, as range(1, 50) + range(1001,
    // 1150) is.
    QCOMPARE(store.keys(), storedAfter);
    // Every stored record holds the values of its own record.
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        QCOMPARE(it.value(), valuesOf(it.key() - 1));
}

QTEST_GUILESS_MAIN(TestRowCompare)
#include "tst_rowcompare.moc"
