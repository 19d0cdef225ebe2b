// OK marker files: which files a drop lists, which marker is shown and which one a
// run removes, what a created marker holds, and the summaries.
#include <algorithm>

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "model/filewrites.h"
#include "support/childrun.h"
#include "support/fileaccess.h"
#include "support/fulldisk.h"
#include "support/leftovers.h"
#include "support/testfiles.h"
#include "tools/oktools.h"

namespace
{
void writeFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    QVERIFY2(TestFiles::write(path, content), qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    return TestFiles::read(path);
}

// The marker spellings of data file a.txt that exist in the folder, sorted.
QStringList existingSuffixes(const QString &folder)
{
    QStringList found;
    for (const QString &suffix : {QStringLiteral(".OK"), QStringLiteral(".Ok"), QStringLiteral(".oK"),
                                  QStringLiteral(".ok")}) {
        if (QFileInfo(folder + QStringLiteral("/a.txt") + suffix).isFile()) {
            found << suffix;
        }
    }
    return found;
}

// Data file "a.txt" in `tmp`, with a marker of `content` for each of `suffixes`.
QString dataWithMarkers(const QTemporaryDir &tmp, const QStringList &suffixes, const QByteArray &content)
{
    const QString data = tmp.path() + QStringLiteral("/a.txt");
    writeFile(data);
    for (const QString &suffix : suffixes) {
        writeFile(data + suffix, content);
    }
    return data;
}
} // namespace

class TestOkTools : public QObject
{
    Q_OBJECT

private slots:
    void droppedPathsBecomeFiles();
    void markerShownAndMarkerRemoved_data();
    void markerShownAndMarkerRemoved();
    void createLeavesExactlyCrLf_data();
    void createLeavesExactlyCrLf();
    void createFailuresSayWhy_data();
    void createFailuresSayWhy();
    void markerNameThatIsALinkIsReplaced_data();
    void markerNameThatIsALinkIsReplaced();
    void removeFailureIsReported();
    void failedRefreshKeepsTheOldMarker_data();
    void failedRefreshKeepsTheOldMarker();
    void batchNamesMarkersOnlyOnceSynced();
    void batchSyncsEveryMarkerBeforeNamingAny();
    void deleteTakesOneSpellingAtATime();
    void refreshWhereLetterCaseDoesNotCount();
    void killedRunLeavesNothingForTheNext_data();
    void killedRunLeavesNothingForTheNext();
    void refreshKeepsTheOldMarkersAccess_data();
    void refreshKeepsTheOldMarkersAccess();
    void summaries_data();
    void summaries();
};

void TestOkTools::droppedPathsBecomeFiles()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/drop");
    writeFile(root + QStringLiteral("/a.txt"));
    writeFile(root + QStringLiteral("/a.txt.ok"), "\r\n");
    writeFile(root + QStringLiteral("/a.ok.txt"));
    writeFile(root + QStringLiteral("/sub/b.txt"));
    writeFile(root + QStringLiteral("/sub/b.txt.Ok"), "\r\n");
    writeFile(tmp.path() + QStringLiteral("/x.oK"), "\r\n");
    writeFile(tmp.path() + QStringLiteral("/single.dat"));

    const QStringList dropped{root, QString(), tmp.path() + QStringLiteral("/x.oK"),
                              tmp.path() + QStringLiteral("/single.dat"), root + QStringLiteral("/a.txt")};

    // The marker tool: subfolders first, markers nowhere, duplicates kept.
    QCOMPARE(OkMarker::filesFromDroppedPaths(dropped, true),
             QStringList({root + "/sub/b.txt", root + "/a.ok.txt", root + "/a.txt", tmp.path() + "/single.dat",
                          root + "/a.txt"}));
    // The time tool lists everything.
    QCOMPARE(OkMarker::filesFromDroppedPaths(dropped, false),
             QStringList({root + "/sub/b.txt", root + "/sub/b.txt.Ok", root + "/a.ok.txt", root + "/a.txt",
                          root + "/a.txt.ok", tmp.path() + "/x.oK", tmp.path() + "/single.dat",
                          root + "/a.txt"}));
    // Dropping only markers lists nothing.
    QVERIFY(OkMarker::filesFromDroppedPaths({tmp.path() + "/x.oK", root + "/a.txt.ok"}, true).isEmpty());
}

void TestOkTools::markerShownAndMarkerRemoved_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("leftAfterDelete");

    QTest::newRow("none") << QStringList() << QString() << QStringList();
    QTest::newRow("upper only") << QStringList{".OK"} << "a.txt.OK" << QStringList();
    QTest::newRow("lower wins over upper") << QStringList{".OK", ".ok"} << "a.txt.ok" << QStringList{".OK"};
    // The list and the run look in different orders for the mixed spellings.
    QTest::newRow("mixed cases") << QStringList{".Ok", ".oK"} << "a.txt.Ok" << QStringList{".Ok"};
    QTest::newRow("all four") << QStringList{".OK", ".Ok", ".oK", ".ok"} << "a.txt.ok"
                              << QStringList{".OK", ".Ok", ".oK"};
}

void TestOkTools::markerShownAndMarkerRemoved()
{
    QFETCH(QStringList, present);
    QFETCH(QString, shown);
    QFETCH(QStringList, leftAfterDelete);

    QTemporaryDir tmp;
    const QString data = dataWithMarkers(tmp, present, "\r\n");
    QCOMPARE(OkMarker::listedMarkerName(data), shown);
    QCOMPARE(OkMarker::deleteMarker(data),
             present.isEmpty() ? OkMarker::DeleteStatus::NotFound : OkMarker::DeleteStatus::Deleted);
    QCOMPARE(existingSuffixes(tmp.path()), leftAfterDelete);
}

void TestOkTools::createLeavesExactlyCrLf_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("suffixCase");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new upper") << QStringList() << 0 << QStringList{".OK"};
    QTest::newRow("new lower") << QStringList() << 1 << QStringList{".ok"};
    QTest::newRow("upper replaced by lower") << QStringList{".OK"} << 1 << QStringList{".ok"};
    QTest::newRow("refresh upper") << QStringList{".OK"} << 0 << QStringList{".OK"};
    // Only .ok is removed; the old .OK with other content is overwritten, not appended to.
    QTest::newRow("two spellings, write upper") << QStringList{".OK", ".ok"} << 0 << QStringList{".OK"};
    QTest::newRow("mixed cases keep one") << QStringList{".Ok", ".oK"} << 1 << QStringList{".Ok", ".ok"};
}

void TestOkTools::createLeavesExactlyCrLf()
{
    QFETCH(QStringList, present);
    QFETCH(int, suffixCase);
    QFETCH(QStringList, after);

    QTemporaryDir tmp;
    const QString data = dataWithMarkers(tmp, present, "older marker content\n");
    const OkMarker::CreateResult result = OkMarker::createOrRefresh(data, suffixCase);
    QCOMPARE(result.status, OkMarker::CreateStatus::Created);
    const QString written = data + (suffixCase == 0 ? ".OK" : ".ok");
    QCOMPARE(result.markerPath, written);
    QCOMPARE(readFile(written), QByteArray("\r\n"));
    QCOMPARE(existingSuffixes(tmp.path()), after);

    // Nothing but the data file and its markers is left in the folder.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             1 + after.size());
}

// What a failed creation leaves (no marker, no temporary file) and says.
void TestOkTools::createFailuresSayWhy_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");

    const auto failed = int(OkMarker::CreateStatus::CreateFailed);
    QTest::newRow("data file missing") << "missing" << int(OkMarker::CreateStatus::DataFileMissing) << "数据文件不存在";
    QTest::newRow("folder at the marker's name")
        << "folder" << failed << QStringLiteral("OK文件名处是一个同名文件夹");
    QTest::newRow("name too long") << "long" << failed << QStringLiteral("文件名过长");
    // The file-size limit fails the write as a full disk does, with its own error.
    QTest::newRow("file too large") << "full" << failed << QStringLiteral("文件超过系统允许的大小");
    // Said of the folder, as every write says it.
    QTest::newRow("folder not writable") << "locked" << failed << QStringLiteral("无权限在所在文件夹%1中创建文件");
}

void TestOkTools::createFailuresSayWhy()
{
    QFETCH(QString, situation);
    QFETCH(int, status);
    QFETCH(QString, reason);

    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/d");
    QString data = folder + QStringLiteral("/a.txt");
    if (situation == "long") {
        // The data file's name fits, the marker's does not.
        data = folder + QLatin1Char('/') + QString(252, QLatin1Char('n')) + QStringLiteral(".tx");
    }
    if (situation != "missing")
        writeFile(data);
    else
        QVERIFY(QDir().mkpath(folder));
    if (situation == "folder")
        QVERIFY(QDir().mkpath(data + ".OK"));
    if (situation == "locked") {
        // Root writes in every folder: the run is another user's where the test is root's.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
        QVERIFY(TestFiles::giveAccess(tmp.path(), 0755));
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    OkMarker::CreateResult result;
    if (situation == "locked" && ::geteuid() == 0) {
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *text) {
            const OkMarker::CreateResult inChild = OkMarker::createOrRefresh(data, 0);
            *text = inChild.reason;
            return int(inChild.status);
        });
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        result.status = OkMarker::CreateStatus(child.code);
        result.reason = child.text;
    } else if (situation == "full") {
        // The disk takes the first of the two bytes.
        FileSizeLimit limit(1);
        QVERIFY(limit.isActive());
        result = OkMarker::createOrRefresh(data, 0);
    } else {
        result = OkMarker::createOrRefresh(data, 0);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(int(result.status), status);
    QCOMPARE(result.reason, reason.contains("%1") ? reason.arg(folder) : reason);
    QVERIFY(result.markerPath.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (situation == "folder")
        QVERIFY(QFileInfo(data + ".OK").isDir());

    // A missing folder, as the generator meets it.
    QString why;
    QVERIFY(!OkMarker::writeMarkerFile(tmp.path() + QStringLiteral("/gone/a.txt.OK"), &why));
    QCOMPARE(why, QStringLiteral("所在文件夹不存在"));
}

void TestOkTools::markerNameThatIsALinkIsReplaced_data()
{
    QTest::addColumn<QString>("linkSuffix");   // the spelling that is a link
    QTest::addColumn<QString>("linkTarget");   // "outside" (a file beside the folder) or a path
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QStringList>("markers");  // plain markers present as well
    QTest::addColumn<int>("suffixCase");

    QTest::newRow("link behind a marker removed first") << ".OK" << "outside" << true << QStringList{".ok"} << 0;
    QTest::newRow("dangling link") << ".OK" << "outside" << false << QStringList() << 0;
    // Only a regular file is replaced: a link to a device is refused.
    QTest::newRow("link to a device") << ".ok" << "/dev/full" << true << QStringList() << 1;
}

// A marker never writes through a link at its name: the link itself is replaced by
// the marker, and the file it points to stays as it was (or absent). A link to
// what is no regular file (a device) is refused, and stays.
void TestOkTools::markerNameThatIsALinkIsReplaced()
{
    QFETCH(QString, linkSuffix);
    QFETCH(QString, linkTarget);
    QFETCH(bool, targetExists);
    QFETCH(QStringList, markers);
    QFETCH(int, suffixCase);

    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/d/a.txt");
    writeFile(data);
    for (const QString &suffix : markers)
        writeFile(data + suffix, "\r\n");
    const QString target = linkTarget == "outside" ? tmp.path() + QStringLiteral("/precious.txt") : linkTarget;
    if (linkTarget == "outside" && targetExists)
        writeFile(target, "precious");
    if (!QFileInfo::exists(target) && targetExists)
        QSKIP("no such device here");
    QVERIFY(QFile::link(target, data + linkSuffix));

    const OkMarker::CreateResult result = OkMarker::createOrRefresh(data, suffixCase);
    if (linkTarget != "outside") {
        QCOMPARE(result.status, OkMarker::CreateStatus::CreateFailed);
        QCOMPARE(result.reason, QStringLiteral("文件名处是一个设备文件,不是普通文件"));
        QVERIFY(QFileInfo(data + linkSuffix).isSymLink());
        return;
    }
    QCOMPARE(result.status, OkMarker::CreateStatus::Created);
    const QString marker = data + (suffixCase == 0 ? ".OK" : ".ok");
    QCOMPARE(result.markerPath, marker);
    QVERIFY(!QFileInfo(marker).isSymLink());
    QCOMPARE(readFile(marker), QByteArray("\r\n"));
    if (linkTarget == "outside") {
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readFile(target), QByteArray("precious"));
    }
}

// In a folder where anyone may add files but each may remove only their own,
// another user's old marker stays: refreshed under its own name the new one
// cannot take its place, under another spelling the new one is written and the
// old one is said not removed.
void TestOkTools::removeFailureIsReported()
{
    if (::geteuid() != 0)
        QSKIP("another user's file is made only as root");
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/shared");
    const QString data = folder + QStringLiteral("/a.txt");
    writeFile(data);
    writeFile(data + ".ok", "old");
    QVERIFY(TestFiles::giveAccess(tmp.path(), 0755));
    QVERIFY(TestFiles::giveAccess(folder, 01777));
    QVERIFY(TestFiles::giveAccess(data + ".ok", 0644));
    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *text) {
        const OkMarker::CreateResult sameName = OkMarker::createOrRefresh(data, 1);
        const OkMarker::CreateResult otherName = OkMarker::createOrRefresh(data, 0);
        QString deleted;
        const OkMarker::DeleteStatus deletion = OkMarker::deleteMarker(data, &deleted);
        *text = QStringList({QString::number(int(sameName.status)), sameName.reason,
                             QString::number(int(otherName.status)), otherName.reason,
                             QString::number(int(deletion)), deleted})
                    .join(QLatin1Char('|'));
        return 0;
    });
    if (!child.ran)
        QSKIP("no child process could be set up for this case here");
    const QString denied = QStringLiteral("无权限修改");
    QCOMPARE(child.text, QStringList({QString::number(int(OkMarker::CreateStatus::CreateFailed)), denied,
                                      QString::number(int(OkMarker::CreateStatus::RemoveFailed)), denied,
                                      QString::number(int(OkMarker::DeleteStatus::RemoveFailed)), denied})
                             .join(QLatin1Char('|')));
    QCOMPARE(readFile(data + ".ok"), QByteArray("old"));
    QCOMPARE(readFile(data + ".OK"), QByteArray("\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.txt", "a.txt.OK", "a.txt.ok"}));
}

void TestOkTools::failedRefreshKeepsTheOldMarker_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<int>("suffixCase");
    QTest::addColumn<QString>("reason");

    // The old marker is a.txt.ok.
    QTest::newRow("sync fails, same spelling") << "sync" << 1 << "磁盘空间已满";
    QTest::newRow("sync fails, other spelling") << "sync" << 0 << "磁盘空间已满";
    QTest::newRow("rename fails, same spelling") << "rename" << 1 << "文件系统只读";
    QTest::newRow("rename fails, other spelling") << "rename" << 0 << "文件系统只读";
}

// A refresh whose new marker cannot be put in place leaves the old marker as it
// was, whichever spelling the new one has, and nothing else behind.
void TestOkTools::failedRefreshKeepsTheOldMarker()
{
    QFETCH(QString, failingStep);
    QFETCH(int, suffixCase);
    QFETCH(QString, reason);

    QTemporaryDir tmp;
    const QString data = dataWithMarkers(tmp, {QStringLiteral(".ok")}, "old marker");
    OkMarker::MarkerBatch::FileOperations failing = OkMarker::MarkerBatch::FileOperations::system();
    if (failingStep == "sync") {
        failing.sync = [](int) {
            errno = ENOSPC;
            return -1;
        };
    } else {
        failing.rename = [](const QByteArray &, const QByteArray &) {
            errno = EROFS;
            return -1;
        };
    }
    OkMarker::MarkerBatch batch(failing);
    batch.addCreate(data, suffixCase);
    const QVector<OkMarker::CreateResult> results = batch.commit();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).status, OkMarker::CreateStatus::CreateFailed);
    QCOMPARE(results.at(0).reason, reason);
    QCOMPARE(readFile(data + ".ok"), QByteArray("old marker"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.txt", "a.txt.ok"}));
}

// Markers written in a batch: their bytes wait in hidden temporary files, none is
// named before the commit, which names them in order and says how each went; a
// batch given up leaves nothing behind.
void TestOkTools::batchNamesMarkersOnlyOnceSynced()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const auto entries = [&folder]() {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    writeFile(folder + "/a.txt");
    writeFile(folder + "/a.txt.ok", "old");
    writeFile(folder + "/c.txt");
    QVERIFY(QDir().mkpath(folder + "/c.txt.OK"));
    {
        OkMarker::MarkerBatch given;
        given.addCreate(folder + "/c.txt", 1);
        QCOMPARE(entries().filter(".okmarker-").size(), 1);
    }
    QCOMPARE(entries(), QStringList({"a.txt", "a.txt.ok", "c.txt", "c.txt.OK"}));

    OkMarker::MarkerBatch batch;
    batch.addCreate(folder + "/a.txt", 0);
    batch.addCreate(folder + "/b.txt", 0); // no such data file
    batch.addCreate(folder + "/c.txt", 0); // a folder at the marker's name
    batch.addCreate(folder + "/a.txt", 0); // listed twice: refreshes the first
    QCOMPARE(batch.size(), 4);
    // Nothing named yet; the old marker of a.txt stays until then, the new ones wait.
    QStringList named = entries();
    QCOMPARE(named.filter(".okmarker-").size(), 3);
    named.erase(std::remove_if(named.begin(), named.end(), [](const QString &name) { return name.startsWith("."); }),
                named.end());
    QCOMPARE(named, QStringList({"a.txt", "a.txt.ok", "c.txt", "c.txt.OK"}));

    const QVector<OkMarker::CreateResult> results = batch.commit();
    QCOMPARE(results.size(), 4);
    QCOMPARE(results.at(0).status, OkMarker::CreateStatus::Created);
    QCOMPARE(results.at(0).markerPath, folder + "/a.txt.OK");
    QCOMPARE(results.at(1).status, OkMarker::CreateStatus::DataFileMissing);
    QCOMPARE(results.at(2).status, OkMarker::CreateStatus::CreateFailed);
    QCOMPARE(results.at(2).reason, QStringLiteral("OK文件名处是一个同名文件夹"));
    QVERIFY(results.at(2).markerPath.isEmpty());
    QCOMPARE(results.at(3).status, OkMarker::CreateStatus::Created);
    QCOMPARE(results.at(3).markerPath, folder + "/a.txt.OK");
    QCOMPARE(entries(), QStringList({"a.txt", "a.txt.OK", "c.txt", "c.txt.OK"}));
    QCOMPARE(readFile(folder + "/a.txt.OK"), QByteArray("\r\n"));
    QCOMPARE(batch.size(), 0);
}

// The file operations of a commit, recorded as they are made: every marker of the
// batch synced (its temporary file, found by its descriptor) before the first of
// them is named, and each named from a temporary file that was synced.
void TestOkTools::batchSyncsEveryMarkerBeforeNamingAny()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    QStringList operations;
    OkMarker::MarkerBatch::FileOperations recording = OkMarker::MarkerBatch::FileOperations::system();
    const OkMarker::MarkerBatch::FileOperations real = recording;
    recording.sync = [&](int fd) {
        operations << "sync " + QFileInfo(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()).fileName();
        return real.sync(fd);
    };
    recording.rename = [&](const QByteArray &from, const QByteArray &to) {
        operations << "rename " + QFileInfo(QFile::decodeName(from)).fileName() + " " + QFileInfo(QFile::decodeName(to)).fileName();
        return real.rename(from, to);
    };
    OkMarker::MarkerBatch batch(recording);
    constexpr int count = 5;
    for (int i = 0; i < count; ++i) {
        writeFile(folder + QStringLiteral("/%1.txt").arg(i));
        batch.addCreate(folder + QStringLiteral("/%1.txt").arg(i), 0);
    }
    QVERIFY(operations.isEmpty());
    const QVector<OkMarker::CreateResult> results = batch.commit();
    for (const OkMarker::CreateResult &result : results)
        QCOMPARE(result.status, OkMarker::CreateStatus::Created);

    QCOMPARE(operations.size(), 2 * count);
    QStringList synced;
    QStringList named;
    for (int i = 0; i < count; ++i) {
        QVERIFY2(operations.at(i).startsWith("sync .okmarker-"), qPrintable(operations.join('\n')));
        synced << operations.at(i).mid(5);
        const QString rename = operations.at(count + i);
        QVERIFY2(rename.startsWith("rename "), qPrintable(operations.join('\n')));
        QCOMPARE(rename.section(' ', 2), QStringLiteral("%1.txt.OK").arg(i));
        named << rename.section(' ', 1, 1);
    }
    std::sort(synced.begin(), synced.end());
    std::sort(named.begin(), named.end());
    QCOMPARE(named, synced);
    for (int i = 0; i < count; ++i)
        QCOMPARE(readFile(folder + QStringLiteral("/%1.txt.OK").arg(i)), QByteArray("\r\n"));
}

void TestOkTools::deleteTakesOneSpellingAtATime()
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/a.txt");
    writeFile(data + ".ok", "\r\n");
    writeFile(data + ".OK", "\r\n");
    QCOMPARE(OkMarker::deleteMarker(data), OkMarker::DeleteStatus::Deleted);
    QCOMPARE(existingSuffixes(tmp.path()), QStringList{".OK"});
    QCOMPARE(OkMarker::deleteMarker(data), OkMarker::DeleteStatus::Deleted);
    QCOMPARE(OkMarker::deleteMarker(data), OkMarker::DeleteStatus::NotFound);
}

// On a file system that ignores letter case (vfat, a Windows share) the old
// marker "a.txt.ok" and the new "a.txt.OK" are one file: the refresh renames the
// new marker over it, and removing the old spelling afterwards would remove the
// new marker. The file system is played by the batch's file operations, which
// fold every name to lower case.
void TestOkTools::refreshWhereLetterCaseDoesNotCount()
{
    QTemporaryDir tmp;
    const QString data = dataWithMarkers(tmp, {QStringLiteral(".ok")}, "old marker");
    const auto fold = [](const QByteArray &path) {
        const int slash = path.lastIndexOf('/');
        return path.left(slash + 1) + path.mid(slash + 1).toLower();
    };
    OkMarker::MarkerBatch::FileOperations folding = OkMarker::MarkerBatch::FileOperations::system();
    const OkMarker::MarkerBatch::FileOperations real = folding;
    folding.rename = [&](const QByteArray &from, const QByteArray &to) { return real.rename(fold(from), fold(to)); };
    folding.status = [&](const QByteArray &path, struct stat *status) { return real.status(fold(path), status); };
    folding.remove = [&](const QByteArray &path) { return real.remove(fold(path)); };

    OkMarker::MarkerBatch batch(folding);
    batch.addCreate(data, 0);
    const QVector<OkMarker::CreateResult> results = batch.commit();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).status, OkMarker::CreateStatus::Created);
    QCOMPARE(results.at(0).markerPath, data + ".OK");
    // The one marker file holds the new content.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.txt", "a.txt.ok"}));
    QCOMPARE(readFile(data + ".ok"), QByteArray("\r\n"));
}

// A run killed before its batch was committed leaves the markers' temporary
// files; a later run that writes markers into a folder takes those of that folder
// away once they are surely dead, and leaves them while they may be another's.
void TestOkTools::killedRunLeavesNothingForTheNext_data()
{
    QTest::addColumn<bool>("othersMarkers");
    QTest::newRow("new markers") << false;
    // Root refreshes markers of another user: its new markers are that user's
    // from their making, and so is what a killed run leaves.
    QTest::newRow("another user's markers refreshed by root") << true;
}

void TestOkTools::killedRunLeavesNothingForTheNext()
{
    QFETCH(bool, othersMarkers);
    if (othersMarkers && ::geteuid() != 0)
        QSKIP("only root can give the markers to daemon here");
    QTemporaryDir tmp;
    const QString first = tmp.filePath("one");
    const QString second = tmp.filePath("two");
    QStringList data;
    for (const QString &folder : {first, second}) {
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 10; ++i) {
            data << folder + QStringLiteral("/%1.txt").arg(i);
            writeFile(data.constLast());
            if (othersMarkers) {
                writeFile(data.constLast() + ".OK", "\r\n");
                QVERIFY(::chown(QFile::encodeName(data.constLast() + ".OK").constData(), 1, 1) == 0);
            }
        }
    }
    QVERIFY(Leftovers::killedDuring([&]() {
        OkMarker::MarkerBatch batch;
        for (const QString &path : qAsConst(data))
            batch.addCreate(path, 0);
        ::raise(SIGKILL);
    }));
    QCOMPARE(Leftovers::in(first).size(), 10);
    QCOMPARE(Leftovers::in(second).size(), 10);
    if (othersMarkers) {
        for (const QString &name : Leftovers::in(first)) {
            struct stat left;
            QVERIFY(::stat(QFile::encodeName(first + "/" + name).constData(), &left) == 0);
            QCOMPARE(left.st_uid, uid_t(1));
        }
    }

    auto mark = [](const QString &path) {
        OkMarker::MarkerBatch batch;
        batch.addCreate(path, 0);
        return batch.commit().constFirst().status == OkMarker::CreateStatus::Created;
    };
    // Right after, they are not known to be dead: they stay.
    QVERIFY(mark(data.first()));
    QCOMPARE(Leftovers::in(first).size(), 10);
    // Unchanged for long and held by no run: a run into the first folder takes
    // those of the first folder away.
    Leftovers::age(first);
    Leftovers::age(second);
    QVERIFY(mark(data.first()));
    QCOMPARE(Leftovers::in(first), QStringList());
    QCOMPARE(Leftovers::in(second).size(), 10);
    QCOMPARE(QDir(first).entryList(QDir::Files | QDir::Hidden).size(), othersMarkers ? 20 : 11);
    QCOMPARE(readFile(data.first() + ".OK"), QByteArray("\r\n"));
}

void TestOkTools::refreshKeepsTheOldMarkersAccess_data()
{
    QTest::addColumn<QString>("old");      // the old marker's spelling
    QTest::addColumn<int>("suffixCase");   // of the new one
    QTest::addColumn<bool>("asNobody");    // the run is made by nobody, whom the list lets write
    QTest::addColumn<bool>("folderList");  // the folder gives new files a list of its own
    QTest::addColumn<bool>("listRefused"); // the file system refuses to set the list
    QTest::addColumn<QString>("note");
    QTest::newRow("refreshed by root") << ".OK" << 0 << false << false << false << "";
    QTest::newRow("refreshed by root, another spelling") << ".ok" << 0 << false << false << false << "";
    QTest::newRow("in a folder that gives lists") << ".OK" << 0 << false << true << false << "";
    // nobody may not give a file away: the marker takes its content in place.
    QTest::newRow("refreshed by another user it is shared with") << ".ok" << 1 << true << false << false << "";
    QTest::newRow("the list refused")
        << ".OK" << 0 << false << false << true
        << QStringLiteral("未能保留原文件的访问控制列表(磁盘读写错误),新文件的组用户和其他用户权限已收紧");
}

// A marker refreshed keeps the old one's owner, group, mode, access control list
// and attributes, as every file rewritten does; where the list cannot be given,
// no right is wider than it was, and the result says so.
void TestOkTools::refreshKeepsTheOldMarkersAccess()
{
    QFETCH(QString, old);
    QFETCH(int, suffixCase);
    QFETCH(bool, asNobody);
    QFETCH(bool, folderList);
    QFETCH(bool, listRefused);
    QFETCH(QString, note);
    if (::geteuid() != 0)
        QSKIP("only root can give the old marker to daemon here");
    QTemporaryDir tmp;
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
    const QString folder = tmp.path() + QStringLiteral("/shared");
    const QString data = folder + QStringLiteral("/a.txt");
    writeFile(data);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    if (folderList) {
        // Every new file of the folder: anyone may read and write it.
        const QByteArray defaults = FileAccess::list({{FileAccess::UserObj, 7}, {FileAccess::User, 7, 2},
                                                      {FileAccess::GroupObj, 7}, {FileAccess::Mask, 7},
                                                      {FileAccess::Other, 7}});
        if (const int error = FileAccess::set(folder, "system.posix_acl_default", defaults))
            QSKIP(qPrintable(QStringLiteral("no default lists here: ") + QString::fromLocal8Bit(strerror(error))));
    }
    const QString oldMarker = data + old;
    writeFile(oldMarker, "\r\n");
    const QByteArray m = QFile::encodeName(oldMarker);
    QVERIFY(::chown(m.constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    // A plain old marker, whatever its folder gave it.
    (void)::removexattr(m.constData(), FileAccess::kAccessList);
    QVERIFY(::chmod(m.constData(), 0640) == 0);
    if (!folderList) {
        const QString unsupported = FileAccess::give(oldMarker, FileAccess::nobodyMayWrite());
        if (!unsupported.isEmpty())
            QSKIP(qPrintable(unsupported));
    }
    const unsigned mode = FileAccess::mode(oldMarker);
    const quint64 inode = FileAccess::inodeOf(oldMarker);

    OkMarker::CreateResult result;
    if (asNobody) {
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *text) {
            const OkMarker::CreateResult inChild = OkMarker::createOrRefresh(data, suffixCase);
            *text = inChild.reason + QLatin1Char('|') + inChild.accessNote;
            return int(inChild.status);
        });
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        result.status = OkMarker::CreateStatus(child.code);
        result.reason = child.text.section(QLatin1Char('|'), 0, 0);
        result.accessNote = child.text.section(QLatin1Char('|'), 1);
    } else {
        FileWrites::Operations operations = FileWrites::operations();
        if (listRefused) {
            const auto real = operations.setAttribute;
            operations.setAttribute = [real](int fd, const QByteArray &name, const QByteArray &value) {
                if (name == FileAccess::kAccessList) {
                    errno = EIO;
                    return -1;
                }
                return real(fd, name, value);
            };
        }
        FileWrites::ScopedOperations scope(operations);
        result = OkMarker::createOrRefresh(data, suffixCase);
    }
    QCOMPARE(result.reason, QString());
    QCOMPARE(int(result.status), int(OkMarker::CreateStatus::Created));
    QCOMPARE(result.accessNote, note);
    const QString marker = OkMarker::newMarkerPath(data, suffixCase);
    QCOMPARE(readFile(marker), QByteArray("\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.txt", QFileInfo(marker).fileName()}));
    QCOMPARE(FileAccess::ownerOf(marker), QStringLiteral("1:1"));
    QCOMPARE(FileAccess::get(marker, "user.tag"), folderList ? QByteArray() : QByteArray("kept"));
    bool listed = false;
    const QByteArray list = FileAccess::get(marker, FileAccess::kAccessList, &listed);
    QCOMPARE(listed, !folderList && !listRefused);
    if (listed)
        QCOMPARE(list, FileAccess::nobodyMayWrite());
    // Narrowed where the list could not go: the group reads, as its entry said.
    QCOMPARE(FileAccess::mode(marker), listRefused ? 0640u : mode);
    if (asNobody)
        QCOMPARE(FileAccess::inodeOf(marker), inode);
}

void TestOkTools::summaries_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("succeeded");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("failedList");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("\r\n失败文件列表如下,请检查是否文件只读或者无权限修改\r\n");
    QTest::newRow("create, nothing checked") << true << 0 << 0 << QString()
                                             << QStringLiteral("创建或者刷新OK成功0个\r\n创建或者刷新OK失败0个");
    QTest::newRow("create, failures listed")
        << true << 12 << 2 << "/d/a%1.txt\r\n/d/b.txt\r\n"
        << QStringLiteral("创建或者刷新OK成功12个\r\n创建或者刷新OK失败2个") + head + "/d/a%1.txt\r\n/d/b.txt\r\n";
    QTest::newRow("delete, none") << false << 3 << 0 << QString()
                                  << QStringLiteral("删除OK文件成功3个\r\n删除OK文件失败0个");
    QTest::newRow("delete, failure") << false << 0 << 1 << "/d/a.txt\r\n"
                                     << QStringLiteral("删除OK文件成功0个\r\n删除OK文件失败1个") + head + "/d/a.txt\r\n";
}

void TestOkTools::summaries()
{
    QFETCH(bool, create);
    QFETCH(int, succeeded);
    QFETCH(int, failed);
    QFETCH(QString, failedList);
    QFETCH(QString, expected);
    QCOMPARE(create ? OkMarker::createSummary(succeeded, failed, failedList)
                    : OkMarker::deleteSummary(succeeded, failed, failedList),
             expected);
    QCOMPARE(OkMarker::loadedSummary(1234), QStringLiteral("加载文件1234个"));
}

QTEST_GUILESS_MAIN(TestOkTools)
#include "tst_oktools.moc"
