/*
 * Qt Test cases for Paging, which splits records into 1-based pages of pageRowSize rows and
 * converts between absolute record indices and (page, row) pairs. It also shrinks the page size so
 * that rows × columns stays within kMaxPageCells. Its nextRenderWindow decides which rows of the
 * visible table to render while scrolling, and when to clear everything once too many rows have
 * been rendered.
 */
#include <QtTest>

#include "view/paging.h"

class TestPaging : public QObject
{
    Q_OBJECT

private slots:
    void pageCountAndRows_data();
    void pageCountAndRows();
    void indexRoundTrip_data();
    void indexRoundTrip();
    void effectivePageRowSize_data();
    void effectivePageRowSize();
    void wideLayoutFitsInQtTable();
    void renderWindow_data();
    void renderWindow();
};

void TestPaging::pageCountAndRows_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("pages");
    // The extra entry for page pages+1 checks that the page after the last one has no rows.
    QTest::addColumn<QList<int>>("rowsPerPage"); // rows of pages 1..pages+1

    QTest::newRow("empty file") << 0 << 100000 << 0 << QList<int>{0};
    QTest::newRow("one record") << 1 << 100000 << 1 << QList<int>{1, 0};
    QTest::newRow("exactly one page") << 100000 << 100000 << 1 << QList<int>{100000, 0};
    QTest::newRow("one record more") << 100001 << 100000 << 2 << QList<int>{100000, 1, 0};
    // ceil(450000 / 200000) = 3 pages; the last holds 450000 − 400000 = 50000 rows.
    QTest::newRow("three pages") << 450000 << 200000 << 3 << QList<int>{200000, 200000, 50000, 0};
    // (records + size - 1) must not overflow int.
    QTest::newRow("int max records") << INT_MAX << 2000000 << 1074 << QList<int>{};
}

void TestPaging::pageCountAndRows()
{
    QFETCH(int, records);
    QFETCH(int, pageRowSize);
    QFETCH(int, pages);
    QFETCH(QList<int>, rowsPerPage);

    QCOMPARE(Paging::pageCountFor(records, pageRowSize), pages);
    for (int p = 0; p < rowsPerPage.size(); ++p)
        QCOMPARE(Paging::rowsOnPage(records, pageRowSize, p + 1), rowsPerPage.at(p));
    // Page 0 is out of range and has no rows.
    QCOMPARE(Paging::rowsOnPage(records, pageRowSize, 0), 0);
    if (pages > 0) {
        const int last = Paging::rowsOnPage(records, pageRowSize, pages);
        QVERIFY(last >= 1 && last <= pageRowSize);
        // qint64 is needed because, for the INT_MAX row, 1073 × 2000000 + 1483647 reaches INT_MAX
        // exactly.
        QCOMPARE(qint64(pages - 1) * pageRowSize + last, qint64(records));
    }
}

void TestPaging::indexRoundTrip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");

    QTest::newRow("first") << 0 << 100000 << 1 << 0;
    QTest::newRow("last of page 1") << 99999 << 100000 << 1 << 99999;
    QTest::newRow("first of page 2") << 100000 << 100000 << 2 << 0;
    // Index 10000017 / 2000000 = 5 whole pages, so it lands on 1-based page 6, row 17.
    QTest::newRow("deep") << 2000000 * 5 + 17 << 2000000 << 6 << 17;
}

void TestPaging::indexRoundTrip()
{
    QFETCH(int, index);
    QFETCH(int, pageRowSize);
    QFETCH(int, page);
    QFETCH(int, row);

    QCOMPARE(Paging::pageOfIndex(index, pageRowSize), page);
    QCOMPARE(Paging::rowOfIndex(index, pageRowSize), row);
    // absoluteIndex must invert the two functions above: (page − 1) × size + row.
    QCOMPARE(Paging::absoluteIndex(page, pageRowSize, row), index);
}

void TestPaging::effectivePageRowSize_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("expected");

    QTest::newRow("ordinary OFD layout") << 100000 << 120 << 100000;
    QTest::newRow("largest page, 100 fields") << 2000000 << 100 << 2000000;
    // Zero columns impose no limit, so the configured size is kept.
    QTest::newRow("no columns yet") << 2000000 << 0 << 2000000;
    // 2000000 x 200 item pointers would need 3.2 GB in one QVector.
    QTest::newRow("largest page, 200 fields") << 2000000 << 200 << 1320000;
    QTest::newRow("one million, 500 fields") << 1000000 << 500 << 520000;
    QTest::newRow("very wide csv") << 100000 << 50000 << 5000;
    QTest::newRow("absurdly wide") << 100000 << INT_MAX << 1;
}

void TestPaging::effectivePageRowSize()
{
    QFETCH(int, configured);
    QFETCH(int, columns);
    QFETCH(int, expected);

    const int rows = Paging::effectivePageRowSize(configured, columns);
    QCOMPARE(rows, expected);
    QVERIFY(rows >= 1 && rows <= configured);
    if (rows > 1)
        QVERIFY(qint64(rows) * columns <= Paging::kMaxPageCells);
}

void TestPaging::wideLayoutFitsInQtTable()
{
    // One pointer per cell in a single allocation that must stay below 2^31 bytes.
    QVERIFY(Paging::kMaxPageCells * qint64(sizeof(void *)) < (qint64(1) << 31) - 1024 * 1024);
}

void TestPaging::renderWindow_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("rendered");
    QTest::addColumn<bool>("clearAll");
    QTest::addColumn<bool>("render");
    QTest::addColumn<int>("newBegin");
    QTest::addColumn<int>("newEnd");

    // 20 visible rows: margin 2 * 20 + 2 = 42 on each side.
    QTest::newRow("first window") << 0 << 20 << 100000 << 0 << 0 << 0 << false << true << 0 << 62;
    // Rows 30–50 lie inside the current window 0–62, so nothing is rendered and the window stays
    // the same.
    QTest::newRow("small scroll inside window") << 30 << 50 << 100000 << 0 << 62 << 63 << false << false << 0 << 62;
    // Bottom 70 passes end 62, so the new window is 50 − 42 = 8 through 70 + 42 = 112.
    QTest::newRow("scroll past window end") << 50 << 70 << 100000 << 0 << 62 << 63 << false << true << 8 << 112;
    QTest::newRow("jump to page end")
        << 99980 << 99999 << 100000 << 0 << 62 << 63 << false << true << 99980 - 40 << 99999;
    // Top 100 lies above begin 150, so the window moves back to 100 − 42 = 58 through 120 + 42 =
    // 162.
    QTest::newRow("scroll back above window") << 100 << 120 << 100000 << 150 << 300 << 151 << false << true << 58 << 162;
    QTest::newRow("nothing visible") << -1 << -1 << 0 << 0 << 0 << 0 << false << false << 0 << 0;
    // A bottom of −1 with 5 rows still renders, with the end clamped to the last row, 4.
    QTest::newRow("rows end above viewport bottom") << 0 << -1 << 5 << 0 << 0 << 0 << false << true << 0 << 4;
    QTest::newRow("cap not yet exceeded") << 30 << 50 << 100000 << 0 << 62 << 50000 << false << false << 0 << 62;
    // One rendered row more than the previous case triggers clearAll, and the window is rebuilt as
    // 60000 − 42 = 59958 through 60020 + 42 = 60062.
    QTest::newRow("cap exceeded") << 60000 << 60020 << 100000 << 0 << 70000 << 50001 << true << true << 59958 << 60062;
    // With top = bottom = 0 the margin is 2 × 0 + 2 = 2, giving rows 0–2.
    QTest::newRow("cap exceeded at the top row") << 0 << 0 << 100000 << 0 << 70000 << 50001 << true << true << 0 << 2;
}

void TestPaging::renderWindow()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, rowCount);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(int, rendered);

    // The begin and end of the current window go in, together with the count of rows already
    // rendered; the step says whether to clear all, whether to render, and the new window.
    const Paging::RenderWindowStep step = Paging::nextRenderWindow(top, bottom, rowCount, begin, end, rendered);
    QTEST(step.clearAll, "clearAll");
    QTEST(step.render, "render");
    QTEST(step.begin, "newBegin");
    QTEST(step.end, "newEnd");
}

QTEST_GUILESS_MAIN(TestPaging)
#include "tst_paging.moc"
