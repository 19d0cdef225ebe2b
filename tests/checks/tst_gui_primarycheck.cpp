// The primary-key check through the main window: the two commands and their
// refusals, the conflicts of each file kind, the busy state and the stop with
// Escape, the report, the result window and the main window's answers to it,
// and a generated file with planted duplicates.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include "checks/dialogchoosefieldcheckexportreport.h"
#include "checks/dialogshowprimarycheck.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/fulldisk.h"
#include "support/launcherdouble.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowtablecompareview.h"

namespace
{
// Code C(6), branch C(4), memo C(8): 18 bytes a record; the key is code and branch.
const QList<TestLayouts::Field> kFields{
    {"C", 6, 0, "CODE", "代码"}, {"C", 4, 0, "BRANCH", "网点"}, {"C", 8, 0, "MEMO", "备注"}};

// Builds one 18-byte record: each value is padded with spaces to its field width and cut to it if
// longer, so record("1", "A") gives "1" plus five spaces, "A" plus three spaces, then "m" plus
// seven spaces.
QByteArray record(const QByteArray &code, const QByteArray &branch, const QByteArray &memo = "m")
{
    return code.leftJustified(6, ' ', true) + branch.leftJustified(4, ' ', true) + memo.leftJustified(8, ' ', true);
}

// n records with keys of their own, then `copies` records i repeating the key of `of`.
QList<QByteArray> records(int n, const QList<QPair<int, int>> &copies = {})
{
    // Record i gets code i and branch "B" plus i mod 7, so every key is unique until copies
    // overwrite records. For example, records(20, {{9, 4}, {17, 4}}) gives records 9 and 17 the
    // key "4-B4" of record 4.
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out << record(QByteArray::number(i), "B" + QByteArray::number(i % 7));
    // A copy replaces the record at copy.first instead of appending, so the count stays n. The
    // memo "copy" marks the copied record for the compare view test.
    for (const auto &copy : copies)
        out[copy.first] = record(QByteArray::number(copy.second), "B" + QByteArray::number(copy.second % 7), "copy");
    return out;
}

// One expected conflict as the result table shows it: 1-based record numbers. operator== lets
// QCOMPARE compare whole Rows lists.
struct Row
{
    QString key;
    int row;
    int conflictRow;
    bool operator==(const Row &o) const { return key == o.key && row == o.row && conflictRow == o.conflictRow; }
};
using Rows = QList<Row>;

// primaryItem rows are 0-based, as the +1 here and the table texts in windowSearch show. They are
// shifted to the 1-based numbers the table and the status messages use.
Rows rowsOf(const QList<primaryItem> &items)
{
    Rows out;
    for (const primaryItem &item : items)
        out << Row{item.key, item.row + 1, item.conflictRow + 1};
    return out;
}

// Lets deferred deletes run (a window closed with delete-on-close goes then).
void flushDeletes()
{
    // Processes objects queued with deleteLater without running an event loop, so a QPointer to a
    // closed window reads null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Registers both types with the meta-type system, which QTest::addColumn and QFETCH need for data
// columns of these types.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace QTest
{
// Lets a failing QCOMPARE of Rows print each row as (key,row,conflictRow). QTest frees the
// returned buffer, so it is copied with qstrdup.
template <>
char *toString(const Rows &rows)
{
    QStringList parts;
    for (const Row &r : rows)
        parts << QStringLiteral("(%1,%2,%3)").arg(r.key).arg(r.row).arg(r.conflictRow);
    return qstrdup(parts.join(' ').toUtf8().constData());
}
} // namespace QTest

// Qt Test runs each private slot as a test, calling init before it and cleanup after it, so every
// test starts with a freshly built window.
class TestGuiPrimaryCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void conflictsOfEachKind_data();
    void conflictsOfEachKind();
    void showModeWindowLifecycle();
    void tooManyConflictsForTheWindow();
    void busyWhileCheckingAndEscapeStops();
    void report_data();
    void report();
    void reportEndsWithoutReport_data();
    void reportEndsWithoutReport();
    void exportBesideAnOpenWindowKeepsItStale();
    void commandsFromShortcuts();
    void windowSearch();
    void windowMenuAndRequests();
    void jumpAndCompare_data();
    void jumpAndCompare();
    void jumpToAnotherPage();
    void generatedFileWithPlantedDuplicates();

private:
    void rebuild(const WindowFixture::Options &options);
    void openOfd(const QList<QByteArray> &lines, const QList<unsigned int> &key = {0, 1});
    QString status() const { return w->statusLabelMessage->text(); }
    DialogShowPrimaryCheck *runCheck();
    // The options dialog the export command opened, answered with type and open choice.
    void exportWith(int type, bool openAfterwards);

    // The fixture owns the main window, and w points into it. cleanup resets the fixture before
    // nulling w.
    std::unique_ptr<WindowFixture> fixture;
    MainWindow *w = nullptr;
    // This object is installed as the desktop launcher instance in init. It records the URLs it is
    // asked to open, and succeed decides whether the open works.
    LauncherDouble launcher;
    // The path the file dialog handler answers with. When it is empty, the handler returns an
    // empty list, which the export treats as a cancelled choice.
    QString answerPath;
};

void TestGuiPrimaryCheck::init()
{
    // The lines this test expects are logged in categories that are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.checks.debug=true\ntavrello.task.debug=true"));
    // Fresh window with default options. The launcher state is reset as well, because
    // reportEndsWithoutReport sets succeed to false.
    rebuild({});
    launcher.urls.clear();
    launcher.succeed = true;
    // Taken back out in cleanup so that no test leaves the launcher pointing at a finished test's
    // member.
    DesktopLauncher::setInstance(&launcher);
    answerPath.clear();
}

void TestGuiPrimaryCheck::rebuild(const WindowFixture::Options &options)
{
    // Replaces any earlier fixture, together with its window.
    w = WindowFixture::rebuild(fixture, options);
    QVERIFY(w);
    // A new fixture forgets the answers of the old one.
    ModalRunner::setFileHandler([this](const QString &) {
        // answerPath is read when the dialog is asked, not when the handler is set, so tests can
        // set it after rebuild.
        return answerPath.isEmpty() ? QStringList() : QStringList{answerPath};
    });
}

void TestGuiPrimaryCheck::cleanup()
{
    fixture.reset();
    w = nullptr;
    DesktopLauncher::setInstance(nullptr);
}

void TestGuiPrimaryCheck::openOfd(const QList<QByteArray> &lines, const QList<unsigned int> &key)
{
    // Default key {0, 1} is CODE and BRANCH, so a record's key reads like "1-A". The refusals test
    // passes an empty list to get a layout without key fields.
    OFDFileDefinition layout = TestLayouts::ofd(kFields);
    layout.setPrimaryKeyFieldList(key);
    fixture->openOfd(layout, lines);
    // Every given line must have become one record.
    QCOMPARE(w->fileContentList.size(), lines.size());
}

DialogShowPrimaryCheck *TestGuiPrimaryCheck::runCheck()
{
    // The check runs synchronously inside trigger(). The result pointer stays null when no window
    // opens: after a refusal, with no conflicts, with too many conflicts, or after a cancel.
    w->ui->actionprimaryKeyCheck->trigger();
    return w->dialogShowPrimaryCheck;
}

void TestGuiPrimaryCheck::exportWith(int type, bool openAfterwards)
{
    // Export options dialog: the combo index picks the report type (0 HTML, 1 text in
    // report_data), the check box picks opening afterwards, and pushButton3 confirms.
    w->ui->actionprimarkKeyCheckExport->trigger();
    auto *dialog = w->findChild<DialogChooseFieldCheckExportReport *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    dialog->findChild<QComboBox *>()->setCurrentIndex(type);
    dialog->findChild<QCheckBox *>()->setChecked(openAfterwards);
    dialog->on_pushButton3_clicked();
    // Lets the dialog go if it was closed with delete-on-close, so a later findChild does not meet
    // a leftover one.
    flushDeletes();
}

void TestGuiPrimaryCheck::refusals_data()
{
    // kind: 0 no file open, 1 an index file, 2 an OFD file without records, 3 an OFD file without
    // key fields. Each kind is run for both commands.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("exportCommand");
    QTest::addColumn<QString>("message");
    const QString before = QStringLiteral("之前");
    for (const bool exporting : {false, true}) {
        const char *command = exporting ? "export" : "check";
        // With no file open the status must keep the message set just before the command, which
        // shows the command returned without writing one.
        QTest::addRow("%s, no file", command) << 0 << exporting << before;
        QTest::addRow("%s, index file", command) << 1 << exporting << "不支持索引文件使用此功能...";
        QTest::addRow("%s, no records", command) << 2 << exporting << "打开的文件没有数据记录...";
        QTest::addRow("%s, no key fields", command)
            << 3 << exporting << "当前文件适用的解析规则没有配置主键字段,无法进行主键冲突检查...";
    }
}

void TestGuiPrimaryCheck::refusals()
{
    QFETCH(int, kind);
    QFETCH(bool, exportCommand);
    // Kind 3 has a duplicate (record 2 repeats record 0), so only the missing key fields can stop
    // the check.
    if (kind == 1)
        fixture->openIndex({{"count", "1"}}, {"OFD_98_001_20240102_04.TXT"});
    else if (kind == 2)
        openOfd({});
    else if (kind == 3)
        openOfd(records(3, {{2, 0}}), {});
    // Known starting message, needed by the no-file case.
    w->statusBar_disPlayMessage(QStringLiteral("之前"));
    if (exportCommand)
        w->ui->actionprimarkKeyCheckExport->trigger();
    else
        w->ui->actionprimaryKeyCheck->trigger();
    QTEST(status(), "message");
    // A refusal opens neither the result window nor the export options dialog, and leaves nothing
    // busy.
    QVERIFY(!w->dialogShowPrimaryCheck);
    QVERIFY(!w->findChild<DialogChooseFieldCheckExportReport *>());
    QVERIFY(!w->taskRunning);
}

void TestGuiPrimaryCheck::conflictsOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<Rows>("expected");

    // 1-based: 1 "1-A", 2 "2-A", 3 "1-B", 4 "1-A", 5 "2-A", 6 "1-A". Records 4 and 6 both point at
    // record 1, the first holder of the key, not the previous one. Memos differ but are not key
    // fields.
    const QList<QByteArray> ofd = {record("1", "A"), record("2", "A"), record("1", "B"), record("1", "A", "x"),
                                   record("2", "A"), record("1", "A", "y")};
    const Rows ofdRows = {{"1-A", 4, 1}, {"2-A", 5, 2}, {"1-A", 6, 1}};
    QTest::newRow("OFD") << int(FileType::OfdFile) << 0 << ofd << ofdRows;
    // Same records and results, with compression level 6 taken from the settings.
    QTest::newRow("OFD, compressed records") << int(FileType::OfdFile) << 6 << ofd << ofdRows;
    // Joined by "-" these keys read alike, and an empty value shows as "NULL":
    // only equal values conflict.
    QTest::newRow("OFD, dashes and NULL")
        << int(FileType::OfdFile) << 0
        << QList<QByteArray>{record("A-B", "C"), record("A", "B-C"), record("X", ""), record("X", "NULL"),
                             record("X", ""), record("A-B", "C")}
        << Rows{{"X-NULL", 5, 3}, {"A-B-C", 6, 1}};
    // The fixed-width kind reads the same bytes with the same key fields and must give the same
    // rows.
    QTest::newRow("FIXED") << int(FileType::FixedFile) << 0 << ofd << ofdRows;
    // A line without the second column reads as an empty value there, as the table shows it.
    QTest::newRow("CSV") << int(FileType::CsvFile) << 0
                         << QList<QByteArray>{"1,A,m", "1,a,m", "2", "1,A,n", "2,,x", "中,文", "中,文"}
                         << Rows{{"1-A", 4, 1}, {"2-NULL", 5, 3}, {QString::fromUtf8("中-文"), 7, 6}};
}

void TestGuiPrimaryCheck::conflictsOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(int, compressLevel);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(Rows, expected);
    // Only the compressed case needs a rebuild with its own settings. The compare checks the
    // setting reached the window.
    if (compressLevel != 0) {
        WindowFixture::Options options;
        options.settings.insert(QStringLiteral("compresslevel"), QString::number(compressLevel));
        rebuild(options);
        QCOMPARE(w->compressLevel, compressLevel);
    }
    // kind holds a FileType value cast to int in the data table.
    if (kind == FileType::OfdFile) {
        openOfd(lines);
    } else if (kind == FileType::FixedFile) {
        FIXEDFileDefinition layout = TestLayouts::fixed(kFields);
        layout.setPrimaryKeyFieldList({0, 1});
        fixture->openFixed(layout, lines);
    } else {
        CsvFileDefinition layout = TestLayouts::csv({"代码", "网点", "备注"});
        layout.setPrimaryKeyFieldList({0, 1});
        fixture->openCsv(layout, {"代码", "网点", "备注"}, lines);
    }
    // Confirms the fixture opened the file as the kind under test before checking.
    QCOMPARE(w->currentOpenFileType, kind);
    DialogShowPrimaryCheck *window = runCheck();
    QVERIFY(window);
    // The result list, the count in the status message and the three table columns (key, record,
    // conflicting record) must all agree.
    QCOMPARE(rowsOf(w->primaryItemList), expected);
    QCOMPARE(status(), QStringLiteral("检查完毕,共计%1行主键冲突数据,请查看结果...").arg(expected.size()));
    QCOMPARE(window->table()->rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(window->table()->item(r, 0)->text(), expected.at(r).key);
        QCOMPARE(window->table()->item(r, 1)->text(), QString::number(expected.at(r).row));
        QCOMPARE(window->table()->item(r, 2)->text(), QString::number(expected.at(r).conflictRow));
    }
}

void TestGuiPrimaryCheck::showModeWindowLifecycle()
{
    // Records 10 and 18 (1-based) take the key "4-B4" of record 5.
    openOfd(records(20, {{9, 4}, {17, 4}}));
    QPointer<DialogShowPrimaryCheck> window = runCheck();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Non-modal, so the main window stays usable while results are shown.
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("查看主键冲突检查报告"));
    QCOMPARE(rowsOf(w->primaryItemList), (Rows{{"4-B4", 10, 5}, {"4-B4", 18, 5}}));
    QVERIFY(!w->taskRunning);

    // One window at a time.
    runCheck();
    QCOMPARE(status(), QStringLiteral("已打开一个主键冲突检查结果窗口,请关闭后再次重试..."));
    QCOMPARE(w->dialogShowPrimaryCheck, window.data());

    // Escape, the title bar's close button and loading another file each close the
    // window, and the window and its rows are freed; a new run opens a new window.
    enum Close { Escape, CloseButton, AnotherFile };
    // The Escape case closes the window opened above; the other two first open a new one.
    for (const Close how : {Escape, CloseButton, AnotherFile}) {
        if (how != Escape) {
            window = runCheck();
            QVERIFY(window);
        }
        // Expects the debug line logged when the close signal reaches the main window; it is
        // visible because init enables the checks category.
        QTest::ignoreMessage(QtDebugMsg, "接收到信号,关闭主键冲突弹窗");
        switch (how) {
        case Escape:
            QTest::keyClick(window.data(), Qt::Key_Escape);
            break;
        case CloseButton:
            window->close();
            break;
        case AnotherFile:
            // Three records with unique keys, which the final run below relies on.
            openOfd(records(3));
            // Loading another file also empties the results.
            QVERIFY(w->primaryItemList.isEmpty());
            QCOMPARE(w->primaryKeyHash.size(), 0);
            break;
        }
        // The main window drops its pointer at once, but the object goes only after deferred
        // deletes run.
        QVERIFY(!w->dialogShowPrimaryCheck);
        flushDeletes();
        QVERIFY(window.isNull());
    }

    // No conflicts: a message and no window.
    QVERIFY(!runCheck());
    QCOMPARE(status(), QStringLiteral("检查完毕,没有主键冲突..."));
}

// Every line is the same 18-byte record, so n+1 lines give n conflicts, each pointing at the first
// line.
void TestGuiPrimaryCheck::tooManyConflictsForTheWindow()
{
    // 500000 conflicts still open the window, one more do not.
    for (const int conflicts : {500000, 500001}) {
        QList<QByteArray> lines;
        // Up to 500002 entries, so space is reserved once instead of growing step by step.
        lines.reserve(conflicts + 1);
        for (int i = 0; i <= conflicts; ++i)
            lines << QByteArray("SAME  B   memo    ");
        openOfd(lines);
        DialogShowPrimaryCheck *window = runCheck();
        // The list is filled in both cases; only the window is withheld above the limit, with a
        // status message pointing to the export command.
        QCOMPARE(w->primaryItemList.size(), conflicts);
        if (conflicts == 500000) {
            QVERIFY(window);
            QCOMPARE(window->table()->rowCount(), conflicts);
        } else {
            QVERIFY(!window);
            QCOMPARE(status(), QStringLiteral("倒霉蛋,主键冲突数据好多哟,请使用“导出当前文件主键冲突检查报告”的方式查看..."));
        }
    }
}

void TestGuiPrimaryCheck::busyWhileCheckingAndEscapeStops()
{
    // 5000 records with one duplicate (record 4501 repeats record 2, 1-based).
    openOfd(records(5000, {{4500, 1}}));
    // At the first progress point the window is busy: other commands are refused.
    bool refusedMeanwhile = false;
    QString busyText;
    // Queued before the check starts, so it can only fire while the synchronous check processes
    // events. The test expects it to see the window busy, with the Esc hint in the busy message.
    QTimer::singleShot(0, w, [&]() {
        refusedMeanwhile = w->updateOrBlcokCheck();
        busyText = w->taskRunningMessage;
    });
    // After the run the busy state is cleared and the result window is open.
    QVERIFY(runCheck());
    QVERIFY(refusedMeanwhile);
    QCOMPARE(busyText, QStringLiteral("正在进行主键冲突检查,请稍后再操作...(按Esc键可取消)"));
    QVERIFY(!w->taskRunning);
    QVERIFY(w->dialogShowPrimaryCheck);
    QTest::ignoreMessage(QtDebugMsg, "接收到信号,关闭主键冲突弹窗");
    // Closes the result window, since with it open the next run would be refused before checking.
    w->getSignalsClosePrimaryCheck();

    // Escape stops the check: no window, the window is idle again.
    QTimer::singleShot(0, w, [this]() { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::ignoreMessage(QtDebugMsg, "用户按Esc键终止任务");
    QVERIFY(!runCheck());
    QCOMPARE(status(), QStringLiteral("已取消主键冲突检查..."));
    QVERIFY(!w->taskRunning);
}

void TestGuiPrimaryCheck::report_data()
{
    // type 0 HTML, 1 text. chosen is the path the dialog returns; written is where the report is
    // expected. For the text report, "out/报告.TXT" is expected as "out/报告.TXT.txt", while the HTML
    // path is kept.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("text") << 1 << "out/报告.TXT" << "out/报告.TXT.txt"
                          << QByteArray("主键键值\t数据行号\t冲突行号\r\n"
                                        "<&>-B1\t3\t1\r\n"
                                        "X-NULL\t5\t4\r\n");
    QTest::newRow("HTML") << 0 << "out/r.html" << "out/r.html"
                          << QByteArray("<table>\r\n<tr><th>主键键值</th><th>数据行号</th><th>冲突行号</th></tr>\r\n"
                                        "<tr><td>&lt;&amp;&gt;-B1</td><td class=\"number\">3</td>"
                                        "<td class=\"number\">1</td></tr>\r\n"
                                        "<tr><td>X-NULL</td><td class=\"number\">5</td>"
                                        "<td class=\"number\">4</td></tr>\r\n"
                                        "</table>\r\n</body>\r\n</html>");
}

void TestGuiPrimaryCheck::report()
{
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QByteArray, rows);
    // Record 3 repeats record 1 ("<&>-B1") and record 5 repeats record 4 ("X-NULL"). The first key
    // checks that the HTML report escapes <, & and >.
    openOfd({record("<&>", "B1"), record("2", "B1"), record("<&>", "B1"), record("X", ""), record("X", "")});
    // The folder must exist, or the export would end like the folder-missing case.
    QVERIFY(QDir().mkpath(fixture->dataPath(QStringLiteral("out"))));
    QStringList captions;
    // Replaces the fixture's handler for this test only, recording each caption; init's rebuild
    // sets the usual one for the next test.
    ModalRunner::setFileHandler([&](const QString &caption) {
        captions << caption;
        return QStringList{fixture->dataPath(chosen)};
    });
    exportWith(type, true);
    QCOMPARE(captions, QStringList{"选择数据导出保存路径"});

    const QString path = fixture->dataPath(written);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray content = file.readAll();
    // Both reports end with the rows and CRLF line ends. HTML has a head before them with the file
    // name as title; the text report has nothing else.
    QVERIFY(content.endsWith(rows));
    if (type == 0) {
        QVERIFY(content.startsWith("<!DOCTYPE html>\r\n"));
        QVERIFY(content.contains("<title>r.html</title>"));
    } else {
        QCOMPARE(content, rows);
    }
    QCOMPARE(status(), QStringLiteral("报告成功导出到%1").arg(path));
    // Opening afterwards hands exactly the written file to the launcher.
    QCOMPARE(launcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(!w->taskRunning);
    QVERIFY(!w->exportRunning);
    QVERIFY(!w->dialogShowPrimaryCheck);
}

void TestGuiPrimaryCheck::reportEndsWithoutReport_data()
{
    QTest::addColumn<int>("ending"); // 0 cancelled path, 1 folder missing, 2 report that cannot be opened,
                                      // 3 a write that fails (the file-size limit, as a full disk)
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << 0 << "取消导出...";
    QTest::newRow("folder missing") << 1 << "报告导出失败,请重试...(所在文件夹不存在)";
    QTest::newRow("written, not opened") << 2 << "文件打开失败,请尝试手工打开~~~";
    QTest::newRow("file too large") << 3 << "报告导出失败,请重试...(文件超过系统允许的大小)";
}

void TestGuiPrimaryCheck::reportEndsWithoutReport()
{
    QFETCH(int, ending);
    // Records 1 to 4 with record 4 repeating the key of record 1.
    openOfd(records(4, {{3, 0}}));
    // Ending 0 keeps the empty answerPath from init, so the dialog answers with nothing. For
    // endings 2 and 3, the name without a suffix is expected as report.txt.
    if (ending == 1)
        answerPath = fixture->dataPath(QStringLiteral("missing/report.txt"));
    else if (ending >= 2)
        answerPath = fixture->dataPath(QStringLiteral("report"));
    // Only ending 2 gets as far as opening, and it must fail there.
    launcher.succeed = false;
    if (ending == 3) {
        // Held only within this block. Sixteen bytes is less than the report's header line, whose
        // twelve CJK characters alone take 36 bytes in UTF-8, so the write fails.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        exportWith(1, true);
    } else {
        exportWith(1, true);
    }
    QTEST(status(), "message");
    QVERIFY(!w->taskRunning);
    QVERIFY(!w->exportRunning);
    // A report exists only where writing succeeded: a failed write leaves no report.txt, and a
    // missing folder is not created.
    QCOMPARE(QFile::exists(fixture->dataPath(QStringLiteral("report.txt"))), ending == 2);
    QCOMPARE(QFile::exists(fixture->dataPath(QStringLiteral("missing"))), false);
}

void TestGuiPrimaryCheck::exportBesideAnOpenWindowKeepsItStale()
{
    // Record 6 repeats the key of record 3.
    openOfd(records(6, {{5, 2}}));
    QPointer<DialogShowPrimaryCheck> window = runCheck();
    QVERIFY(window);
    // An edit of a record while the window is open makes its rows stale ...
    fixture->editRecord(0, record("9", "B9"));
    // With the window open, the edit must be able to mark the results stale.
    QVERIFY(w->markPrimaryCheckStale(QStringLiteral("检测到数据行更新,请重新进行主键冲突检查...")));
    // ... and an export, which does not refresh the window, leaves them stale.
    answerPath = fixture->dataPath(QStringLiteral("r.txt"));
    // Not opened afterwards, so the launcher is not involved.
    exportWith(1, false);
    QCOMPARE(status(), QStringLiteral("报告成功导出到%1").arg(answerPath));
    QVERIFY(window);
    QCOMPARE(w->dialogShowPrimaryCheck, window.data());
    QVERIFY(w->primaryCheckDataChanged);
    // A jump request from the window is refused while the results are stale, even though the
    // export ran.
    w->getActionFromPrimaryCheckTools(1, 1, 0);
    QCOMPARE(status(), QStringLiteral("数据可能有变化,需要重新执行主键冲突检查才能使用此功能..."));
}

void TestGuiPrimaryCheck::commandsFromShortcuts()
{
    openOfd(records(4, {{3, 0}}));
    // Alt shortcuts reach the actions only when the main window is active.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->ui->actionprimaryKeyCheck->shortcut(), QKeySequence(QStringLiteral("Alt+9")));
    QCOMPARE(w->ui->actionprimarkKeyCheckExport->shortcut(), QKeySequence(QStringLiteral("Alt+F10")));
    QTest::keyClick(w, Qt::Key_9, Qt::AltModifier);
    QVERIFY(w->dialogShowPrimaryCheck);
    QCOMPARE(w->primaryItemList.size(), 1);
    QTest::ignoreMessage(QtDebugMsg, "接收到信号,关闭主键冲突弹窗");
    // Closes the result window so the main window can be activated again for the second shortcut.
    w->getSignalsClosePrimaryCheck();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F10, Qt::AltModifier);
    auto *dialog = w->findChild<DialogChooseFieldCheckExportReport *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择报告导出方案"));
    // Closed without exporting; nothing is written.
    dialog->close();
}

void TestGuiPrimaryCheck::windowSearch()
{
    // Rows are 0-based, so item 3 shows 40 and 45.
    QList<primaryItem> items{{"ABC", 9, 4}, {"x9y", 19, 4}, {"abc-2", 29, 8}, {"Q", 39, 44}};
    DialogShowPrimaryCheck window(&items, w);
    QTableWidget *table = window.table();
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->item(3, 1)->text(), QStringLiteral("40"));
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("45"));
    // Returns (column, row) of the cell the search lands on.
    auto search = [&](const QString &text) {
        window.searchBox()->setText(text);
        window.on_pushButton_clicked();
        return QPoint(table->currentColumn(), table->currentRow());
    };
    // Key and record number are searched, case-insensitive, moving on and wrapping.
    QCOMPARE(search("abc"), QPoint(0, 0));
    QCOMPARE(search("abc"), QPoint(0, 2));
    QCOMPARE(search("abc"), QPoint(0, 0));
    QCOMPARE(search("10"), QPoint(1, 0));
    QCOMPARE(search("9"), QPoint(0, 1));
    // "45" stands only in the conflict column: not found, the cursor stays.
    QCOMPARE(search("45"), QPoint(0, 1));
    // After the last cell of the table the next search starts at the first.
    table->setCurrentCell(3, 2);
    QCOMPARE(window.nextSearchRow(), 0);
    QCOMPARE(window.nextSearchColumn(), 0);
    // From (3, 2) the next cell is (0, 0): "ABC" has no "0", "10" in column 1 does.
    QCOMPARE(search("0"), QPoint(1, 0));
    // A cell in the last column: the search goes on with the next row.
    table->setCurrentCell(1, 2);
    // From (1, 2) the next cell is (0, 2), "abc-2".
    QCOMPARE(search("a"), QPoint(0, 2));
}

void TestGuiPrimaryCheck::windowMenuAndRequests()
{
    QList<primaryItem> items;
    // Item i shows key Ki, record i+1001 and conflict i+1, so row 0 shows 1001 and 1.
    for (int i = 0; i < 999; ++i)
        items << primaryItem{QStringLiteral("K%1").arg(i), i + 1000, i};
    // Reads the texts of the menu the last request built and hides it again.
    auto entries = [](DialogShowPrimaryCheck &window) {
        QStringList texts;
        for (QAction *action : window.contextMenu()->actions())
            texts << action->text();
        window.contextMenu()->hide();
        return texts;
    };
    auto clickRow = [](DialogShowPrimaryCheck &window, int row) {
        // x = 5 lies in the first column, 2 pixels below the row's top edge, inside the row.
        window.on_tableWidget_customContextMenuRequested(
            QPoint(5, window.table()->rowViewportPosition(row) + 2));
    };
    const QStringList screenshots{"对表格进行截图保存(Ctrl+Shift+R)", "对表格滚动截全图保存(Ctrl+Shift+4)",
                                  "对表格进行截图到剪切板(Ctrl+Shift+C)", "对表格滚动截全图到剪切板(Ctrl+Shift+D)"};
    const QStringList rowEntries{"跳转到冲突行", "跳转到被冲突行", "对冲突行和被冲突行进行数据比对"};
    {
        DialogShowPrimaryCheck window(&items, w);
        window.show();
        QTableWidget *table = window.table();

        // One key cell selected: copy, the row entries, the magnifier and all four screenshots.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        clickRow(window, 0);
        QCOMPARE(entries(window), QStringList{"复制"} + rowEntries + QStringList{"放大镜"} + screenshots);

        table->clearSelection();
        // Two cells of one row: the row entries stay, the magnifier goes.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 2), true);
        clickRow(window, 0);
        QCOMPARE(entries(window), QStringList{"复制"} + rowEntries + screenshots);

        // Requests of the row: jump to either record, compare both.
        QSignalSpy spy(&window, &DialogShowPrimaryCheck::sendActionFromPrimaryCheckTools);
        // Arguments are (type, row, second row): type 1 jumps to the record, type 2 compares both.
        // Rows are the 1-based numbers shown, 1001 and 1.
        window.goToLine();
        window.goToLine2();
        window.comPare();
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0), (QList<QVariant>{1, 1001, 0}));
        QCOMPARE(spy.at(1), (QList<QVariant>{1, 1, 0}));
        QCOMPARE(spy.at(2), (QList<QVariant>{2, 1001, 1}));

        // Copy of the selection: cells joined by a tab.
        window.copyToClipboard();
        // The two selected cells of row 0, joined by a tab.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1001\t1"));

        table->clearSelection();
        // A selection over two rows: only copy and screenshots. The row requests and the magnifier
        // then do nothing, so no signal is added and no magnifier opens.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
        clickRow(window, 0);
        QCOMPARE(entries(window), QStringList{"复制"} + screenshots);
        window.goToLine();
        window.comPare();
        window.showMagnify();
        QCOMPARE(spy.size(), 3);
        QVERIFY(!window.findChild<DialogMagnify *>());

        table->clearSelection();
        // A current cell without a selection is enough for the magnifier.
        table->setCurrentCell(2, 0);
        window.showMagnify();
        auto *magnify = window.findChild<DialogMagnify *>();
        QVERIFY(magnify);
        QCOMPARE(magnify->windowTitle(), QStringLiteral("数据放大镜"));
        QVERIFY(!magnify->isModal());
    }
    // From 1000 rows on the whole-table screenshots leave the menu.
    items << primaryItem{QStringLiteral("K999"), 1999, 999};
    DialogShowPrimaryCheck window(&items, w);
    window.show();
    window.table()->setCurrentCell(0, 0);
    clickRow(window, 0);
    const QStringList partScreenshots{screenshots.at(0), screenshots.at(2)};
    QCOMPARE(entries(window), QStringList{"复制"} + rowEntries + QStringList{"放大镜"} + partScreenshots);
}

void TestGuiPrimaryCheck::jumpAndCompare_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("currentRow");
    const QString before = QStringLiteral("之前");
    // A jump says nothing itself (the status bar describes the cell it lands on).
    QTest::newRow("jump") << 1 << 3 << 0 << QString() << 2;
    QTest::newRow("jump below 1") << 1 << 0 << 0 << "行号不能小于1" << 0;
    QTest::newRow("jump past the end") << 1 << 7 << 0 << "无此行,行号超出了数据最大行数值" << 0;
    QTest::newRow("compare") << 2 << 6 << 2 << before << 0;
    QTest::newRow("compare past the end") << 2 << 6 << 7 << "异常,行号超出了数据最大行数值,放弃比对" << 0;
    QTest::newRow("compare with row 0") << 2 << 6 << 0 << "行号不能小于1" << 0;
    QTest::newRow("compare a row with itself") << 2 << 6 << 6 << "冲突行和被冲突行是同一行,无需比对..." << 0;
    // Type 3 is neither jump nor compare: nothing happens and the status keeps its message.
    QTest::newRow("other type") << 3 << 1 << 2 << before << 0;
}

void TestGuiPrimaryCheck::jumpAndCompare()
{
    QFETCH(int, type);
    QFETCH(int, row1);
    QFETCH(int, row2);
    QFETCH(QString, message);
    // Record 6 repeats the key of record 2; the compare view gets the two.
    openOfd(records(6, {{5, 1}}));
    // Start at row 0 so refused jumps can be seen leaving the current row where it was.
    w->tableWidget->setCurrentCell(0, 2);
    w->statusBar_disPlayMessage(QStringLiteral("之前"));
    w->getActionFromPrimaryCheckTools(type, row1, row2);
    if (!message.isNull())
        QCOMPARE(status(), message);
    QTEST(w->tableWidget->currentRow(), "currentRow");
    auto *view = w->findChild<DialogShowTableCompareView *>();
    // Only a successful compare opens the view.
    QCOMPARE(view != nullptr, type == 2 && message == QStringLiteral("之前"));
    if (view) {
        QCOMPARE(view->windowTitle(), QStringLiteral("行比对器视图"));
        QCOMPARE(view->table()->rowCount(), 2);
        QCOMPARE(view->table()->horizontalHeaderItem(1)->text(), QStringLiteral("代码"));
        // Keyed by record number: the earlier record first.
        QCOMPARE(view->table()->item(0, 1)->text(), QStringLiteral("1"));
        QCOMPARE(view->table()->item(1, 3)->text(), QStringLiteral("copy"));
        QVERIFY(w->compareData.isEmpty());
    }

    // Busy: the window's requests wait like every other command.
    BusyScope busy(w->busyFlags(), BusyScope::Task, QStringLiteral("忙"));
    w->getActionFromPrimaryCheckTools(1, 1, 0);
    QCOMPARE(status(), QStringLiteral("忙"));
}

void TestGuiPrimaryCheck::jumpToAnotherPage()
{
    // Four rows a page: ten records make pages of 4, 4 and 2.
    fixture->setRowsPerPage(4);
    openOfd(records(10, {{9, 0}}));
    QCOMPARE(w->pageCount, 3);
    w->tableWidget->setCurrentCell(1, 2);
    // Runs the selection handler as a click on the cell would.
    w->on_tableWidget_itemSelectionChanged();
    // On this page the column stays; on another page the row opens in the first column.
    w->getActionFromPrimaryCheckTools(1, 2, 0);
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(QPoint(w->tableWidget->currentColumn(), w->tableWidget->currentRow()), QPoint(2, 1));
    // Record 10 is the second row of page 3, opened in column 0.
    w->getActionFromPrimaryCheckTools(1, 10, 0);
    QCOMPARE(w->currentPage, 3);
    QCOMPARE(QPoint(w->tableWidget->currentColumn(), w->tableWidget->currentRow()), QPoint(0, 1));
}

void TestGuiPrimaryCheck::generatedFileWithPlantedDuplicates()
{
    // A file of the sample generator that sends every 500th record twice, opened
    // through the open-file road with the shipped layouts; some more records get
    // the key (TA serial number) of others.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is needed to run the sample generator");
    WindowFixture::Options options;
    // Uses the shipped layouts, which the open-file path picks for this file name.
    options.shippedConfig = true;
    rebuild(options);
    const QString path = fixture->dataPath(QStringLiteral("OFD_98_001_20240103_04.TXT"));
    QProcess generator;
    generator.start(python, {QStringLiteral(TAV_SOURCE_DIR "/scripts/gensamples.py"), QStringLiteral("--big-ofd"),
                             QStringLiteral("3000"), path, QStringLiteral("--duplicates"), QStringLiteral("500")});
    // Waits up to 120 seconds for the generator; a nonzero exit fails the test.
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitCode(), 0);

    fixture->openFile(path);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QCOMPARE(w->fileContentList.size(), 3000);
    const QList<unsigned int> key = w->ofdFileDefinition.getPrimaryKeyFieldList();
    QCOMPARE(key.size(), 1);
    const OFDFieldDefinition field = w->ofdFileDefinition.getFieldList().at(int(key.first()));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting on '\n' and joining back keeps every other byte, including any '\r', so only the
    // planted key bytes change.
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Header lines come before the records, so record r is line firstRecord + r.
    const int firstRecord = w->fileHeaderList.size();
    auto keyOf = [&](int record) {
        return lines.at(firstRecord + record).mid(field.getRowBeginIndex(), field.getLength());
    };
    // Applied in order, so record 2500 copies record 7 after 7 has taken record 3's key, giving it
    // 3's key too.
    const QList<QPair<int, int>> planted{{7, 3}, {1500, 3}, {2999, 1000}, {2000, 1999}, {2001, 1999}, {2500, 7}};
    for (const auto &copy : planted) {
        QByteArray &line = lines[firstRecord + copy.first];
        line.replace(field.getRowBeginIndex(), field.getLength(), keyOf(copy.second));
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    // What the report must name: every record whose key bytes came before.
    QHash<QByteArray, int> first;
    QList<QByteArray> expected{"主键键值\t数据行号\t冲突行号"};
    for (int r = 0; r < 3000; ++r) {
        const QByteArray k = keyOf(r);
        if (first.contains(k))
            expected << k.trimmed() + '\t' + QByteArray::number(r + 1) + '\t' + QByteArray::number(first.value(k) + 1);
        else
            first.insert(k, r);
    }
    // The generator's six, those planted here, less the generator's last one, planted over.
    QCOMPARE(expected.size(), 1 + 6 + planted.size() - 1);

    // Reopened so the window reads the file with the planted keys.
    fixture->openFile(path);
    answerPath = fixture->dataPath(QStringLiteral("planted.txt"));
    exportWith(1, false);
    QCOMPARE(status(), QStringLiteral("报告成功导出到%1").arg(answerPath));
    QFile report(answerPath);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // Lines are joined by CRLF, with one after the last line.
    QCOMPARE(report.readAll(), expected.join("\r\n") + "\r\n");
}

// Creates the application object and runs the slots. The moc output is included because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestGuiPrimaryCheck)
#include "tst_gui_primarycheck.moc"
