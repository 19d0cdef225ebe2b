// The runner of jobs on pool threads: the count for the window, the signal, and
// the stop through the window's atomic flag.
#include <atomic>

#include <QThreadPool>
#include <QLoggingCategory>
#include <QtTest>

#include "model/taskprogress.h"

namespace
{
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}
} // namespace

class TestTaskProgress : public QObject
{
    Q_OBJECT

private slots:
    void countSignalAndStop();
    void signalsAtMostTenTimesASecond_data();
    void signalsAtMostTenTimesASecond();
    void stopsAJobOnAPoolThread();
};

void TestTaskProgress::countSignalAndStop()
{
    fakeNow = 1000;
    ProgressClock::setForTests(fakeClock);
    std::atomic<int> counter{0};
    std::atomic<bool> stop{false};
    int notified = 0;
    CounterTaskProgress progress(&counter, &stop, [&notified]() { ++notified; });

    QVERIFY(progress.step(1000));
    QCOMPARE(counter.load(), 1000);
    QCOMPARE(notified, 1);
    QVERIFY(progress.poll());
    QCOMPARE(notified, 1); // nothing new to show
    QVERIFY(!progress.stopped());

    stop = true;
    fakeNow += ProgressPace::kIntervalMs;
    // The stop is logged in its category, which is off unless switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    QVERIFY(!progress.step(2000));
    // The count still reaches the window; the job stops.
    QCOMPARE(counter.load(), 2000);
    QCOMPARE(notified, 2);
    QVERIFY(!progress.poll());
    QVERIFY(progress.stopped());
    ProgressClock::setForTests(nullptr);
}

void TestTaskProgress::signalsAtMostTenTimesASecond_data()
{
    QTest::addColumn<bool>("byUser");
    QTest::newRow("window closing") << false;
    QTest::newRow("Escape") << true;
}

void TestTaskProgress::signalsAtMostTenTimesASecond()
{
    QFETCH(bool, byUser);
    fakeNow = 5000;
    ProgressClock::setForTests(fakeClock);
    std::atomic<int> counter{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> userStop{false};
    int notified = 0;
    CounterTaskProgress progress(&counter, &stop, [&notified]() { ++notified; }, &userStop);

    // 10,000 steps within 50 ms: the count is always the last, the signal comes once.
    for (int i = 1; i <= 10000; ++i) {
        fakeNow = 5000 + i * 50 / 10000;
        QVERIFY(progress.step(i));
        QCOMPARE(counter.load(), i);
    }
    QCOMPARE(notified, 1);
    fakeNow = 5100;
    QVERIFY(progress.step(10001));
    QCOMPARE(notified, 2);

    // A stop is seen at the very next step, between two signals.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, byUser ? "用户按Esc键终止任务" : "强制立即终止任务");
    (byUser ? userStop : stop) = true;
    QVERIFY(!progress.step(10002));
    QCOMPARE(counter.load(), 10002);
    QVERIFY(progress.stopped());
    QCOMPARE(progress.stoppedByUser(), byUser);
    QVERIFY(!progress.poll());
    ProgressClock::setForTests(nullptr);
}

void TestTaskProgress::stopsAJobOnAPoolThread()
{
    std::atomic<int> counter{0};
    std::atomic<bool> stop{false};
    std::atomic<int> notified{0};
    std::atomic<bool> cancelled{false};
    QThreadPool pool;
    pool.start([&]() {
        CounterTaskProgress progress(&counter, &stop, [&notified]() { ++notified; });
        for (qint64 done = 1; done < 100000000; ++done) {
            if (!progress.step(done)) {
                cancelled = true;
                return;
            }
            QThread::usleep(10);
        }
    });
    // The window side only reads the counter while the job runs.
    QTRY_VERIFY(counter.load() >= 20);
    // The stop is logged in its category, which is off unless switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    stop = true;
    QVERIFY(pool.waitForDone(30000));
    QVERIFY(cancelled);
    QVERIFY(counter.load() < 100000000);
    // Signalled at the pace, not at every step.
    QVERIFY(notified.load() >= 1 && notified.load() < counter.load());
}

QTEST_GUILESS_MAIN(TestTaskProgress)
#include "tst_taskprogress.moc"
