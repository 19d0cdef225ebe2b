/*
 * Exercises the main window's navigation, search, statistics and copy features with QtTest. Each
 * case builds a fresh window through WindowFixture and reads the results back from the table, the
 * page counters and the two status labels. The helpers build fixed-width 40-byte OFD records (fund
 * code, business code, amount in cents, memo) and open them with three header lines and a chosen
 * page size, so record n sits on source line n+3. Data-driven slots take their input text and
 * expected page, row, column or message from the matching _data function. Buttons, Enter in the
 * line edits, actions and direct calls such as pageJump are all used, and the window's loadingData
 * and taskRunning flags are set by hand to reach the refusals.
 */
#include <QTextCodec>
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/msgtoast.h"
#include "model/utils.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// Built from the compile-time TAV_SOURCE_DIR, so DBF fixtures are read from the source tree
// wherever the test binary runs.
const QString DbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");

// Fund code C6, business code C8, amount N16 with 2 decimals, memo C10.
OFDFileDefinition makeLayout()
{
    // The field widths add up to 40 bytes per record, with fields starting at bytes 0, 6, 14 and
    // 30. This is why the position label reports column 15 with length 16 for the amount, and
    // column 7 with length 8 for the business code.
    return TestLayouts::ofd({{"C", 6, 0, "FundCode", "基金代码"},
                             {"C", 8, 0, "BusinessCode", "业务类型"},
                             {"N", 16, 2, "ApplicationAmount", "申请金额"},
                             {"C", 10, 0, "Memo", "备注"}});
}

// amount: the 16 stored characters, or a number of cents.
QByteArray record(int i, const QByteArray &amount, const QByteArray &memo = "m")
{
    // Example: record(3, "1234567092") gives "000003" + "020" padded to 8 + "0000001234567092" +
    // "m" padded to 10. Under the N16,2 field this decodes to 12,345,670.92. A memo longer than 10
    // bytes is truncated, because leftJustify is called with truncate set.
    return QByteArray::number(i).rightJustified(6, '0') + QByteArray("020").leftJustified(8, ' ') +
           amount.rightJustified(16, '0') + memo.leftJustified(10, ' ', true);
}

// Record i holds 123456789 + i cents, so record 0 shows 1,234,567.89 and record 1 shows
// 1,234,567.90. Several expected sums and search hits below rely on this one-cent step.
QList<QByteArray> records(int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << record(i, QByteArray::number(123456789 + i));
    return list;
}

// The message label is where refusals, search results and statistics reports all appear, so most
// checks read it through this helper.
QString status(MainWindow *w)
{
    return w->statusLabelMessage->text();
}
} // namespace

// Every slot runs against a window built in init and destroyed in cleanup, so state from one case
// never carries into the next.
class TestGuiNav : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordJump_data();
    void recordJump();
    void sourceLineJump_data();
    void sourceLineJump();
    void positionFollowsTheCell_data();
    void positionFollowsTheCell();
    void jumpsRefusedForIndexAndDbf();
    void columnSearch();
    void enterInTheInputBoxes_data();
    void enterInTheInputBoxes();

    void cellSearchAcrossPages();
    void pageJumpLaysOutOnlyWhereItLands_data();
    void pageJumpLaysOutOnlyWhereItLands();
    void cellSearchHitOnAnotherPageLandsOnce_data();
    void cellSearchHitOnAnotherPageLandsOnce();
    void cellSearchWithoutMatchRestoresTheCursor_data();
    void cellSearchWithoutMatchRestoresTheCursor();
    void cellSearchRefusals_data();
    void cellSearchRefusals();
    void cellSearchFindsWhatDecodingEveryRecordFinds_data();
    void cellSearchFindsWhatDecodingEveryRecordFinds();

    void statisticsOfANumericColumn();
    void statisticsCountOnly_data();
    void statisticsCountOnly();
    void newerSelectionAbandonsTheRunningCount();
    void oneCellReport();

    void copyBlockWithTitlesFromPage2();
    void copyOneCellAndRefusals();
    void copyCellLimit();
    void copyShortCsvRow();
    void copyNamesUndecodableValues();
    void shippedSampleThroughTheRoad();

private:
    void makeWindow(const WindowFixture::Options &options = {});
    // The records with three header lines, as an OFD file.
    void openOfd(const QList<QByteArray> &list, int pageRowSize);
    void select(int top, int left, int bottom, int right, bool add = false);
    // Owns the fixture; w is a raw pointer into it and is valid only while window holds the
    // fixture.
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

// Gives each test function, and each data row, a default-configured window. Tests that need
// settings or config files rebuild it by calling makeWindow again.
void TestGuiNav::init()
{
    makeWindow();
}

// rebuild replaces whatever window the fixture held, so w must be refreshed from its return value
// each time.
void TestGuiNav::makeWindow(const WindowFixture::Options &options)
{
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

// The fixture is dropped first and w is nulled afterwards, so no stale pointer into the destroyed
// window survives into the next case.
void TestGuiNav::cleanup()
{
    window.reset();
    w = nullptr;
}

// The three header lines put record n on source line n+3, and the source-line tests depend on that
// offset. The page size is handed to the fixture before the file is opened.
void TestGuiNav::openOfd(const QList<QByteArray> &list, int pageRowSize)
{
    LoadedRecords lines;
    lines.headerLines = QStringList{"OFDCFDAT", "20", "H3"};
    lines.records = list;
    window->setRowsPerPage(pageRowSize);
    window->openOfd(makeLayout(), std::move(lines));
}

// Unless add is set, the earlier selection is cleared, so a call describes the whole selection.
// Selecting is what makes the window recount, which is why tests read the status right after.
void TestGuiNav::select(int top, int left, int bottom, int right, bool add)
{
    if (!add)
        w->tableWidget->clearSelection();
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// Each row runs against 25 records at 10 per page, with the cursor at (0, 2) and the message label
// preset to "unchanged". A refused jump must leave the cursor on page 1, row 0.
void TestGuiNav::recordJump_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: the jump happened
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");

    QTest::newRow("empty: nothing") << "" << "unchanged" << 1 << 0;
    QTest::newRow("not a number") << "7x" << "请输入有效的行号,7x不是一个有效的整数" << 1 << 0;
    QTest::newRow("zero") << "0" << "行号不能小于1" << 1 << 0;
    QTest::newRow("beyond") << "26" << "无此行,行号超出了数据最大行数值" << 1 << 0;
    // Record 25 is the fifth record on page 3 (records 21-25), so the expected row is 4. Record 7
    // stays on page 1 at row 6.
    QTest::newRow("last record") << "25" << "" << 3 << 4;
    QTest::newRow("same page") << "7" << "" << 1 << 6;
}

// A record jump takes a 1-based record number from lineTextText_2 and keeps the cursor's column.
void TestGuiNav::recordJump()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    openOfd(records(25), 10);
    w->tableWidget->setCurrentCell(0, 2);
    QCOMPARE(w->currentTableColumn, 2);
    // Presetting the message lets the empty-input case prove that the jump left the label
    // untouched.
    w->statusBar_disPlayMessage(QStringLiteral("unchanged"));
    w->ui->lineTextText_2->setText(text);
    w->ui->pushButtonRowJump->click();

    QTEST(w->currentPage, "page");
    QTEST(w->tableWidget->currentRow(), "row");
    if (!message.isEmpty()) {
        QCOMPARE(status(w), message);
        return;
    }
    // The cursor keeps its column; the row is rendered and described.
    QCOMPARE(w->tableWidget->currentColumn(), 2);
    const int row = w->tableWidget->currentRow();
    QVERIFY(w->tableWidget->item(row, 2));
    QCOMPARE(w->tableWidget->verticalHeaderItem(row)->text(), text);
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("源文件%1行,15列,长度为16").arg(text.toInt() + 3));
}

// Here the number typed is a line of the source file, header and end lines included, not a record
// number.
void TestGuiNav::sourceLineJump_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");

    // Three header lines, 25 records, then the end line (line 29).
    QTest::newRow("header line") << "2" << "你输入的行号所在行在源文件中记录的是文件头:[20]" << 1 << 0;
    QTest::newRow("first record") << "4" << "" << 1 << 0;
    QTest::newRow("record on page 3") << "24" << "" << 3 << 0;
    QTest::newRow("end line") << "29" << "你输入的行号所在行应该是OFD/类OFD文件结束标记[OFDCFEND]" << 1 << 0;
    QTest::newRow("beyond") << "30" << "无此行,行号超出了数据最大行数值" << 1 << 0;
    QTest::newRow("negative") << "-2" << "行号不能小于1" << 1 << 0;
}

// The cursor starts on column 0, so a successful jump reports column 1 with length 6, the
// fund-code field.
void TestGuiNav::sourceLineJump()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    openOfd(records(25), 10);
    w->tableWidget->setCurrentCell(0, 0);
    w->ui->lineTextText_2->setText(text);
    w->ui->pushButtonRowJump2->click();
    QTEST(w->currentPage, "page");
    QTEST(w->tableWidget->currentRow(), "row");
    if (!message.isEmpty())
        QCOMPARE(status(w), message);
    else
        QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("源文件%1行,1列,长度为6").arg(text));
}

// Three ways of changing page: the next button, the last button, and typing a page number followed
// by Go.
void TestGuiNav::positionFollowsTheCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("next page") << "next";
    QTest::newRow("last page") << "last";
    QTest::newRow("page number typed") << "go";
}

void TestGuiNav::positionFollowsTheCell()
{
    // A page of its own leaves no cell current: the position field says so, not
    // where the cell of the page left lay.
    QFETCH(QString, how);
    openOfd(records(25), 10);
    w->tableWidget->setCurrentCell(4, 2);
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("源文件8行,15列,长度为16"));
    if (how == "next") {
        w->ui->pushButtonPageNext->click();
    } else if (how == "last") {
        w->ui->pushButtonPageLast->click();
    } else {
        w->ui->pageText->setText(QStringLiteral("2"));
        w->ui->pushButtonGo->click();
    }
    QVERIFY(w->currentPage > 1);
    // After the page change no row is current, and the position label falls back to the zero form
    // instead of still describing the cell on page 1.
    QCOMPARE(w->tableWidget->currentRow(), -1);
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("文件内0行0列"));
}

// Checks each refusal path of the jump buttons in turn: no file open, an index file, a DBF table,
// a DBF with no records in the current mode, and loading in progress.
void TestGuiNav::jumpsRefusedForIndexAndDbf()
{
    w->ui->lineTextText_2->setText(QStringLiteral("1"));
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    // With no file open the click is ignored, so the message preset just above must survive.
    w->ui->pushButtonRowJump->click(); // no file: nothing
    QCOMPARE(status(w), QStringLiteral("before"));

    window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
    // All three jump buttons, the column search included, give the same refusal for an index file.
    // The label is cleared before each click so every comparison sees only that click's message.
    for (QPushButton *b : {w->ui->pushButtonRowJump, w->ui->pushButtonRowJump2, w->ui->pushButtonColumnJump_2}) {
        w->statusBar_disPlayMessage(QString());
        b->click();
        QCOMPARE(status(w), QStringLiteral("不支持索引文件使用此功能..."));
    }
    // A DBF table, then shown with its deleted records only: it has none.
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    window->openFile(DbfFixtures + "nocp.dbf");
    QCOMPARE(w->currentOpenFileType, 4);
    w->ui->pushButtonRowJump2->click();
    QCOMPARE(status(w), QStringLiteral("不支持DBF文件使用此功能..."));
    // Switching to the deleted-records view leaves the fixture with no rows, so the record jump is
    // refused with the no-records message instead of the DBF message.
    w->ui->actionjustdelete->trigger();
    w->ui->pushButtonRowJump->click();
    QCOMPARE(status(w), QStringLiteral("打开的DBF文件在当前模式下没有数据记录..."));

    openOfd(records(5), 10);
    // The flag is set by hand to reach the loading refusal, and it is cleared afterwards.
    w->loadingData = true;
    w->ui->pushButtonRowJump->click();
    QCOMPARE(status(w), QStringLiteral("正在加载数据,请稍后再使用该功能..."));
    w->loadingData = false;
}

// The column search matches the typed text against field titles and names, ignoring case. The _2
// button searches rightwards from the current column and the plain button searches leftwards, and
// the row never changes.
void TestGuiNav::columnSearch()
{
    openOfd(records(5), 10);
    QTableWidget *table = w->tableWidget;
    table->setCurrentCell(3, 0);
    // "amount" matches ApplicationAmount in column 2. The status shows title/name|type|value for
    // the cell landed on.
    w->ui->lineTextText_2->setText(QStringLiteral("amount"));
    w->ui->pushButtonColumnJump_2->click();
    QCOMPARE(table->currentRow(), 3);
    QCOMPARE(table->currentColumn(), 2);
    QCOMPARE(w->lastSelectedColumn, 2);
    QVERIFY(!w->taskRunning);
    QVERIFY2(status(w).startsWith(QStringLiteral("申请金额/ApplicationAmount|N|")), qPrintable(status(w)));

    w->ui->lineTextText_2->setText(QStringLiteral("代码"));
    // Moving right from column 2, only the memo column is left and it doesn't match, so the cursor
    // stays put.
    w->ui->pushButtonColumnJump_2->click();
    QCOMPARE(status(w), QStringLiteral("再往右没有你要搜索的列了..."));
    w->ui->pushButtonColumnJump->click();
    QCOMPARE(table->currentColumn(), 0); // "基金代码", passing "业务类型"/BusinessCode
    // Row 3 is record 3, so the fund-code value is "000003".
    QCOMPARE(status(w), QStringLiteral("基金代码/FundCode|C|000003"));

    // Searching rightwards from the last column is refused before any search runs, and taskRunning
    // must be false afterwards.
    table->setCurrentCell(3, 3);
    w->ui->pushButtonColumnJump_2->click();
    QCOMPARE(status(w), QStringLiteral("已经在最后一列了,试试向左搜索..."));
    QCOMPARE(table->currentColumn(), 3);
    QVERIFY(!w->taskRunning);
}

// Each row names a line edit by objectName. The expected results match what the adjacent button
// does in the corresponding dedicated tests.
void TestGuiNav::enterInTheInputBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message"); // empty: the cell found is described

    // From cell (3, 1) of page 1 of 3 (10 records a page).
    QTest::newRow("search box: downwards") << "lineTextText" << "needlex" << 3 << 2 << 3 << "";
    QTest::newRow("search box: empty") << "lineTextText" << "" << 1 << 3 << 1 << "请填写你要搜索的内容...";
    // A record jump keeps the starting column 1, so only the page and the row change.
    QTest::newRow("jump box: record number") << "lineTextText_2" << "25" << 3 << 4 << 1 << "";
    QTest::newRow("jump box: below one") << "lineTextText_2" << "0" << 1 << 3 << 1 << "行号不能小于1";
    QTest::newRow("jump box: field name") << "lineTextText_2" << "amount" << 1 << 3 << 2 << "";
    QTest::newRow("jump box: no field further right") << "lineTextText_2" << "代码" << 1 << 3 << 1
                                                       << "再往右没有你要搜索的列了...";
    // The page is shown from its top; no cell is made current.
    QTest::newRow("page box") << "pageText" << "2" << 2 << -1 << -1 << "第2页,本页记录数10行";
    // 25 records at 10 per page make 3 pages, so page 4 is refused and the cursor stays at (3, 1).
    QTest::newRow("page box: beyond") << "pageText" << "4" << 1 << 3 << 1
                                      << "当前打开的文件一共有3页,输入的页码超过了最大值...";
}

void TestGuiNav::enterInTheInputBoxes()
{
    // Enter in a box does what the button beside it does.
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The same data as cellSearchAcrossPages, so the search box has a hit on page 3.
    QList<QByteArray> list = records(25);
    list[22] = record(22, "1234567089", "NeedleX");
    openOfd(list, 10);
    w->tableWidget->setCurrentCell(3, 1);
    // Looked up by name so that one test body can drive all three boxes. QVERIFY stops the row if
    // a name is wrong.
    auto *edit = w->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);

    QTEST(w->currentPage, "page");
    QTEST(w->tableWidget->currentRow(), "row");
    QTEST(w->tableWidget->currentColumn(), "column");
    // A described cell has the title|type|value form, so the presence of '|' is enough to tell it
    // from a refusal message.
    if (message.isEmpty())
        QVERIFY2(status(w).contains(QLatin1Char('|')), qPrintable(status(w)));
    else
        QCOMPARE(status(w), message);
    QVERIFY(!w->taskRunning);
}

// The search scans cell by cell from the cursor across pages and matches decoded values ignoring
// case. It must lay out only the page holding the hit.
void TestGuiNav::cellSearchAcrossPages()
{
    QList<QByteArray> list = records(25);
    list[22] = record(22, "1234567089", "NeedleX");
    openOfd(list, 10);
    QTableWidget *table = w->tableWidget;
    table->setCurrentCell(9, 2); // last row of page 1
    w->ui->lineTextText->setText(QStringLiteral("needlex"));
    // Only the page of the hit is shown: the one passed over is not laid out.
    QSignalSpy pagesShown(w->ui->pageText, &QLineEdit::textChanged);
    w->ui->pushButtonNextSearch->click();
    QCOMPARE(pagesShown.size(), 1);
    QCOMPARE(pagesShown.at(0).at(0).toString(), QStringLiteral("3"));
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 3);
    QVERIFY(table->item(2, 3));
    QCOMPARE(status(w), QStringLiteral("备注/Memo|C|NeedleX"));
    QVERIFY(!w->taskRunning);
    QVERIFY(w->ui->pushButtonNextSearch->isEnabled());

    // The values searched are the decoded ones, without thousands separators.
    w->ui->lineTextText->setText(QStringLiteral("5670.8"));
    table->setCurrentCell(4, 3);
    // Going upwards from (4, 3), the memo at (2, 3) doesn't match, so the next cell checked, (2,
    // 2), is the hit.
    w->ui->pushButtonPreSearch->click();
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 2);
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("12,345,670.89"));

    // Upwards back to page 1: record 1 is the first with "...790" in its amount.
    w->ui->lineTextText->setText(QStringLiteral("1234567.90"));
    pagesShown.clear();
    w->ui->pushButtonPreSearch->click();
    QCOMPARE(pagesShown.size(), 1);
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 2);

    // From the last cell of page 1 the search goes on over the later pages, and
    // from the first cell of page 3 back over the earlier ones.
    w->ui->lineTextText->setText(QStringLiteral("needlex"));
    table->setCurrentCell(9, 3);
    w->ui->pushButtonNextSearch->click();
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 3);
    // "000001" is record 1's fund code. Going upwards from page 3, the first cell holding it is
    // page 1, row 1, column 0.
    w->ui->lineTextText->setText(QStringLiteral("000001"));
    table->setCurrentCell(0, 0);
    w->ui->pushButtonPreSearch->click();
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 0);
}

// rowHint is passed to pageJump: -2 shows the page from its top, -1 from its bottom, and a value
// from 0 up targets that row, clamped to the last one.
void TestGuiNav::pageJumpLaysOutOnlyWhereItLands_data()
{
    QTest::addColumn<bool>("fromBottom"); // where the page jumped from is scrolled to
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rowHint");
    QTest::addColumn<int>("row"); // the row at the top or bottom of the view after

    QTest::newRow("top, from a bottom") << true << 1 << -2 << 0;
    QTest::newRow("bottom, from a top") << false << 3 << -1 << 499;
    QTest::newRow("first row, from a bottom") << true << 2 << 0 << 0;
    QTest::newRow("last row, from a top") << false << 2 << 499 << 499;
    // 900 is beyond the 500 rows of a page, so the view lands on the last row, 499, scrolled to
    // the bottom.
    QTest::newRow("past the last row, from a top") << false << 3 << 900 << 499;
    QTest::newRow("a row in the middle, from a top") << false << 2 << 250 << 250;
    QTest::newRow("a row in the middle, from a bottom") << true << 2 << 250 << 250;
}

// A page shown from one end (or around a row) lays out the rows seen there, not
// those where the page before was scrolled to, and lands as it always did.
void TestGuiNav::pageJumpLaysOutOnlyWhereItLands()
{
    QFETCH(bool, fromBottom);
    QFETCH(int, page);
    QFETCH(int, rowHint);
    QFETCH(int, row);
    // 1500 records at 500 per page make 3 pages, so the far end of a page is 499 rows away from
    // the other end.
    const int pageRows = 500;
    openOfd(records(3 * pageRows), pageRows);
    QTableWidget *table = w->tableWidget;
    // The starting page always differs from the target, so every case is a real page change.
    const int startPage = page == 1 ? 3 : 1;
    w->pageJump(startPage, fromBottom ? -1 : -2);
    // Lets the layout of the starting page settle, so the scrolled end is actually laid out before
    // the jump.
    QCoreApplication::processEvents();

    w->pageJump(page, rowHint);
    QCOMPARE(w->currentPage, page);
    // other is the row at the end where the previous page was scrolled. Example: from a bottom
    // with row 250, other is 499, 249 rows away, so it must not have been laid out.
    const int other = fromBottom ? pageRows - 1 : 0;
    // Close to the landing row, other may be laid out along with it, so the check only runs when
    // the two are more than 200 rows apart.
    if (qAbs(other - row) > 200)
        QVERIFY2(!w->renderedRows.contains(other), "the rows where the last page was scrolled to were laid out");
    QVERIFY(w->renderedRows.contains(row));
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QVERIFY(table->viewport()->rect().intersects(cell));
    if (rowHint == -2 || rowHint == 0)
        QCOMPARE(table->verticalScrollBar()->value(), 0);
    if (rowHint == -1 || rowHint >= pageRows - 1)
        QCOMPARE(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
    // currentTableRow follows the landing row in every case, but only a hint of 0 or more also
    // makes the cell at column 0 current.
    QCOMPARE(w->currentTableRow, row);
    if (rowHint >= 0) {
        QCOMPARE(table->currentRow(), row);
        QCOMPARE(table->currentColumn(), 0);
    }
}

// A hit on another page leaves the view where showing the page from its top
// (downwards; upwards its bottom) and making the cell current leaves it, but only
// the rows around the hit are laid out: not those of the end it was shown from.
// Where nothing is found, the page is shown from the end the walk stopped at.
void TestGuiNav::cellSearchHitOnAnotherPageLandsOnce_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("found");

    QTest::newRow("down, near the top of the page") << true << 2 << 2 << true;
    QTest::newRow("down, in the middle") << true << 2 << 250 << true;
    QTest::newRow("down, on the last row") << true << 2 << 499 << true;
    QTest::newRow("up, on the first row") << false << 1 << 0 << true;
    QTest::newRow("up, in the middle") << false << 1 << 250 << true;
    QTest::newRow("up, near the bottom of the page") << false << 1 << 497 << true;
    // Nothing found: the last cell of the file, the first.
    QTest::newRow("down, nothing found") << true << 3 << 499 << false;
    QTest::newRow("up, nothing found") << false << 1 << 0 << false;
}

// Each case either plants one hit at (page, row) or plants nothing, then searches "needlex" from
// (0, 0) of the starting page: page 1 going down, page 3 going up.
void TestGuiNav::cellSearchHitOnAnotherPageLandsOnce()
{
    QFETCH(bool, downwards);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(bool, found);
    const int pageRows = 500;
    QList<QByteArray> list = records(3 * pageRows);
    if (found)
        list[(page - 1) * pageRows + row] = record(row, "1234567089", "NeedleX");
    openOfd(list, pageRows);
    QTableWidget *table = w->tableWidget;
    // Nothing found: the last cell downwards, the first upwards.
    const int column = found ? 3 : downwards ? table->columnCount() - 1 : 0;
    const int startPage = downwards ? 1 : 3;
    // Used twice: once before the search and once before the reference jump, so both start from
    // the same page and the same cell.
    auto toStart = [&]() {
        if (w->currentPage != startPage)
            w->pageJump(startPage, -2);
        table->setCurrentCell(0, 0);
        QCoreApplication::processEvents();
    };
    toStart();
    w->ui->lineTextText->setText(QStringLiteral("needlex"));
    (downwards ? w->ui->pushButtonNextSearch : w->ui->pushButtonPreSearch)->click();
    QCOMPARE(w->currentPage, page);
    QCOMPARE(table->currentRow(), row);
    QCOMPARE(table->currentColumn(), column);
    QVERIFY(table->item(row, column));
    // other is the row at the end the page would have been shown from: row 0 going down, row 499
    // going up.
    const int other = downwards ? 0 : pageRows - 1;
    if (qAbs(other - row) > 200)
        QVERIFY2(!w->renderedRows.contains(other), "the rows of the page's other end were laid out");
    // Nothing found, the page is shown from the end where the walk stopped.
    const bool fromTop = downwards == found;
    const int vertical = table->verticalScrollBar()->value();
    const int horizontal = table->horizontalScrollBar()->value();
    const QRect cell = table->visualItemRect(table->item(row, column));
    QVERIFY(table->viewport()->rect().contains(cell));

    // The same as the page shown from its end and the cell made current after.
    toStart();
    w->pageJump(page, fromTop ? -2 : -1);
    table->setCurrentCell(row, column);
    QCOMPARE(table->verticalScrollBar()->value(), vertical);
    QCOMPARE(table->horizontalScrollBar()->value(), horizontal);
    QCOMPARE(table->visualItemRect(table->item(row, column)), cell);
}

// Rows give the starting data size and the expected final cursor. The cursor always starts at (2,
// 1) of page 1.
void TestGuiNav::cellSearchWithoutMatchRestoresTheCursor_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // "1,234" appears only in the displayed text, which has separators. The decoded values don't
    // contain it, so nothing matches and the cursor returns to (2, 1).
    QTest::newRow("one page, down") << true << "1,234" << 5 << 1 << 2 << 1 << "再往下没有你要搜索的内容了...";
    QTest::newRow("one page, up") << false << "zzz" << 5 << 1 << 2 << 1 << "再往上没有你要搜索的内容了...";
    // Over several pages a downward miss doesn't restore the cursor: it leaves it on the last cell
    // of the file, page 3, row 4, column 3.
    QTest::newRow("pages, down ends on the last row") << true << "zzz" << 25 << 3 << 4 << 3
                                                      << "再往下没有你要搜索的内容了...";
}

// The local int records hides the helper function records, so the helper is reached as ::records.
void TestGuiNav::cellSearchWithoutMatchRestoresTheCursor()
{
    QFETCH(bool, downwards);
    QFETCH(QString, text);
    QFETCH(int, records);
    openOfd(::records(records), 10);
    w->tableWidget->setCurrentCell(2, 1);
    w->ui->lineTextText->setText(text);
    (downwards ? w->ui->pushButtonNextSearch : w->ui->pushButtonPreSearch)->click();
    QTEST(w->currentPage, "page");
    QTEST(w->tableWidget->currentRow(), "row");
    QTEST(w->tableWidget->currentColumn(), "column");
    QTEST(status(w), "message");
    QVERIFY(!w->taskRunning);
}

void TestGuiNav::cellSearchRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("downwards");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty text") << 1 << 1 << true << "" << "请填写你要搜索的内容...";
    QTest::newRow("up from the first cell") << 0 << 0 << false << "x" << "已经搜索到第一个单元格了,请向下搜索...";
    // With 5 records on one page, (4, 3) is the last cell of the file.
    QTest::newRow("down from the last cell") << 4 << 3 << true << "x" << "已经搜索到最后一个单元格了,请向上搜索...";
}

// Each refusal must leave the current row unchanged. An empty file is then refused with the
// no-records message, whatever text is in the box.
void TestGuiNav::cellSearchRefusals()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, downwards);
    QFETCH(QString, text);
    openOfd(records(5), 10);
    w->tableWidget->setCurrentCell(row, column);
    w->ui->lineTextText->setText(text);
    (downwards ? w->ui->pushButtonNextSearch : w->ui->pushButtonPreSearch)->click();
    QTEST(status(w), "message");
    QCOMPARE(w->tableWidget->currentRow(), row);

    openOfd({}, 10);
    (downwards ? w->ui->pushButtonNextSearch : w->ui->pushButtonPreSearch)->click();
    QCOMPARE(status(w), QStringLiteral("打开的文件没有数据记录..."));
}

// One row for each combination of file kind, compression setting and search text. DBF skips level
// 6 because its data comes from the fixture file, not from a list built here.
void TestGuiNav::cellSearchFindsWhatDecodingEveryRecordFinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("compress");
    QTest::addColumn<QString>("text");
    const QStringList texts{QStringLiteral("nowhere"), QStringLiteral("NEEDLE"), QStringLiteral("-1"),
                            QStringLiteral("3.4"), QStringLiteral("华夏"), QStringLiteral("0.00"),
                            QStringLiteral("e5"), QStringLiteral("1,2")};
    for (const char *kind : {"OFD", "FIXED", "CSV", "DBF"}) {
        for (const int compress : {0, 6}) {
            if (QByteArray(kind) == "DBF" && compress != 0)
                continue; // a DBF table is read from its file
            for (const QString &text : texts)
                QTest::addRow("%s, compresslevel %d, %s", kind, compress, qPrintable(text))
                    << QString::fromLatin1(kind) << compress << text;
        }
    }
}

// Compares the paged search with a brute-force scan of formattedRecordValues over every record,
// for each file kind and compression level.
void TestGuiNav::cellSearchFindsWhatDecodingEveryRecordFinds()
{
    QFETCH(QString, kind);
    QFETCH(int, compress);
    QFETCH(QString, text);
    WindowFixture::Options options;
    // The compresslevel setting goes into the window's settings before the window is built, which
    // is why the window is rebuilt here.
    options.settings.insert(QStringLiteral("compresslevel"), QString::number(compress));
    makeWindow(options);

    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    QList<QByteArray> list;
    for (int i = 0; i < 25; ++i) {
        // Record 17's memo is GB18030 bytes, record 21's is lower-case "needle", and record 12's
        // amount is a negative value filling all 16 characters.
        const QByteArray memo = i == 17 ? gb->fromUnicode(QStringLiteral("华夏")) : i == 21 ? QByteArray("needle") : "m";
        list << record(i, i == 12 ? QByteArray("-000000000012345") : QByteArray::number(123456789 + i * 7), memo);
    }
    if (kind == QLatin1String("OFD")) {
        openOfd(list, 10);
    } else if (kind == QLatin1String("FIXED")) {
        window->setRowsPerPage(10);
        window->openFixed(TestLayouts::fixed({{"C", 6}, {"C", 8}, {"N", 16, 2}, {"C", 10}}), list);
    } else if (kind == QLatin1String("CSV")) {
        QList<QByteArray> rows;
        for (const QByteArray &r : list)
            rows << r.left(6) + ',' + r.mid(6, 8).trimmed() + ',' + r.mid(14, 16) + ",\"" + gb->toUnicode(r.mid(30)).toUtf8() + '"';
        CsvFileDefinition layout = TestLayouts::csv({"A", "B", "C", "D"});
        layout.setClearQuotes(true);
        window->setRowsPerPage(10);
        window->openCsv(layout, {"A", "B", "C", "D"}, rows);
    } else {
        window->setRowsPerPage(10);
        // The DBF case reads gbk.dbf directly, so the list built above is not used for it.
        w->initFile(DbfFixtures + "gbk.dbf", false, false, false);
    }
    QVERIFY(w->pageCount >= 1);

    // What the search finds when every record is decoded: the first cell after
    // (0, 0) of page 1 whose value holds the text.
    const int columns = w->tableWidget->columnCount();
    int records = 0;
    switch (w->currentOpenFileType) {
    // DBF rows are counted through the row index hash and all other kinds through the loaded
    // content list.
    case FileType::DbfFile: records = w->dbfRowIndexHash.size(); break;
    default: records = w->fileContentList.size(); break;
    }
    int hitRecord = -1;
    int hitColumn = -1;
    for (int r = 0; r < records && hitRecord < 0; ++r) {
        const QStringList values = w->formattedRecordValues(r);
        // The search starts after (0, 0), so record 0 is scanned from column 1. The width is
        // capped by both the record's value count and the table's columns, which covers short CSV
        // rows.
        for (int c = r == 0 ? 1 : 0; c < qMin(values.size(), columns); ++c) {
            if (values.at(c).contains(text, Qt::CaseInsensitive)) {
                hitRecord = r;
                hitColumn = c;
                break;
            }
        }
    }

    w->tableWidget->setCurrentCell(0, 0);
    w->ui->lineTextText->setText(text);
    w->ui->pushButtonNextSearch->click();
    QVERIFY(!w->taskRunning);
    // Nothing matched, so the search must stop on the last page. A walk that never left page 1
    // restores the cursor to (0, 0).
    if (hitRecord < 0) {
        QCOMPARE(status(w), QStringLiteral("再往下没有你要搜索的内容了..."));
        QCOMPARE(w->currentPage, w->pageCount);
        // The cursor lands on the last row, in the last column searched there.
        int lastWidth = 0;
        // Walks back to the last record that has any values. The cursor's final column is that
        // record's width minus one.
        for (int r = records - 1; r >= 0 && lastWidth == 0; --r)
            lastWidth = qMin(w->formattedRecordValues(r).size(), columns);
        const bool leftPage1 = w->pageCount > 1;
        QCOMPARE(w->tableWidget->currentRow(), leftPage1 ? w->tableWidget->rowCount() - 1 : 0);
        QCOMPARE(w->tableWidget->currentColumn(), leftPage1 ? lastWidth - 1 : 0);
    } else {
        // Example: "NEEDLE" on OFD hits record 21, memo column 3, which is page 21 / 10 + 1 = 3,
        // row 21 % 10 = 1.
        QCOMPARE(w->currentPage, hitRecord / w->pageRowSize + 1);
        QCOMPARE(w->tableWidget->currentRow(), hitRecord % w->pageRowSize);
        QCOMPARE(w->tableWidget->currentColumn(), hitColumn);
    }
}

void TestGuiNav::statisticsOfANumericColumn()
{
    // 25 records on page 3 (pages of 10): 20 numbers, 3 empty, 2 invalid (the first
    // on record 27, table row 6 of page 3).
    QList<QByteArray> list = records(20);
    for (int i = 20; i < 45; ++i)
        list << record(i, QByteArray::number(1001 + i)); // 10.21 .. 10.45
    list[24] = record(24, QByteArray(16, ' '));
    list[31] = record(31, QByteArray(16, ' '));
    list[40] = record(40, QByteArray(16, ' '));
    // Stored right-justified with '0', this becomes "000000000000" "12AB", which is not a number.
    // Record 43's "--" is invalid in the same way.
    list[26] = record(26, "12AB");
    list[43] = record(43, "--");
    openOfd(list, 10);
    // The page is shown from its top, so rows 6-9 of page 3 may not have been rendered yet. The
    // selection below has to read them from the data.
    w->pageJump(3, -2);
    w->tableWidget->setCurrentCell(0, 1);
    QCOMPARE(w->currentTableColumn, 1);
    // Rows never rendered count too: only part of the page is rendered.
    select(0, 2, 9, 2);
    // 20..29 on page 3: numbers 20,21,22,23,25,27,28,29 (8), empty 24, invalid 26.
    // 10.21 + 10.22 + 10.23 + 10.24 + 10.26 + 10.28 + 10.29 + 10.30 = 82.03, over 10 cells.
    QCOMPARE(status(w), QStringLiteral("[所有:10  计数:8  平均值:8.20  求和:82.03]  [空值:1  非法数值1个,在第27行]"));
    QCOMPARE(w->firstNotNumberRow, 27);
    // Selecting column 2 moves currentTableColumn from 1 to 2, so the statistics follow the
    // selected column, not the earlier cursor.
    QCOMPARE(w->currentTableColumn, 2);
    // Follows firstNotNumberRow, the 1-based record number: record 27 is row 6 of page 3.
    w->gotoFirstNotNumber();
    QCOMPARE(w->tableWidget->currentRow(), 6);

    // 25 rows in two ranges of one column: 20 numbers, 3 empty, 2 invalid (first on record 7).
    list = records(25);
    for (int i : {2, 11, 20})
        list[i] = record(i, QByteArray(16, ' '));
    list[6] = record(6, "x");
    list[15] = record(15, "1 2");
    // A page of 100 holds all 25 records, so the two ranges cover rows 0-24 of one page.
    openOfd(list, 100);
    select(0, 2, 9, 2);
    select(10, 2, 24, 2, true);
    // 20 numbers of 1,234,567.89 plus i cents, for i in 0-24 except 2, 6, 11, 15 and 20, give
    // 24,691,357.80 + 2.46 = 24,691,360.26. Divided by all 25 cells that is 987,654.41.
    QCOMPARE(status(w), QStringLiteral("[所有:25  计数:20  平均值:987,654.41  求和:24,691,360.26]  "
                                       "[空值:3  非法数值2个,第1个在第7行]"));
    QCOMPARE(w->firstNotNumberRow, 7);
}

void TestGuiNav::statisticsCountOnly_data()
{
    QTest::addColumn<QList<int>>("ranges"); // top, left, bottom, right, ...
    QTest::addColumn<QString>("message");

    QTest::newRow("whole row") << QList<int>{3, 0, 3, 3} << "计数:4";
    QTest::newRow("two columns wide") << QList<int>{0, 1, 4, 2} << "计数:10";
    QTest::newRow("two ranges, two columns") << QList<int>{0, 2, 1, 2, 3, 1, 4, 1} << "计数:4";
    QTest::newRow("text column") << QList<int>{0, 3, 4, 3} << "计数:5";
}

// Each case selects something other than a single numeric column, and the report is then the cell
// count alone.
void TestGuiNav::statisticsCountOnly()
{
    QFETCH(QList<int>, ranges);
    openOfd(records(5), 10);
    w->tableWidget->clearSelection();
    for (int i = 0; i + 3 < ranges.size(); i += 4)
        select(ranges.at(i), ranges.at(i + 1), ranges.at(i + 2), ranges.at(i + 3), true);
    QTEST(status(w), "message");
    // With no numeric scan, no invalid row is recorded, so the field stays 0.
    QCOMPARE(w->firstNotNumberRow, 0);
}

void TestGuiNav::newerSelectionAbandonsTheRunningCount()
{
    // 20000 rows on one page make the count long enough to reach a checkpoint where queued events
    // run.
    openOfd(records(20000), 100000);
    QString shownWhileCounting;
    int runsBefore = w->statisticsTaskId;
    // Delivered at the first checkpoint of the big run: a smaller selection.
    QTimer::singleShot(0, w, [&] {
        shownWhileCounting = status(w);
        select(0, 2, 1, 2);
    });
    select(0, 2, 19999, 2);
    QCOMPARE(shownWhileCounting, QStringLiteral("统计中,请稍等...(按Esc键可取消)"));
    // Each selection starts a run and increments the task id, so two selections add exactly 2.
    QCOMPARE(w->statisticsTaskId, runsBefore + 2);
    // Only the second selection is reported: 1,234,567.89 + 1,234,567.90 = 2,469,135.79 over two
    // cells.
    QCOMPARE(status(w), QStringLiteral("[所有:2  计数:2  平均值:1,234,567.90  求和:2,469,135.79]  [空值:0  非法数值:0]"));
}

// The single-cell report shows title/name|type|value. It adds a dictionary label when the config
// maps the value, and warnings for spaces in numeric fields.
void TestGuiNav::oneCellReport()
{
    WindowFixture::Options options;
    // The dictionary file maps BusinessCode 020 to a label, which the report appends after the
    // value.
    options.configFiles = {{"OFD_Dictionary.ini", "[TEST]\nBusinessCode=020:申购|022:认购\n"}};
    makeWindow(options);
    QList<QByteArray> list = records(3);
    // 15 spaces then 0: a zero padded on the left with spaces, which gets the left-padding
    // warning.
    list[1] = record(1, "               0");
    // Right-justified with '0', "12 4" still contains a space, which gets the embedded-space
    // warning.
    list[2] = record(2, "12 4");
    openOfd(list, 10);
    QTableWidget *table = w->tableWidget;

    table->setCurrentCell(0, 1);
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("源文件4行,7列,长度为8"));
    QCOMPARE(status(w), QStringLiteral("业务类型/BusinessCode|C|020|申购"));
    table->setCurrentCell(1, 2);
    QCOMPARE(status(w), QStringLiteral("申请金额/ApplicationAmount|N|0|警告:发现字段左填充空格,数值型字段值为0时不建议右对齐左填充空格,建议全填充0!!!"));
    table->setCurrentCell(2, 2);
    QVERIFY(status(w).endsWith(QStringLiteral("|警告:发现字段含有空格,数值型字段非空时不建议填充或者含有空格,极易造成解析兼容问题!!!")));

    w->loadingData = true;
    table->setCurrentCell(0, 0);
    QCOMPARE(status(w), QStringLiteral("正在加载数据中..."));
    w->loadingData = false;
    // While taskRunning is set, a cell change must leave the status message as it was.
    w->taskRunning = true;
    w->statusBar_disPlayMessage(QStringLiteral("busy"));
    table->setCurrentCell(1, 0);
    QCOMPARE(status(w), QStringLiteral("busy"));
    w->taskRunning = false;

    // An index file: the entry's line after the six header lines.
    window->openIndex({}, {"OFD_1.TXT", "OFD_2.TXT "});
    table->setCurrentCell(1, 0);
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("源文件8行"));
    QCOMPARE(status(w), QStringLiteral("检测到存在空格填充,索引文件记录行一般不填充空格!"));
    select(0, 0, 1, 0);
    // In an index file, a selection reports only its count.
    QCOMPARE(status(w), QStringLiteral("计数:2"));
}

void TestGuiNav::copyBlockWithTitlesFromPage2()
{
    // 2500 records at 1000 per page. Rows 900-901 of page 2 are records 1900-1901: 123458689 cents
    // is 1,234,586.89.
    openOfd(records(2500), 1000);
    w->pageJump(2, -2);
    QTableWidget *table = w->tableWidget;
    // The page is shown from its top, so row 900 has no item yet, and the copy must take its
    // values from the records.
    QVERIFY2(!table->item(900, 1), "the rows copied were never rendered");
    select(900, 1, 901, 3);
    w->actionCopyWithTitle->trigger();
    // Cells are joined by tabs and rows by CRLF, with no trailing line break. The title row
    // doesn't count towards the 6 cells reported.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("业务类型\t申请金额\t备注\r\n020\t1,234,586.89\tm\r\n020\t1,234,586.90\tm"));
    QCOMPARE(status(w), QStringLiteral("已复制6个单元格数据到剪切板～"));
    w->ui->actioncopy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("020\t1,234,586.89\tm\r\n020\t1,234,586.90\tm"));
}

void TestGuiNav::copyOneCellAndRefusals()
{
    openOfd(records(5), 10);
    w->tableWidget->setCurrentCell(1, 2);
    w->tableWidget->setFocus();
    // Ctrl+C on the focused table copies the current cell as displayed, thousands separators
    // included.
    QTest::keyClick(w->tableWidget, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,234,567.90"));
    QCOMPARE(status(w), QStringLiteral("已复制数据:\"1,234,567.90\"到剪切板"));

    select(0, 0, 0, 0);
    select(2, 1, 3, 1, true);
    // Two separate ranges can't be copied: the clipboard keeps the earlier value and a toast
    // explains why. The status still shows the selection's count of 3 cells.
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,234,567.90"));
    QCOMPARE(status(w), QStringLiteral("计数:3"));
    bool toasted = false;
    // The refusal appears only in the toast queue, so the test scans the queued messages for its
    // text.
    for (const ToastMsg &m : Toast::instance()->messages())
        toasted = toasted || m.text == QStringLiteral("无法对多重选择区域执行复制！");
    QVERIFY(toasted);
}

void TestGuiNav::copyCellLimit()
{
    // 250000 records of 4 columns: 250000 rows are exactly 1000000 cells.
    QList<QByteArray> list;
    list.reserve(250001);
    // Every record is the same: fund code 000001, business code 020, amount 1 cent (0.01), memo m.
    const QByteArray one = record(1, "1");
    for (int i = 0; i < 250001; ++i)
        list << one;
    openOfd(list, 500000);
    // 250001 rows by 4 columns is 1000004 cells, one row over the limit, so nothing is copied and
    // "kept" stays on the clipboard.
    select(0, 0, 250000, 3);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

    select(0, 0, 249999, 3);
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(status(w), QStringLiteral("已复制1000000个单元格数据到剪切板～"));
    const QString text = QApplication::clipboard()->text();
    // 250000 rows joined by CRLF with no trailing break give 249999 separators.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 249999);
    QVERIFY(text.startsWith(QStringLiteral("000001\t020\t0.01\tm\r\n")));
}

void TestGuiNav::copyNamesUndecodableValues()
{
    // Memos of records 4 and 6 end inside a GB18030 character: their values hold
    // U+FFFD, and the copy names them as the exports do, by record and title.
    QList<QByteArray> list = records(8);
    list[3] = record(3, "1", QByteArray("abcdefghi\xd6"));
    list[5] = record(5, "1", QByteArray("\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0" "a\xd6"));
    // Pages of 3 put records 4-6, list indexes 3-5, on page 2.
    openOfd(list, 3);
    w->pageJump(2, 0);
    QCOMPARE(w->currentPage, 2);
    const QString notice = QStringLiteral(",注意:第4行[备注]、第6行[备注]含有文件编码无法识别的字节,已复制为\"\uFFFD\","
                                          "这些值只有不改动才能导入回文件");
    // Rows 0-2 of page 2 across the amount and memo columns give 6 cells. Record 5 is unchanged,
    // so its amount is 1,234,567.93.
    select(0, 2, 2, 3);
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("0.01\tabcdefghi\uFFFD\r\n1,234,567.93\tm\r\n0.01\t中中中中a\uFFFD"));
    QCOMPARE(status(w), QStringLiteral("已复制6个单元格数据到剪切板～") + notice);

    // One cell, as the table shows it.
    select(2, 3, 2, 3);
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(status(w), QStringLiteral("已复制数据:\"中中中中a\uFFFD\"到剪切板")
                            + QStringLiteral(",注意:第6行[备注]含有文件编码无法识别的字节,已复制为\"\uFFFD\","
                                             "这些值只有不改动才能导入回文件"));
    // Values that are all text: nothing more is said.
    select(1, 0, 1, 3);
    w->actionCopyWithTitle->trigger();
    QCOMPARE(status(w), QStringLiteral("已复制4个单元格数据到剪切板～"));
}

void TestGuiNav::copyShortCsvRow()
{
    CsvFileDefinition layout = TestLayouts::csv();
    layout.setFileIni(QStringLiteral("CSV_test.ini"));
    // The second line has only one field, and the copy fills its missing cells with empty strings
    // between the tabs.
    window->openCsv(layout, {QStringLiteral("代码"), QStringLiteral("金额"), QStringLiteral("备注")},
                    {"a,1000.5,x", "b", "c,3000.25,z"});
    // Column 1 is detected as numeric, so its copied values carry thousands separators, as in
    // "1,000.5".
    QVERIFY(w->csvFieldIsNumber.value(1).getIsNumber());
    select(0, 0, 2, 2);
    w->actionCopyWithoutTitle->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\t1,000.5\tx\r\nb\t\t\r\nc\t3,000.25\tz"));
}

void TestGuiNav::shippedSampleThroughTheRoad()
{
    WindowFixture::Options options;
    // Runs with the shipped configuration against a sample file from the source tree: column
    // search, an exact column sum, source-line jumps and a titled copy.
    options.shippedConfig = true;
    makeWindow(options);
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    window->openFile(QStringLiteral(TAV_SOURCE_DIR "/samples/OFD_98_001_20240102_04.TXT"));
    QCOMPARE(w->currentOpenFileType, 1);
    const int headers = w->fileHeaderList.size();
    const int records = w->fileContentList.size();
    QVERIFY(records > 1);
    QTableWidget *table = w->tableWidget;

    // Column search by field name, then the whole column counted exactly.
    table->setCurrentCell(0, 0);
    w->ui->lineTextText_2->setText(QStringLiteral("confirmedamount"));
    w->ui->pushButtonColumnJump_2->click();
    const int column = table->currentColumn();
    QCOMPARE(w->ofdFileDefinition.getFieldList().at(column).getFieldName(), QStringLiteral("ConfirmedAmount"));
    const int decimals = w->ofdFileDefinition.getFieldList().at(column).getDecLength();
    QVERIFY(decimals > 0);
    // Summing in integer units avoids floating-point rounding. Each formatted value has its point
    // removed and is added as a whole number.
    qint64 units = 0;
    for (int r = 0; r < records; ++r) {
        QString v = Utils::getFormatValuesFromofdFileContentQByteArrayList(&w->fileContentList, &w->ofdFileDefinition,
                                                                          0, r, column);
        units += v.remove(QLatin1Char('.')).toLongLong();
    }
    select(0, column, records - 1, column);
    // Puts the decimal point back. Example: 5 units with 2 decimals, padded to "005", becomes
    // "0.05".
    QString expectedSum = QString::number(units);
    expectedSum = expectedSum.rightJustified(decimals + 1, QLatin1Char('0'));
    expectedSum.insert(expectedSum.size() - decimals, QLatin1Char('.'));
    QVERIFY2(w->statusLabelMessage->text().contains(
                 QStringLiteral("求和:") + Utils::CovertDoubleQStringWithThousandSplit(expectedSum) + QStringLiteral("]")),
             qPrintable(w->statusLabelMessage->text()));

    // Source lines: the first record, and the end line after the last one.
    w->ui->lineTextText_2->setText(QString::number(headers + records));
    w->ui->pushButtonRowJump2->click();
    QCOMPARE(table->currentRow(), records - 1);
    QCOMPARE(table->currentColumn(), column);
    // One line past the last record is the end line, which gets its own refusal message.
    w->ui->lineTextText_2->setText(QString::number(headers + records + 1));
    w->ui->pushButtonRowJump2->click();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("你输入的行号所在行应该是OFD/类OFD文件结束标记[OFDCFEND]"));

    // Copy of the first row with titles: one title and one value per field.
    select(0, 0, 0, table->columnCount() - 1);
    w->actionCopyWithTitle->trigger();
    // One row with titles gives exactly two lines, titles and values, each with one tab-separated
    // entry per table column.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).split('\t').size(), table->columnCount());
    QCOMPARE(lines.at(1).split('\t').size(), table->columnCount());
    QCOMPARE(lines.at(1).split('\t').at(column), table->item(0, column)->text());
}

QTEST_MAIN(TestGuiNav)
#include "tst_gui_nav.moc"
