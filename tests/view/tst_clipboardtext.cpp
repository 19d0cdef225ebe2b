/*
 * Checks how ClipboardText turns an inclusive rectangle of cells into clipboard text and how it
 * counts the cells of a selection. The cell callback writes "row,column", so the expected strings
 * show the layout directly: cells are joined by tabs, rows by CRLF with none after the last, and
 * an optional title row comes first.
 */
#include <QtTest>

#include "view/clipboardtext.h"

class TestClipboardText : public QObject
{
    Q_OBJECT

private slots:
    void layoutOfRowsAndTitles_data();
    void layoutOfRowsAndTitles();
    void cellLimit();
};

void TestClipboardText::layoutOfRowsAndTitles_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("withTitles");
    QTest::addColumn<QString>("text");

    QTest::newRow("2 x 3 with titles") << 4 << 1 << 5 << 3 << true << "T1\tT2\tT3\r\n4,1\t4,2\t4,3\r\n5,1\t5,2\t5,3";
    QTest::newRow("2 x 3 without titles") << 4 << 1 << 5 << 3 << false << "4,1\t4,2\t4,3\r\n5,1\t5,2\t5,3";
    QTest::newRow("one column") << 0 << 2 << 2 << 2 << false << "0,2\r\n1,2\r\n2,2";
    QTest::newRow("one row with title") << 7 << 0 << 7 << 1 << true << "T0\tT1\r\n7,0\t7,1";
}

void TestClipboardText::layoutOfRowsAndTitles()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, bottom);
    QFETCH(int, right);
    QFETCH(bool, withTitles);
    QStringList titles;
    // One title per selected column, named by its column number, so a title row starting at T1
    // shows that left is honoured.
    for (int c = left; c <= right; ++c)
        titles << QStringLiteral("T%1").arg(c);
    const QString text = ClipboardText::build(top, left, bottom, right, withTitles ? &titles : nullptr,
                                              [](int r, int c) { return QStringLiteral("%1,%2").arg(r).arg(c); });
    QTEST(text, "text");
}

void TestClipboardText::cellLimit()
{
    // 100000 rows by 10 columns is exactly kMaxCells, and 1000001 rows of one column is one more,
    // so both corners are counted inclusively.
    QCOMPARE(ClipboardText::cellCount(0, 0, 99999, 9), ClipboardText::kMaxCells);
    QCOMPARE(ClipboardText::cellCount(0, 0, 1000000, 0), ClipboardText::kMaxCells + 1);
    // Large selections must not overflow int arithmetic.
    QCOMPARE(ClipboardText::cellCount(0, 0, 1999999, 2999), qint64(2000000) * 3000);
}

QTEST_GUILESS_MAIN(TestClipboardText)
#include "tst_clipboardtext.moc"
