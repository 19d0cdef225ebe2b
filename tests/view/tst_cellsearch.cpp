/*
 * Checks the cell search of a paged file: findInRow looks through one decoded record, and run
 * walks records across pages through hooks that FakeFile supplies. The fake keeps the current
 * page, which rowsOnPage reads and changePage sets, and logs every page change and progress call
 * so the tests can compare them with the expected walk. A walk starts just past the start cell and
 * moves one cell at a time in the chosen direction. It ends at the match, at the last cell it
 * reached, or at the row where progress said stop.
 */
#include <QtTest>

#include "view/cellsearch.h"

using namespace CellSearch;

namespace
{
// A file of records in pages, as the window would show it.
struct FakeFile
{
    QList<QStringList> records;
    int pageRowSize = 3;
    int page = 1;
    QList<int> pagesShown;
    QList<qint64> progressAt;
    int stopAfterProgress = -1;

    // Rounds up: 8 records in pages of 3 give (8 + 2) / 3 = 3 pages.
    int pageCount() const { return (records.size() + pageRowSize - 1) / pageRowSize; }
    Hooks hooks()
    {
        Hooks h;
        // record is the absolute index; out of range, value() gives an empty list, which the
        // search passes over like the empty record 3.
        h.decode = [this](qint64 record) { return records.value(int(record)); };
        // Reads the current page, so it depends on changePage having run first: page 3 of 8
        // records holds min(3, 8 - 6) = 2 rows.
        h.rowsOnPage = [this] { return qMin(pageRowSize, records.size() - (page - 1) * pageRowSize); };
        h.changePage = [this](int p) {
            page = p;
            pagesShown << p;
        };
        // Logs each call and returns false on the call that brings the log up to
        // stopAfterProgress; a negative limit never stops. With 3, the third call stops the
        // search.
        h.progress = [this](qint64 record) {
            progressAt << record;
            return stopAfterProgress < 0 || progressAt.size() < stopAfterProgress;
        };
        return h;
    }
    Result search(bool downwards, const QString &text, int startPage, int row, int column, int columns = 3)
    {
        // Set before run so that rowsOnPage sees the start page, which is never announced through
        // changePage.
        page = startPage;
        Start s;
        s.downwards = downwards;
        s.text = text;
        s.page = startPage;
        s.row = row;
        s.column = column;
        s.pageCount = pageCount();
        s.pageRowSize = pageRowSize;
        s.columnCount = columns;
        return run(s, hooks());
    }
};
} // namespace

class TestCellSearch : public QObject
{
    Q_OBJECT

private slots:
    void findInRow_data();
    void findInRow();
    void walksPagesToTheMatch_data();
    void walksPagesToTheMatch();
    void stopsWhenTheProgressSaysSo();
    void progressEveryHundredRows();
};

void TestCellSearch::findInRow_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("found");

    const QStringList row{"F00001", "ABC", "1234567.89", "abc"};
    // first is inclusive and case is ignored: searching from column 1 finds ABC right there for
    // aBc.
    QTest::newRow("next cell, case ignored") << row << 4 << "aBc" << 1 << true << 1;
    QTest::newRow("start column skips earlier") << row << 4 << "abc" << 2 << true << 3;
    QTest::newRow("value as decoded") << row << 4 << "4567.8" << 0 << true << 2;
    QTest::newRow("no thousands separators") << row << 4 << "1,234" << 0 << true << -1;
    // Only the first columns cells are searched: with 3, the abc in column 3 is out of reach.
    QTest::newRow("table narrower than record") << row << 3 << "abc" << 2 << true << -1;
    QTest::newRow("upwards nearest first") << row << 4 << "abc" << 3 << false << 3;
    // Upwards from a column past the record's two values, the search starts at its last value,
    // column 1.
    QTest::newRow("upwards from beyond the values") << QStringList{"x", "abc"} << 4 << "abc" << 3 << false << 1;
    QTest::newRow("upwards before column 0") << row << 4 << "F0" << -1 << false << -1;
}

void TestCellSearch::findInRow()
{
    QFETCH(QStringList, values);
    QFETCH(int, columns);
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(bool, downwards);
    QTEST(CellSearch::findInRow(values, columns, text, first, downwards), "found");
}

void TestCellSearch::walksPagesToTheMatch_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("endPage");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<QList<int>>("pagesShown");

    // 8 records in pages of 3: page 1 rows 0-2, page 2 rows 3-5, page 3 rows 6-7.
    QTest::newRow("same row, next cell") << true << "b0" << 1 << 0 << 0 << int(Result::Found) << 1 << 0 << 1
                                         << QList<int>{};
    // Record 3 is empty and records 4 and 5 hold no needle, so the walk shows pages 2 and 3 and
    // matches NEEDLE at row 1 regardless of case.
    QTest::newRow("down from last row of page 1 to page 3") << true << "needle" << 1 << 2 << 2 << int(Result::Found)
                                                            << 3 << 1 << 0 << QList<int>{2, 3};
    QTest::newRow("short record searched over its values only") << true << "x" << 2 << 1 << 0 << int(Result::Found)
                                                                << 2 << 2 << 2 << QList<int>{};
    // With no match, the result rests on the last cell reached: downwards that is page 3, row 1,
    // column 2, the last cell of record 7.
    QTest::newRow("down, nothing") << true << "zzz" << 1 << 0 << 0 << int(Result::NotFound) << 3 << 1 << 2
                                   << QList<int>{2, 3};
    QTest::newRow("up from page 3 to page 1") << false << "a1" << 3 << 1 << 0 << int(Result::Found) << 1 << 1 << 0
                                              << QList<int>{2, 1};
    QTest::newRow("up, same row, earlier cell") << false << "a6" << 3 << 0 << 2 << int(Result::Found) << 3 << 0 << 0
                                                << QList<int>{};
    QTest::newRow("up, nothing") << false << "zzz" << 2 << 1 << 1 << int(Result::NotFound) << 1 << 0 << 0
                                 << QList<int>{1};
    // The start cell is never compared: B1 sits at page 1, row 1, column 1, yet it is not found.
    QTest::newRow("up, the start cell itself is not a match") << false << "b1" << 1 << 1 << 1 << int(Result::NotFound)
                                                              << 1 << 0 << 0 << QList<int>{};
}

void TestCellSearch::walksPagesToTheMatch()
{
    QFETCH(bool, downwards);
    QFETCH(QString, text);
    QFETCH(int, startPage);
    QFETCH(int, row);
    QFETCH(int, column);
    FakeFile file;
    for (int i = 0; i < 8; ++i)
        file.records << QStringList{QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i), QStringLiteral("c%1").arg(i)};
    file.records[4] = QStringList{"x"};        // shorter than the table
    file.records[5] = QStringList{"", "", "x"}; // the next record is searched in full again
    file.records[3] = QStringList{};           // cannot be decoded: passed over
    file.records[7][0] = QStringLiteral("NEEDLE");

    const Result result = file.search(downwards, text, startPage, row, column);
    QTEST(int(result.status), "status");
    QTEST(result.page, "endPage");
    QTEST(result.row, "endRow");
    QTEST(result.column, "endColumn");
    QTEST(file.pagesShown, "pagesShown");
    // leftStartPage must be true exactly when the result landed on a page other than the start
    // page.
    QCOMPARE(result.leftStartPage, result.page != startPage);
}

void TestCellSearch::stopsWhenTheProgressSaysSo()
{
    FakeFile file;
    file.pageRowSize = 1000;
    for (int i = 0; i < 2500; ++i)
        file.records << QStringList{QStringLiteral("v%1").arg(i)};
    file.stopAfterProgress = 3;
    // One column and pages of 1000 rows: progress comes at rows 0, 100 and 200, and the third call
    // stops the search there.
    const Result result = file.search(true, "nowhere", 1, 0, 0, 1);
    QCOMPARE(int(result.status), int(Result::Stopped));
    QCOMPARE(file.progressAt, (QList<qint64>{0, 100, 200}));
    QCOMPARE(result.row, 200);
}

void TestCellSearch::progressEveryHundredRows()
{
    FakeFile file;
    file.pageRowSize = 150;
    for (int i = 0; i < 300; ++i)
        file.records << QStringList{QStringLiteral("v%1").arg(i)};
    // Upwards from row 120 of page 2: rows 100 and 0 of page 2, then 100 and 0 of page 1.
    const Result result = file.search(false, "nowhere", 2, 120, 0, 1);
    QCOMPARE(int(result.status), int(Result::NotFound));
    // Progress receives absolute records: page 2 starts at record 150, so its rows 100 and 0 are
    // 250 and 150.
    QCOMPARE(file.progressAt, (QList<qint64>{250, 150, 100, 0}));
    // Only the move up to page 1 counts as a page change, since the start page is set directly.
    QCOMPARE(file.pagesShown, QList<int>{1});
}

QTEST_GUILESS_MAIN(TestCellSearch)
#include "tst_cellsearch.moc"
