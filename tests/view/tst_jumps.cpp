/*
 * Qt Test cases for the Jumps helpers behind go-to-line and column search. parseTypedNumber
 * classifies what the user typed, and typedNumberMessage turns that status into the message shown.
 * locateSourceLine maps a 1-based line of the source file to header, title, record, footer, OFD
 * end marker or beyond, with an index inside that part. sourceLineMessage renders that result
 * using the given header and footer lines. findColumn walks the column name lists left or right
 * from a start column, and columnSearchMessage explains the outcome.
 */
#include <QtTest>

#include "view/jumps.h"

using namespace Jumps;

// These declarations let the enums serve as QTest data columns and QFETCH targets; addColumn would
// not compile without them.
Q_DECLARE_METATYPE(Jumps::SourceKind)
Q_DECLARE_METATYPE(Jumps::SourceLine::Kind)
Q_DECLARE_METATYPE(Jumps::ColumnSearch::Result)

class TestJumps : public QObject
{
    Q_OBJECT

private slots:
    void typedNumbers_data();
    void typedNumbers();
    void sourceLines_data();
    void sourceLines();
    void sourceLineMessages();
    void columnSearch_data();
    void columnSearch();
};

void TestJumps::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");

    // Empty input has its own status and produces no message.
    QTest::newRow("empty") << "" << int(TypedNumber::Empty) << 0 << "";
    QTest::newRow("number") << "25" << int(TypedNumber::Ok) << 25 << "";
    // Zero and negative numbers do parse, but they land in BelowOne; the value column of non-Ok
    // rows is never compared.
    QTest::newRow("zero") << "0" << int(TypedNumber::BelowOne) << 0 << "行号不能小于1";
    QTest::newRow("negative") << "-3" << int(TypedNumber::BelowOne) << -3 << "行号不能小于1";
    QTest::newRow("text") << "12a" << int(TypedNumber::NotNumber) << 0 << "请输入有效的行号,12a不是一个有效的整数";
    // A number beyond int range is reported as NotNumber, and the message quotes the typed text
    // unchanged.
    QTest::newRow("beyond int") << "99999999999" << int(TypedNumber::NotNumber) << 0
                                << "请输入有效的行号,99999999999不是一个有效的整数";
}

void TestJumps::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    const TypedNumber n = parseTypedNumber(text);
    QCOMPARE(int(n.status), status);
    if (n.status == TypedNumber::Ok)
        QTEST(n.value, "value");
    QTEST(typedNumberMessage(n, text), "message");
}

void TestJumps::sourceLines_data()
{
    QTest::addColumn<SourceKind>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<SourceLine::Kind>("where");
    QTest::addColumn<int>("index");

    // OFD: 10 header lines, 5 records, then the end line.
    QTest::newRow("ofd header") << SourceKind::Ofd << 10 << SourceLine::Header << 9;
    QTest::newRow("ofd first record") << SourceKind::Ofd << 11 << SourceLine::Record << 0;
    QTest::newRow("ofd last record") << SourceKind::Ofd << 15 << SourceLine::Record << 4;
    QTest::newRow("ofd end line") << SourceKind::Ofd << 16 << SourceLine::OfdEnd << 0;
    QTest::newRow("ofd beyond") << SourceKind::Ofd << 17 << SourceLine::Beyond << 0;
    // CSV: 2 lines before the data (title on line 2), 5 records.
    QTest::newRow("csv line before title") << SourceKind::Csv << 1 << SourceLine::Header << 0;
    QTest::newRow("csv title") << SourceKind::Csv << 2 << SourceLine::Title << 0;
    QTest::newRow("csv record") << SourceKind::Csv << 3 << SourceLine::Record << 0;
    QTest::newRow("csv last record") << SourceKind::Csv << 7 << SourceLine::Record << 4;
    QTest::newRow("csv trailer is beyond") << SourceKind::Csv << 8 << SourceLine::Beyond << 0;
    // FIXED: 2 header lines, 5 records, 2 trailer lines.
    QTest::newRow("fixed header") << SourceKind::Fixed << 2 << SourceLine::Header << 1;
    QTest::newRow("fixed record") << SourceKind::Fixed << 4 << SourceLine::Record << 1;
    QTest::newRow("fixed first trailer") << SourceKind::Fixed << 8 << SourceLine::Footer << 0;
    QTest::newRow("fixed last trailer") << SourceKind::Fixed << 9 << SourceLine::Footer << 1;
    QTest::newRow("fixed beyond") << SourceKind::Fixed << 10 << SourceLine::Beyond << 0;
}

void TestJumps::sourceLines()
{
    QFETCH(SourceKind, kind);
    QFETCH(int, line);
    QFETCH(SourceLine::Kind, where);
    // The arguments are kind, line, header count, a value of 2 only for CSV (its title line),
    // record count 5, and a footer count of 2 only for FIXED.
    const int headers = kind == SourceKind::Ofd ? 10 : 2;
    const SourceLine found = locateSourceLine(kind, line, headers, kind == SourceKind::Csv ? 2 : 0, 5,
                                              kind == SourceKind::Fixed ? 2 : 0);
    QCOMPARE(found.kind, where);
    // Only these three kinds carry a meaningful index; for the others it is ignored.
    if (where == SourceLine::Record || where == SourceLine::Header || where == SourceLine::Footer)
        QTEST(found.index, "index");
}

void TestJumps::sourceLineMessages()
{
    const QStringList headers{"OFDCFDAT", "22"};
    const QStringList footers{"TOTAL 5", "END"};
    // The index picks the line shown in brackets: Header 1 gives "22", the second header line, and
    // Footer 1 gives "END".
    QCOMPARE(sourceLineMessage({SourceLine::Header, 1}, headers, footers),
             QStringLiteral("你输入的行号所在行在源文件中记录的是文件头:[22]"));
    QCOMPARE(sourceLineMessage({SourceLine::Footer, 1}, headers, footers),
             QStringLiteral("你输入的行号所在行在源文件中记录的是文件尾:[END]"));
    QCOMPARE(sourceLineMessage({SourceLine::OfdEnd, 0}, headers, footers),
             QStringLiteral("你输入的行号所在行应该是OFD/类OFD文件结束标记[OFDCFEND]"));
    QCOMPARE(sourceLineMessage({SourceLine::Title, 0}, headers, footers),
             QStringLiteral("你输入的行号所在行在源文件中记录的是标题行"));
    QCOMPARE(sourceLineMessage({SourceLine::Beyond, 0}, headers, footers),
             QStringLiteral("无此行,行号超出了数据最大行数值"));
    // A record line needs no notice, so its message is empty.
    QCOMPARE(sourceLineMessage({SourceLine::Record, 3}, headers, footers), QString());
}

void TestJumps::columnSearch_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightwards");
    QTest::addColumn<ColumnSearch::Result>("result");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // Each column has a Chinese and an English name. "amount" matches ApplicationAmount at column
    // 2, so matching ignores case and accepts a substring.
    QTest::newRow("right: name in other case") << 0 << "amount" << true << ColumnSearch::Found << 2 << "";
    QTest::newRow("right: first of two matches") << 0 << "金额" << true << ColumnSearch::Found << 2 << "";
    // The start column is never matched; searching from column 2 skips to the next hit, column 3.
    QTest::newRow("right: start column itself is skipped") << 2 << "金额" << true << ColumnSearch::Found << 3 << "";
    // Searching past the last column reports AtEdge rather than NotFound, each with its own
    // message.
    QTest::newRow("right: from the last column") << 3 << "代码" << true << ColumnSearch::AtEdge << -1
                                                  << "已经在最后一列了,试试向左搜索...";
    QTest::newRow("right: none") << 1 << "代码" << true << ColumnSearch::NotFound << -1 << "再往右没有你要搜索的列了...";
    QTest::newRow("left: description") << 3 << "代码" << false << ColumnSearch::Found << 0 << "";
    // Searching left from column 3, column 2 is the nearest whose names contain "a", so it wins
    // over column 0.
    QTest::newRow("left: nearest first") << 3 << "a" << false << ColumnSearch::Found << 2 << "";
    QTest::newRow("left: from the first column") << 0 << "代码" << false << ColumnSearch::AtEdge << -1
                                                  << "已经在第一列了,试试向右搜索...";
    // Columns 1 and 0 lack the text, so the search fails with column -1.
    QTest::newRow("left: none") << 2 << "金额" << false << ColumnSearch::NotFound << -1 << "再往左没有你要搜索的列了...";
}

void TestJumps::columnSearch()
{
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(bool, rightwards);
    const QList<QStringList> columns{{"基金代码", "FundCode"},
                                     {"业务类型", "BusinessCode"},
                                     {"申请金额", "ApplicationAmount"},
                                     {"确认金额", "ConfirmedVol"}};
    const ColumnSearch found = findColumn(columns, start, text, rightwards);
    QTEST(found.result, "result");
    // The column is compared only when the search found something.
    if (found.result == ColumnSearch::Found)
        QTEST(found.column, "column");
    QTEST(columnSearchMessage(found, rightwards), "message");
}

QTEST_GUILESS_MAIN(TestJumps)
#include "tst_jumps.moc"
