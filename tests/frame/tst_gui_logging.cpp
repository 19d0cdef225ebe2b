// The console stays quiet: the program's diagnostic lines go to the tavrello.*
// logging categories, which print nothing until a logging rule switches them on.
#include <atomic>
#include <functional>

#include <QAction>
#include <QDialog>
#include <QLoggingCategory>
#include <QPushButton>
#include <QComboBox>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/taskprogress.h"
#include "model/utils.h"
#include "support/windowfixture.h"

namespace
{
// One captured log message with its type, its category name and its text; a message with no
// category in its context gets an empty category string.
struct Logged
{
    QtMsgType type;
    QString category;
    QString text;
};

// Collects every message that recordMessage receives between init and cleanup. g_previousHandler
// keeps the handler that qInstallMessageHandler replaced, so that cleanup can put it back.
QList<Logged> g_logged;
QtMessageHandler g_previousHandler = nullptr;

// Stores each message instead of printing it, so the tests can check which categories spoke while
// the console stays silent.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append({type, QString::fromLatin1(context.category ? context.category : ""), message});
}

// A layout with two fields, handed to the window as OFD_22.ini by sessionOptions. Its field names
// match the names listed in the header of ofdFile.
const QByteArray kLayout = "[07]\n"
                           "DESCRIBE=基金净值\n"
                           "COUNT=2\n"
                           "1=C,6,0,基金代码,FundCode\n"
                           "2=N,10,4,基金净值,NAV\n";

QByteArray ofdFile()
{
    return "OFDCFDAT\r\n22\r\nAAA\r\nCCC\r\n20240105\r\n000\r\n07\r\nAAA\r\nCCC\r\n2\r\n"
           "FundCode\r\nNAV\r\n00000001\r\n0000010000123456\r\nOFDCFEND\r\n";
}

// What a user does in a short session: start, open a file, change a preference
// (the fonts of every window are applied again).
void shortSession(WindowFixture &window)
{
    window.openFile(window.writeDataFile(QStringLiteral("OFD_AAA_CCC_20240105_07.TXT"), ofdFile()));
    // The preference dialog sets comboBox_5 to index 2 and clicks pushButton; quietWithoutRules
    // then expects standFontSize to be 2.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_5"))->setCurrentIndex(2);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return int(QDialog::Accepted);
    });
    window->ui->actionpreference->trigger();
}

WindowFixture::Options sessionOptions()
{
    WindowFixture::Options options;
    options.configFiles = {{QStringLiteral("OFD_22.ini"), kLayout}};
    options.show = false;
    return options;
}
} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void quietWithoutRules();
    void linesGoToTheirCategory_data();
    void linesGoToTheirCategory();
};

void TestLogging::init()
{
    g_logged.clear();
    // Installed before every test so that messages logged while the window is being built are
    // captured as well.
    g_previousHandler = qInstallMessageHandler(recordMessage);
}

void TestLogging::cleanup()
{
    qInstallMessageHandler(g_previousHandler);
    // Clears the rules so that the tavrello categories fall silent again for the next test. The
    // font-size global is reset because the preference change in shortSession alters it.
    QLoggingCategory::setFilterRules(QString());
    ModalRunner::reset();
    fontSizeStand = QStringLiteral("font-size:13px;");
}

void TestLogging::quietWithoutRules()
{
    {
        WindowFixture window(sessionOptions());
        QVERIFY(window.isValid());
        shortSession(window);
        QCOMPARE(window->currentOpenFileType, int(FileType::OfdFile));
        QCOMPARE(window->standFontSize, 2);
    }
    QStringList printed;
    for (const Logged &line : qAsConst(g_logged)) {
        // Qt's own categories are not ours to judge; a plain qDebug() lands in "default".
        if (line.category.startsWith(QLatin1String("tavrello")) || line.category == QLatin1String("default"))
            printed << line.category + QLatin1String(": ") + line.text;
    }
    QVERIFY2(printed.isEmpty(), qPrintable(printed.join(QLatin1Char('\n'))));
}

void TestLogging::linesGoToTheirCategory_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::newRow("font style of a window") << "session" << "tavrello.fonts" << QStringLiteral("样式信息:");
    QTest::newRow("a file starts loading") << "session" << "tavrello.loading" << QStringLiteral("开始加载的文件类别");
    QTest::newRow("preferences applied") << "session" << "tavrello.frame" << QStringLiteral("QMap(");
    QTest::newRow("GUI-thread job stopped") << "window job" << "tavrello.task" << QStringLiteral("强制立即终止任务");
    QTest::newRow("pool job stopped") << "pool job" << "tavrello.task" << QStringLiteral("强制立即终止任务");
}

void TestLogging::linesGoToTheirCategory()
{
    QFETCH(QString, action);
    QFETCH(QString, category);
    QFETCH(QString, text);
    // Switches on every tavrello category for this row only; cleanup clears the rule again.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.*=true"));

    if (action == QLatin1String("session")) {
        WindowFixture window(sessionOptions());
        QVERIFY(window.isValid());
        shortSession(window);
    } else if (action == QLatin1String("window job")) {
        WindowFixture window(sessionOptions());
        QVERIFY(window.isValid());
        // With forceStopTask set, both poll and step report false. Both are called so that the
        // one-message check further down sees a job being asked twice.
        WindowTaskProgress progress(window.get());
        window->forceStopTask = true;
        QVERIFY(!progress.poll());
        QVERIFY(!progress.step(1));
        window->forceStopTask = false;
    } else {
        std::atomic<int> counter{0};
        std::atomic<bool> stop{true};
        // The stop flag is already true, so this counter-driven job stops at its first poll, just
        // as the window job does.
        CounterTaskProgress progress(&counter, &stop, [] {});
        QVERIFY(!progress.poll());
        QVERIFY(!progress.step(1));
    }

    int found = 0;
    for (const Logged &line : qAsConst(g_logged)) {
        // Matched by prefix, because the logged lines carry more text after these openings.
        if (line.text.startsWith(text)) {
            QCOMPARE(line.category, category);
            QCOMPARE(line.type, QtDebugMsg);
            ++found;
        }
    }
    QVERIFY2(found > 0, qPrintable(text));
    // A stopped job says so once, however often it is asked afterwards.
    if (category == QLatin1String("tavrello.task"))
        QCOMPARE(found, 1);
}

QTEST_MAIN(TestLogging)
#include "tst_gui_logging.moc"
