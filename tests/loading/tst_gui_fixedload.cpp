// Loading FIXED files into the main window through the open-file road: the
// accepted layout, the reasons table, the length refusal, the end-line warning.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dialogchoosefiletype.h"
#include "loading/faultcause.h"
#include "model/utils.h"
#include "support/storedrecords.h"
#include "support/windowfixture.h"

namespace {

// Loads fixed-length files through MainWindow::initFile and checks the layout chosen, the header,
// record and footer lists, the information line edits and the table. It also covers the failure
// roads: a table of reasons when no layout fits, a box refusing a record of the wrong length,
// end-line warnings that still load the file, and early refusals in load_fixedFile. makeWindow
// installs a Boxes handler that answers every modal dialog and records each message box. The
// configurations come from FixtureDir/config unless a test rebuilds the window.
const QString FixtureDir = QStringLiteral(TAV_FIXTURES_DIR "/fixed");

// GB18030 bytes of a text, for comparison with the records as read.
QByteArray gb(const QString &text) { return QTextCodec::codecForName("GB18030")->fromUnicode(text); }

// Answers the message boxes of a load and records them.
struct Boxes
{
    QStringList texts;
    QStringList titles;
    QList<int> icons;
    QList<int> formats;
    int fixedChooserButton = 0; // DialogChooseFileType: 0 close, 3 fixed
    bool tableWasBuilt = false; // the table had columns when a box came up
    // Set by makeWindow after install; while null, tableWasBuilt stays false.
    QTableWidget *table = nullptr;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            if (auto *chooser = qobject_cast<DialogChooseFileType *>(dialog)) {
                // With button 0 the chooser is accepted without any click.
                if (fixedChooserButton == 3)
                    chooser->pushButtonFixed->click();
                return int(QDialog::Accepted);
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                texts << box->text();
                titles << box->windowTitle();
                icons << int(box->icon());
                formats << int(box->textFormat());
                // Overwritten at each box, so it describes the last box shown.
                tableWasBuilt = table && table->columnCount() > 0;
                return int(QMessageBox::Ok);
            }
            return int(QDialog::Rejected);
        });
    }
};

} // namespace

class TestGuiFixedLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsTheFirstLayoutThatFits_data();
    void loadsTheFirstLayoutThatFits();
    void reasonsTable();
    void recordOfWrongLengthRefusesTheFile();
    void endLineOnlyWarns_data();
    void endLineOnlyWarns();
    void refusals_data();
    void refusals();
    void kindChooserLeadsHere();
    void shippedSample();

private:
    // A window whose message boxes are answered and recorded; by default on the
    // test layouts.
    void makeWindow(WindowFixture::Options options);
    QString writeFile(const QString &name, const QByteArray &content);
    // The message currently shown in the window's status label.
    QString message() const { return window->statusLabelMessage->text(); }

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    Boxes boxes;
};

void TestGuiFixedLoad::init()
{
    WindowFixture::Options options;
    options.configFrom = FixtureDir + "/config";
    makeWindow(options);
}

// Hidden window. Boxes is reset first, then pointed at the new window's table.
void TestGuiFixedLoad::makeWindow(WindowFixture::Options options)
{
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    boxes = Boxes();
    boxes.install();
    boxes.table = window->tableWidget;
}

void TestGuiFixedLoad::cleanup()
{
    fixture.reset();
    window = nullptr;
}

// Writes the bytes into the fixture's data directory and returns the path.
QString TestGuiFixedLoad::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

// The same file is loaded with records kept as read (level 0) and with records compressed (level
// 6).
void TestGuiFixedLoad::loadsTheFirstLayoutThatFits_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::newRow("as read") << 0;
    QTest::newRow("compressed") << 6;
}

// Layouts A and B do not fit the file; C does. Under both compress levels the records must read
// back unchanged, and none may be stored larger than it was read.
void TestGuiFixedLoad::loadsTheFirstLayoutThatFits()
{
    QFETCH(int, compressLevel);
    WindowFixture::Options options;
    options.configFrom = FixtureDir + "/config";
    options.settings = {{"compresslevel", QString::number(compressLevel)}};
    makeWindow(options);
    MainWindow &w = *window;
    QCOMPARE(w.compressLevel, compressLevel);
    w.initFile(FixtureDir + "/T_20240101.TXT", false, false, false);

    // A and B did not fit; their reasons are not shown.
    QCOMPARE(w.currentOpenFileType, 3);
    QCOMPARE(w.fixedFileDefinition.getConfigSegment(), QString("[T_*.TXT|C]"));
    QCOMPARE(w.fileHeaderList, (QStringList{"V1", "3"}));
    const QList<QByteArray> records{gb("AAA中文"), "BBBXY  12345"};
    // plainRecords undoes the compression of the given level, so both rows compare with the bytes
    // read.
    QCOMPARE(plainRecords(w.fileContentList, compressLevel), records);
    QVERIFY(noneLargerThanRead(w.fileContentList, records));
    QCOMPARE(w.fileFooterList, QStringList{"END"});
    // The file ends in a line break.
    QVERIFY(w.lastLineHasNewLine);

    QCOMPARE(w.ui->lineEditUseIni->text(), QString("FIXED_test.ini"));
    QCOMPARE(w.ui->lineEditUseIni->toolTip(), QString("FIXED_test.ini"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QString("测试定长文件"));
    QCOMPARE(w.ui->lineEditFileType->text(), QString("字段定长"));
    QCOMPARE(w.ui->labelFileTransferDate->text(), QString("解析配置:"));
    // The transfer-date field shows the configuration segment here, under the label 解析配置.
    QCOMPARE(w.ui->lineEditFileTransferDate->text(), QString("[T_*.TXT|C]"));

    QTableWidget *t = w.tableWidget;
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->horizontalHeaderItem(1)->text(), QString("名称"));
    QCOMPARE(t->item(0, 1)->text(), QString("中文"));
    // "AAA中文" is 3 + 4 = 7 bytes, the 2-field length of C. "BBBXY  12345" is 12 bytes, its 3-field
    // length.
    QVERIFY(!t->item(0, 2)); // the short record has no third field
    QCOMPARE(t->item(1, 0)->text(), QString("BBB"));
    QVERIFY2(message().startsWith("文件解析完毕!成功读取记录2行-耗时"), qPrintable(message()));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiFixedLoad::reasonsTable()
{
    MainWindow &w = *window;
    // The first data line has 8 bytes: C cannot read it either.
    w.initFile(writeFile("T_2.TXT", "V1\r\n3\r\nAAABBBBB\r\nEND\r\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(message(), QString("解析失败,请查看具体解析失败原因后修正配置或者确认是否文件格式错误"));
    QVERIFY(w.fileContentList.isEmpty());

    QTableWidget *t = w.tableWidget;
    // One row for each layout, A, B and C, with ten columns giving the reasons.
    QCOMPARE(t->columnCount(), 10);
    QCOMPARE(t->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < t->columnCount(); ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"FIXED配置文件", "文件匹配解析器", "文件用途解释", "配置文件是否可用",
                                   "配置文件不可用原因", "数据内容起始行", "文件编码方式", "字段长度类型",
                                   "每行可允许长度", "解析匹配失败原因"}));
    // A cell with no item reads as "<empty>".
    auto text = [t](int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString("<empty>"); };
    // A: unusable, nothing about its reading shown.
    QCOMPARE(text(0, 1), QString("[T_*.TXT|A]"));
    QCOMPARE(text(0, 3), QString("不可用"));
    QCOMPARE(text(0, 4), QString("配置中找不到每行字段数的配置,无法界定每行的字段数!"));
    QCOMPARE(text(0, 5), QString("<empty>"));
    QCOMPARE(text(0, 8), QString("<empty>"));
    QCOMPARE(text(0, 9), QString("配置文件不可用"));
    // B: first line.
    QCOMPARE(text(1, 2), QString("另一种文件"));
    QVERIFY(text(1, 9).startsWith("配置文件中标注文件第1行内容应该是[HEAD]，但是打开的文件第1行是[V1]"));
    // C: the length of its first data line.
    QCOMPARE(text(2, 0), QString("FIXED_test.ini"));
    QCOMPARE(text(2, 3), QString("可用"));
    QCOMPARE(text(2, 4), QString("<empty>"));
    QCOMPARE(text(2, 5), QString("3"));
    QCOMPARE(text(2, 6), QString("GB18030"));
    QCOMPARE(text(2, 7), QString("字节定长"));
    // The lengths a data line may have under C: 7 or 12 bytes.
    QCOMPARE(text(2, 8), QString("7/12"));
    QVERIFY(text(2, 9).startsWith("在文件第3行找到的数据行长度为[8]字节,"));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(t->wordWrap());
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(9), QHeaderView::Stretch);
    // The row counter counts the rows of the reasons table.
    QCOMPARE(w.statusLabelRowsCount->text(), QString("记录数:3行,共计1页"));
}

void TestGuiFixedLoad::recordOfWrongLengthRefusesTheFile()
{
    MainWindow &w = *window;
    w.initFile(writeFile("T_3.TXT", "V1\r\n3\r\nAAABBBB\r\nAAABBBB1\r\nAAABBBB\r\nEND\r\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(message(), QString("文件解析失败!"));
    QVERIFY(w.fileHeaderList.isEmpty());
    QVERIFY(w.fileContentList.isEmpty());
    QVERIFY(w.fileFooterList.isEmpty());
    QCOMPARE(w.tableWidget->columnCount(), 0);
    QCOMPARE(boxes.titles, QStringList{"提示"});
    QCOMPARE(boxes.icons, QList<int>{int(QMessageBox::Information)});
    QCOMPARE(boxes.formats, QList<int>{int(Qt::PlainText)});
    QCOMPARE(boxes.texts.first(),
             QString("重要提示\r\n\r\n[T_*.TXT|C]中定义的记录长度和打开的文件中不一致,解析失败\r\n"
                     "[T_*.TXT|C]中文件定义的数据行长度可以为[7(2个字段)/12(3个字段)]字节\r\n"
                     "实际打开的文件中第[4]行长度为[8]\r\n"
                     "请检查是否是文件错误,或者配置定义错误,或者你打开的是别的版本的文件(如果是请先配置!)"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Each row gives the file, the records and footer it must load as, and the exact warning. Every
// file here lacks the end line "END" and ends without a line break.
void TestGuiFixedLoad::endLineOnlyWarns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("footer");
    QTest::addColumn<QString>("warning");

    // The last line has a record's length: it stays a record, and no end line is found.
    QTest::newRow("missing") << QByteArray("V1\r\n3\r\nAAABBBB\r\nAAABBBB12345")
                             << QList<QByteArray>{"AAABBBB", "AAABBBB12345"} << QStringList()
                             << "\r\n\r\n根据配置的解析规则,正常来说此文件应该以\"END\"为结束行,"
                                "当前打开的文件疑似缺少此结束标志!!!\r\n\r\n";
    // The last line is not a record length, so it becomes the footer. The box shows it literally
    // because its format is plain text.
    QTest::newRow("different, quoted as plain text")
        << QByteArray("V1\r\n3\r\nAAABBBB\r\n<b>E</b>") << QList<QByteArray>{"AAABBBB"}
        << QStringList{"<b>E</b>"}
        << "\r\n\r\n当前打开的文件最后一行内容是\"<b>E</b>\"不是\"END\",根据配置的解析规则,"
           "正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
    // A line of 150 KB would freeze the box: only its start is quoted.
    const QByteArray longLine(150000, 'x');
    // The box quotes the first 200 characters and an ellipsis, while the footer keeps the whole
    // line.
    QTest::newRow("a long last line, cut")
        << QByteArray("V1\r\n3\r\nAAABBBB\r\n") + longLine << QList<QByteArray>{"AAABBBB"}
        << QStringList{QString::fromLatin1(longLine)}
        << "\r\n\r\n当前打开的文件最后一行内容是\"" + QString(200, 'x') + QChar(0x2026)
               + "\"不是\"END\",根据配置的解析规则,正常来说此文件应该以\"END\"为结束行!!!\r\n\r\n";
}

// The file still loads. Exactly one warning box appears, in plain text, and only once the table
// has columns.
void TestGuiFixedLoad::endLineOnlyWarns()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, footer);
    QFETCH(QString, warning);
    MainWindow &w = *window;
    w.initFile(writeFile("T_4.TXT", content), false, false, false);
    QCOMPARE(w.currentOpenFileType, 3);
    QCOMPARE(w.fileContentList, records);
    QCOMPARE(w.fileFooterList, footer);
    QVERIFY(!w.lastLineHasNewLine);
    QCOMPARE(boxes.texts, QStringList{warning});
    QCOMPARE(boxes.icons, QList<int>{int(QMessageBox::Warning)});
    QCOMPARE(boxes.formats, QList<int>{int(Qt::PlainText)});
    QVERIFY(boxes.tableWasBuilt);
    QVERIFY(message().startsWith(QString("文件解析完毕!成功读取记录%1行").arg(records.size())));
}

// Each case is refused before any layout is tried, with only a status message.
void TestGuiFixedLoad::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("withConfig");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty file") << QByteArray() << true << "空文件,没有任何数据记录可工解析";
    QTest::newRow("line too long") << "V1\r\n" + QByteArray(0x28000, 'x') + "\r\n" << true
                                   << "单行数据过长,无法正常解析...";
    QTest::newRow("no FIXED layouts") << QByteArray("V1\r\n") << false
                                      << "配置目录中，无任何关于定长文件的配置，请配置后再使用";
}

// Calls beginFileLoad and load_fixedFile directly with a given match list, skipping the
// configuration matching of initFile. For the no-layouts case the window is rebuilt with no
// configuration.
void TestGuiFixedLoad::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, withConfig);
    QFETCH(QString, expected);
    if (!withConfig)
        makeWindow({});
    MainWindow &w = *window;
    const QString path = writeFile("T_5.TXT", content);
    w.beginFileLoad(path, false, false, false);
    QList<matchIndex> matches{{0, 2}};
    w.load_fixedFile(matches);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(message(), expected);
    QVERIFY(w.fileContentList.isEmpty());
    QVERIFY(boxes.texts.isEmpty());
}

// A CSV configuration whose pattern also fits the file is added. The handler presses the fixed
// button of the kind chooser, and the load ends as a FIXED file with its 2 records.
void TestGuiFixedLoad::kindChooserLeadsHere()
{
    WindowFixture::Options options;
    options.configFrom = FixtureDir + "/config";
    options.configFiles = {{"CSV_t.ini", "[T_*.TXT|1]\nfiledescribe=t\n"}};
    makeWindow(options);
    MainWindow &w = *window;
    boxes.fixedChooserButton = 3;
    w.initFile(FixtureDir + "/T_20240101.TXT", false, false, false);
    QCOMPARE(w.currentOpenFileType, 3);
    QCOMPARE(w.fileContentList.size(), 2);
}

// Rebuilds the window on the configuration shipped with the program and opens the bundled sample.
void TestGuiFixedLoad::shippedSample()
{
    WindowFixture::Options options;
    options.shippedConfig = true;
    makeWindow(options);
    MainWindow &w = *window;

    w.initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/BANKSHARE_20240102.TXT"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 3);
    QCOMPARE(w.fileHeaderList.size(), 2);
    QCOMPARE(w.fileContentList.size(), 4);
    QCOMPARE(w.fileFooterList, QStringList{"END"});
    QCOMPARE(w.tableWidget->columnCount(), 7);
    QVERIFY2(message().startsWith("文件解析完毕!成功读取记录4行"), qPrintable(message()));
    QVERIFY(boxes.texts.isEmpty());
}

// Runs the test object inside a QApplication.
QTEST_MAIN(TestGuiFixedLoad)
#include "tst_gui_fixedload.moc"
