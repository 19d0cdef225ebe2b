// The rule list window and the required-field report through the main window:
// a CSV file read with a layout carrying two rules, the refusals of both
// commands, the options dialog and the written report.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "checks/dialogchoosefieldcheckexportreport.h"
#include "checks/dialogshowfieldchecklist.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/fulldisk.h"
#include "support/launcherdouble.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// Root of this suite's fixtures. init loads the window's configuration from its config subfolder,
// which must hold the CSV layout with the two rules that openFixture's data is read with, because
// the data file itself carries none.
const QString FixtureDir = QStringLiteral(TAV_FIXTURES_DIR "/reports");

// Row 1 misses 名称 under both rules, row 2 misses 代码, row 3 misses 备注 under the
// second rule, row 4 is complete.
const QByteArray kData = "代码,类型,名称,备注\r\n"
                         "A1,<X>,,m\r\n"
                         ",N,n,m\r\n"
                         "A3,<X>,n,\r\n"
                         "A4,N,n,\r\n";

// A condition on the all-records field index, so a rule holding it applies to every record
// whatever that record's values are.
CheckCondition all()
{
    CheckCondition c;
    c.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
    return c;
}

// One rule whose single group holds only the all-records condition and which requires the one
// field index given. reportRefusals passes 0; ruleListRefusals passes 5 to name a column past a
// two-field layout.
fieldcheckitem allRecordsRule(int requiredField)
{
    fieldcheckitem rule;
    rule.setCheckConditions({{all()}});
    rule.setRequiredFields({requiredField});
    return rule;
}
} // namespace

// Each slot gets a window freshly built by init. Save dialogs are answered from answerPath and
// logged in captions, and requests to open a file go to the launcher double.
class TestGuiReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ruleListRefusals_data();
    void ruleListRefusals();
    void ruleListWindow();
    void wholeTableScreenshot();
    void reportRefusals_data();
    void reportRefusals();
    void optionsDialog();
    void report_data();
    void report();
    void reportEndsWithoutReport_data();
    void reportEndsWithoutReport();
    void closingTheWindowMarksTheReportUnfinished_data();
    void closingTheWindowMarksTheReportUnfinished();

private:
    // Writes kData as a CSV file in the fixture's data folder and opens it. The four data rows are
    // counted without the header line.
    void openFixture();
    // Opens a file of that kind (-1: none) whose layout carries the rules.
    void openKind(int fileType, bool records, const QList<fieldcheckitem> &rules);
    QString statusText() const { return window->statusLabelMessage->text(); }
    // Presses "导出" in the options dialog the report command opened.
    void exportWith(int type, bool openAfterwards);

    // Owns the window under test. init rebuilds it and cleanup resets it, so window is only valid
    // between the two.
    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    // Records each URL the window asks to open; succeed decides whether that request reports
    // success.
    LauncherDouble launcher;
    // The path the save dialog returns. When it is empty the handler returns an empty list, which
    // the window treats as a cancelled dialog.
    QString answerPath;
    QStringList captions;
};

void TestGuiReports::init()
{
    WindowFixture::Options options;
    options.configFrom = FixtureDir + "/config";
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    launcher.urls.clear();
    launcher.succeed = true;
    DesktopLauncher::setInstance(&launcher);
    captions.clear();
    answerPath.clear();
    // Replaces every file dialog: the caption is logged, and answerPath, if set, is the single
    // chosen path.
    ModalRunner::setFileHandler([this](const QString &caption) {
        captions << caption;
        return answerPath.isEmpty() ? QStringList() : QStringList{answerPath};
    });
}

void TestGuiReports::cleanup()
{
    fixture.reset();
    window = nullptr;
    DesktopLauncher::setInstance(nullptr);
}

void TestGuiReports::openFixture()
{
    window->initFile(fixture->writeDataFile("REQ_20240105.csv", kData), false, false, false);
    // 2 is the CSV kind, the same code openKind uses for its CSV case.
    QCOMPARE(window->currentOpenFileType, 2);
    QCOMPARE(window->fileContentList.size(), 4);
}

// Kinds follow the switch: 0 index, 1 OFD, 2 CSV, 3 fixed-length, 4 DBF. Any other value opens
// nothing and expects the window to report that same value as its current kind, as -1 does.
void TestGuiReports::openKind(int fileType, bool records, const QList<fieldcheckitem> &rules)
{
    const QList<TestLayouts::Field> two{{"C", 1, 0, "A", "甲"}, {"C", 1, 0, "B", "乙"}};
    // records gives either one record line "x" or none, which lets the refusal tests reach the
    // no-records messages.
    const QList<QByteArray> lines = records ? QList<QByteArray>{"x"} : QList<QByteArray>{};
    switch (fileType) {
    case 0:
        // Rules are not passed for this kind, nor for DBF.
        fixture->openIndex({}, {QStringLiteral("OFD_1.TXT")});
        break;
    case 1:
        fixture->openOfd(TestLayouts::ofd(two, rules), lines);
        break;
    case 2: {
        CsvFileDefinition layout = TestLayouts::csv({}, rules);
        // The CSV layout gets two fields to match the two header names passed next.
        layout.setFieldCount(2);
        fixture->openCsv(layout, {QStringLiteral("甲"), QStringLiteral("乙")}, lines);
        break;
    }
    case 3:
        fixture->openFixed(TestLayouts::fixed(two, 0, QStringLiteral("GB18030"), rules), lines);
        break;
    case 4:
        // Any dialog raised while opening the DBF file is answered with 0 without being shown.
        ModalRunner::setDialogHandler([](QDialog *) { return 0; });
        fixture->openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/nocp.dbf"));
        break;
    default:
        break;
    }
    // Confirms the open reached the wanted kind before the command is tried; for -1 this checks
    // that nothing is open.
    QCOMPARE(window->currentOpenFileType, fileType);
}

void TestGuiReports::ruleListRefusals_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("message");

    // "之前" is the status text set before the command runs, so expecting it means the command
    // refused without writing a message.
    QTest::newRow("no file") << -1 << "之前";
    QTest::newRow("index file") << 0 << "不支持索引文件使用此功能...";
    QTest::newRow("DBF table") << 4 << "此功能暂不支持dbf文件...";
    // The CSV opens with allRecordsRule(5) only, which names a column past its two fields, so no
    // rule is left to list.
    QTest::newRow("layout without listable rules") << 2 << "当前使用的解析规则下没有必填较验规则...";
}

void TestGuiReports::ruleListRefusals()
{
    QFETCH(int, fileType);
    MainWindow &w = *window;
    // A rule naming a column beyond the layout cannot be listed.
    openKind(fileType, true, {allRecordsRule(5)});
    w.statusBar_disPlayMessage(QStringLiteral("之前"));
    w.ui->actioncurrentfilechekrule->trigger();
    QTEST(statusText(), "message");
    // A refused command creates no list window at all, not even a hidden one.
    QVERIFY(w.findChildren<DialogShowFieldCheckList *>().isEmpty());
}

void TestGuiReports::ruleListWindow()
{
    openFixture();
    MainWindow &w = *window;
    w.ui->actioncurrentfilechekrule->trigger();
    // No control character at the end (the status bar would show it as a box).
    QCOMPARE(statusText(), QStringLiteral("加载2个必填检查规则"));
    const QList<DialogShowFieldCheckList *> dialogs = w.findChildren<DialogShowFieldCheckList *>();
    QCOMPARE(dialogs.size(), 1);
    DialogShowFieldCheckList *dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    // The list is modeless and deletes itself on close; the end of this test depends on that
    // deletion.
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("字段必填检查列表"));

    QTableWidget *table = dialog->table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("条件描述"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("必填字段"));
    QVERIFY(table->editTriggers() == QAbstractItemView::NoEditTriggers);

    // Copy of the whole block: tabs between cells, CR LF between rows, no end.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    dialog->copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("本文件中所有记录\t代码,名称\r\n类型=<X>\t名称,备注"));
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    dialog->copyToClipboard();
    // A single selected cell is copied as its bare text, with no tab or line end.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("名称,备注"));

    // Every use opens a further window; closing deletes it.
    w.ui->actioncurrentfilechekrule->trigger();
    QCOMPARE(w.findChildren<DialogShowFieldCheckList *>().size(), 2);
    dialog->close();
    // Deletion on close goes through deleteLater, so the posted delete events are flushed before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.findChildren<DialogShowFieldCheckList *>().size(), 1);
}

void TestGuiReports::wholeTableScreenshot()
{
    QList<QStringList> rules;
    // Eighty rows make the table taller than its visible area, which is checked just below.
    for (int i = 0; i < 80; ++i)
        rules << QStringList{QStringLiteral("条件%1").arg(i), QStringLiteral("字段%1").arg(i)};
    DialogShowFieldCheckList dialog(&rules, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.table();
    const QSize before = table->size();

    int rowsHeight = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        rowsHeight += table->rowHeight(r);
    // Guards the test itself: if all rows fit, the whole and visible pictures could not differ.
    QVERIFY(rowsHeight > before.height());

    // Mode 2 renders every row and column, so the picture covers at least the row heights plus the
    // header. Afterwards the table must be back at its shown size and scroll policy.
    const QPixmap whole = dialog.tablePixmap(2);
    QVERIFY(whole.height() >= rowsHeight + table->horizontalHeader()->height());
    QVERIFY(whole.width() >= table->columnWidth(0) + table->columnWidth(1) + table->verticalHeader()->width());
    QCOMPARE(table->size(), before);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // Mode 1 renders only what is on screen, at the table's own size.
    const QPixmap visible = dialog.tablePixmap(1);
    QCOMPARE(visible.size(), before);

    // The clipboard picture is the whole table, compared by size with mode 2's result.
    dialog.saveScreen2ToClipboard2();
    QCOMPARE(QApplication::clipboard()->pixmap().size(), whole.size());
}

void TestGuiReports::reportRefusals_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("message");

    // Busy is checked first: this row opens a CSV with records and rules, so only taskRunning can
    // refuse it, with taskRunningMessage as the status.
    QTest::newRow("busy") << 2 << true << true << true << "忙";
    QTest::newRow("no file") << -1 << true << true << false << "之前";
    QTest::newRow("index file") << 0 << true << true << false << "不支持索引文件使用此功能...";
    QTest::newRow("OFD without records") << 1 << false << true << false << "打开的OFD文件没有数据记录...";
    // This row also lacks rules yet gets the no-records message, so records are checked before
    // rules.
    QTest::newRow("CSV without records") << 2 << false << false << false << "打开的CSV文件没有数据记录...";
    QTest::newRow("FIXED without records") << 3 << false << true << false << "打开的字段定长文件没有数据记录...";
    QTest::newRow("OFD without rules") << 1 << true << false << false << "没有适用于本文件的必填校验规则...";
    QTest::newRow("CSV without rules") << 2 << true << false << false << "没有适用于本文件的必填校验规则...";
    QTest::newRow("FIXED without rules") << 3 << true << false << false << "没有适用于本文件的必填校验规则...";
    // The report refuses DBF with its own wording, unlike the rule list's DBF message.
    QTest::newRow("DBF table") << 4 << true << true << false << "不支持DBF文件使用此功能...";
}

void TestGuiReports::reportRefusals()
{
    QFETCH(int, fileType);
    QFETCH(bool, records);
    QFETCH(bool, rules);
    QFETCH(bool, busy);
    MainWindow &w = *window;
    openKind(fileType, records, rules ? QList<fieldcheckitem>{allRecordsRule(0)} : QList<fieldcheckitem>{});
    // The busy flag is set directly; its message is what the busy row expects to see.
    w.taskRunning = busy;
    w.taskRunningMessage = QStringLiteral("忙");
    w.statusBar_disPlayMessage(QStringLiteral("之前"));
    w.ui->actionexpcheckresult->trigger();
    QTEST(statusText(), "message");
    QVERIFY(w.findChildren<DialogChooseFieldCheckExportReport *>().isEmpty());
    // Cleared so the flag set for the busy row does not reach cleanup.
    w.taskRunning = false;
}

void TestGuiReports::optionsDialog()
{
    openFixture();
    MainWindow &w = *window;
    w.ui->actionexpcheckresult->trigger();
    auto *dialog = w.findChild<DialogChooseFieldCheckExportReport *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择报告导出方案"));
    QCOMPARE(dialog->size(), QSize(400, 200));
    // Index 0 is the HTML report and index 1 the text report, as report_data shows by the file
    // each one writes.
    QCOMPARE(dialog->form()->comboBox->currentIndex(), 0);
    QCOMPARE(dialog->form()->comboBox->itemText(1), QStringLiteral("TXT报告(*.txt)"));
    QVERIFY(!dialog->form()->checkBox->isChecked());

    // Closing it any other way starts nothing.
    QSignalSpy spy(dialog, &DialogChooseFieldCheckExportReport::sendFieldExportConfig);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(spy.count(), 0);
    QVERIFY(w.findChildren<DialogChooseFieldCheckExportReport *>().isEmpty());
    QVERIFY(captions.isEmpty());
    QVERIFY(!w.taskRunning);
}

// Runs the whole export: trigger the command, choose the type and the open-afterwards box, then
// press the export button. Callers read the written file right after, so the export has finished
// once the click and the posted deletes are done.
void TestGuiReports::exportWith(int type, bool openAfterwards)
{
    window->ui->actionexpcheckresult->trigger();
    auto *dialog = window->findChild<DialogChooseFieldCheckExportReport *>();
    QVERIFY(dialog);
    dialog->form()->comboBox->setCurrentIndex(type);
    dialog->form()->checkBox->setChecked(openAfterwards);
    dialog->form()->pushButton3->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window->findChildren<DialogChooseFieldCheckExportReport *>().isEmpty());
}

void TestGuiReports::report_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("openAfterwards");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("rows");

    // The text report is a tab-separated header, then one line per failing record: result number,
    // data row, hit column, messages. The hit column is 0-based in the CSV header, so 名称 is 2, 代码
    // 0 and 备注 3. Data row 1 fails both rules on the same field, so its two messages share one
    // line joined by ';'. Complete row 4 gives no line.
    QTest::newRow("text, opened") << 1 << true << "r.txt"
                                  << QByteArray("结果编号\t数据行号\t命中列号\t校验结果\r\n"
                                                "1\t1\t2\t本文件中,名称是必填字段;类型=<X>时,名称是必填字段\r\n"
                                                "2\t2\t0\t本文件中,代码是必填字段\r\n"
                                                "3\t3\t3\t类型=<X>时,备注是必填字段\r\n");
    // Only the HTML tail is compared: the same three results as table rows, numeric cells marked
    // class "number", and '<' and '>' escaped, as in 类型=&lt;X&gt;.
    QTest::newRow("html") << 0 << false << "r.html"
                          << QByteArray("<tr><td class=\"number\">1</td><td class=\"number\">1</td>"
                                        "<td class=\"number\">2</td><td>本文件中,名称是必填字段;"
                                        "类型=&lt;X&gt;时,名称是必填字段</td></tr>\r\n"
                                        "<tr><td class=\"number\">2</td><td class=\"number\">2</td>"
                                        "<td class=\"number\">0</td><td>本文件中,代码是必填字段</td></tr>\r\n"
                                        "<tr><td class=\"number\">3</td><td class=\"number\">3</td>"
                                        "<td class=\"number\">3</td><td>类型=&lt;X&gt;时,备注是必填字段</td></tr>\r\n"
                                        "</table>\r\n</body>\r\n</html>");
}

void TestGuiReports::report()
{
    QFETCH(int, type);
    QFETCH(bool, openAfterwards);
    QFETCH(QString, written);
    QFETCH(QByteArray, rows);
    openFixture();
    MainWindow &w = *window;
    // An earlier report of the same name is replaced.
    const QString path = fixture->dataPath(written);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The export must overwrite this file rather than refuse or append to it, which the exact
        // comparison below checks.
        old.write("old report, much longer than nothing at all");
    }
    // The answer has no extension; the report type adds it, so "r" becomes the "written" name
    // r.txt or r.html.
    answerPath = fixture->dataPath("r");
    exportWith(type, openAfterwards);

    QCOMPARE(captions, QStringList{QStringLiteral("选择数据导出保存路径")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (type == 1)
        QCOMPARE(content, rows);
    else {
        QVERIFY(content.startsWith("<!DOCTYPE html>\r\n"));
        // The HTML title is the data file's name without its extension, plus a fixed suffix.
        QVERIFY(content.contains("<title>REQ_20240105_字段必填检查报告</title>"));
        QVERIFY2(content.endsWith(rows), content.constData());
    }
    QCOMPARE(statusText(), QStringLiteral("报告成功导出到%1").arg(path));
    // The launcher sees the report's file URL only when opening afterwards was ticked.
    QCOMPARE(launcher.urls, openAfterwards ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
    // A finished export clears both running flags and any override cursor it set.
    QVERIFY(!w.taskRunning);
    QVERIFY(!w.exportRunning);
    QVERIFY(!QApplication::overrideCursor());
}

void TestGuiReports::reportEndsWithoutReport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("launcherWorks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reportWritten");

    QTest::newRow("save dialog cancelled") << "" << true << "取消导出..." << false;
    // No "missing" folder exists under the data folder, so the report cannot be created there.
    QTest::newRow("folder missing") << "missing/r" << true << "报告导出失败,请重试(所在文件夹不存在)" << false;
    // The launcher fails only after the report exists, so the file is written and the status tells
    // of the failed open.
    QTest::newRow("report cannot be opened") << "r" << false << "文件打开失败,请尝试手工打开~~~" << true;
    // The file-size limit fails a write as a full disk does; the cause is said.
    QTest::newRow("file too large") << "too large/r" << true << "报告导出失败,请重试(文件超过系统允许的大小)" << false;
}

void TestGuiReports::reportEndsWithoutReport()
{
    QFETCH(QString, answer);
    QFETCH(bool, launcherWorks);
    QFETCH(bool, reportWritten);
    openFixture();
    MainWindow &w = *window;
    // "too large/" is a row marker, not a folder. It is stripped, so the report goes to "r" with
    // the size limit in force.
    const bool tooLarge = answer.startsWith("too large/");
    if (tooLarge) {
        answer = answer.mid(answer.indexOf('/') + 1);
    }
    // An empty answer stays empty, so the save dialog counts as cancelled rather than naming the
    // data folder itself.
    answerPath = answer.isEmpty() ? QString() : fixture->dataPath(answer);
    launcher.succeed = launcherWorks;
    if (tooLarge) {
        // The limit exists only for this scope, so it covers the export and nothing after it.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        exportWith(1, true);
    } else {
        exportWith(1, true);
    }
    QTEST(statusText(), "message");
    // The extension is added as the export adds it; for the cancelled row this checks that a bare
    // ".txt" does not exist.
    QCOMPARE(QFile::exists(fixture->dataPath(answer + ".txt")), reportWritten);
    QVERIFY(!w.taskRunning);
    QVERIFY(!w.exportRunning);
    QVERIFY(!QApplication::overrideCursor());
    // The window answers commands again.
    w.statusBar_disPlayMessage(QString());
    QVERIFY(!w.updateOrBlcokCheck());
}

void TestGuiReports::closingTheWindowMarksTheReportUnfinished_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("end");

    // Row 1 of 4 was checked before the stop. The notice closes the text report, and in HTML it is
    // wrapped in <p> after the table.
    const QByteArray notice = "报告未完成:检查完第1行后任务被终止(共4行),之后的数据行没有检查";
    QTest::newRow("text") << 1 << "r.txt"
                          << QByteArray("结果编号\t数据行号\t命中列号\t校验结果\r\n"
                                        "1\t1\t2\t本文件中,名称是必填字段;类型=<X>时,名称是必填字段\r\n")
                                 + notice + "\r\n";
    QTest::newRow("html") << 0 << "r.html"
                          << QByteArray("类型=&lt;X&gt;时,名称是必填字段</td></tr>\r\n</table>\r\n<p>") + notice
                                 + "</p>\r\n</body>\r\n</html>";
}

void TestGuiReports::closingTheWindowMarksTheReportUnfinished()
{
    QFETCH(int, type);
    QFETCH(QString, written);
    QFETCH(QByteArray, end);
    openFixture();
    MainWindow &w = *window;
    // A complete report of the same name from an earlier run.
    const QString path = fixture->dataPath(written);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier complete report");
    }
    answerPath = fixture->dataPath("r");
    // The window is closed while the first record is checked.
    QTimer::singleShot(0, window, [this] { window->forceStopTask = true; });
    exportWith(type, false);
    w.forceStopTask = false;

    // What was checked is kept, and its last line says where the report stopped.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(content.endsWith(end), content.right(300).constData());
    // Row 2's result, data row 2 with hit column 0, must be absent, since checking stopped before
    // it.
    QVERIFY(!content.contains("\t2\t0\t") && !content.contains("代码是必填字段"));
    // openAfterwards was false, so nothing may be opened, whether the report is finished or not.
    QVERIFY(launcher.urls.isEmpty());
}

QTEST_MAIN(TestGuiReports)
#include "tst_gui_reports.moc"
