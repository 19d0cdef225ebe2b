/*
 * Builds a fresh MainWindow for each test, with the configuration path pointed at a temporary dir
 * and the file-load timer stopped. The tests check the status bar's three labels, the message
 * label's context menu, and the jump to the first invalid number. The menu rows look menus up by
 * object name and compare the object names of their actions in order, since the window's commands
 * are wired by those names. The last test fixes the menu bar's order and a few shortcuts.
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
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "model/utils.h"

// The status bar's labels and menu, and the form's menus on which the
// by-name wiring of the commands rests.
class TestMainWindowStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rowsCount_data();
    void rowsCount();
    void rowsAndCol_data();
    void rowsAndCol();
    void messageIsPlainTextAndTooltip();
    void clearDisplayInfo();
    void messageMenuOffersJumpOnlyAfterStatistics();
    void gotoFirstNotNumber();
    void menus_data();
    void menus();
    void menuBarOrderAndShortcuts();

private:
    // Lives for the whole run; initTestCase routes the configuration path into it and
    // cleanupTestCase clears the override.
    QTemporaryDir configDir;
    std::unique_ptr<MainWindow> w;
};

void TestMainWindowStatusBar::initTestCase()
{
    // Set before any window is built, so every window made in init already sees the override.
    Utils::setConfigPathOverride(configDir.path() + QLatin1Char('/'));
}

void TestMainWindowStatusBar::cleanupTestCase()
{
    Utils::setConfigPathOverride(QString());
}

void TestMainWindowStatusBar::init()
{
    // A writable argv holding only the program name, so the window gets no arguments beyond it.
    char program[] = "tavrello";
    char *argv[] = {program};
    w = std::make_unique<MainWindow>(1, argv);
    // Stopped right away so no timed load runs during the test.
    w->loadFileTimer->stop();
}

void TestMainWindowStatusBar::cleanup()
{
    w.reset();
}

void TestMainWindowStatusBar::rowsCount_data()
{
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");
    // Pages are rows divided by pageRowSize, rounded up: 100000 gives 1, 100001 gives 2 and 0
    // gives 0.
    QTest::newRow("empty") << 100000 << 0 << QString() << "记录数:0行,共计0页";
    QTest::newRow("exactly one page") << 100000 << 100000 << QString() << "记录数:100000行,共计1页";
    QTest::newRow("one more") << 100000 << 100001 << QString() << "记录数:100001行,共计2页";
    // 2147483647 / 2000000 is 1073 with a remainder, so 1074 pages; the count must hold at the top
    // of the int range.
    QTest::newRow("near int max") << 2000000 << 2147483647 << QString() << "记录数:2147483647行,共计1074页";
    // A given extra string is appended after a hyphen.
    QTest::newRow("with encoding") << 100000 << 3 << "GB18030" << "记录数:3行,共计1页-GB18030";
}

void TestMainWindowStatusBar::rowsCount()
{
    QFETCH(int, pageRowSize);
    QFETCH(int, rows);
    QFETCH(QString, extra);
    QFETCH(QString, text);
    w->pageRowSize = pageRowSize;
    // A null extra calls the one-argument form, so the default argument is tested too.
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
    // Length −1 shows the line only, 0 adds the column, and a positive length adds the length as
    // well.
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
    // Text that looks like HTML, as a file name might.
    const QString fromFile = QStringLiteral("文件<b>A&amp;B</b>.TXT 读取失败");
    w->statusBar_disPlayMessage(fromFile);
    QCOMPARE(w->statusLabelMessage->text(), fromFile);
    // Plain text format keeps the markup visible as characters.
    QCOMPARE(w->statusLabelMessage->textFormat(), Qt::PlainText);
    // The tooltip shows the same characters, not rendered markup.
    QVERIFY(w->statusLabelMessage->toolTip().contains(QStringLiteral("&lt;b&gt;")));

    w->statusBar_disPlayMessage(QStringLiteral("普通消息"));
    QCOMPARE(w->statusLabelMessage->toolTip(), QStringLiteral("普通消息"));
    // copyMessage puts the label's plain text on the clipboard.
    w->copyMessage();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("普通消息"));
}

void TestMainWindowStatusBar::clearDisplayInfo()
{
    // Fills every header field and label so the clear has something to undo.
    for (QLineEdit *edit : {w->ui->lineEditSendCode, w->ui->lineEditRecCode, w->ui->lineEditFileTransferDate,
                            w->ui->lineEditFileType, w->ui->lineEditSenfInfo, w->ui->lineEditRecInfo,
                            w->ui->lineEditFileDescribe, w->ui->lineEditUseIni})
        edit->setText(QStringLiteral("x"));
    w->ui->lineEditUseIni->setToolTip(QStringLiteral("tip"));
    w->pageRowSize = 10;
    w->statusBar_display_rowsCount(25);
    w->statusBar_display_rowsAndCol(1, 2, 3);
    w->statusBar_disPlayMessage(QStringLiteral("消息"));

    w->clear_Display_Info();
    for (QLineEdit *edit : {w->ui->lineEditSendCode, w->ui->lineEditRecCode, w->ui->lineEditFileTransferDate,
                            w->ui->lineEditFileType, w->ui->lineEditSenfInfo, w->ui->lineEditRecInfo,
                            w->ui->lineEditFileDescribe, w->ui->lineEditUseIni})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(w->ui->lineEditUseIni->toolTip().isEmpty());
    // The cleared row-count text differs from what statusBar_display_rowsCount(0) gives, which has
    // the row unit after the count.
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:0,共计0页"));
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("文件内0行0列"));
    QVERIFY(w->statusLabelMessage->text().isEmpty());
}

void TestMainWindowStatusBar::messageMenuOffersJumpOnlyAfterStatistics()
{
    // Collects the menu's entries while it is open: the zero-delay timer fires inside the event
    // loop that the context-menu call runs, reads the actions and closes the menu, and then the
    // call returns.
    auto offered = [this]() {
        QStringList texts;
        // Captures the list by reference, so it must run before offered returns.
        QTimer::singleShot(0, [this, &texts]() {
            for (QAction *action : w->messageContextMenu->actions())
                texts << action->text();
            w->messageContextMenu->close();
        });
        w->showMessage_customContextMenuRequested(QPoint());
        return texts;
    };
    QCOMPARE(offered(), QStringList{QStringLiteral("复制到剪切板")});
    // A known first invalid row adds the jump entry after the copy entry.
    w->firstNotNumberRow = 7;
    QCOMPARE(offered(), QStringList({QStringLiteral("复制到剪切板"), QStringLiteral("跳转到第1个非法数值的位置")}));
}

void TestMainWindowStatusBar::gotoFirstNotNumber()
{
    // Five rows in pages of three: page 2 holds records 4 to 6.
    w->tableWidget->setRowCount(5);
    w->tableWidget->setColumnCount(4);
    w->pageRowSize = 3;
    w->currentPage = 2;
    w->currentTableColumn = 2;
    // Record 5 is the second row of page 2.
    w->firstNotNumberRow = 5;
    // The row index is 5 − 1 − (2 − 1) × 3 = 1; the column comes from currentTableColumn.
    w->gotoFirstNotNumber();
    QCOMPARE(w->tableWidget->currentRow(), 1);
    QCOMPARE(w->tableWidget->currentColumn(), 2);

    // A record that is not on the table moves nothing.
    w->firstNotNumberRow = 100;
    w->gotoFirstNotNumber();
    // The selection stays where the previous jump put it.
    QCOMPARE(w->tableWidget->currentRow(), 1);
}

void TestMainWindowStatusBar::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("actions");

    // Each row lists the action names in menu order, the names the commands are wired by.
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
    // The three entries of the DBF menu have empty object names; its submenus are checked in their
    // own rows below.
    QTest::newRow("dbf") << "menudbftools" << "DBF工具箱" << QStringList{"", "", ""};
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
    // Looked up by object name anywhere below the window.
    auto *m = w->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QStringList names;
    for (QAction *action : m->actions()) {
        // No menu may hold a separator or a checkable action.
        QVERIFY(!action->isSeparator());
        QVERIFY(!action->isCheckable());
        names << action->objectName();
    }
    QCOMPARE(names, actions);
}

void TestMainWindowStatusBar::menuBarOrderAndShortcuts()
{
    QStringList titles;
    for (QAction *action : w->ui->menuBar->actions())
        titles << action->text();
    // Top-level menus by their titles, in menu bar order.
    QCOMPARE(titles, QStringList({"文件", "编辑", "行比对器", "视图", "数据增强校验", "DBF工具箱", "窗口", "附加工具",
                                  "设置", "帮助"}));
    // Alt+9, and explicitly not Alt with the function key F9.
    QCOMPARE(w->ui->actionprimaryKeyCheck->shortcut(), QKeySequence(Qt::ALT | Qt::Key_9));
    QVERIFY(w->ui->actionprimaryKeyCheck->shortcut() != QKeySequence(Qt::ALT | Qt::Key_F9));
    QCOMPARE(w->ui->actionedit2->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QCOMPARE(w->ui->actionsss->shortcut(), QKeySequence(Qt::Key_F5));
}

QTEST_MAIN(TestMainWindowStatusBar)
#include "tst_mainwindow_statusbar.moc"
