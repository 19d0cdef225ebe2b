/*
 * Tests the main window's per-cell field analysis, its analysis window and the file-check button.
 * Each test gets a new hidden MainWindow from WindowFixture in init, and cleanup drops it. A test
 * opens OFD, fixed-length, CSV, DBF or index content through the fixture and selects a cell. It
 * then calls showOFDOrFixedFiledAnalysis and reads the rows of the DialogShowTableFieldCheck
 * children that the call parents to the window. ModalRunner handlers answer message boxes and file
 * prompts without user input, and they also record what was shown, so the tests can check the
 * titles, texts and saved files.
 */
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>

#include "checks/dialogshowtablefieldcheck.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// One field of the test layout: its type letter, total length in bytes and number of decimals;
// fields() adds the names.
struct FieldSpec
{
    const char *type;
    int length;
    int decimals;
};

// Code A(6), amount N(10,2), memo C(6), flag of an unknown type X(2).
const QList<FieldSpec> kFields{{"A", 6, 0}, {"N", 10, 2}, {"C", 6, 0}, {"X", 2, 0}};

// Turns kFields into layout fields, naming field i "Field<i>" and "字段<i>"; these names come back
// as the first two analysis values, e.g. "字段1" and "Field1" for column 1.
QList<TestLayouts::Field> fields()
{
    QList<TestLayouts::Field> list;
    for (int i = 0; i < kFields.size(); ++i)
        list << TestLayouts::Field{QString::fromLatin1(kFields.at(i).type), kFields.at(i).length,
                                   kFields.at(i).decimals, QStringLiteral("Field%1").arg(i),
                                   QStringLiteral("字段%1").arg(i)};
    return list;
}

// TAV_SOURCE_DIR is joined in at compile time, so the DBF fixtures are read from the source tree,
// not from the build directory.
const QString DbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");

// Builds one 24-byte record in kFields order: code (6) + amount (10) + memo (6) + the 2-byte
// unknown field, always "XY". Only the memo is padded or cut here, after it is encoded with the
// given codec, so callers must pass a 6-byte code and a 10-byte amount. Example: "中a" in GB18030
// is 3 bytes, so the memo becomes "中a" plus three blanks.
QByteArray record(const QByteArray &code, const QByteArray &amount, const QString &memo, QTextCodec *codec)
{
    return code + amount + codec->fromUnicode(memo).leftJustified(6, ' ', true) + "XY";
}

// Collects the text of one column over every row; each row must have an item in that column.
QStringList valuesOf(const QTableWidget *table, int column)
{
    QStringList values;
    for (int r = 0; r < table->rowCount(); ++r)
        values << table->item(r, column)->text();
    return values;
}

// Only direct children are searched, so this counts the analysis windows parented to the main
// window and no deeper widgets.
QList<DialogShowTableFieldCheck *> analysisWindows(MainWindow *w)
{
    return w->findChildren<DialogShowTableFieldCheck *>(QString(), Qt::FindDirectChildrenOnly);
}

// What the dialog handler in fileCheckButton saw: how many message boxes, and the title, text and
// format of the last one.
struct Box
{
    int count = 0;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};
} // namespace

class TestGuiAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void analysisOfOfdCell_data();
    void analysisOfOfdCell();
    void analysisOfFixedCell_data();
    void analysisOfFixedCell();
    void noAnalysisForOtherFiles_data();
    void noAnalysisForOtherFiles();
    void windowCopyAndScreenshot();
    void fileCheckButton_data();
    void fileCheckButton();

private:
    void makeWindow(WindowFixture::Options options = {});
    // Owns the fixture and its window; w points into it and is valid only until the fixture is
    // reset or rebuilt.
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestGuiAnalysis::init()
{
    makeWindow();
}

// Forces show off whatever the caller passed, so the window is never put on screen; rebuild
// replaces any earlier fixture.
void TestGuiAnalysis::makeWindow(WindowFixture::Options options)
{
    options.show = false;
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

// Destroying the fixture here means init builds every test row on a fresh window, with no analysis
// windows or handler effects left over.
void TestGuiAnalysis::cleanup()
{
    window.reset();
    w = nullptr;
}

// Each row gives the code and amount bytes of the record under test, its memo text, the column to
// analyse, and the nine values expected in the second column of the analysis window.
void TestGuiAnalysis::analysisOfOfdCell_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("values");

    const QString hexLabel = QStringLiteral("逐字符16进制(GB18030编码)");
    // "0001234567" with 2 decimals is read as 1234567 hundredths, shown as 12,345.67; the hex row
    // lists each character of that parsed value with its byte.
    QTest::newRow("N with two decimals: separators in the parsed and hex rows")
        << QByteArray("A1") << QByteArray("0001234567") << QString() << 1
        << QStringList{"字段1", "Field1", "N(数值型)", "10", "2", "[0001234567]", "[12,345.67]",
                       "[1:31]-[2:32]-[,:2C]-[3:33]-[4:34]-[5:35]-[.:2E]-[6:36]-[7:37]", "字段值符合接口约束"};
    // The blank still parses to the same value; only the validity row changes, to the warning
    // about blank padding in numeric fields.
    QTest::newRow("N with a blank")
        << QByteArray("A1") << QByteArray("00 1234567") << QString() << 1
        << QStringList{"字段1", "Field1", "N(数值型)", "10", "2", "[00 1234567]", "[12,345.67]",
                       "[1:31]-[2:32]-[,:2C]-[3:33]-[4:34]-[5:35]-[.:2E]-[6:36]-[7:37]",
                       "数值型字段不建议使用空格填充,部分厂商系统不支持,长度补位建议填充0"};
    // The code is padded to "  12  " in the record; the parsed value drops only the trailing
    // blanks, and the validity row warns about the leading ones.
    QTest::newRow("A with leading blanks")
        << QByteArray("  12  ") << QByteArray("0000000000") << QString() << 0
        << QStringList{"字段0", "Field0", "A(数字字符型)", "6", "0", "[  12  ]", "[  12]", "[ :20]-[ :20]-[1:31]-[2:32]",
                       "数字字符型字段不建议以空格开头"};
    // The raw row keeps the memo's trailing blanks, while the parsed and hex rows leave them out;
    // "中" takes two GB18030 bytes in the hex row.
    QTest::newRow("C keeps its blanks only in the raw row")
        << QByteArray("A1") << QByteArray("0000000000") << QStringLiteral("中a") << 2
        << QStringList{"字段2", "Field2", "C(字符型)", "6", "0", "[中a   ]", "[中a]", "[中:D6D0]-[a:61]", "字段值符合接口约束"};
    // Type X gets an empty type description, its bytes are shown unchanged, and the validity row
    // says it cannot be analysed.
    QTest::newRow("unknown type")
        << QByteArray("A1") << QByteArray("0000000000") << QString() << 3
        << QStringList{"字段3", "Field3", "", "2", "0", "[XY]", "[XY]", "[X:58]-[Y:59]", "未知类型字段,无法分析"};
}

// Loads four records in pages of two and analyses row 1 of page 2, which is record 4. The title
// and status give that record number over the whole file and the column number plus one.
void TestGuiAnalysis::analysisOfOfdCell()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, amount);
    QFETCH(QString, memo);
    QFETCH(int, column);
    QFETCH(QStringList, values);

    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    // The cell is on page 2 of pages of 2 records: record 4.
    QList<QByteArray> records;
    // Three all-zero filler records put the record under test on the second page.
    for (int i = 0; i < 3; ++i)
        records << record("000000", "0000000000", QString(), gb);
    // Pads the code to 6 bytes so the record keeps its 24-byte length and the later fields stay at
    // their offsets.
    records << record(code.leftJustified(6, ' '), amount, memo, gb);
    // Set before opening, so the file is split into pages of two when it loads.
    window->setRowsPerPage(2);
    window->openOfd(TestLayouts::ofd(fields()), records);
    w->pageJump(2, -2);
    w->tableWidget->setCurrentCell(1, column);

    w->showOFDOrFixedFiledAnalysis();

    // Example: column 1 gives "分析第4行第2列数据数据".
    const QString title = QStringLiteral("分析第4行第%1列数据数据").arg(column + 1);
    QCOMPARE(w->statusLabelMessage->text(), title);
    const QList<DialogShowTableFieldCheck *> windows = analysisWindows(w);
    QCOMPARE(windows.size(), 1);
    DialogShowTableFieldCheck *dialog = windows.first();
    QCOMPARE(dialog->windowTitle(), title);
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(valuesOf(dialog->table(), 1), values);
    QCOMPARE(valuesOf(dialog->table(), 0),
             (QStringList{"字段定义中文名", "字段定义英文名", "字段定义类型", "字段定义总长度", "字段定义小数长度",
                          "字段原始值(不包含括号)", "字段解析值(不包含括号)", "逐字符16进制(GB18030编码)", "字段值合法性"}));

    // Every analysis opens a window of its own.
    w->showOFDOrFixedFiledAnalysis();
    // The second call adds another window instead of reusing the open one.
    QCOMPARE(analysisWindows(w).size(), 2);
}

// A 24-byte record is whole. At 21 bytes it stops inside the memo, which covers bytes 16 to 21, so
// the memo field is incomplete. Each length is tried with compression off and on.
void TestGuiAnalysis::analysisOfFixedCell_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<int>("recordLength");
    QTest::addColumn<bool>("opens");

    QTest::newRow("whole record") << 0 << 24 << true;
    QTest::newRow("whole record, compressed") << 1 << 24 << true;
    QTest::newRow("memo field cut off") << 0 << 21 << false;
    QTest::newRow("memo field cut off, compressed") << 1 << 21 << false;
}

void TestGuiAnalysis::analysisOfFixedCell()
{
    QFETCH(int, compressLevel);
    QFETCH(int, recordLength);
    QFETCH(bool, opens);

    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    WindowFixture::Options options;
    options.settings = {{"compresslevel", QString::number(compressLevel)}};
    // The compress level comes from settings, so the window is rebuilt with it, and the check
    // after it confirms it took effect.
    makeWindow(options);
    QCOMPARE(w->compressLevel, compressLevel);
    // "中" is 3 bytes in UTF-8, padded with 3 blanks; cutting to 21 bytes drops the last memo byte
    // and the "XY" field.
    const QByteArray bytes = record("000001", "0000000000", QStringLiteral("中"), utf8).left(recordLength);
    window->openFixed(TestLayouts::fixed(fields(), 0, QStringLiteral("UTF-8")), QList<QByteArray>{bytes});
    // Column 2 is the memo.
    w->tableWidget->setCurrentCell(0, 2);

    w->showOFDOrFixedFiledAnalysis();

    const QList<DialogShowTableFieldCheck *> windows = analysisWindows(w);
    // When the selected field is incomplete, the status says it is uninitialised and no window
    // opens.
    if (!opens) {
        QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("未初始化的字段,无法分析..."));
        QVERIFY(windows.isEmpty());
        return;
    }
    QCOMPARE(windows.size(), 1);
    const QTableWidget *table = windows.first()->table();
    // The hex label names the layout's own encoding, and "中" shows its three UTF-8 bytes.
    QCOMPARE(table->item(5, 1)->text(), QStringLiteral("[中   ]"));
    QCOMPARE(table->item(7, 0)->text(), QStringLiteral("逐字符16进制(UTF-8编码)"));
    QCOMPARE(table->item(7, 1)->text(), QStringLiteral("[中:E4B8AD]"));
}

void TestGuiAnalysis::noAnalysisForOtherFiles_data()
{
    // fileType is the value currentOpenFileType must take afterwards; lengthType 1 makes a fixed
    // layout that counts characters.
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("lengthType");
    QTest::newRow("FIXED counting characters") << 3 << 1;
    QTest::newRow("CSV") << 2 << 0;
    QTest::newRow("DBF") << 4 << 0;
    QTest::newRow("index file") << 0 << 0;
    QTest::newRow("no file") << -1 << 0;
}

void TestGuiAnalysis::noAnalysisForOtherFiles()
{
    QFETCH(int, fileType);
    QFETCH(int, lengthType);
    const QList<QByteArray> records{QByteArray(24, '0')};
    // Any dialog raised while opening, e.g. for the DBF fixture, is answered with 0.
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    switch (fileType) {
    case 3:
        window->openFixed(TestLayouts::fixed(fields(), lengthType, QStringLiteral("UTF-8")), records);
        break;
    case 2:
        window->openCsv(TestLayouts::csv(), {QStringLiteral("A")}, records);
        break;
    case 4:
        window->openFile(DbfFixtures + "nocp.dbf");
        break;
    case 0:
        window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
        break;
    default:
        break;
    }
    QCOMPARE(w->currentOpenFileType, fileType);
    // Cases with no rows skip the selection.
    if (w->tableWidget->rowCount() > 0)
        w->tableWidget->setCurrentCell(0, 0);
    // A known status text shows afterwards that the analysis wrote nothing to the status bar.
    w->statusBar_disPlayMessage(QStringLiteral("before"));

    w->showOFDOrFixedFiledAnalysis();

    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("before"));
    QVERIFY(analysisWindows(w).isEmpty());
}

// Builds an analysis window straight from rows. Clearing the list after construction shows the
// window keeps its own copy. The raw-value row gains the "(不包含括号)" label and brackets around its
// value, while other labels stay as given. The 500-character validity text must wrap into a taller
// row.
void TestGuiAnalysis::windowCopyAndScreenshot()
{
    QList<QStringList> rows{{"字段定义中文名", "金额"},
                            {"字段原始值", " 12 "},
                            {"字段值合法性", QStringLiteral("xxxx ").repeated(100)}};
    DialogShowTableFieldCheck dialog(&rows, w);
    rows.clear(); // the window keeps its own copy
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.table();
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogShowTableFieldCheck"));
    QCOMPARE(dialog.minimumSize(), QSize(600, 400));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("列描述"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("列内容"));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("字段原始值(不包含括号)"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("[ 12 ]"));
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("字段值合法性"));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The long value wraps into a taller row once the row-height timer ran.
    QTRY_VERIFY(table->rowHeight(2) > table->rowHeight(0));

    // Before any context-menu request the copy takes the first cell.
    QApplication::clipboard()->clear();
    // Before any context-menu request, copy takes cell (0, 0).
    dialog.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("字段定义中文名"));
    // A request below the last row opens no menu and leaves nothing to copy.
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    // Make room below the last row whatever height the wrapped row took.
    dialog.resize(dialog.width(), 1400);
    QTRY_VERIFY(table->visualItemRect(table->item(2, 0)).bottom() + 10 < table->viewport()->height());
    // A point 5 pixels below the last row; rowAt returning -1 confirms it is on no row.
    const QPoint below(5, table->visualItemRect(table->item(2, 0)).bottom() + 5);
    QCOMPARE(table->rowAt(below.y()), -1);
    // A request on no row selects nothing, so the next copy leaves the clipboard as it was.
    dialog.on_tableWidget_customContextMenuRequested(below);
    dialog.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unchanged"));
    // A request on a cell copies that cell.
    const QRect cell = table->visualItemRect(table->item(1, 1));
    // A request at a cell's centre makes that cell the one copied.
    dialog.on_tableWidget_customContextMenuRequested(cell.center());
    dialog.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[ 12 ]"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString asked;
    // Records the caption of the save prompt and answers with a path without extension; the check
    // then reads "shot.png", so saveScreen adds the extension.
    ModalRunner::setFileHandler([&](const QString &caption) {
        asked = caption;
        return QStringList{dir.filePath(QStringLiteral("shot"))};
    });
    dialog.saveScreen();
    QCOMPARE(asked, QStringLiteral("截图另存为"));
    QImage image(dir.filePath(QStringLiteral("shot.png")));
    // The screenshot has the size of the whole dialog.
    QCOMPARE(image.size(), dialog.size());

    // An empty answer acts as cancel: no second file appears.
    ModalRunner::setFileHandler([](const QString &) { return QStringList(); });
    dialog.saveScreen();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"shot.png"});
}

void TestGuiAnalysis::fileCheckButton_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The OFD text is built from the header lines. The sender code keeps its markup as written.
    // The count "00000003" in the header is set against the 2 records that loaded.
    QTest::newRow("OFD")
        << 1 << false << 1 << "文件检查结果"
        << "文件解析情况如下:\r\n文件发送者代码:<b>F01</b>\r\n文件接收者代码:T02\r\n文件传递日期:20240105\r\n"
           "文件内标识的总记录数:00000003,成功加载记录数:2\r\n换行符:CRLF风格换行符\r\n"
           "文件尾特征:文件最后一行有换行符~~\r\n";
    QTest::newRow("FIXED")
        << 3 << false << 1 << "文件检查结果"
        << "文件解析情况如下:\r\n使用的配置文件:FIXED_T.ini\r\n使用的解析器配置:[T_V1]\r\n加载的文件头行数:14\r\n"
           "文件内标识的总记录数00000003,实际加载的数据行数:2\r\n配置的文件尾行数:1,实际加载的文件尾行数:1\r\n"
           "换行符:CRLF风格换行符\r\n文件尾特征:文件最后一行有换行符~~\r\n";
    QTest::newRow("CSV")
        << 2 << false << 1 << "文件检查结果"
        << "文件解析情况如下:\r\n使用的配置文件:CSV_T.ini\r\n使用的解析器配置:[T_2]\r\n加载的文件头行数:14\r\n"
           "加载的数据行数:2\r\n配置的文件尾行数:2,实际加载的文件尾行数1\r\n"
           "换行符:CRLF风格换行符\r\n文件尾特征:文件最后一行有换行符~~\r\n";
    // A running task stops the check before any box appears, and the status shows the task's
    // message instead.
    QTest::newRow("OFD while busy") << 1 << true << 0 << "" << "";
    // DBF and no file give no box at all.
    QTest::newRow("DBF") << 4 << false << 0 << "" << "";
    QTest::newRow("no file") << -1 << false << 0 << "" << "";
}

void TestGuiAnalysis::fileCheckButton()
{
    QFETCH(int, fileType);
    QFETCH(bool, busy);

    // Header lines as an OFD file with 3 fields has them; line 3 carries markup.
    // The file ended with CRLF line breaks, its last line with one too.
    LoadedRecords lines;
    lines.headerLines = QStringList{"OFDCFDAT", "22", "<b>F01</b>", "T02", "20240105", "001", "07", "F01", "T02", "3",
                                    "A", "B", "C", "00000003"};
    lines.records << "1" << "2";
    lines.footerLines << "OFDCFEND";
    lines.ofdFooterLine = "OFDCFEND";
    lines.lastLineHasNewLine = true;
    // Each expected text names CRLF line breaks for this value of newLineType.
    QCOMPARE(w->newLineType, 1);
    const QList<TestLayouts::Field> one{{"C", 1, 0, "A", "A"}};
    switch (fileType) {
    case 1:
        window->openOfd(TestLayouts::ofd(one), lines);
        break;
    // The ini and parser names come back in the text. Header row 14 is "00000003", the count the
    // text reports, and one footer row is configured.
    case 3: {
        FIXEDFileDefinition layout = TestLayouts::fixed(one);
        layout.setFileIni(QStringLiteral("FIXED_T.ini"));
        layout.setFileNameWithVersion(QStringLiteral("T_V1"));
        layout.setEndIgnoreRow(1);
        layout.setRowcountcheckrow(14);
        window->openFixed(layout, lines);
        break;
    }
    // Two footer rows are configured but one is loaded, and the text gives both counts.
    case 2: {
        CsvFileDefinition layout = TestLayouts::csv();
        layout.setFileIni(QStringLiteral("CSV_T.ini"));
        layout.setFileNameWithCount(QStringLiteral("T_2"));
        layout.setEndIgnoreRow(2);
        window->openCsv(layout, {QStringLiteral("A")}, lines);
        break;
    }
    case 4:
        ModalRunner::setDialogHandler([](QDialog *) { return 0; });
        window->openFile(DbfFixtures + "nocp.dbf");
        break;
    default:
        break;
    }
    QCOMPARE(w->currentOpenFileType, fileType);
    // Set after opening, so the busy state only affects the button click.
    if (busy) {
        w->taskRunning = true;
        w->taskRunningMessage = QStringLiteral("正在忙");
    }

    Box box;
    // Counts only message boxes; any other dialog gets 0 and is not counted. Each box is answered
    // with Ok.
    ModalRunner::setDialogHandler([&box](QDialog *dialog) {
        auto *message = qobject_cast<QMessageBox *>(dialog);
        if (!message)
            return 0;
        ++box.count;
        box.title = message->windowTitle();
        box.text = message->text();
        box.format = message->textFormat();
        return int(QMessageBox::Ok);
    });
    w->ui->pushButtonOpenFile_2->click();

    QTEST(box.count, "boxes");
    if (busy)
        QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("正在忙"));
    if (box.count == 0)
        return;
    QTEST(box.title, "title");
    QTEST(box.text, "text");
    // Plain text means "<b>F01</b>" is shown literally rather than as bold.
    QCOMPARE(box.format, Qt::PlainText);
}

QTEST_MAIN(TestGuiAnalysis)
#include "tst_gui_analysis.moc"
