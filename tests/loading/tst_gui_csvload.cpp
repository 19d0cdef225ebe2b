// Loading delimiter files into the main window through the open-file road: a
// configured layout, the last-line warning, the reasons table, failures, and the
// automatic delimiter engine for names no layout claims.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/storedrecords.h"
#include "support/windowfixture.h"

namespace {

// Test fixtures for delimiter files. The config subfolder holds the test layouts used by default.
const QString FixtureDir = QStringLiteral(TAV_FIXTURES_DIR "/csv");

} // namespace

class TestGuiCsvLoad : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts on a fresh window over the test layouts. Tests that need settings or the
    // shipped layouts call makeWindow again.
    void init();
    void cleanup();

    void configuredLayout_data();
    void configuredLayout();
    void lastLineWarning_data();
    void lastLineWarning();
    void singleColumnFile();
    void reasonsTable();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void automaticEngine();
    void automaticEngineRefuses();
    void shippedSamples_data();
    void shippedSamples();

private:
    // A window on the test layouts, or on a copy of the shipped ones; message boxes
    // are answered and recorded.
    void makeWindow(bool shipped, const QMap<QString, QString> &settings = {});
    // Writes a data file through the current fixture and returns its path. It depends on
    // makeWindow having created that fixture.
    QString writeFile(const QString &name, const QByteArray &content);

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    // Text and format of each message box shown since the last makeWindow, in order.
    // lastLineWarning checks the format to make sure a quoted line is not shown as rich text.
    QStringList boxTexts;
    QList<int> boxFormats;
};

void TestGuiCsvLoad::init()
{
    makeWindow(false);
}

void TestGuiCsvLoad::makeWindow(bool shipped, const QMap<QString, QString> &settings)
{
    // The old fixture is destroyed first, so only one window and one data directory exist at a
    // time.
    fixture.reset();
    WindowFixture::Options options;
    options.settings = settings;
    if (shipped)
        options.shippedConfig = true;
    else
        options.configFrom = FixtureDir + "/config";
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    // QVERIFY returns early from this void helper on failure, so the lists below stay uncleared
    // and the handler is not installed.
    QVERIFY(window);
    boxTexts.clear();
    boxFormats.clear();
    // Modal dialogs must not block the test. A message box is recorded and answered Ok, and any
    // other dialog is rejected.
    ModalRunner::setDialogHandler([this](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            boxTexts << box->text();
            boxFormats << int(box->textFormat());
            return int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });
}

void TestGuiCsvLoad::cleanup()
{
    fixture.reset();
    window = nullptr;
}

QString TestGuiCsvLoad::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

void TestGuiCsvLoad::configuredLayout_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::newRow("as read") << 0;
    QTest::newRow("compressed") << 6;
}

void TestGuiCsvLoad::configuredLayout()
{
    QFETCH(int, compressLevel);
    makeWindow(false, {{"compresslevel", QString::number(compressLevel)}});
    MainWindow &w = *window;
    // The compresslevel setting must reach the window before loading, because the stored records
    // are checked with that same level.
    QCOMPARE(w.compressLevel, compressLevel);
    // The quoted field "张三,李四" holds a comma but must stay a single cell, as the check on item(0,
    // 1) shows.
    const QList<QByteArray> records{"A001,\"张三,李四\",12.50", "A002,王五,7"};
    w.initFile(writeFile("orders_20240105.csv", "订单号,客户,金额\r\n" + records.join("\r\n") + "\r\n"), false, false,
               false);
    // Type 2 marks a loaded delimiter file. The failure tests expect -1, meaning nothing is open.
    QCOMPARE(w.currentOpenFileType, 2);
    QCOMPARE(w.csvFileDefinition.getConfigSegment(), QString("[ORDERS_*.CSV|1]"));
    QCOMPARE(w.fileHeaderList, QStringList("订单号,客户,金额"));
    QCOMPARE(plainRecords(w.fileContentList, compressLevel), records);
    QVERIFY(noneLargerThanRead(w.fileContentList, records));
    QVERIFY(w.fileFooterList.isEmpty());
    QCOMPARE(w.ui->lineEditUseIni->text(), QString("CSV_test.ini"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QString("订单明细"));
    QCOMPARE(w.ui->lineEditFileType->text(), QString("CSV文件"));
    QCOMPARE(w.ui->labelFileTransferDate->text(), QString("解析配置:"));
    QCOMPARE(w.ui->lineEditFileTransferDate->text(), QString("[ORDERS_*.CSV|1]"));
    QCOMPARE(w.tableWidget->rowCount(), 2);
    QCOMPARE(w.tableWidget->columnCount(), 3);
    QCOMPARE(w.tableWidget->item(0, 1)->text(), QString("张三,李四"));
    QVERIFY(w.statusLabelMessage->text().startsWith("文件解析完毕!成功读取记录2行"));
    QVERIFY(boxTexts.isEmpty());
    // No override cursor may remain once loading finishes, successful or not.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiCsvLoad::lastLineWarning_data()
{
    QTest::addColumn<QByteArray>("lastLine");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::newRow("configured last line") << QByteArray("END") << QString();
    QTest::newRow("another last line, quoted as plain text")
        << QByteArray("<b>END</b>")
        << "\r\n\r\n当前打开的文件最后一行内容是\"<b>END</b>\"不是\"END\",根据配置的解析规则,"
           "正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
    // A line of 150 KB would freeze the box: only its start is quoted.
    QTest::newRow("a long last line, cut")
        << QByteArray(150000, 'x')
        << "\r\n\r\n当前打开的文件最后一行内容是\"" + QString(200, 'x') + QChar(0x2026)
               + "\"不是\"END\",根据配置的解析规则,正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
}

void TestGuiCsvLoad::lastLineWarning()
{
    QFETCH(QByteArray, lastLine);
    QFETCH(QString, warning);
    MainWindow &w = *window;
    // Layout for TRADE_1.TXT: one header line, "|"-separated records, and one trailer line. The
    // trailer line goes to fileFooterList whether or not it matches the configured end line; a
    // mismatch only raises the box.
    w.initFile(writeFile("TRADE_1.TXT", "T V1\n1|A|10|\n2|B|20|\n" + lastLine + "\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 2);
    QCOMPARE(w.fileHeaderList, QStringList("T V1"));
    QCOMPARE(w.fileContentList, (QList<QByteArray>{"1|A|10|", "2|B|20|"}));
    QCOMPARE(w.fileFooterList, QStringList(QString::fromUtf8(lastLine)));
    QCOMPARE(w.tableWidget->rowCount(), 2);
    QVERIFY(w.statusLabelMessage->text().startsWith("文件解析完毕!成功读取记录2行"));
    if (warning.isEmpty()) {
        QVERIFY(boxTexts.isEmpty());
    } else {
        QCOMPARE(boxTexts, QStringList(warning));
        // The box must use plain text, so "<b>END</b>" appears as typed.
        QCOMPARE(boxFormats, QList<int>{int(Qt::PlainText)});
    }
}

void TestGuiCsvLoad::singleColumnFile()
{
    MainWindow &w = *window;
    w.initFile(writeFile("SINGLE_1.TXT", "甲\n乙\nEND\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 2);
    QCOMPARE(w.fileContentList.size(), 2);
    QCOMPARE(w.fileFooterList, QStringList("END"));
    QCOMPARE(w.ui->lineEditFileType->text(), QString("单列文件"));
    QVERIFY(boxTexts.isEmpty());
}

// BROKEN_1.CSV matches two layouts, and the table gets one row for each. Row 0 is unusable because
// its field count is invalid. Row 1 is usable, but the file's 3 title columns differ from the
// configured 5.
void TestGuiCsvLoad::reasonsTable()
{
    MainWindow &w = *window;
    w.initFile(writeFile("BROKEN_1.CSV", "a,b,c\n1,2,3\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(w.statusLabelMessage->text(),
             QString("解析失败,请查看具体解析失败原因后修正配置或者确认是否文件格式错误"));
    QVERIFY(w.fileContentList.isEmpty());
    QTableWidget *t = w.tableWidget;
    QCOMPARE(t->columnCount(), 12);
    QCOMPARE(t->rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < 12; ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"CSV配置文件", "文件匹配解析器", "文件用途解释", "配置文件是否可用",
                                   "配置文件不可用原因", "字段分隔符", "每行行尾以分隔符结束", "字段标题所在行",
                                   "数据内容起始行", "文件编码方式", "每行字段数", "解析匹配失败原因"}));
    auto cell = [t](int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); };
    QCOMPARE(cell(0, 1), QString("[BROKEN_*.CSV|1]"));
    QCOMPARE(cell(0, 3), QString("不可用"));
    QCOMPARE(cell(0, 4), QString("字段总数描述不是正确可用的数值(字段数需为大于0的整数)或者为AUTO(自动解析列数形式)"));
    QCOMPARE(cell(0, 5), QString());
    QCOMPARE(cell(0, 11), QString("配置文件不可用"));
    QStringList row1;
    for (int c = 0; c < 12; ++c)
        row1 << cell(1, c);
    QCOMPARE(row1, (QStringList{"CSV_test.ini", "[BROKEN_*.CSV|2]", "五列文件", "可用", "", ",(英文逗号)", "否", "1",
                                "2", "UTF-8", "5",
                                "在文件第1行找到的标题列数[3]和配置文件中的[5]不一致,可能不是本版本的文件,无法解析,"
                                "无法解析,如果这是一个新增字段的新版本,请先配置后再解析"}));
    // The reasons table is read-only, and its last column, the failure reason, stretches to fill
    // the width.
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(11), QHeaderView::Stretch);
}

void TestGuiCsvLoad::failuresLeaveNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("access"); // 0 written, 1 missing, 2 written without read permission
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << "ORDERS_1.CSV" << QByteArray() << 0 << "空文件,没有任何数据记录可工解析";
    // A single unbroken line of 163841 bytes is refused with the too-long message instead of being
    // parsed.
    QTest::newRow("line too long") << "ORDERS_2.CSV" << QByteArray(163841, 'x') << 0 << "单行数据过长,无法正常解析...";
    QTest::newRow("missing file") << "ORDERS_3.CSV" << QByteArray() << 1 << "文件:ORDERS_3.CSV打开失败,请重试";
    // Names no layout claims go to the automatic engine, which must not blame the
    // layouts for a file it could not read.
    QTest::newRow("missing, no layout by name") << "gone.txt" << QByteArray() << 1 << "文件:gone.txt打开失败,请重试";
    QTest::newRow("no read permission, no layout by name")
        << "locked.csv" << QByteArray("a,b\n1,2\n") << 2 << "文件:locked.csv打开失败,请重试";
}

void TestGuiCsvLoad::failuresLeaveNoFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, access);
    QFETCH(QString, message);
    MainWindow &w = *window;
    // For a missing file only the path is built, and nothing is written there.
    const QString path = access == 1 ? fixture->dataPath(name) : writeFile(name, content);
    // Leaves the owner write permission only. If the file can still be opened, this user bypasses
    // permissions and the case cannot be tested, so it is skipped.
    if (access == 2) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission");
    }
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(w.statusLabelMessage->text(), message);
    QVERIFY(w.fileContentList.isEmpty());
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// No layout claims people.txt, so the automatic engine picks "|" as the delimiter. It takes the
// first line as titles and treats "TOTAL 2", which does not split into three fields, as a trailer
// line, setting endIgnoreRow to 1.
void TestGuiCsvLoad::automaticEngine()
{
    MainWindow &w = *window;
    w.initFile(writeFile("people.txt", "NAME|AGE|CITY\nTom|12|Paris\nAnn|13|Rome\nTOTAL 2\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 2);
    QVERIFY(w.csvFileDefinition.getFfAuto());
    QCOMPARE(w.csvFileDefinition.getSplit(), QString("|"));
    QCOMPARE(w.fileHeaderList, QStringList("NAME|AGE|CITY"));
    QCOMPARE(w.fileContentList, (QList<QByteArray>{"Tom|12|Paris", "Ann|13|Rome"}));
    QCOMPARE(w.fileFooterList, QStringList("TOTAL 2"));
    QCOMPARE(w.csvFileDefinition.getEndIgnoreRow(), 1);
    QCOMPARE(w.ui->lineEditUseIni->text(), QString("自动解析引擎"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QString("基于 | 的固定分隔符文件"));
    QCOMPARE(w.tableWidget->horizontalHeaderItem(2)->text(), QString("CITY"));
    QVERIFY(w.statusLabelMessage->text().startsWith(
        "文件解析完毕!成功读取记录2行-[使用自动解析引擎解析,建议配置解析规则获得更好体验]"));
}

void TestGuiCsvLoad::automaticEngineRefuses()
{
    MainWindow &w = *window;
    // Plain prose has no usable delimiter, so the automatic engine refuses the file.
    w.initFile(writeFile("notes.txt", "just some words\nand more words\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    const QString reason("文件无法识别,请尝试配置解析规则,目前工具支持各类OFD文件,CSV文件,以及其他定长字段文件");
    QCOMPARE(w.statusLabelMessage->text(), reason);
    QVERIFY(w.fileContentList.isEmpty());
    // The reason, whole, in the reasons table (the status line is cut short).
    QCOMPARE(w.tableWidget->rowCount(), 1);
    QCOMPARE(w.tableWidget->columnCount(), 4);
    QCOMPARE(w.tableWidget->horizontalHeaderItem(3)->text(), QString("解析失败原因"));
    QCOMPARE(w.tableWidget->item(0, 3)->text(), reason);
    QVERIFY(w.ui->lineEditUseIni->text().isEmpty());
}

void TestGuiCsvLoad::shippedSamples_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("headerLines");
    QTest::addColumn<int>("footerLines");
    QTest::newRow("NAV, GB18030 with a title row") << "NAV_20240102.csv" << 1 << 0;
    QTest::newRow("TRADECFM, version row and end line") << "TRADECFM_20240102.TXT" << 1 << 1;
}

void TestGuiCsvLoad::shippedSamples()
{
    QFETCH(QString, sample);
    QFETCH(int, headerLines);
    QFETCH(int, footerLines);
    // Uses a copy of the shipped layouts instead of the test ones, so the shipped samples are
    // checked against the configuration that ships with them.
    makeWindow(true);
    const QString path = QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Counts '\n' to get the line count, which assumes every line of the sample ends with one.
    // Records should then be lines minus header lines minus trailer lines.
    const int lines = f.readAll().count('\n');
    MainWindow &w = *window;
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 2);
    QCOMPARE(w.fileHeaderList.size(), headerLines);
    QCOMPARE(w.fileFooterList.size(), footerLines);
    QCOMPARE(w.fileContentList.size(), lines - headerLines - footerLines);
    QCOMPARE(w.tableWidget->columnCount(), w.csvFileDefinition.getFieldCount());
    QVERIFY(w.statusLabelMessage->text().startsWith("文件解析完毕!"));
    QVERIFY(boxTexts.isEmpty());
}

QTEST_MAIN(TestGuiCsvLoad)
#include "tst_gui_csvload.moc"
