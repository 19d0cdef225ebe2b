// The OFD test-file generator window: opened by Ctrl+N, its form, the choosers,
// a run with its question, markers and report, stopping and closing during a run,
// and the generated files of every shipped template set opening in the main
// window with the shipped layouts.
#include <QtTest>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"
#include "tools/createofdwindow.h"
#include "tools/ofdgenerator.h"

namespace
{
QByteArray readFile(const QString &path)
{
    return TestFiles::read(path);
}

// Looks up the generator's widgets by object name. findChild returns null for a name that no
// longer exists, so a renamed widget shows up as a crash on first use.
struct Form
{
    explicit Form(QWidget *w)
        : fileClass(w->findChild<QComboBox *>("comboBox"))
        , set(w->findChild<QComboBox *>("comboBox_2"))
        , calendar(w->findChild<QCalendarWidget *>("calendarWidget"))
        , ok(w->findChild<QCheckBox *>("checkBox"))
        , okCase(w->findChild<QComboBox *>("comboBox_3"))
        , button(w->findChild<QPushButton *>("pushButton"))
        , sendLabel(w->findChild<QLabel *>("label"))
        , send(w->findChild<QLineEdit *>("lineEditSendCode"))
        , recvLabel(w->findChild<QLabel *>("label_2"))
        , recv(w->findChild<QLineEdit *>("lineEditRecvCode"))
        , log(w->findChild<QPlainTextEdit *>("logOut"))
    {
    }
    // Entry texts in the box's order.
    QStringList items(const QComboBox *box) const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    }
    QString message() const { return log->toPlainText(); }

    QComboBox *fileClass;
    QComboBox *set;
    QCalendarWidget *calendar;
    QCheckBox *ok;
    QComboBox *okCase;
    QPushButton *button;
    QLabel *sendLabel;
    QLineEdit *send;
    QLabel *recvLabel;
    QLineEdit *recv;
    QPlainTextEdit *log;
};

// The text as the log box shows it (its line ends are LF).
QString shown(QString text)
{
    // For example "a\r\nb" becomes "a\nb", so expected texts written with CRLF can be compared
    // with the log.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

CreateOFDWindow *openGenerator(MainWindow *w)
{
    // Each trigger opens a new generator as a direct child of the main window.
    w->ui->actioncreatenewofdfile->trigger();
    const QList<CreateOFDWindow *> windows = w->findChildren<CreateOFDWindow *>(QString(), Qt::FindDirectChildrenOnly);
    // The generator created last is the newest child; null when the action opened none.
    return windows.isEmpty() ? nullptr : windows.last();
}

WindowFixture::Options shippedConfig()
{
    WindowFixture::Options options;
    options.shippedConfig = true;
    return options;
}

// A window on `options` with one generator opened from its menu.
struct OpenedGenerator
{
    // window is declared before generator, so it is built first and window.get() is already valid
    // here; a new member must not be placed before window.
    explicit OpenedGenerator(const WindowFixture::Options &options)
        : window(options), generator(openGenerator(window.get()))
    {
    }
    WindowFixture window;
    // Becomes null once the generator deletes itself on close.
    QPointer<CreateOFDWindow> generator;
};

// Expected set names for class indexes 0, 1 and 2 in the shipped configuration.
const QStringList kRequestSets{QStringLiteral("OFD_22_账户与交易申请")};
const QStringList kInfoSets{QStringLiteral("OFD_22_基金行情"), QStringLiteral("类OFD_22_银行理财行情")};
const QStringList kConfirmSets{QStringLiteral("OFD_22_账户与交易确认")};
} // namespace

class TestGuiCreateOfd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void ctrlNOpensIndependentWindows();
    void formAsOpened();
    void choosersFollowClassDateAndBox();
    void missingClassFolderAndCodes();
    void runWithQuestionMarkersAndReport();
    void stopAndCloseDuringARun();
    void generatedFilesOpenCleanly_data();
    void generatedFilesOpenCleanly();

private:
    // The generator writes below the home folder, which initTestCase points at the temporary
    // folder.
    QString outputRoot() const { return home.path() + QStringLiteral("/OFDFile/"); }

    QTemporaryDir home;
};

void TestGuiCreateOfd::initTestCase()
{
    // The generator writes below the home folder: a folder of this test.
    QVERIFY(home.isValid());
    // Set before any window exists, so no run writes outside the test's folder.
    qputenv("HOME", QFile::encodeName(home.path()));
}

void TestGuiCreateOfd::cleanup()
{
    // Removed after each test, so files left by one test never make another run ask about
    // overwriting.
    QDir(outputRoot()).removeRecursively();
}

void TestGuiCreateOfd::ctrlNOpensIndependentWindows()
{
    WindowFixture window;
    QVERIFY(window.isValid());
    // The shortcut reaches the window only while it is active, hence the wait before the key
    // press.
    QCOMPARE(window->ui->actioncreatenewofdfile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    // The key press and the trigger each open one generator, which gives two in total.
    window->ui->actioncreatenewofdfile->trigger();
    const QList<CreateOFDWindow *> windows =
        window->findChildren<CreateOFDWindow *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(windows.size(), 2);
    for (CreateOFDWindow *generator : windows) {
        QVERIFY(generator->isVisible());
        QVERIFY(!generator->isModal());
        QVERIFY(generator->testAttribute(Qt::WA_DeleteOnClose));
    }
    QPointer<CreateOFDWindow> first = windows.first();
    first->close();
    // close() only posts a deferred delete because of WA_DeleteOnClose; delivering DeferredDelete
    // here runs it, so the QPointer turns null while the other generator stays open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(windows.last()->isVisible());
}

void TestGuiCreateOfd::formAsOpened()
{
    OpenedGenerator opened(shippedConfig());
    QVERIFY(opened.generator);
    Form form(opened.generator);

    // The title carries the selected date as yyyy-MM-dd, which starts out as today.
    QCOMPARE(opened.generator->windowTitle(),
             QStringLiteral("OFD类文件生成器-[文件日期:") + QDate::currentDate().toString("yyyy-MM-dd") + "]");
    // Equal minimum and maximum give a fixed 700×365 window.
    QCOMPARE(opened.generator->minimumSize(), QSize(700, 365));
    QCOMPARE(opened.generator->maximumSize(), QSize(700, 365));
    QVERIFY(!(opened.generator->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                          Qt::WindowContextHelpButtonHint)));
    QVERIFY(opened.generator->windowFlags() & Qt::WindowCloseButtonHint);

    QCOMPARE(form.items(form.fileClass), QStringList({"申请类文件", "信息类文件", "确认类文件"}));
    QCOMPARE(form.fileClass->currentIndex(), 0);
    QCOMPARE(form.items(form.set), kRequestSets);
    QCOMPARE(form.calendar->selectedDate(), QDate::currentDate());
    QCOMPARE(form.calendar->firstDayOfWeek(), Qt::Sunday);
    QVERIFY(form.calendar->isGridVisible());
    QCOMPARE(form.calendar->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
    QCOMPARE(form.calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    QCOMPARE(form.calendar->dateEditAcceptDelay(), 300);
    QCOMPARE(form.ok->text(), QStringLiteral("生成OK"));
    QVERIFY(form.ok->isChecked());
    QCOMPARE(form.ok->toolTip(), QStringLiteral("生成OK文件，方便通过FDEP发送"));
    QCOMPARE(form.items(form.okCase), QStringList({"大写OK", "小写OK"}));
    QVERIFY(form.okCase->isEnabled());
    QCOMPARE(form.button->text(), QStringLiteral("一键生成"));
    QCOMPARE(form.button->height(), 23);
    QCOMPARE(form.button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.sendLabel->text(), QStringLiteral("发送方代码："));
    QCOMPARE(form.send->toolTip(), QStringLiteral("填写文件交互的TA代码"));
    QCOMPARE(form.recvLabel->text(), QStringLiteral("接收方代码："));
    QCOMPARE(form.recv->toolTip(), QStringLiteral("填写文件交互的销售商代码"));
    QCOMPARE(form.log->focusPolicy(), Qt::ClickFocus);
}

void TestGuiCreateOfd::choosersFollowClassDateAndBox()
{
    OpenedGenerator opened(shippedConfig());
    QVERIFY(opened.generator);
    Form form(opened.generator);

    form.fileClass->setCurrentIndex(1);
    QCOMPARE(form.items(form.set), kInfoSets);
    form.fileClass->setCurrentIndex(2);
    QCOMPARE(form.items(form.set), kConfirmSets);
    form.fileClass->setCurrentIndex(0);
    QCOMPARE(form.items(form.set), kRequestSets);

    // A set added while the window is open shows only in a window opened later.
    opened.window.writeConfigFile(QStringLiteral("template/request/新模板/a.TXT"), "a\r\n");
    form.fileClass->setCurrentIndex(1);
    // Switching away and back does not rescan the folders, so the list stays as it was when the
    // window opened.
    form.fileClass->setCurrentIndex(0);
    QCOMPARE(form.items(form.set), kRequestSets);
    CreateOFDWindow *later = openGenerator(opened.window.get());
    // A generator opened afterwards lists the new set after the shipped one.
    QCOMPARE(Form(later).items(Form(later).set), QStringList({"OFD_22_账户与交易申请", "新模板"}));

    form.calendar->setSelectedDate(QDate(2024, 1, 5));
    QCOMPARE(opened.generator->windowTitle(), QStringLiteral("OFD类文件生成器-[文件日期:2024-01-05]"));
    // Only dates of eight digits can be chosen (a typed year "-5" would be one before 1).
    QCOMPARE(form.calendar->minimumDate(), QDate(1, 1, 1));
    QCOMPARE(form.calendar->maximumDate(), QDate(9999, 12, 31));
    // A date before the minimum must not become the selection.
    form.calendar->setSelectedDate(QDate(-6, 12, 4));
    QVERIFY(form.calendar->selectedDate() >= QDate(1, 1, 1));
    form.calendar->setSelectedDate(QDate(1, 1, 1));
    QCOMPARE(opened.generator->windowTitle(), QStringLiteral("OFD类文件生成器-[文件日期:0001-01-01]"));

    form.okCase->setCurrentIndex(1);
    form.ok->setChecked(false);
    // Unchecking the OK box disables the case chooser; checking it again re-enables it and keeps
    // index 1.
    QVERIFY(!form.okCase->isEnabled());
    form.ok->setChecked(true);
    QVERIFY(form.okCase->isEnabled());
    QCOMPARE(form.okCase->currentIndex(), 1);
}

void TestGuiCreateOfd::missingClassFolderAndCodes()
{
    WindowFixture::Options options;
    // Only a request set exists, so the confirmation class (index 2) has no sets.
    options.configFiles.insert(QStringLiteral("template/request/set/a_sendcode.TXT"), "a\r\n");
    OpenedGenerator opened(options);
    QVERIFY(opened.generator);
    Form form(opened.generator);

    // The codes are checked before anything else.
    form.send->setText(QStringLiteral("9-8"));
    form.button->click();
    QCOMPARE(form.message(), QStringLiteral("发送方代码只允许包含数字和字母！,请勿随意输入"));
    form.send->setText(QStringLiteral("98"));
    form.button->click();
    QCOMPARE(form.message(), QStringLiteral("接收方代码不能为空"));

    form.recv->setText(QStringLiteral("001"));
    form.fileClass->setCurrentIndex(2);
    // No set is listed, and the run reports that no confirmation template is available.
    QCOMPARE(form.set->count(), 0);
    form.button->click();
    QCOMPARE(form.message(), shown(QStringLiteral("无可用的确认类数据文件模板!\r\n")));
    // The failed run creates no class folder under the output root.
    QVERIFY(!QFileInfo::exists(outputRoot() + QStringLiteral("确认类文件")));
}

void TestGuiCreateOfd::runWithQuestionMarkersAndReport()
{
    OpenedGenerator opened(shippedConfig());
    QVERIFY(opened.generator);
    Form form(opened.generator);
    form.fileClass->setCurrentIndex(2);
    form.calendar->setSelectedDate(QDate(2024, 1, 5));
    form.send->setText(QStringLiteral("98"));
    form.recv->setText(QStringLiteral("001"));
    // With the second case entry, the marker names end in lower-case ".ok".
    form.okCase->setCurrentIndex(1);

    // The markers wait: the log shows why while the window stays usable.
    QStringList seen;
    QTimer watch;
    // Records each new log text. This works because click() returns only after the run ends while
    // the run keeps processing events, so the 50 ms timer fires during the run.
    connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != form.message()) {
            seen << form.message();
        }
    });
    watch.start(50);
    form.button->click();
    watch.stop();
    QVERIFY(seen.contains(QStringLiteral("等待3秒再生成OK文件,确保OK文件时间戳晚于数据文件,请耐心等待不要关闭窗口!")));

    // Output goes to <output root>/<class folder>/<sender>/<receiver>/<yyyyMMdd>/, here
    // .../98/001/20240105/.
    const QString folder = outputRoot() + QStringLiteral("确认类文件/98/001/20240105/");
    const QStringList data{"OFD_98_001_20240105_02.TXT", "OFD_98_001_20240105_04.TXT", "OFD_98_001_20240105_05.TXT",
                           "OFI_98_001_20240105.TXT"};
    // The final report lists the data files first and then their markers, one name per LF-ended
    // line.
    QString report = QStringLiteral("数据已生成在如下路径:\n") + folder + QStringLiteral("\n包含如下文件:\n");
    for (const QString &name : data) {
        report += name + "\n";
    }
    for (const QString &name : data) {
        report += name + ".ok\n";
        // Each marker holds only "\r\n" and is no older than its data file, which is what the
        // three-second wait ensures.
        QCOMPARE(readFile(folder + name + ".ok"), QByteArray("\r\n"));
        QVERIFY(QFileInfo(folder + name + ".ok").lastModified() >= QFileInfo(folder + name).lastModified());
    }
    QCOMPARE(form.message(), report);
    QCOMPARE(form.button->text(), QStringLiteral("一键生成"));

    // The folder now holds files: the question, answered "否", changes nothing.
    QStringList questions;
    // Records the title and text of each DialogMyTip and answers it with pushButton_2; other
    // dialogs are returned with their current result.
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        auto *tip = qobject_cast<DialogMyTip *>(dialog);
        if (tip != nullptr) {
            questions << tip->windowTitle() + "|" + tip->findChild<QLabel *>()->text();
            tip->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
        }
        return dialog->result();
    });
    const QDateTime before = QFileInfo(folder + data.first()).lastModified();
    // No markers are asked for this time, so any new files could only come from an overwrite.
    form.ok->setChecked(false);
    form.button->click();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().startsWith(QStringLiteral("请确认！|文件生成路径[") + folder + "]下存在文件"),
             qPrintable(questions.first()));
    QCOMPARE(form.message(), QStringLiteral("放弃覆盖生成!"));
    // An unchanged timestamp shows that nothing was rewritten, and 984 counts the 4 data files and
    // 4 markers from the first run.
    QCOMPARE(QFileInfo(folder + data.first()).lastModified(), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 8);
}

void TestGuiCreateOfd::stopAndCloseDuringARun()
{
    // A template of several blocks, so that the run reaches its progress points.
    QByteArray big;
    // Lines of 30 bytes are added until the size reaches 4 MiB: 139811 lines, 4194330 bytes.
    while (big.size() < 4 * 1024 * 1024) {
        big += "0123456789sendcode0123456789\r\n";
    }
    WindowFixture::Options options;
    options.configFiles.insert(QStringLiteral("template/request/set/BIG_sendcode.TXT"), big);
    OpenedGenerator opened(options);
    QVERIFY(opened.generator);
    Form form(opened.generator);
    form.calendar->setSelectedDate(QDate(2024, 1, 5));
    form.send->setText(QStringLiteral("98"));
    form.recv->setText(QStringLiteral("001"));
    const QString folder = outputRoot() + QStringLiteral("申请类文件/98/001/20240105/");

    // The button stops the run it started.
    QString textWhileRunning;
    // Fires from inside the run, while the button is in its stop state, and clicks it again.
    QTimer::singleShot(0, [&] {
        textWhileRunning = form.button->text();
        form.button->click();
    });
    form.button->click();
    QCOMPARE(textWhileRunning, QStringLiteral("停止生成"));
    // A stopped run creates no markers and reports an empty file list.
    QCOMPARE(form.message(), shown(QStringLiteral("已停止生成,未生成OK文件!\r\n数据已生成在如下路径:\r\n") + folder +
                                   QStringLiteral("\r\n包含如下文件:\r\n")));
    QCOMPARE(form.button->text(), QStringLiteral("一键生成"));
    // Hidden files are included in the check, so not even a partial file is left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Closing during a run stops it; the window goes once the run has ended.
    bool visibleAfterClose = false;
    QTimer::singleShot(0, [&] {
        // Closing during the run leaves the window visible; it goes only after the run has
        // stopped.
        opened.generator->close();
        visibleAfterClose = opened.generator->isVisible();
    });
    form.button->click();
    QVERIFY(visibleAfterClose);
    QVERIFY(!opened.generator->isGenerating());
    // The deferred delete posted by the close is delivered here, so the QPointer must then be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(opened.generator.isNull());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGuiCreateOfd::generatedFilesOpenCleanly_data()
{
    QTest::addColumn<int>("fileClass");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("records"); // -1: an index file

    // Request files put the receiver code first (001_98); the other classes put the sender first
    // (98_001).
    QTest::newRow("requests") << 0 << kRequestSets.at(0)
                              << QStringList{"OFD_001_98_20240105_01.TXT", "OFD_001_98_20240105_03.TXT",
                                             "OFI_001_98_20240105.TXT"}
                              << QList<int>{3, 4, -1};
    QTest::newRow("fund quotes") << 1 << kInfoSets.at(0)
                                 << QStringList{"OFD_98_001_20240105_07.TXT", "OFI_98_001_20240105.TXT"}
                                 << QList<int>{4, -1};
    QTest::newRow("OFD-like quotes") << 1 << kInfoSets.at(1)
                                     << QStringList{"LCD_98_001_20240105_07.TXT", "LCI_98_001_20240105.TXT"}
                                     << QList<int>{4, -1};
    QTest::newRow("confirmations") << 2 << kConfirmSets.at(0)
                                   << QStringList{"OFD_98_001_20240105_02.TXT", "OFD_98_001_20240105_04.TXT",
                                                  "OFD_98_001_20240105_05.TXT", "OFI_98_001_20240105.TXT"}
                                   << QList<int>{3, 4, 3, -1};
}

void TestGuiCreateOfd::generatedFilesOpenCleanly()
{
    QFETCH(int, fileClass);
    QFETCH(QString, set);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, records);

    WindowFixture window(shippedConfig());
    QVERIFY(window.isValid());

    // Runs the generator directly on the fixture's copy of the shipped templates, without markers
    // and without hooks.
    OfdGenerator::RunRequest request;
    request.templateRoot = window.configPath() + QStringLiteral("template/");
    request.outputRoot = outputRoot();
    request.fileClass = fileClass;
    request.templateSet = set;
    request.sendCode = QStringLiteral("98");
    request.recvCode = QStringLiteral("001");
    request.transferDate = QDate(2024, 1, 5);
    request.createOkFiles = false;
    const OfdGenerator::RunResult result = OfdGenerator::run(request, OfdGenerator::RunHooks());
    QCOMPARE(result.outcome, OfdGenerator::RunOutcome::Done);
    QStringList names;
    for (const QString &path : result.dataFiles) {
        names << QFileInfo(path).fileName();
    }
    QCOMPARE(names, files);

    // Opening a generated file should ask nothing: any dialog is logged and answered with 0.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        qWarning("unexpected question: %s", qPrintable(dialog->windowTitle()));
        return 0;
    });
    // The index file comes last, so files.mid(0, size - 1) gives the data file names it must list
    // in order.
    for (int i = 0; i < files.size(); ++i) {
        window.openFile(result.dataFiles.at(i));
        const QString message = window->statusLabelMessage->text();
        if (records.at(i) < 0) {
            QCOMPARE(window->currentOpenFileType, int(FileType::OfdIndexFile));
            QCOMPARE(window->indexFileHeaderMap.value(QStringLiteral("filedate")), QStringLiteral("20240105"));
            QCOMPARE(window->indexFileDataList.size(), files.size() - 1);
            QCOMPARE(window->indexFileDataList, files.mid(0, files.size() - 1));
        } else {
            QVERIFY2(window->currentOpenFileType == FileType::OfdFile, qPrintable(files.at(i) + ": " + message));
            // The status text starts with the number of records read, for example 3 for the first
            // request file.
            QVERIFY2(message.startsWith(QStringLiteral("文件解析完毕!成功读取记录%1行").arg(records.at(i))),
                     qPrintable(message));
            QCOMPARE(window->recordCountOfOpenFile(), records.at(i));
        }
    }
}

// A full application object, since the test builds and shows widgets.
QTEST_MAIN(TestGuiCreateOfd)
#include "tst_gui_createofd.moc"
