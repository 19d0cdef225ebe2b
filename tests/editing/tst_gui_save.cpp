// Save and Save as through the main window: files opened through the open-file
// road and written back, backups, refusals, failures and the zip notice.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/utils.h"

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
    bool tipAnswer = false;
    // Save as: the name typed and the filter chosen; empty name cancels.
    QString saveAsName;
    QString saveAsFilter;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
                texts << tip->findChild<QLabel *>("label")->text();
                tip->findChild<QPushButton *>(tipAnswer ? "pushButton" : "pushButton_2")->click();
                return tip->result();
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
    void secondSaveInSameSecondIsRefused();
    void failedSaveKeepsModifiedState();
    void saveAs_data();
    void saveAs();
    void saveAsRefusesOfdWithoutHeader();
    void zipNoticeAfterSave();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    QStringList backups() const;
    QByteArray readAll(const QString &path) const;

    std::unique_ptr<QTemporaryDir> tempDir;
    std::unique_ptr<MainWindow> window;
    Answers answers;
};

void TestGuiSave::init()
{
    tempDir.reset(new QTemporaryDir);
    const QString config = tempDir->filePath("config");
    QDir().mkpath(config);
    for (const QString &ini : QDir(ConfigFixtures).entryList(QDir::Files))
        QVERIFY(QFile::copy(ConfigFixtures + "/" + ini, config + "/" + ini));
    QDir().mkpath(tempDir->filePath("data"));
    Utils::setConfigPathOverride(config + "/");
    answers = Answers();
    answers.install();
    QByteArray arg0 = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {arg0.data()};
    window.reset(new MainWindow(1, argv));
    window->loadFileTimer->stop();
}

void TestGuiSave::cleanup()
{
    window.reset();
    ModalRunner::reset();
    Utils::setConfigPathOverride(QString());
    tempDir.reset();
}

QString TestGuiSave::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = tempDir->filePath("data/" + name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

QStringList TestGuiSave::backups() const
{
    return QDir(tempDir->filePath("data")).entryList({"*.BAK"}, QDir::Files, QDir::Name);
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
}

void TestGuiSave::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, compressLevel);
    QFETCH(int, kind);

    MainWindow &w = *window;
    w.compressLevel = compressLevel;
    const QString path = writeFile(name, content);
    w.initFile(path, false, false, false);
    QVERIFY2(w.currentOpenFileType == kind, qPrintable(w.statusLabelMessage->text() + answers.titles.join(",")));
    QVERIFY(!w.fileContentList.isEmpty());

    // Unchanged: nothing is written, no backup.
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("文件没有被修改,无需保存"));
    QVERIFY(backups().isEmpty());

    w.fileModified = true;
    w.setWindowTitle(w.mainWindowTitle + "-" + w.currentOpenFileName + "-修改待保存");
    w.ui->actionSave->trigger(); // the break question (if any) is answered "否"
    QCOMPARE(w.statusLabelMessage->text(), "文件保存完毕,保存在" + path);
    QCOMPARE(readAll(path), content);
    const QStringList saved = backups();
    QCOMPARE(saved.size(), 1);
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(name) + "\\.\\d{14}\\.BAK$").match(saved.first()).hasMatch());
    QCOMPARE(readAll(tempDir->filePath("data/" + saved.first())), content);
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

    w.fileContentList[1] = "000002000000000100ZZ";
    w.fileModified = true;
    answers.tipAnswer = true;
    w.ui->actionSave->trigger();
    QCOMPARE(answers.titles, QStringList{"温馨提示"});
    QVERIFY(answers.texts.first().startsWith("当前文件最后一行没有换行符,是否在保存时在最后一行添加换行符？"));
    QList<QByteArray> expected = lines;
    expected[15] = "000002000000000100ZZ";
    QCOMPARE(readAll(path), joinLines(expected, "\r\n", true));

    // "是" holds for later saves: no second question.
    answers.titles.clear();
    w.fileContentList[0] = "000001000000000200YY";
    w.fileModified = true;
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
    w.currentOpenFileType = kind;
    w.currentOpenFilePath = path;
    w.currentOpenFileName = "C_20240101.TXT";
    w.fileHeaderList << "V1";
    w.fileContentList << "AAA";
    w.fixedFileDefinition.setFieldlengthtype(lengthType);
    w.fileModified = true;
    answers.saveAsName = tempDir->filePath("data/other.TXT");

    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), saveMessage);
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(), saveAsMessage);
    QVERIFY(answers.titles.isEmpty());
    QCOMPARE(QDir(tempDir->filePath("data")).entryList(QDir::Files), QStringList{"C_20240101.TXT"});
    QCOMPARE(readAll(path), original);
    QVERIFY(w.fileModified);
}

void TestGuiSave::secondSaveInSameSecondIsRefused()
{
    MainWindow &w = *window;
    const QByteArray original = joinLines(ofdLines(true), "\r\n", true);
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", original);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    // Backups of this second and the next already exist.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 2; ++s)
        writeFile(QFileInfo(path).fileName() + "." + now.addSecs(s).toString("yyyyMMddhhmmss") + ".BAK", "earlier");
    w.fileContentList[0] = "000001000000000100ZZ";
    w.fileModified = true;
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("备份原文件失败,请重试或检查文件是否被其他程序占用"));
    QCOMPARE(readAll(path), original);
    for (const QString &b : backups())
        QCOMPARE(readAll(tempDir->filePath("data/" + b)), QByteArray("earlier"));
    QVERIFY(w.fileModified);
}

void TestGuiSave::failedSaveKeepsModifiedState()
{
    MainWindow &w = *window;
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", joinLines(ofdLines(true), "\r\n", true));
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    w.fileModified = true;
    const QString title = w.windowTitle();

    // Save as into a folder below a regular file: nothing can be written.
    answers.saveAsName = path + "/x.TXT";
    answers.saveAsFilter = "所有文件(*)";
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("数据保存失败,请重试"));

    // Save over a path that has become a folder: the target cannot be replaced.
    const QString folder = tempDir->filePath("data/folder");
    QDir().mkpath(folder);
    w.currentOpenFilePath = folder;
    w.ui->actionSave->trigger();
    QCOMPARE(w.statusLabelMessage->text(), QString("覆盖文件失败,请重试或检查文件是否被其他程序占用"));
    QVERIFY(QFileInfo(folder).isDir());

    QVERIFY(w.fileModified);
    QCOMPARE(w.currentOpenFilePath, folder);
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

    answers.saveAsName = typed.isEmpty() ? QString() : tempDir->filePath("data/" + typed);
    answers.saveAsFilter = filter;
    w.ui->actionSaveAS->trigger();
    QCOMPARE(answers.titles, QStringList{"另存为"});
    QCOMPARE(answers.texts.first().section('|', 1), QString("所有文件(*);;文本文件(*.TXT)"));

    if (written.isEmpty()) {
        QCOMPARE(w.currentOpenFilePath, path);
        QCOMPARE(QDir(tempDir->filePath("data")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"G_20240101.TXT", "existing.dat"}));
        return;
    }
    const QString target = tempDir->filePath("data/" + written);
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
    w.currentOpenFileType = 1;
    w.currentOpenFilePath = writeFile("x.TXT", "x");
    w.fileContentList << "R";
    answers.saveAsName = tempDir->filePath("data/y.TXT");
    w.ui->actionSaveAS->trigger();
    QCOMPARE(w.statusLabelMessage->text(),
             QString("未打开有效的OFD/类OFD文件,无法使用另存功能,请尝试打开一个有效的文件..."));
    QVERIFY(answers.titles.isEmpty());
}

void TestGuiSave::zipNoticeAfterSave()
{
    MainWindow &w = *window;
    const QString path = writeFile("OFD_AAA_CCC_20240105_07.TXT", joinLines(ofdLines(true), "\r\n", true));
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, 1);
    w.fileFromZip = true;
    w.zipFilePath = "/archives/a.zip";
    w.zipFileEntryPath = "dir/OFD_AAA_CCC_20240105_07.TXT";
    w.fileModified = true;
    w.ui->actionSave->trigger();
    QCOMPARE(answers.titles, QStringList{"温馨提示"});
    QCOMPARE(answers.texts, QStringList{"当前保存的文件来自压缩包,如果你需要将修改后的文件更新到压缩包,请自行使用压缩软件更新\r\n"
                                        "压缩包路径:/archives/a.zip\r\n文件在压缩包中的路径:dir/OFD_AAA_CCC_20240105_07.TXT\r\n"
                                        "当前文件保存路径:" + path});
    QCOMPARE(backups().size(), 1);
}

QTEST_MAIN(TestGuiSave)
#include "tst_gui_save.moc"
