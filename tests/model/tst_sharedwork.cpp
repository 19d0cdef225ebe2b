// Work shared out among the calling thread and idle threads of the global pool,
// and the threads readied for it when a file opens.
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <mutex>

#include "model/sharedwork.h"

class TestSharedWork : public QObject
{
    Q_OBJECT

private slots:
    void prepareWithThePoolBusy_data();
    void prepareWithThePoolBusy();
};

// However busy the pool is, readying threads returns and leaves none of them
// held, and a job shared out after it gets its helpers, each on a thread of its
// own beside the caller's.
void TestSharedWork::prepareWithThePoolBusy_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("asked");

    const int all = QThreadPool::globalInstance()->maxThreadCount();
    QTest::newRow("idle pool") << 0 << 3;
    QTest::newRow("one thread left") << all - 1 << 3;
    QTest::newRow("every thread busy") << all << 3;
    QTest::newRow("more asked than the machine has") << 0 << 64;
}

void TestSharedWork::prepareWithThePoolBusy()
{
    QFETCH(int, busy);
    QFETCH(int, asked);
    QThreadPool *pool = QThreadPool::globalInstance();
    QVERIFY(pool->waitForDone(10000));

    QSemaphore running;
    QSemaphore hold;
    for (int i = 0; i < busy; ++i) {
        QVERIFY(pool->tryStart([&]() {
            running.release();
            hold.acquire();
        }));
    }
    QVERIFY(running.tryAcquire(busy, 10000));

    SharedWork::prepare(asked);
    hold.release(busy);
    QVERIFY2(pool->waitForDone(10000), "a thread readied is still held");

    // Every worker of the job runs at once, on threads of their own.
    const int helpers = SharedWork::helpersFor(4, 4);
    std::atomic<int> arrived{0};
    std::mutex seenLock;
    QSet<int> workers;
    QSet<QThread *> threads;
    bool together = true;
    SharedWork::run(helpers, [&](int worker) {
        {
            std::lock_guard<std::mutex> lock(seenLock);
            workers.insert(worker);
            threads.insert(QThread::currentThread());
        }
        ++arrived;
        QDeadlineTimer deadline(10000);
        while (arrived.load() < helpers + 1 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        if (arrived.load() < helpers + 1) {
            std::lock_guard<std::mutex> lock(seenLock);
            together = false;
        }
    });
    QCOMPARE(workers.size(), helpers + 1);
    QCOMPARE(threads.size(), helpers + 1);
    QVERIFY(together);
}

QTEST_GUILESS_MAIN(TestSharedWork)
#include "tst_sharedwork.moc"
