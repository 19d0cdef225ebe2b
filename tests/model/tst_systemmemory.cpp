// The memory limits of the control groups, read from a folder laid out as the
// system's files are (proc/self/cgroup, proc/self/mountinfo, the groups' folders).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "model/systemmemory.h"

using Files = QMap<QString, QByteArray>;
// Declaring Files as a metatype is what lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Files)

namespace
{

const qint64 MiB = qint64(1) << 20;

// A hybrid system: the older layout's memory hierarchy at /sys/fs/cgroup/memory,
// the unified one (without the memory controller) at /sys/fs/cgroup/unified.
const QByteArray kHybridMounts =
    "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime shared:9 - cgroup cgroup rw,cpu\n"
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime shared:12 - cgroup cgroup rw,memory\n"
    "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
// The unified layout alone.
const QByteArray kUnifiedMounts = "27 22 0:26 / /sys/fs/cgroup rw,nosuid,nodev - cgroup2 cgroup2 rw,nsdelegate\n";

// Writes a decimal number followed by a newline, the way the kernel's value files end.
QByteArray number(qint64 n)
{
    return QByteArray::number(n) + '\n';
}

// The files of one group of the older layout.
void olderGroup(Files *files, const QString &folder, qint64 limit, qint64 usage, qint64 idleCache = 0)
{
    (*files)[folder + "/memory.limit_in_bytes"] = number(limit);
    (*files)[folder + "/memory.usage_in_bytes"] = number(usage);
    (*files)[folder + "/memory.use_hierarchy"] = "1\n";
    (*files)[folder + "/memory.stat"] = "cache 1\ninactive_file 7\ntotal_cache 1\ntotal_inactive_file "
                                        + QByteArray::number(idleCache) + "\n";
}

// The files of one group of the unified layout; limit -1 writes "max".
void unifiedGroup(Files *files, const QString &folder, qint64 limit, qint64 usage, qint64 idleCache = 0)
{
    (*files)[folder + "/memory.max"] = limit < 0 ? QByteArray("max\n") : number(limit);
    (*files)[folder + "/memory.current"] = number(usage);
    (*files)[folder + "/memory.stat"] = "anon 5\nfile 9\nactive_file 3\ninactive_file " + QByteArray::number(idleCache)
                                        + "\nshmem 0\n";
}

} // namespace

class TestSystemMemory : public QObject
{
    Q_OBJECT

private slots:
    void cgroupHeadroom_data();
    void cgroupHeadroom();
    void availableIsTheLeastOfMachineAndLimits();
};

// Each row holds the contents for proc/self/cgroup and proc/self/mountinfo, further files at paths
// relative to the root, and the expected headroom in bytes, where -1 means no limit was found.
void TestSystemMemory::cgroupHeadroom_data()
{
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QByteArray>("mountinfo");
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("expected");

    // These paths have no leading slash because they sit under the temporary root; they match the
    // mount points in the mount tables above.
    const QString v1 = QStringLiteral("sys/fs/cgroup/memory");
    const QString v2 = QStringLiteral("sys/fs/cgroup");
    // In inV1 the memory controller's group is /jobs/app (hierarchy 4); inV2 gives the unified
    // group only.
    const QByteArray inV1 = "9:name=systemd:/\n5:devices:/\n4:memory:/jobs/app\n1:cpu:/\n0::/\n";
    const QByteArray inV2 = "0::/user.slice/app.scope\n";
    Files f;

    // The older layout.
    f.clear();
    // 9223372036854771712 stands for no limit at the top and at /jobs, so only the app group
    // limits here.
    olderGroup(&f, v1, 9223372036854771712, 900 * MiB);
    olderGroup(&f, v1 + "/jobs", 9223372036854771712, 900 * MiB);
    olderGroup(&f, v1 + "/jobs/app", 1024 * MiB, 300 * MiB, 100 * MiB);
    // The app group has a 1024 MiB limit and 300 MiB charged, of which 100 MiB is idle cache: 1024
    // - (300 - 100) = 824 MiB.
    QTest::newRow("older: a limit, idle file cache left out") << inV1 << kHybridMounts << f << 824 * MiB;
    f.clear();
    olderGroup(&f, v1, 9223372036854771712, 900 * MiB);
    olderGroup(&f, v1 + "/jobs", 9223372036854771712, 900 * MiB);
    olderGroup(&f, v1 + "/jobs/app", 9223372036854771712, 300 * MiB);
    QTest::newRow("older: no limit (the largest page count)") << inV1 << kHybridMounts << f << qint64(-1);
    f[v1 + "/jobs/app/memory.limit_in_bytes"] = "9223372036854775807\n";
    QTest::newRow("older: no limit (the largest number)") << inV1 << kHybridMounts << f << qint64(-1);
    // /jobs now limits at 512 MiB with 400 MiB charged, leaving 112 MiB, while the app group is
    // still unlimited.
    f[v1 + "/jobs/memory.limit_in_bytes"] = number(512 * MiB);
    f[v1 + "/jobs/memory.usage_in_bytes"] = number(400 * MiB);
    QTest::newRow("older: the limit of the group above") << inV1 << kHybridMounts << f << 112 * MiB;
    // With use_hierarchy set to 0 at /jobs, its limit is not counted for the group below, so
    // nothing limits and the result is -1.
    f[v1 + "/jobs/memory.use_hierarchy"] = "0\n";
    QTest::newRow("older: a group above that does not count the groups below")
        << inV1 << kHybridMounts << f << qint64(-1);
    f[v1 + "/jobs/memory.use_hierarchy"] = "1\n";
    f[v1 + "/jobs/app/memory.limit_in_bytes"] = number(200 * MiB);
    f[v1 + "/jobs/app/memory.usage_in_bytes"] = number(150 * MiB);
    // The app group has 200 - 150 = 50 MiB left, and /jobs has 112 MiB; the smaller value, 50,
    // wins.
    QTest::newRow("older: the tighter of two nested limits, below") << inV1 << kHybridMounts << f << 50 * MiB;
    f[v1 + "/jobs/app/memory.usage_in_bytes"] = number(250 * MiB);
    // 250 MiB charged against a 200 MiB limit gives 0, not a negative headroom.
    QTest::newRow("older: more charged than the limit") << inV1 << kHybridMounts << f << qint64(0);
    // Here the memory controller shares a mount with cpuacct, so the folder name contains a comma;
    // there is no use_hierarchy or stat file, and the result is 64 - 16 = 48 MiB.
    QTest::newRow("older: memory with another controller")
        << QByteArray("4:cpuacct,memory:/jobs/app\n0::/\n")
        << QByteArray("35 31 0:32 / /sys/fs/cgroup/cpuacct,memory rw - cgroup cgroup rw,cpuacct,memory\n")
        << Files{{"sys/fs/cgroup/cpuacct,memory/jobs/app/memory.limit_in_bytes", number(64 * MiB)},
                 {"sys/fs/cgroup/cpuacct,memory/jobs/app/memory.usage_in_bytes", number(16 * MiB)}}
        << 48 * MiB;
    // A container: its own group is the top of the mount, and the group path
    // names it as the host does.
    f.clear();
    // The mount's root is /docker/4f2a, the same as the group path, so the group's files sit at
    // the top of the mount: 256 - 56 = 200 MiB.
    olderGroup(&f, v1, 256 * MiB, 56 * MiB);
    QTest::newRow("older: in a container")
        << QByteArray("4:memory:/docker/4f2a\n0::/\n")
        << QByteArray("35 31 0:32 /docker/4f2a /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n") << f
        << 200 * MiB;
    // mountinfo writes a space as \040, and it must be decoded to "cg v1" for the files to be
    // found: 64 - 4 = 60 MiB.
    QTest::newRow("older: mounted at a path with a blank")
        << inV1 << QByteArray("35 31 0:32 / /sys/fs/cg\\040v1 rw - cgroup cgroup rw,memory\n")
        << Files{{"sys/fs/cg v1/jobs/app/memory.limit_in_bytes", number(64 * MiB)},
                 {"sys/fs/cg v1/jobs/app/memory.usage_in_bytes", number(4 * MiB)}}
        << 60 * MiB;

    // The unified layout.
    f.clear();
    f[v2 + "/memory.stat"] = "anon 1\n"; // the top group has no limit files
    unifiedGroup(&f, v2 + "/user.slice", -1, 900 * MiB);
    unifiedGroup(&f, v2 + "/user.slice/app.scope", 1024 * MiB, 300 * MiB, 100 * MiB);
    // 1024 - (300 - 100) = 824 MiB, the same arithmetic as the older layout.
    QTest::newRow("unified: a limit, idle file cache left out") << inV2 << kUnifiedMounts << f << 824 * MiB;
    f[v2 + "/user.slice/app.scope/memory.max"] = "max\n";
    QTest::newRow("unified: no limit") << inV2 << kUnifiedMounts << f << qint64(-1);
    f[v2 + "/user.slice/memory.max"] = number(1000 * MiB);
    // user.slice has 1000 - 900 = 100 MiB left, with no idle cache, and the app scope is
    // unlimited.
    QTest::newRow("unified: the limit of the group above") << inV2 << kUnifiedMounts << f << 100 * MiB;
    f[v2 + "/user.slice/app.scope/memory.max"] = number(250 * MiB);
    // The app scope's 250 - 200 = 50 MiB is tighter than user.slice's 100 MiB.
    QTest::newRow("unified: the tighter of two nested limits, below") << inV2 << kUnifiedMounts << f << 50 * MiB;
    f.clear();
    // The group is the mount's top folder itself: 300 - 100 = 200 MiB.
    unifiedGroup(&f, v2, 300 * MiB, 100 * MiB);
    QTest::newRow("unified: in a container, its own group at the top")
        << QByteArray("0::/\n")
        << QByteArray("1310 1301 0:26 / /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw,nsdelegate\n") << f
        << 200 * MiB;
    // A group path that climbs out of the mount with ".." resolves to the same top group, so it
    // gives the same 200 MiB.
    QTest::newRow("unified: a group outside what the mount shows")
        << QByteArray("0::/../../system.slice/x.scope\n")
        << QByteArray("1310 1301 0:26 / /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw,nsdelegate\n") << f
        << 200 * MiB;

    // Both, and neither.
    f.clear();
    olderGroup(&f, v1 + "/jobs/app", 1024 * MiB, 24 * MiB);
    unifiedGroup(&f, "sys/fs/cgroup/unified/jobs/app", 512 * MiB, 12 * MiB);
    // The older layout gives 1024 - 24 = 1000 MiB and the unified one 512 - 12 = 500 MiB; the
    // smaller, 500, is the answer.
    QTest::newRow("both layouts hold a limit: the tighter")
        << QByteArray("4:memory:/jobs/app\n0::/jobs/app\n") << kHybridMounts << f << 500 * MiB;
    // An empty cgroup value leaves proc/self/cgroup unwritten (see the test body), so no group is
    // known and the result is -1.
    QTest::newRow("no group file") << QByteArray() << kHybridMounts << f << qint64(-1);
    QTest::newRow("no group of the memory controller")
        << QByteArray("1:cpu:/jobs/app\n") << kHybridMounts << f << qint64(-1);
}

void TestSystemMemory::cgroupHeadroom()
{
    QFETCH(QByteArray, cgroup);
    QFETCH(QByteArray, mountinfo);
    QFETCH(Files, files);
    QFETCH(qint64, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    Files all = files;
    // An empty value means the file is left absent, not written empty.
    if (!cgroup.isEmpty())
        all["proc/self/cgroup"] = cgroup;
    all["proc/self/mountinfo"] = mountinfo;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString path = root.filePath(it.key());
        // Parent folders must exist before QFile can create a nested file.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), qint64(it.value().size()));
    }
    QCOMPARE(SystemMemory::cgroupHeadroom(root.path()), expected);
}

void TestSystemMemory::availableIsTheLeastOfMachineAndLimits()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    auto write = [&root](const QString &name, const QByteArray &bytes) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // MemAvailable of 2097152 kB is 2048 MiB, which is the machine's figure here.
    QVERIFY(write("proc/meminfo", "MemTotal:       32000000 kB\nMemFree:         1000 kB\n"
                                  "MemAvailable:    2097152 kB\nBuffers:          100 kB\n"));
    QVERIFY(write("proc/self/cgroup", "4:memory:/jobs/app\n0::/\n"));
    QVERIFY(write("proc/self/mountinfo", kHybridMounts));
    // No limit files have been written yet, so only the machine figure counts.
    QCOMPARE(SystemMemory::available(root.path()), 2048 * MiB);
    QVERIFY(write("sys/fs/cgroup/memory/jobs/app/memory.limit_in_bytes", number(1024 * MiB)));
    QVERIFY(write("sys/fs/cgroup/memory/jobs/app/memory.usage_in_bytes", number(24 * MiB)));
    // The limit leaves 1024 - 24 = 1000 MiB, which is below the machine's 2048 MiB.
    QCOMPARE(SystemMemory::available(root.path()), 1000 * MiB);
    QVERIFY(write("sys/fs/cgroup/memory/jobs/app/memory.limit_in_bytes", number(8192 * MiB)));
    // 8192 - 24 = 8168 MiB exceeds 2048 MiB, so the machine figure is the least again.
    QCOMPARE(SystemMemory::available(root.path()), 2048 * MiB);
}

QTEST_GUILESS_MAIN(TestSystemMemory)
#include "tst_systemmemory.moc"
