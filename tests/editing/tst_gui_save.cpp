// Save and Save as through the main window: files opened through the open-file
// road and written back, backups, refusals, failures and the zip notice.
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dialogchoosefilefromzip.h"
#include "loading/fixtures/zip/zipbuilder.h"
#include "model/utils.h"
#include "support/filechanges.h"
#include "support/fulldisk.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace {

const QString ConfigFixtures = QStringLiteral(TAV_FIXTURES_DIR "/save/config");

QByteArray gb(const QString &text) { return QTextCodec::codecForName("GB18030")->fromUnicode(text); }

QByteArray joinLines(const QList<QByteArray> &lines, const QByteArray &terminator, bool lastHasBreak)
{
    QByteArray out = lines.join(terminator);
    if (lastHasBreak && !lines.isEmpty())
        out += terminator;
    return out;
}

QList<QByteArray> ofdLines(bool withEndLine)
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", "07", "AAA", "CCC", "3",
                            "FundCode", "NAV", "Memo", "00000003",
                            "000001000012345600AB", "000002000009876500CD",
                            "0000030000100000" + gb("中文")};
    if (withEndLine)
        lines << "OFDCFEND";
    return lines;
}

QList<QByteArray> fixedLines(bool utf8)
{
    auto enc = [utf8](const QString &s) { return utf8 ? s.toUtf8() : gb(s); };
    return {"V1", enc("报表头:测试"), "AAA" + enc("名称") + "12345", "BBB" + enc("XY") + QByteArray(utf8 ? 4 : 2, ' ') + "00100",
            enc("合计2笔")};
}

struct Answers
{
    QStringList titles;
    QStringList texts;
    QStringList boxTexts; // message boxes (warnings after a load)
    bool tipAnswer = false;
    // The yes/no boxes are answered with Enter, as a user in a hurry does.
    bool pressEnter = false;
    // Save as: the name typed and the filter chosen; empty name cancels.
    QString saveAsName;
    QString saveAsFilter;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
                texts << tip->findChild<QLabel *>("label")->text();
                if (pressEnter) {
                    tip->show();
                    QTest::keyClick(tip->focusWidget() ? tip->focusWidget() : tip, Qt::Key_Return);
                    if (tip->isVisible())
                        tip->reject();
                } else {
                    tip->findChild<QPushButton *>(tipAnswer ? "pushButton" : "pushButton_2")->click();
                }
                return tip->result();
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxTexts << box->text();
                return int(QMessageBox::Ok);
            }
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                texts << files->directory().path() + "|" + files->nameFilters().join(";;");
                if (saveAsName.isEmpty())
                    return int(QDialog::Rejected);
                files->selectNameFilter(saveAsFilter);
                files->selectFile(saveAsName);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
};

} // namespace

class TestGuiSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void editedRecordIsSavedAndBreakQuestion();
    void refusals_data();
    void refusals();
    void savesWithinOneSecondKeepEveryBackup();
    void failedSaveKeepsModifiedState();
    void saveAs_data();
    void saveAs();
    void saveAsRefusesOfdWithoutHeader();
    void zipNoticeAfterSave();
    void onlyTheEditedFieldChanges_data();
    void onlyTheEditedFieldChanges();
    void mixedRecordEndingsAskBeforeUnifying_data();
    void mixedRecordEndingsAskBeforeUnifying();
    void fileChangedOnDiskAsksFirst_data();
    void fileChangedOnDiskAsksFirst();
    void changeTimeAloneAsksNothing_data();
    void changeTimeAloneAsksNothing();
    void linesAfterEarlyEndLineAreKept_data();
    void linesAfterEarlyEndLineAreKept();
    void linesAfterEarlyEndLineTooLargeRefuseTheSave();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    QString dataPath(const QString &name) const { return fixture->dataPath(name); }
    QStringList backups() const;
    QByteArray readAll(const QString &path) const;
    // Changes record `index` as an edit command would (the same bytes: the file has
    // unsaved edits but its content stays).
    void edit(int index, const QByteArray &record = QByteArray());

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    Answers answers;
};

void TestGuiSave::init()
{
    WindowFixture::Options options;
    options.configFrom = ConfigFixtures;
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    answers = Answers();
    answers.install();
}

void TestGuiSave::cleanup()
{
    fixture.reset();
    window = nullptr;
}

QString TestGuiSave::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

QStringList TestGuiSave::backups() const
{
    return QDir(dataPath(QString())).entryList({"*.BAK"}, QDir::Files, QDir::Name);
}

void TestGuiSave::edit(int index, const QByteArray &record)
{
    bool ok = false;
    const QByteArray current = window->editableRecord(index, &ok);
    QVERIFY(ok);
    fixture->editRecord(index, record.isNull() ? current : record);
    QVERIFY(window->fileModified);
}

QByteArray TestGuiSave::readAll(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestGuiSave::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<int>("kind");

    const QString ofd = "OFD_AAA_CCC_20240105_07.TXT";
    QTest::newRow("OFD CRLF") << ofd << joinLines(ofdLines(true), "\r\n", true) << 0 << 1;
    QTest::newRow("OFD LF") << ofd << joinLines(ofdLines(true), "\n", true) << 0 << 1;
    QTest::newRow("OFD end line without break") << ofd << joinLines(ofdLines(true), "\r\n", false) << 0 << 1;
    QTest::newRow("OFD without end line") << ofd << joinLines(ofdLines(false), "\r\n", true) << 0 << 1;
    QTest::newRow("OFD compressed store") << ofd << joinLines(ofdLines(true), "\r\n", true) << 6 << 1;
    QTest::newRow("FIXED GB18030 header and trailer") << "G_20240101.TXT" << joinLines(fixedLines(false), "\r\n", true)
                                                      << 0 << 3;
    QTest::newRow("FIXED UTF-8, LF, no final break") << "U_20240101.TXT" << joinLines(fixedLines(true), "\n", false)
                                                     << 6 << 3;
    // A value that ends inside a character (shown with U+FFFD) keeps its bytes.
    QList<QByteArray> cut = fixedLines(true);
    cut.insert(3, "CCC" + QString("名 ").toUtf8() + "\xe4\xb8" + "00200");
    QTest::newRow("FIXED UTF-8, a character cut at a field's end") << "U_20240101.TXT" << joinLines(cut, "\r\n", true)
                                                                   << 0 << 3;
}

void TestGuiSave::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, compressLevel);
    QFETCH(int, kind);

    if (compressLevel != 0) {
        fixture.reset();
        WindowFixture::Options options;
        options.configFrom = ConfigFixtures;
        options.settings = {{"compresslevel", QString::number(compressLevel)}};
        options.show = false;
        fixture = std::make_unique<WindowFixture>(options);
        window = fixture->get();
        answers.install();
    }
    MainWindow &w = *window;
    QCOMPARE(w.compressLevel, compressLevel);
    const QString path = writeFile(name, content);
    w.initFile(path, false, false, false);
    QVERIFY2(w.currentOpenFileType == kind, qPrintable(w.statusLabelMessage->text() + answers.titles.join(",")));
    QVERIFY(!w.fileContentList.isEmpty());

    // Unchanged: nothing is written, no backup.
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("文件没有被修改,无需保存"));
    QVERIFY(backups().isEmpty());

    edit(0);
    QCOMPARE(w.windowTitle(), w.mainWindowTitle + "-" + name + "-修改待保存");
    w.ui->actionSave->trigger(); // the break question (if any) is answered "否"
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    QCOMPARE(readAll(path), content);
    const QStringList saved = backups();
    QCOMPARE(saved.size(), 1);
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(name) + "\\.\\d{14}\\.BAK$").match(saved.first()).hasMatch());
    QCOMPARE(readAll(dataPath(saved.first())), content);
    QVERIFY(!w.fileModified);
    QCOMPARE(w.windowTitle(), w.mainWindowTitle + "-" + name);
    QVERIFY(!w.taskRunning);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiSave::editedRecordIsSavedAndBreakQuestion()
{
    MainWindow &w = *window;
    const QList<QByteArray> lines = ofdLines(true);
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", joinLines(lines, "\r\n", false));
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    QVERIFY(!w.lastLineHasNewLine);

    edit(1, "000002000000000100ZZ");
    answers.tipAnswer = true;
    w.ui->actionSave->trigger();
    QCOMPARE(answers.titles, QStringList{"温馨提示"});
    QVERIFY(answers.texts.first().startsWith("当前文件最后一行没有换行符,是否在保存时在最后一行添加换行符？"));
    QList<QByteArray> expected = lines;
    expected[15] = "000002000000000100ZZ";
    QCOMPARE(readAll(path), joinLines(expected, "\r\n", true));

    // "是" holds for later saves: no second question.
    answers.titles.clear();
    edit(0, "000001000000000200YY");
    QTest::qWait(1100); // a new time stamp for the second backup
    w.ui->actionSave->trigger();
    QVERIFY(answers.titles.isEmpty());
    expected[14] = "000001000000000200YY";
    QCOMPARE(readAll(path), joinLines(expected, "\r\n", true));
    QCOMPARE(backups().size(), 2);
}

void TestGuiSave::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lengthType");
    QTest::addColumn<QString>("saveMessage");
    QTest::addColumn<QString>("saveAsMessage");

    QTest::newRow("index file") << 0 << 0 << "索引文件不支持编辑保存" << "索引文件不支持编辑保存";
    QTest::newRow("CSV") << 2 << 0 << "暂不支持保存此类文件" << "暂不支持另存此类文件";
    QTest::newRow("DBF") << 4 << 0 << "暂不支持保存此类文件" << "暂不支持另存此类文件";
    QTest::newRow("FIXED counted in characters") << 3 << 1 << "暂不支持保存此类文件" << "暂不支持另存此类文件";
}

void TestGuiSave::refusals()
{
    QFETCH(int, kind);
    QFETCH(int, lengthType);
    QFETCH(QString, saveMessage);
    QFETCH(QString, saveAsMessage);

    MainWindow &w = *window;
    const QByteArray original = joinLines(fixedLines(true), "\r\n", true);
    const QString path = writeFile("C_20240101.TXT", original);
    LoadedRecords lines;
    lines.headerLines << "V1";
    lines.records << "AAA";
    switch (kind) {
    case 0:
        fixture->openIndex({}, {QStringLiteral("OFD_1.TXT")}, path);
        break;
    case 2: {
        fixture->openCsv(TestLayouts::csv(), {QStringLiteral("A")}, lines, path);
        break;
    }
    case 3: {
        FixedFieldDefinition field;
        field.setFieldType(QStringLiteral("C"));
        field.setLength(3);
        FIXEDFileDefinition layout;
        layout.setUseAble(true);
        layout.setEcoding(QStringLiteral("UTF-8"));
        layout.setFieldlengthtype(lengthType);
        layout.setFieldList({field});
        layout.setFieldCountList({1});
        layout.setFieldCountMax(1);
        layout.setRowLengthHash({{3, 1}});
        fixture->openFixed(layout, lines, path);
        break;
    }
    case 4:
        // A DBF table of the test fixtures; the file written above stays untouched.
        fixture->openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/nocp.dbf"));
        answers.titles.clear();
        break;
    }
    QCOMPARE(w.currentOpenFileType, kind);
    const bool modified = w.fileModified;
    answers.saveAsName = dataPath("other.TXT");

    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), saveMessage);
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(), saveAsMessage);
    QVERIFY(answers.titles.isEmpty());
    QCOMPARE(QDir(dataPath(QString())).entryList(QDir::Files), QStringList{"C_20240101.TXT"});
    QCOMPARE(readAll(path), original);
    QCOMPARE(w.fileModified, modified);
}

void TestGuiSave::savesWithinOneSecondKeepEveryBackup()
{
    MainWindow &w = *window;
    const QByteArray original = joinLines(ofdLines(true), "\r\n", true);
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", original);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    // Backups of this second and the next ones already exist: both saves below find
    // their backup name taken, as a second save within one second does.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 3; ++s)
        writeFile(QFileInfo(path).fileName() + "." + now.addSecs(s).toString("yyyyMMddhhmmss") + ".BAK", "earlier");

    // Edit, save, fix a typo, save.
    edit(0, "000001000000000100ZZ");
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    const QByteArray first = readAll(path);
    edit(0, "000001000000000100ZY");
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    QVERIFY(!w.fileModified);

    QList<QByteArray> mine = ofdLines(true);
    mine[14] = "000001000000000100ZY";
    QCOMPARE(readAll(path), joinLines(mine, "\r\n", true));
    // The earlier backups stay as they were; both saves left theirs, numbered within their second.
    QList<QByteArray> kept;
    for (const QString &b : backups()) {
        if (readAll(dataPath(b)) == "earlier")
            continue;
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(QFileInfo(path).fileName())
                                    + "\\.\\d{14}_\\d{3}\\.BAK$")
                     .match(b)
                     .hasMatch(),
                 qPrintable(b));
        kept << readAll(dataPath(b));
    }
    QCOMPARE(backups().size(), 5);
    QCOMPARE(kept, (QList<QByteArray>{original, first}));
}

void TestGuiSave::failedSaveKeepsModifiedState()
{
    MainWindow &w = *window;
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", joinLines(ofdLines(true), "\r\n", true));
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    edit(0);
    const QString title = w.windowTitle();
    const QByteArray original = readAll(path);

    // Each failure says why after the message, in words of the program for the causes it knows.
    // A full disk (the file-size limit fails the write as a full disk does, with its own error).
    {
        FileSizeLimit limit(64);
        QVERIFY(limit.isActive());
        w.ui->actionSave->trigger();
    }
    QCOMPARE(w.statusLabelMessage->text(), QString("数据保存失败,请重试(文件超过系统允许的大小)"));
    QCOMPARE(readAll(path), original);

    // Save as into a folder below a regular file: nothing can be written.
    answers.saveAsName = path + "/x.TXT";
    answers.saveAsFilter = "所有文件(*)";
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("数据保存失败,请重试(所在文件夹不存在)"));

    // Save over a path that has become a folder since: the target cannot be replaced.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(),
             QString("覆盖文件失败,请重试或检查文件是否被其他程序占用(文件名处是一个同名文件夹)"));
    QVERIFY(QFileInfo(path).isDir());

    QVERIFY(w.fileModified);
    QCOMPARE(w.currentOpenFilePath, path);
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(!w.taskRunning);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(backups().isEmpty());
}

void TestGuiSave::saveAs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written"); // empty: nothing written

    QTest::newRow("text filter appends .TXT") << "out" << "文本文件(*.TXT)" << "out.TXT";
    QTest::newRow("text filter, suffix is case-sensitive") << "a.txt" << "文本文件(*.TXT)" << "a.txt.TXT";
    QTest::newRow("text filter, already .TXT") << "b.TXT" << "文本文件(*.TXT)" << "b.TXT";
    QTest::newRow("all files: name as typed") << "out" << "所有文件(*)" << "out";
    QTest::newRow("existing file is replaced") << "existing.dat" << "所有文件(*)" << "existing.dat";
    QTest::newRow("cancelled") << "" << "" << "";
}

void TestGuiSave::saveAs()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);

    MainWindow &w = *window;
    const QByteArray original = joinLines(fixedLines(false), "\r\n", true);
    const QString path = writeFile("G_20240101.TXT", original);
    writeFile("existing.dat", "old content that is longer than the new file ........................................"
                              "..............................................................................");
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 3);
    const QString name = w.currentOpenFileName;
    QVERIFY(!w.fileModified); // Save as does not need changes

    answers.saveAsName = typed.isEmpty() ? QString() : dataPath(typed);
    answers.saveAsFilter = filter;
    w.ui->actionSaveAS->trigger();
    QCOMPARE(answers.titles, QStringList{"另存为"});
    QCOMPARE(answers.texts.first().section('|', 1), QString("所有文件(*);;文本文件(*.TXT)"));

    if (written.isEmpty()) {
        QCOMPARE(w.currentOpenFilePath, path);
        QCOMPARE(QDir(dataPath(QString())).entryList(QDir::Files, QDir::Name),
                 (QStringList{"G_20240101.TXT", "existing.dat"}));
        return;
    }
    const QString target = dataPath(written);
    QCOMPARE(readAll(target), original);
    QCOMPARE(readAll(path), original);
    QVERIFY(backups().isEmpty());
    QCOMPARE(w.currentOpenFilePath, target);
    QCOMPARE(w.ui->currentOpenFilePathLineText->text(), target);
    QCOMPARE(w.currentOpenFileName, name);
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + target);
}

void TestGuiSave::saveAsRefusesOfdWithoutHeader()
{
    MainWindow &w = *window;
    // Records without header lines.
    OFDFieldDefinition field;
    field.setFieldType(QStringLiteral("C"));
    field.setLength(1);
    OFDFileDefinition layout;
    layout.setUseAble(true);
    layout.setFieldList({field});
    layout.setFieldCount(1);
    layout.setRowLength(1);
    fixture->openOfd(layout, QList<QByteArray>{"R"}, writeFile("x.TXT", "x"));
    QCOMPARE(w.currentOpenFileType, 1);
    answers.saveAsName = dataPath("y.TXT");
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(),
             QString("未打开有效的OFD/类OFD文件,无法使用另存功能,请尝试打开一个有效的文件..."));
    QVERIFY(answers.titles.isEmpty());
}

void TestGuiSave::zipNoticeAfterSave()
{
    MainWindow &w = *window;
    // The file comes out of an archive: its chooser is answered with the one entry.
    const QString archive = dataPath("a.zip");
    QVERIFY(TestZip::write(archive, QList<TestZip::Entry>{TestZip::Entry::file(
                                        "dir/OFD_AAA_CCC_20240105_07.TXT", joinLines(ofdLines(true), "\r\n", true))}));
    ModalRunner::setDialogHandler([this](QDialog *dialog) {
        if (auto *chooser = qobject_cast<DialogChooseFileFromZip *>(dialog)) {
            chooser->findChild<QPushButton *>("pushButton")->click();
            return int(QDialog::Accepted);
        }
        answers.titles << dialog->windowTitle();
        if (auto *tip = qobject_cast<DialogMyTip *>(dialog))
            answers.texts << tip->findChild<QLabel *>("label")->text();
        return int(QDialog::Accepted);
    });
    w.initFile(archive, false, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!w.taskRunning, 10000);
    QCOMPARE(w.currentOpenFileType, 1);
    QVERIFY(w.fileFromZip);
    const QString path = w.currentOpenFilePath;
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("OFD_AAA_CCC_20240105_07.TXT"));

    edit(0);
    w.ui->actionSave->trigger();
    QCOMPARE(answers.titles, QStringList{"温馨提示"});
    QCOMPARE(answers.texts, QStringList{"当前保存的文件来自压缩包,如果你需要将修改后的文件更新到压缩包,请自行使用压缩软件更新\r\n"
                                        "压缩包路径:" + archive + "\r\n文件在压缩包中的路径:dir/OFD_AAA_CCC_20240105_07.TXT\r\n"
                                        "当前文件保存路径:" + path});
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({"*.BAK"}, QDir::Files).size(), 1);
}

void TestGuiSave::onlyTheEditedFieldChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("record");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray rec1 = "000001000012345600AB";
    const QByteArray rec2 = "000002000009876500CD";
    const QByteArray rec2Edited = "000002000009876500ZZ";
    const QString ofd = "OFD_AAA_CCC_20240105_07.TXT";
    // A byte 0xFF in the date line and bytes GB18030 cannot decode in the sender
    // line; the header ends with CRLF, the records with LF, and the end word is in
    // lower case.
    const QByteArray brokenHeader = QByteArray("OFDCFDAT\r\n22\r\nAAA\r\nCCC\r\n2024\xFF" "0105\r\n000\r\n07\r\n")
                                    + "\x81\x30\xFF\r\nCCC\r\n3\r\nFundCode\r\nNAV\r\nMemo\r\n00000002\r\n";
    QTest::newRow("OFD: undecodable header bytes, LF records, lower-case end word")
        << ofd << QByteArray(brokenHeader + rec1 + "\n" + rec2 + "\nofdcfend\n") << 1 << rec2 << rec2Edited;
    QTest::newRow("OFD: header lines mixing CRLF and LF, no final break")
        << ofd
        << QByteArray("OFDCFDAT\n22\r\nAAA\nCCC\r\n20240105\n000\r\n07\n\xFF" "A\r\nCCC\n3\r\nFundCode\nNAV\r\nMemo\n"
                      "00000002\r\n" + rec1 + "\r\n" + rec2 + "\r\nOFDCFEND")
        << 1 << rec2 << rec2Edited;
    // Header and trailer lines with bytes no codec round trip keeps, the trailer
    // ending with LF after CRLF records.
    const QByteArray fixed1 = "AAA" + gb("名称") + "12345";
    const QByteArray fixed2 = "BBB" + gb("XY") + "  00100";
    QTest::newRow("FIXED: undecodable header and trailer bytes")
        << "G_20240101.TXT"
        << QByteArray("V1\r\n\xFF" "A" + gb("报表头") + "\r\n" + fixed1 + "\r\n" + fixed2 + "\r\n\x81" "END\n") << 0
        << fixed1 << QByteArray("AAA" + gb("名称") + "54321");
}

void TestGuiSave::onlyTheEditedFieldChanges()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, record);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    MainWindow &w = *window;
    const QString path = writeFile(name, content);
    w.initFile(path, false, false, false);
    QVERIFY2(w.currentOpenFileType != -1, qPrintable(w.statusLabelMessage->text()));
    edit(record, after);
    w.ui->actionSave->trigger(); // a question about the missing final break is answered "否"
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);

    // Byte for byte the file as it was, but the one field.
    QByteArray expected = content;
    QCOMPARE(expected.count(before), 1);
    expected.replace(before, after);
    QCOMPARE(readAll(path), expected);
    QCOMPARE(readAll(dataPath(backups().value(0))), content);
}

void TestGuiSave::mixedRecordEndingsAskBeforeUnifying_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("否: nothing is written") << false;
    QTest::newRow("是: the records are written with CRLF") << true;
}

void TestGuiSave::mixedRecordEndingsAskBeforeUnifying()
{
    QFETCH(bool, agree);
    MainWindow &w = *window;
    QList<QByteArray> lines = ofdLines(true);
    QByteArray content;
    for (int i = 0; i < lines.size(); ++i)
        content += lines.at(i) + (i == 15 ? "\n" : "\r\n"); // the second record ends with LF
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", content);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    edit(0, "000001000000000100ZZ");

    answers.tipAnswer = agree;
    w.ui->actionSave->trigger();
    QCOMPARE(answers.titles, QStringList{"温馨提示"});
    QCOMPARE(answers.texts, QStringList{"当前文件的数据行混用了不同的换行符(CRLF 2行,LF 1行,CR 0行),保存时所有数据行将"
                                        "统一使用CRLF换行符(文件头和文件尾各行保持原样),是否继续保存？"});
    if (!agree) {
        QCOMPARE(w.statusLabelMessage->text(), QString("已取消保存,磁盘上的文件没有被改动..."));
        QCOMPARE(readAll(path), content);
        QVERIFY(backups().isEmpty());
        QVERIFY(w.fileModified);
        return;
    }
    lines[14] = "000001000000000100ZZ";
    QCOMPARE(readAll(path), joinLines(lines, "\r\n", true));
    QCOMPARE(readAll(dataPath(backups().value(0))), content);
    QVERIFY(!w.fileModified);
}

void TestGuiSave::fileChangedOnDiskAsksFirst_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("another size, 否") << "size" << false << false;
    QTest::newRow("same size, another time, 否") << "time" << false << false;
    // Size and modification time as loaded: another file put in its place, or the
    // file rewritten with its time put back.
    QTest::newRow("replaced by a copy with the time kept, 否") << "replaced" << false << false;
    QTest::newRow("rewritten in place, time put back, 否") << "in-place" << false << false;
    QTest::newRow("another size, 是") << "size" << true << false;
    // Their changes would be lost: Enter does not save over them.
    QTest::newRow("another size, Enter") << "size" << false << true;
}

void TestGuiSave::fileChangedOnDiskAsksFirst()
{
    QFETCH(QString, change);
    QFETCH(bool, agree);
    QFETCH(bool, byEnter);
    MainWindow &w = *window;
    const QByteArray original = joinLines(ofdLines(true), "\r\n", true);
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", original);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    edit(0, "000001000000000100ZZ");

    // Another program writes the file after it was loaded.
    QByteArray theirs = original;
    if (change == "size") {
        theirs += "EXTRA\r\n";
        writeFile(QFileInfo(path).fileName(), theirs);
    } else {
        theirs.replace("000002", "000009");
        struct stat loaded;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &loaded), 0);
        const timespec times[2] = {loaded.st_atim, loaded.st_mtim};
        // A later moment than the load, on the coarsest clock a file system keeps.
        QTest::qWait(20);
        if (change == "time") {
            writeFile(QFileInfo(path).fileName(), theirs);
            QVERIFY(Utils::UpdateFileTime(path, QFileInfo(path).lastModified().addSecs(5)));
        } else if (change == "replaced") {
            // cp, touch -r, mv.
            const QString copy = writeFile("theirs.tmp", theirs);
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
            QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(theirs), qint64(theirs.size()));
            file.close();
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        if (change != "time") {
            struct stat now;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
            QCOMPARE(now.st_size, loaded.st_size);
            QCOMPARE(now.st_mtim.tv_sec, loaded.st_mtim.tv_sec);
            QCOMPARE(now.st_mtim.tv_nsec, loaded.st_mtim.tv_nsec);
        }
    }

    answers.tipAnswer = agree;
    answers.pressEnter = byEnter;
    w.ui->actionSave->trigger();
    QCOMPARE(answers.texts, QStringList{"当前文件在打开之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                                        "继续保存将覆盖其他程序所做的修改,是否仍要保存？\r\n文件路径:" + path});
    if (!agree) {
        QCOMPARE(w.statusLabelMessage->text(), QString("已取消保存,磁盘上的文件没有被改动..."));
        QCOMPARE(readAll(path), theirs);
        QVERIFY(backups().isEmpty());
        QVERIFY(w.fileModified);
        return;
    }
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    QList<QByteArray> mine = ofdLines(true);
    mine[14] = "000001000000000100ZZ";
    QCOMPARE(readAll(path), joinLines(mine, "\r\n", true));
    // Their version is the backup.
    QCOMPARE(readAll(dataPath(backups().value(0))), theirs);
}

// A new change time alone (permissions, owner, a hard link) is no change of the
// file: the save asks only when the bytes on disk are not the ones loaded, or
// size, modification time or inode tell so. The same holds after a save, for the
// bytes it wrote.
void TestGuiSave::changeTimeAloneAsksNothing_data()
{
    FileChanges::addColumns();
    FileChanges::addRows("OFD");
    FileChanges::addRows("FIXED");
}

void TestGuiSave::changeTimeAloneAsksNothing()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    if (!FileChanges::unavailable(change).isEmpty())
        QSKIP(qPrintable(FileChanges::unavailable(change)));
    MainWindow &w = *window;
    const bool fixed = QByteArray(QTest::currentDataTag()).startsWith("FIXED");
    const QList<QByteArray> lines = fixed ? fixedLines(false) : ofdLines(true);
    const int record = fixed ? 2 : 14;
    const QByteArray original = joinLines(lines, "\r\n", true);
    const QString path = writeFile(fixed ? "G_20240101.TXT" : "OFD_AAA_CCC_20240105_07.TXT", original);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, fixed ? 3 : 1);
    QList<QByteArray> mine = lines;
    mine[record] = "000001000000000100ZZ";
    if (fixed)
        mine[record] = "ZZZ" + gb("名称") + "12345";
    edit(0, mine.at(record));

    // Theirs changes the last record, keeping the size.
    QByteArray theirs = original;
    const QByteArray last = lines.at(lines.size() - 2);
    QByteArray lastTheirs = last;
    lastTheirs[0] = '9';
    theirs.replace(last, lastTheirs);
    QVERIFY(FileChanges::apply(change, path, theirs));

    // A file that cannot be read tells only that its attributes changed, and says so.
    const bool unreadable = change == "chmod-r";
    const QString question = unreadable
                                 ? "当前文件在打开之后其属性(如权限)已被修改,现在无法读取该文件,"
                                   "无法核对其内容是否也被其他程序修改过,继续保存将覆盖磁盘上的文件,"
                                   "是否仍要保存？\r\n文件路径:" + path
                                 : "当前文件在打开之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                                   "继续保存将覆盖其他程序所做的修改,是否仍要保存？\r\n文件路径:" + path;
    // Enter takes the default answer, which must keep the file.
    answers.pressEnter = unreadable;
    {
        FileChanges::ReadsAsOwner owner;
        w.ui->actionSave->trigger();
    }
    if (changed || unreadable) {
        QCOMPARE(answers.texts, QStringList{question});
        QCOMPARE(w.statusLabelMessage->text(), QString("已取消保存,磁盘上的文件没有被改动..."));
        if (unreadable)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readAll(path), change == "touch" || unreadable ? original : theirs);
        QVERIFY(w.fileModified);
        return;
    }
    QCOMPARE(answers.texts, QStringList());
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    QCOMPARE(readAll(path), joinLines(mine, "\r\n", true));
    QCOMPARE(readAll(dataPath(backups().value(0))), original);

    // The file as saved: the same change asks nothing before the next save either.
    mine[record] = fixed ? "YYY" + gb("名称") + "12345" : "000001000000000100YY";
    edit(0, mine.at(record));
    QFile::remove(path + ".link");
    QVERIFY(FileChanges::apply(change, path, readAll(path)));
    w.ui->actionSave->trigger();
    QCOMPARE(answers.texts, QStringList());
    QCOMPARE(readAll(path), joinLines(mine, "\r\n", true));
}

void TestGuiSave::linesAfterEarlyEndLineAreKept_data()
{
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("saveAs");

    QTest::newRow("records and a second end line, Save")
        << QByteArray("000004000011111100EF\r\n000005000022222200GH\r\nOFDCFEND\r\n") << false;
    QTest::newRow("broken lines, other line ends, no last line break, Save as")
        << QByteArray("0000040000111111\n" + gb("半行") + "\r\n\r\n\xFF\x81\rOFDCFEND\nx") << true;
    QTest::newRow("one empty line, Save") << QByteArray("\r\n") << false;
}

void TestGuiSave::linesAfterEarlyEndLineAreKept()
{
    QFETCH(QByteArray, rest);
    QFETCH(bool, saveAs);
    MainWindow &w = *window;
    const QByteArray content = joinLines(ofdLines(true), "\r\n", true) + rest;
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", content);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.fileContentList.size(), 3);
    // Opening still warns that the data ended early.
    QCOMPARE(answers.boxTexts.size(), 1);
    QVERIFY2(answers.boxTexts.first().contains("提前结束了数据读取"), qPrintable(answers.boxTexts.first()));

    edit(1, "000002000009876500ZZ");
    QString target = path;
    if (saveAs) {
        target = dataPath("copy.TXT");
        answers.saveAsName = target;
        answers.saveAsFilter = "所有文件(*)";
        w.ui->actionSaveAS->trigger();
    } else {
        w.ui->actionSave->trigger();
    }
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + target);

    // The file as it was but the edited field: the lines after the end line stay.
    QByteArray expected = content;
    QCOMPARE(expected.count("000002000009876500CD"), 1);
    expected.replace("000002000009876500CD", "000002000009876500ZZ");
    QCOMPARE(readAll(target), expected);
    if (!saveAs) {
        QCOMPARE(readAll(dataPath(backups().value(0))), content);
        return;
    }
    QCOMPARE(readAll(path), content);
    // Saving the copy again writes them again.
    edit(0, "000001000012345600XY");
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + target);
    expected.replace("000001000012345600AB", "000001000012345600XY");
    QCOMPARE(readAll(target), expected);
}

void TestGuiSave::linesAfterEarlyEndLineTooLargeRefuseTheSave()
{
    MainWindow &w = *window;
    const QByteArray content = joinLines(ofdLines(true), "\r\n", true) + "000004000011111100EF\r\n";
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", content);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    // As after a load whose lines after the end line were too many to keep.
    w.fileLinesAsRead.afterEnd.clear();
    w.fileLinesAsRead.afterEndTooLarge = true;
    edit(1, "000002000009876500ZZ");

    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(),
             QString("当前文件\"OFDCFEND\"行之后的内容过大,无法保留,为避免丢失这些内容,本文件不能保存..."));
    QCOMPARE(readAll(path), content);
    QVERIFY(backups().isEmpty());
    QVERIFY(w.fileModified);
}

QTEST_MAIN(TestGuiSave)
#include "tst_gui_save.moc"
