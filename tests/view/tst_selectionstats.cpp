/*
 * Checks SelectionStats, which sums and averages the cells selected in a table and writes the
 * status text for them. ExactDecimalSum adds decimal strings, and toFixed and dividedToFixed must
 * give results exact beyond a double's precision. ColumnCounter takes one cell at a time with its
 * record index, counts empty and invalid cells, and remembers where the first invalid one is. The
 * remaining tests cover the shape of a selection, warnings about padded OFD numbers, DBF type
 * names and notes for CSV values shown with shifted decimals.
 */
#include <QtTest>

#include "view/selectionstats.h"

using namespace SelectionStats;

Q_DECLARE_METATYPE(QList<SelectionStats::CellRange>)

class TestSelectionStats : public QObject
{
    Q_OBJECT

private slots:
    void exactSumAndAverage_data();
    void exactSumAndAverage();
    void refusesWhatIsNoFiniteNumber_data();
    void refusesWhatIsNoFiniteNumber();
    void summaryTextByInvalidCount_data();
    void summaryTextByInvalidCount();
    void whichSelectionsAreCounted_data();
    void whichSelectionsAreCounted();
    void ofdNumberWarnings_data();
    void ofdNumberWarnings();
    void dbfTypeNamesAndCsvShiftNotes();
};

void TestSelectionStats::exactSumAndAverage_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("average");

    // As doubles, 0.10 + 0.20 + 0.30 gives 0.6000000000000001. Exact addition gives 0.60, and 0.60
    // / 3 = 0.20.
    QTest::newRow("cents") << QStringList{"0.10", "0.20", "0.30"} << 3 << 2 << "0.60" << "0.20";
    // A double cannot hold these amounts: the last digits would change.
    QTest::newRow("beyond a double's digits") << QStringList{"12345678901234567.89", "0.01"} << 2 << 2
                                              << "12345678901234567.90" << "6172839450617283.95";
    // 2^53 + 1 is the first integer a double cannot hold, so it would come back as
    // 9007199254740992.
    QTest::newRow("2^53 + 1") << QStringList{"9007199254740993", "0"} << 1 << 0 << "9007199254740993"
                              << "9007199254740993";
    // -3.005 is -3.00499999... as a double.
    QTest::newRow("negative half rounds away from zero") << QStringList{"-5.005", "2"} << 1 << 2 << "-3.01" << "-3.01";
    // -0.001 rounds to zero at two places, and the expected text carries no minus sign.
    QTest::newRow("rounds to zero without a sign") << QStringList{"-0.001"} << 1 << 2 << "0.00" << "0.00";
    // 999.995 rounds up in the third place, and the carry runs through every nine to give 1000.00.
    QTest::newRow("carry through nines") << QStringList{"999.995"} << 1 << 2 << "1000.00" << "1000.00";
    // The sum 2.5 rounds half away from zero to 3, and the average 2.5 / 2 = 1.25 rounds to 1.
    QTest::newRow("no decimals") << QStringList{"2.5", "0"} << 2 << 0 << "3" << "1";
    // Places beyond the values' own are padded with zeros, and 7 / 3 = 2.3333... is rounded to
    // 2.3333.
    QTest::newRow("more places than the values") << QStringList{"7"} << 3 << 4 << "7.0000" << "2.3333";
    QTest::newRow("signs cancel") << QStringList{"100.25", "-100.25"} << 2 << 2 << "0.00" << "0.00";
    // The average -19.25 / 2 = -9.625 rounds away from zero to -9.63.
    QTest::newRow("negative total") << QStringList{"1.50", "-20.75"} << 2 << 2 << "-19.25" << "-9.63";
    // Accepted forms are an exponent, a leading plus, surrounding spaces, and no digit before or
    // after the point. The sum is 1500 + 5 + 12 + 0.5 + 5 + 0.02 = 1522.52, and 1522.52 / 6 =
    // 253.7533... gives 253.75.
    QTest::newRow("forms a number may take") << QStringList{"1.5e3", "+5", " 12 ", ".5", "5.", "2E-2"} << 6 << 2
                                             << "1522.52" << "253.75";
    // A sum with nothing added formats as zero, and so does that sum divided by 1.
    QTest::newRow("nothing added") << QStringList{} << 1 << 2 << "0.00" << "0.00";
}

void TestSelectionStats::exactSumAndAverage()
{
    QFETCH(QStringList, values);
    QFETCH(int, divisor);
    QFETCH(int, decimals);
    ExactDecimalSum sum;
    for (const QString &v : values)
        QVERIFY2(sum.add(v), qPrintable(v));
    QTEST(sum.toFixed(decimals), "sum");
    // The divisor is given apart from the number of values added, so an average can be taken over
    // more cells than were added.
    QTEST(sum.dividedToFixed(divisor, decimals), "average");
}

void TestSelectionStats::refusesWhatIsNoFiniteNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("text") << "abc";
    // A thousands separator is refused by add, even though the summary texts print one.
    QTest::newRow("thousands separator") << "1,000";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("negative infinity") << "-Inf";
    QTest::newRow("not a number") << "nan";
    // 1e400 is beyond a double's range and must be refused, like infinity and nan.
    QTest::newRow("overflow") << "1e400";
    QTest::newRow("lone sign") << "-";
}

void TestSelectionStats::refusesWhatIsNoFiniteNumber()
{
    QFETCH(QString, value);
    ExactDecimalSum sum;
    // A valid value is added first to show that a refused add leaves the running sum at 1.25.
    sum.add(QStringLiteral("1.25"));
    QVERIFY(!sum.add(value));
    QCOMPARE(sum.toFixed(2), QStringLiteral("1.25"));
}

void TestSelectionStats::summaryTextByInvalidCount_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("firstRecord"); // 0-based record index of values[0]
    QTest::addColumn<QString>("text");

    // The average is over all 3 cells, including the empty and the invalid one: 1 / 3 = 0.33. The
    // invalid "x" is 0-based record 2 and is shown as row 3.
    QTest::newRow("number, empty, text: average over every cell")
        << QStringList{"1", "", "x"} << 0 << "[所有:3  计数:1  平均值:0.33  求和:1.00]  [空值:1  非法数值1个,在第3行]";
    // Thousands separators appear in both the sum and the average: 1234568 / 2 = 617284.
    QTest::newRow("no invalid value, thousands")
        << QStringList{"1234567.5", "0.5"} << 0 << "[所有:2  计数:2  平均值:617,284.00  求和:1,234,568.00]  [空值:0  非法数值:0]";
    // "a" is 0-based record 200005 and is named as row 200006. Only the first of the two invalid
    // values is named, and the average is 5 / 4 = 1.25.
    QTest::newRow("two invalid values: the first is named")
        << QStringList{"5", "a", "b", ""} << 200004 << "[所有:4  计数:1  平均值:1.25  求和:5.00]  [空值:1  非法数值2个,第1个在第200006行]";
}

void TestSelectionStats::summaryTextByInvalidCount()
{
    QFETCH(QStringList, values);
    QFETCH(int, firstRecord);
    ColumnCounter counter;
    for (int i = 0; i < values.size(); ++i)
        counter.add(values.at(i), firstRecord + i);
    // summary takes the number of selected cells and the number of places to round to.
    QTEST(counter.summary(values.size(), 2), "text");
}

void TestSelectionStats::whichSelectionsAreCounted_data()
{
    QTest::addColumn<QList<CellRange>>("ranges");
    QTest::addColumn<bool>("column");
    QTest::addColumn<qint64>("total");

    // The totals read CellRange as top row, left column, bottom row, right column, all inclusive:
    // {0, 2, 24, 2} is 25 cells of column 2.
    QTest::newRow("one column") << QList<CellRange>{{0, 2, 24, 2}} << true << qint64(25);
    QTest::newRow("two ranges in one column") << QList<CellRange>{{0, 2, 4, 2}, {10, 2, 11, 2}} << true << qint64(7);
    // Each range is one column wide but the two columns differ, so this is not a single-column
    // selection, and the total is still 5 + 5.
    QTest::newRow("two ranges in two columns") << QList<CellRange>{{0, 2, 4, 2}, {0, 3, 4, 3}} << false << qint64(10);
    QTest::newRow("two columns wide") << QList<CellRange>{{0, 2, 4, 3}} << false << qint64(10);
    QTest::newRow("one row") << QList<CellRange>{{3, 0, 3, 4}} << false << qint64(5);
    // An empty selection does not count as a single column.
    QTest::newRow("nothing") << QList<CellRange>{} << false << qint64(0);
}

void TestSelectionStats::whichSelectionsAreCounted()
{
    QFETCH(QList<CellRange>, ranges);
    QTEST(isSingleColumnSelection(ranges), "column");
    QTEST(totalCells(ranges), "total");
}

void TestSelectionStats::ofdNumberWarnings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("warning");

    const QString left = "警告:发现字段左填充空格,数值型字段值为0时不建议右对齐左填充空格,建议全填充0!!!";
    const QString right = "警告:发现字段右填充空格,数值型字段值为0时不建议左对齐右填充空格,建议全填充0!!!";
    const QString inner = "警告:发现字段含有空格,数值型字段非空时不建议填充或者含有空格,极易造成解析兼容问题!!!";
    const QString bad = "警告:这个字段的值好像不能解析为一个数值!!!";
    // Spaces before a zero value give the left-padding warning, and zero followed by spaces gives
    // the right-padding one.
    QTest::newRow("spaces then zero") << "     0" << "0" << "0" << left;
    QTest::newRow("zero then spaces") << "0     " << "0" << "0" << right;
    QTest::newRow("space between digits") << "0012 34" << "12.34" << "12.34" << inner;
    // Spaces before a nonzero value give the general spaces warning, because the padding warnings
    // apply only when the value is zero.
    QTest::newRow("left padded but not zero") << "   120" << "1.20" << "1.20" << inner;
    // Letters that cannot be read as a number give the parse warning instead of a spaces warning.
    QTest::newRow("letters") << "00A100" << "A1.00" << "A1.00" << bad;
    // A zero-padded value with no spaces and no letters gives no warning.
    QTest::newRow("well formed") << "001234" << "12.34" << "12.34" << "";
}

void TestSelectionStats::ofdNumberWarnings()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, formatted);
    // ofdNumberWarning takes the raw stored text, the text as shown and the formatted text, in
    // that order.
    QTEST(ofdNumberWarning(stored, shown, formatted), "warning");
}

void TestSelectionStats::dbfTypeNamesAndCsvShiftNotes()
{
    // DBF type codes 0 to 8 have names, while 9 and -1 fall back to the undefined name.
    QCOMPARE(dbfTypeName(0), QStringLiteral("Character-字符型"));
    QCOMPARE(dbfTypeName(5), QStringLiteral("Number数字型"));
    QCOMPARE(dbfTypeName(8), QStringLiteral("Currency-货币型"));
    QCOMPARE(dbfTypeName(9), QStringLiteral("Undefined-未定义类型"));
    QCOMPARE(dbfTypeName(-1), QStringLiteral("Undefined-未定义类型"));
    // Only shifts of 2 and 4 places have a note; shifts of 0 and 5 give an empty string.
    QCOMPARE(csvShiftNote(0), QString());
    QCOMPARE(csvShiftNote(2), QStringLiteral("|缩小100倍展示"));
    QCOMPARE(csvShiftNote(4), QStringLiteral("|缩小10000倍展示"));
    QCOMPARE(csvShiftNote(5), QString());
}

QTEST_GUILESS_MAIN(TestSelectionStats)
#include "tst_selectionstats.moc"
