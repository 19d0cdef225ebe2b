// The export command, its chooser, the open-in-spreadsheet command and the window
// screenshot through the main window: what is proposed and written, the refusals,
// the save job of the xlsx export and the files a failure leaves alone.
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCodec>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "editing/dialogchooseexporttype.h"
#include "editing/exportformats.h"
#include "editing/xlsxexport.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/textslices.h"
#include "support/childrun.h"
#include "support/dbftables.h"
#include "support/externaltool.h"
#include "support/filechanges.h"
#include "support/fulldisk.h"
#include "support/heldpool.h"
#include "support/launcherdouble.h"
#include "support/progressclock.h"
#include "support/sharedmapwriter.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
QByteArray gb(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

// Name C10, amount N12 with 2 decimals, code C6.
OFDFileDefinition ofdLayout()
{
    return TestLayouts::ofd({{"C", 10, 0, "Name", "名称"}, {"N", 12, 2, "Amount", "金额"}, {"C", 6, 0, "Code", "代码"}});
}

// Five records; the first name holds the CSV separators and a quote.
QList<QByteArray> ofdRecords()
{
    return {"a|b,\"c\"   " "000123456789" "000123",
            gb("中文名称  ") + "000000000050" "A&B<C ",
            "plain     " "000000000000" "      ",
            "fourth    " "999999999999" "000004",
            "fifth     " "000000000001" "000005"};
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

// A dBase III table of NAME C(12) and CODE C(6) whose header names the language
// driver `driver` (0x03 Windows-1252, 0 none).
QByteArray dbfTable(char driver, const QList<QByteArray> &names)
{
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = 124;
    out[2] = 1;
    out[3] = 1;
    out.replace(4, 2, le16(names.size()));
    out.replace(8, 2, le16(32 + 2 * 32 + 1));
    out.replace(10, 2, le16(1 + 12 + 6));
    out[29] = driver;
    for (const auto &field : {qMakePair(QByteArray("NAME"), 12), qMakePair(QByteArray("CODE"), 6)}) {
        QByteArray d(32, '\0');
        d.replace(0, field.first.size(), field.first);
        d[11] = 'C';
        d[16] = char(field.second);
        out += d;
    }
    out += char(0x0d);
    for (int i = 0; i < names.size(); ++i)
        out += " " + names.at(i).leftJustified(12, ' ', true) + QByteArray::number(i + 1).rightJustified(6, '0');
    out += char(0x1a);
    return out;
}

// How the modal dialogs of a command are answered.
struct Answers
{
    // The chooser: entry index, UTF-8 ticked, the button pressed (1 all, 2 the
    // current page, 0 closed).
    int entry = 0;
    bool utf8 = false;
    int button = 1;
    // The save dialog: the name typed (a bare name goes into the data folder);
    // empty cancels.
    QString saveAs;
    QString dataFolder;
    bool tipAnswer = true;

    // What was asked.
    QStringList titles;
    QString proposedName;
    QStringList tipTexts;
    QStringList boxTexts;
    QStringList chooserEntries;
    bool allEnabled = true;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *chooser = qobject_cast<DialogChooseExportType *>(dialog)) {
                DialogChooseExportTypeForm *form = chooser->form();
                chooserEntries.clear();
                for (int i = 0; i < form->comboBox->count(); ++i)
                    chooserEntries << form->comboBox->itemText(i);
                form->comboBox->setCurrentIndex(entry);
                form->checkBox->setChecked(utf8);
                allEnabled = form->pushButtonAll->isEnabled();
                if (button == 1)
                    form->pushButtonAll->click();
                else if (button == 2)
                    form->pushButtonCurrentPage->click();
                return int(QDialog::Rejected);
            }
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                proposedName = files->selectedFiles().value(0);
                if (saveAs.isEmpty())
                    return int(QDialog::Rejected);
                files->selectFile(saveAs.contains('/') ? saveAs : dataFolder + saveAs);
                return int(QDialog::Accepted);
            }
            if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
                tipTexts << tip->findChild<QLabel *>("label")->text();
                tip->findChild<QPushButton *>(tipAnswer ? "pushButton" : "pushButton_2")->click();
                return tip->result();
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxTexts << box->text();
                return int(QMessageBox::Ok);
            }
            return int(QDialog::Rejected);
        });
    }
};

// Cell values of the first sheet (reference -> text or repr of a number) and the
// cell types, read with openpyxl; empty when it is not installed.
QJsonObject workbookCells(const QString &path)
{
    const ExternalTool::Result read = ExternalTool::python(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(json.dumps({c.coordinate: [c.data_type, c.value if isinstance(c.value, str) else repr(c.value)]\n"
        "                  for row in ws.iter_rows() for c in row if c.value is not None}))\n",
        {path});
    return QJsonDocument::fromJson(read.out).object();
}
} // namespace

class TestGuiExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooserEntriesAndButtons_data();
    void chooserEntriesAndButtons();
    void chooserRowLimitFollowsTheEntry();
    void textExports_data();
    void textExports();
    void csvFromACompressedStore();
    void refusals_data();
    void refusals();
    void unwritableTargetSaysWhy_data();
    void unwritableTargetSaysWhy();
    void failedWriteKeepsTheTarget();
    void fullDiskGivesTheReason_data();
    void fullDiskGivesTheReason();
    void xlsxExportRunsAsAJob();
    void xlsxPageOverTheRowLimit();
    void escapeDuringTheXlsxSaveJobWritesNothing();
    void closingWhileFillingWritesNothing();
    void csvAndDbfFiles();
    void dbfExportsFollowTheCodePageInForce_data();
    void dbfExportsFollowTheCodePageInForce();
    void undecodableBytesAreNamedOrKept_data();
    void undecodableBytesAreNamedOrKept();
    void ownEncodingCsvKeepsEveryByte_data();
    void ownEncodingCsvKeepsEveryByte();
    void cutCharacterKeepsAllItsBytes_data();
    void cutCharacterKeepsAllItsBytes();
    void htmlDeclaresTheCharsetBrowsersKnow_data();
    void htmlDeclaresTheCharsetBrowsersKnow();
    void changedDbfTableStopsTheExport_data();
    void changedDbfTableStopsTheExport();
    void dbfTableChangedDuringTheExport_data();
    void dbfTableChangedDuringTheExport();
    void openInSpreadsheet_data();
    void openInSpreadsheet();
    void screenshot();

private:
    void openOfdFile(int rowsPerPage = 100000);
    QString status() const { return window->statusLabelMessage->text(); }
    bool idle() const { return !window->taskRunning && !window->exportRunning; }
    void waitForJob();

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    Answers answers;
    LauncherDouble launcher;
};

void TestGuiExport::init()
{
    WindowFixture::Options options;
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    answers = Answers();
    answers.dataFolder = fixture->dataPath(QString());
    if (!answers.dataFolder.endsWith('/'))
        answers.dataFolder += '/';
    answers.install();
    launcher.urls.clear();
    launcher.succeed = true;
    DesktopLauncher::setInstance(&launcher);
}

void TestGuiExport::cleanup()
{
    fixture.reset();
    window = nullptr;
    DesktopLauncher::setInstance(nullptr);
}

void TestGuiExport::openOfdFile(int rowsPerPage)
{
    fixture->setRowsPerPage(rowsPerPage);
    fixture->openOfd(ofdLayout(), ofdRecords(), fixture->writeDataFile("OFD_X.TXT", "stand-in"));
    QCOMPARE(window->currentOpenFileType, int(FileType::OfdFile));
    QCOMPARE(window->fileContentList.size(), 5);
}

void TestGuiExport::waitForJob()
{
    QTRY_VERIFY_WITH_TIMEOUT(!window->poolJobRunning() && idle(), 30000);
}

void TestGuiExport::chooserEntriesAndButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("pageButton");
    QTest::addColumn<QString>("pageText");
    QTest::newRow("CSV file, one page") << int(FileType::CsvFile) << 1 << 2 << false << "导出当前页";
    QTest::newRow("OFD file, page 3 of 5") << int(FileType::OfdFile) << 5 << 5 << true << "导出当前页(第3页)";
    QTest::newRow("DBF table") << int(FileType::DbfFile) << 2 << 5 << true << "导出当前页(第3页)";
}

void TestGuiExport::chooserEntriesAndButtons()
{
    QFETCH(int, kind);
    QFETCH(int, pages);
    QFETCH(int, entries);
    QFETCH(bool, pageButton);
    QFETCH(QString, pageText);
    DialogChooseExportType dialog(kind, pages, 3, false);
    DialogChooseExportTypeForm *form = dialog.form();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择数据导出方案"));
    QCOMPARE(dialog.size(), QSize(400, 200));
    QCOMPARE(form->comboBox->count(), entries);
    QCOMPARE(form->comboBox->itemText(1), QStringLiteral("Html文件(*.html)"));
    QCOMPARE(dialog.getExportFileType(), int(ExportFileType::Xlsx));
    QCOMPARE(form->pushButtonCurrentPage->isEnabled(), pageButton);
    QCOMPARE(form->pushButtonCurrentPage->text(), pageText);
    if (!pageButton)
        QCOMPARE(form->pushButtonCurrentPage->toolTip(), QStringLiteral("当前文件只有一页数据,请导出全部..."));

    // The encoding box is for the text types only; its tick stays when xlsx comes back.
    QVERIFY(!form->checkBox->isEnabled());
    form->comboBox->setCurrentIndex(entries - 1);
    QCOMPARE(dialog.getExportFileType(), int(ExportFileType::Xlsx) + entries - 1);
    QVERIFY(form->checkBox->isEnabled());
    form->checkBox->setChecked(true);
    form->comboBox->setCurrentIndex(0);
    QVERIFY(!form->checkBox->isEnabled());
    QCOMPARE(dialog.getUtf8(), 1);
    QCOMPARE(form->pushButtonCurrentPage->isEnabled(), pageButton);

    QCOMPARE(dialog.getExportType(), 0);
    form->pushButtonAll->click();
    QCOMPARE(dialog.getExportType(), int(ExportType::AllData));
}

void TestGuiExport::chooserRowLimitFollowsTheEntry()
{
    DialogChooseExportType dialog(FileType::OfdFile, 2, 1, true);
    DialogChooseExportTypeForm *form = dialog.form();
    const QString tip = QStringLiteral("当前文件行数过多,无法一次性全部导出到Excel...");
    QVERIFY(!form->pushButtonAll->isEnabled());
    QCOMPARE(form->pushButtonAll->toolTip(), tip);
    form->comboBox->setCurrentIndex(3);
    QVERIFY(form->pushButtonAll->isEnabled());
    QVERIFY(form->pushButtonAll->toolTip().isEmpty());
    form->comboBox->setCurrentIndex(0);
    QVERIFY(!form->pushButtonAll->isEnabled());
    QCOMPARE(form->pushButtonAll->toolTip(), tip);

    // Exactly as many records as a workbook may hold are not too many.
    fixture->openOfd(ofdLayout(), ofdRecords());
    window->excelMaxRowCount = 5;
    answers.button = 0;
    window->ui->pushButtonExport->click();
    QVERIFY(answers.allEnabled);
    window->excelMaxRowCount = 4;
    window->ui->pushButtonExport->click();
    QVERIFY(!answers.allEnabled);
    QCOMPARE(status(), QStringLiteral("没有选择有效的导出方案,导出取消..."));
    QVERIFY(idle());
}

void TestGuiExport::textExports_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray title = "名称|金额|代码\r\n";
    QTest::newRow("vertical bar, UTF-8, all")
        << 2 << true << 1 << "" << "OFD_X_UTF-8.csv" << "OFD_X_UTF-8.csv"
        << QByteArray(title + "\"a|b,\"\"c\"\"\"|1234567.89|000123\r\n中文名称|0.50|A&B<C\r\nplain|0.00|\r\n"
                      "fourth|9999999999.99|000004\r\nfifth|0.01|000005\r\n");
    QTest::newRow("comma, file encoding, page 3")
        << 4 << false << 2 << "" << "OFD_X_Page3.csv" << "OFD_X_Page3.csv"
        << gb("名称,金额,代码\r\nfifth,0.01,000005\r\n");
    QTest::newRow("tab, typed without suffix") << 3 << false << 2 << "mine" << "OFD_X_Page3.csv" << "mine.csv"
                                               << gb("名称\t金额\t代码\r\nfifth\t0.01\t000005\r\n");
    QTest::newRow("typed with another suffix") << 3 << false << 2 << "mine.txt" << "OFD_X_Page3.csv" << "mine.txt"
                                               << gb("名称\t金额\t代码\r\nfifth\t0.01\t000005\r\n");
    QTest::newRow("HTML in the file's encoding") << 1 << false << 2 << "" << "OFD_X_Page3.html"
                                                 << "OFD_X_Page3.html"
                                                 << gb("<td>fifth</td><td class=\"number\">0.01</td>");
}

void TestGuiExport::textExports()
{
    QFETCH(int, entry);
    QFETCH(bool, utf8);
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    QFETCH(QByteArray, expected);

    openOfdFile(2);
    window->pageJump(3, -2);
    answers.entry = entry;
    answers.utf8 = utf8;
    answers.button = button;
    answers.saveAs = typed.isEmpty() ? proposed : typed;
    window->ui->pushButtonExport->click();

    QCOMPARE(answers.titles.value(1), QStringLiteral("选择数据导出保存路径"));
    QCOMPARE(QFileInfo(answers.proposedName).fileName(), proposed);
    const QString path = fixture->dataPath(written);
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(path));
    QVERIFY(idle());
    const QByteArray content = TestFiles::read(path);
    if (written.endsWith(QLatin1String(".html"))) {
        QVERIFY(content.contains("<meta charset=\"GB18030\">"));
        QVERIFY(content.contains(expected));
    } else {
        QCOMPARE(content, expected);
    }
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestGuiExport::csvFromACompressedStore()
{
    WindowFixture::Options options;
    options.show = false;
    options.settings = {{"compresslevel", "6"}};
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    answers.install();
    answers.dataFolder = fixture->dataPath(QString()) + '/';
    fixture->openOfd(ofdLayout(), ofdRecords());
    QCOMPARE(window->compressLevel, 6);
    answers.entry = 2;
    answers.utf8 = true;
    answers.saveAs = QStringLiteral("packed.csv");
    window->ui->pushButtonExport->click();
    QCOMPARE(TestFiles::read(fixture->dataPath("packed.csv")),
             QByteArray("名称|金额|代码\r\n\"a|b,\"\"c\"\"\"|1234567.89|000123\r\n中文名称|0.50|A&B<C\r\n"
                        "plain|0.00|\r\nfourth|9999999999.99|000004\r\nfifth|0.01|000005\r\n"));
}

void TestGuiExport::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("busy") << "busy" << "正在进行数据导出,请稍后再操作...(按Esc键可取消)";
    QTest::newRow("index file") << "index" << "索引数据不支持导出";
    QTest::newRow("chooser closed") << "closed" << "没有选择有效的导出方案,导出取消...";
    QTest::newRow("save dialog cancelled") << "cancelled" << "取消导出...";
    QTest::newRow("the open file itself") << "self" << "不能导出到当前打开的文件,请选择其他文件名...";
    QTest::newRow("a folder of that name") << "folder" << "覆盖文件失败,目标文件可能正在被占用...(文件名处是一个同名文件夹)";
}

void TestGuiExport::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    if (situation == QLatin1String("index")) {
        fixture->openIndex({{"count", "1"}}, {"OFD_98_001_20240102_04.TXT"});
        window->ui->pushButtonExport->click();
        QCOMPARE(status(), message);
        QVERIFY(answers.titles.isEmpty());
        return;
    }
    openOfdFile();
    const QByteArray original = TestFiles::read(window->currentOpenFilePath);
    answers.entry = 2;
    if (situation == QLatin1String("closed"))
        answers.button = 0;
    if (situation == QLatin1String("self"))
        answers.saveAs = window->currentOpenFilePath;
    if (situation == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(fixture->dataPath("taken.csv")));
        answers.saveAs = QStringLiteral("taken.csv");
    }
    if (situation == QLatin1String("busy")) {
        BusyScope busy(window->busyFlags(), BusyScope::Task, QStringLiteral("正在进行数据导出,请稍后再操作...(按Esc键可取消)"));
        window->ui->pushButtonExport->click();
        QCOMPARE(status(), message);
        QVERIFY(answers.titles.isEmpty());
        return;
    }
    window->ui->pushButtonExport->click();
    QCOMPARE(status(), message);
    QVERIFY(idle());
    QCOMPARE(TestFiles::read(window->currentOpenFilePath), original);
}

void TestGuiExport::unwritableTargetSaysWhy_data()
{
    QTest::addColumn<int>("entry"); // -1: the screenshot
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("覆盖文件失败,目标文件可能正在被占用...");
    QTest::newRow("xlsx on a read-only file system") << 0 << "out.xlsx" << "read-only" << refused + "(文件系统只读)";
    QTest::newRow("CSV on a read-only file system") << 3 << "out.csv" << "read-only" << refused + "(文件系统只读)";
    QTest::newRow("HTML the user may not write") << 1 << "out.html" << "other user" << refused + "(无权限修改)";
    QTest::newRow("xlsx the user may not write") << 0 << "out.xlsx" << "other user" << refused + "(无权限修改)";
    QTest::newRow("screenshot on a read-only file system")
        << -1 << "shot.png" << "read-only" << QStringLiteral("截图失败...无法创建文件:文件系统只读");
    QTest::newRow("screenshot in a folder the user may not write")
        << -1 << "shot.png" << "other user" << QStringLiteral("截图失败...没有写入文件夹的权限:%1");
    // A file the user may write in a folder that takes no new file: the folder is
    // named, as every write names it.
    QTest::newRow("xlsx in a folder the user may not write")
        << 0 << "out.xlsx" << "folder" << QStringLiteral("数据导出写入到[%2]失败,请重试:无权限在所在文件夹%1中创建文件");
    QTest::newRow("CSV in a folder the user may not write")
        << 3 << "out.csv" << "folder" << QStringLiteral("数据导出失败,请重试(无权限在所在文件夹%1中创建文件)");
}

// A target that cannot be written says why, in the words a failed save uses: a
// read-only file system is no missing permission, and neither is said as the
// other. The file of that name stays as it was.
void TestGuiExport::unwritableTargetSaysWhy()
{
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(QString, place);
    QFETCH(QString, message);
    openOfdFile();
    const QString target = fixture->dataPath(name);
    const QString folder = QFileInfo(target).absolutePath();
    const bool screenshot = entry < 0;
    if (!screenshot)
        fixture->writeDataFile(name, "the user's file");
    auto setMode = [](const QString &path, int mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; };
    // Not writable to whoever runs the command (another user than root must reach
    // the folder); a read-only file system refuses even root.
    QVERIFY(setMode(folder, (place == "other user" && screenshot) || place == "folder" ? 0555 : 0755));
    if (!screenshot)
        QVERIFY(setMode(target, place == "folder" ? 0666 : 0444));
    answers.entry = qMax(entry, 0);
    answers.saveAs = name;
    const ChildRun::Outcome child = ChildRun::run(
        place == "read-only" ? ChildRun::Setup::ReadOnlyMount : ChildRun::Setup::AsOtherUser, folder,
        [&](QString *text) {
            if (screenshot)
                window->ui->actionscreen->trigger();
            else
                window->ui->pushButtonExport->click();
            *text = status();
            return idle() ? 0 : 1;
        });
    QVERIFY(setMode(folder, 0755));
    if (!child.ran)
        QSKIP("no child process could be set up for this case here");
    QCOMPARE(child.code, 0);
    message.replace(QStringLiteral("%2"), target);
    QCOMPARE(child.text, message.contains("%1") ? message.arg(folder) : message);
    if (screenshot)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(TestFiles::read(target), QByteArray("the user's file"));
    QStringList left{QStringLiteral("OFD_X.TXT")};
    if (!screenshot)
        left << name;
    left.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
}

void TestGuiExport::failedWriteKeepsTheTarget()
{
    openOfdFile();
    // A target that exists; then one in a folder that does not.
    const QString target = fixture->writeDataFile("kept.html", "the user's page");
    answers.entry = 1;
    answers.saveAs = fixture->dataPath("missing/out.html");
    window->ui->pushButtonExport->click();
    QCOMPARE(status(), QStringLiteral("数据导出失败,请重试(所在文件夹不存在)"));
    QVERIFY(idle());
    QCOMPARE(TestFiles::read(target), QByteArray("the user's page"));

    // The xlsx writer refuses alike, without touching an existing workbook.
    const QString book = fixture->writeDataFile("kept.xlsx", "the user's book");
    answers.entry = 0;
    answers.saveAs = fixture->dataPath("missing/out.xlsx");
    window->ui->pushButtonExport->click();
    QVERIFY2(status().startsWith(QStringLiteral("数据导出写入到[%1]失败,请重试").arg(answers.saveAs)),
             qPrintable(status()));
    QVERIFY(idle());
    QCOMPARE(TestFiles::read(book), QByteArray("the user's book"));
}

void TestGuiExport::fullDiskGivesTheReason_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("failure");
    // The cause in the program's words, as a failed save gives it.
    const QString reason = QStringLiteral("(文件超过系统允许的大小)");
    QTest::newRow("HTML") << 1 << "out.html" << (16 << 10) << "数据导出失败,请重试" + reason;
    QTest::newRow("HTML without room for its head") << 1 << "out.html" << 100 << "数据导出失败,请重试" + reason;
    QTest::newRow("CSV") << 4 << "out.csv" << (16 << 10) << "数据导出失败,请重试" + reason;
    QTest::newRow("xlsx") << 0 << "out.xlsx" << (16 << 10) << QStringLiteral("数据导出写入到[%1]失败,请重试:");
}

void TestGuiExport::fullDiskGivesTheReason()
{
    // 3,000 records of about 40 bytes, with room for a part of them: the export
    // fails with the system's reason, and the file of that name stays as it was.
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(int, room);
    QFETCH(QString, failure);
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i)
        records << QByteArray("rec") + QByteArray::number(i).leftJustified(7) + QByteArray::number(i).rightJustified(12, '0')
                       + "000001";
    fixture->openOfd(ofdLayout(), records, fixture->writeDataFile("OFD_X.TXT", "stand-in"));
    const QString target = fixture->writeDataFile(name, "the user's file");
    answers.entry = entry;
    answers.saveAs = name;
    {
        FileSizeLimit disk(room);
        QVERIFY(disk.isActive());
        window->ui->pushButtonExport->click();
        waitForJob();
    }
    QVERIFY2(status().startsWith(failure.contains("%1") ? failure.arg(target) : failure), qPrintable(status()));
    QVERIFY(!status().contains(QStringLiteral("Unknown error")));
    // The cause in the program's words, never the system's English text.
    QVERIFY2(status().contains(QStringLiteral("文件超过系统允许的大小")), qPrintable(status()));
    QVERIFY2(!status().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(status()));
    QVERIFY(idle());
    QCOMPARE(TestFiles::read(target), QByteArray("the user's file"));
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"OFD_X.TXT", name}));
}

void TestGuiExport::xlsxExportRunsAsAJob()
{
    openOfdFile(2);
    window->pageJump(2, -2);
    // Two exports in a row: the second workbook holds nothing of the first.
    for (const int button : {1, 2}) {
        answers.button = button;
        answers.saveAs = QStringLiteral("book%1").arg(button);
        window->ui->pushButtonExport->click();
        QVERIFY(window->taskRunning && window->exportRunning);
        QCOMPARE(window->taskRunningMessage, QStringLiteral("正在进行数据导出写入到xlsx文件,请稍后再操作...(按Esc键可取消)"));
        waitForJob();
        const QString path = fixture->dataPath(QStringLiteral("book%1.xlsx").arg(button));
        QCOMPARE(status(), QStringLiteral("数据成功导出到:%1").arg(path));
        QVERIFY(!window->xlsxDocument->isStarted());
        QVERIFY(launcher.urls.isEmpty());
    }
    QCOMPARE(answers.proposedName, fixture->dataPath("OFD_X_Page2.xlsx"));

    if (!ExternalTool::missingPythonModule(QStringLiteral("openpyxl")).isEmpty())
        QSKIP("openpyxl is not installed: the workbooks were written but are not read back");
    const QJsonObject all = workbookCells(fixture->dataPath("book1.xlsx"));
    QCOMPARE(all.value("A2").toArray().at(1).toString(), QStringLiteral("a|b,\"c\""));
    QCOMPARE(all.value("B2").toArray(), (QJsonArray{"n", "1234567.89"}));
    QCOMPARE(all.value("C2").toArray(), (QJsonArray{"s", "000123"}));
    QVERIFY(all.contains("A6"));
    const QJsonObject page = workbookCells(fixture->dataPath("book2.xlsx"));
    QCOMPARE(page.value("A2").toArray().at(1).toString(), QStringLiteral("plain"));
    QCOMPARE(page.value("A3").toArray().at(1).toString(), QStringLiteral("fourth"));
    QVERIFY(!page.contains("A4"));
}

void TestGuiExport::xlsxPageOverTheRowLimit()
{
    openOfdFile(4);
    window->excelMaxRowCount = 3;
    answers.button = 2;
    answers.saveAs = QStringLiteral("page.xlsx");
    window->ui->pushButtonExport->click();
    QCOMPARE(status(), QStringLiteral("当前数据记录大于3行,请降低分页条数到1000000万行或者以下按分页导出Excel..."));
    QVERIFY(idle());
    QVERIFY(!QFileInfo::exists(fixture->dataPath("page.xlsx")));
}

void TestGuiExport::escapeDuringTheXlsxSaveJobWritesNothing()
{
    openOfdFile(2);
    const QString path = fixture->dataPath(QStringLiteral("kept.xlsx"));
    QVERIFY(TestFiles::write(path, "an earlier workbook"));
    // The pool is held, so the save job waits until the key is in.
    HeldPool pool;
    answers.button = 1;
    answers.saveAs = QStringLiteral("kept.xlsx");
    window->ui->pushButtonExport->click();
    QVERIFY(window->poolJobRunning());
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("正在取消数据导出,请稍候..."));
    pool.release();
    waitForJob();
    QCOMPARE(status(), QStringLiteral("已取消数据导出,没有写入任何文件..."));
    QVERIFY(idle());
    // The earlier file as it was, and no temporary file left beside it.
    QCOMPARE(TestFiles::read(path), QByteArray("an earlier workbook"));
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"kept.xlsx", "OFD_X.TXT"}));
    // Escape after the job is an ordinary key again.
    QVERIFY(!window->poolJobEscape);
}

void TestGuiExport::closingWhileFillingWritesNothing()
{
    QList<QByteArray> records;
    for (int i = 0; i < 450; ++i)
        records << QByteArray("name      ") + QByteArray::number(i).rightJustified(12, '0') + "000001";
    fixture->openOfd(ofdLayout(), records);
    answers.saveAs = QStringLiteral("closing.xlsx");
    // The close request arrives while the workbook is filled (its first progress point).
    QTimer::singleShot(0, window, [this] { window->forceStopTask = true; });
    window->ui->pushButtonExport->click();
    // Stopped at its first progress point; no save job started.
    QCOMPARE(status(), QStringLiteral("正在生成xlsx文件数据记录,已生成100行(按Esc键可取消)"));
    QVERIFY(!window->poolJobRunning());
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // A fresh workbook for whatever comes next.
    QVERIFY(!window->xlsxDocument->isStarted());
}

void TestGuiExport::csvAndDbfFiles()
{
    // A CSV file: the table's header texts are the titles; a column flagged numeric
    // holds number cells where its values are numbers.
    // The number columns are told from the first 20 records.
    QList<QByteArray> records;
    for (int i = 0; i < 21; ++i)
        records << "A" + QByteArray::number(i) + ",1.0250";
    records << "A21,暂停";
    fixture->openCsv(TestLayouts::csv(), {"代码", "净值"}, records);
    QCOMPARE(window->currentOpenFileType, int(FileType::CsvFile));
    QVERIFY(window->csvFieldIsNumber.value(1).getIsNumber());
    answers.entry = 1;
    answers.saveAs = QStringLiteral("nav.html");
    window->ui->pushButtonExport->click();
    QCOMPARE(answers.chooserEntries, (QStringList{"Excel文件(*.xlsx)", "Html文件(*.html)"}));
    QByteArray html = TestFiles::read(fixture->dataPath("nav.html"));
    QVERIFY(html.contains("<th>代码</th><th>净值</th>"));
    QVERIFY(html.contains("<tr><td>A0</td><td class=\"number\">1.0250</td></tr>"));
    QVERIFY(html.contains("<tr><td>A21</td><td>暂停</td></tr>"));

    // A DBF table: name and description as titles, numeric fields as numbers.
    WindowFixture::rebuild(fixture, [] {
        WindowFixture::Options options;
        options.shippedConfig = true;
        options.show = false;
        return options;
    }());
    window = fixture->get();
    answers.install();
    window->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/QUOTE20240102.DBF"), false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
    answers.entry = 1;
    answers.saveAs = fixture->dataPath("quote.html");
    window->ui->pushButtonExport->click();
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(answers.saveAs));
    html = TestFiles::read(answers.saveAs);
    const QList<DbfFieldDefinition> fields = window->dbfFileDefinition.getFieldList();
    const QString first = fields.first().getFieldDescribe().isEmpty()
                              ? fields.first().getFieldName()
                              : fields.first().getFieldName() + "-" + fields.first().getFieldDescribe();
    QVERIFY(QString::fromUtf8(html).contains("<th>" + first + "</th>")
            || QTextCodec::codecForName("GB18030")->toUnicode(html).contains("<th>" + first + "</th>"));
    QVERIFY(html.contains("<td class=\"number\">"));
}

void TestGuiExport::dbfExportsFollowTheCodePageInForce_data()
{
    QTest::addColumn<QString>("table"); // a fixture, or empty for GBK text labelled Windows-1252
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("entry"); // 1 HTML, 4 comma-separated CSV

    const QString big5 = QStringLiteral(TAV_SOURCE_DIR "/tests/loading/fixtures/dbf/BIG5_NOCP.DBF");
    for (const int entry : {4, 1}) {
        const QString kind = entry == 1 ? QStringLiteral("HTML: ") : QStringLiteral("CSV: ");
        QTest::newRow(qPrintable(kind + "labelled Windows-1252, switched to GB18030"))
            << QString() << "actionGB18030_GB2312" << QByteArray("GB18030") << "平安银行" << entry;
        // Browsers read some bytes of Windows' Big5 otherwise: a page is in UTF-8.
        QTest::newRow(qPrintable(kind + "no code page, switched to Big5"))
            << big5 << "actionBig5" << QByteArray(entry == 1 ? "UTF-8" : "Big5") << "臺灣銀行" << entry;
    }
}

void TestGuiExport::dbfExportsFollowTheCodePageInForce()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(int, entry);

    QString path = table;
    if (path.isEmpty()) {
        path = fixture->dataPath("CP1252.DBF");
        QVERIFY(TestFiles::write(path, dbfTable(0x03, {gb(text), QByteArray("plain")})));
    }
    window->initFile(path, false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
    window->findChild<QAction *>(action)->trigger();
    QCOMPARE(window->tableWidget->item(0, table.isEmpty() ? 0 : 1)->text(), text);

    answers.entry = entry;
    answers.saveAs = entry == 1 ? QStringLiteral("out.html") : QStringLiteral("out.csv");
    window->ui->pushButtonExport->click();
    const QString written = fixture->dataPath(answers.saveAs);
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(written));
    const QByteArray content = TestFiles::read(written);
    QVERIFY(content.contains(QTextCodec::codecForName(codec)->fromUnicode(text)));
    QVERIFY(!content.contains("????"));
    if (entry == 1)
        QVERIFY(content.contains("<meta charset=\"" + codec + "\">"));
}

void TestGuiExport::undecodableBytesAreNamedOrKept_data()
{
    QTest::addColumn<QString>("encoding"); // of a FIXED file; "" for an OFD file
    QTest::addColumn<QByteArray>("name");  // the second record's name, 10 bytes
    QTest::addColumn<int>("entry");        // 1 HTML, 4 comma-separated CSV
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("written"); // the bytes of the second name in the file
    QTest::addColumn<QString>("notice");

    const QString named = QStringLiteral(",注意:第2行[名称]含有文件编码无法识别的字节,");
    const QString asReplacement = named + QStringLiteral("已导出为\"\uFFFD\"");
    const QString asQuestionMark = named + QStringLiteral("已导出为\"?\"");
    const QString asBytes = named + QStringLiteral("已按原字节写出");
    // The simplified characters of the titles are no Big5.
    const QString big5Titles = QStringLiteral(",注意:标题行含有导出编码Big5无法表示的字符,已导出为\"?\"");

    // 0xFF is no GB18030 byte.
    const QByteArray odd("ab\xff\xd6\xd0     ");
    QTest::newRow("OFD, CSV in the file's encoding keeps the bytes")
        << "" << odd << 4 << false << QByteArray("\n\"ab\xff\xd6\xd0\",") << asBytes;
    QTest::newRow("OFD, CSV in UTF-8") << "" << odd << 4 << true << QByteArray("\nab\xef\xbf\xbd\xe4\xb8\xad,")
                                       << asReplacement;
    QTest::newRow("OFD, HTML") << "" << odd << 1 << false << QByteArray("<td>ab\x84\x31\xa4\x37\xd6\xd0</td>")
                               << asReplacement;
    // Bytes the encodings do not define, which their codecs read as private-use or
    // control characters.
    QTest::newRow("GBK 0xFF, HTML in GBK") << "GBK" << odd << 1 << false << QByteArray("<td>ab?\xd6\xd0</td>")
                                          << asQuestionMark;
    QTest::newRow("Big5 0x80, CSV in UTF-8") << "Big5" << QByteArray("ab\x80\xa4\xa4     ") << 4 << true
                                             << QByteArray("\nab\xef\xbf\xbd\xe4\xb8\xad,") << asReplacement;
    QTest::newRow("Big5 0xFF, CSV in Big5 keeps the bytes")
        << "Big5" << QByteArray("ab\xff\xa4\xa4     ") << 4 << false << QByteArray("\n\"ab\xff\xa4\xa4\",")
        << asBytes + big5Titles;
    // A character cut at the name's end after blanks: the blanks go, as at the end
    // of any text.
    const QByteArray cut("\xd6\xd0\xce\xc4     \xd6");
    QTest::newRow("GBK cut character, CSV in UTF-8")
        << "GBK" << cut << 4 << true << QByteArray("\n\xe4\xb8\xad\xe6\x96\x87\xef\xbf\xbd,") << asReplacement;
    QTest::newRow("GBK cut character, CSV in GBK keeps the bytes")
        << "GBK" << cut << 4 << false << QByteArray("\n\"\xd6\xd0\xce\xc4\xd6\",") << asBytes;
    // Browsers read some bytes of Windows' Big5 otherwise: a page is in UTF-8.
    QTest::newRow("Big5 cut character, HTML in UTF-8")
        << "Big5" << QByteArray("\xa4\xa4       \xa4") << 1 << false
        << QByteArray("<td>\xe4\xb8\xad\xef\xbf\xbd</td>") << asReplacement;
    QTest::newRow("UTF-8 file, CSV with UTF-8 ticked keeps the bytes")
        << "UTF-8" << QByteArray("ab\xff\xe4\xb8\xad    ") << 4 << true << QByteArray("\n\"ab\xff\xe4\xb8\xad\",")
        << asBytes;
}

void TestGuiExport::undecodableBytesAreNamedOrKept()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, name);
    QFETCH(int, entry);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, written);
    QFETCH(QString, notice);

    QList<QByteArray> records = ofdRecords();
    records[1] = name + "000000000050" "A&B<C ";
    if (encoding.isEmpty()) {
        fixture->openOfd(ofdLayout(), records, fixture->writeDataFile("OFD_X.TXT", "stand-in"));
    } else {
        const FIXEDFileDefinition layout = TestLayouts::fixed(
            {{"C", 10, 0, "Name", "名称"}, {"N", 12, 2, "Amount", "金额"}, {"C", 6, 0, "Code", "代码"}}, 0, encoding);
        fixture->openFixed(layout, records, fixture->writeDataFile("FIXED_X.TXT", "stand-in"));
    }
    answers.entry = entry;
    answers.utf8 = utf8;
    answers.saveAs = entry == 1 ? QStringLiteral("out.html") : QStringLiteral("out.csv");
    window->ui->pushButtonExport->click();
    const QString path = fixture->dataPath(answers.saveAs);
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(path) + notice);
    const QByteArray content = TestFiles::read(path);
    QVERIFY2(content.contains(written), content.toHex().constData());
}

// A CSV in the file's own encoding writes the bytes a value was read from where
// they are no text in that encoding (bytes the code page does not define, a lone
// lead byte), whatever the kind of file and the codec: the second record's first
// value, byte for byte, quoted with its quotes doubled, so that a CSV reader in
// that code page (Python's, bytes that are no text kept as they are) reads the
// same bytes back.
void TestGuiExport::ownEncodingCsvKeepsEveryByte_data()
{
    QTest::addColumn<QString>("kind");     // "DBF", "FIXED" or "FIXED in characters"
    QTest::addColumn<QString>("encoding"); // the FIXED layout's encoding, or the DBF driver byte ("0x78")
    QTest::addColumn<QByteArray>("name");  // the value as stored (blanks behind are trimmed)
    QTest::addColumn<QByteArray>("line");  // the second record's line of the CSV
    QTest::addColumn<QByteArray>("python"); // the name of the code page in Python

    auto quoted = [](QByteArray name) { return "\"" + name.replace('"', "\"\"") + "\""; };
    auto dbf = [&](const char *row, const char *driver, const QByteArray &name, const char *python) {
        QTest::newRow(row) << "DBF" << driver << name << QByteArray(quoted(name) + ",000002") << QByteArray(python);
    };
    dbf("DBF Big5: 80 and FF", "0x78", QByteArray("ab\x80\xff\xa4\xa4"), "big5");
    dbf("DBF Windows-1252: 81", "0x03", QByteArray("caf\xe9\x81"), "cp1252");
    dbf("DBF Windows-1252: a quote and 81", "0x03", QByteArray("a\"b\x81"), "cp1252");
    dbf("DBF Windows-1250: 81", "0xC8", QByteArray("\x8a\x81z"), "cp1250");
    dbf("DBF Windows-1251: 98", "0xC9", QByteArray("\xc0\x98\xc1"), "cp1251");
    dbf("DBF labelled GBK: FF", "0x4D", QByteArray("ab\xff\xd6\xd0"), "gbk");
    dbf("DBF Shift_JIS: FF and a lone lead byte", "0x7B", QByteArray("\x82\xa0\xff\x82"), "shift_jis");
    dbf("DBF Shift_JIS: a lone lead byte before a quote", "0x7B", QByteArray("\x82\"\x82\xa0"), "shift_jis");
    dbf("DBF Big5: lead byte before a blank", "0x78", QByteArray("\xa4 \xa4\xa4"), "big5");

    auto fixed = [&](const char *row, const char *encoding, const QByteArray &name, const char *python) {
        QTest::newRow(row) << "FIXED" << encoding << name << QByteArray(quoted(name) + ",0.50,A&B<C")
                           << QByteArray(python);
    };
    fixed("FIXED Shift_JIS: FF", "Shift_JIS", QByteArray("\x82\xa0\xff"), "shift_jis");
    fixed("FIXED EUC-JP: FF", "EUC-JP", QByteArray("\xa4\xa2\xff"), "euc_jp");
    fixed("FIXED EUC-KR: FF", "EUC-KR", QByteArray("\xb0\xa1\xff"), "euc_kr");
    fixed("FIXED Big5: 80 and FF", "Big5", QByteArray("\x80\xff\xa4\xa4"), "big5");
    fixed("FIXED Windows-1252: 81", "windows-1252", QByteArray("caf\xe9\x81"), "cp1252");
    fixed("FIXED Windows-1252: a quote and 81", "windows-1252", QByteArray("a\"b\x81"), "cp1252");
    fixed("FIXED GBK: FF", "GBK", QByteArray("ab\xff\xd6\xd0"), "gbk");
    fixed("FIXED GB18030: FF", "GB18030", QByteArray("ab\xff\xd6\xd0"), "gb18030");
    fixed("FIXED GB18030: quotes around a cut character", "GB18030", QByteArray("\"a\xd6\""), "gb18030");

    // Fields counted in characters: the record is sliced back into bytes.
    auto characters = [&](const char *row, const char *encoding, const QByteArray &name, const char *python) {
        QTest::newRow(row) << "FIXED in characters" << encoding << name
                           << QByteArray(quoted(name) + ",0.50,A&B<C") << QByteArray(python);
    };
    characters("FIXED in characters, Shift_JIS: FF", "Shift_JIS", QByteArray("\x82\xa0\xff"), "shift_jis");
    characters("FIXED in characters, EUC-KR: FF", "EUC-KR", QByteArray("\xb0\xa1\xff"), "euc_kr");
    characters("FIXED in characters, GBK: FF", "GBK", QByteArray("ab\xff\xd6\xd0"), "gbk");
    characters("FIXED in characters, Big5: 80", "Big5", QByteArray("\xa4\xa4\x80x"), "big5");
    characters("FIXED in characters, Windows-1252: a quote and 81", "windows-1252", QByteArray("a\"b\x81"),
               "cp1252");
}

void TestGuiExport::ownEncodingCsvKeepsEveryByte()
{
    QFETCH(QString, kind);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, python);

    if (kind == QLatin1String("DBF")) {
        bool ok = false;
        const char driver = char(encoding.toInt(&ok, 16));
        QVERIFY(ok);
        window->initFile(fixture->writeDataFile("T.DBF", dbfTable(driver, {"plain", name})), false, false, false);
        QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
    } else {
        const bool characters = kind == QLatin1String("FIXED in characters");
        const FIXEDFileDefinition layout = TestLayouts::fixed(
            {{"C", 10, 0, "Name", "Name"}, {"N", 12, 2, "Amount", "Amount"}, {"C", 6, 0, "Code", "Code"}},
            characters ? 1 : 0, encoding);
        QVERIFY(layout.getCodec());
        // Ten bytes, or ten characters as the codec reads them.
        const int padding = 10 - (characters ? TextSlices::decode(layout.getCodec(), name).size() : name.size());
        QList<QByteArray> records = ofdRecords();
        records[1] = name + QByteArray(padding, ' ') + "000000000050" "A&B<C ";
        fixture->openFixed(layout, records, fixture->writeDataFile("FIXED_X.TXT", "stand-in"));
    }
    answers.entry = 4;
    answers.utf8 = false;
    answers.saveAs = QStringLiteral("out.csv");
    window->ui->pushButtonExport->click();
    const QString path = fixture->dataPath(answers.saveAs);
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(path)
                           + QStringLiteral(",注意:第2行[%1]含有文件编码无法识别的字节,已按原字节写出")
                                 .arg(kind == QLatin1String("DBF") ? QStringLiteral("NAME") : QStringLiteral("Name")));
    const QList<QByteArray> lines = TestFiles::read(path).split('\n');
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.at(2).toHex(' '), (line + "\r").toHex(' '));

    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("csv"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const ExternalTool::Result read = ExternalTool::python(
        "import csv, sys\n"
        "with open(sys.argv[1], encoding=sys.argv[2], errors='surrogateescape', newline='') as f:\n"
        "    rows = list(csv.reader(f))\n"
        "sys.stdout.buffer.write(rows[2][0].encode(sys.argv[2], 'surrogateescape'))\n",
        {path, QString::fromLatin1(python)});
    QVERIFY2(read.ok(), read.err.constData());
    QCOMPARE(read.out.toHex(' '), name.toHex(' '));
}

// A character cut short in a FIXED record goes out as all the bytes of it that
// the record holds, whether the layout counts lengths in characters (the record
// is cut into its fields' bytes by their characters, and the first byte of a cut
// character alone decodes to the same U+FFFD as all of them) or in bytes: in the
// middle field, followed by another, and in the last one at the record's end.
void TestGuiExport::cutCharacterKeepsAllItsBytes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("lengthType"); // 0 bytes, 1 characters
    QTest::addColumn<QByteArray>("name"); // 10 bytes or characters
    QTest::addColumn<QByteArray>("code"); // 6 bytes or characters, the record's end
    QTest::addColumn<QByteArray>("line"); // the record's line of the CSV
    QTest::addColumn<QString>("places"); // the values the notice names

    auto row = [](const char *name, const char *encoding, int lengthType, const QByteArray &nameBytes,
                  const QByteArray &code, const QByteArray &line, const char *places) {
        QTest::newRow(name) << QString::fromLatin1(encoding) << lengthType << nameBytes << code << line
                            << QString::fromUtf8(places);
    };
    const QByteArray a9("aaaaaaaaa");
    row("UTF-8 in characters, 2-byte character cut in the middle", "UTF-8", 1, a9 + "\xc3", "AB    ",
        "0002,\"" + a9 + "\xc3\",AB", "第2行[名称]");
    row("UTF-8 in characters, 3-byte character cut in the middle", "UTF-8", 1, a9 + "\xe4\xb8", "AB    ",
        "0002,\"" + a9 + "\xe4\xb8\",AB", "第2行[名称]");
    row("UTF-8 in characters, 4-byte character cut in the middle", "UTF-8", 1, a9 + "\xf0\x9f\x98", "AB    ",
        "0002,\"" + a9 + "\xf0\x9f\x98\",AB", "第2行[名称]");
    row("UTF-8 in characters, 4-byte character cut at the end", "UTF-8", 1, QByteArray("plain     "),
        "ABCDE\xf0\x9f\x98", "0002,plain,\"ABCDE\xf0\x9f\x98\"", "第2行[代码]");
    row("UTF-8 in characters, cut in both", "UTF-8", 1, a9 + "\xe4\xb8", "ABCDE\xf0\x9f",
        "0002,\"" + a9 + "\xe4\xb8\",\"ABCDE\xf0\x9f\"", "第2行[名称]、第2行[代码]");
    row("GB18030 in characters, 2-byte character cut at the end", "GB18030", 1, QByteArray("plain     "),
        "ABCDE\x81", "0002,plain,\"ABCDE\x81\"", "第2行[代码]");
    row("GB18030 in characters, 4-byte character cut after 3 bytes at the end", "GB18030", 1,
        QByteArray("plain     "), "ABCDE\x81\x30\x81", "0002,plain,\"ABCDE\x81\x30\x81\"", "第2行[代码]");
    row("GB18030 in characters, 4-byte character cut after 2 bytes at the end", "GB18030", 1,
        QByteArray("\xd6\xd0\xce\xc4        "), "ABCDE\x81\x30",
        "0002,\xd6\xd0\xce\xc4,\"ABCDE\x81\x30\"", "第2行[代码]");
    row("UTF-8 in bytes", "UTF-8", 0, QByteArray("aaaaaaaa\xe4\xb8"), "ABC\xf0\x9f\x98",
        "0002,\"aaaaaaaa\xe4\xb8\",\"ABC\xf0\x9f\x98\"", "第2行[名称]、第2行[代码]");
    row("GB18030 in bytes", "GB18030", 0, QByteArray("plain     "), "ABC\x81\x30\x81",
        "0002,plain,\"ABC\x81\x30\x81\"", "第2行[代码]");
}

void TestGuiExport::cutCharacterKeepsAllItsBytes()
{
    QFETCH(QString, encoding);
    QFETCH(int, lengthType);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, line);
    QFETCH(QString, places);

    const FIXEDFileDefinition layout = TestLayouts::fixed(
        {{"C", 4, 0, "Id", "编号"}, {"C", 10, 0, "Name", "名称"}, {"C", 6, 0, "Code", "代码"}}, lengthType, encoding);
    QVERIFY(layout.getCodec());
    const QByteArray record = "0002" + name + code;
    const int length = lengthType == 1 ? TextSlices::decode(layout.getCodec(), record).size() : record.size();
    QCOMPARE(length, 20);
    fixture->openFixed(layout, {QByteArray("0001plain     XY    "), record},
                       fixture->writeDataFile("FIXED_X.TXT", "stand-in"));
    answers.entry = 4;
    answers.utf8 = false;
    answers.saveAs = QStringLiteral("out.csv");
    window->ui->pushButtonExport->click();
    const QString path = fixture->dataPath(answers.saveAs);
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(path)
                           + QStringLiteral(",注意:%1含有文件编码无法识别的字节,已按原字节写出").arg(places));
    const QList<QByteArray> lines = TestFiles::read(path).split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(2).toHex(' '), (line + "\r").toHex(' '));
}

void TestGuiExport::htmlDeclaresTheCharsetBrowsersKnow_data()
{
    QTest::addColumn<QString>("kind");     // "OFD", "DBF" or "FIXED"
    QTest::addColumn<QString>("encoding"); // the code page chosen, or the FIXED layout's encoding
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("declared");
    QTest::newRow("OFD file") << "OFD" << "" << false << QByteArray("GB18030");
    QTest::newRow("UTF-8 ticked") << "OFD" << "" << true << QByteArray("UTF-8");
    QTest::newRow("DBF switched to Windows1252") << "DBF" << "actionWindows1252" << false
                                                 << QByteArray("windows-1252");
    // Code pages browsers do not know, or read some bytes of otherwise (Shift_JIS
    // swaps three controls, KOI8-U reads AE and BE as ╝ and ╬, browsers as ў and
    // Ў): the page is written in UTF-8.
    QTest::newRow("DBF switched to Shift-JIS") << "DBF" << "actionShift_JIS" << false << QByteArray("UTF-8");
    QTest::newRow("DBF switched to IBM850") << "DBF" << "actionIBM850" << false << QByteArray("UTF-8");
    QTest::newRow("DBF switched to IBM437") << "DBF" << "actionIBM437" << false << QByteArray("UTF-8");
    QTest::newRow("FIXED layout in Windows1252") << "FIXED" << "Windows1252" << false << QByteArray("windows-1252");
    QTest::newRow("FIXED layout in Shift-JIS") << "FIXED" << "Shift-JIS" << false << QByteArray("UTF-8");
    QTest::newRow("FIXED layout in KOI8-U") << "FIXED" << "KOI8-U" << false << QByteArray("UTF-8");
    QTest::newRow("FIXED layout in KOI8-R") << "FIXED" << "KOI8-R" << false << QByteArray("KOI8-R");
}

void TestGuiExport::htmlDeclaresTheCharsetBrowsersKnow()
{
    QFETCH(QString, kind);
    QFETCH(QString, encoding);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, declared);

    if (kind == QLatin1String("OFD")) {
        openOfdFile();
    } else if (kind == QLatin1String("DBF")) {
        // "Müller" in the DOS code pages.
        const QByteArray name = encoding.startsWith(QLatin1String("actionIBM")) ? "M\x81ller" : "plain";
        window->initFile(fixture->writeDataFile("T.DBF", dbfTable(0x03, {name})), false, false, false);
        QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
        window->findChild<QAction *>(encoding)->trigger();
    } else {
        // AE and BE: box-drawing characters in both KOI8 code pages as Qt reads them.
        const QByteArray name = encoding.startsWith(QLatin1String("KOI8")) ? "\xae\xbe   " : "plain";
        fixture->openFixed(TestLayouts::fixed({{"C", 5, 0, "Name", "Name"}}, 0, encoding), {name},
                           fixture->writeDataFile("FIXED_X.TXT", "stand-in"));
    }
    answers.entry = 1;
    answers.utf8 = utf8;
    answers.saveAs = QStringLiteral("out.html");
    window->ui->pushButtonExport->click();
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(fixture->dataPath(answers.saveAs)));
    const QByteArray content = TestFiles::read(fixture->dataPath(answers.saveAs));
    QVERIFY2(content.contains("<meta charset=\"" + declared + "\">"), content.left(300).constData());
    if (encoding.startsWith(QLatin1String("actionIBM")))
        QVERIFY2(content.contains("<td>M\xc3\xbcller</td>"), content.constData());
    if (encoding == QLatin1String("KOI8-U"))
        QVERIFY2(content.contains("<td>\xe2\x95\x9d\xe2\x95\xac</td>"), content.constData());
    if (encoding == QLatin1String("KOI8-R"))
        QVERIFY2(content.contains("<td>\xae\xbe</td>"), content.constData());
}

void TestGuiExport::changedDbfTableStopsTheExport_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    QTest::newRow("CSV, cut short") << 4 << "quote.csv" << "cut";
    QTest::newRow("CSV, rewritten in place") << 4 << "quote.csv" << "rewrite";
    QTest::newRow("HTML, cut short") << 1 << "quote.html" << "cut";
    QTest::newRow("xlsx, cut short") << 0 << "quote.xlsx" << "cut";
    // The memo text is read from its own file as it is exported.
    QTest::newRow("CSV, memo file rewritten in place") << 4 << "quote.csv" << "memo";
    QTest::newRow("xlsx, memo file rewritten in place") << 0 << "quote.xlsx" << "memo";
    QTest::newRow("CSV, memo file rewritten with its time put back") << 4 << "quote.csv" << "memo, time kept";
    // Through a shared memory map no time moves: a record of the block the view
    // read, a memo the view showed, each exported as the export found them in
    // hand, are compared with the file when the export ends.
    QTest::newRow("CSV, a record shown rewritten through a shared map") << 4 << "quote.csv" << "map";
    QTest::newRow("HTML, a record shown rewritten through a shared map") << 1 << "quote.html" << "map";
    QTest::newRow("xlsx, a record shown rewritten through a shared map") << 0 << "quote.xlsx" << "map";
    QTest::newRow("CSV, memo shown rewritten through a shared map") << 4 << "quote.csv" << "memo, map";
    QTest::newRow("xlsx, memo shown rewritten through a shared map") << 0 << "quote.xlsx" << "memo, map";
}

// The records of a DBF table are read from its file as they are exported: a table
// another program cut or rewrote while it was open (or whose memo file it
// rewrote) is not exported as blank or other rows, and nothing is written.
void TestGuiExport::changedDbfTableStopsTheExport()
{
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(QString, change);
    const bool memo = change.startsWith("memo");
    const QString modelFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");
    const QString path = memo ? fixture->writeDataFile("QUOTE.DBF", TestFiles::read(modelFixtures + "gbk.dbf"))
                              : fixture->writeDataFile("QUOTE.DBF", DbfTables::table(20000));
    const QString memoPath = memo ? fixture->writeDataFile("QUOTE.DBT", TestFiles::read(modelFixtures + "gbk.dbt"))
                                  : QString();
    std::unique_ptr<SharedMapWriter> writer;
    if (change.endsWith("map")) {
        writer = std::make_unique<SharedMapWriter>(memo ? memoPath : path);
        QVERIFY(writer->isMapped());
    }
    window->initFile(path, false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
    QCOMPARE(window->recordCountOfOpenFile(), memo ? 4 : 20000);
    if (memo) {
        QCOMPARE(window->tableWidget->item(0, 5)->text(), QString::fromUtf8("备注一"));
        if (writer) {
            QVERIFY(writer->write(512, "NEWONE"));
        } else if (change == "memo") {
            QVERIFY(DbfTables::rewrite(memoPath, 512, "NEWONE"));
        } else {
            QByteArray theirs = TestFiles::read(memoPath);
            theirs.replace(512, 6, "NEWONE");
            QVERIFY(FileChanges::apply("rewrite", memoPath, theirs));
        }
    } else if (change == "cut") {
        QVERIFY(DbfTables::cut(path, DbfTables::recordOffset(12000) + 5));
    } else if (writer) {
        QVERIFY(writer->write(DbfTables::recordOffset(5) + 1, "   99999"));
    } else {
        QVERIFY(DbfTables::rewrite(path, DbfTables::recordOffset(15000) + 1, "   99999"));
    }

    if (writer && !writer->timesKept())
        qWarning("the file's times moved (its pages were written back meanwhile)");

    answers.entry = entry;
    answers.saveAs = name;
    window->ui->pushButtonExport->click();
    waitForJob();
    QCOMPARE(status(), QStringLiteral("数据导出已停止,没有写入任何文件:") + DbfReadWatch::changedMessage());
    // Told whole, not only in the status bar, which cuts it at the larger fonts.
    QCOMPARE(answers.boxTexts, QStringList{status()});
    QStringList left{"QUOTE.DBF"};
    if (memo)
        left << "QUOTE.DBT";
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden), left);
    QVERIFY(!window->xlsxDocument->isStarted());
}

// Another program rewrites records of the DBF table in place, the modification
// time put back, while the CSV export runs, with 12000 of the 40000 records
// written (blocks of reads of 10381 records: the second block is in hand). A
// record the export took already, of the block in hand or of one passed before,
// makes its records those of no table that ever was: it stops, says the table
// changed, and the CSV of an earlier export stays as it was. A record of a block
// not read yet is exported as the file holds it now, and so is every other: the
// CSV is the table on disk, as after a change of the permissions alone.
void TestGuiExport::dbfTableChangedDuringTheExport_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("records"); // rewritten
    QTest::addColumn<bool>("changed");
    QTest::newRow("a record of the block in hand") << "rewrite" << QList<int>{12005} << true;
    QTest::newRow("a record of a block passed before") << "rewrite" << QList<int>{5} << true;
    QTest::newRow("records 5 and 39995") << "rewrite" << QList<int>{5, 39994} << true;
    // Through a shared memory map: no time of the file moves.
    QTest::newRow("records 5 and 39995 through a shared map") << "map" << QList<int>{5, 39994} << true;
    QTest::newRow("a record of the block in hand through a shared map") << "map" << QList<int>{12005} << true;
    QTest::newRow("a record of a block not read yet through a shared map") << "map" << QList<int>{39994} << false;
    QTest::newRow("permissions, and a record of a block passed before") << "chmod+rewrite" << QList<int>{5}
                                                                        << true;
    QTest::newRow("a record of a block not read yet") << "rewrite" << QList<int>{39994} << false;
    QTest::newRow("permissions only") << "chmod" << QList<int>{} << false;
}

void TestGuiExport::dbfTableChangedDuringTheExport()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, records);
    QFETCH(bool, changed);
    const int count = 40000;
    const QString path = fixture->writeDataFile("QUOTE.DBF", DbfTables::wideTable(count));
    QHash<int, QByteArray> names;
    for (const int r : records)
        names.insert(r, "THEIRS");
    const QByteArray theirs = DbfTables::wideTable(count, names);
    const QString target = fixture->writeDataFile("quote.csv", "an earlier export");
    std::unique_ptr<SharedMapWriter> writer;
    if (change == "map") {
        writer = std::make_unique<SharedMapWriter>(path);
        QVERIFY(writer->isMapped());
    }
    window->initFile(path, false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::DbfFile));
    QCOMPARE(window->recordCountOfOpenFile(), count);

    // Every progress point lets events through; the change comes at the one of
    // 12000 records.
    EveryProgressPointShown shown;
    bool applied = false;
    QTimer changer;
    changer.setInterval(0);
    connect(&changer, &QTimer::timeout, window, [&]() {
        if (!applied && status().contains(QStringLiteral("已导出12000行"))) {
            applied = true;
            if (writer)
                QVERIFY(writer->writeWhole(theirs));
            else
                QVERIFY(FileChanges::apply(change, path, theirs));
        }
    });
    changer.start();
    answers.entry = 4;
    answers.saveAs = QStringLiteral("quote.csv");
    window->ui->pushButtonExport->click();
    changer.stop();
    QVERIFY(applied);
    if (writer && !writer->timesKept())
        qWarning("the file's times moved (its pages were written back meanwhile)");

    if (changed) {
        QCOMPARE(status(), QStringLiteral("数据导出已停止,没有写入任何文件:") + DbfReadWatch::changedMessage());
        QCOMPARE(answers.boxTexts, QStringList{status()});
        QCOMPARE(TestFiles::read(target), QByteArray("an earlier export"));
        QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"quote.csv", "QUOTE.DBF"}));
        return;
    }
    QCOMPARE(status(), QStringLiteral("数据成功导出到%1").arg(target));
    const QList<QByteArray> lines = TestFiles::read(target).split('\n');
    QCOMPARE(lines.size(), count + 2);
    for (const int r : {5, 12005, 39994}) {
        const QByteArray name = names.value(r, "rec" + QByteArray::number(r + 1));
        QVERIFY2(lines.at(r + 1).endsWith("," + name + "\r"), lines.at(r + 1).constData());
    }
}

void TestGuiExport::openInSpreadsheet_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("launches");
    QTest::addColumn<QString>("message");
    QTest::newRow("declined") << false << false << false << true << "放弃在Excel中打开当前接口文件...";
    QTest::newRow("written and opened") << true << false << false << true << "使用系统默认程序打开文件:%1";
    QTest::newRow("opening fails") << true << false << false << false << "文件打开失败,请尝试手工打开~~~";
    QTest::newRow("existing workbook kept") << true << true << false << true << "放弃在Excel中打开当前接口文件...";
    QTest::newRow("existing workbook replaced") << true << true << true << true << "使用系统默认程序打开文件:%1";
}

void TestGuiExport::openInSpreadsheet()
{
    QFETCH(bool, confirm);
    QFETCH(bool, existing);
    QFETCH(bool, replace);
    QFETCH(bool, launches);
    QFETCH(QString, message);
    openOfdFile();
    launcher.succeed = launches;
    const QString target = fixture->dataPath("OFD_X.xlsx");
    if (existing)
        fixture->writeDataFile("OFD_X.xlsx", "edited, waiting to be imported");
    // The first question, then (for an existing workbook) whether to replace it.
    int asked = 0;
    QStringList titles;
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        auto *tip = qobject_cast<DialogMyTip *>(dialog);
        if (!tip)
            return int(QDialog::Rejected);
        titles << tip->windowTitle();
        const bool yes = asked++ == 0 ? confirm : replace;
        tip->findChild<QPushButton *>(yes ? "pushButton" : "pushButton_2")->click();
        return tip->result();
    });
    window->ui->actionopeninexcel->trigger();
    waitForJob();
    QCOMPARE(status(), message.contains("%1") ? message.arg(target) : message);
    QCOMPARE(asked, confirm ? (existing ? 2 : 1) : 1);
    QCOMPARE(titles.value(0), QStringLiteral("提示！"));
    const bool written = confirm && (!existing || replace);
    QCOMPARE(launcher.urls, written ? QList<QUrl>{QUrl::fromLocalFile(target)} : QList<QUrl>());
    if (existing && !replace)
        QCOMPARE(TestFiles::read(target), QByteArray("edited, waiting to be imported"));
    if (written)
        QVERIFY(TestFiles::read(target).startsWith("PK"));

    // Too many records for one workbook.
    window->excelMaxRowCount = 4;
    asked = 0;
    window->ui->actionopeninexcel->trigger();
    if (confirm)
        QCOMPARE(status(), QStringLiteral("记录数大于4行,无法直接使用导出到excel并打开功能,"
                                          "请使用数据导出功能导出当前页后再查看..."));
    QVERIFY(idle());
}

void TestGuiExport::screenshot()
{
    // A home folder without a desktop folder: the picture is proposed in the home folder.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    auto restore = qScopeGuard([&]() {
        qputenv("HOME", oldHome);
        if (!oldConfig.isNull())
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });

    openOfdFile();
    answers.saveAs = QString();
    window->ui->actionscreen->trigger();
    QCOMPARE(answers.titles, QStringList{"截图另存为"});
    QVERIFY(QFileInfo(answers.proposedName).fileName().startsWith(QStringLiteral("Tavrello截图")));
    QCOMPARE(QFileInfo(answers.proposedName).absolutePath(), home.path());
    QCOMPARE(status(), QStringLiteral("放弃保存截图..."));
    QVERIFY(QDir(home.path()).mkdir("Desktop"));
    window->ui->actionscreen->trigger();
    QCOMPARE(QFileInfo(answers.proposedName).absolutePath(), home.filePath("Desktop"));

    // A name typed without a suffix gets ".png" from the dialog.
    answers.saveAs = QStringLiteral("shot");
    window->ui->actionscreen->trigger();
    const QString path = fixture->dataPath("shot.png");
    QCOMPARE(status(), QStringLiteral("截图保存在:") + path);
    QCOMPARE(QImage(path).size(), window->size());
    QCOMPARE(window->ui->actionscreen->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    QCOMPARE(window->ui->actionopeninexcel->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+E")));

    // A failure says why (the file dialog, unable to enter the missing folder, takes
    // the typed path below the folder it shows).
    answers.saveAs = fixture->dataPath("missing/shot.png");
    window->ui->actionscreen->trigger();
    QVERIFY2(status().startsWith(QStringLiteral("截图失败...文件夹不存在:")) && status().endsWith("/missing"),
             qPrintable(status()));

    // A write that fails (the file-size limit, as a full disk) gives no picture:
    // the cause is said and the earlier file of that name stays as it was.
    const QByteArray earlier = TestFiles::read(path);
    answers.saveAs = path;
    {
        FileSizeLimit limit(100);
        QVERIFY(limit.isActive());
        window->ui->actionscreen->trigger();
    }
    QVERIFY2(status().startsWith(QStringLiteral("截图失败...")) && status().endsWith(QStringLiteral("文件超过系统允许的大小")),
             qPrintable(status()));
    QCOMPARE(TestFiles::read(path), earlier);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({"*shot*"}, QDir::Files | QDir::Hidden), QStringList{"shot.png"});
}

QTEST_MAIN(TestGuiExport)
#include "tst_gui_export.moc"
