#include <algorithm>

#include <QtTest>

#include "support/recordingprogress.h"
#include "view/tablewalk.h"

using TableWalk::Result;

namespace
{
// A file of decoded records in pages, as the window shows it; an empty list is a
// record that cannot be decoded.
struct PagedFile
{
    QList<QStringList> records;
    int pageRowSize = 3;
    QList<int> pagesWalked; // the pages whose rows the walk asked for, in order
    QList<qint64> loaded;
    RecordingProgress progress; // steps with the record numbers of the progress points

    int pageCount() const { return (int(records.size()) + pageRowSize - 1) / pageRowSize; }
    int rowsOnPage(int page) const { return qBound(0, int(records.size()) - (page - 1) * pageRowSize, pageRowSize); }

    TableWalk::Hooks hooks()
    {
        TableWalk::Hooks h;
        h.pageRows = [this](int p) {
            pagesWalked << p;
            return rowsOnPage(p);
        };
        h.progress = &progress;
        return h;
    }

    // Searches for cells containing text, ignoring case.
    // filtered: only records with a hit (and record 0) are decoded; the others are
    // passed over as having none, as the cell search's byte test does.
    Result walk(bool downwards, const QString &text, int startPage, int row, int column, int columns = 3,
                bool filtered = false)
    {
        TableWalk::Start s;
        s.downwards = downwards;
        s.page = startPage;
        s.row = row;
        s.column = column;
        s.pageCount = pageCount();
        s.pageRowSize = pageRowSize;
        s.rowCount = rowsOnPage(startPage);
        s.columnCount = columns;
        auto decode = [this](qint64 record) {
            loaded << record;
            return records.value(int(record));
        };
        auto test = [text](const QString &value) { return value.contains(text, Qt::CaseInsensitive); };
        if (filtered) {
            TableWalk::FilteredValueMatcher matcher(
                [this, test](qint64 record) {
                    const QStringList values = records.value(int(record));
                    return record == 0 || std::any_of(values.begin(), values.end(), test);
                },
                decode, test);
            return TableWalk::run(s, matcher, hooks());
        }
        TableWalk::ValueMatcher matcher(decode, test);
        return TableWalk::run(s, matcher, hooks());
    }
};

QList<QStringList> numbered(int count)
{
    QList<QStringList> list;
    for (int i = 0; i < count; ++i)
        list << QStringList{QStringLiteral("v%1").arg(i)};
    return list;
}
} // namespace

class TestTableWalk : public QObject
{
    Q_OBJECT

private slots:
    void atEdgeOfFile_data();
    void atEdgeOfFile();
    void walk_data();
    void walk();
    void progressPoints_data();
    void progressPoints();
    void stopAtAProgressPoint();
};

void TestTableWalk::atEdgeOfFile_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("atEdge");

    // 3 pages, 5 rows on the page shown, 4 columns.
    QTest::newRow("down, last cell of the last page") << true << 3 << 4 << 3 << true;
    QTest::newRow("down, last cell of page 2") << true << 2 << 4 << 3 << false;
    QTest::newRow("down, last row of the last page, not the last column") << true << 3 << 4 << 2 << false;
    QTest::newRow("up, first cell of page 1") << false << 1 << 0 << 0 << true;
    QTest::newRow("up, first cell of page 2") << false << 2 << 0 << 0 << false;
    QTest::newRow("up, page 1 column 1") << false << 1 << 0 << 1 << false;
}

void TestTableWalk::atEdgeOfFile()
{
    TableWalk::Start s;
    QFETCH(bool, downwards);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, column);
    s.downwards = downwards;
    s.page = page;
    s.row = row;
    s.column = column;
    s.pageCount = 3;
    s.rowCount = 5;
    s.columnCount = 4;
    QTEST(TableWalk::atEdgeOfFile(s), "atEdge");
}

void TestTableWalk::walk_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("endPage");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<QList<int>>("pagesWalked");

    const int found = Result::Found;
    const int none = Result::NotFound;
    // 9 records in pages of 3 (see walk()): record 3 cannot be decoded, record 4
    // is {"x"}, record 5 {"", "", "x"}, record 7 {"NEEDLE", "B7"}, record 8 cannot
    // be decoded; the others are {"A<i>", "B<i>", "c<i>"}.
    QTest::newRow("down, same row, next cell") << true << "b0" << 1 << 0 << 0 << 3 << found << 1 << 0 << 1
                                               << QList<int>{};
    QTest::newRow("down, the start cell itself is not tested") << true << "b0" << 1 << 0 << 1 << 3 << none << 3
                                                               << 2 << 1 << QList<int>{2, 3};
    QTest::newRow("down from the last row of page 1 to page 3") << true << "needle" << 1 << 2 << 1 << 3 << found
                                                                << 3 << 1 << 0 << QList<int>{2, 3};
    QTest::newRow("down from the last cell of page 1 goes on to page 2")
        << true << "x" << 1 << 2 << 2 << 3 << found << 2 << 1 << 0 << QList<int>{2};
    QTest::newRow("down from the last column of a row: next row from column 0")
        << true << "a2" << 1 << 1 << 2 << 3 << found << 1 << 2 << 0 << QList<int>{};
    QTest::newRow("down, short record over its values, the next one in full")
        << true << "x" << 2 << 1 << 0 << 3 << found << 2 << 2 << 2 << QList<int>{};
    QTest::newRow("down, values past the table columns are not tested")
        << true << "c6" << 3 << 0 << 0 << 2 << none << 3 << 2 << 1 << QList<int>{};
    // The last record cannot be decoded: the end column is the last one tested on
    // record 7, which has two values.
    QTest::newRow("down, nothing: the end is the last column tested") << true << "zzz" << 1 << 0 << 0 << 3 << none
                                                                      << 3 << 2 << 1 << QList<int>{2, 3};
    QTest::newRow("up from page 3 to page 1") << false << "a1" << 3 << 1 << 0 << 3 << found << 1 << 1 << 0
                                              << QList<int>{2, 1};
    QTest::newRow("up, same row, earlier cell") << false << "a6" << 3 << 0 << 2 << 3 << found << 3 << 0 << 0
                                                << QList<int>{};
    QTest::newRow("up from the first cell of page 2 goes on at the last cell of page 1")
        << false << "c2" << 2 << 0 << 0 << 3 << found << 1 << 2 << 2 << QList<int>{1};
    QTest::newRow("up from past the values of a short record") << false << "x" << 2 << 2 << 1 << 3 << found << 2
                                                               << 1 << 0 << QList<int>{};
    QTest::newRow("up, the start cell itself is not tested") << false << "b1" << 1 << 1 << 1 << 3 << none << 1
                                                             << 0 << 0 << QList<int>{};
    QTest::newRow("up, nothing, no wrap-around") << false << "needle" << 2 << 1 << 1 << 3 << none << 1 << 0 << 0
                                                 << QList<int>{1};
}

void TestTableWalk::walk()
{
    QFETCH(bool, downwards);
    QFETCH(QString, text);
    QFETCH(int, startPage);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columns);
    PagedFile file;
    for (int i = 0; i < 9; ++i)
        file.records << QStringList{QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i), QStringLiteral("c%1").arg(i)};
    file.records[3] = QStringList{};
    file.records[4] = QStringList{"x"};
    file.records[5] = QStringList{"", "", "x"};
    file.records[7] = QStringList{"NEEDLE", "B7"};
    file.records[8] = QStringList{};

    PagedFile filteredFile;
    filteredFile.records = file.records;
    const Result result = file.walk(downwards, text, startPage, row, column, columns);
    QTEST(int(result.status), "status");
    QTEST(result.page, "endPage");
    QTEST(result.row, "endRow");
    QTEST(result.column, "endColumn");
    QTEST(file.pagesWalked, "pagesWalked");
    QCOMPARE(file.pagesWalked.isEmpty() ? startPage : file.pagesWalked.last(), result.page);
    QCOMPARE(result.leftStartPage, result.page != startPage);
    // Every record is taken up at most once per walk.
    QCOMPARE(QSet<qint64>(file.loaded.begin(), file.loaded.end()).size(), file.loaded.size());

    // Records passed over without decoding change nothing of the result, not even
    // where the cursor lands when nothing is found.
    const Result filtered = filteredFile.walk(downwards, text, startPage, row, column, columns, true);
    QCOMPARE(int(filtered.status), int(result.status));
    QCOMPARE(filtered.page, result.page);
    QCOMPARE(filtered.row, result.row);
    QCOMPARE(filtered.column, result.column);
    QCOMPARE(filtered.leftStartPage, result.leftStartPage);
    QCOMPARE(filteredFile.pagesWalked, file.pagesWalked);
    QCOMPARE(QSet<qint64>(filteredFile.loaded.begin(), filteredFile.loaded.end()).size(), filteredFile.loaded.size());
}

void TestTableWalk::progressPoints_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("points");

    // A point before every row walked, with the 1-based record number over the
    // whole file (record 3, index 2, has no values).
    QTest::newRow("down from row 0, the start row too") << true << 5 << 10 << 1 << 0 << "zzz"
                                                        << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("up over two pages") << false << 5 << 3 << 2 << 1 << "zzz" << QList<qint64>{5, 4, 3, 2, 1};
    QTest::newRow("down, the point comes before the row of the hit") << true << 5 << 10 << 1 << 0 << "v3"
                                                                     << QList<qint64>{1, 2, 3, 4};
}

void TestTableWalk::progressPoints()
{
    QFETCH(bool, downwards);
    QFETCH(int, records);
    QFETCH(int, pageRowSize);
    QFETCH(int, startPage);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, points);
    PagedFile file;
    file.records = numbered(records);
    file.records[2] = QStringList{};
    file.pageRowSize = pageRowSize;
    file.walk(downwards, text, startPage, row, 0, 1);
    QCOMPARE(file.progress.steps, points);
}

void TestTableWalk::stopAtAProgressPoint()
{
    // Stopped at the 1201st point, row 200 of page 2 of 3: the row of that point
    // is not taken up and no further page is walked.
    PagedFile file;
    file.records = numbered(2500);
    file.pageRowSize = 1000;
    file.progress.stopAfter = 1200;
    const Result result = file.walk(true, "nowhere", 1, 0, 0, 1);
    QCOMPARE(int(result.status), int(Result::Stopped));
    QCOMPARE(result.page, 2);
    QCOMPARE(result.row, 200);
    QCOMPARE(file.progress.steps.last(), qint64(1201));
    QCOMPARE(file.loaded.last(), qint64(1199));
    QCOMPARE(file.pagesWalked, QList<int>{2});
}

QTEST_GUILESS_MAIN(TestTableWalk)
#include "tst_tablewalk.moc"
