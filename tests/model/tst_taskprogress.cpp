// The runner of jobs on pool threads: the count for the window, the signal, and
// the stop through the window's atomic flag.
#include <atomic>

#include <QThreadPool>
#include <QLoggingCategory>
#include <QtTest>

#include "model/taskprogress.h"

class TestTaskProgress : public QObject
{
    Q_OBJECT

private slots:
    void countSignalAndStop();
    void stopsAJobOnAPoolThread();
};

void TestTaskProgress::countSignalAndStop()
{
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
    // The stop is logged in its category, which is off unless switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, "强制立即终止任务");
    QVERIFY(!progress.step(2000));
    // The count still reaches the window; the job stops.
    QCOMPARE(counter.load(), 2000);
    QCOMPARE(notified, 2);
    QVERIFY(!progress.poll());
    QVERIFY(progress.stopped());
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
    QCOMPARE(notified.load(), counter.load());
}

QTEST_GUILESS_MAIN(TestTaskProgress)
#include "tst_taskprogress.moc"
