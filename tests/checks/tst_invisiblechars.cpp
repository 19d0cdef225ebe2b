#include <QtTest>

#include "checks/invisiblechars.h"

using InvisibleChars::Result;

namespace
{
QString ch(ushort unit)
{
    return QString(QChar(unit));
}

// A paged file of decoded records (an empty list is a record without values).
struct PagedFile
{
    QList<QStringList> records;
    int pageRowSize = 10;
    int page = 1;
    QList<int> pagesShown;
    QList<qint64> progressAt;
    qint64 stopAt = -1;

    int rowsOnPage() const { return qMax(0, qMin(pageRowSize, int(records.size()) - (page - 1) * pageRowSize)); }

    InvisibleChars::Hooks hooks()
    {
        InvisibleChars::Hooks h;
        h.decode = [this](qint64 record) { return records.value(int(record)); };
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

    InvisibleChars::Start start(bool downwards, int mode, int row, int column, int columnCount = 3)
    {
        InvisibleChars::Start s;
        s.downwards = downwards;
        s.mode = mode;
        s.page = page;
        s.row = row;
        s.column = column;
        s.pageCount = (int(records.size()) + pageRowSize - 1) / pageRowSize;
        s.pageRowSize = pageRowSize;
        s.columnCount = columnCount;
        return s;
    }
};

QList<QStringList> plainRecords(int count)
{
    QList<QStringList> list;
    for (int i = 0; i < count; ++i)
        list << QStringList{QString::number(i), QStringLiteral("abc"), QStringLiteral("x")};
    return list;
}
} // namespace

class TestInvisibleChars : public QObject
{
    Q_OBJECT

private slots:
    void characterSets_data();
    void characterSets();
    void findInRow_data();
    void findInRow();
    void walkAcrossPages_data();
    void walkAcrossPages();
    void emptyRecordsAndProgress();
};

void TestInvisibleChars::characterSets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invisible"); // mode 0
    QTest::addColumn<bool>("withAscii"); // mode 1

    QTest::newRow("plain text") << QStringLiteral("基金A1!~") << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("zero-width space") << QStringLiteral("ab") + ch(0x200B) << true << true;
    QTest::newRow("form feed") << ch(0x000C) << true << true;
    QTest::newRow("non-breaking hyphen") << ch(0x2011) << true << true;
    QTest::newRow("U+2000 lower bound") << ch(0x2000) << true << true;
    QTest::newRow("U+200F upper bound") << ch(0x200F) << true << true;
    QTest::newRow("U+2010 hyphen") << ch(0x2010) << false << false;
    QTest::newRow("U+2027 below the range") << ch(0x2027) << false << false;
    QTest::newRow("U+2028 line separator") << ch(0x2028) << true << true;
    QTest::newRow("U+202F upper bound") << ch(0x202F) << true << true;
    QTest::newRow("U+2030 per mille") << ch(0x2030) << false << false;
    QTest::newRow("U+205E below the range") << ch(0x205E) << false << false;
    QTest::newRow("U+205F") << ch(0x205F) << true << true;
    QTest::newRow("U+2064") << ch(0x2064) << true << true;
    QTest::newRow("U+2065 unassigned") << ch(0x2065) << false << false;
    QTest::newRow("U+2066") << ch(0x2066) << true << true;
    QTest::newRow("U+206F") << ch(0x206F) << true << true;
    QTest::newRow("U+2070") << ch(0x2070) << false << false;
    QTest::newRow("no-break space") << ch(0x00A0) << false << false;
    QTest::newRow("byte-order mark") << ch(0xFEFF) << false << false;
    QTest::newRow("ideographic space") << ch(0x3000) << false << false;
    QTest::newRow("no-break space and blank") << ch(0x00A0) + QStringLiteral(" ") << false << true;
    QTest::newRow("inner blank") << QStringLiteral("a b") << false << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false << true;
    QTest::newRow("NUL") << QStringLiteral("a") + ch(0x0000) << false << true;
    QTest::newRow("unit separator") << ch(0x001F) << false << true;
    QTest::newRow("DEL") << ch(0x007F) << false << true;
    QTest::newRow("exclamation mark after the blank") << ch(0x0021) << false << false;
}

void TestInvisibleChars::characterSets()
{
    QFETCH(QString, text);
    QTEST(InvisibleChars::contains(text, InvisibleChars::InvisibleOnly), "invisible");
    QTEST(InvisibleChars::contains(text, InvisibleChars::WithAscii), "withAscii");
}

void TestInvisibleChars::findInRow_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("found");

    const QString zw = ch(0x200B);
    // The table has 3 columns.
    QTest::newRow("down from the column itself") << QStringList{zw, zw, "c"} << 1 << true << 1;
    QTest::newRow("down, only before the start") << QStringList{zw, "b", "c"} << 1 << true << -1;
    QTest::newRow("down, value past the table columns") << QStringList{"a", "b", "c", zw} << 0 << true << -1;
    QTest::newRow("down, short record") << QStringList{"a"} << 0 << true << -1;
    QTest::newRow("up from the column itself") << QStringList{zw, "b", zw} << 2 << false << 2;
    QTest::newRow("up from past the table columns") << QStringList{zw, "b", "c", zw} << 5 << false << 0;
    QTest::newRow("up, start past a short record") << QStringList{zw} << 2 << false << 0;
    QTest::newRow("up from before column 0") << QStringList{zw} << -1 << false << -1;
}

void TestInvisibleChars::findInRow()
{
    QFETCH(QStringList, values);
    QFETCH(int, firstColumn);
    QFETCH(bool, downwards);
    QTEST(InvisibleChars::findInRow(values, 3, firstColumn, downwards, InvisibleChars::InvisibleOnly), "found");
}

void TestInvisibleChars::walkAcrossPages_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<bool>("leftStartPage");

    const int found = Result::Found;
    const int none = Result::NotFound;
    // 25 records, 10 a page, 3 columns; record 12 holds a tab in column 2 and
    // record 21 a zero-width space in column 1.
    QTest::newRow("down, mode 0 passes the tab") << 1 << true << 0 << 0 << 0 << found << 3 << 1 << 1 << true;
    QTest::newRow("down, mode 1 stops at the tab") << 1 << true << 1 << 0 << 0 << found << 2 << 2 << 2 << true;
    QTest::newRow("down, current cell itself is not tested") << 3 << true << 0 << 1 << 1 << none << 3 << 4 << 2
                                                              << false;
    QTest::newRow("down, mode 1 from the tab's cell goes on to page 3")
        << 2 << true << 1 << 2 << 2 << found << 3 << 1 << 1 << true;
    QTest::newRow("up from column 1 of page 3 reaches page 2") << 3 << false << 1 << 0 << 1 << found << 2 << 2 << 2
                                                               << true;
    QTest::newRow("up, mode 0 passes the tab") << 3 << false << 0 << 0 << 1 << none << 1 << 0 << 0 << true;
}

void TestInvisibleChars::walkAcrossPages()
{
    QFETCH(int, startPage);
    QFETCH(bool, downwards);
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(int, column);
    PagedFile file;
    file.records = plainRecords(25);
    file.records[12][2] = QStringLiteral("a\tb");
    file.records[21][1] = QStringLiteral("x") + ch(0x200B);
    file.page = startPage;

    const Result result = InvisibleChars::run(file.start(downwards, mode, row, column), file.hooks());
    QTEST(int(result.status), "status");
    QTEST(result.page, "page");
    QTEST(result.row, "endRow");
    QTEST(result.column, "endColumn");
    QTEST(result.leftStartPage, "leftStartPage");
    QCOMPARE(file.page, result.page);
}

void TestInvisibleChars::emptyRecordsAndProgress()
{
    // Records without values are passed over: never a hit, never reported, and
    // they leave the end column to the last row that had values.
    PagedFile file;
    file.records = plainRecords(250);
    file.pageRowSize = 300;
    file.records[200] = QStringList();
    file.records[248] = QStringList{QStringLiteral("a")};
    file.records[249] = QStringList();
    Result result = InvisibleChars::run(file.start(true, 1, 0, 0), file.hooks());
    QCOMPARE(int(result.status), int(Result::NotFound));
    QCOMPARE(file.progressAt, (QList<qint64>{0, 100}));
    QCOMPARE(result.row, 249);
    QCOMPARE(result.column, 0);

    // A false answer at a progress point stops the walk there.
    file.progressAt.clear();
    file.stopAt = 100;
    result = InvisibleChars::run(file.start(false, 0, 249, 2), file.hooks());
    QCOMPARE(int(result.status), int(Result::Stopped));
    QCOMPARE(file.progressAt, (QList<qint64>{100}));
    QCOMPARE(result.row, 100);
}

QTEST_GUILESS_MAIN(TestInvisibleChars)
#include "tst_invisiblechars.moc"
