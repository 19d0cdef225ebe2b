/*
 * Checks the cell search that TableWalk::run makes for the next record with a required-field
 * failure, starting from a given row and column and going down or up. The search runs over a
 * single page of 10 rows and 4 columns. RequiredSearch::FailureMatcher looks up each record's
 * failures in the row's FailureMap, and the pageRows hook is stubbed. Each row names where a hit
 * is expected, and the hit's row and column are compared only when the status is Found.
 */
#include <QtTest>

#include "checks/requiredsearch.h"

using Failures = QMap<int, QString>;
using FailureMap = QMap<qint64, Failures>;
using TableWalk::Result;

namespace
{
// Only the failing column numbers matter to the search; every failure carries the same message.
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
    void walk_data();
    void walk();
};

void TestRequiredSearch::walk_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<FailureMap>("failures");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("hitRow");
    QTest::addColumn<int>("hitColumn");

    using M = FailureMap;
    // The enum values are stored as ints because the data columns are declared as int.
    const int found = Result::Found;
    const int none = Result::NotFound;
    // One page of 10 records, 4 columns.
    QTest::newRow("same row, later column") << true << 2 << 1 << M{{2, fail({3})}} << found << 2 << 3;
    // The failure in column 1 lies before start column 2 and is passed over; row 3 is then
    // searched from column 0.
    QTest::newRow("failure before the start column: next row from column 0")
        << true << 2 << 2 << M{{2, fail({1})}, {3, fail({0})}} << found << 3 << 0;
    // Column 5 is beyond columnCount 4, so the only failure is ignored and nothing is found.
    QTest::newRow("failure past the table's columns is passed over") << true << 0 << 0 << M{{4, fail({5})}} << none
                                                                     << 0 << 0;
    // A downward search does not wrap round to rows above the start.
    QTest::newRow("only failure above, searching down") << true << 5 << 0 << M{{3, fail({0})}} << none << 0 << 0;
    // Column 2 lies after start column 1 in row 5 and is skipped; row 4 is searched from column 3
    // backwards and hits column 3 before column 0.
    QTest::newRow("up, failure after the start column: previous row from the last column")
        << false << 5 << 1 << M{{5, fail({2})}, {4, fail({0, 3})}} << found << 4 << 3;
    // Column 7 of row 6 is ignored, leaving column 1 as the hit.
    QTest::newRow("up, beside a failure past the table's columns") << false << 9 << 3 << M{{6, fail({1, 7})}}
                                                                   << found << 6 << 1;
}

void TestRequiredSearch::walk()
{
    QFETCH(bool, downwards);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(FailureMap, failures);
    TableWalk::Start start;
    start.downwards = downwards;
    start.row = row;
    start.column = column;
    start.pageCount = 1;
    start.pageRowSize = 10;
    start.rowCount = 10;
    start.columnCount = 4;
    // The lambda copies out the record's failures; records missing from the map yield an empty map
    // and so never match.
    RequiredSearch::FailureMatcher matcher([&failures](qint64 record) { return failures.value(record); });
    TableWalk::Hooks hooks;
    hooks.pageRows = [](int) { return 0; };
    const Result result = TableWalk::run(start, matcher, hooks);
    QTEST(int(result.status), "status");
    if (result.status == Result::Found) {
        QTEST(result.row, "hitRow");
        QTEST(result.column, "hitColumn");
    }
}

QTEST_GUILESS_MAIN(TestRequiredSearch)
#include "tst_requiredsearch.moc"
