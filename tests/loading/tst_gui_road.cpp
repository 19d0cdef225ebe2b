/*
 * Drives every way a path reaches the main window (direct initFile calls, the path box, drops, the
 * open dialog, the pending-file timer, the command line and F5) and checks what the window keeps
 * or resets each time. A WindowFixture builds a fresh hidden window for each test, and rebuild()
 * swaps it for one on other configuration files where a test needs that. For the whole run the
 * desktop launcher is a LauncherDouble, so links and new instances are recorded instead of being
 * started. ModalRunner handlers answer the dialogs and file choosers that a load would otherwise
 * wait on.
 */
#include <memory>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dialogchoosefiletype.h"
#include "model/utils.h"
#include "support/progressclock.h"
#include "support/launcherdouble.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace {

// Answers the unsaved-edits question with "是" (true) or "否" and counts the questions.
void answerQuestions(bool yes, int *asked)
{
    // Only DialogMyTip is counted and clicked. The handler returns dialog->result() rather than a
    // fixed code, so the caller gets the result the dialog holds after the click.
    ModalRunner::setDialogHandler([yes, asked](QDialog *dialog) {
        if (qobject_cast<DialogMyTip *>(dialog)) {
            ++*asked;
            dialog->findChild<QPushButton *>(yes ? QStringLiteral("pushButton") : QStringLiteral("pushButton_2"))
                ->click();
        }
        return dialog->result();
    });
}

// The trailing slash lets fixture names be appended directly.
const QString DbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/loading/fixtures/dbf/");

// Reaches the window's protected drop handler: a drop sent as an event only goes to
// the target the drag manager chose on the drag's entry.
struct DropAccess : MainWindow
{
    using MainWindow::dropEvent;
};

} // namespace

class TestGuiRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void configReloadLeavesOpenFileAlone();
    void perFileStateIsReset();
    void dbfChoicesKeptOnlyOnRequest_data();
    void dbfChoicesKeptOnlyOnRequest();
    void sniffSetsLineEnding();
    void infoFrameFromName();
    void kindChooser_data();
    void kindChooser();
    void loadsThroughTheRoad_data();
    void loadsThroughTheRoad();
    void chooserDialogNeedsAClick();

    void pendingFileTimer_data();
    void pendingFileTimer();
    void pathBox_data();
    void pathBox();
    void pathBoxRefused_data();
    void pathBoxRefused();
    void reRead();
    void stoppedLoadNamesNoFile_data();
    void stoppedLoadNamesNoFile();
    void openDialog();

    void dragEnter();
    void drop_data();
    void drop();
    void closeFileAndTips_data();
    void closeFileAndTips();
    void linksAndNewWindow();
    void notRegularFilesAreRefused_data();
    void notRegularFilesAreRefused();

private:
    // The default content is one CRLF-ended line, enough for the sniff to see a text file.
    QString file(const QString &name, const QByteArray &content = QByteArray("x\r\n"));
    QString message() const { return w->statusLabelMessage->text(); }
    // Opens two records at `path` as an OFD file.
    void openRecords(const QString &path);
    // Opens two records as the file `name` of the data folder, with the first
    // record edited when `modified`; the question about unsaved edits is answered
    // `answerYes` and counted in *asked. Returns the file's path.
    QString openAnswering(const QString &name, bool modified, bool answerYes, int *asked);
    // A window (not shown) on a configuration folder of these files.
    void rebuild(const WindowFixture::Options &options);

    // The fixture is named window, and w is the MainWindow it built.
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
    // Records the opened urls and started program argument lists; its succeed flag decides whether
    // an open works.
    LauncherDouble launcher;
};

// The double is installed for the whole run and removed in cleanupTestCase, so the launcher never
// points at this member once it is gone.
void TestGuiRoad::initTestCase()
{
    DesktopLauncher::setInstance(&launcher);
}

void TestGuiRoad::cleanupTestCase()
{
    DesktopLauncher::setInstance(nullptr);
}

// The launcher lives across tests, so what it recorded is cleared here.
void TestGuiRoad::init()
{
    rebuild({});
    launcher.urls.clear();
    launcher.starts.clear();
}

// show is forced off whatever the caller passes. configLoadFinished must already be true, since
// initFile refuses paths while configuration is loading (see configReloadLeavesOpenFileAlone).
void TestGuiRoad::rebuild(const WindowFixture::Options &given)
{
    WindowFixture::Options options = given;
    options.show = false;
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
    QVERIFY(w->configLoadFinished);
}

void TestGuiRoad::cleanup()
{
    window.reset();
    w = nullptr;
}

QString TestGuiRoad::file(const QString &name, const QByteArray &content)
{
    return window->writeDataFile(name, content);
}

// The layout has one 8-byte text field, and "record 1" and "record 2" are 8 bytes each, so both
// load as table rows.
void TestGuiRoad::openRecords(const QString &path)
{
    LoadedRecords lines;
    lines.headerLines << "OFDCFDAT";
    lines.records << "record 1" << "record 2";
    window->openOfd(TestLayouts::ofd({{"C", 8, 0, "Text", "文本"}}), std::move(lines), path);
    QCOMPARE(w->tableWidget->rowCount(), 2);
}

// The question handler is installed before the file is opened, so any question that opening or a
// later road asks is answered as given.
QString TestGuiRoad::openAnswering(const QString &name, bool modified, bool answerYes, int *asked)
{
    answerQuestions(answerYes, asked);
    const QString path = file(name);
    openRecords(path);
    if (modified)
        window->editRecord(0, "record 9");
    return path;
}

// fileTypeBox is the type taken from the name. Only the OK file's name gives one ("07"). The
// lone-CR content is "OFDCFDAT\r20\r" repeated five times, 60 bytes with no LF. The UTF-16 row
// starts with the FF FE byte order mark before the little-endian text.
void TestGuiRoad::refusals_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("fileTypeBox");

    QTest::newRow("7z") << "report.7z" << QByteArray("7z") << "非zip格式的压缩文件请解压后解析!" << "";
    QTest::newRow("video") << "movie.MP4" << QByteArray() << "不支持解析音视频文件!" << "";
    QTest::newRow("office") << "DATA.XLSX" << QByteArray() << "不支持解析此类文件!" << "";
    QTest::newRow("OK file") << "OFD_001_002_20240101_07.TXT.OK" << QByteArray("\r\n")
                             << "这是一个OFD文件的OK文件,请解析原始数据文件..." << "07";
    QTest::newRow("lone CR") << "OFD_001_002_20240101_07.TXT" << QByteArray("OFDCFDAT\r20\r").repeated(5)
                             << "非文本文件/单行数据过长/使用(CR)换行符的文本文件,暂不支持解析..." << "";
    QTest::newRow("UTF-16") << "data.csv"
                            << QByteArray("\xFF\xFE") + QTextCodec::codecForName("UTF-16LE")->fromUnicode("a,b\r\n1,2\r\n")
                            << "这是一个UTF-16/UTF-32编码的文件,暂不支持解析,请先转换为UTF-8或GB18030编码后再打开..."
                            << "";
}

// A refused file still becomes the current path, the title and the text of the path box, while
// type -1, no records and an empty table show that nothing was loaded.
void TestGuiRoad::refusals()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(QString, fileTypeBox);

    const QString path = file(fileName, content);
    QVERIFY(!path.isEmpty());
    w->initFile(path, false, false, false);
    QCOMPARE(message(), expected);
    QCOMPARE(w->currentOpenFileType, -1);
    QCOMPARE(w->currentOpenFilePath, path);
    QCOMPARE(w->currentOpenFileName, fileName);
    QCOMPARE(w->ui->currentOpenFilePathLineText->text(), path);
    QCOMPARE(w->windowTitle(), w->mainWindowTitle + "-" + fileName);
    QCOMPARE(w->ui->lineEditFileType->text(), fileTypeBox);
    QVERIFY(w->fileContentList.isEmpty());
    QCOMPARE(w->tableWidget->rowCount(), 0);
}

// With configuration marked as loading, the new path only reaches the path box. The two records of
// the open file stay in the contents and in the table.
void TestGuiRoad::configReloadLeavesOpenFileAlone()
{
    openRecords(file("open.txt"));
    w->configLoadFinished = false;
    const QString next = file("next.7z");
    w->initFile(next, false, false, false);
    QCOMPARE(message(), QStringLiteral("正在加载配置,稍后再拖入文件试试..."));
    QCOMPARE(w->currentOpenFileType, -1);
    QCOMPARE(w->ui->currentOpenFilePathLineText->text(), next);
    QCOMPARE(w->fileContentList.size(), 2);
    QCOMPARE(w->tableWidget->rowCount(), 2);
}

// Two rows per page with eight records give four pages. Each record is a 4-byte code plus a 6-byte
// amount, and the last amount "ABCDEF" is no number. Page 4 holds the seventh and eighth records,
// so its row 1 is the non-numeric one, reported as 8, counting from one. A refused name must then
// clear all of this.
void TestGuiRoad::perFileStateIsReset()
{
    // An index file's header and entries.
    window->openIndex({{"k", "v"}}, {"entry"});
    QCOMPARE(w->currentOpenFileType, 0);
    w->initFile(file("next.7z"), false, false, false);
    QVERIFY(w->indexFileDataList.isEmpty() && w->indexFileHeaderMap.isEmpty());

    // The line ending of a file read through the road, then an OFD file of four
    // pages (the last record's amount is no number) that the user pages through,
    // selects in, compares and edits.
    w->initFile(file("lf.txt", "a|b\n1|2\n"), false, false, false);
    QCOMPARE(w->newLineType, 0);
    window->setRowsPerPage(2);
    const OFDFileDefinition layout =
        TestLayouts::ofd({{"C", 4, 0, "Code", "代码"}, {"N", 6, 2, "Amount", "金额"}});
    LoadedRecords lines;
    lines.headerLines << "OFDCFDAT";
    for (int i = 0; i < 7; ++i)
        lines.records << QByteArray::number(i).rightJustified(4, '0') + "000100";
    lines.records << "0007ABCDEF";
    lines.ofdFooterLine = "OFDCFEND";
    lines.ofdFooterLineNumber = 11;
    lines.lastLineHasNewLine = false;
    window->openOfd(layout, std::move(lines), file("open.txt"));
    w->pageJump(4, -2);
    w->tableWidget->setRangeSelected({0, 1, 1, 1}, true);
    w->on_tableWidget_itemSelectionChanged();
    QCOMPARE(w->firstNotNumberRow, 8);
    w->tableWidget->clearSelection();
    w->tableWidget->setCurrentCell(1, 1);
    w->editCompareData();
    window->editRecord(0, "9999000100");
    QVERIFY(w->fileModified);
    QCOMPARE(w->currentPage, 4);
    QCOMPARE(w->currentTableRow, 1);
    QCOMPARE(w->lastSelectedColumn, 1);
    QVERIFY(!w->compareData.isEmpty() && !w->renderedRows.isEmpty());
    QVERIFY(!w->ui->framePage->isHidden());
    // The next-page button is disabled on the last page, and the reset must enable it again.
    QVERIFY(!w->ui->pushButtonPageNext->isEnabled());

    w->initFile(file("next.7z"), false, false, false);

    QVERIFY(!w->fileModified);
    QVERIFY(w->fileContentList.isEmpty() && w->fileHeaderList.isEmpty() && w->fileFooterList.isEmpty());
    QVERIFY(w->ofdFooterLine.isEmpty());
    QVERIFY(w->lastLineHasNewLine);
    QVERIFY(w->compareData.isEmpty() && w->renderedRows.isEmpty());
    QCOMPARE(w->pageCount, 1);
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(w->currentTableRow, 0);
    QCOMPARE(w->lastSelectedColumn, 0);
    QCOMPARE(w->firstNotNumberRow, 0);
    QVERIFY(w->ui->framePage->isHidden());
    QVERIFY(w->ui->pushButtonPageNext->isEnabled());
    // The line ending belongs to the sniff, which a refused name never reaches.
    QCOMPARE(w->newLineType, 0);
}

void TestGuiRoad::dbfChoicesKeptOnlyOnRequest_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("fresh open") << false;
    QTest::newRow("DBF filter re-read") << true;
}

// PADDED.DBF loads as type 4. The two menu actions set the data filter to 2 and the space trimming
// to 1. The three flags of initFile keep both choices when true and reset them to 0 when false.
// The DBF menu is hidden and the table closed in both cases.
void TestGuiRoad::dbfChoicesKeptOnlyOnRequest()
{
    QFETCH(bool, keep);
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    w->initFile(DbfFixtures + "PADDED.DBF", false, false, false);
    QCOMPARE(w->currentOpenFileType, 4);
    w->ui->actionjustdelete->trigger();
    w->ui->actionleft->trigger();
    QCOMPARE(w->dbfDataFilter, 2);
    QCOMPARE(w->dbfSpaceTrimType, 1);
    QVERIFY(w->ui->menudbftools->menuAction()->isVisible());

    w->initFile(file("next.7z"), keep, keep, keep);
    QCOMPARE(w->dbfDataFilter, keep ? 2 : 0);
    QCOMPARE(w->dbfSpaceTrimType, keep ? 1 : 0);
    QVERIFY(!w->ui->menudbftools->menuAction()->isVisible());
    QVERIFY(!w->dbfTable.isOpen());
}

// The sniff sets the code from the file's breaks: LF gives 0, CRLF 1, and a lone CR 2, even though
// the CR file itself is refused as in refusals.
void TestGuiRoad::sniffSetsLineEnding()
{
    w->initFile(file("lf.txt", "a|b\n1|2\n"), false, false, false);
    QCOMPARE(w->newLineType, 0);
    w->initFile(file("crlf.txt", "a|b\r\n1|2\r\n"), false, false, false);
    QCOMPARE(w->newLineType, 1);

    // A file that cannot be read keeps the old code and is not refused on it.
    w->initFile(file("cr.txt", QByteArray("a|b\r1|2\r").repeated(5)), false, false, false);
    QCOMPARE(w->newLineType, 2);
    // A missing file leaves the last code in place, and its message is not the CR refusal.
    w->initFile(window->dataPath("missing.txt"), false, false, false);
    QCOMPARE(w->newLineType, 2);
    QVERIFY(!message().contains(QStringLiteral("(CR)")));
    QVERIFY(!message().isEmpty());
    QCOMPARE(w->currentOpenFileType, -1);
}

// Only sender 001 has an entry in OFD_CodeInfo.ini, so the receiver box stays empty. The
// description of an OFI name comes from OFD_IndexFile.ini and is also set as the tooltip.
void TestGuiRoad::infoFrameFromName()
{
    WindowFixture::Options options;
    options.configFiles = {{"OFD_CodeInfo.ini", "[TA001]\nAGENCYNO=001\nNAME=某基金公司\n"},
                           {"OFD_IndexFile.ini", "[OFDINDEXFILE]\nOFI=基金索引文件\n"},
                           {"OFD_Like.ini", "[INDEXFILEPREFIX]\nXYZ_I*=索引\n[DATAFILEPREFIX]\nXYZ_*=数据\n"}};
    rebuild(options);

    w->initFile(file("OFD_001_002_20240101_07.TXT"), false, false, false);
    QCOMPARE(w->ui->lineEditSendCode->text(), QStringLiteral("001"));
    QCOMPARE(w->ui->lineEditRecCode->text(), QStringLiteral("002"));
    QCOMPARE(w->ui->lineEditFileTransferDate->text(), QStringLiteral("20240101"));
    QCOMPARE(w->ui->lineEditFileType->text(), QStringLiteral("07"));
    QCOMPARE(w->ui->lineEditSenfInfo->text(), QStringLiteral("某基金公司"));
    QCOMPARE(w->ui->lineEditRecInfo->text(), QString());
    QCOMPARE(w->ui->labelFileTransferDate->text(), QStringLiteral("传递日期:"));

    w->initFile(file("OFI_001_002_20240102.TXT"), false, false, false);
    QCOMPARE(w->ui->lineEditFileType->text(), QStringLiteral("OFI"));
    QCOMPARE(w->ui->lineEditFileTransferDate->text(), QStringLiteral("20240102"));
    QCOMPARE(w->ui->lineEditFileDescribe->text(), QStringLiteral("基金索引文件"));
    QCOMPARE(w->ui->lineEditFileDescribe->toolTip(), QStringLiteral("基金索引文件"));

    // The next file starts with an empty frame.
    w->initFile(file("plain.txt"), false, false, false);
    QCOMPARE(w->ui->lineEditSendCode->text(), QString());
    QCOMPARE(w->ui->lineEditFileDescribe->text(), QString());

    // An OFD-like name claimed by a data and an index pattern keeps the index description.
    w->initFile(file("XYZ_IDX.TXT"), false, false, false);
    QCOMPARE(w->likeOFDFileDescribe, QStringLiteral("索引"));
    w->initFile(file("plain.txt"), false, false, false);
    QVERIFY(w->likeOFDFileDescribe.isEmpty());
}

void TestGuiRoad::kindChooser_data()
{
    QTest::addColumn<QString>("button"); // "" closes the window
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<QString>("reasonsFrom"); // layout file the reasons table names
    QTest::newRow("closed") << "" << "放弃读取!" << "";
    QTest::newRow("csv") << "pushButtonCsv" << "解析失败" << "CSV_a.ini";
    QTest::newRow("fixed") << "pushButtonFixed" << "解析失败" << "FIXED_a.ini";
}

// DATA_1.TXT has to fit both the CSV section DATA_* and the fixed-width section data_*.txt for the
// kind chooser to appear. The handler returns 0 whether or not a button was clicked, so the
// outcome depends on the click: a closed chooser gives "放弃读取!", while a chosen kind runs that
// kind's loader, which fails on the unusable layout.
void TestGuiRoad::kindChooser()
{
    QFETCH(QString, button);
    QFETCH(QString, messagePart);
    QFETCH(QString, reasonsFrom);

    WindowFixture::Options options;
    options.configFiles = {{"CSV_a.ini", "[DATA_*|1]\nfiledescribe=a\n"},
                           {"FIXED_a.ini", "[data_*.txt|1]\nfiledescribe=a\n"}};
    rebuild(options);

    QString title;
    int asked = 0;
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        auto *chooser = qobject_cast<DialogChooseFileType *>(dialog);
        if (!chooser)
            return 0;
        ++asked;
        title = chooser->windowTitle();
        if (!button.isEmpty())
            chooser->findChild<QPushButton *>(button)->click();
        return 0;
    });
    w->initFile(file("DATA_1.TXT"), false, false, false);
    QCOMPARE(asked, 1);
    QCOMPARE(title, QStringLiteral("打开的文件文件名匹配到了两种文件大类型,请确认"));
    QVERIFY2(message().contains(messagePart), qPrintable(message()));
    QCOMPARE(w->currentOpenFileType, -1);
    // The chosen kind's loader ran: its reasons table names that kind's layout file
    // (both layouts here are unusable, so neither fits).
    if (!reasonsFrom.isEmpty()) {
        QVERIFY(w->tableWidget->rowCount() > 0);
        QCOMPARE(w->tableWidget->findItems(reasonsFrom, Qt::MatchExactly).isEmpty(), false);
    }
}

void TestGuiRoad::loadsThroughTheRoad_data()
{
    QTest::addColumn<QString>("sample");     // file of the samples folder, or "" for broken content
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("describe");   // likeOFDFileDescribe

    QTest::newRow("OFD") << "OFD_001_98_20240102_01.TXT" << "OFD_001_98_20240102_01.TXT" << 1 << "";
    QTest::newRow("OFD-like") << "LCD_301_002_20240102_07.TXT" << "LCD_301_002_20240102_07.TXT" << 1
                              << "银行理财产品数据交换文件";
    QTest::newRow("broken OFD") << "" << "OFD_001_98_20240102_01.TXT" << -1 << "";
}

// The broken OFD content has only three lines. For a loaded file the type box holds the name's
// fifth part up to the dot: "OFD_001_98_20240102_01.TXT" gives "01.TXT" and then "01".
void TestGuiRoad::loadsThroughTheRoad()
{
    QFETCH(QString, sample);
    QFETCH(QString, fileName);
    QFETCH(int, kind);
    QFETCH(QString, describe);

    WindowFixture::Options options;
    options.shippedConfig = true;
    rebuild(options);

    QString path;
    if (sample.isEmpty())
        path = file(fileName, "OFDCFDAT\r\n20\r\nH0000\r\n");
    else
        path = QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample;
    QVERIFY(QFileInfo::exists(path));
    // Any dialog a shipped layout raises is answered with 0.
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });

    w->initFile(path, false, false, false);
    QCOMPARE(w->currentOpenFileType, kind);
    QCOMPARE(w->likeOFDFileDescribe, describe);
    QCOMPARE(w->windowTitle().startsWith(w->mainWindowTitle + "-" + fileName), true);
    QVERIFY(!message().isEmpty());
    if (kind == 1) {
        QVERIFY(!w->fileContentList.isEmpty());
        QVERIFY2(message().startsWith(QStringLiteral("文件解析完毕")), qPrintable(message()));
        QCOMPARE(w->ui->lineEditFileType->text(), fileName.section('_', 4, 4).section('.', 0, 0));
    } else {
        QVERIFY(w->fileContentList.isEmpty());
        QVERIFY2(!message().contains(QStringLiteral("成功读取")), qPrintable(message()));
    }
}

void TestGuiRoad::chooserDialogNeedsAClick()
{
    // Return on the dialog or on its text edit neither picks a kind nor closes it, and closing
    // leaves the choice at 0. Only the buttons set it: fixed gives 3 and CSV gives 2.
    DialogChooseFileType dialog;
    QCOMPARE(dialog.size(), QSize(500, 300));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(dialog.textEdit, Qt::Key_Return);
    QCOMPARE(dialog.getFileType(), 0);
    QVERIFY(dialog.isVisible());
    dialog.close();
    QCOMPARE(dialog.getFileType(), 0);

    dialog.pushButtonFixed->click();
    QCOMPARE(dialog.getFileType(), 3);
    dialog.pushButtonCsv->click();
    QCOMPARE(dialog.getFileType(), 2);
}

void TestGuiRoad::pendingFileTimer_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("opened");
    QTest::newRow("nothing unsaved") << false << false << true;
    QTest::newRow("edits kept") << true << false << false;
    QTest::newRow("edits dropped") << true << true << true;
}

// With nothing pending the timer slot does nothing. With a pending path it asks only when there
// are unsaved edits. Answering 否 keeps the open file and leaves the path pending; otherwise the
// pending file is opened and the pending path cleared.
void TestGuiRoad::pendingFileTimer()
{
    QFETCH(bool, modified);
    QFETCH(bool, answerYes);
    QFETCH(bool, opened);

    int asked = 0;
    const QString open = openAnswering("open.txt", modified, answerYes, &asked);
    const QString path = file("pending.7z");

    w->loadFileOnWindowisOpenOrDragEnter(); // nothing pending: nothing happens
    QCOMPARE(w->currentOpenFilePath, open);

    w->pendingOpenFilePath = path;
    w->loadFileOnWindowisOpenOrDragEnter();
    QCOMPARE(asked, modified ? 1 : 0);
    QCOMPARE(w->currentOpenFilePath, opened ? path : open);
    QCOMPARE(w->pendingOpenFilePath, opened ? QString() : path);
    QVERIFY(!w->loadingData);
}

void TestGuiRoad::pathBox_data()
{
    QTest::addColumn<QString>("typed");    // %1 stands for the file's path
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");  // when not opened; %1 as above

    // The message wraps the typed text, and the test builds it as "[", the typed text, then this
    // suffix.
    const QString invalid = QStringLiteral("}不是一个有效的文件路径,你可以复制文件路径到路径框后回车读取文件...");
    // %1 stands for the written file's path. Matching quotes on both ends are removed, a single
    // pair inside a double pair included, and a quote on one end only is refused.
    QTest::newRow("plain") << "%1" << true << "";
    QTest::newRow("double quotes") << "\"%1\"" << true << "";
    QTest::newRow("single quotes") << "'%1'" << true << "";
    QTest::newRow("single inside double") << "\"'%1'\"" << true << "";
    QTest::newRow("quote at one end") << "\"%1" << false << "[\"%1" + invalid;
    QTest::newRow("empty") << "" << false << "你可以复制文件路径到路径框后回车读取文件...";
}

// Opened rows reach the .7z refusal, which proves the cleaned path got to initFile. Refused rows
// leave no current path. Both busy flags are cleared in every row.
void TestGuiRoad::pathBox()
{
    QFETCH(QString, typed);
    QFETCH(bool, opened);
    QFETCH(QString, message);

    const QString path = file("typed.7z");
    if (typed.contains("%1"))
        typed = typed.arg(path);
    w->ui->currentOpenFilePathLineText->setText(typed);
    w->on_currentOpenFilePathLineText_returnPressed();
    if (opened) {
        QCOMPARE(w->currentOpenFilePath, path);
        QCOMPARE(this->message(), QStringLiteral("非zip格式的压缩文件请解压后解析!"));
    } else {
        QCOMPARE(w->currentOpenFilePath, QString());
        QCOMPARE(this->message(), message.contains("%1") ? message.arg(path) : message);
    }
    QVERIFY(!w->loadingData);
    QVERIFY(!w->taskRunning);
}

void TestGuiRoad::pathBoxRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("opened");
    QTest::newRow("unsaved edits, 否") << "modified" << false << false;
    QTest::newRow("unsaved edits, 是") << "modified" << true << true;
    QTest::newRow("busy") << "busy" << true << false;
}

void TestGuiRoad::pathBoxRefused()
{
    // When the typed file is not opened, the box names the file the table shows.
    QFETCH(QString, state);
    QFETCH(bool, answerYes);
    QFETCH(bool, opened);
    int asked = 0;
    // Only the "modified" rows edit the open file.
    const QString open = openAnswering("open.txt", state == "modified", answerYes, &asked);
    const QString typed = file("typed.7z");
    std::unique_ptr<BusyScope> busy;
    // The busy scope lives until the function returns, so the window is still busy when Return is
    // pressed. A busy window refuses without asking, and the box goes back to the open file's
    // path.
    if (state != "modified")
        busy = std::make_unique<BusyScope>(w->busyFlags(), BusyScope::Task, QStringLiteral("正在搜索,请稍后再操作..."));

    w->ui->currentOpenFilePathLineText->setText(typed);
    w->on_currentOpenFilePathLineText_returnPressed();
    QCOMPARE(asked, state == "modified" ? 1 : 0);
    QCOMPARE(w->currentOpenFilePath, opened ? typed : open);
    QCOMPARE(w->ui->currentOpenFilePathLineText->text(), opened ? typed : open);
    if (!opened)
        QCOMPARE(w->tableWidget->rowCount(), 2);
}

// F5 is on_actionsss_triggered.
void TestGuiRoad::reRead()
{
    // Nothing open: F5 does nothing.
    w->statusBar_disPlayMessage("before");
    w->on_actionsss_triggered();
    QCOMPARE(message(), QStringLiteral("before"));

    // F5 reads the open file again from disk (a re-read of an extracted file keeping
    // its link to the archive is a test of the zip road).
    const QString path = file("reread.txt", "a|b\r\n");
    w->initFile(path, false, false, false);
    QCOMPARE(w->newLineType, 1);
    // Rewriting the file with LF and seeing the code change from 1 to 0 proves that F5 reads the
    // disk again instead of reusing the earlier sniff.
    file("reread.txt", "a|b\n");
    w->on_actionsss_triggered();
    QCOMPARE(w->currentOpenFilePath, path);
    QCOMPARE(w->newLineType, 0);

    // Busy: refused with the busy text.
    file("reread.txt", "a|b\r\n");
    w->loadingData = true;
    w->on_actionsss_triggered();
    QCOMPARE(message(), QStringLiteral("正在加载数据,请稍后再使用该功能..."));
    QCOMPARE(w->newLineType, 0);
    w->loadingData = false;
}

void TestGuiRoad::stoppedLoadNamesNoFile_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("nothing open before") << false;
    QTest::newRow("another file open before") << true;
}

// Twenty thousand copies of the two 7-byte lines make 280000 bytes, long enough for the load to
// show its reading status. The window is shown so the key reaches it. The zero-interval timer
// fires whenever the load lets events run, and it presses Escape once, as soon as the status says
// reading is in progress.
void TestGuiRoad::stoppedLoadNamesNoFile()
{
    // A load stopped with Escape leaves no file open: neither the title nor the
    // path box may name the file, and F5 has nothing to read again.
    QFETCH(bool, openBefore);
    if (openBefore) {
        openRecords(file("before.txt"));
        QCOMPARE(w->windowTitle(), w->mainWindowTitle + "-before.txt");
    }
    const QString path = file("stopped.csv", QByteArray("a,b,c\r\n1,2,3\r\n").repeated(20000));
    w->show();
    EveryProgressPointShown shown;
    bool pressed = false;
    QTimer escape;
    escape.setInterval(0);
    connect(&escape, &QTimer::timeout, w, [&]() {
        if (!pressed && message().startsWith(QStringLiteral("文件读取中"))) {
            pressed = true;
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    escape.start();
    w->loadingData = true;
    w->initFile(path, false, false, false);
    w->loadingData = false;
    escape.stop();
    QVERIFY2(pressed, qPrintable(message()));

    QCOMPARE(message(), QStringLiteral("已取消文件加载..."));
    // After the stop, no type, a bare title, an empty path box and no current path are left, and
    // F5 does nothing, so the "after" text stays.
    QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
    QCOMPARE(w->windowTitle(), w->mainWindowTitle);
    QCOMPARE(w->ui->currentOpenFilePathLineText->text(), QString());
    QCOMPARE(w->currentOpenFilePath, QString());
    w->statusBar_disPlayMessage("after");
    w->on_actionsss_triggered();
    QCOMPARE(message(), QStringLiteral("after"));
    QCOMPARE(w->tableWidget->rowCount(), 0);
}

// The file handler returns the path only while taskRunning is set, so the open succeeds only if
// the dialog runs while the window is marked busy. Returning an empty list stands for cancelling,
// which keeps the open file and clears the busy flag.
void TestGuiRoad::openDialog()
{
    const QString path = file("chosen.7z");
    QString caption;
    QString answer = path;
    ModalRunner::setFileHandler([&](const QString &c) {
        caption = c;
        // The dialog runs with the window busy.
        return w->taskRunning ? QStringList{ answer } : QStringList{};
    });
    w->on_fileOpen_triggered();
    QCOMPARE(caption, QStringLiteral("打开"));
    QCOMPARE(w->currentOpenFilePath, path);
    QVERIFY(!w->taskRunning && !w->loadingData);

    // Cancelled: the open file stays.
    answer.clear();
    w->on_pushButtonOpenFile_clicked();
    QCOMPARE(w->currentOpenFilePath, path);
    QVERIFY(!w->taskRunning);
}

void TestGuiRoad::dragEnter()
{
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file("a.txt")) });
    // The event starts unaccepted, so acceptance can only come from the window's handler.
    QDragEnterEvent accepted(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    accepted.setAccepted(false);
    QCoreApplication::sendEvent(w, &accepted);
    QVERIFY(accepted.isAccepted());

    QMimeData text;
    text.setText("just text");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestGuiRoad::drop_data()
{
    // mode is defaultNewFileMode. In these rows, 0 opens in this window, 1 starts a new instance
    // for a different file and opens the same file here, and 2 starts a new instance even for the
    // same file. The zip rows keep the open file and only set the pending path.
    QTest::addColumn<QStringList>("dropped");   // file names in the data folder; "dir/" is a folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pending");       // expected pending file name, "" none
    QTest::addColumn<bool>("closed");           // the open file was closed here
    QTest::addColumn<bool>("newInstance");

    QTest::newRow("open here") << QStringList{ "b.txt" } << 0 << false << false << "" << "b.txt" << true << false;
    QTest::newRow("mode 1, other file") << QStringList{ "b.txt" } << 1 << false << false << "" << "" << false << true;
    QTest::newRow("mode 1, same file") << QStringList{ "a.txt" } << 1 << false << false << "" << "a.txt" << true << false;
    QTest::newRow("mode 2, same file") << QStringList{ "a.txt" } << 2 << false << false << "" << "" << false << true;
    // An archive keeps the open file until an entry is chosen; the timer asks then.
    QTest::newRow("zip archive") << QStringList{ "c.zip" } << 0 << false << false << "" << "c.zip" << false << false;
    QTest::newRow("zip archive, edits") << QStringList{ "c.zip" } << 0 << true << false << "" << "c.zip" << false
                                        << false;
    QTest::newRow("edits kept") << QStringList{ "b.txt" } << 0 << true << false
                                << "放弃读取新文件,如果需要保存当前文件，可以使用Ctrl+S保存..." << "" << false << false;
    QTest::newRow("loading") << QStringList{ "b.txt" } << 0 << false << true
                             << "正在加载数据,请稍后再使用该功能..." << "" << false << false;
    QTest::newRow("folder") << QStringList{ "dir/" } << 0 << false << false
                            << "不接受读取文件夹,请不要拖放文件夹进来哟..." << "" << false << false;
    QTest::newRow("two files") << QStringList{ "a.txt", "b.txt" } << 0 << false << false
                               << "拖进来一个文件试试~,文件太多啦" << "" << false << false;
}

void TestGuiRoad::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(int, mode);
    QFETCH(bool, modified);
    QFETCH(bool, loading);
    QFETCH(QString, message);
    QFETCH(QString, pending);
    QFETCH(bool, closed);
    QFETCH(bool, newInstance);

    // Questions are answered 否, so the "edits kept" row keeps the edited file and shows the Ctrl+S
    // hint.
    int asked = 0;
    answerQuestions(false, &asked);
    QDir().mkpath(window->dataPath("dir"));
    const QString open = file("a.txt");
    file("b.txt");
    file("c.zip");
    openRecords(open);
    if (modified)
        window->editRecord(0, "record 9");
    w->loadingData = loading;
    w->defaultNewFileMode = mode;
    w->statusBar_disPlayMessage(QString());

    QMimeData data;
    QList<QUrl> urls;
    for (const QString &name : qAsConst(dropped))
        urls << QUrl::fromLocalFile(window->dataPath(name));
    data.setUrls(urls);
    // &DropAccess::dropEvent names MainWindow::dropEvent through the using-declaration, so its
    // type is a pointer to a member of MainWindow and it can be applied to w, which is not a
    // DropAccess.
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    (w->*(&DropAccess::dropEvent))(&event);

    QCOMPARE(this->message(), message);
    QCOMPARE(w->pendingOpenFilePath, pending.isEmpty() ? QString() : window->dataPath(pending));
    QCOMPARE(w->fileContentList.isEmpty(), closed);
    QCOMPARE(w->currentOpenFileType, closed ? -1 : 1);
    if (closed) {
        QCOMPARE(w->windowTitle(), w->mainWindowTitle);
        QCOMPARE(w->ui->currentOpenFilePathLineText->text(), QString());
        QVERIFY(!w->fileModified);
    }
    QCOMPARE(launcher.starts.size(), newInstance ? 1 : 0);
    if (newInstance) {
        const QString program = QCoreApplication::applicationFilePath();
        // The recorded start holds the application path twice, followed by the dropped file's
        // path.
        QCOMPARE(launcher.starts.first(), (QStringList{ program, program, window->dataPath(dropped.first()) }));
    }
}

void TestGuiRoad::closeFileAndTips_data()
{
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("closed");

    QTest::newRow("close") << false << false << false << false << true;
    QTest::newRow("close, edits kept") << false << true << false << false << false;
    QTest::newRow("close, edits dropped") << false << true << true << false << true;
    QTest::newRow("close while busy") << false << false << false << true << false;
    QTest::newRow("tips") << true << false << false << false << true;
    QTest::newRow("tips, edits kept") << true << true << false << false << false;
    QTest::newRow("tips while busy") << true << true << true << true << false;
}

// Close and tips behave alike: unsaved edits raise one question, and a busy window refuses without
// asking and shows taskRunningMessage. After a close through tips the table shows one stretched
// column with one row per tip.
void TestGuiRoad::closeFileAndTips()
{
    QFETCH(bool, tips);
    QFETCH(bool, modified);
    QFETCH(bool, answerYes);
    QFETCH(bool, busy);
    QFETCH(bool, closed);

    int asked = 0;
    const QString open = openAnswering("a.txt", modified, answerYes, &asked);
    w->taskRunning = busy;
    w->taskRunningMessage = "正在导出";
    if (tips)
        w->on_actiontipslist_triggered();
    else
        w->on_actioncloseFile_triggered();

    QCOMPARE(asked, modified && !busy ? 1 : 0);
    if (busy)
        QCOMPARE(message(), QStringLiteral("正在导出"));
    QCOMPARE(w->currentOpenFileType, closed ? -1 : 1);
    QCOMPARE(w->currentOpenFilePath, closed ? QString() : open);
    QCOMPARE(w->fileContentList.isEmpty(), closed);
    QCOMPARE(w->fileModified, closed ? false : modified);
    // A kept, edited file shows the "modified, to be saved" suffix after its name in the title.
    QCOMPARE(w->windowTitle(), closed     ? w->mainWindowTitle
                               : modified ? w->mainWindowTitle + "-a.txt-修改待保存"
                                          : w->mainWindowTitle + "-a.txt");
    if (closed && tips) {
        QVERIFY(!w->tipsList.isEmpty());
        QCOMPARE(w->tableWidget->columnCount(), 1);
        QCOMPARE(w->tableWidget->rowCount(), w->tipsList.size());
        QCOMPARE(w->tableWidget->horizontalHeaderItem(0)->text(), QStringLiteral("提示内容"));
        QCOMPARE(w->tableWidget->item(0, 0)->text(), w->tipsList.first());
        QCOMPARE(w->tableWidget->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    } else if (closed) {
        QCOMPARE(w->tableWidget->rowCount(), 0);
    }
}

// The website opens at "/" and the manual at "/manual", each with from=tavrello in its query. When
// no browser opens, the status gives the address to visit by hand. A new window is started with no
// file argument, and the open file stays.
void TestGuiRoad::linksAndNewWindow()
{
    w->on_actionwebsite_triggered();
    w->on_actionmanual_triggered();
    QCOMPARE(launcher.urls.size(), 2);
    QCOMPARE(launcher.urls.at(0).path(), QStringLiteral("/"));
    QCOMPARE(launcher.urls.at(1).path(), QStringLiteral("/manual"));
    for (const QUrl &url : qAsConst(launcher.urls)) {
        QVERIFY(url.isValid());
        QCOMPARE(QUrlQuery(url).queryItemValue("from"), QStringLiteral("tavrello"));
    }

    // No web browser: the address is given to open by hand.
    launcher.succeed = false;
    w->on_actionmanual_triggered();
    QCOMPARE(message(), QStringLiteral("无法打开网页浏览器,请手工访问:") + launcher.urls.at(1).toString());
    w->on_actionwebsite_triggered();
    QCOMPARE(message(), QStringLiteral("无法打开网页浏览器,请手工访问:") + launcher.urls.at(0).toString());
    launcher.succeed = true;

    openRecords(file("a.txt"));
    w->on_actionnewWindow_triggered();
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(launcher.starts, (QList<QStringList>{ { program, program } }));
    QCOMPARE(w->currentOpenFileType, 1);
}

void TestGuiRoad::notRegularFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind"); // fifo, socket, device
    QTest::addColumn<QString>("road"); // how the path reaches the window

    // Every road is tried with a FIFO. The FIFO named .zip goes through the open dialog, so the
    // archive branch refuses it too.
    for (const char *road : { "drop", "open dialog", "path box", "command line", "F5" })
        QTest::newRow(qPrintable(QString("FIFO, ") + road)) << "fifo" << road;
    QTest::newRow("FIFO named .zip, open dialog") << "fifo.zip" << "open dialog";
    QTest::newRow("socket, drop") << "socket" << "drop";
    QTest::newRow("device, path box") << "device" << "path box";
}

void TestGuiRoad::notRegularFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, road);

    // Reading any of these could block the window for ever (a FIFO waits for a writer).
    // They live in a folder of the test's own: the command line builds a new window.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(kind == "fifo.zip" ? "OFD_001_002_20240101_07.zip" : "OFD_001_002_20240101_07.TXT");
    int socketFd = -1;
    if (kind.startsWith("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "socket") {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // The strict < leaves room for the terminating zero that qstrcpy writes into sun_path.
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        qstrcpy(address.sun_path, name.constData());
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    } else {
        // /dev/null serves as the device, since creating a device node would need privileges.
        path = "/dev/null";
    }
    if (road == "drop") {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path) });
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        (w->*(&DropAccess::dropEvent))(&event);
        QCOMPARE(w->pendingOpenFilePath, path);
        w->loadFileOnWindowisOpenOrDragEnter();
    } else if (road == "open dialog") {
        ModalRunner::setFileHandler([&](const QString &) { return QStringList{ path }; });
        w->on_fileOpen_triggered();
    } else if (road == "path box") {
        w->ui->currentOpenFilePathLineText->setText(path);
        w->on_currentOpenFilePathLineText_returnPressed();
    } else if (road == "command line") {
        WindowFixture::Options options;
        options.arguments = QStringList{ path };
        rebuild(options);
        QCOMPARE(w->pendingOpenFilePath, path);
        w->loadFileOnWindowisOpenOrDragEnter();
    } else if (road == "F5") {
        // The file read a moment ago was replaced by a FIFO.
        const QString regular = file("regular.txt", "a|b\r\n");
        w->initFile(regular, false, false, false);
        QCOMPARE(w->currentOpenFileType, 2);
        QVERIFY(QFile::remove(regular));
        QCOMPARE(::mkfifo(QFile::encodeName(regular).constData(), 0600), 0);
        path = regular;
        w->on_actionsss_triggered();
    }
    // The socket is closed only after the road ran, so it stayed bound while the window examined
    // the path.
    if (socketFd >= 0)
        ::close(socketFd);

    QCOMPARE(message(), "[" + QFileInfo(path).fileName()
                            + "]不是普通文件(可能是文件夹、管道、套接字或设备文件),无法读取,请打开普通的数据文件...");
    QCOMPARE(w->currentOpenFileType, -1);
    if (road != "path box") {
        // Refused on the road: the path box and title name the file, so F5 retries it.
        QCOMPARE(w->currentOpenFilePath, path);
        QCOMPARE(w->windowTitle(), w->mainWindowTitle + "-" + QFileInfo(path).fileName());
    }
    QVERIFY(w->fileContentList.isEmpty());
    QVERIFY(!w->loadingData && !w->taskRunning);
}

QTEST_MAIN(TestGuiRoad)
#include "tst_gui_road.moc"
