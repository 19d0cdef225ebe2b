/*
 * Qt Test cases check the main window's status bar labels and menu, and the texts, shortcuts and
 * tooltips of its menus, actions and form widgets. Before each test, init builds a new hidden
 * window through WindowFixture, and cleanup drops it, so no state carries from one test or data
 * row to the next. The status-bar tests call the window's display methods directly, then read back
 * each label's text, tooltip and the clipboard. The layout tests show the window and inspect where
 * the label actually drew its text. The menu and form tests find objects by object name and
 * compare them against data tables, and the statistics tests open eight records through
 * openRecords and select cells so the window looks for a value that is not a number.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtMath>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "model/utils.h"
#include "support/drawntext.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

// The status bar's labels and menu, and the form's menus on which the
// by-name wiring of the commands rests.
class TestMainWindowStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each slot ending in _data fills a table whose rows QtTest runs, one run per row, through the
    // slot of the same name; QFETCH reads a row's columns by the names given to addColumn.
    void rowsCount_data();
    void rowsCount();
    void rowsAndCol_data();
    void rowsAndCol();
    void messageIsPlainTextAndTooltip();
    void longMessageKeepsItsEnd_data();
    void longMessageKeepsItsEnd();
    void eachLineOfAMessageIsFitted();
    void clearDisplayInfo();
    void messageMenuOffersJumpOnlyAfterStatistics();
    void gotoFirstNotNumber();
    void menus_data();
    void menus();
    void menuBarOrderAndShortcuts();
    void menuActions_data();
    void menuActions();
    void tableContextActions();
    void formTexts_data();
    void formTexts();

private:
    // Eight records in pages of three; the amount (column 2) of record 5 is no number.
    void openRecords();

    // Owns the fixture that builds the window; reset in cleanup so each test starts from a new
    // one.
    std::unique_ptr<WindowFixture> window;
    // Borrowed pointer to the fixture's main window, valid only between init and cleanup.
    MainWindow *w = nullptr;
};

void TestMainWindowStatusBar::init()
{
    // The window is built hidden; tests that measure drawn text call show() themselves and wait
    // until it is exposed.
    WindowFixture::Options options;
    options.show = false;
    // rebuild replaces whatever the fixture held and returns the new window, which QVERIFY
    // requires to be non-null before any test uses w.
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

void TestMainWindowStatusBar::cleanup()
{
    // Destroying the fixture and then clearing w keeps the pointer from naming a deleted window.
    window.reset();
    w = nullptr;
}

void TestMainWindowStatusBar::openRecords()
{
    QList<QByteArray> records;
    // Each record is 11 bytes matching the layout below: a four-digit zero-padded code such as
    // "0005", the kind "x", then six amount characters, "000100" for every record except the
    // fifth, which gets "ABCDEF".
    for (int i = 1; i <= 8; ++i)
        records << QByteArray::number(i).rightJustified(4, '0') + "x" + (i == 5 ? QByteArray("ABCDEF") : "000100");
    // Set before opening, so the eight records split into pages of 3, 3 and 2: page 2 holds
    // records 4 to 6, and record 5 is its second row (index 1).
    window->setRowsPerPage(3);
    // Each field spec starts with type, length and decimals; lengths 4, 1 and 6 add up to the 11
    // bytes of each record.
    window->openOfd(TestLayouts::ofd({{"C", 4, 0, "Code", "代码"}, {"C", 1, 0, "Kind", "类别"},
                                      {"N", 6, 2, "Amount", "金额"}}),
                    records);
}

void TestMainWindowStatusBar::rowsCount_data()
{
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");
    // Zero rows gives zero pages, not one.
    QTest::newRow("empty") << 100000 << 0 << QString() << "记录数:0行,共计0页";
    QTest::newRow("exactly one page") << 100000 << 100000 << QString() << "记录数:100000行,共计1页";
    // Pages are rows divided by page size, rounded up: 100000 rows fill one page exactly, and
    // 100001 need a second.
    QTest::newRow("one more") << 100000 << 100001 << QString() << "记录数:100001行,共计2页";
    // 2147483647 / 2000000 is about 1073.7, so 1074 pages; at the top of int range, adding page
    // size minus one to the row count before dividing would overflow, so this row catches rounding
    // done that way.
    QTest::newRow("near int max") << 2000000 << 2147483647 << QString() << "记录数:2147483647行,共计1074页";
    // A given extra text is appended after a hyphen.
    QTest::newRow("with encoding") << 100000 << 3 << "GB18030" << "记录数:3行,共计1页-GB18030";
}

void TestMainWindowStatusBar::rowsCount()
{
    QFETCH(int, pageRowSize);
    QFETCH(int, rows);
    QFETCH(QString, extra);
    QFETCH(QString, text);
    window->setRowsPerPage(pageRowSize);
    // A null extra calls the one-argument form, so the first four rows check its default second
    // argument.
    if (extra.isNull())
        w->statusBar_display_rowsCount(rows);
    else
        w->statusBar_display_rowsCount(rows, extra);
    QCOMPARE(w->statusLabelRowsCount->text(), text);
}

void TestMainWindowStatusBar::rowsAndCol_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    // A negative length shows only the line, zero adds the column, and a positive length adds both
    // the column and the length.
    QTest::newRow("line only") << -1 << "源文件12行";
    QTest::newRow("no length") << 0 << "源文件12行,5列";
    QTest::newRow("with length") << 8 << "源文件12行,5列,长度为8";
}

void TestMainWindowStatusBar::rowsAndCol()
{
    QFETCH(int, length);
    QFETCH(QString, text);
    w->statusBar_display_rowsAndCol(12, 5, length);
    QCOMPARE(w->statusLabelRowsAndCol->text(), text);
}

void TestMainWindowStatusBar::messageIsPlainTextAndTooltip()
{
    // Text with a tag and an entity, as a file name might carry; it must appear exactly as typed.
    const QString fromFile = QStringLiteral("文件<b>A&amp;B</b>.TXT 读取失败");
    w->statusBar_disPlayMessage(fromFile);
    // The label keeps the exact characters, and the plain-text format stops "<b>" from rendering
    // bold and "&amp;" from collapsing to "&".
    QCOMPARE(w->statusLabelMessage->text(), fromFile);
    QCOMPARE(w->statusLabelMessage->textFormat(), Qt::PlainText);
    // The tooltip shows the same characters, not rendered markup.
    QVERIFY(w->statusLabelMessage->toolTip().contains(QStringLiteral("&lt;b&gt;")));

    // A second message replaces the first; without markup, the tooltip is the message unchanged.
    w->statusBar_disPlayMessage(QStringLiteral("普通消息"));
    QCOMPARE(w->statusLabelMessage->toolTip(), QStringLiteral("普通消息"));
    // copyMessage puts the current message on the clipboard, not an earlier one.
    w->copyMessage();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("普通消息"));
}

void TestMainWindowStatusBar::longMessageKeepsItsEnd_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("whole");
    // A realistic message about unpacking an archive, well over 200 characters of paths, file
    // names and a trailing result, far wider than any window width used below.
    const QString unpacked = QStringLiteral(
        "压缩包[/home/user/数据/2024/12/OFD_ARCHIVE_20241214.zip]中的文件[OFD_123_456_20241214_01.TXT]"
        "已解压为[/home/user/数据/2024/12/Tavrello自动解压/OFD_ARCHIVE_20241214/OFD_123_456_20241214_01(2).TXT]"
        "|文件解析完毕!成功读取记录12行-耗时0.1秒-0个必填较验规则");
    // A short message is drawn unchanged, with no ellipsis.
    QTest::newRow("fits") << 1400 << QStringLiteral("文件保存完毕,保存在/data/a.txt") << true;
    QTest::newRow("longer than the window") << 1400 << unpacked << false;
    // At 960 wide the window ends before the status bar would, so the window-edge check below is
    // the one that can fail.
    QTest::newRow("narrowest window, narrower than the status bar") << 960 << unpacked << false;
    // A run of 300 narrow Latin characters between Chinese text; fitting is judged by drawn width,
    // and the cut must still fall in the middle.
    QTest::newRow("one long line of Latin text")
        << 1000 << QStringLiteral("数据导出失败,请重试(") + QString(300, QLatin1Char('x')) + QStringLiteral(".csv)")
        << false;
}

// A message wider than its label loses its middle, not its end (a file name, a
// count, the reason of a failure), and stays inside the window; the tooltip and
// the copy keep it whole.
void TestMainWindowStatusBar::longMessageKeepsItsEnd()
{
    QFETCH(int, width);
    QFETCH(QString, message);
    QFETCH(bool, whole);
    // The height does not matter here; the width decides how much room the message label gets.
    w->resize(width, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Comparing the width first means a later failure concerns the label, not a window that was
    // given another size.
    QCOMPARE(w->width(), width);
    w->statusBar_disPlayMessage(message);
    // Lets pending layout and paint events run, so the label has its final size and has drawn the
    // message before it is inspected.
    QCoreApplication::processEvents();

    QLabel *label = w->statusLabelMessage;
    // DrawnText::of gives the pieces of text the label drew, each with a position; within joins
    // the pieces that lie inside the given rectangle, here the label's own.
    const QVector<DrawnText::Piece> pieces = DrawnText::of(label);
    const QString drawn = DrawnText::within(pieces, label->rect());
    // An empty result would make the checks below prove nothing, so at least one drawn piece is
    // required.
    QVERIFY(!pieces.isEmpty());
    // What is drawn lies inside the label and inside the window (a narrow window
    // ends before the status bar does).
    qreal left = pieces.first().at.x();
    // The leftmost piece marks where the drawn line starts, whatever order the pieces come in.
    for (const DrawnText::Piece &piece : pieces)
        left = qMin(left, piece.at.x());
    // The right edge of the drawn text is the start plus the advance of the whole drawn string,
    // rounded up so a fractional pixel counts against the label; for example, left 3.4 and advance
    // 500.2 give 504.
    const int right = qCeil(left + label->fontMetrics().horizontalAdvance(drawn));
    // contentsRect().right() is the last pixel inside the contents, so right may equal it plus
    // one.
    QVERIFY2(right <= label->contentsRect().right() + 1, qPrintable(drawn));
    // Mapped into window coordinates, the same edge must not pass the window's width; a label can
    // keep within its contents rect while that rect reaches past a narrow window.
    QVERIFY2(label->mapTo(w, QPoint(right, 0)).x() <= w->width(),
             qPrintable(QStringLiteral("drawn up to %1 of a window %2 wide: %3")
                            .arg(label->mapTo(w, QPoint(right, 0)).x())
                            .arg(w->width())
                            .arg(drawn)));
    // A message that fits must be drawn character for character.
    if (whole) {
        QCOMPARE(drawn, message);
    } else {
        const QString ellipsis(QChar(0x2026));
        // Exactly one ellipsis means the message is cut once, in the middle.
        QVERIFY2(drawn.count(ellipsis) == 1, qPrintable(drawn));
        // section(ellipsis, 0, 0) is the text before the ellipsis and section(ellipsis, 1)
        // everything after it; each must be longer than five characters and match the message's
        // start or end, so neither end was dropped.
        const QString head = drawn.section(ellipsis, 0, 0);
        const QString tail = drawn.section(ellipsis, 1);
        QVERIFY2(head.size() > 5 && message.startsWith(head), qPrintable(drawn));
        QVERIFY2(tail.size() > 5 && message.endsWith(tail), qPrintable(drawn));
    }
    // Only the drawing is shortened: the label's text, its tooltip and the clipboard copy keep the
    // full message.
    QCOMPARE(label->text(), message);
    QCOMPARE(label->toolTip(), message);
    w->copyMessage();
    QCOMPARE(QApplication::clipboard()->text(), message);
}

// A message of two lines is fitted line by line: a last line that fits does not
// let the long line before it run past the label.
void TestMainWindowStatusBar::eachLineOfAMessageIsFitted()
{
    // Wide enough for the short last line to fit, but not the 300-character first line.
    w->resize(1400, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QString first = QStringLiteral("数据导出失败,请重试(") + QString(300, QLatin1Char('x')) + QStringLiteral(".csv)");
    const QString last = QStringLiteral("已停止");
    // Joined by a newline, so each line has to be fitted on its own.
    w->statusBar_disPlayMessage(first + QLatin1Char('\n') + last);
    QCoreApplication::processEvents();

    QLabel *label = w->statusLabelMessage;
    const QVector<DrawnText::Piece> pieces = DrawnText::of(label);
    // Every line drawn, wherever the label's height puts it.
    const QStringList lines = DrawnText::within(pieces, QRect(-10000, -10000, 20000, 20000)).split(QLatin1Char('\n'));
    // The label is one line high: the first line is what is seen (the whole
    // message is the tooltip).
    QVERIFY(!lines.isEmpty() && lines.size() <= 2);
    const QString ellipsis(QChar(0x2026));
    // The first line is cut once in the middle, just as a single long message would be.
    QVERIFY2(lines.at(0).count(ellipsis) == 1, qPrintable(lines.at(0)));
    const QString head = lines.at(0).section(ellipsis, 0, 0);
    const QString tail = lines.at(0).section(ellipsis, 1);
    QVERIFY2(head.size() > 5 && first.startsWith(head), qPrintable(lines.at(0)));
    // The tail must come from the end of the first line, ".csv)", not from the line after it.
    QVERIFY2(tail.size() > 3 && first.endsWith(tail), qPrintable(lines.at(0)));
    // The key check: the first line's drawn width fits the label's contents, even though the short
    // line after it would fit by itself.
    QVERIFY(label->fontMetrics().horizontalAdvance(lines.at(0)) <= label->contentsRect().width());
    // The one-line label may draw the second line out of view or not at all; if it is drawn, it
    // must be the short line unchanged.
    if (lines.size() == 2)
        QCOMPARE(lines.at(1), last);
    // The tooltip keeps both lines and the newline between them.
    QCOMPARE(label->toolTip(), first + QLatin1Char('\n') + last);
}

void TestMainWindowStatusBar::clearDisplayInfo()
{
    // Every header field is filled so that clearing can be seen on each one.
    for (QLineEdit *edit : {w->ui->lineEditSendCode, w->ui->lineEditRecCode, w->ui->lineEditFileTransferDate,
                            w->ui->lineEditFileType, w->ui->lineEditSenfInfo, w->ui->lineEditRecInfo,
                            w->ui->lineEditFileDescribe, w->ui->lineEditUseIni})
        edit->setText(QStringLiteral("x"));
    // The layout field's tooltip is set separately because clearing must empty it as well.
    w->ui->lineEditUseIni->setToolTip(QStringLiteral("tip"));
    // 25 rows in pages of 10 give a non-zero count and 3 pages, so a reset to zero is visible.
    window->setRowsPerPage(10);
    w->statusBar_display_rowsCount(25);
    w->statusBar_display_rowsAndCol(1, 2, 3);
    w->statusBar_disPlayMessage(QStringLiteral("消息"));

    // One call resets the header fields, the tooltip and all three status labels.
    w->clear_Display_Info();
    // The object name in the failure message tells which field stayed filled.
    for (QLineEdit *edit : {w->ui->lineEditSendCode, w->ui->lineEditRecCode, w->ui->lineEditFileTransferDate,
                            w->ui->lineEditFileType, w->ui->lineEditSenfInfo, w->ui->lineEditRecInfo,
                            w->ui->lineEditFileDescribe, w->ui->lineEditUseIni})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(w->ui->lineEditUseIni->toolTip().isEmpty());
    // The cleared text is a fixed string, not the one statusBar_display_rowsCount(0) builds: there
    // is no "行" after the count.
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:0,共计0页"));
    // After clearing, the position label has its own wording with zero lines and zero columns.
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("文件内0行0列"));
    QVERIFY(w->statusLabelMessage->text().isEmpty());
}

void TestMainWindowStatusBar::messageMenuOffersJumpOnlyAfterStatistics()
{
    // Returns the texts of the actions the message menu offers when it is requested.
    auto offered = [this]() {
        QStringList texts;
        // For texts to be filled before the lambda returns it, the request call must process
        // events while the menu is open; the zero-delay timer fires then, reads the actions and
        // closes the menu so the call can return.
        QTimer::singleShot(0, [this, &texts]() {
            for (QAction *action : w->messageContextMenu->actions())
                texts << action->text();
            w->messageContextMenu->close();
        });
        w->showMessage_customContextMenuRequested(QPoint());
        return texts;
    };
    // Before any statistics, only the copy entry is offered.
    QCOMPARE(offered(), QStringList{QStringLiteral("复制到剪切板")});
    // Statistics of a column that holds something other than a number.
    openRecords();
    // Shows page 2, which holds records 4 to 6.
    w->pageJump(2, -2);
    // Selecting rows 0 to 2 of column 2 (the amount) covers records 4 to 6, and the window counts
    // the selection; record 5's "ABCDEF" is not a number, so firstNotNumberRow becomes 5, the
    // record's number rather than its row on the page.
    w->tableWidget->setRangeSelected({0, 2, 2, 2}, true);
    QCOMPARE(w->firstNotNumberRow, 5);
    // Once a non-number has been found, a jump entry follows the copy entry.
    QCOMPARE(offered(), QStringList({QStringLiteral("复制到剪切板"), QStringLiteral("跳转到第1个非法数值的位置")}));
}

void TestMainWindowStatusBar::gotoFirstNotNumber()
{
    // Nothing counted yet: nothing moves.
    openRecords();
    // With no selection counted yet, the jump leaves the table without a current row.
    w->gotoFirstNotNumber();
    QCOMPARE(w->tableWidget->currentRow(), -1);

    // Record 5 is the second row of page 2; the cursor stays in the counted column.
    w->pageJump(2, -2);
    // The cursor starts on row 2 of page 2 (record 6), so a move to row 1 shows that the jump
    // acted.
    w->tableWidget->setCurrentCell(2, 2);
    w->tableWidget->setRangeSelected({0, 2, 2, 2}, true);
    QCOMPARE(w->firstNotNumberRow, 5);
    // Record 5 is on the page shown, so the jump lands on its row there, index 1.
    w->gotoFirstNotNumber();
    QCOMPARE(w->tableWidget->currentRow(), 1);
    QCOMPARE(w->tableWidget->currentColumn(), 2);
}

void TestMainWindowStatusBar::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("actions");

    // Each row lists the menu's actions in order by object name; a hidden action gets a leading
    // "-".
    QTest::newRow("file") << "menuFile" << "文件"
                          << QStringList{"fileOpen", "actionsss", "actioncloseFile", "actionSave", "actionSaveAS",
                                         "actioncreatenewofdfile"};
    QTest::newRow("edit") << "menuEdit" << "编辑"
                          << QStringList{"actioncopy", "actionedit", "actionedit2", "actioneditheaderfooter",
                                         "actionimportfromexcel"};
    QTest::newRow("compare") << "menu" << "行比对器" << QStringList{"actionsOpenCompare", "actionClearCompare"};
    QTest::newRow("view") << "menu_2" << "视图"
                          << QStringList{"viewMode", "actionautcolwidth", "actiontableSelectionBehaviorMenu"};
    QTest::newRow("checks") << "menufieldcheckmenu" << "数据增强校验"
                            << QStringList{"actionprefieldcheck", "actionnextfieldcheck",
                                           "actioninvisibleCharactersCheck1", "actioninvisibleCharactersCheck2",
                                           "actionactionasciiCharactersCheck1", "actionactionasciiCharactersCheck2",
                                           "actionprimaryKeyCheck", "actionprimarkKeyCheckExport",
                                           "actionexpcheckresult", "actioncurrentfilechekrule",
                                           "action_fieldcheckconfigtools"};
    // The table-structure action stands in the DBF menu, hidden.
    QTest::newRow("dbf") << "menudbftools" << "DBF工具箱" << QStringList{"", "", "", "-actionTableStructure"};
    QTest::newRow("dbf filter") << "menu_4" << "数据过滤器"
                                << QStringList{"actionalldata", "actionnotdelete", "actionjustdelete"};
    QTest::newRow("dbf trim") << "menuspaceTrim" << "字符串空格修剪方式"
                              << QStringList{"actionleftright", "actionleft", "actionright"};
    QTest::newRow("dbf codepage") << "menu_5" << "代码页(编码)选择"
                                  << QStringList{"actionGB18030_GB2312", "actionBig5", "actionShift_JIS",
                                                 "actionIBM437", "actionIBM850", "actionIBM866", "actionWindows1250",
                                                 "actionWindows1251", "actionWindows1252"};
    QTest::newRow("window") << "menuwindow" << "窗口" << QStringList{"actionnewWindow"};
    QTest::newRow("tools") << "menu_3" << "附加工具"
                           << QStringList{"actionscreen", "actionopeninexcel", "actionmtime", "actionOKTools"};
    QTest::newRow("settings") << "menuSetting" << "设置" << QStringList{"actionpreference"};
    QTest::newRow("help") << "menuAbout" << "帮助"
                          << QStringList{"aboutOpen", "actionaboutAuthor", "actionwebsite", "actionmanual",
                                         "actiontipslist", "actionAboutQt"};
}

void TestMainWindowStatusBar::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, actions);
    // Menus are found by object name anywhere under the window, so renaming one in the form fails
    // here.
    auto *m = w->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QStringList names;
    for (QAction *action : m->actions()) {
        // No menu may hold a separator or a checkable action; a separator would otherwise show up
        // as an extra name in the list.
        QVERIFY(!action->isSeparator());
        QVERIFY(!action->isCheckable());
        // Visibility is folded into the name, so one list comparison checks order, names and which
        // entries are hidden.
        names << (action->isVisible() ? QString() : QStringLiteral("-")) + action->objectName();
    }
    QCOMPARE(names, actions);
}

void TestMainWindowStatusBar::menuBarOrderAndShortcuts()
{
    QStringList titles;
    // Each action on the menu bar stands for one menu, and its text is that menu's title, in the
    // order shown.
    for (QAction *action : w->ui->menuBar->actions())
        titles << action->text();
    QCOMPARE(titles, QStringList({"文件", "编辑", "行比对器", "视图", "数据增强校验", "DBF工具箱", "窗口", "附加工具",
                                  "设置", "帮助"}));
    // The primary-key check uses Alt+9; the next line rules out Alt+F9, which the F-key shortcuts
    // of the neighbouring checks might suggest.
    QCOMPARE(w->ui->actionprimaryKeyCheck->shortcut(), QKeySequence(Qt::ALT | Qt::Key_9));
    QVERIFY(w->ui->actionprimaryKeyCheck->shortcut() != QKeySequence(Qt::ALT | Qt::Key_F9));
    QCOMPARE(w->ui->actionedit2->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QCOMPARE(w->ui->actionsss->shortcut(), QKeySequence(Qt::Key_F5));
}

void TestMainWindowStatusBar::menuActions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    // Empty: the tooltip is the text itself.
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("fileOpen") << "fileOpen" << "打开文件" << "Ctrl+O" << "";
    QTest::newRow("actionsss") << "actionsss" << "重新读取文件" << "F5" << "";
    QTest::newRow("actioncloseFile") << "actioncloseFile" << "关闭当前打开的文件" << "Alt+C" << "";
    QTest::newRow("actionSave") << "actionSave" << "文件保存(自动备份原文件)" << "Ctrl+S" << "";
    QTest::newRow("actionSaveAS") << "actionSaveAS" << "文件另存为" << "Ctrl+Alt+S" << "";
    QTest::newRow("actioncreatenewofdfile") << "actioncreatenewofdfile" << "新建OFD/类OFD文件" << "Ctrl+N" << "";
    QTest::newRow("actioncopy") << "actioncopy" << "复制选择的单元格" << "Ctrl+C" << "";
    QTest::newRow("actionedit") << "actionedit" << "编辑选择的单元格(仅支持OFD/类OFD/字段定长文件)" << "Ctrl+E" << "编辑选择的单元格(仅支持OFD/类OFD/字段定长文件)";
    QTest::newRow("actionedit2") << "actionedit2" << "编辑选择的行(仅支持OFD/类OFD/字段定长文件)" << "Ctrl+Shift+E" << "编辑选择的行(仅支持OFD/类OFD/字段定长文件)";
    QTest::newRow("actioneditheaderfooter") << "actioneditheaderfooter" << "编辑/查看文件头文件尾(仅支持OFD/类OFD文件)" << "" << "编辑/查看文件头文件尾(仅支持OFD/类OFD文件)";
    // The tooltip column is compared exactly, so this row's tooltip, which is not identical to its
    // text, must stay as written.
    QTest::newRow("actionimportfromexcel") << "actionimportfromexcel" << "从Excel导入数据(仅支持OFD/类OFD/字段定长文件)" << "" << "从Excel导入数据(仅支持OFD/类OFD/字节定长文件)";
    QTest::newRow("actionsOpenCompare") << "actionsOpenCompare" << "打开比对器视图" << "Ctrl+X" << "";
    QTest::newRow("actionClearCompare") << "actionClearCompare" << "清空比对器数据" << "Ctrl+L" << "";
    QTest::newRow("viewMode") << "viewMode" << "精简视图" << "Ctrl+G" << "";
    QTest::newRow("actionautcolwidth") << "actionautcolwidth" << "对表格内容自适应列宽" << "Alt+W" << "对表格内容自适应列宽";
    QTest::newRow("actiontableSelectionBehaviorMenu") << "actiontableSelectionBehaviorMenu" << "表格高亮按行选择" << "" << "";
    QTest::newRow("actionprefieldcheck") << "actionprefieldcheck" << "定位到上一处必填缺失" << "Alt+F2" << "";
    QTest::newRow("actionnextfieldcheck") << "actionnextfieldcheck" << "定位到下一处必填缺失" << "Alt+F3" << "";
    QTest::newRow("actioninvisibleCharactersCheck1") << "actioninvisibleCharactersCheck1" << "定位到上一处不可见字符(仅零宽空格类)" << "Alt+F5" << "";
    QTest::newRow("actioninvisibleCharactersCheck2") << "actioninvisibleCharactersCheck2" << "定位到下一处不可见字符(仅零宽空格类)" << "Alt+F6" << "";
    QTest::newRow("actionactionasciiCharactersCheck1") << "actionactionasciiCharactersCheck1" << "定位到上一处不可见字符(含空格和制表符等ASCII码)" << "Alt+F7" << "";
    QTest::newRow("actionactionasciiCharactersCheck2") << "actionactionasciiCharactersCheck2" << "定位到下一处不可见字符(含空格和制表符等ASCII码)" << "Alt+F8" << "";
    QTest::newRow("actionprimaryKeyCheck") << "actionprimaryKeyCheck" << "执行当前文件主键冲突检查" << "Alt+9" << "";
    QTest::newRow("actionprimarkKeyCheckExport") << "actionprimarkKeyCheckExport" << "导出当前文件主键冲突检查报告" << "Alt+F10" << "";
    QTest::newRow("actionexpcheckresult") << "actionexpcheckresult" << "导出当前文件字段必填检查报告" << "Alt+F11" << "";
    QTest::newRow("actioncurrentfilechekrule") << "actioncurrentfilechekrule" << "列出当前文件适用的必填检查规则" << "" << "";
    QTest::newRow("action_fieldcheckconfigtools") << "action_fieldcheckconfigtools" << "字段必填/主键规则配置工具" << "" << "";
    QTest::newRow("actionalldata") << "actionalldata" << "显示所有数据" << "" << "";
    QTest::newRow("actionnotdelete") << "actionnotdelete" << "仅显示未删除的数据" << "" << "";
    QTest::newRow("actionjustdelete") << "actionjustdelete" << "仅显示已删除的数据" << "" << "";
    QTest::newRow("actionleftright") << "actionleftright" << "全部修剪(默认)" << "" << "";
    QTest::newRow("actionleft") << "actionleft" << "左边修剪" << "" << "";
    QTest::newRow("actionright") << "actionright" << "右边修剪" << "" << "";
    QTest::newRow("actionGB18030_GB2312") << "actionGB18030_GB2312" << "GB18030/GB2312/GBK" << "" << "";
    QTest::newRow("actionBig5") << "actionBig5" << "Big5" << "" << "";
    QTest::newRow("actionShift_JIS") << "actionShift_JIS" << "Shift-JIS" << "" << "";
    QTest::newRow("actionIBM437") << "actionIBM437" << "IBM437" << "" << "";
    QTest::newRow("actionIBM850") << "actionIBM850" << "IBM850" << "" << "";
    QTest::newRow("actionIBM866") << "actionIBM866" << "IBM866" << "" << "";
    QTest::newRow("actionWindows1250") << "actionWindows1250" << "Windows1250" << "" << "";
    QTest::newRow("actionWindows1251") << "actionWindows1251" << "Windows1251" << "" << "";
    QTest::newRow("actionWindows1252") << "actionWindows1252" << "Windows1252" << "" << "";
    QTest::newRow("actionnewWindow") << "actionnewWindow" << "新窗口" << "" << "";
    QTest::newRow("actionscreen") << "actionscreen" << "对当前窗口进行截图保存" << "Ctrl+Alt+R" << "";
    QTest::newRow("actionopeninexcel") << "actionopeninexcel" << "导出到Excel并打开当前文件" << "Ctrl+Alt+E" << "";
    QTest::newRow("actionmtime") << "actionmtime" << "文件时间戳【修改时间】修改工具" << "" << "";
    // This tooltip is a separate, shorter description than the action's text.
    QTest::newRow("actionOKTools") << "actionOKTools" << "OK文件工具-新建-删除-刷新OK文件" << "" << "一键创建/清除OK文件";
    QTest::newRow("actionpreference") << "actionpreference" << "首选项" << "" << "";
    QTest::newRow("aboutOpen") << "aboutOpen" << "关于程序" << "F1" << "";
    QTest::newRow("actionaboutAuthor") << "actionaboutAuthor" << "关于作者" << "F2" << "";
    QTest::newRow("actionwebsite") << "actionwebsite" << "官方网站" << "" << "";
    QTest::newRow("actionmanual") << "actionmanual" << "使用手册" << "" << "";
    QTest::newRow("actiontipslist") << "actiontipslist" << "查看所有温馨提示" << "" << "";
    QTest::newRow("actionAboutQt") << "actionAboutQt" << "关于QT" << "" << "";
}

void TestMainWindowStatusBar::menuActions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, toolTip);
    // Looked up by object name, so a renamed action fails the QVERIFY instead of crashing.
    auto *action = w->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // PortableText reads "Ctrl+O" the same way on every platform and language; an empty string
    // gives an empty sequence, so those rows require that there be no shortcut.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
    // QAction's tooltip falls back to its text when none is set, which is what an empty toolTip
    // column expects.
    QCOMPARE(action->toolTip(), toolTip.isEmpty() ? text : toolTip);
    // No menu action may be checkable.
    QVERIFY(!action->isCheckable());
}

void TestMainWindowStatusBar::tableContextActions()
{
    // The window's table context-menu actions, paired by index with the texts below.
    const QList<QAction *> actions{w->actionShowRowDetails,        w->actionCopyWithoutTitle,
                                   w->actionCopyWithTitle,         w->actionShowMagnify,
                                   w->actionFieldAnalysis,         w->actionEditCompare,
                                   w->actionEditCompareBatch,      w->actionModifyCell,
                                   w->actionModifyCellBatch,       w->actionDeleteRowData,
                                   w->actionCopyRowData,           w->actionAddRowDataPreviousRow,
                                   w->actionAddRowDataNextRow,     w->actionAddRowDataEndRow,
                                   w->actionAddNewLineRowDataEndRow, w->actionModifyRow,
                                   w->actionShowCharacter,         w->actionForceNumber,
                                   w->actionShowQrcode};
    const QStringList texts{"查看此行记录",
                            "复制",
                            "复制(带字段标题)",
                            "放大镜",
                            "OFD/类OFD/字段定长字段合法分析",
                            "将此行数据加入比对器",
                            "将选择的行批量加入比对器",
                            "编辑光标所在单元格",
                            "批量编辑选中单元格",
                            "从文件中删除光标所在行的整行记录",
                            "复制光标所在整行原始数据",
                            "将剪切板上的数据插入到此行上方",
                            "将剪切板上的数据插入到此行下方",
                            "将剪切板上的数据插入到文件尾",
                            "新增一行数据记录到文件尾",
                            "编辑光标所在的整行数据",
                            "十六进制字符编码透视(乱码分析)",
                            "对选择的列调整数据格式",
                            "使用二维码分享此单元格"};
    // Equal sizes keep texts.at(i) in range for every action.
    QCOMPARE(actions.size(), texts.size());
    for (int i = 0; i < actions.size(); ++i) {
        // A null member fails here, with the expected text naming which one, before text() would
        // dereference it.
        QVERIFY2(actions.at(i), qPrintable(texts.at(i)));
        QCOMPARE(actions.at(i)->text(), texts.at(i));
        // Each action belongs to the window, while the menu itself belongs to the table.
        QCOMPARE(actions.at(i)->parent(), static_cast<QObject *>(w));
    }
    QCOMPARE(w->tableContextMenu->parent(), static_cast<QObject *>(w->tableWidget));
}

void TestMainWindowStatusBar::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    // An empty text column is not checked for line edits; only buttons and labels have their text
    // compared.
    QTest::newRow("path box") << "currentOpenFilePathLineText" << ""
                              << "复制文件路径到这里,按下回车即可加载文件!!!";
    QTest::newRow("open") << "pushButtonOpenFile" << "打开文件" << "";
    QTest::newRow("sender code") << "labelSendCode" << "发送方代码:" << "";
    QTest::newRow("sender info") << "labelSendInfo" << "发送方信息:" << "";
    QTest::newRow("receiver code") << "labelRecCode" << "接收方代码:" << "";
    QTest::newRow("receiver info") << "labeTRecInfo" << "接收方信息:" << "";
    QTest::newRow("layout") << "labelUseIni" << "使用的配置:" << "";
    QTest::newRow("file type") << "labelFileType" << "文件类型:" << "";
    QTest::newRow("description") << "labelFileDescribe" << "文件描述:" << "";
    QTest::newRow("date") << "labelFileTransferDate" << "传递日期:" << "";
    QTest::newRow("check") << "pushButtonOpenFile_2" << "文件检查" << "";
    QTest::newRow("search box") << "lineTextText" << ""
                                << "输入你要搜索的内容,数值类搜索请不要输入千位分隔符~~";
    QTest::newRow("search up") << "pushButtonPreSearch" << "向上搜索"
                               << "<html><head/><body><p>从你当前光标所在单元格开始向上全文件搜索文件内容...</p></body></html>";
    QTest::newRow("search down") << "pushButtonNextSearch" << "向下搜索"
                                 << "<html><head/><body><p>从你当前光标所在单元格开始向下全文件搜索文件内容...</p></body></html>";
    QTest::newRow("column box") << "lineTextText_2" << "" << "这里输入字段的中文或者英文名都可以跳转";
    QTest::newRow("column left") << "pushButtonColumnJump" << "列左搜索" << "";
    QTest::newRow("column right") << "pushButtonColumnJump_2" << "列右搜索" << "";
    QTest::newRow("row jump") << "pushButtonRowJump" << "行跳转"
                              << "此功能为快速行跳转功能,将垂直进度条滚动到输入的行";
    QTest::newRow("source row jump") << "pushButtonRowJump2" << "源文件行跳转" << "";
    QTest::newRow("export") << "pushButtonExport" << "数据导出"
                            << "<html><head/><body><p>可以将数据导出到excel文件进行排序、筛选、统计分析...</p></body></html>";
    QTest::newRow("first page") << "pushButtonPageFirst" << "首页" << "";
    QTest::newRow("previous page") << "pushButtonPagePrevious" << "上一页" << "";
    QTest::newRow("page box") << "pageText" << ""
                              << "当前所在页,可以输入页码后点击“跳转”按钮前往输入的页";
    QTest::newRow("next page") << "pushButtonPageNext" << "下一页" << "";
    QTest::newRow("last page") << "pushButtonPageLast" << "末页" << "";
    QTest::newRow("go") << "pushButtonGo" << "跳转" << "跳转到输入的页";
}

void TestMainWindowStatusBar::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    // Found by object name anywhere under the window; each name is used exactly as the form gives
    // it.
    auto *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Line edits match neither cast, so their row's text column is skipped.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    // An empty tooltip column means the tooltip is not checked, unlike menuActions, where an empty
    // column means it equals the text.
    if (!toolTip.isEmpty())
        QCOMPARE(widget->toolTip(), toolTip);
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestMainWindowStatusBar)
#include "tst_gui_mainwindow_statusbar.moc"
