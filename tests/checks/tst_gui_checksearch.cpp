/*
 * Tests the window's up and down searches: for required fields left empty, and for invisible
 * characters in two modes, zero-width only or also ASCII blanks and tabs. Each test gets a new
 * window from WindowFixture in init, with every dialog answered 0. A test loads OFD records in
 * pages of 10 or CSV lines, places the cursor, and triggers a search action. It then checks page,
 * cell, status text and busy state. BusyProbe samples the window on a zero-interval timer while a
 * search runs, and the refusal tests check that a refused search moves nothing. Row numbers in
 * messages count over the whole file: row 2 of page 3 is row 23.
 */
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/testlayouts.h"
#include "support/progressclock.h"
#include "support/windowfixture.h"

namespace
{
// The DBF fixtures: nocp.dbf has records, and EMPTY.DBF under the loading fixtures has none.
const QString DbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");
const QString LoadDbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/loading/fixtures/dbf/");

// Records are 6 + 8 + 16 + 10 = 40 bytes; column 3 is the memo, the field the required rule
// checks.
const QList<TestLayouts::Field> kFields{{"C", 6, 0, "FundCode", "基金代码"},
                                        {"C", 8, 0, "BusinessCode", "业务类型"},
                                        {"N", 16, 2, "ApplicationAmount", "申请金额"},
                                        {"C", 10, 0, "Memo", "备注"}};

// The memo is required in every record.
QList<fieldcheckitem> memoRequired()
{
    // The required list {3} names the memo column of kFields.
    return {TestLayouts::rule({{TestLayouts::condition(999999, QString())}}, {3})};
}

// Fund code C6, business code C8, amount N16 with 2 decimals, memo C10.
OFDFileDefinition makeLayout(const QList<fieldcheckitem> &rules = memoRequired())
{
    return TestLayouts::ofd(kFields, rules);
}

// Example: record(22, "") is "000022", "020" plus 5 blanks, "0000000000000122", then 10 blanks, so
// the memo is empty and fails the rule. Longer memos are cut to 10 bytes.
QByteArray record(int i, const QByteArray &memo = "m")
{
    return QByteArray::number(i).rightJustified(6, '0') + QByteArray("020").leftJustified(8, ' ') +
           QByteArray::number(100 + i).rightJustified(16, '0') + memo.leftJustified(10, ' ', true);
}

QList<QByteArray> records(int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << record(i);
    return list;
}

QString status(MainWindow *w)
{
    return w->statusLabelMessage->text();
}

// State of the window seen from inside the running search, each time it lets
// the event loop run.
struct BusyProbe
{
    // One sample: the busy flag, the busy message, the enabled state of each watched action, and
    // the status text.
    struct Snapshot
    {
        bool taskRunning = false;
        QString taskText;
        QList<bool> enabled;
        QString status;
    };
    QList<Snapshot> seen;
    QTimer timer;

    // With interval 0 the timer fires whenever the event loop runs, which happens during a search
    // only when the search lets events through. The connection uses w as context, so it ends with
    // the window; the probe must outlive the search since the lambda captures this.
    void arm(MainWindow *w, const QList<QAction *> &actions)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, w, [this, w, actions] {
            Snapshot s{w->taskRunning, w->taskRunningMessage, {}, w->statusLabelMessage->text()};
            for (QAction *a : actions)
                s.enabled << a->isEnabled();
            seen << s;
        });
        timer.start();
    }
    void disarm() { timer.stop(); }
};
} // namespace

class TestGuiCheckSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requiredSearchAcrossPages();
    void requiredSearchSkipsFailuresBehindTheCursor();
    void requiredSearchRefusals_data();
    void requiredSearchRefusals();

    void invisibleSearchInCsv_data();
    void invisibleSearchInCsv();
    void invisibleSearchOverOfdPages();
    void invisibleSearchGoesOnFromTheEdgeOfAPage_data();
    void invisibleSearchGoesOnFromTheEdgeOfAPage();
    void invisibleSearchRefusals_data();
    void invisibleSearchRefusals();

private:
    void makeWindow(const WindowFixture::Options &options = {});
    void openOfd(const QList<QByteArray> &list, int pageRowSize,
                 const OFDFileDefinition &layout = makeLayout());
    void openCsv(const QList<QByteArray> &lines);
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestGuiCheckSearch::init()
{
    makeWindow();
}

// Every rebuild installs a dialog handler that answers every dialog with 0.
void TestGuiCheckSearch::makeWindow(const WindowFixture::Options &options)
{
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
}

void TestGuiCheckSearch::cleanup()
{
    window.reset();
    w = nullptr;
}

// Three header lines go with the records; the page size is set before opening so paging applies on
// load.
void TestGuiCheckSearch::openOfd(const QList<QByteArray> &list, int pageRowSize, const OFDFileDefinition &layout)
{
    LoadedRecords lines;
    lines.headerLines = QStringList{"OFDCFDAT", "20", "H3"};
    lines.records = list;
    window->setRowsPerPage(pageRowSize);
    window->openOfd(layout, std::move(lines));
}

// Three column names; lines with more values than that still load, and the extra values are not
// searched.
void TestGuiCheckSearch::openCsv(const QList<QByteArray> &lines)
{
    CsvFileDefinition layout = TestLayouts::csv();
    layout.setFileIni(QStringLiteral("CSV_test.ini"));
    window->openCsv(layout, {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("备注")}, lines);
}

// 25 records in pages of 10; record 22 lacks its memo, so the only hit is row 2 of page 3. The
// search runs down from (0, 0) on page 1.
void TestGuiCheckSearch::requiredSearchAcrossPages()
{
    QList<QByteArray> list = records(25);
    list[22] = record(22, "");
    openOfd(list, 10);
    QTableWidget *table = w->tableWidget;
    table->setCurrentCell(0, 0);

    BusyProbe probe;
    probe.arm(w, {w->ui->actionprefieldcheck, w->ui->actionnextfieldcheck});
    {
        // Kept alive only while the search runs.
        EveryProgressPointShown shown;
        w->ui->actionnextfieldcheck->trigger();
    }
    probe.disarm();
    // At least two samples show the search let the event loop run more than once.
    QVERIFY(probe.seen.size() >= 2);
    for (const BusyProbe::Snapshot &s : probe.seen) {
        QVERIFY(s.taskRunning);
        QCOMPARE(s.taskText, QStringLiteral("正在搜索字段必填缺失,请稍后再操作...(按Esc键可取消)"));
    }
    // Both directions stay disabled while the search runs.
    QCOMPARE(probe.seen.last().enabled, (QList<bool>{false, false}));
    // Row 2 of page 3 is the last progress point, numbered over the whole file.
    QCOMPARE(probe.seen.last().status, QStringLiteral("正在搜索第23行,请耐心等待...(按Esc键可取消)"));

    QCOMPARE(w->currentPage, 3);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 3);
    QCOMPARE(w->currentTableRow, 2);
    QCOMPARE(w->currentTableColumn, 3);
    QCOMPARE(status(w), QStringLiteral("在第23行\"备注\"查找到必填字段缺失..."));
    QVERIFY(!w->taskRunning);
    QVERIFY(w->ui->actionprefieldcheck->isEnabled());
    QVERIFY(w->ui->actionnextfieldcheck->isEnabled());

    // From the hit on: nothing further down, and no wrap-around to page 1.
    w->ui->actionnextfieldcheck->trigger();
    QCOMPARE(status(w), QStringLiteral("再往下没有命中必填缺失的单元格了..."));
    QCOMPARE(w->currentPage, 3);
    QVERIFY(!w->taskRunning);
    QVERIFY(w->ui->actionnextfieldcheck->isEnabled());

    // Upwards from the last cell of page 3 back to the same record; then on to
    // page 1 and nothing above.
    table->setCurrentCell(4, 3);
    w->ui->actionprefieldcheck->trigger();
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 3);
    w->ui->actionprefieldcheck->trigger();
    QCOMPARE(status(w), QStringLiteral("再往上没有命中必填缺失的单元格了..."));
    QCOMPARE(w->currentPage, 1);
}

// Downward from (1, 3) the cell under the cursor is not checked again, so the hit is (2, 3).
// Upward from (2, 2) the memo at (2, 3) lies after the cursor and is skipped, so the hit is record
// 1, shown as row 2.
void TestGuiCheckSearch::requiredSearchSkipsFailuresBehindTheCursor()
{
    // Records 1 and 2 lack the memo. From the memo of record 1 itself, the
    // downward search starts at column 0 of the next row.
    QList<QByteArray> list = records(5);
    list[1] = record(1, "");
    list[2] = record(2, "");
    openOfd(list, 10);
    w->tableWidget->setCurrentCell(1, 3);
    w->ui->actionnextfieldcheck->trigger();
    QCOMPARE(w->tableWidget->currentRow(), 2);
    QCOMPARE(w->tableWidget->currentColumn(), 3);
    // Upwards from column 2 of record 2: the memo of record 2 lies behind.
    w->tableWidget->setCurrentCell(2, 2);
    w->ui->actionprefieldcheck->trigger();
    QCOMPARE(w->tableWidget->currentRow(), 1);
    QCOMPARE(status(w), QStringLiteral("在第2行\"备注\"查找到必填字段缺失..."));
}

void TestGuiCheckSearch::requiredSearchRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("message");

    // Each row names a setup, the direction to search, and the status text expected; an empty text
    // means the search wrote nothing.
    QTest::newRow("busy") << "busy" << true << "别的任务";
    QTest::newRow("no file") << "none" << true << "";
    QTest::newRow("index file") << "index" << true << "不支持索引文件使用此功能...";
    QTest::newRow("OFD without records") << "ofd-empty" << true << "打开的OFD文件没有数据记录...";
    QTest::newRow("CSV without records") << "csv-empty" << true << "打开的CSV文件没有数据记录...";
    QTest::newRow("FIXED without records") << "fixed-empty" << false << "打开的字段定长文件没有数据记录...";
    QTest::newRow("layout without rules") << "no-rules" << true << "没有适用于本文件的必填校验规则...";
    QTest::newRow("DBF table") << "dbf" << true << "不支持DBF文件使用此功能...";
    QTest::newRow("field check off") << "check-off" << true << "必填检测功能已被禁用,请开启...";
    QTest::newRow("down from the last cell of the last page") << "last-cell" << true
                                                              << "已经搜索到最后一个单元格了,请向上搜索...";
    QTest::newRow("up from the first cell of page 1") << "first-cell" << false
                                                      << "已经搜索到第一个单元格了,请向下搜索...";
}

void TestGuiCheckSearch::requiredSearchRefusals()
{
    QFETCH(QString, setup);
    QFETCH(bool, downwards);
    // Records 0 and 14 lack the memo, so searches in both directions have something to find except
    // at the edges.
    QList<QByteArray> list = records(15);
    list[0] = record(0, "");
    list[14] = record(14, "");
    // The setting is read when the window is built, so the window is rebuilt before the file
    // opens.
    if (setup == "check-off") {
        WindowFixture::Options options;
        options.settings = {{"enablefieldcheck", "0"}};
        makeWindow(options);
    }
    openOfd(list, 10, makeLayout(setup == "no-rules" ? QList<fieldcheckitem>{} : memoRequired()));
    // The start cell for the cases that keep the first file.
    w->tableWidget->setCurrentCell(3, 1);
    if (setup == "busy") {
        w->taskRunning = true;
        w->taskRunningMessage = QStringLiteral("别的任务");
    } else if (setup == "none") {
        w->closeCurrentFile();
    } else if (setup == "index") {
        window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
    } else if (setup == "ofd-empty") {
        openOfd({}, 10);
    } else if (setup == "csv-empty") {
        openCsv({});
    } else if (setup == "fixed-empty") {
        window->openFixed(TestLayouts::fixed(kFields, 0, QStringLiteral("GB18030"), memoRequired()), QList<QByteArray>());
    } else if (setup == "dbf") {
        window->openFile(DbfFixtures + "nocp.dbf");
        QCOMPARE(w->currentOpenFileType, 4);
    } else if (setup == "last-cell") {
        // 15 records in pages of 10 leave 5 rows on page 2, so (4, 3) is the file's last cell.
        w->pageJump(2, -1);
        w->tableWidget->setCurrentCell(4, 3);
    } else if (setup == "first-cell") {
        w->tableWidget->setCurrentCell(0, 0);
    }
    // The position is taken after setup, and the status cleared, so the checks show the refused
    // search moved nothing and wrote only its own message.
    const int page = w->currentPage;
    const int row = w->tableWidget->currentRow();
    const int column = w->tableWidget->currentColumn();
    w->statusBar_disPlayMessage(QString());

    (downwards ? w->ui->actionnextfieldcheck : w->ui->actionprefieldcheck)->trigger();
    QTEST(status(w), "message");
    QCOMPARE(w->currentPage, page);
    QCOMPARE(w->tableWidget->currentRow(), row);
    QCOMPARE(w->tableWidget->currentColumn(), column);
    // Only the busy case leaves the flag set, by the test itself; a refusal never starts a task.
    QCOMPARE(w->taskRunning, setup == "busy");
    QVERIFY(w->ui->actionnextfieldcheck->isEnabled());
    QVERIFY(w->ui->actionprefieldcheck->isEnabled());
}

void TestGuiCheckSearch::invisibleSearchInCsv_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("hitRow");
    QTest::addColumn<int>("hitColumn");
    QTest::addColumn<QString>("message");

    // Row 1: zero-width space in column 1; row 2: no-break space and U+FEFF;
    // row 3: a blank inside column 0 and a fourth value beyond the table holding
    // a zero-width space; row 4 plain.
    QTest::newRow("down, zero-width") << "actioninvisibleCharactersCheck2" << 0 << 0 << 1 << 1
                                      << "在第2行\"名称\"搜索到不可见字符,在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...";
    QTest::newRow("down, zero-width passes no-break space, BOM and values beyond the table")
        << "actioninvisibleCharactersCheck2" << 1 << 1 << 1 << 1 << "再往下没有不可见字符了,请向上搜索...";
    QTest::newRow("down, with ASCII finds the blank")
        << "actionactionasciiCharactersCheck2" << 1 << 1 << 3 << 0
        << "在第4行\"代码\"搜索到不可见字符(含空格和制表符等ASCII码),在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...";
    QTest::newRow("up, zero-width") << "actioninvisibleCharactersCheck1" << 4 << 2 << 1 << 1
                                    << "第2行\"名称\"有不可见字符,右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...";
    QTest::newRow("up, with ASCII") << "actionactionasciiCharactersCheck1" << 4 << 2 << 3 << 0
                                    << "第4行\"代码\"有不可见字符(含空格和制表符等ASCII码),右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...";
    QTest::newRow("up, nothing above") << "actioninvisibleCharactersCheck1" << 1 << 1 << 1 << 1
                                       << "再往上没有不可见字符了,请向下搜索...";
    QTest::newRow("up, with ASCII, nothing above") << "actionactionasciiCharactersCheck1" << 1 << 0 << 1 << 0
                                                   << "再往上没有不可见字符(含空格和制表符等ASCII码)了,请向下搜索...";
}

void TestGuiCheckSearch::invisibleSearchInCsv()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(int, column);
    // Row 3 has a blank inside "A 3" in column 0, plus a fourth value beyond the table's three
    // columns.
    openCsv({"A0,n0,x", QByteArray("A1,n\xe2\x80\x8b") + "1,x", QByteArray("A2,\xc2\xa0,\xef\xbb\xbfx"),
             QByteArray("A 3,n3,x,\xe2\x80\x8b"), "A4,n4,x"});
    QTableWidget *table = w->tableWidget;
    table->setCurrentCell(row, column);
    // Found by object name: names ending in 2 search down and in 1 up; the "actionascii" names
    // also count blanks and tabs.
    QAction *a = w->findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();
    QTEST(table->currentRow(), "hitRow");
    QTEST(table->currentColumn(), "hitColumn");
    // The search moves the window's own cell position along with the table's cursor.
    QCOMPARE(w->currentTableRow, table->currentRow());
    QCOMPARE(w->currentTableColumn, table->currentColumn());
    QTEST(status(w), "message");
    QVERIFY(!w->taskRunning);
    QVERIFY(w->ui->actioninvisibleCharactersCheck1->isEnabled());
    QVERIFY(w->ui->actioninvisibleCharactersCheck2->isEnabled());
}

void TestGuiCheckSearch::invisibleSearchOverOfdPages()
{
    // Memo values are padded with blanks that the decoder cuts: not a hit even
    // with the ASCII additions. The only blank is inside the memo of record 12.
    QList<QByteArray> list = records(25);
    // Record 12's memo is "a b", at row 2 of page 2.
    list[12] = record(12, "a b");
    openOfd(list, 10);
    QTableWidget *table = w->tableWidget;

    // Down from record 13 with the ASCII additions: nothing to the end; the
    // search ends on the last row of the last page, last column.
    w->pageJump(2, 3);
    BusyProbe probe;
    probe.arm(w, {w->ui->actioninvisibleCharactersCheck1, w->ui->actioninvisibleCharactersCheck2});
    w->ui->actionactionasciiCharactersCheck2->trigger();
    probe.disarm();
    QVERIFY(!probe.seen.isEmpty());
    for (const BusyProbe::Snapshot &s : probe.seen) {
        QVERIFY(s.taskRunning);
        QCOMPARE(s.taskText, QStringLiteral("正在搜索,请稍后再操作...(按Esc键可取消)"));
        // The zero-width entry of the direction is disabled, also in the ASCII mode.
        QCOMPARE(s.enabled, (QList<bool>{true, false}));
    }
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(table->currentRow(), 4);
    QCOMPARE(table->currentColumn(), 3);
    QCOMPARE(w->currentTableRow, 4);
    QCOMPARE(w->currentTableColumn, 3);
    QCOMPARE(status(w), QStringLiteral("再往下没有不可见字符(含空格和制表符等ASCII码)了,请向上搜索..."));

    // Up from column 1 of row 0 of page 3: column 0 first, then pages 2 and 1.
    table->setCurrentCell(0, 1);
    w->ui->actionactionasciiCharactersCheck1->trigger();
    // The hit is record 12, at row 2 of page 2, reported as row 13.
    QCOMPARE(w->currentPage, 2);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 3);
    QCOMPARE(status(w), QStringLiteral("第13行\"备注\"有不可见字符(含空格和制表符等ASCII码),右键使用\"十六进制字符编码透视(乱码分析)\"查看详情..."));

    // Up in the zero-width mode finds nothing: cell (0, 0) of page 1.
    w->ui->actioninvisibleCharactersCheck1->trigger();
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(table->currentColumn(), 0);
    QCOMPARE(w->currentTableRow, 0);
    QCOMPARE(w->currentTableColumn, 0);
    QCOMPARE(status(w), QStringLiteral("再往上没有不可见字符了,请向下搜索..."));
}

void TestGuiCheckSearch::invisibleSearchGoesOnFromTheEdgeOfAPage_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("hitPage");
    QTest::addColumn<int>("hitRow");
    QTest::addColumn<QString>("message");

    // Blanks inside the memo of records 5 and 22 (pages of 10).
    QTest::newRow("down from the last cell of page 1")
        << true << 1 << 9 << 3 << 3 << 2
        << "在第23行\"备注\"搜索到不可见字符(含空格和制表符等ASCII码),在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...";
    QTest::newRow("down from the last cell of page 2")
        << true << 2 << 9 << 3 << 3 << 2
        << "在第23行\"备注\"搜索到不可见字符(含空格和制表符等ASCII码),在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...";
    // From the first cell of page 3, page 2 has no blank, so the hit is record 5 at row 5 of page
    // 1.
    QTest::newRow("up from the first cell of page 3")
        << false << 3 << 0 << 0 << 1 << 5
        << "第6行\"备注\"有不可见字符(含空格和制表符等ASCII码),右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...";
}

void TestGuiCheckSearch::invisibleSearchGoesOnFromTheEdgeOfAPage()
{
    QFETCH(bool, downwards);
    QFETCH(int, startPage);
    QFETCH(int, row);
    QFETCH(int, column);
    QList<QByteArray> list = records(25);
    list[5] = record(5, "a b");
    list[22] = record(22, "c d");
    openOfd(list, 10);
    // Page 1 is the one shown after opening, so only other pages need a jump.
    if (startPage != 1)
        w->pageJump(startPage, -2);
    w->tableWidget->setCurrentCell(row, column);

    (downwards ? w->ui->actionactionasciiCharactersCheck2 : w->ui->actionactionasciiCharactersCheck1)->trigger();
    QTEST(status(w), "message");
    QTEST(w->currentPage, "hitPage");
    QTEST(w->tableWidget->currentRow(), "hitRow");
    QCOMPARE(w->tableWidget->currentColumn(), 3);
    QVERIFY(!w->taskRunning);
}

void TestGuiCheckSearch::invisibleSearchRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("message");

    QTest::newRow("no file") << "none" << true << "";
    QTest::newRow("index file") << "index" << false << "不支持索引文件使用此功能...";
    QTest::newRow("OFD without records") << "ofd-empty" << true << "打开的文件没有数据记录...";
    QTest::newRow("DBF filtered, up") << "dbf-filtered" << false << "打开的文件在当前模式下没有数据记录...";
    QTest::newRow("DBF filtered, down") << "dbf-filtered" << true << "打开的文件没有数据记录...";
    QTest::newRow("DBF unfiltered, up") << "dbf" << false << "打开的文件没有数据记录...";
    QTest::newRow("up from the first cell of page 1") << "page1-first" << false
                                                      << "已经搜索到第一个单元格了,请向下搜索...";
    QTest::newRow("down from the last cell of the last page") << "page3-last" << true
                                                              << "已经搜索到最后一个单元格了,请向上搜索...";
}

void TestGuiCheckSearch::invisibleSearchRefusals()
{
    QFETCH(QString, setup);
    QFETCH(bool, downwards);
    QList<QByteArray> list = records(25);
    list[5] = record(5, "a b");
    openOfd(list, 10);
    // The start cell for the cases that keep the first file.
    w->tableWidget->setCurrentCell(3, 1);
    if (setup == "none") {
        w->closeCurrentFile();
    } else if (setup == "index") {
        window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
    } else if (setup == "ofd-empty") {
        openOfd({}, 10);
    } else if (setup == "dbf") {
        // A table without records.
        window->openFile(LoadDbfFixtures + "EMPTY.DBF");
        QCOMPARE(w->currentOpenFileType, 4);
    } else if (setup == "dbf-filtered") {
        // Records, but none deleted, shown with the deleted ones only.
        window->openFile(DbfFixtures + "nocp.dbf");
        // actionjustdelete shows only deleted records and sets dbfDataFilter to 2. The upward
        // message then names the filter mode, while the downward one does not.
        w->ui->actionjustdelete->trigger();
        QCOMPARE(w->dbfDataFilter, 2);
    } else if (setup == "page1-first") {
        w->tableWidget->setCurrentCell(0, 0);
    } else if (setup == "page3-last") {
        // Page 3 of 25 records holds rows 0 to 4, so (4, 3) is the last cell.
        w->pageJump(3, -2);
        w->tableWidget->setCurrentCell(4, 3);
    }
    const int page = w->currentPage;
    const int row = w->tableWidget->currentRow();
    const int column = w->tableWidget->currentColumn();
    w->statusBar_disPlayMessage(QString());

    (downwards ? w->ui->actionactionasciiCharactersCheck2 : w->ui->actionactionasciiCharactersCheck1)->trigger();
    QTEST(status(w), "message");
    QCOMPARE(w->currentPage, page);
    QCOMPARE(w->tableWidget->currentRow(), row);
    QCOMPARE(w->tableWidget->currentColumn(), column);
    QVERIFY(!w->taskRunning);
}

QTEST_MAIN(TestGuiCheckSearch)
#include "tst_gui_checksearch.moc"
