// The number format chosen for CSV columns: which columns, the preset, and what is stored.
#include <QtTest>

#include "editing/csvcolumnformat.h"

namespace
{
// Builds a numeric format with the given decimal count; a default FieldIsNumber, as given to
// column 3 below, is what presetFlag treats as not numeric.
FieldIsNumber numeric(int decimals)
{
    FieldIsNumber format;
    format.setIsNumber(true);
    format.setDecimalLength(decimals);
    return format;
}
} // namespace

class TestCsvColumnFormat : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndPreset();
    void whatIsStored_data();
    void whatIsStored();
};

// selectedColumns gathers every column the ranges touch into one ascending list, each column once,
// whatever the order or overlap of the ranges.
void TestCsvColumnFormat::columnsAndPreset()
{
    using Range = FieldValidation::Range;
    // Two ranges, one of them over two columns, in any order.
    QCOMPARE(CsvColumnFormat::selectedColumns({Range{0, 3, 5, 5}, Range{1, 1, 2, 2}, Range{4, 4, 2, 5}}),
             (QList<int>{2, 3, 4, 5}));

    const QHash<int, FieldIsNumber> formats{{2, numeric(2)}, {3, FieldIsNumber()}};
    // The preset is the decimal count only when one column is selected and it has a numeric
    // format; column 3 (not numeric), column 7 (no entry) and two columns all give -1.
    QCOMPARE(CsvColumnFormat::presetFlag({2}, formats), 2);
    QCOMPARE(CsvColumnFormat::presetFlag({3}, formats), -1);
    QCOMPARE(CsvColumnFormat::presetFlag({7}, formats), -1);
    QCOMPARE(CsvColumnFormat::presetFlag({2, 3}, formats), -1);

    // Nothing is stored for a cancelled choice (-2), an empty column list, or one column whose
    // flag equals the preset; with several columns an equal flag is still stored.
    QVERIFY(!CsvColumnFormat::applies(2, {2}, 2));   // unchanged single column
    QVERIFY(CsvColumnFormat::applies(-1, {2, 5}, -1)); // several: stored even when equal
    QVERIFY(!CsvColumnFormat::applies(-2, {2, 5}, -1)); // cancelled
    QVERIFY(!CsvColumnFormat::applies(3, {}, -1));
}

void TestCsvColumnFormat::whatIsStored_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("decimals");
    QTest::newRow("数值-整数") << 0 << true << 0;
    QTest::newRow("数值-9位小数") << 9 << true << 9;
    QTest::newRow("非数值类型") << -1 << false << -1;
}

void TestCsvColumnFormat::whatIsStored()
{
    QFETCH(int, flag);
    QFETCH(bool, isNumber);
    QFETCH(int, decimals);
    // Flags 0 to 9 give a number with that many decimals, and -1 gives a non-number whose decimal
    // length is -1.
    const FieldIsNumber format = CsvColumnFormat::formatOf(flag);
    QCOMPARE(format.getIsNumber(), isNumber);
    QCOMPARE(format.getDecimalLength(), decimals);
}

QTEST_APPLESS_MAIN(TestCsvColumnFormat)
#include "tst_csvcolumnformat.moc"
