/*
 * Checks how a MainWindow shows data in its table, driven through WindowFixture: OFD records built
 * here as fixed-width GB18030 bytes, plus CSV, fixed-length, index and DBF files. QtTest runs init
 * before each slot and cleanup after it, so every test gets a fresh window. Each test opens data
 * through the fixture, then reads the window's own fields (pageCount, currentPage, renderedRows,
 * the status labels) together with the table's items and headers. The cases cover paging and its
 * buttons, the rendered-row window and its cap, required-field colouring, numeric alignment,
 * header notes, row heights and the page-size limit for wide layouts.
 */
#include <QtTest>

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCodec>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
using TestLayouts::condition;
using TestLayouts::Field;

// Fund code, business code, amount (N 16,2), a 49-byte memo and a 48-byte summary.
const QList<Field> kFields{{"C", 6, 0, "FundCode", "基金代码"},
                           {"C", 8, 0, "BusinessCode", "业务类型"},
                           {"N", 16, 2, "ApplicationAmount", "申请金额"},
                           {"C", 49, 0, "Memo", "备注"},
                           {"C", 48, 0, "Summary", "摘要"}};

// Passes fields and rules through to TestLayouts. The default empty rule list gives a layout
// without checks, so the status line of those tests ends with a count of zero rules.
OFDFileDefinition makeLayout(const QList<Field> &fields, const QList<fieldcheckitem> &rules = {})
{
    return TestLayouts::ofd(fields, rules);
}

// Memo is required when the business code is 022, or when it is the marked-up code.
QList<fieldcheckitem> memoRules()
{
    // One rule with two alternative condition groups, both on field index 1 (business code),
    // marking field index 3 (memo) as required. The marked-up value is what
    // markupInDataIsShownAsPlainText feeds in, to see how the rule's tooltip shows it.
    return {TestLayouts::rule({{condition(1, QStringLiteral("022"))}, {condition(1, QStringLiteral("<b>1</b>"))}},
                              {3})};
}

// Lays out one 127-byte record in kFields order: 6 + 8 + 16 + 49 + 48. The third argument of
// leftJustified cuts longer values to the width. Example: cents = 100 gives "0000000000000100" in
// the amount field.
QByteArray record(const QString &fund, const QString &business, qint64 cents, const QString &memo,
                  const QString &summary = QString())
{
    // Only memo and summary go through GB18030, where a Chinese character takes two bytes. Fund
    // and business codes are passed as Latin-1.
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    QByteArray bytes;
    bytes += fund.toLatin1().leftJustified(6, ' ', true);
    bytes += business.toLatin1().leftJustified(8, ' ', true);
    // The amount field has 2 decimals in the layout, so 123456789 cents is later shown as
    // 1,234,567.89.
    bytes += QByteArray::number(cents).rightJustified(16, '0', true);
    bytes += codec->fromUnicode(memo).leftJustified(49, ' ', true);
    bytes += codec->fromUnicode(summary).leftJustified(48, ' ', true);
    return bytes;
}

// Record i gets fund code i padded to six digits (i = 24 gives "000024"). A row's first cell
// therefore tells which record it holds. Business code 020 matches neither condition of memoRules.
QList<QByteArray> numberedRecords(int count)
{
    QList<QByteArray> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << record(QString::number(i).rightJustified(6, '0'), QStringLiteral("020"), 100, QStringLiteral("m"));
    return records;
}

QString statusText(MainWindow *w)
{
    return w->statusLabelMessage->text();
}
} // namespace

// Slots run in declaration order. The _data slots feed rows to the slot of the same name through
// QFETCH and QTEST.
class TestGuiView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageFrameAppearsOnlyBeyondOnePage_data();
    void pageFrameAppearsOnlyBeyondOnePage();
    void pageJumpShowsRowsOfThatPage();
    void pageJumpPlacesTheCursor_data();
    void pageJumpPlacesTheCursor();
    void pageButtonsAndGoRefuseWhatTheyCannotDo_data();
    void pageButtonsAndGoRefuseWhatTheyCannotDo();
    void rendersOnlyRowsNearTheVisibleOnes();
    void dropsEverythingBeyondTheRenderedRowCap();
    void colorsEmptyRequiredFields();
    void fieldCheckOffLeavesCellsPlain();
    void numericAndLongColumns();
    void firstPageWidthsAsAFullSizingGives();
    void rowsAreMadeAtTheRowHeight_data();
    void rowsAreMadeAtTheRowHeight();
    void markupInDataIsShownAsPlainText();
    void wideLayoutGetsSmallerPages();
    void unusableLayoutBuildsNoTable();
    void indexFileListsItsEntries();
    void csvNumericColumnsAndTitles();
    void fixedRecordsOfTwoLengths();
    void dbfDeletedRecordsAndNumbers_data();
    void dbfDeletedRecordsAndNumbers();

private:
    // Rebuilds the fixture with the given options. Tests that need settings or config files call
    // it again, which replaces the window init made.
    void makeWindow(const WindowFixture::Options &options = {});
    void openOfd(const QList<QByteArray> &records, const OFDFileDefinition &layout);
    // Owns the fixture and, through it, the window. The w field is the fixture's window pointer
    // and is valid only while window holds it.
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestGuiView::init()
{
    makeWindow();
}

void TestGuiView::makeWindow(const WindowFixture::Options &options)
{
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

void TestGuiView::cleanup()
{
    // Destroys the fixture first, then clears w, so no pointer into the destroyed window survives
    // into the next test.
    window.reset();
    w = nullptr;
}

void TestGuiView::openOfd(const QList<QByteArray> &records, const OFDFileDefinition &layout)
{
    window->openOfd(layout, records);
}

void TestGuiView::pageFrameAppearsOnlyBeyondOnePage_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");

    // At 10 rows per page, 10 records fit one page and 11 need two. An empty file still counts as
    // one page, with no rows and no page frame.
    QTest::newRow("exactly one page") << 10 << false << 1 << 10;
    QTest::newRow("one record more") << 11 << true << 2 << 10;
    QTest::newRow("empty file") << 0 << false << 1 << 0;
}

void TestGuiView::pageFrameAppearsOnlyBeyondOnePage()
{
    QFETCH(int, records);
    // Set before opening, so the file is split at 10 rows per page.
    window->setRowsPerPage(10);
    openOfd(numberedRecords(records), makeLayout(kFields));

    QTEST(w->ui->framePage->isVisible(), "framed");
    QTEST(w->pageCount, "pages");
    QTEST(w->tableWidget->rowCount(), "rows");
    QCOMPARE(w->tableWidget->columnCount(), kFields.size());
    // Column 3 is the memo; its header shows the field's description.
    QCOMPARE(w->tableWidget->horizontalHeaderItem(3)->text(), QStringLiteral("备注"));
    QVERIFY(statusText(w).startsWith(QStringLiteral("文件解析完毕!成功读取记录%1行-耗时").arg(records)));
    QVERIFY(statusText(w).endsWith(QStringLiteral("秒-0个必填较验规则")));
    // On the first page of a multi-page file, the first and previous buttons are disabled and the
    // page box reads 1.
    if (records > 10) {
        QVERIFY(!w->ui->pushButtonPageFirst->isEnabled());
        QVERIFY(!w->ui->pushButtonPagePrevious->isEnabled());
        QCOMPARE(w->ui->pageText->text(), QStringLiteral("1"));
    }
}

void TestGuiView::pageJumpShowsRowsOfThatPage()
{
    window->setRowsPerPage(10);
    // 25 records at 10 per page: pages hold 10, 10 and 5 records.
    openOfd(numberedRecords(25), makeLayout(kFields));
    QCOMPARE(w->pageCount, 3);

    // Hint -2 goes to the top of the page. Page 3 starts at record 20, so its first vertical
    // header reads 21 (one-based) and row 4 holds record 24.
    w->pageJump(3, -2);
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(w->tableWidget->rowCount(), 5);
    QCOMPARE(statusText(w), QStringLiteral("第3页,本页记录数5行"));
    QCOMPARE(w->ui->pageText->text(), QStringLiteral("3"));
    QCOMPARE(w->tableWidget->verticalHeaderItem(0)->text(), QStringLiteral("21"));
    QCOMPARE(w->tableWidget->item(4, 0)->text(), QStringLiteral("000024"));
    QVERIFY(w->ui->pushButtonPageFirst->isEnabled());
    QVERIFY(!w->ui->pushButtonPageLast->isEnabled());

    // A row hint beyond the page selects its last row.
    w->pageJump(2, 10);
    // Hint 10 on a page of 10 rows is clamped to row 9, which holds record 19.
    QCOMPARE(w->tableWidget->rowCount(), 10);
    QCOMPARE(w->currentTableRow, 9);
    QCOMPARE(w->tableWidget->currentRow(), 9);
    QCOMPARE(w->tableWidget->item(9, 0)->text(), QStringLiteral("000019"));
    QVERIFY(w->ui->pushButtonPageNext->isEnabled());

    // Page 4 is past the last page. Only the error message changes; page 2 and its rows stay, with
    // row 0 still holding record 10.
    w->pageJump(4, -2);
    QCOMPARE(statusText(w), QStringLiteral("页面计算错误,请检查"));
    QCOMPARE(w->currentPage, 2);
    QCOMPARE(w->tableWidget->item(0, 0)->text(), QStringLiteral("000010"));
}

void TestGuiView::pageJumpPlacesTheCursor_data()
{
    QTest::addColumn<int>("rowHint");
    QTest::addColumn<int>("row");      // expected currentTableRow
    QTest::addColumn<int>("column");   // expected currentTableColumn
    QTest::addColumn<int>("current");  // row of the table's current cell, -1 none made current
    QTest::addColumn<bool>("atBottom");

    // Page 2 of 2500 records in pages of 1000 rows.
    QTest::newRow("-1: bottom, last cell") << -1 << 999 << 4 << -1 << true;
    QTest::newRow("-2: top, first cell") << -2 << 0 << 0 << -1 << false;
    QTest::newRow("first row") << 0 << 0 << 0 << 0 << false;
    QTest::newRow("row in the middle") << 500 << 500 << 0 << 500 << false;
    QTest::newRow("last row") << 999 << 999 << 0 << 999 << true;
    QTest::newRow("beyond the page") << 1000 << 999 << 0 << 999 << true;
    QTest::newRow("other negative: cursor stays") << -3 << 7 << 3 << -1 << false;
}

void TestGuiView::pageJumpPlacesTheCursor()
{
    QFETCH(int, rowHint);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, current);
    QFETCH(bool, atBottom);

    window->setRowsPerPage(1000);
    // 2500 records at 1000 per page: page 2 is full and holds records 1000 to 1999.
    openOfd(numberedRecords(2500), makeLayout(kFields));
    // The cursor was at row 7, column 3; then no cell is current.
    w->tableWidget->setCurrentCell(7, 3);
    w->tableWidget->setCurrentCell(-1, -1);
    QCOMPARE(w->currentTableRow, 7);
    QCOMPARE(w->currentTableColumn, 3);

    w->pageJump(2, rowHint);
    QTableWidget *table = w->tableWidget;
    QCOMPARE(table->rowCount(), 1000);
    QCOMPARE(w->currentTableRow, row);
    QCOMPARE(w->currentTableColumn, column);
    if (current >= 0) {
        QCOMPARE(table->currentRow(), current);
        QCOMPARE(table->currentColumn(), 0);
    }
    QScrollBar *bar = table->verticalScrollBar();
    if (atBottom)
        QCOMPARE(bar->value(), bar->maximum());
    // Whatever the hint, the rows in view hold the records of page 2.
    const int top = table->rowAt(0);
    QVERIFY(top >= 0);
    QVERIFY(table->item(top, 0));
    QCOMPARE(table->item(top, 0)->text(), QString::number(1000 + top).rightJustified(6, '0'));
    if (current >= 0) {
        QVERIFY2(table->item(current, 0), "the row the cursor went to is rendered");
        // Vertical headers are one-based record numbers: row 500 on page 2 reads 1501.
        QCOMPARE(table->verticalHeaderItem(current)->text(), QString::number(1000 + current + 1));
    }
}

void TestGuiView::pageButtonsAndGoRefuseWhatTheyCannotDo_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("endPage");

    // Page 1 refuses first and previous, and page 3 refuses next and last. The refused cases keep
    // startPage as endPage.
    QTest::newRow("first on page 1") << 1 << "first" << "" << "当前已在第一页..." << 1;
    QTest::newRow("previous on page 1") << 1 << "previous" << "" << "当前已在第一页..." << 1;
    QTest::newRow("next on last page") << 3 << "next" << "" << "当前已在最后一页..." << 3;
    QTest::newRow("last on last page") << 3 << "last" << "" << "当前已在最后一页..." << 3;
    QTest::newRow("next") << 1 << "next" << "" << "第2页,本页记录数10行" << 2;
    QTest::newRow("last") << 1 << "last" << "" << "第3页,本页记录数5行" << 3;
    // For "go" the page box text is parsed. "x2" is not a number, "0" and "-1" share one message,
    // and "4" exceeds the three pages. Going to the current page builds it again.
    QTest::newRow("go, not a number") << 1 << "go" << "x2" << "请在页码输入框输入有效的页码数值后跳转..." << 1;
    QTest::newRow("go, zero") << 1 << "go" << "0" << "页码不能小于0..." << 1;
    QTest::newRow("go, negative") << 1 << "go" << "-1" << "页码不能小于0..." << 1;
    QTest::newRow("go, beyond") << 1 << "go" << "4" << "当前打开的文件一共有3页,输入的页码超过了最大值..." << 1;
    QTest::newRow("go, current page rebuilds it") << 2 << "go" << "2" << "第2页,本页记录数10行" << 2;
}

void TestGuiView::pageButtonsAndGoRefuseWhatTheyCannotDo()
{
    QFETCH(int, startPage);
    QFETCH(QString, button);
    QFETCH(QString, pageText);

    window->setRowsPerPage(10);
    openOfd(numberedRecords(25), makeLayout(kFields));
    if (startPage != 1)
        w->pageJump(startPage, -2);
    // Rebuilding a page makes new items, so this pointer differs after a page build and stays
    // equal after a refusal.
    QTableWidgetItem *before = w->tableWidget->item(0, 0);

    // Enabled buttons are clicked (their slots are connected by name); a disabled
    // one cannot be clicked, but its slot must still refuse when reached.
    const auto press = [](QPushButton *b, void (MainWindow::*slot)(), MainWindow *win) {
        if (b->isEnabled())
            b->click();
        else
            (win->*slot)();
    };
    if (button == "first")
        press(w->ui->pushButtonPageFirst, &MainWindow::on_pushButtonPageFirst_clicked, w);
    else if (button == "previous")
        press(w->ui->pushButtonPagePrevious, &MainWindow::on_pushButtonPagePrevious_clicked, w);
    else if (button == "next")
        press(w->ui->pushButtonPageNext, &MainWindow::on_pushButtonPageNext_clicked, w);
    else if (button == "last")
        press(w->ui->pushButtonPageLast, &MainWindow::on_pushButtonPageLast_clicked, w);
    else {
        w->ui->pageText->setText(pageText);
        // Clicking "go" reads the text set just before.
        w->ui->pushButtonGo->click();
    }

    QTEST(statusText(w), "message");
    QTEST(w->currentPage, "endPage");
    // Only messages after a page build start with the page prefix, so they split rebuilt pages
    // from refusals.
    if (statusText(w).startsWith(QStringLiteral("第")))
        QVERIFY(w->tableWidget->item(0, 0) != before); // rebuilt
    else
        QCOMPARE(w->tableWidget->item(0, 0), before);  // nothing redrawn
}

void TestGuiView::rendersOnlyRowsNearTheVisibleOnes()
{
    // No page size is set here, and all 3000 records land on one page of 3000 rows.
    openOfd(numberedRecords(3000), makeLayout(kFields));
    QTableWidget *table = w->tableWidget;
    QCOMPARE(table->rowCount(), 3000);
    QVERIFY(table->item(0, 0));
    QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("1"));
    // Only rows near the visible ones are decoded. Row 2999 has no item, and renderedRows keeps
    // the count under 200.
    QVERIFY(!table->item(2999, 0));
    const int firstWindow = w->renderedRows.size();
    QVERIFY(firstWindow > 0 && firstWindow < 200);

    // A scroll of one row stays inside the margin: nothing new is decoded.
    table->verticalScrollBar()->setValue(1);
    // Recomputes the rendered range from the new scroll position. A one-row move stays inside the
    // margin, so the rendered set keeps its size.
    w->reCalculateTableBeginAndEnd();
    QCOMPARE(w->renderedRows.size(), firstWindow);

    table->scrollToBottom();
    w->reCalculateTableBeginAndEnd();
    QVERIFY(table->item(2999, 0));
    QCOMPARE(table->item(2999, 0)->text(), QStringLiteral("002999"));
    QCOMPARE(table->verticalHeaderItem(2999)->text(), QStringLiteral("3000"));
    // After the jump the bottom rows are rendered but the middle is skipped. The count stays under
    // 400, roughly the first window plus the last one.
    QVERIFY(!table->item(1500, 0));
    QVERIFY(w->renderedRows.size() < 400);

    // Nothing renders while a file is loading.
    w->loadingData = true;
    table->scrollToTop();
    table->verticalScrollBar()->setValue(1500);
    w->reCalculateTableBeginAndEnd();
    QVERIFY(!table->item(1500, 0));
    w->loadingData = false;
}

void TestGuiView::dropsEverythingBeyondTheRenderedRowCap()
{
    // 60000 records with a single column keep each rendered row small while the count passes the
    // cap.
    openOfd(numberedRecords(60000), makeLayout({kFields.at(0)}));
    QTableWidget *table = w->tableWidget;
    // Lets the table lay out its rows, so the scroll bar gets its full range before stepping.
    QCoreApplication::processEvents(); // lays the rows out
    QScrollBar *bar = table->verticalScrollBar();
    QVERIFY(bar->maximum() > 50000);
    // A long scroll down the page renders row after row until more than the cap
    // are rendered; the next step drops them all.
    int most = 0;
    // Each step moves half the current begin-to-end span, so the rows rendered step by step join
    // up. When renderedRows shrinks, the cap was passed and the set was dropped. The loop stops
    // there, with most holding the largest count seen.
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + std::max(1, (w->tableRowEnd - w->tableRowBegin) / 2));
        if (w->renderedRows.size() < most)
            break;
        most = w->renderedRows.size();
    }
    QVERIFY2(most > 50000, qPrintable(QString::number(most)));
    QVERIFY(w->renderedRows.size() < 500);
    // Row 0 was dropped with the rest, while the rows now in view were rendered again. With one
    // page, a row's record number equals its row.
    QVERIFY(!table->item(0, 0));
    const int top = table->rowAt(0);
    QCOMPARE(table->item(top, 0)->text(), QString::number(top).rightJustified(6, '0'));

    table->scrollToBottom();
    w->reCalculateTableBeginAndEnd();
    QVERIFY(w->renderedRows.size() < 500);
    QCOMPARE(table->item(59999, 0)->text(), QStringLiteral("059999"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("基金代码"));
}

void TestGuiView::colorsEmptyRequiredFields()
{
    // The first record fails the rule (business 022, empty memo). The second passes with a memo.
    // The third is outside the rule (business 020).
    openOfd({record("000001", "022", 100, ""), record("000002", "022", 100, "filled"), record("000003", "020", 100, "")},
            makeLayout(kFields, memoRules()));
    QTableWidget *table = w->tableWidget;
    QVERIFY(statusText(w).endsWith(QStringLiteral("-1个必填较验规则")));

    QTableWidgetItem *failed = table->item(0, 3);
    QVERIFY(failed);
    // The failing cell is empty but still gets an item, to carry the tooltip and the solid fill
    // colour.
    QCOMPARE(failed->text(), QString());
    QCOMPARE(failed->toolTip(), QStringLiteral("业务类型=022时,备注是必填字段"));
    QCOMPARE(failed->background().color(), QColor(0xED, 0x5B, 0x56));
    QCOMPARE(failed->background().style(), Qt::SolidPattern);

    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("filled"));
    QCOMPARE(table->item(1, 3)->background().style(), Qt::NoBrush);
    // An empty cell that no rule flags gets no item at all.
    QVERIFY(!table->item(2, 3)); // rule does not apply

    // An edit that fills the memo: the row is rendered again and loses its colour.
    window->editRecord(0, record("000001", "022", 100, "now set"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("now set"));
    QCOMPARE(table->item(0, 3)->background().style(), Qt::NoBrush);

    // An edit that empties the fund code removes its item on refresh.
    QVERIFY(table->item(1, 0));
    // Emptying the fund code removes that cell's item, while the other cells of the row are
    // rendered again.
    window->editRecord(1, record("", "022", 100, "filled"));
    QVERIFY(!table->item(1, 0));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("filled"));
}

void TestGuiView::fieldCheckOffLeavesCellsPlain()
{
    WindowFixture::Options options;
    // With enablefieldcheck set to "0", the window skips rule checks. The empty memo that would
    // fail gets no item.
    options.settings = {{"enablefieldcheck", "0"}};
    makeWindow(options);
    QVERIFY(!w->enableFieldCheck);
    openOfd({record("000001", "022", 100, "")}, makeLayout(kFields, memoRules()));
    QVERIFY(!w->tableWidget->item(0, 3));
}

void TestGuiView::numericAndLongColumns()
{
    WindowFixture::Options options;
    // The tip dictionary supplies the memo header's tooltip text. The window appends its
    // long-field note to it.
    options.configFiles = {{"OFD_TipDictionary.ini", "[TEST]\nMemo=备注说明\n"}};
    makeWindow(options);
    // Memo and summary are filled to their full widths, 49 and 48. Only the memo header goes left
    // and gets the note; the summary header keeps its alignment and has no tooltip.
    openOfd({record("000001", "022", 123456789, QString(49, 'M'), QString(48, 'S'))}, makeLayout(kFields));
    QTableWidget *table = w->tableWidget;

    // 123456789 cents with 2 decimals reads 1,234,567.89 with thousands separators and right
    // alignment. Text columns keep alignment 0.
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1,234,567.89"));
    QCOMPARE(int(table->item(0, 2)->textAlignment()), int(Qt::AlignRight));
    QCOMPARE(int(table->item(0, 0)->textAlignment()), 0);

    QCOMPARE(int(table->horizontalHeaderItem(3)->textAlignment()), int(Qt::AlignLeft));
    QCOMPARE(table->horizontalHeaderItem(3)->toolTip(), QStringLiteral("备注说明-超长字段,标题自动居左显示~"));
    QVERIFY(table->horizontalHeaderItem(4)->textAlignment() != Qt::AlignLeft);
    QCOMPARE(table->horizontalHeaderItem(4)->toolTip(), QString());

    // A still longer value (24 Chinese characters) rendered later must not add the note twice.
    window->editRecord(0, record("000001", "022", 123456789, QString(24, QChar(0x5907)), QString(48, 'S')));
    QCOMPARE(table->item(0, 3)->text(), QString(24, QChar(0x5907)));
    QCOMPARE(table->horizontalHeaderItem(3)->toolTip(), QStringLiteral("备注说明-超长字段,标题自动居左显示~"));
}

void TestGuiView::firstPageWidthsAsAFullSizingGives()
{
    // The first page is sized from the rows of its first window only; rows beyond
    // it hold no values yet, so sizing from a thousand rows gives the same widths.
    QList<QByteArray> records = numberedRecords(3000);
    // Record 5 lies within the first rendered window. Its 40-character memo makes the memo column
    // wider than the fund code column.
    records[5] = record("000005", "022", 9876543210LL, QString(40, 'W'), QStringLiteral("short"));
    openOfd(records, makeLayout(kFields));
    QTableWidget *table = w->tableWidget;
    QHeaderView *header = table->horizontalHeader();
    // The window puts the header's sizing precision back to 1000 after sizing the first page.
    QCOMPARE(header->resizeContentsPrecision(), 1000); // Qt's default is back
    QList<int> widths;
    for (int c = 0; c < table->columnCount(); ++c)
        widths << table->columnWidth(c);
    QVERIFY(widths.at(3) > widths.at(0));
    // Sizing again at precision 1000 gives the same widths, because rows outside the first window
    // have no items to measure.
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        QCOMPARE(table->columnWidth(c), widths.at(c));
}

void TestGuiView::rowsAreMadeAtTheRowHeight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("OFD") << "OFD";
    QTest::newRow("CSV") << "CSV";
    QTest::newRow("FIXED") << "FIXED";
    QTest::newRow("index") << "index";
}

void TestGuiView::rowsAreMadeAtTheRowHeight()
{
    // The first file of a new window: every row of the page has the window's row
    // height, and no row is resized one by one to get it (a page of 100,000 rows
    // took longer to resize that way than to draw).
    QFETCH(QString, kind);
    const int rows = 3000;
    QTableWidget *table = w->tableWidget;
    // Before any file, the default section size differs from tableRowHeight, so a match afterwards
    // comes from opening the file.
    QVERIFY(table->verticalHeader()->defaultSectionSize() != w->tableRowHeight);
    // Counts per-row resizes. Zero means the heights came from the header's default size, not from
    // resizing rows one by one.
    QSignalSpy resized(table->verticalHeader(), &QHeaderView::sectionResized);
    if (kind == QLatin1String("OFD")) {
        openOfd(numberedRecords(rows), makeLayout(kFields));
    } else if (kind == QLatin1String("CSV")) {
        CsvFileDefinition layout;
        layout.setUseAble(true);
        layout.setSplit(QStringLiteral(","));
        layout.setEcoding(QStringLiteral("UTF-8"));
        QList<QByteArray> records;
        for (int i = 0; i < rows; ++i)
            records << "A" + QByteArray::number(i) + ",1";
        window->openCsv(layout, {QStringLiteral("代码"), QStringLiteral("数量")}, records);
    } else if (kind == QLatin1String("FIXED")) {
        FIXEDFileDefinition layout =
            TestLayouts::fixed({{"C", 4, 0, "Code", "代码"}}, 0, QStringLiteral("GB18030"), {});
        // One field count, and a row length of 4 bytes mapped to 1 field.
        layout.setFieldCountList({1});
        layout.setRowLengthHash({{4, 1}});
        QList<QByteArray> records;
        for (int i = 0; i < rows; ++i)
            records << QByteArray::number(i).rightJustified(4, '0');
        window->openFixed(layout, records);
    } else {
        QStringList entries;
        for (int i = 0; i < rows; ++i)
            entries << QStringLiteral("OFD_001_002_20240102_%1.TXT").arg(i);
        // Each entry name becomes one row of the index view.
        window->openIndex({}, entries);
    }
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(resized.count(), 0);
    QCOMPARE(table->rowHeight(0), w->tableRowHeight);
    QCOMPARE(table->rowHeight(rows - 1), w->tableRowHeight);
    // Header length is rows × row height, e.g. 3000 × tableRowHeight, which holds only if every
    // row has the same height.
    QCOMPARE(table->verticalHeader()->length(), rows * w->tableRowHeight);
    // What the first rows show.
    const QString first = kind == QLatin1String("OFD")     ? QStringLiteral("000000")
                          : kind == QLatin1String("CSV")   ? QStringLiteral("A0")
                          : kind == QLatin1String("FIXED") ? QStringLiteral("0000")
                                                           : QStringLiteral("OFD_001_002_20240102_0.TXT");
    QCOMPARE(table->item(0, 0)->text(), first);
}

void TestGuiView::markupInDataIsShownAsPlainText()
{
    // The business code "<b>1</b>" meets the rule's second condition and the memo is empty. The
    // failing cell's tooltip must show the value escaped, and the fund code cell shows "<u>1<" as
    // typed.
    openOfd({record("<u>1<", "<b>1</b>", 100, "")}, makeLayout(kFields, memoRules()));
    QTableWidgetItem *failed = w->tableWidget->item(0, 3);
    QVERIFY(failed);
    QVERIFY(!failed->toolTip().contains(QStringLiteral("<b>1</b>")));
    QVERIFY(failed->toolTip().contains(QStringLiteral("&lt;b&gt;1&lt;/b&gt;")));
    QCOMPARE(w->tableWidget->item(0, 0)->text(), QStringLiteral("<u>1<"));
}

void TestGuiView::wideLayoutGetsSmallerPages()
{
    // 200 fields on pages of 2000000 rows would need 400 million item pointers
    // in one QVector: Qt's table cannot hold that and crashes.
    QList<Field> wide;
    for (int i = 0; i < 200; ++i)
        wide << Field{"C", 1, 0, "F", "字段"};
    window->setRowsPerPage(2000000);
    openOfd({QByteArray(200, 'a'), QByteArray(200, 'b')}, makeLayout(wide));
    // The page is cut to 1320000 rows for 200 fields: 1320000 × 200 × 8 = 2,112,000,000, under
    // 2^31 = 2,147,483,648 with 8-byte pointers.
    QCOMPARE(w->pageRowSize, 1320000);
    QVERIFY(qint64(w->pageRowSize) * 200 * qint64(sizeof(void *)) < (qint64(1) << 31));
    QVERIFY(statusText(w).endsWith(QStringLiteral("-字段数过多,每页显示记录数已自动调整为1320000行")));
    // Two records still fit on one page of the reduced size.
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:2行,共计1页"));
    QCOMPARE(w->tableWidget->item(1, 199)->text(), QStringLiteral("b"));

    // The next, narrower file gets the configured size back.
    openOfd(numberedRecords(3), makeLayout(kFields));
    QCOMPARE(w->pageRowSize, 2000000);
    QVERIFY(!statusText(w).contains(QStringLiteral("字段数过多")));
}

void TestGuiView::unusableLayoutBuildsNoTable()
{
    OFDFileDefinition layout = makeLayout(kFields);
    // A layout marked unusable puts its message in the status bar and builds no columns.
    layout.setUseAble(false);
    layout.setMessage(QStringLiteral("字段长度配置错误"));
    openOfd(numberedRecords(3), layout);
    QCOMPARE(statusText(w), QStringLiteral("字段长度配置错误"));
    QCOMPARE(w->tableWidget->columnCount(), 0);
}

void TestGuiView::indexFileListsItsEntries()
{
    // An OFD-like index file: its description stands in the status bar.
    WindowFixture::Options options;
    // Maps file names matching XYZ_*.TXT to a description, which the status bar shows when such a
    // file opens.
    options.configFiles = {{"OFD_Like.ini", "[INDEXFILEPREFIX]\nXYZ_*.TXT=某TA索引文件\n"}};
    makeWindow(options);
    // Any modal dialog raised while opening returns 0 at once, so the test does not block.
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    // The file is written and opened by name. The two file names after the header lines become
    // rows 0 and 1 of a one-column view.
    window->openFile(window->writeDataFile(
        "XYZ_001_002_20240102.TXT",
        "OFDCFIDX\r\n22\r\n001\r\n002\r\n20240102\r\n002\r\n"
        "OFD_001_002_20240102_01.TXT\r\nOFD_001_002_20240102_02.TXT\r\nOFDCFEND\r\n"));
    QCOMPARE(w->currentOpenFileType, 0);
    QCOMPARE(w->tableWidget->columnCount(), 1);
    QCOMPARE(w->tableWidget->horizontalHeaderItem(0)->text(), QStringLiteral("索引包含的文件信息"));
    QCOMPARE(w->tableWidget->item(1, 0)->text(), QStringLiteral("OFD_001_002_20240102_02.TXT"));
    QCOMPARE(statusText(w), QStringLiteral("某TA索引文件"));

    // An empty entry list shows the no-data message and leaves zero rows.
    window->openIndex({}, {});
    QCOMPARE(statusText(w), QStringLiteral("没有数据可供显示~"));
    QCOMPARE(w->tableWidget->rowCount(), 0);
}

void TestGuiView::csvNumericColumnsAndTitles()
{
    // Code, amount stored in cents, an integer count, and a net value that is
    // decimal in the first 20 records and text in the 22nd.
    QList<CsvFieldDefinition> fields;
    // Pairs of description and decimal shift. A shift above 0 sets isNumber to 1, and the others
    // get -1. The table reports column 2 as non-numeric and column 3 as numeric.
    const QList<QPair<QString, int>> shapes{{"代码", 0}, {"金额", 2}, {"数量", 0}, {"净值", 0}};
    for (const auto &shape : shapes) {
        CsvFieldDefinition field;
        field.setFieldDescribe(shape.first);
        field.setIsNumber(shape.second > 0 ? 1 : -1);
        field.setDecimalPointShift(shape.second);
        fields << field;
    }
    // Rule marking field index 2 (count) as required. Record 1 is the only one with an empty
    // count.
    const fieldcheckitem countRequired = TestLayouts::rule({{condition(999999, QString())}}, {2});

    CsvFileDefinition layout;
    layout.setUseAble(true);
    layout.setSplit(QStringLiteral(","));
    layout.setEcoding(QStringLiteral("UTF-8"));
    // With automatic encoding on, the row-count label marks the encoding as detected.
    layout.setAutoecoding(true);
    layout.setFileIni(QStringLiteral("CSV_test.ini"));
    layout.setFieldList(fields);
    layout.setFieldcheckItemList({countRequired});

    QList<QByteArray> records;
    for (int i = 0; i < 22; ++i)
        records << QByteArray("A") + QByteArray::number(i) + ",1234567," + (i == 1 ? "" : "10") + ","
                       + (i == 21 ? "--" : "1.0123");

    WindowFixture::Options options;
    options.configFiles = {{"CSV_test.ini", "[TipDictionary]\n1=金额:单位:分\n"}};
    makeWindow(options);
    window->openCsv(layout, {QStringLiteral("代码"), QStringLiteral("金额"), QStringLiteral("数量"), QStringLiteral("净值")},
                    records);
    QTableWidget *table = w->tableWidget;

    // A shift of 2 adds a scale note to the amount header. The tooltip comes from key 1 of the
    // TipDictionary, taking the text after the first colon.
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("金额[缩小100倍]"));
    QCOMPARE(table->horizontalHeaderItem(1)->toolTip(), QStringLiteral("单位:分"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("数量"));
    QCOMPARE(w->csvFieldIsNumber.value(1).getIsNumber(), true);
    QCOMPARE(w->csvFieldIsNumber.value(1).getDecimalLength(), 2);
    QCOMPARE(w->csvFieldIsNumber.value(2).getIsNumber(), false);
    QCOMPARE(w->csvFieldIsNumber.value(3).getIsNumber(), true);
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:22行,共计1页-UTF-8[自动识别]"));
    QVERIFY(statusText(w).endsWith(QStringLiteral("秒-1个必填较验规则")));

    // 1234567 shifted by 2 decimals reads 12,345.67, right-aligned.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("12,345.67"));
    QCOMPARE(int(table->item(0, 1)->textAlignment()), int(Qt::AlignRight));
    QCOMPARE(int(table->item(0, 2)->textAlignment()), 0);
    QCOMPARE(table->item(1, 2)->toolTip(), QStringLiteral("本文件中,数量是必填字段"));
    QCOMPARE(table->item(1, 2)->background().color(), QColor(0xED, 0x5B, 0x56));

    // Brings the last rows into the rendered range before checking records 20 and 21.
    table->scrollToBottom();
    w->reCalculateTableBeginAndEnd();
    QCOMPARE(table->item(21, 3)->text(), QStringLiteral("--"));
    // Record 21's "--" stays unaligned, while the decimal net value of record 20 is right-aligned.
    QCOMPARE(int(table->item(21, 3)->textAlignment()), 0);
    QCOMPARE(int(table->item(20, 3)->textAlignment()), int(Qt::AlignRight));
}

void TestGuiView::fixedRecordsOfTwoLengths()
{
    // Code C(4), amount N(8,2), note C(6); short records carry the first two fields.
    FIXEDFileDefinition layout = TestLayouts::fixed(
        {{"C", 4, 0, "Code", "代码"}, {"N", 8, 2, "Amount", "金额"}, {"C", 6, 0, "Note", "说明"}}, 0,
        QStringLiteral("GB18030"), {TestLayouts::rule({{condition(0, QStringLiteral("K1"))}}, {2})});
    // Records of 12 bytes (4 + 8) carry two fields, and records of 18 bytes (4 + 8 + 6) carry
    // three.
    layout.setFieldCountList({2, 3});
    layout.setRowLengthHash({{12, 2}, {18, 3}});
    // Row 0's amount "00012345" with 2 decimals reads 123.45. Row 1 has code K1 and a blank note,
    // so the rule flags it. Row 2 has code K2, so the rule does not apply and "abc" shows as plain
    // text.
    window->openFixed(layout,
                      {QByteArray("K1  00012345"), QByteArray("K1  00000100      "), QByteArray("K2  00000001abc   ")});
    QTableWidget *table = w->tableWidget;

    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("说明"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("123.45"));
    QCOMPARE(int(table->item(0, 1)->textAlignment()), int(Qt::AlignRight));
    QVERIFY(!table->item(0, 2));                     // the short record does not reach the note
    QCOMPARE(table->item(1, 2)->toolTip(), QStringLiteral("代码=K1时,说明是必填字段"));
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("abc"));
    QVERIFY(statusText(w).endsWith(QStringLiteral("秒-1个必填较验规则")));
}

void TestGuiView::dbfDeletedRecordsAndNumbers_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("filterText");
    // Filter 0 shows all records and filter 2 only the deleted ones, as the status text confirms.
    QTest::newRow("all records") << 0 << "显示所有记录";
    QTest::newRow("deleted only") << 2 << "仅显示已删除的记录";
}

void TestGuiView::dbfDeletedRecordsAndNumbers()
{
    QFETCH(int, filter);
    // NAME C(20), AMOUNT N(19,2), QTY N(5,0), a date, a flag and a memo; record 3
    // is marked deleted. The configuration describes NAME.
    WindowFixture::Options options;
    // matchfilename links gbk*.dbf to a table description. The Field section labels NAME, QTY and
    // BDATE, so NAME's header reads "NAME-名称" and AMOUNT, having no entry, keeps its bare name.
    options.configFiles = {{"DBF_test.ini", "[Global]\nmatchfilename=gbk*.dbf:测试表\n[Field]\nNAME=名称\nQTY=数量\nBDATE=日期\n"}};
    makeWindow(options);
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    window->openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/gbk.dbf"));
    QCOMPARE(w->currentOpenFileType, 4);
    if (filter == 2)
        w->ui->actionjustdelete->trigger();
    QCOMPARE(w->dbfDataFilter, filter);
    QTableWidget *table = w->tableWidget;

    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("NAME-名称"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("AMOUNT"));
    QFETCH(QString, filterText);
    QVERIFY2(statusText(w).startsWith(
                 QStringLiteral("文件解析完毕!成功读取记录%1行-%2-耗时").arg(filter == 0 ? 4 : 1).arg(filterText)),
             qPrintable(statusText(w)));
    QVERIFY(w->dbfColIsNumber(1));
    QVERIFY(!w->dbfColIsNumber(0));
    // The six columns are 0 to 5, so index 6 is past them.
    QVERIFY(!w->dbfColIsNumber(6)); // the deleted flag is no column

    // The deleted record is row 2 in the full view and row 0 when only deleted ones show. Only the
    // full view paints it red and adds a row-header tooltip.
    const int deletedRow = filter == 0 ? 2 : 0;
    QTableWidgetItem *name = table->item(deletedRow, 0);
    QCOMPARE(name->text(), QStringLiteral("删除记录"));
    QCOMPARE(int(table->item(deletedRow, 1)->textAlignment()), int(Qt::AlignRight));
    if (filter == 0) {
        QCOMPARE(name->foreground().color(), QColor(Qt::red));
        QCOMPARE(table->verticalHeaderItem(2)->toolTip(), QStringLiteral("此行为已删除的记录"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1,234.50"));
        QCOMPARE(table->item(0, 0)->foreground().style(), Qt::NoBrush);
    } else {
        QCOMPARE(name->foreground().style(), Qt::NoBrush);
        QCOMPARE(table->verticalHeaderItem(0)->toolTip(), QString());
    }
}

// Builds the application object and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGuiView)
#include "tst_gui_view.moc"
