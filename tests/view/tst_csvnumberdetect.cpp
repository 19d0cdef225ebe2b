/*
 * Checks CsvNumberDetect::detect. It takes a column count, a record count and a function returning
 * the fields of record r, and reports for each column whether it holds numbers and how many
 * decimals to show. detectColumns builds that function from column-wise test data. The cases fix
 * which values count as numbers, that only the first 20 records are read, and how empty or missing
 * fields are treated.
 */
#include <QtTest>

#include "view/csvnumberdetect.h"

namespace
{
// One column per string of values; record r holds value r of every column that reaches it.
QHash<int, FieldIsNumber> detectColumns(const QList<QStringList> &columns, int records = -1)
{
    // By default, every record up to the length of the longest column is offered.
    int longest = 0;
    for (const QStringList &values : columns)
        longest = qMax(longest, values.size());
    if (records < 0)
        records = longest;
    return CsvNumberDetect::detect(columns.size(), records, [&](int r) {
        QStringList row;
        for (const QStringList &values : columns) {
            if (r >= values.size())
                break; // a short record: later columns are missing
            row << values.at(r);
        }
        return row;
    });
}

QStringList repeated(const QString &value, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << value;
    return list;
}
} // namespace

class TestCsvNumberDetect : public QObject
{
    Q_OBJECT

private slots:
    void singleColumn_data();
    void singleColumn();
    void noRecords();
    void columnsAreIndependentAndShortRecordsCountAsEmpty();
};

void TestCsvNumberDetect::singleColumn_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("decimals");

    // A column becomes numeric only once a value with a decimal point appears; empty fields are
    // skipped and integers alone leave it text. The decimal count is the longest fraction seen:
    // 1.125, 2.5 and 3 give 3.
    QTest::newRow("decimal, empty, more decimals") << QStringList{"1.5", "", "2.25"} << true << 2;
    QTest::newRow("largest decimals kept") << QStringList{"1.125", "2.5", "3"} << true << 3;
    QTest::newRow("integers only stay text") << QStringList{"100", "200"} << false << 0;
    QTest::newRow("empty, integer, then decimal") << QStringList{"", "12", "3.5"} << true << 1;
    QTest::newRow("all empty") << QStringList{"", "", ""} << false << 0;
    // Any other text, before or after numbers, makes the column text for good; a space anywhere in
    // a value also counts as text.
    QTest::newRow("word drops a numeric column") << QStringList{"1.50", "word", "2.5"} << false << 0;
    QTest::newRow("text first is never reconsidered") << QStringList{"abc", "1.5", "2.5"} << false << 0;
    QTest::newRow("integer then word then decimal") << QStringList{"7", "x", "1.5"} << false << 0;
    QTest::newRow("blank around a number is text") << QStringList{" 1.5", "2.5"} << false << 0;
    QTest::newRow("blank after a number is text") << QStringList{"1.5", "2.5 "} << false << 0;
    QTest::newRow("blank inside later drops it") << QStringList{"1.5", "2 .5"} << false << 0;
    // A minus sign is accepted, and a bare trailing point still makes the column numeric, with
    // zero decimals.
    QTest::newRow("negative decimals") << QStringList{"-0.01", "-12.5"} << true << 2;
    QTest::newRow("decimal point only at the end") << QStringList{"5.", "6"} << true << 0;

    // Only records 1 to 20 are sampled: a word or a decimal in record 21 changes nothing, while a
    // decimal in record 20 does.
    QStringList late = repeated("1.5", 20);
    late << "not a number";
    QTest::newRow("text in record 21 is not looked at") << late << true << 1;

    QStringList lateDecimal = repeated("10", 20);
    lateDecimal << "1.25";
    QTest::newRow("decimal in record 21 is not looked at") << lateDecimal << false << 0;

    QStringList lastSampled = repeated("10", 19);
    lastSampled << "1.25";
    QTest::newRow("decimal in record 20 counts") << lastSampled << true << 2;
}

void TestCsvNumberDetect::singleColumn()
{
    QFETCH(QStringList, values);
    // A single column must yield exactly one entry, keyed 0.
    const QHash<int, FieldIsNumber> result = detectColumns({values});
    QCOMPARE(result.size(), 1);
    QTEST(result.value(0).getIsNumber(), "isNumber");
    QTEST(result.value(0).getDecimalLength(), "decimals");
}

void TestCsvNumberDetect::noRecords()
{
    // With zero records the result is empty, even for three columns, and the row function is never
    // called.
    int asked = 0;
    const auto result = CsvNumberDetect::detect(3, 0, [&](int) {
        ++asked;
        return QStringList();
    });
    QVERIFY(result.isEmpty());
    QCOMPARE(asked, 0);
}

void TestCsvNumberDetect::columnsAreIndependentAndShortRecordsCountAsEmpty()
{
    // Column 2 is missing from record 1 and must count as empty there, not shift anything.
    const QList<QStringList> rows{{"A01", "1.5", "0.1"}, {"A02", "2"}, {"A03", "3.75", "0.2"}};
    // Each record is fetched exactly once, and each of the four columns gets an entry. Column 3
    // has no value anywhere and stays text.
    int asked = 0;
    const auto result = CsvNumberDetect::detect(4, rows.size(), [&](int r) {
        ++asked;
        return rows.at(r);
    });
    QCOMPARE(asked, 3);
    QCOMPARE(result.size(), 4);
    QCOMPARE(result.value(0).getIsNumber(), false);
    QCOMPARE(result.value(1).getIsNumber(), true);
    QCOMPARE(result.value(1).getDecimalLength(), 2);
    QCOMPARE(result.value(2).getIsNumber(), true);
    QCOMPARE(result.value(2).getDecimalLength(), 1);
    // A fourth title without any value in the file.
    QCOMPARE(result.value(3).getIsNumber(), false);
}

QTEST_GUILESS_MAIN(TestCsvNumberDetect)
#include "tst_csvnumberdetect.moc"
