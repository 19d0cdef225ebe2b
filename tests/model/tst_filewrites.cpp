// The parts of the write rule that every road shares: the access a replaced file
// passes on to the new one, and the clearing of the temporary files a killed run
// left behind.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "support/fileaccess.h"
#include "support/testfiles.h"

using FileAccess::Entry;

class TestFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void narrowedModeGivesNoMoreThanTheList();
    void narrowedModeOfLists_data();
    void narrowedModeOfLists();
    void accessOfTheReplacedFile_data();
    void accessOfTheReplacedFile();
    void leftoversCleared_data();
    void leftoversCleared();
    void leftoverOfAKilledWriterCleared();
};

namespace
{
// Who asks for a right: a user id and the groups the process is in.
struct Asker
{
    quint32 uid;
    QVector<quint32> groups;
};

const quint32 kOwner = 1000;
const quint32 kOwningGroup = 100;

// The right `want` (4, 2 or 1) as the kernel grants it by an access control list.
bool listGrants(const std::vector<Entry> &acl, const Asker &asker, unsigned want)
{
    unsigned mask = 7;
    for (const Entry &e : acl) {
        if (e.tag == FileAccess::Mask)
            mask = e.permissions;
    }
    auto entry = [&](quint16 tag) {
        for (const Entry &e : acl) {
            if (e.tag == tag)
                return e;
        }
        return Entry{0, 0};
    };
    if (asker.uid == kOwner)
        return entry(FileAccess::UserObj).permissions & want;
    for (const Entry &e : acl) {
        if (e.tag == FileAccess::User && e.id == asker.uid)
            return e.permissions & mask & want;
    }
    bool inAGroupEntry = false;
    for (const Entry &e : acl) {
        const bool matches = (e.tag == FileAccess::GroupObj && asker.groups.contains(kOwningGroup))
                             || (e.tag == FileAccess::Group && asker.groups.contains(e.id));
        if (!matches)
            continue;
        inAGroupEntry = true;
        if (e.permissions & mask & want)
            return true;
    }
    if (inAGroupEntry)
        return false;
    return entry(FileAccess::Other).permissions & want;
}

// The same by the permission bits alone.
bool bitsGrant(unsigned mode, const Asker &asker, unsigned want)
{
    if (asker.uid == kOwner)
        return (mode >> 6) & want;
    if (asker.groups.contains(kOwningGroup))
        return (mode >> 3) & want;
    return mode & want;
}

// The mode the kernel gives a file with this list: the owner's, the mask's (or
// the group's without one), the others'.
unsigned modeOfList(const std::vector<Entry> &acl)
{
    unsigned owner = 0, group = 0, mask = 8, other = 0;
    for (const Entry &e : acl) {
        if (e.tag == FileAccess::UserObj)
            owner = e.permissions;
        else if (e.tag == FileAccess::GroupObj)
            group = e.permissions;
        else if (e.tag == FileAccess::Mask)
            mask = e.permissions;
        else if (e.tag == FileAccess::Other)
            other = e.permissions;
    }
    return owner << 6 | (mask == 8 ? group : mask) << 3 | other;
}

void setAge(const QString &path, int seconds)
{
    const time_t then = ::time(nullptr) - seconds;
    struct utimbuf times{then, then};
    ::utime(QFile::encodeName(path).constData(), &times);
}
} // namespace

// Over many lists of named users and groups, everyone who may read, write or
// run the file by the narrowed bits may do so by the list: a list that cannot go
// with the file widens no right.
void TestFileWrites::narrowedModeGivesNoMoreThanTheList()
{
    QRandomGenerator random(4711);
    const QVector<quint32> ids{1, 2, 3};
    // Every user: the owner, each named one, one of no entry; with every set of groups.
    QVector<Asker> askers;
    for (const quint32 uid : {kOwner, quint32(1), quint32(2), quint32(3), quint32(500)}) {
        for (int groups = 0; groups < 16; ++groups) {
            Asker asker{uid, {}};
            if (groups & 1)
                asker.groups << kOwningGroup;
            for (int g = 0; g < 3; ++g) {
                if (groups & (2 << g))
                    asker.groups << ids.at(g);
            }
            askers << asker;
        }
    }
    for (int round = 0; round < 3000; ++round) {
        std::vector<Entry> acl{{FileAccess::UserObj, quint16(random.bounded(8))}};
        bool named = false;
        for (const quint32 id : ids) {
            if (random.bounded(2)) {
                acl.push_back({FileAccess::User, quint16(random.bounded(8)), id});
                named = true;
            }
        }
        acl.push_back({FileAccess::GroupObj, quint16(random.bounded(8))});
        for (const quint32 id : ids) {
            if (random.bounded(2)) {
                acl.push_back({FileAccess::Group, quint16(random.bounded(8)), id});
                named = true;
            }
        }
        if (named || random.bounded(2))
            acl.push_back({FileAccess::Mask, quint16(random.bounded(8))});
        acl.push_back({FileAccess::Other, quint16(random.bounded(8))});

        const unsigned mode = modeOfList(acl) | (random.bounded(2) ? 04000u : 0u);
        unsigned narrowed = 0;
        QVERIFY(ReplacedFile::accessNarrowed(FileAccess::list(acl), mode, &narrowed));
        // The owner and the special bits stay as they were.
        QCOMPARE(narrowed & 07700, mode & 07700);
        for (const Asker &asker : qAsConst(askers)) {
            for (const unsigned want : {4u, 2u, 1u}) {
                if (bitsGrant(narrowed, asker, want) && !listGrants(acl, asker, want))
                    QFAIL(qPrintable(QStringLiteral("round %1: uid %2 is given %3 by the bits %4 only")
                                         .arg(round)
                                         .arg(asker.uid)
                                         .arg(want)
                                         .arg(narrowed, 4, 8)));
            }
        }
    }
}

void TestFileWrites::narrowedModeOfLists_data()
{
    QTest::addColumn<QByteArray>("acl");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("narrowed"); // -1: no list
    QTest::newRow("a named user may write, the group read")
        << FileAccess::daemonMayWrite() << 0660 << 0640;
    // Without named entries the list says what the bits say.
    QTest::newRow("the three entries alone")
        << FileAccess::list({{FileAccess::UserObj, 6}, {FileAccess::GroupObj, 4}, {FileAccess::Other, 4}}) << 0644
        << 0644;
    QTest::newRow("a named group of no rights")
        << FileAccess::list({{FileAccess::UserObj, 7}, {FileAccess::GroupObj, 5}, {FileAccess::Group, 0, 7},
                             {FileAccess::Mask, 5}, {FileAccess::Other, 5}})
        << 0755 << 0700;
    QTest::newRow("no list: too short") << QByteArray("\x02\x00\x00", 3) << 0644 << -1;
    QTest::newRow("no list: another version")
        << FileAccess::list({{FileAccess::UserObj, 6}, {FileAccess::GroupObj, 4}, {FileAccess::Other, 4}})
               .replace(0, 1, "\x03")
        << 0644 << -1;
    QTest::newRow("no list: no entry of the others")
        << FileAccess::list({{FileAccess::UserObj, 6}, {FileAccess::GroupObj, 4}}) << 0640 << -1;
}

void TestFileWrites::narrowedModeOfLists()
{
    QFETCH(QByteArray, acl);
    QFETCH(int, mode);
    QFETCH(int, narrowed);
    unsigned got = 0;
    QCOMPARE(ReplacedFile::accessNarrowed(acl, unsigned(mode), &got), narrowed >= 0);
    if (narrowed >= 0)
        QCOMPARE(int(got), narrowed);
}

void TestFileWrites::accessOfTheReplacedFile_data()
{
    QTest::addColumn<QString>("old");     // "list": the old file has the list and user.tag; "plain": neither
    QTest::addColumn<bool>("inherits");   // the folder gives new files a list of its own
    QTest::addColumn<QString>("refused"); // the attribute a file system refuses to set
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("note");
    const QString eio = QStringLiteral("磁盘读写错误");
    QTest::newRow("list and attribute carried") << "list" << false << "" << 0660 << "";
    QTest::newRow("over a list the folder gave") << "list" << true << "" << 0660 << "";
    QTest::newRow("the list refused")
        << "list" << false << FileAccess::kAccessList << 0640
        << QStringLiteral("未能保留原文件的访问控制列表(%1),新文件的组用户和其他用户权限已收紧").arg(eio);
    // The folder's list would name a user the old file did not: it goes too.
    QTest::newRow("the list refused in a folder that gives lists")
        << "list" << true << FileAccess::kAccessList << 0640
        << QStringLiteral("未能保留原文件的访问控制列表(%1),新文件的组用户和其他用户权限已收紧").arg(eio);
    QTest::newRow("the attribute refused")
        << "list" << false << "user.tag" << 0660 << QStringLiteral("未能保留原文件的扩展属性user.tag(%1)").arg(eio);
    // The new file had a list from its folder that the old one never had: it goes.
    QTest::newRow("a plain file in a folder that gives lists") << "plain" << true << "" << 0600 << "";
}

// A new file takes the old one's list and attributes; one that cannot be given is
// said, and the new file gives no one more than the old one did.
void TestFileWrites::accessOfTheReplacedFile()
{
    QFETCH(QString, old);
    QFETCH(bool, inherits);
    QFETCH(QString, refused);
    QFETCH(int, mode);
    QFETCH(QString, note);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("d"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/a.txt");
    QVERIFY(TestFiles::write(target, "old"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    const QByteArray acl = FileAccess::daemonMayWrite();
    if (old == "list") {
        const QString unsupported = FileAccess::give(target, acl);
        if (!unsupported.isEmpty())
            QSKIP(qPrintable(unsupported));
    }
    if (inherits) {
        // New files of the folder: user:daemon:rwx, as any the folder makes.
        const QByteArray defaults = FileAccess::list({{FileAccess::UserObj, 7}, {FileAccess::User, 7, 1},
                                                      {FileAccess::GroupObj, 5}, {FileAccess::Mask, 7},
                                                      {FileAccess::Other, 5}});
        if (const int error = FileAccess::set(folder, "system.posix_acl_default", defaults))
            QSKIP(qPrintable(QStringLiteral("no default lists here: ") + QString::fromLocal8Bit(strerror(error))));
    }

    FileWrites::Operations operations = FileWrites::operations();
    const auto real = operations.setAttribute;
    operations.setAttribute = [&](int fd, const QByteArray &name, const QByteArray &value) {
        if (name == refused.toUtf8()) {
            errno = EIO;
            return -1;
        }
        return real(fd, name, value);
    };
    FileWrites::ScopedOperations scope(operations);
    FileWrites::NewFileAt file(target);
    QVERIFY(file.open());
    QVERIFY(file.write("new"));
    QVERIFY2(file.commit(), qPrintable(file.reason()));

    QCOMPARE(TestFiles::read(target), QByteArray("new"));
    QCOMPARE(file.accessNote(), note);
    QCOMPARE(int(FileAccess::mode(target)), mode);
    bool listed = false;
    const QByteArray kept = FileAccess::get(target, FileAccess::kAccessList, &listed);
    QCOMPARE(listed, old == "list" && refused != FileAccess::kAccessList);
    if (listed)
        QCOMPARE(kept, acl);
    bool tagged = false;
    FileAccess::get(target, "user.tag", &tagged);
    QCOMPARE(tagged, old == "list" && refused != "user.tag");
}

void TestFileWrites::leftoversCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // "file", "link", "folder", "second name"
    QTest::addColumn<int>("age");      // seconds since it last changed
    QTest::addColumn<bool>("locked");  // a live writer holds it
    QTest::addColumn<bool>("cleared");

    const int old = FileWrites::LeftoverAgeSeconds + 60;
    QTest::newRow("a dead file's") << ".tavrello-1a2b3c4d" << "file" << old << false << true;
    QTest::newRow("a dead marker's") << ".okmarker-f" << "file" << old << false << true;
    // Alive: its writer holds it, however long it has not changed (a workbook's
    // package waits, empty, while the rows are written).
    QTest::newRow("held by a writer") << ".tavrello-1a2b3c4d" << "file" << old << true << false;
    // Not known to be dead: unchanged for a short while only.
    QTest::newRow("changed a moment ago") << ".tavrello-1a2b3c4d" << "file" << 5 << false << false;
    QTest::newRow("just under the age") << ".okmarker-9" << "file" << FileWrites::LeftoverAgeSeconds - 30 << false
                                        << false;
    // Not ours.
    QTest::newRow("capital hex digits") << ".tavrello-1A2B" << "file" << old << false << false;
    QTest::newRow("nine hex digits") << ".tavrello-123456789" << "file" << old << false << false;
    QTest::newRow("more after the number") << ".tavrello-1a.xlsx" << "file" << old << false << false;
    QTest::newRow("another prefix") << ".tavrello-settings-1a" << "file" << old << false << false;
    QTest::newRow("a workbook's old hidden name") << ".x.xlsx.AbC123" << "file" << old << false << false;
    QTest::newRow("a link of such a name") << ".tavrello-2b" << "link" << old << false << false;
    QTest::newRow("a folder of such a name") << ".okmarker-3c" << "folder" << old << false << false;
    QTest::newRow("a file with a second name") << ".tavrello-4d" << "second name" << old << false << false;
}

void TestFileWrites::leftoversCleared()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, age);
    QFETCH(bool, locked);
    QFETCH(bool, cleared);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("d"));
    QVERIFY(QDir().mkpath(folder));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    QVERIFY(TestFiles::write(outside, "theirs"));
    QVERIFY(TestFiles::write(folder + QStringLiteral("/data.txt"), "data"));
    const QString path = folder + QLatin1Char('/') + name;
    if (kind == "file" || kind == "second name") {
        QVERIFY(TestFiles::write(path, "half a file"));
        if (kind == "second name")
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("kept")).constData())
                    == 0);
    } else if (kind == "link") {
        QVERIFY(QFile::link(outside, path));
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    setAge(path, age);
    setAge(outside, age);
    int holder = -1;
    if (locked) {
        holder = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }

    QCOMPARE(FileWrites::clearLeftoversIn(QFile::encodeName(folder)), cleared ? 1 : 0);
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !cleared);
    QCOMPARE(TestFiles::read(folder + QStringLiteral("/data.txt")), QByteArray("data"));
    QCOMPARE(TestFiles::read(outside), QByteArray("theirs"));
    QCOMPARE(FileWrites::isHeldTemporary(QFile::encodeName(path)), false);
}

// A temporary file made by the write rule is held by its writer from the start:
// another run leaves it, also when it has not changed for long; once the writer
// is gone it is a leftover.
void TestFileWrites::leftoverOfAKilledWriterCleared()
{
    QTemporaryDir dir;
    QByteArray temp;
    const int fd = FileWrites::createTemporaryIn(QFile::encodeName(dir.path()), FileWrites::TemporaryPrefix, &temp);
    QVERIFY(fd >= 0);
    const QString path = QFile::decodeName(temp);
    setAge(path, FileWrites::LeftoverAgeSeconds + 60);
    QVERIFY(FileWrites::isHeldTemporary(temp));
    QCOMPARE(FileWrites::clearLeftoversIn(QFile::encodeName(dir.path())), 0);
    // A copy of the descriptor keeps the lock when the first one is closed.
    const int lock = FileWrites::keepLockOf(fd);
    QVERIFY(lock >= 0);
    ::close(fd);
    QVERIFY(FileWrites::isHeldTemporary(temp));
    QCOMPARE(FileWrites::clearLeftoversIn(QFile::encodeName(dir.path())), 0);
    ::close(lock);
    QVERIFY(!FileWrites::isHeldTemporary(temp));
    QCOMPARE(FileWrites::clearLeftoversIn(QFile::encodeName(dir.path())), 1);
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
