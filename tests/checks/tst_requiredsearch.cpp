#include <QtTest>

#include "checks/requiredsearch.h"

using Failures = QMap<int, QString>;
using FailureMap = QMap<qint64, Failures>;
using RequiredSearch::Result;
using RequiredSearch::Start;

namespace
{
// A paged file of records whose failures are given per record; records absent
// from the map have none.
struct PagedFile
{
    int records = 0;
    int pageRowSize = 10;
    int page = 1;
    QMap<qint64, Failures> failures;
    QList<int> pagesShown;
    QList<qint64> progressAt;
    QList<qint64> evaluated;
    qint64 stopAt = -1;

    int rowsOnPage() const { return qMax(0, qMin(pageRowSize, records - (page - 1) * pageRowSize)); }
    int pageCount() const { return (records + pageRowSize - 1) / pageRowSize; }

    RequiredSearch::Hooks hooks()
    {
        RequiredSearch::Hooks h;
        h.evaluate = [this](qint64 record) {
            evaluated << record;
            return failures.value(record);
        };
        h.rowsOnPage = [this] { return rowsOnPage(); };
        h.changePage = [this](int p) {
            page = p;
            pagesShown << p;
        };
        h.progress = [this](qint64 record) {
            progressAt << record;
            return record != stopAt;
        };
        return h;
    }

    Start start(bool downwards, int row, int column, int columnCount = 4)
    {
        Start s;
        s.downwards = downwards;
        s.page = page;
        s.row = row;
        s.column = column;
        s.pageCount = pageCount();
        s.pageRowSize = pageRowSize;
        s.rowCount = rowsOnPage();
        s.columnCount = columnCount;
        return s;
    }
};

Failures fail(std::initializer_list<int> columns)
{
    Failures f;
    for (int c : columns)
        f.insert(c, QStringLiteral("本文件中,字段是必填字段"));
    return f;
}
} // namespace

class TestRequiredSearch : public QObject
{
    Q_OBJECT

private slots:
    void atEndOfFile_data();
    void atEndOfFile();
    void firstCell_data();
    void firstCell();
    void findInRow_data();
    void findInRow();
    void walk_data();
    void walk();
    void progressIntervalsAndStop();
};

void TestRequiredSearch::atEndOfFile_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("atEnd");

    // 3 pages, 5 rows on the page shown, 4 columns.
    QTest::newRow("down, last cell of last page") << true << 3 << 4 << 3 << true;
    QTest::newRow("down, last cell of page 2") << true << 2 << 4 << 3 << false;
    QTest::newRow("down, last row of last page, not last column") << true << 3 << 4 << 2 << false;
    QTest::newRow("up, first cell of page 1") << false << 1 << 0 << 0 << true;
    QTest::newRow("up, first cell of page 2") << false << 2 << 0 << 0 << false;
    QTest::newRow("up, page 1 column 1") << false << 1 << 0 << 1 << false;
}

void TestRequiredSearch::atEndOfFile()
{
    QFETCH(bool, downwards);
    Start s;
    s.downwards = downwards;
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, column);
    s.page = page;
    s.row = row;
    s.column = column;
    s.pageCount = 3;
    s.rowCount = 5;
    s.columnCount = 4;
    QTEST(RequiredSearch::atEndOfFile(s), "atEnd");
}

void TestRequiredSearch::firstCell_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("firstColumn");

    // 5 rows, 4 columns.
    QTest::newRow("down, middle") << true << 1 << 1 << 1 << 2;
    QTest::newRow("down, last column wraps to next row") << true << 1 << 3 << 2 << 0;
    QTest::newRow("down, last cell of the page stays past the end") << true << 4 << 3 << 4 << 4;
    QTest::newRow("up, middle") << false << 2 << 2 << 2 << 1;
    QTest::newRow("up, column 0 wraps to previous row") << false << 2 << 0 << 1 << 3;
    QTest::newRow("up, first cell stays before the start") << false << 0 << 0 << 0 << -1;
}

void TestRequiredSearch::firstCell()
{
    QFETCH(bool, downwards);
    QFETCH(int, row);
    QFETCH(int, column);
    Start s;
    s.downwards = downwards;
    s.row = row;
    s.column = column;
    s.rowCount = 5;
    s.columnCount = 4;
    const RequiredSearch::Cell cell = RequiredSearch::firstCell(s);
    QTEST(cell.row, "firstRow");
    QTEST(cell.column, "firstColumn");
}

void TestRequiredSearch::findInRow_data()
{
    QTest::addColumn<Failures>("failures");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("found");

    QTest::newRow("none") << Failures{} << 0 << true << -1;
    QTest::newRow("down from the column itself") << fail({1, 3}) << 1 << true << 1;
    QTest::newRow("down skips earlier columns") << fail({0, 3}) << 1 << true << 3;
    QTest::newRow("down, only earlier columns") << fail({0, 1}) << 2 << true << -1;
    QTest::newRow("down, column beyond the table") << fail({5}) << 0 << true << -1;
    QTest::newRow("up from the column itself") << fail({0, 2}) << 2 << false << 2;
    QTest::newRow("up skips later columns") << fail({0, 3}) << 2 << false << 0;
    QTest::newRow("up, only later columns") << fail({2, 3}) << 1 << false << -1;
    QTest::newRow("up from past the table") << fail({1, 5}) << 9 << false << 1;
    QTest::newRow("up from before column 0") << fail({0}) << -1 << false << -1;
}

void TestRequiredSearch::findInRow()
{
    QFETCH(Failures, failures);
    QFETCH(int, firstColumn);
    QFETCH(bool, downwards);
    QTEST(RequiredSearch::findInRow(failures, 4, firstColumn, downwards), "found");
}

void TestRequiredSearch::walk_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<FailureMap>("failures");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("hitRow");
    QTest::addColumn<int>("hitColumn");
    QTest::addColumn<QList<int>>("pagesShown");

    using M = FailureMap;
    const int found = Result::Found;
    const int none = Result::NotFound;
    // 25 records of 10 rows a page: pages of 10, 10 and 5 rows; 4 columns.
    QTest::newRow("same row, later column") << 25 << 1 << true << 2 << 1 << M{{2, fail({3})}} << found << 1 << 2 << 3
                                            << QList<int>{};
    QTest::newRow("failure before the start column: next row from column 0")
        << 25 << 1 << true << 2 << 2 << M{{2, fail({1})}, {3, fail({0})}} << found << 1 << 3 << 0 << QList<int>{};
    QTest::newRow("last cell of page 1 continues on page 2")
        << 25 << 1 << true << 9 << 3 << M{{9, fail({3})}, {10, fail({2})}} << found << 2 << 0 << 2 << QList<int>{2};
    QTest::newRow("hit on page 3 shows pages 2 and 3")
        << 25 << 1 << true << 0 << 0 << M{{22, fail({1})}} << found << 3 << 2 << 1 << QList<int>{2, 3};
    QTest::newRow("only failure above, searching down: no wrap")
        << 25 << 2 << true << 5 << 0 << M{{3, fail({0})}} << none << 3 << 0 << 0 << QList<int>{3};
    QTest::newRow("up from row 0 column 0 of page 2 goes to the last cell of page 1")
        << 25 << 2 << false << 0 << 0 << M{{9, fail({3})}} << found << 1 << 9 << 3 << QList<int>{1};
    QTest::newRow("up, failure after the start column: previous row from the last column")
        << 25 << 1 << false << 5 << 1 << M{{5, fail({2})}, {4, fail({0, 3})}} << found << 1 << 4 << 3
        << QList<int>{};
    QTest::newRow("up, nothing above") << 25 << 3 << false << 2 << 2 << M{{23, fail({0})}} << none << 1 << 0 << 0
                                       << QList<int>{2, 1};
}

void TestRequiredSearch::walk()
{
    QFETCH(int, records);
    QFETCH(int, startPage);
    QFETCH(bool, downwards);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(FailureMap, failures);
    PagedFile file;
    file.records = records;
    file.page = startPage;
    file.failures = failures;

    const Result result = RequiredSearch::run(file.start(downwards, row, column), file.hooks());
    QTEST(int(result.status), "status");
    QTEST(result.page, "page");
    QTEST(file.pagesShown, "pagesShown");
    QCOMPARE(file.page, result.page);
    if (result.status == Result::Found) {
        QTEST(result.row, "hitRow");
        QTEST(result.column, "hitColumn");
    }
    // Every record is evaluated at most once per search.
    QCOMPARE(QSet<qint64>(file.evaluated.begin(), file.evaluated.end()).size(), file.evaluated.size());
}

void TestRequiredSearch::progressIntervalsAndStop()
{
    // 1200 records on one page: downwards every 500th table row is reported,
    // before that row is evaluated.
    PagedFile down;
    down.records = 1200;
    down.pageRowSize = 2000;
    Result result = RequiredSearch::run(down.start(true, 0, 0), down.hooks());
    QCOMPARE(int(result.status), int(Result::NotFound));
    QCOMPARE(down.progressAt, (QList<qint64>{0, 500, 1000}));

    // Upwards every 100th; row 0 is reported too. A false answer stops at once,
    // and the row reported is not evaluated.
    PagedFile up;
    up.records = 250;
    up.pageRowSize = 300;
    up.failures.insert(0, fail({0}));
    up.stopAt = 100;
    result = RequiredSearch::run(up.start(false, 249, 3), up.hooks());
    QCOMPARE(int(result.status), int(Result::Stopped));
    QCOMPARE(up.progressAt, (QList<qint64>{200, 100}));
    QVERIFY(!up.evaluated.contains(100));
    QCOMPARE(up.evaluated.last(), qint64(101));

    // Page numbers count within the page: row 0 of page 2 is record 300.
    PagedFile paged;
    paged.records = 450;
    paged.pageRowSize = 300;
    paged.page = 2;
    RequiredSearch::run(paged.start(false, 10, 0), paged.hooks());
    QCOMPARE(paged.progressAt, (QList<qint64>{300, 200, 100, 0}));
}

QTEST_GUILESS_MAIN(TestRequiredSearch)
#include "tst_requiredsearch.moc"
