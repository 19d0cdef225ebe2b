/*
 * Checks the main window's state at start-up and its busy guard. It also checks the yes/no
 * questions asked before a file is replaced, closed or the program quits, the waiting on
 * thread-pool jobs at close and at destruction, and how a rule editor's report leads to a
 * configuration reload at the next activation. Each test builds an unshown window through
 * makeWindow, which installs the Answerer as the ModalRunner dialog handler, so every modal box is
 * answered from a list instead of blocking. The handler captures the Answerer member itself, so
 * answers assigned after makeWindow are still used. Tests that need other behaviour replace the
 * dialog or file handler once the window exists.
 */
#include <atomic>
#include <memory>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/msgtoast.h"
#include "model/utils.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace {

// Answers the window's yes/no boxes from a list and records what they asked.
struct Answerer
{
    // Answers are used front first, and an empty list answers "no". texts and titles gain one
    // entry for each box that is asked.
    QList<bool> answers;
    QStringList texts;
    QStringList titles;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            // A box with no child named "label" is recorded with an empty text.
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
            texts << (label ? label->text() : QString());
            // Takes one answer per box and removes it, so the second box of a run gets the second
            // answer. For example, {true, false} quits during loading but then keeps the edits.
            const bool yes = answers.isEmpty() ? false : answers.takeFirst();
            // "yes" clicks pushButton and "no" clicks pushButton_2. If the button is missing,
            // nothing is clicked, but the matching dialog code is still returned.
            auto *button = dialog->findChild<QPushButton *>(yes ? QStringLiteral("pushButton")
                                                                : QStringLiteral("pushButton_2"));
            if (button)
                button->click();
            return yes ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
};

// Presses Enter in a modal box as a user would: on the widget that has the focus
// when the box opens. A box that Enter leaves open is closed by its title-bar button.
int pressEnter(QDialog *dialog)
{
    // The box is shown first so that it has a focus widget. When nothing has the focus, Enter goes
    // to the dialog itself.
    dialog->show();
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key_Return);
    // A box that stays open is rejected, so its result reads as "no" to the caller.
    if (dialog->isVisible())
        dialog->reject();
    return dialog->result();
}

// The actions of enterNeverDiscardsWork. Q_DECLARE_METATYPE below lets Command be used as a data
// column.
enum class Command { OpenOther, Reload, CloseFile, TipsList, DeleteRows, Import, QuitDuringJob, QuitWithEdits, AddRow };

// Expected in both the status bar and the toast when a layout that changed is the one used by the
// open file.
const char *const kF5Hint = "配置文件发生了更新,F5刷新加载当前打开的文件,以使用最新的配置解析...";

} // namespace

Q_DECLARE_METATYPE(Command)

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionWithoutConfigFolder();
    void constructionWithConfigFolder();
    void settingsAppliedAtStart_data();
    void settingsAppliedAtStart();
    void commandLinePendingFile_data();
    void commandLinePendingFile();
    void busyGuard_data();
    void busyGuard();
    void unsavedEditsQuestion_data();
    void unsavedEditsQuestion();
    void closeQuestions_data();
    void closeQuestions();
    void enterNeverDiscardsWork_data();
    void enterNeverDiscardsWork();
    void closeWaitsForPoolJob();
    void declinedCloseLeavesJobAndFlagAlone();
    void destructionWaitsForPoolJob();
    void configHandOver_data();
    void configHandOver();
    void laterReportReplacesEarlier();
    void reloadDoesNotReenter();

private:
    // A window (not shown) whose yes/no boxes the answerer answers.
    std::unique_ptr<WindowFixture> makeWindow(WindowFixture::Options options = {});
    std::unique_ptr<WindowFixture> makeShippedWindow();
    // Opens a sample file through the open-file road.
    void openSample(MainWindow *w, const QString &sample);
    // Opens records and edits one of them: the file then has unsaved edits.
    void openEditedFile(WindowFixture *fixture);

    // A fresh folder for each test, made in init and deleted in cleanup, together with the files
    // that commandLinePendingFile writes into it.
    std::unique_ptr<QTemporaryDir> tempDir;
    Answerer answerer;
};

void TestMainWindow::init()
{
    tempDir.reset(new QTemporaryDir);
    // Assigning rather than replacing keeps the Answerer at the same address, so the pointer
    // captured by install stays valid while the answers and records start empty.
    answerer = Answerer();
}

void TestMainWindow::cleanup()
{
    tempDir.reset();
}

std::unique_ptr<WindowFixture> TestMainWindow::makeWindow(WindowFixture::Options options)
{
    // The window is never shown, whatever the caller asked for.
    options.show = false;
    auto fixture = std::make_unique<WindowFixture>(options);
    answerer.install();
    return fixture;
}

std::unique_ptr<WindowFixture> TestMainWindow::makeShippedWindow()
{
    WindowFixture::Options options;
    options.shippedConfig = true;
    return makeWindow(options);
}

void TestMainWindow::openSample(MainWindow *w, const QString &sample)
{
    w->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample, false, false, false);
    // -1 is the file type of a window with no file open. On failure, the status text is printed to
    // tell why the file was not opened.
    QVERIFY2(w->currentOpenFileType != -1, qPrintable(w->statusLabelMessage->text()));
}

void TestMainWindow::openEditedFile(WindowFixture *fixture)
{
    // One text field of width 1 holding the record "a", edited to "b". enterNeverDiscardsWork
    // relies on the edited value "b" and on the count of one record.
    fixture->openOfd(TestLayouts::ofd({{"C", 1, 0, "A", "A"}}), QList<QByteArray>{"a"});
    fixture->editRecord(0, "b");
    QVERIFY(fixture->get()->fileModified);
}

void TestMainWindow::constructionWithoutConfigFolder()
{
    WindowFixture::Options options;
    options.missingConfigFolder = true;
    auto fixture = makeWindow(options);
    MainWindow *w = fixture->get();
    // Defaults with no configuration folder: no layouts, page 1 of 1, and 100000 rows per page,
    // which the page label shows as 10万.
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrello-V1.10.8"));
    QCOMPARE(w->currentOpenFileType, -1);
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(w->pageCount, 1);
    QCOMPARE(w->pageRowSize, 100000);
    QCOMPARE(w->newLineType, 1);
    QVERIFY(w->lastLineHasNewLine);
    QVERIFY(w->configLoadFinished);
    QVERIFY(!w->configFileChangeFlag);
    QVERIFY(w->ofdConfigList.isEmpty());
    QVERIFY(w->csvConfigList.isEmpty());
    QVERIFY(w->pendingOpenFilePath.isEmpty());
    QCOMPARE(w->tipsList.size(), 45);
    QCOMPARE(w->dbfNumberTypeList, QList<int>({2, 5, 6, 8}));
    QVERIFY(w->ofdCodec != nullptr);
    QCOMPARE(w->ofdCodec->name(), QByteArray("GB18030"));
    QVERIFY(w->statusLabelMessage->text().startsWith(QStringLiteral("温馨提示:")));
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:0,共计0页"));
    QVERIFY(!w->ui->menudbftools->menuAction()->isVisible());
    QVERIFY(w->ui->framePage->isHidden());
    QVERIFY(!w->ui->frameInfo->isHidden());
    QCOMPARE(w->ui->labelPageSize->text(), QStringLiteral("(10万行/页)"));
    QCOMPARE(w->tableWidget, w->ui->tableWidget);
    QCOMPARE(w->tableWidget->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(w->actionShowQrcode && w->actionShowRowDetails);
    QCOMPARE(w->actionDeleteRowData->text(), QStringLiteral("从文件中删除光标所在行的整行记录"));
    // The timer and the three pool-job watchers exist from construction onward, and no pool job
    // runs yet.
    QVERIFY(w->loadFileTimer && w->save2XlsxWatcher && w->importFromXlsxWatcher && w->extractZipWatcher);
    QVERIFY(!w->poolJobRunning());
    // Settings are not written where there is no configuration folder.
    QVERIFY(!QFileInfo::exists(fixture->configPath()));
    QCOMPARE(fontSizeStand, QStringLiteral("font-size:13px;"));
}

void TestMainWindow::constructionWithConfigFolder()
{
    auto fixture = makeShippedWindow();
    MainWindow *w = fixture->get();
    QVERIFY(w->configLoadFinished);
    QVERIFY(!w->ofdConfigList.isEmpty());
    QVERIFY(!w->versionIndex.isEmpty());
    QVERIFY(!w->csvConfigList.isEmpty());
    QVERIFY(!w->fixedConfigList.isEmpty());
    QVERIFY(!w->dbfConfigList.isEmpty());
    QVERIFY(!w->ofdCodeInfo.isEmpty());
    // Tip 14 names the configuration folder in use.
    QVERIFY(w->tipsList.at(13).contains(Utils::getConfigPath()));

    // The first start writes Setting.ini with its defaults.
    const QString settingsPath = fixture->configPath() + QStringLiteral("Setting.ini");
    QVERIFY(QFile::exists(settingsPath));
    QSettings ini(settingsPath, QSettings::IniFormat);
    // Settings are written and read back as strings, so "1" and "0" are compared as text.
    QCOMPARE(ini.value(QStringLiteral("setting/enablefieldcheck")).toString(), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("setting/compresslevel")).toString(), QStringLiteral("0"));
    QVERIFY(w->enableFieldCheck);
}

void TestMainWindow::settingsAppliedAtStart_data()
{
    QTest::addColumn<QStringList>("settings"); // key=value
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<QString>("pageLabel");
    QTest::addColumn<bool>("infoHidden");
    QTest::addColumn<QString>("viewActionText");
    QTest::addColumn<QString>("fontSize");

    // An unknown page-size type 7 falls back to the same 100000 rows as type 0, whereas type 3
    // gives 1000000.
    QTest::newRow("page type 7 as 0") << QStringList{"defaultpagesizetype=7"} << 100000 << "(10万行/页)" << false
                                       << "精简视图" << "font-size:13px;";
    QTest::newRow("page type 3") << QStringList{"defaultpagesizetype=3"} << 1000000 << "(100万行/页)" << false
                                 << "精简视图" << "font-size:13px;";
    // The compact view hides frameInfo and labels the view action with the other view.
    // standfontsize 2 raises the global font from 13px to 15px.
    QTest::newRow("compact view, larger font") << QStringList{"defaultviewmode=1", "standfontsize=2"} << 100000
                                               << "(10万行/页)" << true << "标准视图" << "font-size:15px;";
}

void TestMainWindow::settingsAppliedAtStart()
{
    QFETCH(QStringList, settings);
    QFETCH(int, pageRowSize);
    QFETCH(QString, pageLabel);
    QFETCH(bool, infoHidden);
    QFETCH(QString, viewActionText);
    QFETCH(QString, fontSize);

    WindowFixture::Options options;
    for (const QString &line : settings)
        options.settings.insert(line.section('=', 0, 0), line.section('=', 1));
    auto fixture = makeWindow(options);
    MainWindow *w = fixture->get();
    QCOMPARE(w->pageRowSize, pageRowSize);
    QCOMPARE(w->ui->labelPageSize->text(), pageLabel);
    QCOMPARE(w->ui->frameInfo->isHidden(), infoHidden);
    QCOMPARE(w->ui->viewMode->text(), viewActionText);
    QCOMPARE(fontSizeStand, fontSize);
}

void TestMainWindow::commandLinePendingFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // "A" and "B" are existing files, "DIR" a folder, "MISSING" nothing, "SELF" the program.
    QTest::newRow("no argument") << QStringList() << "";
    QTest::newRow("two files: first wins") << QStringList{"A", "B"} << "A";
    QTest::newRow("own path then file") << QStringList{"SELF", "B"} << "B";
    QTest::newRow("folder") << QStringList{"DIR"} << "";
    QTest::newRow("missing") << QStringList{"MISSING"} << "";
}

void TestMainWindow::commandLinePendingFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QHash<QString, QString> paths;
    paths["A"] = tempDir->filePath(QStringLiteral("OFD_A_B_20240101_01.TXT"));
    // B's name contains a space and non-ASCII characters. Only A and B are created, both empty.
    paths["B"] = tempDir->filePath(QStringLiteral("文件 B.csv"));
    paths["DIR"] = tempDir->path();
    paths["MISSING"] = tempDir->filePath(QStringLiteral("missing.txt"));
    paths["SELF"] = QCoreApplication::applicationFilePath();
    for (const char *name : {"A", "B"}) {
        QFile f(paths[name]);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList real;
    for (const QString &a : args)
        real << paths[a];

    WindowFixture::Options options;
    options.arguments = real;
    auto fixture = makeWindow(options);
    MainWindow *w = fixture->get();
    // Rows with "" expected look up a key that is absent, so value() gives an empty string.
    QCOMPARE(w->pendingOpenFilePath, paths.value(expected));
    // Nothing is opened inside the constructor.
    QCOMPARE(w->currentOpenFileType, -1);
    QVERIFY(w->currentOpenFilePath.isEmpty());
}

void TestMainWindow::busyGuard_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("task");
    QTest::addColumn<QString>("taskMessage");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");

    QTest::newRow("idle") << false << false << "导出中" << false << "before";
    QTest::newRow("loading") << true << false << "导出中" << true << "正在加载数据,请稍后再使用该功能...";
    QTest::newRow("task") << false << true << "正在导出数据,请稍后..." << true << "正在导出数据,请稍后...";
    QTest::newRow("both: loading wins") << true << true << "正在导出数据,请稍后..." << true
                                        << "正在加载数据,请稍后再使用该功能...";
    QTest::newRow("task with empty text") << false << true << "" << true << "";
}

void TestMainWindow::busyGuard()
{
    QFETCH(bool, loading);
    QFETCH(bool, task);
    QFETCH(QString, taskMessage);
    QFETCH(bool, refused);
    QFETCH(QString, shown);

    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    // "before" seeds the status so that an untouched status bar can be told apart from a message
    // written by the guard.
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    w->loadingData = loading;
    w->taskRunning = task;
    w->taskRunningMessage = taskMessage;
    // Returns true when the call is refused. The loading message takes precedence over the task
    // text, and the task text is shown as it is, even when it is empty.
    QCOMPARE(w->updateOrBlcokCheck(), refused);
    QCOMPARE(w->statusLabelMessage->text(), shown);
    QCOMPARE(w->statusLabelMessage->toolTip(), shown);
    // The guard changes no state.
    QCOMPARE(w->loadingData, loading);
    QCOMPARE(w->taskRunning, task);
    QVERIFY(answerer.texts.isEmpty());
}

void TestMainWindow::unsavedEditsQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("mayReplace");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing unsaved") << false << QList<bool>() << true << 0 << "before";
    // Answering "yes" lets the caller replace the file without writing to the status bar.
    // Answering "no" refuses and shows how to save.
    QTest::newRow("discard: yes") << true << QList<bool>{true} << true << 1 << "before";
    QTest::newRow("keep: no") << true << QList<bool>{false} << false << 1
                              << "放弃读取新文件,如果需要保存当前文件，可以使用Ctrl+S保存...";
}

void TestMainWindow::unsavedEditsQuestion()
{
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, mayReplace);
    QFETCH(int, questions);
    QFETCH(QString, shown);

    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    if (modified)
        openEditedFile(fixture.get());
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    answerer.answers = answers;
    // Returns whether the caller may go on and replace the open file. The question is asked only
    // when there are unsaved edits.
    QCOMPARE(w->ignoreFileChangeAndOpenNewFile(), mayReplace);
    QCOMPARE(answerer.texts.size(), questions);
    if (questions) {
        QCOMPARE(answerer.texts.first(), QStringLiteral("当前修改的文件还未保存，要放弃保存并读取新的文件么？"));
        QCOMPARE(answerer.titles.first(), QStringLiteral("警告！"));
    }
    QCOMPARE(w->statusLabelMessage->text(), shown);
    // The caller clears the flag when it goes on.
    QCOMPARE(w->fileModified, modified);
}

void TestMainWindow::closeQuestions_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("forceStop");
    QTest::addColumn<QString>("shown");

    const QString taskQ = QStringLiteral("当前存在正在进行中的任务,确认要继续退出程序么？");
    const QString editQ = QStringLiteral("当前修改的文件还未保存,要放弃保存并退出工具么？");
    const QString stay = QStringLiteral("放弃退出工具,如果需要保存当前文件，可以使用Ctrl+S保存...");

    // The task question comes first; the edits question is asked only if the first answer was
    // "yes". forceStopTask ends up set only when a close during loading actually goes ahead.
    QTest::newRow("idle: no question") << false << false << QList<bool>() << true << QStringList() << false << "";
    QTest::newRow("loading, quit") << true << false << QList<bool>{true} << true << QStringList{taskQ} << true << "";
    QTest::newRow("loading, stay") << true << false << QList<bool>{false} << false << QStringList{taskQ} << false
                                   << "";
    QTest::newRow("loading, quit, keep edits") << true << true << QList<bool>{true, false} << false
                                               << QStringList{taskQ, editQ} << false << stay;
    QTest::newRow("loading, quit, drop edits") << true << true << QList<bool>{true, true} << true
                                               << QStringList{taskQ, editQ} << true << "";
    QTest::newRow("edits, drop") << false << true << QList<bool>{true} << true << QStringList{editQ} << false << "";
    QTest::newRow("edits, keep") << false << true << QList<bool>{false} << false << QStringList{editQ} << false
                                 << stay;
}

void TestMainWindow::closeQuestions()
{
    QFETCH(bool, loading);
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, accepted);
    QFETCH(QStringList, asked);
    QFETCH(bool, forceStop);
    QFETCH(QString, shown);

    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    if (modified)
        openEditedFile(fixture.get());
    // The status starts empty so that rows expecting "" see that nothing was written.
    w->statusBar_disPlayMessage(QString());
    w->loadingData = loading;
    answerer.answers = answers;

    QCOMPARE(w->close(), accepted);
    QCOMPARE(answerer.texts, asked);
    for (const QString &title : qAsConst(answerer.titles))
        QCOMPARE(title, QStringLiteral("警告！"));
    // A declined close never leaves the cancel flag set behind it.
    QCOMPARE(bool(w->forceStopTask), forceStop);
    QCOMPARE(w->statusLabelMessage->text(), shown);
    // Cleared before the fixture is destroyed, so the window is idle at teardown.
    w->loadingData = false;
}

void TestMainWindow::enterNeverDiscardsWork_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("goesAhead");

    // "是" of these questions throws away the edits or deletes records: Enter says "否".
    const QString discardAndRead = QStringLiteral("当前修改的文件还未保存，要放弃保存并读取新的文件么？");
    const QString discardAndClose = QStringLiteral("当前修改的文件还未保存，要放弃保存并关闭当前文件么？");
    QTest::newRow("another file in the path box") << Command::OpenOther << discardAndRead << false;
    QTest::newRow("F5") << Command::Reload << discardAndRead << false;
    QTest::newRow("Alt+C") << Command::CloseFile << discardAndClose << false;
    QTest::newRow("tips list") << Command::TipsList << discardAndClose << false;
    QTest::newRow("delete rows") << Command::DeleteRows << QStringLiteral("真的要删除选择的数据行吗？") << false;
    QTest::newRow("import from xlsx") << Command::Import << QString() << false;
    QTest::newRow("quit during a job") << Command::QuitDuringJob
                                       << QStringLiteral("当前存在正在进行中的任务,确认要继续退出程序么？") << false;
    QTest::newRow("quit with edits") << Command::QuitWithEdits
                                     << QStringLiteral("当前修改的文件还未保存,要放弃保存并退出工具么？") << false;
    // Adding a blank record loses nothing: Enter still goes ahead.
    QTest::newRow("add a blank record") << Command::AddRow
                                        << QStringLiteral("真的要为文件新增一行数据么？如果确定，请新增后编辑数据内容！")
                                        << true;
}

void TestMainWindow::enterNeverDiscardsWork()
{
    QFETCH(Command, command);
    QFETCH(QString, question);
    QFETCH(bool, goesAhead);

    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    openEditedFile(fixture.get());
    // The other file is used by the path-box row, and the selected row 0 is the target of the
    // delete row.
    const QString other = fixture->writeDataFile(QStringLiteral("other.txt"), "a|b\r\n1|2\r\n");
    w->tableWidget->selectRow(0);
    QStringList asked;
    // Every box is answered with Enter. asked records the label text, or the window title when
    // there is no label.
    ModalRunner::setDialogHandler([&asked](QDialog *dialog) {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
        asked << (label ? label->text() : dialog->windowTitle());
        return pressEnter(dialog);
    });
    int filesAsked = 0;
    // File dialogs are only counted and answered with no files, so no file is ever chosen.
    ModalRunner::setFileHandler([&filesAsked](const QString &) {
        ++filesAsked;
        return QStringList();
    });

    bool closed = false;
    switch (command) {
    case Command::OpenOther:
        w->ui->currentOpenFilePathLineText->setText(other);
        // Emitting returnPressed stands for Enter pressed in the path box after typing another
        // file's path.
        emit w->ui->currentOpenFilePathLineText->returnPressed();
        break;
    case Command::Reload:
        w->ui->actionsss->trigger();
        break;
    case Command::CloseFile:
        w->ui->actioncloseFile->trigger();
        break;
    case Command::TipsList:
        w->ui->actiontipslist->trigger();
        break;
    case Command::DeleteRows:
        w->actionDeleteRowData->trigger();
        break;
    case Command::Import:
        w->ui->actionimportfromexcel->trigger();
        // The import first warns that the current data will be overwritten. Enter declines, so no
        // file dialog is opened after it.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(QStringLiteral("此功能将会覆盖当前文件的数据")));
        QCOMPARE(filesAsked, 0);
        break;
    case Command::QuitDuringJob:
        // loadingData is set only around close and cleared again, so the checks below run on an
        // idle window. Declining the quit leaves forceStopTask unset.
        w->loadingData = true;
        closed = w->close();
        w->loadingData = false;
        QVERIFY(!w->forceStopTask);
        break;
    case Command::QuitWithEdits:
        closed = w->close();
        break;
    case Command::AddRow:
        w->actionAddNewLineRowDataEndRow->trigger();
        break;
    }
    // The import row has no question here, because its box is checked inside its own case.
    if (!question.isEmpty())
        QCOMPARE(asked, QStringList{question});

    // The edited record is still there, unsaved, in the window that stayed open.
    QVERIFY(!closed);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileModified);
    QCOMPARE(w->fileContentList.value(0), QByteArray("b"));
    // Only AddRow goes ahead, appending one blank record after the edited one, which makes 2
    // records.
    QCOMPARE(w->fileContentList.size(), goesAhead ? 2 : 1);
}

void TestMainWindow::closeWaitsForPoolJob()
{
    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    MainWindow *window = w;
    std::atomic<bool> finished{false};
    std::atomic<bool> sawStop{false};
    w->taskRunning = true;
    w->taskRunningMessage = QStringLiteral("正在从Excel导入数据,请稍后...");
    // Set on importFromXlsxWatcher so that poolJobRunning sees it. The job runs for about 300 ms
    // (30 steps of 10 ms), writing window members and noting whether forceStopTask was set. It
    // does not stop early.
    w->importFromXlsxWatcher->setFuture(QtConcurrent::run([window, &finished, &sawStop]() {
        // A job that keeps using the window's members for a while.
        for (int i = 0; i < 30; ++i) {
            QThread::msleep(10);
            window->importExcelRowCount = i;
            window->importExcelContentList.append(QByteArray(100, 'x'));
            if (window->forceStopTask)
                sawStop = true;
        }
        finished = true;
        return true;
    }));
    QVERIFY(w->poolJobRunning());
    // One "yes" to the task question. The close then raises forceStopTask and waits for the job
    // before returning, which finished and sawStop both show.
    answerer.answers = {true};
    QVERIFY(w->close());
    // The close went ahead only after the job had let go of the window.
    QVERIFY(finished);
    QVERIFY(sawStop);
    QVERIFY(!w->poolJobRunning());
}

void TestMainWindow::declinedCloseLeavesJobAndFlagAlone()
{
    auto fixture = makeWindow();
    MainWindow *w = fixture->get();
    std::atomic<bool> release{false};
    w->taskRunning = true;
    // The job spins until release is set. A declined close that waited for it would never return.
    w->extractZipWatcher->setFuture(QtConcurrent::run([&release]() {
        while (!release)
            QThread::msleep(5);
        return true;
    }));
    answerer.answers = {false};
    QVERIFY(!w->close());
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY(!w->forceStopTask);
    QVERIFY(w->poolJobRunning());
    // The job is released and waited for before release, a local, goes out of scope.
    release = true;
    w->extractZipWatcher->waitForFinished();
}

void TestMainWindow::destructionWaitsForPoolJob()
{
    auto fixture = makeWindow();
    MainWindow *window = fixture->get();
    std::atomic<bool> finished{false};
    window->save2XlsxWatcher->setFuture(QtConcurrent::run([window, &finished]() {
        // The 150 ms sleep keeps the job running when the fixture is reset, so finished proves
        // that destruction waited for it.
        QThread::msleep(150);
        window->save2XlsxFilePath = QStringLiteral("/tmp/out.xlsx");
        finished = true;
        return true;
    }));
    fixture.reset();
    QVERIFY(finished);
}

void TestMainWindow::configHandOver_data()
{
    QTest::addColumn<QString>("sample"); // opened with the shipped layouts; "" none
    QTest::addColumn<QString>("useIni");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<bool>("hint");

    // A hint is shown only when the changed list names the layout in use, and the names are
    // compared case-sensitively: csv_fund.ini does not match CSV_fund.ini. FIXED layouts get the
    // hint too.
    const QString ofd = QStringLiteral("OFD_98_001_20240102_07.TXT");
    QTest::newRow("other layout changed") << ofd << "OFD_22.ini" << QStringList{"CSV_fund.ini"} << false;
    QTest::newRow("open layout changed") << ofd << "OFD_22.ini" << QStringList{"CSV_fund.ini", "OFD_22.ini"}
                                         << true;
    QTest::newRow("case matters") << "NAV_20240102.csv" << "CSV_fund.ini" << QStringList{"csv_fund.ini"} << false;
    QTest::newRow("no file open") << "" << "" << QStringList{"OFD_22.ini"} << false;
    QTest::newRow("FIXED file open") << "BANKSHARE_20240102.TXT" << "FIXED_bank.ini" << QStringList{"FIXED_bank.ini"}
                                     << true;
}

void TestMainWindow::configHandOver()
{
    QFETCH(QString, sample);
    QFETCH(QString, useIni);
    QFETCH(QStringList, changed);
    QFETCH(bool, hint);

    auto fixture = makeShippedWindow();
    MainWindow *w = fixture->get();
    const int ofdLayouts = w->ofdConfigList.size();
    if (!sample.isEmpty())
        openSample(w, sample);
    QCOMPARE(w->ui->lineEditUseIni->text(), useIni);
    w->statusBar_disPlayMessage(QStringLiteral("before"));

    // The rule editor's report alone reloads nothing.
    w->getConfigFileChange(true, changed);
    QVERIFY(w->configFileChangeFlag);
    QCOMPARE(w->modifyConfigList, changed);
    // Emptying the list lets the test see the reload by the list's size coming back.
    w->ofdConfigList.clear();

    // Waits up to 6 s for earlier toasts to go, so that the hint, if any, is the first message.
    QTRY_VERIFY_WITH_TIMEOUT(Toast::instance()->messages().isEmpty(), 6000);
    // Activating the window is what acts on a pending report: it reloads, clears the flag and
    // gives the hint when the layout in use changed.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activate);

    QVERIFY(!w->configFileChangeFlag);
    QVERIFY(w->configLoadFinished);
    QCOMPARE(w->ofdConfigList.size(), ofdLayouts);
    if (hint) {
        QCOMPARE(w->statusLabelMessage->text(), QString::fromUtf8(kF5Hint));
        QVERIFY(!Toast::instance()->messages().isEmpty());
        QCOMPARE(Toast::instance()->messages().first().text, QString::fromUtf8(kF5Hint));
        QCOMPARE(Toast::instance()->messages().first().type, int(ToastType::Information));
    } else {
        QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("before"));
    }

    // Activation without a report does not reload again.
    w->ofdConfigList.clear();
    QCoreApplication::sendEvent(w, &activate);
    QVERIFY(w->ofdConfigList.isEmpty());
}

void TestMainWindow::laterReportReplacesEarlier()
{
    auto fixture = makeShippedWindow();
    MainWindow *w = fixture->get();
    openSample(w, QStringLiteral("OFD_98_001_20240102_07.TXT"));
    QCOMPARE(w->ui->lineEditUseIni->text(), QStringLiteral("OFD_22.ini"));
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    // The second report replaces the first. CSV_fund.ini is not the layout in use, so activation
    // reloads without a hint.
    w->getConfigFileChange(true, {QStringLiteral("OFD_22.ini")});
    w->getConfigFileChange(true, {QStringLiteral("CSV_fund.ini")});
    QCOMPARE(w->modifyConfigList, QStringList{QStringLiteral("CSV_fund.ini")});
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activate);
    QVERIFY(!w->configFileChangeFlag);
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("before"));
}

void TestMainWindow::reloadDoesNotReenter()
{
    auto fixture = makeShippedWindow();
    MainWindow *w = fixture->get();
    MainWindow *window = w;
    const int ofdLayouts = w->ofdConfigList.size();
    const int csvLayouts = w->csvConfigList.size();
    const int tips = w->tipDictionary.size();
    QVERIFY(ofdLayouts > 0 && csvLayouts > 0);

    // While the reload lets events through, the rule editor reports again and the
    // window is activated again.
    bool sawRunning = false;
    bool sawOldLists = false;
    // Runs when the reload lets events through. It records that the reload is still running and
    // the old lists are intact, reports again, activates again, and sees that a nested loadConfig
    // call is refused.
    QTimer::singleShot(0, window, [window, ofdLayouts, &sawRunning, &sawOldLists]() {
        sawRunning = window->configLoadRunning && !window->configLoadFinished;
        sawOldLists = window->ofdConfigList.size() == ofdLayouts;
        window->getConfigFileChange(true, {QStringLiteral("CSV_fund.ini")});
        QEvent again(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &again);
        QVERIFY(!window->loadConfig(false));
    });
    w->getConfigFileChange(true, {QStringLiteral("OFD_22.ini")});
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);

    QVERIFY(sawRunning);
    // The lists in use stay whole while the new ones are being read.
    QVERIFY(sawOldLists);
    QCOMPARE(w->ofdConfigList.size(), ofdLayouts);
    QCOMPARE(w->csvConfigList.size(), csvLayouts);
    QCOMPARE(w->tipDictionary.size(), tips);
    QVERIFY(w->configLoadFinished);
    QVERIFY(!w->configLoadRunning);
    // The report that came during the reload is answered at the next activation.
    QVERIFY(w->configFileChangeFlag);
    // The report made during the reload is handled by this activation, and the layout count stays
    // the same.
    QCoreApplication::sendEvent(window, &activate);
    QVERIFY(!w->configFileChangeFlag);
    QCOMPARE(w->ofdConfigList.size(), ofdLayouts);
}

QTEST_MAIN(TestMainWindow)
#include "tst_gui_mainwindow.moc"
