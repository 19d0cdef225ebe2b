// The main window's runner of long jobs on the GUI thread: progress text in the
// status bar, events let through, and the stop when the window is closing.
#include <memory>

#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_progress.h"
#include "model/utils.h"
#include "support/windowfixture.h"

class TestWindowTaskProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepShowsTextAndLetsEventsThrough_data();
    void stepShowsTextAndLetsEventsThrough();
    void stopWhenTheWindowCloses();
    void stopOnEscape();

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
}

void TestWindowTaskProgress::cleanup()
{
    w->forceStopTask = false;
    window.reset();
    w = nullptr;
}

void TestWindowTaskProgress::stepShowsTextAndLetsEventsThrough_data()
{
    QTest::addColumn<bool>("poll");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("step with a text") << false << true << QStringLiteral("已处理1001行");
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
    bool delivered = false;
    QTimer::singleShot(0, w, [&delivered]() { delivered = true; });
    QVERIFY(poll ? progress.poll() : progress.step(1001));
    QCOMPARE(status(), shown);
    QVERIFY(delivered);
    QVERIFY(!progress.stopped());
}

void TestWindowTaskProgress::stopWhenTheWindowCloses()
{
    WindowTaskProgress progress(w, [](qint64 done) { return QStringLiteral("已处理%1行").arg(done); });
    QVERIFY(progress.step(1000));

    // The window's close handler sets the flag while the job lets events through:
    // the text of this point is shown, the stop is logged and every later
    // point answers stop too.
    QTimer::singleShot(0, w, [this]() { w->forceStopTask = true; });
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    QVERIFY(!progress.step(2000));
    QCOMPARE(status(), QStringLiteral("已处理2000行"));
    QVERIFY(progress.stopped());
    QVERIFY(!progress.poll());
}

void TestWindowTaskProgress::stopOnEscape()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    {
        // Without asking for it, Escape does not stop a job.
        WindowTaskProgress progress(w);
        QTimer::singleShot(0, w, [this]() { QTest::keyClick(w, Qt::Key_Escape); });
        QVERIFY(progress.poll());
    }
    WindowTaskProgress progress(w);
    progress.stopOnEscape();
    QVERIFY(progress.step(1));
    bool otherKeys = false;
    QTimer::singleShot(0, w, [&]() {
        QTest::keyClick(w, Qt::Key_A);
        otherKeys = true;
    });
    QVERIFY(progress.step(1001));
    QVERIFY(otherKeys);
    QTimer::singleShot(0, w, [this]() { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::ignoreMessage(QtDebugMsg, "用户按Esc键终止任务");
    QVERIFY(!progress.step(2001));
    QVERIFY(progress.stopped());
    QVERIFY(progress.stoppedByUser());
    QVERIFY(!progress.poll());
}

QTEST_MAIN(TestWindowTaskProgress)
#include "tst_gui_windowtaskprogress.moc"
