// Opening DBF tables in the main window: configuration choice, information bar,
// record filters re-read through the open-file road, failures and cancelling.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dbfrowindex.h"
#include "loading/dialogchoosedbfconfig.h"
#include "model/utils.h"
#include "support/dbftables.h"
#include "support/windowfixture.h"

namespace {

// Opens DBF tables through MainWindow::initFile and checks what the window then holds: the
// configuration used, the information line edits, the header texts, the status message, the rows
// and the enabled state of the filter and trim actions. Before each test, init builds a fresh
// hidden window from the four configurations in ConfigFiles. makeWindow then installs a
// ChooserAnswer as the ModalRunner dialog handler, so every modal dialog a load raises is answered
// in code and recorded. A test that wants another chooser answer must set answer.action before
// calling initFile. cleanup destroys the fixture, and the window with it.
const QString LoadFixtures = QStringLiteral(TAV_FIXTURES_DIR "/dbf/");
// Fixtures shared with the model tests: gbk.dbf, nocp.dbf and the broken_*.dbf files.
const QString ModelFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");

// DBF_half and DBF_most both fit TEN_FIELDS.DBF (5 and 8 of its 10 fields);
// DBF_zany fits every name but describes no field of the test tables.
const char *const ConfigFiles[][2] = {
    { "DBF_half.ini",
      "[Global]\nmatchfilename=TEN*.DBF:半数字段\n[Field]\nF01=一\nF02=二\nF03=三\nF04=四\nF05=五\n" },
    { "DBF_most.ini",
      "[Global]\nmatchfilename=*FIELDS.DBF:大多数字段\n[Field]\nF01=一\nF02=二\nF03=三\nF04=四\n"
      "F05=五\nF06=六\nF07=七\nF08=八\n" },
    { "DBF_quote.ini",
      "[Global]\nmatchfilename=QUOTE*.DBF:证券<b>行情</b>库\n[Field]\nzqdm=证券代码\nZQJC=证券简称\n"
      "[TipDictionary]\nZQDM=6位证券代码\n" },
    { "DBF_zany.ini", "[Global]\nmatchfilename=*.DBF:任意表\n[Field]\nXYZ=无关字段\n" },
};

// Answers and records every modal dialog. A message box has its text and icon stored and gets Ok.
// A DBF configuration chooser has its rows and preselected index stored before the chosen action
// is played on it. Any other dialog is rejected.
struct ChooserAnswer
{
    // ConfirmButton presses the dialog's button, DoubleClickRow1 double-clicks the second row, and
    // the two Close actions shut the window without confirming.
    enum Action { ConfirmButton, DoubleClickRow1, SelectRow1ThenClose, CloseWindow };
    Action action = ConfirmButton;
    QStringList titles;
    QStringList rows;
    // Stays -1 unless a chooser was shown.
    int preselected = -1;
    QStringList boxTexts;
    QList<int> boxIcons;

    void install()
    {
        // The lambda keeps `this`, the test's member `answer`. Reassigning that member in
        // makeWindow keeps its address, so the handler still writes into the current answer.
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxTexts << box->text();
                boxIcons << int(box->icon());
                // Ok lets the load go on after a warning, so the test can check both the box and
                // the table.
                return int(QMessageBox::Ok);
            }
            auto *chooser = qobject_cast<DialogChooseDBFConfig *>(dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            // Children are found by object name: the chooser must keep the names tableWidget and
            // pushButton for these casts to find them.
            QTableWidget *table = chooser->findChild<QTableWidget *>("tableWidget");
            for (int r = 0; r < table->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columnCount(); ++c)
                    cells << table->item(r, c)->text();
                // Each row becomes its cells joined by single spaces, e.g. "DBF_most.ini
                // *FIELDS.DBF 大多数字段 80.00%".
                rows << cells.join(' ');
            }
            // Read before acting, so it is the dialog's own preselection and not the row the
            // action picks.
            preselected = chooser->getChooeseIndex();
            switch (action) {
            case ConfirmButton:
                chooser->findChild<QPushButton *>("pushButton")->click();
                break;
            case DoubleClickRow1:
                // Emits the signal directly, just as a real double-click on row 1, column 0 would.
                emit table->cellDoubleClicked(1, 0);
                break;
            case SelectRow1ThenClose:
                table->selectRow(1);
                chooser->close();
                break;
            case CloseWindow:
                chooser->close();
                break;
            }
            // Accepted comes back for every chooser action, closing included. Which configuration
            // the window then uses is what the chooser test checks.
            return int(QDialog::Accepted);
        });
    }
};

// Header texts in column order; every column is expected to have a header item.
QStringList headerTexts(QTableWidget *table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

// The records the rows of a map show, in row order.
QList<int> recordsOf(const DbfRowMap &map)
{
    QList<int> records;
    for (int row = 0; row < map.size(); ++row)
        records << map.value(row, -1);
    return records;
}

} // namespace

class TestGuiDbfLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithBestConfiguration();
    void chooser_data();
    void chooser();
    void noConfigurationFits();
    void emptyTable();
    void failures_data();
    void failures();
    void recordFilters();
    void deletedOnlyWithoutDeletedRecords();
    void filterRefusals();
    void cancelledScanLeavesNoTable();
    void tooLargeForMemoryIsRefused();
    void headerRecordCount_data();
    void headerRecordCount();
    void shippedSample();

private:
    // The message currently shown in the window's status label.
    QString status() const { return window->statusLabelMessage->text(); }
    // A window whose DBF chooser is answered by `answer`.
    void makeWindow(WindowFixture::Options options);

    // Owns the window; `window` points into it and is cleared with it in cleanup.
    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    ChooserAnswer answer;
};

// Loads all four configurations by file name. The size check shows that each one was parsed into
// dbfConfigList.
void TestGuiDbfLoad::init()
{
    WindowFixture::Options options;
    for (const auto &file : ConfigFiles)
        options.configFiles.insert(QString::fromLatin1(file[0]), file[1]);
    makeWindow(options);
    QCOMPARE(window->dbfConfigList.size(), 4);
}

// Hidden window. The answer is reset before install so that titles, rows and boxes from an earlier
// window do not leak into this test.
void TestGuiDbfLoad::makeWindow(WindowFixture::Options options)
{
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    answer = ChooserAnswer();
    answer.install();
}

void TestGuiDbfLoad::cleanup()
{
    fixture.reset();
    window = nullptr;
}

// QUOTE_LOWER.DBF fits DBF_quote by name and by fields, so it opens with no chooser. The action
// states show the current modes: "all records" and both-side trimming are disabled because they
// are already in force.
void TestGuiDbfLoad::opensWithBestConfiguration()
{
    MainWindow &w = *window;
    // QUOTE_LOWER.DBF fits DBF_quote (2 of 3 fields) and, by name only, DBF_zany.
    const QString path = fixture->dataPath("QUOTE_LOWER.DBF");
    // The copy takes an upper-case name so that the pattern QUOTE*.DBF fits it.
    QVERIFY(QFile::copy(LoadFixtures + "quote_lower.dbf", path));
    w.initFile(path, false, false, false);

    // In these tests 4 marks an open DBF table and -1 marks no table.
    QCOMPARE(w.currentOpenFileType, 4);
    QVERIFY(answer.titles.isEmpty());
    QVERIFY(w.ui->menudbftools->menuAction()->isVisible());
    QVERIFY(!w.ui->actionTableStructure->isVisible() && !w.ui->actionTableStructure->isEnabled());
    QVERIFY(!w.ui->actionalldata->isEnabled());
    QVERIFY(w.ui->actionnotdelete->isEnabled() && w.ui->actionjustdelete->isEnabled());
    QVERIFY(!w.ui->actionleftright->isEnabled());
    QVERIFY(w.ui->actionleft->isEnabled() && w.ui->actionright->isEnabled());

    QCOMPARE(w.dbfFileDefinition.getEcoding(), QStringLiteral("GB18030"));
    QCOMPARE(w.dbfFileDefinition.getFieldCount(), 3);
    QCOMPARE(w.dbfFileDefinition.getFileIni(), QStringLiteral("DBF_quote.ini"));
    QCOMPARE(w.ui->lineEditFileType->text(), QStringLiteral("QUOTE*.DBF"));
    QCOMPARE(w.ui->lineEditUseIni->text(), QStringLiteral("DBF_quote.ini"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QStringLiteral("证券<b>行情</b>库"));
    // A description from the configuration is shown as plain text in its tooltip too.
    QVERIFY(!w.ui->lineEditFileDescribe->toolTip().contains("<b>"));
    // The tooltip carries the description with its markup escaped, so "<b>" appears as
    // "&lt;b&gt;".
    QVERIFY(w.ui->lineEditFileDescribe->toolTip().contains("&lt;b&gt;"));

    // Lower-case field names of the table meet the upper-cased keys of the configuration.
    QCOMPARE(headerTexts(w.tableWidget), (QStringList{ "ZQDM-证券代码", "ZQJC-证券简称", "MEMO1" }));
    // The tooltip comes from the [TipDictionary] entry ZQDM.
    QCOMPARE(w.tableWidget->horizontalHeaderItem(0)->toolTip(), QStringLiteral("6位证券代码"));
    QCOMPARE(w.tableWidget->rowCount(), 1);
    QCOMPARE(w.tableWidget->item(0, 1)->text(), QStringLiteral("平安银行"));
    // Only the start is compared because the timing that follows varies; on failure the full
    // status is printed.
    QVERIFY2(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录1行-显示所有记录-耗时")), qPrintable(status()));

    // A finished load leaves no busy flags and no override cursor behind.
    QVERIFY(!w.taskRunning);
    QVERIFY(!w.loadingData);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Each row gives the action played on the chooser and the configuration the window must end up
// using.
void TestGuiDbfLoad::chooser_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("ini");

    QTest::newRow("confirm the preselected best row") << int(ChooserAnswer::ConfirmButton) << "DBF_most.ini";
    QTest::newRow("double-click the second row") << int(ChooserAnswer::DoubleClickRow1) << "DBF_half.ini";
    QTest::newRow("window button: the best row") << int(ChooserAnswer::CloseWindow) << "DBF_most.ini";
    QTest::newRow("row 1 selected, window button: still the best row")
        << int(ChooserAnswer::SelectRow1ThenClose) << "DBF_most.ini";
}

// TEN_FIELDS.DBF fits DBF_most (8 of 10 fields, 80.00%) and DBF_half (5 of 10, 50.00%). DBF_zany
// fits its name but none of its fields and is not listed. The best row comes first and is
// preselected.
void TestGuiDbfLoad::chooser()
{
    QFETCH(int, action);
    QFETCH(QString, ini);
    answer.action = ChooserAnswer::Action(action);
    MainWindow &w = *window;
    w.initFile(LoadFixtures + "TEN_FIELDS.DBF", false, false, false);

    QCOMPARE(answer.titles, QStringList{ "打开的文件匹配到了多个解析配置,请选择使用哪一个配置解析文件" });
    QCOMPARE(answer.rows, (QStringList{ "DBF_most.ini *FIELDS.DBF 大多数字段 80.00%",
                                        "DBF_half.ini TEN*.DBF 半数字段 50.00%" }));
    QCOMPARE(answer.preselected, 0);
    QCOMPARE(w.currentOpenFileType, 4);
    QCOMPARE(w.dbfFileDefinition.getFileIni(), ini);
    QCOMPARE(w.ui->lineEditUseIni->text(), ini);
    const bool most = ini == QLatin1String("DBF_most.ini");
    // Column 5 is F06, named only by DBF_most; under DBF_half it keeps its bare field name.
    QCOMPARE(w.tableWidget->horizontalHeaderItem(5)->text(), most ? QStringLiteral("F06-六") : QStringLiteral("F06"));
    // F09 is named by neither configuration, so it shows bare in every case.
    QCOMPARE(w.tableWidget->horizontalHeaderItem(8)->text(), QStringLiteral("F09"));
    QCOMPARE(w.tableWidget->rowCount(), 2);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Only DBF_zany fits this name, and it describes none of the table's fields. The table opens with
// no chooser and no configuration, and the type line shows the generic DBF text.
void TestGuiDbfLoad::noConfigurationFits()
{
    MainWindow &w = *window;
    w.initFile(LoadFixtures + "MANY2500.DBF", false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);
    QVERIFY(answer.titles.isEmpty());
    QCOMPARE(w.ui->lineEditFileType->text(), QStringLiteral("DBF文件"));
    QVERIFY(w.ui->lineEditUseIni->text().isEmpty());
    QVERIFY(w.ui->lineEditFileDescribe->text().isEmpty());
    QVERIFY(w.dbfFileDefinition.getFileIni().isEmpty());
    QCOMPARE(headerTexts(w.tableWidget), (QStringList{ "ID", "NAME" }));
    // One row-map entry for each of the 2500 records.
    QCOMPARE(w.dbfRowIndexHash.size(), 2500);
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录2500行-显示所有记录")));
}

// A table with two fields and no records opens with its columns and zero rows.
void TestGuiDbfLoad::emptyTable()
{
    MainWindow &w = *window;
    w.initFile(LoadFixtures + "EMPTY.DBF", false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);
    QCOMPARE(w.tableWidget->columnCount(), 2);
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录0行-显示所有记录")));
    QVERIFY(!w.taskRunning);
}

// Every case, including a path that does not exist, must end with the same status message.
void TestGuiDbfLoad::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("too short") << ModelFixtures + "broken_short.dbf";
    QTest::newRow("not a DBF version byte") << ModelFixtures + "broken_version.dbf";
    QTest::newRow("record shorter than its fields") << ModelFixtures + "broken_reclen.dbf";
    QTest::newRow("missing file") << ModelFixtures + "no_such_table.dbf";
}

// gbk.dbf is opened first so that the test can show the failed open clearing that table's state.
void TestGuiDbfLoad::failures()
{
    QFETCH(QString, path);
    MainWindow &w = *window;
    // A table open before does not survive a failed open.
    w.initFile(ModelFixtures + "gbk.dbf", false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);

    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(status(), QStringLiteral("无法打开此DBF文件,可能文件被占用/文件损坏/不支持的格式,请检查..."));
    QVERIFY(!w.dbfTable.isOpen());
    QVERIFY(w.dbfRowIndexHash.isEmpty());
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(!w.ui->menudbftools->menuAction()->isVisible());
    // The path is recorded even though the open failed.
    QCOMPARE(w.currentOpenFilePath, path);
    QVERIFY(!w.taskRunning);
}

// gbk.dbf holds 4 records, of which record 2 is deleted. Each filter re-reads the file and must
// keep the trim mode chosen before it.
void TestGuiDbfLoad::recordFilters()
{
    MainWindow &w = *window;
    const QString path = ModelFixtures + "gbk.dbf"; // 4 records, record 2 deleted
    w.initFile(path, false, false, false);
    QCOMPARE(w.tableWidget->rowCount(), 4);

    // The trim mode chosen before survives the filter's re-read.
    w.ui->actionleft->trigger();
    // 1 is left trimming, set by actionleft.
    QCOMPARE(w.dbfSpaceTrimType, 1);

    w.ui->actionjustdelete->trigger();
    QCOMPARE(w.currentOpenFileType, 4);
    // 2 is the "deleted only" filter.
    QCOMPARE(w.dbfDataFilter, 2);
    QCOMPARE(w.dbfSpaceTrimType, 1);
    QCOMPARE(recordsOf(w.dbfRowIndexHash), (QList<int>{ 2 }));
    QCOMPARE(w.tableWidget->rowCount(), 1);
    // The field is 20 bytes and "删除记录" takes 8 of them in GBK. Left trimming keeps the 12 trailing
    // blanks, giving 4 + 12 = 16 characters.
    QCOMPARE(w.tableWidget->item(0, 0)->text(), QStringLiteral("删除记录") + QString(12, ' ')); // 8 bytes of 20
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录1行-仅显示已删除的记录")));
    // The action of the filter in force and that of the trim mode in force are disabled; all the
    // others are enabled.
    QVERIFY(!w.ui->actionjustdelete->isEnabled());
    QVERIFY(w.ui->actionalldata->isEnabled() && w.ui->actionnotdelete->isEnabled());
    QVERIFY(!w.ui->actionleft->isEnabled());
    QVERIFY(w.ui->actionleftright->isEnabled() && w.ui->actionright->isEnabled());
    QVERIFY(!w.loadingData);

    w.ui->actionnotdelete->trigger();
    QCOMPARE(recordsOf(w.dbfRowIndexHash), (QList<int>{ 0, 1, 3 }));
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录3行-仅显示未删除的记录")));
    // Row 1 holds "  AB  " in a field of 20: left-trimmed it keeps its trailing blanks.
    QCOMPARE(w.tableWidget->item(1, 0)->text(), QStringLiteral("AB").leftJustified(18, ' '));

    w.ui->actionalldata->trigger();
    QCOMPARE(w.dbfRowIndexHash.size(), 4);
    QCOMPARE(w.dbfDataFilter, 0);

    // Any other open starts again with all records and both-side trimming.
    w.ui->actionnotdelete->trigger();
    w.initFile(path, false, false, false);
    QCOMPARE(w.dbfDataFilter, 0);
    QCOMPARE(w.dbfSpaceTrimType, 0);
    QCOMPARE(w.dbfRowIndexHash.size(), 4);
}

// The encoding here is reported as GB18030 and the Chinese text decodes. The "deleted only" filter
// on a table with no deleted records keeps the table open with zero rows.
void TestGuiDbfLoad::deletedOnlyWithoutDeletedRecords()
{
    MainWindow &w = *window;
    w.initFile(ModelFixtures + "nocp.dbf", false, false, false);
    QCOMPARE(w.dbfFileDefinition.getEcoding(), QStringLiteral("GB18030"));
    QCOMPARE(w.tableWidget->item(0, 0)->text(), QStringLiteral("中文名称"));
    w.ui->actionjustdelete->trigger();
    QCOMPARE(w.currentOpenFileType, 4);
    QVERIFY(w.dbfRowIndexHash.isEmpty());
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录0行-仅显示已删除的记录")));
}

// Slots are called directly so the guards are reached even where the action itself would be
// disabled.
void TestGuiDbfLoad::filterRefusals()
{
    MainWindow &w = *window;
    // No DBF table open: nothing happens.
    w.statusBar_disPlayMessage(QStringLiteral("之前"));
    w.on_actionjustdelete_triggered();
    QCOMPARE(w.dbfDataFilter, 0);
    QCOMPARE(status(), QStringLiteral("之前"));

    w.initFile(ModelFixtures + "gbk.dbf", false, false, false);
    // The filter already in force is not re-read.
    w.statusBar_disPlayMessage(QStringLiteral("之前"));
    // The "all records" filter is already in force, so the slot returns without touching the
    // status.
    w.on_actionalldata_triggered();
    QCOMPARE(status(), QStringLiteral("之前"));

    // While a task runs the busy guard answers.
    w.taskRunning = true;
    w.taskRunningMessage = QStringLiteral("正在进行统计,请稍后...");
    w.ui->actionjustdelete->trigger();
    QCOMPARE(w.dbfDataFilter, 0);
    QCOMPARE(w.dbfRowIndexHash.size(), 4);
    QCOMPARE(status(), QStringLiteral("正在进行统计,请稍后..."));
    w.taskRunning = false;
}

// forceStopTask is raised before the open so the load is cancelled. It is lowered at once so it
// cannot stop anything later.
void TestGuiDbfLoad::cancelledScanLeavesNoTable()
{
    MainWindow &w = *window;
    w.forceStopTask = true;
    w.initFile(LoadFixtures + "MANY2500.DBF", false, true, false);
    w.forceStopTask = false;
    QCOMPARE(w.currentOpenFileType, -1);
    QVERIFY(w.dbfRowIndexHash.isEmpty());
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(!w.taskRunning);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A filter whose rows the memory left cannot hold refuses the table with a
// message (the program is not left to be killed); all records shown need no
// memory per record and open.
void TestGuiDbfLoad::tooLargeForMemoryIsRefused()
{
    MainWindow &w = *window;
    // The probe reports 1 MiB of free memory. The destructor removes it even when a failed
    // QCOMPARE returns early, so later tests are not affected.
    struct ProbeGuard
    {
        ProbeGuard() { DbfRowMap::setMemoryProbe([] { return qint64(1024) * 1024; }); }
        ~ProbeGuard() { DbfRowMap::setMemoryProbe(nullptr); }
    } probe;
    w.initFile(LoadFixtures + "MANY2500.DBF", false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);
    QCOMPARE(w.dbfRowIndexHash.size(), 2500);
    // With all records shown the map is the identity, which needs no per-record storage, so the
    // open succeeds under the small probe.
    QVERIFY(w.dbfRowIndexHash.isIdentity());

    // The "not deleted" filter needs a map of all 2500 rows, which the probe says cannot fit. The
    // table is closed as if the open had failed.
    w.ui->actionnotdelete->trigger();
    QCOMPARE(w.currentOpenFileType, -1);
    QVERIFY(!w.dbfTable.isOpen());
    QVERIFY(w.dbfRowIndexHash.isEmpty());
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(!w.ui->menudbftools->menuAction()->isVisible());
    QVERIFY(!w.taskRunning);
    // The same text appears in the status label and in a single warning box.
    const QString text = DbfRowIndexBuilder::outOfMemoryMessage(2500);
    QCOMPARE(status(), text);
    QCOMPARE(answer.boxTexts, QStringList{ text });
    QCOMPARE(answer.boxIcons, QList<int>{ int(QMessageBox::Warning) });
}

// A header whose record count is not what the file holds is told with both
// counts; the table shows the records both agree on.
void TestGuiDbfLoad::headerRecordCount_data()
{
    // DbfTables::table(n, m) writes n records under a header claiming m. The rows shown are the
    // lower of the two counts, and a warning box appears only when the header and the whole
    // records disagree.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("warning");

    // 499 whole records and half of the 500th.
    QByteArray cut = DbfTables::table(500, 505);
    // Keeps 499 whole records and 10 bytes of the 500th.
    cut.truncate(int(DbfTables::recordOffset(499)) + 10);
    QTest::newRow("claims more, cut inside a record")
        << cut << 499 << QStringLiteral("文件头中记录数为505行,但是文件中只有499行完整的记录");
    QTest::newRow("claims fewer") << DbfTables::table(505, 500) << 500
                                  << QStringLiteral("文件头中记录数为500行,但是文件中有505行完整的记录");
    QTest::newRow("claims fewer, no end-of-file mark")
        << DbfTables::table(505, 500).chopped(1) << 500
        << QStringLiteral("文件头中记录数为500行,但是文件中有505行完整的记录");
    // Dropping the last 12 bytes leaves 504 whole records and part of the 505th. That agrees with
    // the header's 504, so no warning appears.
    QTest::newRow("claims fewer, half a record more") << DbfTables::table(505, 504).chopped(12) << 504
                                                      << QString();
    // The last record's integer field holds 0x1A000000, stored low byte first as
    // 00 00 00 1A: the file's last byte is the record's, not the end-of-file mark.
    const QByteArray endsInMark = DbfTables::oneFieldTable(
        'I', 4, { QByteArray(4, '\0'), QByteArray("\x01\0\0\0", 4), QByteArray("\0\0\0\x1A", 4) });
    // claiming rewrites the header's record count. Here the file holds 3 records and the header
    // says 2.
    QTest::newRow("claims fewer, last record ends in 0x1A, no end-of-file mark")
        << DbfTables::claiming(endsInMark.chopped(1), 2) << 2
        << QStringLiteral("文件头中记录数为2行,但是文件中有3行完整的记录");
    QTest::newRow("claims fewer, last record ends in 0x1A, then the mark")
        << DbfTables::claiming(endsInMark, 2) << 2 << QStringLiteral("文件头中记录数为2行,但是文件中有3行完整的记录");
    // Header and file both hold 3 records. The final 0x1A is read as record data, not as an
    // end-of-file mark, so no warning appears.
    QTest::newRow("whole, last record ends in 0x1A, no end-of-file mark") << endsInMark.chopped(1) << 3 << QString();
    QTest::newRow("whole") << DbfTables::table(500) << 500 << QString();
    QTest::newRow("whole, no end-of-file mark") << DbfTables::table(500).chopped(1) << 500 << QString();
}

// Each row's bytes are written as QUOTE_COUNT.DBF and opened. The check is for the row count, for
// exactly one warning box when a warning is expected, and for no box otherwise.
void TestGuiDbfLoad::headerRecordCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, warning);
    MainWindow &w = *window;
    w.initFile(fixture->writeDataFile("QUOTE_COUNT.DBF", bytes), false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);
    QCOMPARE(w.tableWidget->rowCount(), rows);
    QVERIFY(status().startsWith(QStringLiteral("文件解析完毕!成功读取记录%1行").arg(rows)));
    if (warning.isEmpty()) {
        QVERIFY2(answer.boxTexts.isEmpty(), qPrintable(answer.boxTexts.join('\n')));
        return;
    }
    QCOMPARE(answer.boxIcons, QList<int>{int(QMessageBox::Warning)});
    QVERIFY2(answer.boxTexts.value(0).contains(warning), qPrintable(answer.boxTexts.value(0)));
}

// Rebuilds the window on the configuration shipped with the program, replacing the one init built
// from ConfigFiles.
void TestGuiDbfLoad::shippedSample()
{
    WindowFixture::Options options;
    options.shippedConfig = true;
    makeWindow(options);
    MainWindow &w = *window;
    w.initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/QUOTE20240102.DBF"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 4);
    QCOMPARE(w.ui->lineEditUseIni->text(), QStringLiteral("DBF_quote.ini"));
    QCOMPARE(w.ui->lineEditFileType->text(), QStringLiteral("QUOTE*.DBF"));
    // The shipped description has no markup.
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QStringLiteral("证券行情库"));
    QCOMPARE(w.tableWidget->rowCount(), 5);
    QCOMPARE(w.tableWidget->horizontalHeaderItem(7)->text(), QStringLiteral("CJJE-成交金额"));
    QCOMPARE(w.tableWidget->item(0, 1)->text(), QStringLiteral("样例银行"));

    // The "not deleted" filter drops one record, leaving 4 rows.
    w.ui->actionnotdelete->trigger();
    QCOMPARE(w.tableWidget->rowCount(), 4);
    // The third shown row is record 3: record 2 is the deleted one.
    QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&w.dbfTable, &w.dbfFileDefinition, 2, 0, &w.dbfRowIndexHash,
                                                    w.dbfSpaceTrimType),
             QStringLiteral("510001"));
}

// Runs the test object inside a QApplication.
QTEST_MAIN(TestGuiDbfLoad)
#include "tst_gui_dbfload.moc"
