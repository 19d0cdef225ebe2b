// The main window's runner of long jobs on the GUI thread: progress text in the
// status bar at its pace, events let through, and the stop when the window is
// closing or the user presses Escape.
#include <memory>

#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_progress.h"
#include "model/utils.h"
#include "support/windowfixture.h"

namespace
{
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}
} // namespace

class TestWindowTaskProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepShowsTextAndLetsEventsThrough_data();
    void stepShowsTextAndLetsEventsThrough();
    void showsAtMostTenTimesASecondAndStopsAtTheNextStep_data();
    void showsAtMostTenTimesASecondAndStopsAtTheNextStep();
    void stopWhenTheWindowCloses();
    void stopOnEscape();
    void escapeInADialogOfTheJobIsTheDialogs();
    void escapeHint_data();
    void escapeHint();

private:
    QString status() const { return w->statusLabelMessage->text(); }

    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestWindowTaskProgress::init()
{
    // The stops are logged in their category, which is off unless switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    WindowFixture::Options options;
    options.show = false;
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
    w->statusBar_disPlayMessage(QStringLiteral("之前"));
    fakeNow = 1000;
    ProgressClock::setForTests(fakeClock);
}

void TestWindowTaskProgress::cleanup()
{
    ProgressClock::setForTests(nullptr);
    w->forceStopTask = false;
    window.reset();
    w = nullptr;
}

void TestWindowTaskProgress::stepShowsTextAndLetsEventsThrough_data()
{
    QTest::addColumn<bool>("poll");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("step with a text") << false << true << QStringLiteral("已处理1001行(按Esc键可取消)");
    QTest::newRow("step with an empty text") << false << false << QStringLiteral("之前");
    QTest::newRow("poll") << true << true << QStringLiteral("之前");
}

void TestWindowTaskProgress::stepShowsTextAndLetsEventsThrough()
{
    QFETCH(bool, poll);
    QFETCH(bool, withText);
    QFETCH(QString, shown);
    WindowTaskProgress progress(w, [withText](qint64 done) {
        return withText ? QStringLiteral("已处理%1行").arg(done) : QString();
    });
    // The first point of a job is always shown.
    bool delivered = false;
    QTimer::singleShot(0, w, [&delivered]() { delivered = true; });
    QVERIFY(poll ? progress.poll() : progress.step(1001));
    QCOMPARE(status(), shown);
    QVERIFY(delivered);
    QVERIFY(!progress.stopped());
}

void TestWindowTaskProgress::showsAtMostTenTimesASecondAndStopsAtTheNextStep_data()
{
    QTest::addColumn<bool>("poll");
    QTest::newRow("steps") << false;
    QTest::newRow("polls") << true;
}

void TestWindowTaskProgress::showsAtMostTenTimesASecondAndStopsAtTheNextStep()
{
    QFETCH(bool, poll);
    int texts = 0;
    WindowTaskProgress progress(w, [&texts](qint64 done) {
        ++texts;
        return QStringLiteral("已处理%1行").arg(done);
    });
    int rounds = 0; // event loop rounds the job let through
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&rounds]() { ++rounds; });
    ticker.start(0);

    // 10,000 points within 50 ms: one is shown, with its events; the text of the
    // others is never made.
    for (int i = 1; i <= 10000; ++i) {
        fakeNow = 1000 + i * 50 / 10000;
        QVERIFY(poll ? progress.poll() : progress.step(i));
    }
    QVERIFY(rounds >= 1 && rounds <= 2);
    if (!poll) {
        QVERIFY(texts >= 1 && texts <= 2);
        QCOMPARE(status(), QStringLiteral("已处理1行(按Esc键可取消)"));
    }

    // 100 ms after the last shown point the next one is shown again.
    const int before = rounds;
    fakeNow = 1100;
    QVERIFY(poll ? progress.poll() : progress.step(10001));
    QVERIFY(rounds > before);
    if (!poll)
        QCOMPARE(status(), QStringLiteral("已处理10001行(按Esc键可取消)"));

    // A stop request between two shown points is seen at the very next point.
    QVERIFY(poll ? progress.poll() : progress.step(10002));
    w->forceStopTask = true;
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    QVERIFY(!(poll ? progress.poll() : progress.step(10003)));
    QVERIFY(progress.stopped());
}

void TestWindowTaskProgress::stopWhenTheWindowCloses()
{
    WindowTaskProgress progress(w, [](qint64 done) { return QStringLiteral("已处理%1行").arg(done); });
    QVERIFY(progress.step(1000));

    // The window's close handler sets the flag while the job lets events through:
    // the text of this point is shown, the stop is logged and every later
    // point answers stop too.
    fakeNow += 100;
    QTimer::singleShot(0, w, [this]() { w->forceStopTask = true; });
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    QVERIFY(!progress.step(2000));
    QCOMPARE(status(), QStringLiteral("已处理2000行(按Esc键可取消)"));
    QVERIFY(progress.stopped());
    QVERIFY(!progress.stoppedByUser());
    QVERIFY(!progress.poll());
}

void TestWindowTaskProgress::stopOnEscape()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Every job stops on Escape, without asking for it.
    WindowTaskProgress progress(w);
    QVERIFY(progress.step(1));
    bool otherKeys = false;
    fakeNow += 100;
    QTimer::singleShot(0, w, [&]() {
        QTest::keyClick(w, Qt::Key_A);
        otherKeys = true;
    });
    QVERIFY(progress.step(1001));
    QVERIFY(otherKeys);
    fakeNow += 100;
    QTimer::singleShot(0, w, [this]() { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::ignoreMessage(QtDebugMsg, "用户按Esc键终止任务");
    QVERIFY(!progress.step(2001));
    QVERIFY(progress.stopped());
    QVERIFY(progress.stoppedByUser());
    QVERIFY(!progress.poll());
}

void TestWindowTaskProgress::escapeInADialogOfTheJobIsTheDialogs()
{
    // A question the job asks meanwhile gets its own Escape; the job goes on.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WindowTaskProgress progress(w);
    QDialog question(w);
    question.setModal(true);
    QTimer::singleShot(0, &question, [&question]() { QTest::keyClick(&question, Qt::Key_Escape); });
    QCOMPARE(question.exec(), int(QDialog::Rejected));
    QVERIFY(progress.step(1));
    QVERIFY(!progress.stopped());
}

void TestWindowTaskProgress::escapeHint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hinted");
    QTest::newRow("after the closing dots") << "正在搜索第9行,请耐心等待..." << "正在搜索第9行,请耐心等待...(按Esc键可取消)";
    QTest::newRow("no dots") << "文件读取中,已读取数据记录5000行" << "文件读取中,已读取数据记录5000行(按Esc键可取消)";
}

void TestWindowTaskProgress::escapeHint()
{
    QFETCH(QString, text);
    QTEST(WindowTaskProgress::withEscapeHint(text), "hinted");
}

QTEST_MAIN(TestWindowTaskProgress)
#include "tst_gui_windowtaskprogress.moc"
