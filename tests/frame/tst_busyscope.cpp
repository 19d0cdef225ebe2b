// The busy state of a command or job: which flags a scope sets, that it clears
// them on every way out (but not while the window is closing), and the hand-over
// of a job's busy state to its finished slot.
#include <atomic>
#include <utility>

#include <QGuiApplication>
#include <QtTest>

#include "frame/busyscope.h"

namespace {

// The busy members of a window, without the window.
struct BusyMembers
{
    bool loadingData = false;
    bool taskRunning = false;
    bool exportRunning = false;
    QString taskRunningMessage;
    std::atomic<bool> forceStopTask{false};
    BusyScope poolJobBusy;

    BusyFlags flags()
    {
        BusyFlags f;
        f.loadingData = &loadingData;
        f.taskRunning = &taskRunning;
        f.exportRunning = &exportRunning;
        f.taskRunningMessage = &taskRunningMessage;
        f.forceStopTask = &forceStopTask;
        f.poolJob = &poolJobBusy;
        return f;
    }
    bool idle() const { return !loadingData && !taskRunning && !exportRunning; }
};

bool waitCursorShown()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

} // namespace

class TestBusyScope : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void partsSetAndCleared_data();
    void partsSetAndCleared();
    void endedScopeLeavesLaterStateAlone();
    void forcedStop_data();
    void forcedStop();
    void innerScopeClearsTheFlags();
    void handOverToPoolJob();
    void waitCursorStacksOnce();
};

void TestBusyScope::cleanup()
{
    // No test may leave an override cursor behind (a stacked one would survive
    // a single restore).
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestBusyScope::partsSetAndCleared_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("task");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("cursor");

    QTest::newRow("task") << int(BusyScope::Task) << false << true << false << false;
    QTest::newRow("task with cursor") << int(BusyScope::Task | BusyScope::Cursor) << false << true << false << true;
    QTest::newRow("report or export") << int(BusyScope::Task | BusyScope::Export) << false << true << true << false;
    QTest::newRow("loading only") << int(BusyScope::Loading) << true << false << false << false;
    QTest::newRow("loading task") << int(BusyScope::Task | BusyScope::Loading) << true << true << false << false;
}

void TestBusyScope::partsSetAndCleared()
{
    QFETCH(int, parts);
    QFETCH(bool, loading);
    QFETCH(bool, task);
    QFETCH(bool, exporting);
    QFETCH(bool, cursor);

    // Each way out of a command: the end of the block and an early return.
    for (const bool earlyReturn : {false, true}) {
        BusyMembers m;
        m.taskRunningMessage = QStringLiteral("之前");
        [&] {
            BusyScope busy(m.flags(), BusyScope::Parts(parts), QStringLiteral("正在搜索,请稍后再操作..."));
            QCOMPARE(m.loadingData, loading);
            QCOMPARE(m.taskRunning, task);
            QCOMPARE(m.exportRunning, exporting);
            QCOMPARE(m.taskRunningMessage, task ? QStringLiteral("正在搜索,请稍后再操作...") : QStringLiteral("之前"));
            QCOMPARE(waitCursorShown(), cursor);
            if (earlyReturn)
                return;
            busy.showWaitCursor();
            QVERIFY(waitCursorShown());
        }();
        QVERIFY(m.idle());
        QVERIFY(!waitCursorShown());
        // A scope without Task leaves the busy text of others alone.
        QCOMPARE(m.taskRunningMessage, task ? QString() : QStringLiteral("之前"));
    }
}

void TestBusyScope::endedScopeLeavesLaterStateAlone()
{
    BusyMembers m;
    {
        BusyScope first(m.flags(), BusyScope::Task | BusyScope::Cursor, QStringLiteral("第一个"));
        first.end();
        QVERIFY(m.idle());
        QVERIFY(!waitCursorShown());
        QVERIFY(!first.isActive());

        // A second command starts before the first scope goes out of scope.
        BusyScope second(m.flags(), BusyScope::Task | BusyScope::Export, QStringLiteral("第二个"));
        first.end();
        first.endAfterCancel();
        QVERIFY(m.taskRunning && m.exportRunning);
        QCOMPARE(m.taskRunningMessage, QStringLiteral("第二个"));
        second.end();
    }
    QVERIFY(m.idle());
}

void TestBusyScope::forcedStop_data()
{
    QTest::addColumn<int>("howItEnds");
    QTest::addColumn<bool>("flagsStay");

    // 0: out of scope, 1: end(), 2: endAfterCancel().
    QTest::newRow("out of scope") << 0 << true;
    QTest::newRow("end") << 1 << true;
    QTest::newRow("end after cancel") << 2 << false;
}

void TestBusyScope::forcedStop()
{
    QFETCH(int, howItEnds);
    QFETCH(bool, flagsStay);

    BusyMembers m;
    {
        BusyScope busy(m.flags(), BusyScope::Task | BusyScope::Loading | BusyScope::Cursor, QStringLiteral("忙"));
        // The user confirmed quitting while the work let events through.
        m.forceStopTask = true;
        if (howItEnds == 1)
            busy.end();
        else if (howItEnds == 2)
            busy.endAfterCancel();
        // Whatever the way, the cursor goes at once.
        if (howItEnds != 0)
            QVERIFY(!waitCursorShown());
    }
    QVERIFY(!waitCursorShown());
    QCOMPARE(m.taskRunning, flagsStay);
    QCOMPARE(m.loadingData, flagsStay);
    QCOMPARE(m.taskRunningMessage, flagsStay ? QStringLiteral("忙") : QString());
}

void TestBusyScope::innerScopeClearsTheFlags()
{
    // A loader inside an open command clears the flags before it builds the
    // table; the command's own end clears them again.
    BusyMembers m;
    BusyScope command(m.flags(), BusyScope::Task | BusyScope::Loading);
    {
        BusyScope loader(m.flags(), BusyScope::Task | BusyScope::Loading, QStringLiteral("正在处理DBF数据记录,请稍候..."));
        loader.end();
        QVERIFY(m.idle());
    }
    command.end();
    QVERIFY(m.idle());
}

void TestBusyScope::handOverToPoolJob()
{
    BusyMembers m;
    {
        // An open command whose load starts a job on the thread pool.
        BusyScope command(m.flags(), BusyScope::Task | BusyScope::Loading);
        {
            BusyScope job(m.flags(), BusyScope::Task | BusyScope::Cursor, QStringLiteral("正在解压缩文件"));
            m.poolJobBusy = std::move(job);
            QVERIFY(!job.isActive());
        }
        // The moved-from scope ended nothing.
        QVERIFY(m.taskRunning);
        QVERIFY(waitCursorShown());
    }
    // The command is over; the job still holds the window.
    QVERIFY(!m.loadingData);
    QVERIFY(m.taskRunning);
    QCOMPARE(m.taskRunningMessage, QStringLiteral("正在解压缩文件"));
    QVERIFY(waitCursorShown());

    // Its finished slot.
    m.poolJobBusy.end();
    QVERIFY(m.idle());
    QVERIFY(!waitCursorShown());

    // Once the job has ended, a command clears the flags again.
    {
        BusyScope command(m.flags(), BusyScope::Task);
    }
    QVERIFY(m.idle());

    // The save job of an export keeps the export flag as well as the task.
    {
        BusyScope command(m.flags(), BusyScope::Task | BusyScope::Export, QStringLiteral("正在进行数据导出"));
        m.poolJobBusy = BusyScope(m.flags(), BusyScope::Task | BusyScope::Export, QStringLiteral("正在写入xlsx文件"));
    }
    QVERIFY(m.taskRunning && m.exportRunning);
    QCOMPARE(m.taskRunningMessage, QStringLiteral("正在写入xlsx文件"));
    m.poolJobBusy.end();
    QVERIFY(m.idle());
}

void TestBusyScope::waitCursorStacksOnce()
{
    BusyMembers m;
    BusyScope busy(m.flags(), BusyScope::Task | BusyScope::Cursor);
    busy.showWaitCursor();
    busy.showWaitCursor();
    busy.hideWaitCursor();
    QVERIFY(!waitCursorShown());
    busy.showWaitCursor();
    busy.end();
    QVERIFY(!waitCursorShown());
    // An ended scope shows no cursor any more.
    busy.showWaitCursor();
    QVERIFY(!waitCursorShown());

    WaitCursor cursor;
    cursor.show();
    WaitCursor moved(std::move(cursor));
    QVERIFY(!cursor.isShown());
    cursor.hide();
    QVERIFY(waitCursorShown());
    moved.hide();
    QVERIFY(!waitCursorShown());
}

QTEST_MAIN(TestBusyScope)
#include "tst_busyscope.moc"
