// Loading OFD data files into the main window: layout choice, reasons table,
// line repair question, end-line warnings and failures.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dialogchooseofdconfig.h"
#include "loading/dialogmergetip.h"
#include "model/utils.h"
#include "support/storedrecords.h"
#include "support/windowfixture.h"

namespace {

const QString FixtureDir = QStringLiteral(TAV_FIXTURES_DIR "/ofd");
// Each record is 20 bytes, the record length that the [07] layout defines according to the warning
// checked in repairQuestion. Rec3 ends in two spaces, which the loaded records keep byte for byte.
const QByteArray Rec1("000001000012345600AB");
const QByteArray Rec2("000002000009876500CD");
const QByteArray Rec3("000003000010000000  ");

// Builds a data file of fourteen header lines (version 22 on the second, the type on the seventh,
// field count 3 followed by three field names), then the body. Every line, the last one included,
// ends in CRLF. For example, a body of {Rec1, "OFDCFEND"} gives sixteen lines. The record-count
// line stays "00000003" whatever the body holds.
QByteArray ofdFile(const QByteArray &type, const QList<QByteArray> &body)
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", type, "AAA", "CCC", "3",
                            "FundCode", "NAV", "Memo", "00000003"};
    lines << body;
    return lines.join("\r\n") + "\r\n";
}

// Answers every modal dialog of a load and records what was asked.
struct DialogAnswers
{
    // The three ways a test leaves the layout chooser: its confirm button, a double-click on the
    // second row, or closing the window.
    enum ChooserAction { ConfirmButton, DoubleClickRow1, CloseWindow };
    ChooserAction chooserAction = ConfirmButton;
    // Runs while the chooser is open. That is after the window has read the header and before it
    // reads the records, so recordStageCannotOpen uses it to delete the file in that gap.
    std::function<void()> whileChooserOpen;
    // Selects the repair dialog's "pushButton" when true and "pushButton_2" when false.
    bool mergeAnswer = true;
    // How long the user takes over each question.
    int thinkMs = 0;

    // One entry per chooser row: its four cells joined by spaces, for example "OFD_22.ini [08]
    // 份额通用 3".
    QStringList chooserRows;
    // Stays -1 unless a chooser was shown.
    int chooserPreselected = -1;
    // The title of every dialog, in the order shown, message boxes included. An empty list proves
    // that a load asked nothing.
    QStringList titles;
    QStringList boxTexts;
    // Format and icon are stored as int, so they compare directly with QList<int> values built
    // from the enums.
    QList<int> boxFormats;
    QList<int> boxIcons;

    // The handler captures this. makeWindow resets the struct by assigning to the same object and
    // then installs again, so the captured pointer stays valid while the recorded lists start
    // empty.
    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            // qSleep blocks without processing events, so the wait is spent inside the load while
            // the dialog is open, as a user's thinking time would be.
            if (thinkMs > 0)
                QTest::qSleep(thinkMs);
            // Accepted is returned even for CloseWindow. The "nothing chosen" case therefore
            // checks that the window goes by what was clicked in the chooser and not by this
            // return code.
            if (auto *chooser = qobject_cast<DialogChooseOFDConfig *>(dialog)) {
                auto *table = chooser->findChild<QTableWidget *>("tableWidget");
                for (int r = 0; r < table->rowCount(); ++r)
                    chooserRows << table->item(r, 0)->text() + " " + table->item(r, 1)->text() + " "
                            + table->item(r, 2)->text() + " " + table->item(r, 3)->text();
                chooserPreselected = chooser->getChooeseIndex();
                if (whileChooserOpen)
                    whileChooserOpen();
                if (chooserAction == ConfirmButton)
                    chooser->findChild<QPushButton *>("pushButton")->click();
                else if (chooserAction == DoubleClickRow1)
                    emit table->cellDoubleClicked(1, 2);
                else
                    chooser->close();
                return int(QDialog::Accepted);
            }
            if (auto *merge = qobject_cast<DialogMergeTip *>(dialog)) {
                merge->findChild<QPushButton *>(mergeAnswer ? "pushButton" : "pushButton_2")->click();
                return int(QDialog::Accepted);
            }
            // Message boxes are recorded and then answered Ok.
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxTexts << box->text();
                boxFormats << int(box->textFormat());
                boxIcons << int(box->icon());
                return int(QMessageBox::Ok);
            }
            // Any other dialog is rejected, so an unexpected question cannot let a load go on.
            return int(QDialog::Rejected);
        });
    }
};

} // namespace

class TestGuiOfdLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsRawRecords_data();
    void loadsRawRecords();
    void openedThroughInitFile();
    void chooser_data();
    void chooser();
    void reasonsTable();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void recordStageCannotOpen();
    void repairQuestion_data();
    void repairQuestion();
    void loadTimeLeavesOutTheQuestions_data();
    void loadTimeLeavesOutTheQuestions();
    void endLineWarningIsPlainText();
    void longLastLineIsCutInTheWarning();

private:
    // A window on the test layouts with these keys in Setting.ini; its dialogs are
    // answered by `answers`.
    void makeWindow(const QMap<QString, QString> &settings);
    void load(const QString &path, const QString &type, const QString &sender, const QString &receiver);
    QString writeFile(const QString &name, const QByteArray &content);

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    DialogAnswers answers;
};

void TestGuiOfdLoad::init()
{
    makeWindow({});
}

// The old fixture is dropped before the new window is built, and the answers are reset because
// loadsRawRecords calls this a second time after init has already done so.
void TestGuiOfdLoad::makeWindow(const QMap<QString, QString> &settings)
{
    fixture.reset();
    answers = DialogAnswers();
    WindowFixture::Options options;
    options.configFrom = FixtureDir + "/config";
    options.settings = settings;
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    answers.install();
}

void TestGuiOfdLoad::cleanup()
{
    fixture.reset();
    window = nullptr;
}

QString TestGuiOfdLoad::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

void TestGuiOfdLoad::load(const QString &path, const QString &type, const QString &sender, const QString &receiver)
{
    // The OFD loader as the open-file road calls it once the name is parsed.
    window->beginFileLoad(path, false, false, false);
    window->load_ofdDataFile(type, sender, receiver);
}

// Level 0 keeps records as read and level 6 stores them compressed. plainRecords turns both back
// into raw bytes, so one expectation serves both rows.
void TestGuiOfdLoad::loadsRawRecords_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::newRow("as read") << 0;
    QTest::newRow("compressed") << 6;
}

// The "compresslevel" key in Setting.ini reaches the window's compressLevel. The footer line
// number is 18 because fourteen header lines and three records take 17 lines. There is one table
// column per field (three), and [07] has a single layout, so no dialog is shown and the override
// cursor is restored afterwards.
void TestGuiOfdLoad::loadsRawRecords()
{
    QFETCH(int, compressLevel);
    makeWindow({{"compresslevel", QString::number(compressLevel)}});
    QCOMPARE(window->compressLevel, compressLevel);
    load(FixtureDir + "/OFD_AAA_CCC_20240105_07.TXT", "07", "AAA", "CCC");
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.fileHeaderList.size(), 14);
    QCOMPARE(w.fileHeaderList.at(12), QString("Memo"));
    const QList<QByteArray> raw{Rec1, Rec2, Rec3};
    QCOMPARE(plainRecords(w.fileContentList, compressLevel), raw);
    // The stored form of each record must not be larger than the bytes read, which is what
    // compression has to keep true at level 6.
    QVERIFY(noneLargerThanRead(w.fileContentList, raw));
    QCOMPARE(w.ofdFooterLine, QString("OFDCFEND"));
    QCOMPARE(w.ofdFooterLineNumber, 18);
    QVERIFY(!w.fileModified);
    QCOMPARE(w.ofdFileDefinition.getConfigSegment(), QString("[07]"));
    QCOMPARE(w.ui->lineEditUseIni->text(), QString("OFD_22.ini"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QString("基金净值"));
    QCOMPARE(w.tableWidget->rowCount(), 3);
    QCOMPARE(w.tableWidget->columnCount(), 3);
    QVERIFY(w.statusLabelMessage->text().startsWith("文件解析完毕!成功读取记录3行"));
    QVERIFY(answers.titles.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiOfdLoad::openedThroughInitFile()
{
    // The type comes from the file name, line 7 may override it.
    const QString path =
        writeFile("OFD_AAA_CCC_20240105_05.TXT", ofdFile("07", {Rec1, Rec2, "OFDCFEND"}));
    window->initFile(path, false, false, false);
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.ui->lineEditFileType->text(), QString("07"));
    QCOMPARE(w.fileContentList, (QList<QByteArray>{Rec1, Rec2}));
    QVERIFY(w.statusLabelMessage->text().startsWith("文件解析完毕!成功读取记录2行"));
}

// Both [08] and [08_1] fit the file, so the chooser appears with two rows.
void TestGuiOfdLoad::chooser_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("section"); // empty: nothing chosen

    QTest::newRow("confirm the preselected row") << int(DialogAnswers::ConfirmButton) << "[08]";
    QTest::newRow("double-click the second row") << int(DialogAnswers::DoubleClickRow1) << "[08_1]";
    QTest::newRow("window button refuses") << int(DialogAnswers::CloseWindow) << "";
}

// Row 0 is preselected, so confirming without a click gives [08] and the double-click on the
// second row gives [08_1]. Closing the window gives no layout, type -1, a "no layout chosen"
// status and no records. In every case the override cursor is restored.
void TestGuiOfdLoad::chooser()
{
    QFETCH(int, action);
    QFETCH(QString, section);
    answers.chooserAction = DialogAnswers::ChooserAction(action);
    load(writeFile("OFD_AAA_CCC_20240105_08.TXT", ofdFile("08", {Rec1, "OFDCFEND"})), "08", "AAA", "CCC");
    MainWindow &w = *window;
    QCOMPARE(answers.titles, QStringList{"请选择用于解析此文件的解析器配置"});
    QCOMPARE(answers.chooserRows,
             (QStringList{"OFD_22.ini [08] 份额通用 3", "OFD_22.ini [08_1] 份额扩展 3"}));
    QCOMPARE(answers.chooserPreselected, 0);
    if (section.isEmpty()) {
        QCOMPARE(w.currentOpenFileType, -1);
        QCOMPARE(w.statusLabelMessage->text(), QString("没有选择解析方案,放弃解析..."));
        QVERIFY(w.fileContentList.isEmpty());
    } else {
        QCOMPARE(w.currentOpenFileType, 1);
        QCOMPARE(w.ofdFileDefinition.getConfigSegment(), section);
        QCOMPARE(w.fileContentList, QList<QByteArray>{Rec1});
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The reasons table lists the layouts in the order [09_1], [09_2], [09]. The field-count reason
// quotes 3 from the file against 2 from the layout. The table cannot be edited, wraps its text and
// stretches the reason column. Its three rows appear as "3 rows, 1 page" in the row count.
void TestGuiOfdLoad::reasonsTable()
{
    // From CCC to DDD: [09] is limited to AAA and BBB, [09_1] has 2 fields, [09_2] is broken.
    load(writeFile("OFD_CCC_DDD_20240105_09.TXT", ofdFile("09", {Rec1, "OFDCFEND"})), "09", "CCC", "DDD");
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(w.statusLabelMessage->text(),
             QString("配置文件[OFD_22.ini]无法解析该文件,请参阅错误提示检查文件或修正配置..."));
    QTableWidget *t = w.tableWidget;
    QCOMPARE(t->columnCount(), 4);
    QCOMPARE(t->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"使用的配置文件", "文件匹配解析器", "文件用途解释", "解析失败原因"}));
    QCOMPARE(t->item(0, 0)->text(), QString("OFD_22.ini"));
    QCOMPARE(t->item(0, 1)->text(), QString("[09_1]"));
    QCOMPARE(t->item(0, 2)->text(), QString("字段数不同"));
    QCOMPARE(t->item(0, 3)->text(), QString("打开的文件的字段数是[3]和配置文件中的[2]不一致,请检查文件是否满足该配置对应的接口标准,或者配置是否有误"));
    QCOMPARE(t->item(1, 1)->text(), QString("[09_2]"));
    QVERIFY(t->item(1, 3)->text().startsWith("配置文件错误无法使用此配置解析任何文件,错误原因:[09_2]"));
    QCOMPARE(t->item(2, 1)->text(), QString("[09]"));
    QCOMPARE(t->item(2, 3)->text(),
             QString("该配置文件仅适用于和(AAA,BBB)TA交互的文件,如需要使用此配置解析,请编辑配置文件将新的TA加入"));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(t->wordWrap());
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    QCOMPARE(w.statusLabelRowsCount->text(), QString("记录数:3行,共计1页"));
    QVERIFY(w.fileContentList.isEmpty());
}

// usedIni is the layout file named in the "used layout" box and in the first cell of the reasons
// row. reasonRow tells whether the failure also shows up as a one-row reasons table.
void TestGuiOfdLoad::failuresLeaveNoFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("usedIni"); // "使用的配置"
    QTest::addColumn<bool>("reasonRow");  // the message in the reasons table

    // Replacing "\r\n22\r\n" changes only the second line, so the window looks for OFD_23.ini,
    // finds none and names no layout file as used.
    QTest::newRow("unknown version")
        << QByteArray(ofdFile("07", {Rec1, "OFDCFEND"})).replace("\r\n22\r\n", "\r\n23\r\n") << "07"
        << "文件第2行的版本号为[23]但是配置文件[OFD_23.ini]不存在或者无有效配置,因此无法解析本文件,请新增配置后解析..."
        << "" << true;
    QTest::newRow("no layout of the type")
        << ofdFile("05", {Rec1, "OFDCFEND"}) << "05"
        << "配置文件[OFD_22.ini]无法解析该文件,请检查文件或在配置文件中新增[05]配置段..." << "OFD_22.ini" << true;
    // Two lines do not reach the header's end, so the file is refused before any layout is tried
    // and no reasons row is shown.
    QTest::newRow("too few lines") << QByteArray("OFDCFDAT\r\n22\r\n") << "07"
                                   << "无效的文件,请检查文件是否满足OFD/类OFD文件规范..." << "" << false;
}

// The file name carries the row's type, so the name and the content agree on the type.
void TestGuiOfdLoad::failuresLeaveNoFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, usedIni);
    QFETCH(bool, reasonRow);
    load(writeFile("OFD_AAA_CCC_20240105_" + type + ".TXT", content), type, "AAA", "CCC");
    QCOMPARE(window->currentOpenFileType, -1);
    QCOMPARE(window->statusLabelMessage->text(), message);
    QVERIFY(window->fileContentList.isEmpty());
    // No layout file is named as used when there is none.
    QCOMPARE(window->ui->lineEditUseIni->text(), usedIni);
    QTableWidget *t = window->tableWidget;
    QCOMPARE(t->rowCount(), reasonRow ? 1 : 0);
    if (reasonRow) {
        QCOMPARE(t->horizontalHeaderItem(3)->text(), QString("解析失败原因"));
        QCOMPARE(t->item(0, 0)->text(), usedIni);
        QCOMPARE(t->item(0, 3)->text(), message);
    }
}

// [08] has two layouts, so the chooser opens between the two passes. Removing the file there makes
// the record pass fail. The header list is empty afterwards, so nothing from the first pass is
// kept.
void TestGuiOfdLoad::recordStageCannotOpen()
{
    // The file goes away between the header pass and the record pass.
    const QString path = writeFile("OFD_AAA_CCC_20240105_08.TXT", ofdFile("08", {Rec1, "OFDCFEND"}));
    answers.whileChooserOpen = [path]() { QFile::remove(path); };
    load(path, "08", "AAA", "CCC");
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(w.statusLabelMessage->text(), QString("解析失败:文件读取失败,请重试..."));
    QCOMPARE(w.tableWidget->rowCount(), 0);
    QVERIFY(w.fileHeaderList.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiOfdLoad::repairQuestion_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("declined") << false;
}

// On the broken fixture the window asks whether to repair the line breaks. Accepted: three clean
// records, the file marked as modified, a "repair to be saved" suffix in the title, and the same
// footer line number 18 as the clean file. Declined: an information box quotes the layout path,
// the defined length 20 and the length 18 found on the 16th line of the file, and everything
// loaded is cleared.
void TestGuiOfdLoad::repairQuestion()
{
    QFETCH(bool, accept);
    answers.mergeAnswer = accept;
    load(FixtureDir + "/OFD_AAA_CCC_20240105_07_broken.TXT", "07", "AAA", "CCC");
    MainWindow &w = *window;
    const QString iniPath = Utils::getConfigPath() + "OFD_22.ini";
    if (accept) {
        QCOMPARE(answers.titles, QStringList{"数据异常换行修复提示"});
        QCOMPARE(w.currentOpenFileType, 1);
        QCOMPARE(w.fileContentList, (QList<QByteArray>{Rec1, Rec2, Rec3}));
        QVERIFY(w.fileModified);
        QCOMPARE(w.windowTitle(), w.mainWindowTitle + "-OFD_AAA_CCC_20240105_07_broken.TXT-文件修复待保存");
        QCOMPARE(w.ofdFooterLineNumber, 18);
    } else {
        QCOMPARE(answers.titles, (QStringList{"数据异常换行修复提示", "提示"}));
        QCOMPARE(w.currentOpenFileType, -1);
        QCOMPARE(w.statusLabelMessage->text(), iniPath + "文件中第[16]行数据解析失败...");
        QCOMPARE(answers.boxIcons, QList<int>{int(QMessageBox::Information)});
        QCOMPARE(answers.boxTexts.first(),
                 "重要提示\r\n\r\n" + iniPath + "中定义的记录长度和文件中不一致,解析失败\r\n" + iniPath
                     + "中07文件定义的数据行长度为[20]\r\n实际打开的文件中第[16]行长度为[18]\r\n请检查是否是文件错误,或者定义错误");
        QVERIFY(w.fileHeaderList.isEmpty());
        QVERIFY(w.fileContentList.isEmpty());
        QCOMPARE(w.tableWidget->rowCount(), 0);
        QVERIFY(!w.fileModified);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Both rows lead to exactly one question. In the second row the path equals the type, which marks
// it as the case whose file is written inside the test.
void TestGuiOfdLoad::loadTimeLeavesOutTheQuestions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::newRow("repair question") << FixtureDir + "/OFD_AAA_CCC_20240105_07_broken.TXT" << "07";
    QTest::newRow("layout chooser") << "08" << "08";
}

// With 1.2 s spent in each question, the elapsed time that the status shows as "-耗时X秒-" must still
// be under one second, so the time a dialog stays open is not counted as load time.
void TestGuiOfdLoad::loadTimeLeavesOutTheQuestions()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    if (path == type)
        path = writeFile("OFD_AAA_CCC_20240105_08.TXT", ofdFile("08", {Rec1, "OFDCFEND"}));
    // A few records load in far less than a second; the user thinks for longer.
    answers.thinkMs = 1200;
    load(path, type, "AAA", "CCC");
    QCOMPARE(answers.titles.size(), 1);
    QCOMPARE(window->currentOpenFileType, 1);
    const QString status = window->statusLabelMessage->text();
    const QRegularExpressionMatch took = QRegularExpression("-耗时([0-9.]+)秒-").match(status);
    QVERIFY2(took.hasMatch(), qPrintable(status));
    QVERIFY2(took.captured(1).toDouble() < 1.0, qPrintable(status));
}

// A last line other than "OFDCFEND" is kept as the footer and raises one Warning box. The box uses
// plain text, so the tags in the line appear as written instead of being rendered.
void TestGuiOfdLoad::endLineWarningIsPlainText()
{
    load(writeFile("OFD_AAA_CCC_20240105_07.TXT", ofdFile("07", {Rec1, "<b>end</b>"})), "07", "AAA", "CCC");
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.fileContentList, QList<QByteArray>{Rec1});
    QCOMPARE(w.ofdFooterLine, QString("<b>end</b>"));
    QCOMPARE(answers.boxIcons, QList<int>{int(QMessageBox::Warning)});
    QCOMPARE(answers.boxFormats, QList<int>{int(Qt::PlainText)});
    QVERIFY(answers.boxTexts.first().contains("最后一行内容是\"<b>end</b>\"不是\"OFDCFEND\""));
}

// The warning keeps the first 200 characters followed by U+2026, while ofdFooterLine holds the
// full million bytes. Since no CRLF follows that line, lastLineHasNewLine is false.
void TestGuiOfdLoad::longLastLineIsCutInTheWarning()
{
    // A last line of a megabyte without a line break: the whole line is the end
    // line, but the warning quotes only its start (a box of hundreds of megabytes
    // crashed the text layout).
    const QByteArray longLine(1000000, 'x');
    QByteArray content = ofdFile("07", {Rec1});
    content += longLine;
    load(writeFile("OFD_AAA_CCC_20240105_07.TXT", content), "07", "AAA", "CCC");
    MainWindow &w = *window;
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.ofdFooterLine, QString::fromLatin1(longLine));
    QVERIFY(!w.lastLineHasNewLine);
    QCOMPARE(answers.boxTexts,
             QStringList("\r\n\r\n当前打开的OFD/类OFD文件最后一行内容是\"" + QString(200, 'x') + QChar(0x2026)
                         + "\"不是\"OFDCFEND\",正常来说OFD/类OFD文件应该以\"OFDCFEND\"为结束行!!!\r\n\r\n"));
}

QTEST_MAIN(TestGuiOfdLoad)
#include "tst_gui_ofdload.moc"
