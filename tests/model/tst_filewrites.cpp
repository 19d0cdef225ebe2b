// The parts of the write rule that every road shares: the access a replaced file
// passes on to the new one, and the clearing of the temporary files a killed run
// left behind.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "model/backupcopy.h"
#include "model/filechecksum.h"
#include "model/filewrites.h"
#include "model/inplacewrite.h"
#include "model/replacedfile.h"
#include "model/unfinishedwrite.h"
#include "support/childrun.h"
#include "support/fileaccess.h"
#include "support/leftovers.h"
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
    void listOfACopyForAnotherOwner_data();
    void listOfACopyForAnotherOwner();
    void writtenInPlaceWhereTheOwnerCannotBeGiven_data();
    void writtenInPlaceWhereTheOwnerCannotBeGiven();
    void killedWriteInPlaceIsFoundAndPutBack_data();
    void killedWriteInPlaceIsFoundAndPutBack();
    void unfinishedWriteOfAnotherUserFoundByAnyReader();
    void liveWriteInPlaceIsWaitedFor();
    void forgedMarkIsNotTaken_data();
    void forgedMarkIsNotTaken();
    void killedCopyLeavesNoCutBackup_data();
    void killedCopyLeavesNoCutBackup();
    void killedWriteOfAnotherUsersFileLeavesItsWritersLeftover();
    void inPlaceRefusesWhatIsNoLongerTheFile_data();
    void inPlaceRefusesWhatIsNoLongerTheFile();
    void newContentOfAReplacedFileOpenToNoOther_data();
    void newContentOfAReplacedFileOpenToNoOther();
    void asAnotherUser_data();
    void asAnotherUser();
    void folderCausesSaidOfTheFolder_data();
    void folderCausesSaidOfTheFolder();
    void copyCountsOnlyOnceItsNameIsOnTheDisk_data();
    void copyCountsOnlyOnceItsNameIsOnTheDisk();
    void newFileTakesTheAccessOfANewFile_data();
    void newFileTakesTheAccessOfANewFile();
    void failedRenameKeepsNoBackup();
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
    QTest::addColumn<int>("error");       // and why
    QTest::addColumn<bool>("listStays");  // a list cannot be taken off the new file either
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("note");
    const QString eio = QStringLiteral("磁盘读写错误");
    const QString narrowed = QStringLiteral("未能保留原文件的访问控制列表(%1),新文件的组用户和其他用户权限已收紧");
    QTest::newRow("list and attribute carried") << "list" << false << "" << EIO << false << 0660 << "";
    QTest::newRow("over a list the folder gave") << "list" << true << "" << EIO << false << 0660 << "";
    QTest::newRow("the list refused")
        << "list" << false << FileAccess::kAccessList << EIO << false << 0640 << narrowed.arg(eio);
    // The folder's list would name a user the old file did not: it goes too.
    QTest::newRow("the list refused in a folder that gives lists")
        << "list" << true << FileAccess::kAccessList << EIO << false << 0640 << narrowed.arg(eio);
    // Neither carried nor narrowed by the list: the folder's list, which names
    // daemon, stays; only the owner keeps a right.
    QTest::newRow("the list refused, the folder's list stays")
        << "list" << true << FileAccess::kAccessList << EIO << true << 0600
        << narrowed.arg(eio) + QStringLiteral(";未能去除新文件从所在文件夹继承的访问控制列表(%1),新文件的组用户权限已收紧").arg(eio);
    // A file system that keeps no lists says so in the program's words.
    QTest::newRow("a file system without lists")
        << "list" << false << FileAccess::kAccessList << int(EOPNOTSUPP) << false << 0640
        << narrowed.arg(QStringLiteral("文件系统不支持该操作"));
    QTest::newRow("the attribute refused") << "list" << false << "user.tag" << EIO << false << 0660
                                           << QStringLiteral("未能保留原文件的扩展属性user.tag(%1)").arg(eio);
    // The new file had a list from its folder that the old one never had: it goes.
    QTest::newRow("a plain file in a folder that gives lists") << "plain" << true << "" << EIO << false << 0600 << "";
}

// A new file takes the old one's list and attributes; one that cannot be given is
// said, and the new file gives no one more than the old one did.
void TestFileWrites::accessOfTheReplacedFile()
{
    QFETCH(QString, old);
    QFETCH(bool, inherits);
    QFETCH(QString, refused);
    QFETCH(int, error);
    QFETCH(bool, listStays);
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
            errno = error;
            return -1;
        }
        return real(fd, name, value);
    };
    if (listStays) {
        operations.removeAttribute = [](int, const QByteArray &) {
            errno = EIO;
            return -1;
        };
    }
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
    QCOMPARE(listed, (old == "list" && refused != FileAccess::kAccessList) || listStays);
    if (listed && !listStays)
        QCOMPARE(kept, acl);
    bool tagged = false;
    FileAccess::get(target, "user.tag", &tagged);
    QCOMPARE(tagged, old == "list" && refused != "user.tag");
}

void TestFileWrites::leftoversCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");    // "file", "link", "folder", "second name"
    QTest::addColumn<int>("age");         // seconds since it last changed
    QTest::addColumn<QString>("lock");    // what a live writer holds of it: "", "flock", "fcntl", "lockf", "ofd"
    QTest::addColumn<QString>("owner");   // "clearer": the user who clears; else "daemon" or "root"
    QTest::addColumn<QString>("clearer"); // "root", or "nobody" (a child of the test)
    QTest::addColumn<int>("mode");        // of the file
    QTest::addColumn<bool>("sticky");     // the folder lets each user remove only their own files
    QTest::addColumn<bool>("cleared");

    const int old = FileWrites::LeftoverAgeSeconds + 60;
    const QString me = QStringLiteral("clearer");
    auto row = [&](const char *title, const char *name, const char *kind, int age, const char *lock,
                   const QString &owner, const char *clearer, bool cleared, int mode = 0644, bool sticky = false) {
        QTest::newRow(title) << name << kind << age << lock << owner << clearer << mode << sticky << cleared;
    };
    row("a dead file's", ".tavrello-1a2b3c4d", "file", old, "", me, "root", true);
    row("a dead marker's", ".okmarker-f", "file", old, "", me, "root", true);
    // What a QSettings writing a temporary file leaves beside it.
    row("a settings writer's lock file", ".tavrello-1a.lock", "file", old, "", me, "root", true);
    row("a settings writer's save file", ".tavrello-1a.AbC123", "file", old, "", me, "root", true);
    // Alive: its writer holds it, however long it has not changed (a workbook's
    // package waits, empty, while the rows are written); by either kind of lock.
    row("held by a writer", ".tavrello-1a2b3c4d", "file", old, "flock", me, "root", false);
    row("held by a record lock", ".tavrello-1a2b", "file", old, "fcntl", me, "root", false);
    row("held by lockf", ".tavrello-1a2c", "file", old, "lockf", me, "root", false);
    row("held by an open file's lock", ".okmarker-7", "file", old, "ofd", me, "root", false);
    row("a settings writer's lock file, held", ".tavrello-1b.lock", "file", old, "flock", me, "root", false);
    // Not known to be dead: unchanged for a short while only.
    row("changed a moment ago", ".tavrello-1a2b3c4d", "file", 5, "", me, "root", false);
    row("just under the age", ".okmarker-9", "file", FileWrites::LeftoverAgeSeconds - 30, "", me, "root", false);
    // Not ours.
    row("capital hex digits", ".tavrello-1A2B", "file", old, "", me, "root", false);
    row("nine hex digits", ".tavrello-123456789", "file", old, "", me, "root", false);
    row("more after the number", ".tavrello-1a.xlsx", "file", old, "", me, "root", false);
    row("a lock file of another name", ".tavrello-1a.TXT.lock", "file", old, "", me, "root", false);
    // What the settings writer of an earlier version left.
    row("an earlier settings writer's file", ".tavrello-settings-1a", "file", old, "", me, "root", true);
    row("an earlier settings writer's lock file", ".tavrello-settings-1a.lock", "file", old, "", me, "root", true);
    row("another prefix", ".tavrello-other-1a", "file", old, "", me, "root", false);
    row("a workbook's old hidden name", ".x.xlsx.AbC123", "file", old, "", me, "root", false);
    row("a link of such a name", ".tavrello-2b", "link", old, "", me, "root", false);
    row("a folder of such a name", ".okmarker-3c", "folder", old, "", me, "root", false);
    row("a file with a second name", ".tavrello-4d", "second name", old, "", me, "root", false);
    // Whose it is does not count: a run of root over another user's file leaves
    // files of that user, and the next run clears them, root's or not.
    row("another user's", ".tavrello-5e", "file", old, "", "daemon", "root", true);
    row("a dead file's, cleared by nobody", ".tavrello-6f", "file", old, "", me, "nobody", true);
    row("root's, cleared by nobody", ".tavrello-7a", "file", old, "", "root", "nobody", true);
    row("daemon's, cleared by nobody", ".okmarker-8b", "file", old, "", "daemon", "nobody", true);
    row("held by a record lock, cleared by nobody", ".tavrello-9c", "file", old, "fcntl", me, "nobody", false);
    // One nobody may not open: the system's list of locks tells.
    row("daemon's, unreadable to nobody", ".tavrello-a1", "file", old, "", "daemon", "nobody", true, 0600);
    row("daemon's, unreadable to nobody, held", ".tavrello-a2", "file", old, "flock", "daemon", "nobody", false,
        0600);
    row("daemon's, unreadable to nobody, held by a record lock", ".tavrello-a3", "file", old, "fcntl", "daemon",
        "nobody", false, 0600);
    // Where the folder lets nobody remove only its own files.
    row("daemon's, in a folder with the sticky bit, cleared by nobody", ".tavrello-a4", "file", old, "", "daemon",
        "nobody", false, 0644, true);
}

void TestFileWrites::leftoversCleared()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, age);
    QFETCH(QString, lock);
    QFETCH(QString, owner);
    QFETCH(QString, clearer);
    QFETCH(int, mode);
    QFETCH(bool, sticky);
    QFETCH(bool, cleared);

    QTemporaryDir dir;
    const bool asNobody = clearer == "nobody";
    if ((asNobody || owner != "clearer") && ::geteuid() != 0)
        QSKIP("only root can give files to other users here");
    // Every user reaches the folder and may write in it.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("d"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), sticky ? 01777 : 0777) == 0);
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    QVERIFY(TestFiles::write(outside, "theirs"));
    QVERIFY(TestFiles::write(folder + QStringLiteral("/data.txt"), "data"));
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray p = QFile::encodeName(path);
    if (kind == "file" || kind == "second name") {
        QVERIFY(TestFiles::write(path, "half a file"));
        if (kind == "second name")
            QVERIFY(::link(p.constData(), QFile::encodeName(dir.filePath("kept")).constData()) == 0);
    } else if (kind == "link") {
        QVERIFY(QFile::link(outside, path));
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    const uid_t ownerId = owner == "daemon"                       ? FileAccess::kDaemon
                          : owner == "root" || clearer == "root" ? 0
                                                                  : FileAccess::kNobody;
    if (kind != "link")
        QVERIFY(::chown(p.constData(), ownerId, ownerId) == 0);
    if (kind == "file")
        QVERIFY(::chmod(p.constData(), mode_t(mode)) == 0);
    setAge(path, age);
    setAge(outside, age);
    // The writer: another process (a record lock of a process goes when it closes
    // any descriptor of the file, so the test itself cannot hold one).
    Leftovers::LockHolder holder;
    if (!lock.isEmpty())
        QVERIFY(holder.hold(p, lock));

    // Every road reads "leftover" alike: the generator's listing as the clearing.
    if (!asNobody) {
        const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folderFd >= 0);
        const bool leftover = FileWrites::isLeftover(folderFd, QFile::encodeName(name));
        ::close(folderFd);
        QCOMPARE(leftover, cleared);
    }
    int removed = -1;
    if (asNobody) {
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, folder, [&](QString *) {
            return FileWrites::clearLeftoversIn(QFile::encodeName(folder));
        });
        if (!child.ran)
            QSKIP("no child process could run as another user here");
        removed = child.code;
    } else {
        removed = FileWrites::clearLeftoversIn(QFile::encodeName(folder));
    }
    holder.release();
    QCOMPARE(removed, cleared ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !cleared);
    QCOMPARE(TestFiles::read(folder + QStringLiteral("/data.txt")), QByteArray("data"));
    QCOMPARE(TestFiles::read(outside), QByteArray("theirs"));
    QCOMPARE(FileWrites::isHeldTemporary(p), false);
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
    // Another process sees it held by either kind of lock it may look for: a
    // flock, and a record lock (a program that knows only fcntl or lockf).
    const pid_t prober = ::fork();
    QVERIFY(prober >= 0);
    if (prober == 0) {
        const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
        struct flock probe{};
        probe.l_type = F_RDLCK;
        probe.l_whence = SEEK_SET;
        const bool recordHeld = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        const bool flockHeld = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::_exit(recordHeld && flockHeld ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(::waitpid(prober, &status, 0), prober);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

void TestFileWrites::listOfACopyForAnotherOwner_data()
{
    using FileAccess::list;
    QTest::addColumn<QByteArray>("acl"); // of the old file (empty: none)
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("oldOwner");
    QTest::addColumn<bool>("groupKept");
    QTest::addColumn<QByteArray>("copy"); // the copy's list (empty: none)
    QTest::addColumn<int>("copyMode");
    const quint32 owner = 1;
    const quint32 group = 1;
    // The copy's owner: 65534.
    QTest::newRow("no list, another group")
        << QByteArray() << 0640 << 1 << false
        << list({{FileAccess::UserObj, 6}, {FileAccess::User, 6, owner}, {FileAccess::GroupObj, 0},
                 {FileAccess::Group, 4, group}, {FileAccess::Mask, 6}, {FileAccess::Other, 0}})
        << 0660;
    // Who is in the copy's group had the others' rights, or the group's.
    QTest::newRow("no list, others read") << QByteArray() << 0664 << 1 << false
                                          << list({{FileAccess::UserObj, 6}, {FileAccess::User, 6, owner},
                                                   {FileAccess::GroupObj, 4}, {FileAccess::Group, 6, group},
                                                   {FileAccess::Mask, 6}, {FileAccess::Other, 4}})
                                          << 0664;
    QTest::newRow("no list, the group kept")
        << QByteArray() << 0640 << 1 << true
        << list({{FileAccess::UserObj, 6}, {FileAccess::User, 6, owner}, {FileAccess::GroupObj, 4},
                 {FileAccess::Mask, 6}, {FileAccess::Other, 0}})
        << 0660;
    // The list's named entries give what they gave within the old mask; the
    // copy's owner needs no entry of its own.
    QTest::newRow("a list naming the copy's owner and a group")
        << list({{FileAccess::UserObj, 6}, {FileAccess::User, 7, 65534}, {FileAccess::GroupObj, 4},
                 {FileAccess::Group, 7, 50}, {FileAccess::Mask, 6}, {FileAccess::Other, 0}})
        << 0660 << 1 << false
        << list({{FileAccess::UserObj, 6}, {FileAccess::User, 6, owner}, {FileAccess::GroupObj, 0},
                 {FileAccess::Group, 4, group}, {FileAccess::Group, 6, 50}, {FileAccess::Mask, 6},
                 {FileAccess::Other, 0}})
        << 0660;
    // The old group had a named entry too: it keeps both.
    QTest::newRow("a list naming the old group")
        << list({{FileAccess::UserObj, 6}, {FileAccess::GroupObj, 4}, {FileAccess::Group, 2, group},
                 {FileAccess::Mask, 6}, {FileAccess::Other, 0}})
        << 0660 << 1 << false
        << list({{FileAccess::UserObj, 6}, {FileAccess::User, 6, owner}, {FileAccess::GroupObj, 0},
                 {FileAccess::Group, 6, group}, {FileAccess::Mask, 6}, {FileAccess::Other, 0}})
        << 0660;
    // A copy of one's own file in one's own group says what the bits say.
    QTest::newRow("one's own file") << QByteArray() << 0644 << 65534 << true << QByteArray() << 0644;
}

void TestFileWrites::listOfACopyForAnotherOwner()
{
    QFETCH(QByteArray, acl);
    QFETCH(int, mode);
    QFETCH(int, oldOwner);
    QFETCH(bool, groupKept);
    QFETCH(QByteArray, copy);
    QFETCH(int, copyMode);
    unsigned got = 0;
    QCOMPARE(ReplacedFile::listForAnotherOwner(acl, unsigned(mode), quint32(oldOwner), 1, groupKept, 65534, &got),
             copy);
    QCOMPARE(int(got), copyMode);
}

namespace
{
// The process may not give a file away, as any user but root: a file replaced is
// written in place.
FileWrites::Operations noOwnerGiven()
{
    FileWrites::Operations operations = FileWrites::operations();
    operations.changeOwner = [](int, uid_t, gid_t) {
        errno = EPERM;
        return -1;
    };
    return operations;
}

QString nameOfDescriptor(int fd)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()).fileName();
}
} // namespace

void TestFileWrites::writtenInPlaceWhereTheOwnerCannotBeGiven_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("keep");     // the old content kept for good (a save's backup)
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("step");      // NewFileAt::Step of a failure (None: done)
    QTest::addColumn<QString>("reason"); // %1: the copy left
    QTest::addColumn<QString>("after");  // "new", "old", "cut" (neither), "theirs"
    using Step = FileWrites::NewFileAt::Step;
    const QByteArray longer = QByteArray("new line\r\n").repeated(30000);
    const QString full = QStringLiteral("磁盘空间已满");
    QTest::newRow("longer content") << "" << false << longer << int(Step::None) << "" << "new";
    QTest::newRow("shorter content, cut to its length") << "" << false << QByteArray("new") << int(Step::None) << ""
                                                        << "new";
    QTest::newRow("an empty content") << "" << false << QByteArray() << int(Step::None) << "" << "new";
    QTest::newRow("the old content kept for good") << "" << true << longer << int(Step::None) << "" << "new";
    QTest::newRow("a full disk midway, undone")
        << "full" << false << longer << int(Step::Commit) << full << "old";
    QTest::newRow("a full disk midway, undone, with a backup")
        << "full" << true << longer << int(Step::Commit) << full << "old";
    QTest::newRow("a full disk midway, not undone")
        << "full, stays full" << false << longer << int(Step::Commit)
        << full + QStringLiteral(",原文件已被部分改写,改写前的完整内容保存在%1") << "cut";
    QTest::newRow("the file's sync fails, undone")
        << "sync" << false << longer << int(Step::Commit) << QStringLiteral("磁盘读写错误") << "old";
    // Every byte of the old content went back, but the disk confirms none: the
    // file is said to hold them, and the copy on the disk is named.
    QTest::newRow("the file's sync keeps failing")
        << "sync, keeps failing" << false << longer << int(Step::Commit)
        << QStringLiteral("磁盘读写错误,原文件已写回改写前的内容,但未能确认其已写入磁盘,改写前的完整内容另保存在%1")
        << "old, copy kept";
    // The file is not touched before its copy is on the disk.
    QTest::newRow("its copy cannot be made")
        << "copy" << false << longer << int(Step::Backup) << QStringLiteral("磁盘读写错误") << "old";
    QTest::newRow("every name of the copy taken")
        << "names" << false << longer << int(Step::Backup) << QStringLiteral("同一秒内的备份文件名均已被占用") << "old";
    // Another run writes the same file in place: its bytes are not mixed with these.
    QTest::newRow("another run writes it in place") << "locked" << false << longer << int(Step::Commit)
                                                    << QStringLiteral("文件正在被其他程序写入") << "old";
    // Another program put a file at the name meanwhile: it is not written into.
    QTest::newRow("replaced meanwhile") << "replaced" << false << longer << int(Step::Commit)
                                        << QStringLiteral("文件已被其他程序替换") << "theirs";
    // ... or while the new bytes went in: they are not at the name, so the save
    // is not done (the file written, still reached by its second name, gets its
    // old content back).
    QTest::newRow("replaced while written") << "replaced while written" << false << longer << int(Step::Commit)
                                            << QStringLiteral("文件已被其他程序替换") << "theirs";
}

// A file whose owner and group the new file cannot take is given the new bytes in
// place: the same file (its inode, its second name) holds exactly them, after
// its copy was on the disk; a failure midway writes the old bytes back, or leaves
// the copy and names it.
void TestFileWrites::writtenInPlaceWhereTheOwnerCannotBeGiven()
{
    QFETCH(QString, fault);
    QFETCH(bool, keep);
    QFETCH(QByteArray, content);
    QFETCH(int, step);
    QFETCH(QString, reason);
    QFETCH(QString, after);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    const QString second = dir.filePath(QStringLiteral("second"));
    const QByteArray old = QByteArray("old line\r\n").repeated(2000);
    QVERIFY(TestFiles::write(target, old));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    // Another user's (a process of its own gives its new file its owner).
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData()) == 0);
    const quint64 inode = FileAccess::inodeOf(target);
    const QString wanted = dir.filePath(QStringLiteral("a.txt.20240102153045.BAK"));
    if (fault == "names") {
        QVERIFY(TestFiles::write(wanted, "taken"));
        for (int n = 2; n <= BackupCopy::MaxPerSecond; ++n)
            QVERIFY(TestFiles::write(BackupCopy::candidate(wanted, n), "taken"));
    }

    FileWrites::Operations operations = noOwnerGiven();
    const auto realWrite = operations.writeAt;
    const auto realSync = operations.sync;
    int writes = 0;
    bool targetSyncFailed = false;
    operations.writeAt = [&](int fd, const char *data, size_t size, off_t offset) -> ssize_t {
        ++writes;
        if (fault.startsWith("full") && writes == 1)
            return realWrite(fd, data, qMin<size_t>(size, 4096), offset);
        if ((fault.startsWith("full") && writes == 2) || fault == "full, stays full") {
            errno = ENOSPC;
            return -1;
        }
        return realWrite(fd, data, size, offset);
    };
    operations.sync = [&](int fd) {
        const QString name = nameOfDescriptor(fd);
        // The copy is written under a temporary name and given its own once whole.
        const bool copy = name.endsWith(".BAK") || name.startsWith(FileWrites::TemporaryPrefix);
        if ((fault == "copy" && copy) || (fault == "sync" && name == "a.txt" && !targetSyncFailed)
            || (fault == "sync, keeps failing" && name == "a.txt")) {
            targetSyncFailed = true;
            errno = EIO;
            return -1;
        }
        if (fault == "replaced while written" && name == "a.txt") {
            const QString theirs = dir.filePath(QStringLiteral("theirs"));
            if (!TestFiles::write(theirs, "theirs")
                || ::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(target).constData()) != 0)
                return -1;
        }
        return realSync(fd);
    };
    FileWrites::ScopedOperations scope(operations);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    FileWrites::NewFileAt file(target);
    if (keep || fault == "names")
        file.keepReplacedAs(wanted);
    QVERIFY2(file.open(), qPrintable(file.reason()));
    QVERIFY(file.writesInPlace());
    QVERIFY(file.write(content));
    Leftovers::LockHolder otherRun;
    if (fault == "locked")
        QVERIFY(otherRun.hold(QFile::encodeName(target), QStringLiteral("ofd")));
    if (fault == "replaced") {
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("theirs")), "theirs"));
        QVERIFY(::rename(QFile::encodeName(dir.filePath(QStringLiteral("theirs"))).constData(),
                         QFile::encodeName(target).constData())
                == 0);
    }
    const bool committed = file.commit();
    QCOMPARE(committed, step == int(FileWrites::NewFileAt::Step::None));
    QCOMPARE(int(file.failedStep()), step);

    // The copy: kept for good where asked, left where it alone holds the old content.
    QStringList now = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QString copy;
    for (const QString &name : now) {
        if (!before.contains(name) && name.endsWith(QStringLiteral(".BAK")))
            copy = dir.filePath(name);
    }
    QCOMPARE(file.onlyCopyOfReplaced(), after == "cut" ? copy : QString());
    QCOMPARE(file.reason(), reason.contains("%1") ? reason.arg(copy) : reason);
    QCOMPARE(file.backupKept(), committed && keep ? copy : QString());
    QCOMPARE(!copy.isEmpty(), (committed && keep) || after == "cut" || after == "old, copy kept");
    if (!copy.isEmpty()) {
        QCOMPARE(TestFiles::read(copy), old);
        QVERIFY2(!FileWrites::isProgramTemporaryName(QFile::encodeName(QFileInfo(copy).fileName())),
                 qPrintable(copy));
    }
    if (after == "theirs") {
        QCOMPARE(TestFiles::read(target), QByteArray("theirs"));
        QCOMPARE(TestFiles::read(second), old);
        return;
    }
    QCOMPARE(FileAccess::inodeOf(target), inode);
    QCOMPARE(TestFiles::read(second), TestFiles::read(target));
    QCOMPARE(FileAccess::mode(target), 0640u);
    if (after == "new")
        QCOMPARE(TestFiles::read(target), content);
    else if (after.startsWith("old"))
        QCOMPARE(TestFiles::read(target), old);
    else
        QVERIFY(TestFiles::read(target) != old && TestFiles::read(target) != content);
}

namespace
{
// Writes `content` over another user's file (in place, as the owner cannot be
// given) in a child process killed at `moment`: "midway" (after the first bytes
// of the file were written over), "before the first byte" (its copy on the disk),
// "after the last byte" (the file cut to its length, before its sync). With
// `keep` the old content is kept as a save's backup (`wanted`), else as the
// export's copy that is to go. As `asNobody` the writer is another user than the
// test. True when the child was killed so.
bool writeInPlaceKilled(const QString &target, const QByteArray &content, const QString &moment, bool keep,
                        const QString &wanted, bool asNobody = false)
{
    return Leftovers::killedDuring([&]() {
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(FileAccess::kNobody) != 0
                         || ::setuid(FileAccess::kNobody) != 0))
            ::_exit(1);
        FileWrites::Operations operations = noOwnerGiven();
        const auto realWrite = operations.writeAt;
        const auto realSync = operations.sync;
        operations.writeAt = [=](int fd, const char *data, size_t size, off_t offset) -> ssize_t {
            if (moment == "before the first byte" || (moment == "midway" && offset > 0))
                ::raise(SIGKILL);
            return realWrite(fd, data, qMin<size_t>(size, 1000), offset);
        };
        operations.sync = [=](int fd) {
            if (moment == "after the last byte" && nameOfDescriptor(fd) == QFileInfo(target).fileName())
                ::raise(SIGKILL);
            return realSync(fd);
        };
        FileWrites::ScopedOperations scope(operations);
        FileWrites::NewFileAt file(target);
        if (keep)
            file.keepReplacedAs(wanted);
        if (file.open() && file.write(content))
            file.commit();
    });
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

void TestFileWrites::killedWriteInPlaceIsFoundAndPutBack_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("keep");   // a save's backup, else an export's copy
    QTest::addColumn<QString>("put"); // "old", "new", or "" (gone on with as it is)
    QTest::addColumn<bool>("asked");  // the file is found unfinished
    for (const bool keep : {true, false}) {
        const QString road = keep ? QStringLiteral(", a save") : QStringLiteral(", an export");
        auto row = [&](const QString &title) -> QTestData & { return QTest::newRow(qPrintable(title + road)); };
        row("killed midway, the old content put back") << "midway" << keep << "old" << true;
        row("killed midway, the new content put back") << "midway" << keep << "new" << true;
        row("killed midway, gone on with as it is") << "midway" << keep << "" << true;
        // The file holds one content whole: there is nothing to ask.
        row("killed before the first byte") << "before the first byte" << keep << "" << false;
        row("killed after the last byte") << "after the last byte" << keep << "" << false;
    }
}

// A write in place killed at a chosen moment: where the file may be mixed, it is
// found unfinished, naming the copy of the old content and the new content whole,
// and no clearing of leftovers takes them; either content goes back into the very
// file, and then nothing of the write is left but a save's backup. Gone on with as
// it is, the next write of the file takes the unfinished one's place (and the
// copy of the old content stays). Where the file holds one content whole, nothing
// is asked, and what the write left goes.
void TestFileWrites::killedWriteInPlaceIsFoundAndPutBack()
{
    QFETCH(QString, moment);
    QFETCH(bool, keep);
    QFETCH(QString, put);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    const QString second = dir.filePath(QStringLiteral("second"));
    const QByteArray old = QByteArray("old line\r\n").repeated(20000);
    const QByteArray content = QByteArray("new line\r\n").repeated(19000);
    QVERIFY(TestFiles::write(target, old));
    // Another user's (a process of its own gives its new file its owner).
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData()) == 0);
    const quint64 inode = FileAccess::inodeOf(target);
    const QString wanted = dir.filePath(QStringLiteral("a.txt.20240102153045.BAK"));
    QVERIFY(writeInPlaceKilled(target, content, moment, keep, wanted));
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("a.txt.*.BAK")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = dir.filePath(copies.constFirst());
    QCOMPARE(TestFiles::read(copy), old);
    if (keep)
        QCOMPARE(copy, wanted);

    // While the writer may be alive (a moment after it stopped), the file is said
    // to be written.
    QCOMPARE(int(UnfinishedWrite::find(target).state), int(UnfinishedWrite::State::Busy));
    Leftovers::age(dir.path());
    // The next write into the folder, by this user and by another, clears nothing
    // of an unfinished write.
    const QStringList left = filesIn(dir.path());
    QVERIFY(FileWrites::NewFileAt(dir.filePath(QStringLiteral("b.txt"))).open());
    if (::geteuid() == 0) {
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, dir.path(), [&](QString *) {
            return FileWrites::clearLeftoversIn(QFile::encodeName(dir.path()));
        });
        QVERIFY(child.ran);
        QCOMPARE(child.code, 0);
    }
    QCOMPARE(filesIn(dir.path()), left);

    const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
    if (!asked) {
        // The next look at the file finds it whole, and what the write left goes.
        QCOMPARE(int(found.state), int(UnfinishedWrite::State::Over));
        UnfinishedWrite::clearOver(found);
        QCOMPARE(TestFiles::read(target), moment == "after the last byte" ? content : old);
        QCOMPARE(filesIn(dir.path()), keep ? QStringList({"a.txt", copies.constFirst(), "second"})
                                           : QStringList({"a.txt", "second"}));
        return;
    }
    QCOMPARE(int(found.state), int(UnfinishedWrite::State::Unfinished));
    QCOMPARE(found.copyPath, copy);
    QVERIFY(!found.newContentPath.isEmpty());
    QCOMPARE(TestFiles::read(found.newContentPath), content);
    QVERIFY(FileWrites::isProgramTemporaryName(QFile::encodeName(QFileInfo(found.markPath).fileName())));
    const QByteArray mixed = TestFiles::read(target);
    QVERIFY(mixed != old && mixed != content);
    // A road that cannot ask does not write over it.
    FileWrites::NewFileAt refused(target);
    QVERIFY(!refused.open());
    QCOMPARE(refused.reason(), QStringLiteral("该文件上一次的写入没有完成,为免丢失内容,本次没有覆盖它,写入前的原内容保存在%1")
                                   .arg(copy));

    QStringList after{"a.txt", "second"};
    if (put.isEmpty()) {
        // (In place again: its own mark beside the one it takes the place of.)
        UnfinishedWrite::letSupersede(found);
        FileWrites::ScopedOperations inPlace(noOwnerGiven());
        FileWrites::NewFileAt next(target);
        next.keepReplacedAs(dir.filePath(QStringLiteral("a.txt.20240102153046.BAK")));
        QVERIFY2(next.open() && next.write("latest\r\n") && next.commit(), qPrintable(next.reason()));
        QCOMPARE(TestFiles::read(target), QByteArray("latest\r\n"));
        QCOMPARE(TestFiles::read(next.backupKept()), mixed);
        after << copies.constFirst() << QFileInfo(next.backupKept()).fileName();
    } else {
        QString reason;
        QVERIFY2(ReplacedFile::putBack(found, put == "new", &reason), qPrintable(reason));
        QCOMPARE(TestFiles::read(target), put == "new" ? content : old);
        if (keep)
            after << copies.constFirst();
    }
    after.sort();
    QCOMPARE(filesIn(dir.path()), after);
    QCOMPARE(FileAccess::inodeOf(target), inode);
    QCOMPARE(TestFiles::read(second), TestFiles::read(target));
    QCOMPARE(int(UnfinishedWrite::find(target).state), int(UnfinishedWrite::State::None));
}

// A write in place by a user who is not root, of a file of daemon's, killed
// midway: root, who reads the file, finds it unfinished and puts the new content
// back; the file stays daemon's, with its access.
void TestFileWrites::unfinishedWriteOfAnotherUserFoundByAnyReader()
{
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon and run a child as nobody here");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString target = dir.filePath(QStringLiteral("T.txt"));
    const QByteArray old = QByteArray("old line\r\n").repeated(20000);
    const QByteArray content = QByteArray("new line\r\n").repeated(21000);
    QVERIFY(TestFiles::write(target, old));
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
    QVERIFY(writeInPlaceKilled(target, content, QStringLiteral("midway"), false, QString(), true));
    Leftovers::age(dir.path());
    const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
    QCOMPARE(int(found.state), int(UnfinishedWrite::State::Unfinished));
    QCOMPARE(FileAccess::ownerOf(found.markPath), QStringLiteral("65534:65534"));
    QVERIFY(!found.newContentPath.isEmpty());
    QString reason;
    QVERIFY2(ReplacedFile::putBack(found, true, &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(target), content);
    QCOMPARE(FileAccess::ownerOf(target), QStringLiteral("1:1"));
    QCOMPARE(FileAccess::mode(target), 0666u);
    QCOMPARE(filesIn(dir.path()), QStringList{"T.txt"});
}

// A write in place that runs now (its mark held) is waited for: no second write of
// the file mixes its bytes in, and a reader is told the file is being written.
void TestFileWrites::liveWriteInPlaceIsWaitedFor()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(TestFiles::write(target, QByteArray("old line\r\n").repeated(2000)));
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    FileWrites::Operations operations = noOwnerGiven();
    const auto realWrite = operations.writeAt;
    QString seen;
    QString secondReason;
    operations.writeAt = [&](int fd, const char *data, size_t size, off_t offset) -> ssize_t {
        if (seen.isEmpty()) {
            const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
            seen = found.state == UnfinishedWrite::State::Busy ? QStringLiteral("busy") : QStringLiteral("not busy");
            FileWrites::NewFileAt second(target);
            secondReason = second.open() ? QStringLiteral("opened") : second.reason();
        }
        return realWrite(fd, data, size, offset);
    };
    FileWrites::ScopedOperations scope(operations);
    FileWrites::NewFileAt file(target);
    QVERIFY(file.open() && file.write("new\r\n") && file.commit());
    QCOMPARE(seen, QStringLiteral("busy"));
    QCOMPARE(secondReason, QStringLiteral("文件正在被写入或上一次写入刚刚中断,请稍后再试"));
    QCOMPARE(TestFiles::read(target), QByteArray("new\r\n"));
    QCOMPARE(filesIn(dir.path()), QStringList{"a.txt"});
}

void TestFileWrites::forgedMarkIsNotTaken_data()
{
    QTest::addColumn<QString>("forgery");
    QTest::addColumn<bool>("asked"); // the file is found unfinished
    // The same mark, made by nobody, who may write the file: it is one.
    QTest::newRow("a mark of a user who may write the file") << "" << true;
    // Anyone who may put a file in the folder could offer the file's readers a
    // content of their own, or have them remove files of their own.
    QTest::newRow("a mark of a user who may not write the file") << "may not write" << false;
    QTest::newRow("a copy of another user") << "copy of root" << true;
    QTest::newRow("a copy of another name") << "copy named otherwise" << false;
    QTest::newRow("a file outside the folder") << "outside" << false;
}

// A mark is taken for what it says only where its maker could have written the
// file, and it names only files of its folder of the names a write gives them,
// its maker's own: no other user's file is offered as a content, or removed.
void TestFileWrites::forgedMarkIsNotTaken()
{
    QFETCH(QString, forgery);
    QFETCH(bool, asked);
    if (::geteuid() != 0)
        QSKIP("only root can give the files to other users here");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("T.txt"));
    QVERIFY(TestFiles::write(target, "the team's file, half written"));
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), forgery == "may not write" ? 0644 : 0666) == 0);
    const QString precious = dir.filePath(QStringLiteral("precious.txt"));
    QVERIFY(TestFiles::write(precious, "root's own"));
    struct stat file;
    QVERIFY(::stat(QFile::encodeName(target).constData(), &file) == 0);

    UnfinishedWrite::Mark mark;
    mark.target = "T.txt";
    mark.device = quint64(file.st_dev);
    mark.inode = quint64(file.st_ino);
    mark.staging = ".tavrello-5a5a";
    const QByteArray offered("someone else's content");
    mark.newSize = offered.size();
    mark.newSum = FileChecksum::of(offered.constData(), offered.size()).value();
    mark.copy = forgery == "copy named otherwise" ? QByteArray("precious.txt")
                : forgery == "outside"           ? QByteArray("../precious.txt")
                                                 : QByteArray("T.txt.20240102153045.BAK");
    mark.copySize = forgery == "copy named otherwise" || forgery == "outside" ? 10 : offered.size();
    const QString markPath = dir.filePath(QFile::decodeName(UnfinishedWrite::markName("T.txt", 0)));
    QVERIFY(TestFiles::write(markPath, UnfinishedWrite::markBytes(mark)));
    QVERIFY(TestFiles::write(dir.filePath(".tavrello-5a5a"), offered));
    const QString copy = dir.filePath(QStringLiteral("T.txt.20240102153045.BAK"));
    QVERIFY(TestFiles::write(copy, offered));
    for (const QString &made : {markPath, dir.filePath(".tavrello-5a5a"), copy}) {
        const uid_t owner = made == copy && forgery == "copy of root" ? 0 : FileAccess::kNobody;
        QVERIFY(::chown(QFile::encodeName(made).constData(), owner, owner) == 0);
    }
    Leftovers::age(dir.path());

    const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
    QCOMPARE(found.state == UnfinishedWrite::State::Unfinished, asked);
    if (asked) {
        // Root's copy is not offered as the old content.
        QCOMPARE(found.copyPath, forgery == "copy of root" ? QString() : copy);
        QCOMPARE(found.newContentPath, dir.filePath(".tavrello-5a5a"));
    }
    // Said done: the clearing takes the mark, and a copy only where it is the
    // maker's own of the name a write gives it.
    mark.done = true;
    QVERIFY(TestFiles::write(markPath, UnfinishedWrite::markBytes(mark)));
    QVERIFY(::chown(QFile::encodeName(markPath).constData(), FileAccess::kNobody, FileAccess::kNobody) == 0);
    Leftovers::age(dir.path());
    FileWrites::clearLeftoversIn(QFile::encodeName(dir.path()));
    QCOMPARE(TestFiles::read(precious), QByteArray("root's own"));
    QCOMPARE(QFileInfo::exists(copy), forgery == "copy of root" || forgery == "copy named otherwise" || forgery == "outside");
    QCOMPARE(TestFiles::read(target), QByteArray("the team's file, half written"));
}

void TestFileWrites::killedCopyLeavesNoCutBackup_data()
{
    QTest::addColumn<QString>("road");
    // The copy a write in place makes first of another user's file.
    QTest::newRow("the copy before a write in place") << "in place";
    // A save's backup where the file system gives no second name.
    QTest::newRow("a backup copied for want of a second name") << "backup";
}

// A run killed while it copies the old content (here by the file-size limit,
// halfway through) leaves the file as it was and no file of a backup's name that
// holds only part of it, which a user would take for the whole; what it leaves
// the next write in that folder clears.
void TestFileWrites::killedCopyLeavesNoCutBackup()
{
    QFETCH(QString, road);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray old = QByteArray("old line\r\n").repeated(300000);
    QVERIFY(TestFiles::write(target, old));
    if (::geteuid() == 0 && road == "in place")
        QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FileWrites::Operations operations = road == "in place" ? noOwnerGiven() : FileWrites::operations();
        if (road == "backup") {
            operations.link = [](const QByteArray &, const QByteArray &) {
                errno = EPERM;
                return -1;
            };
        }
        FileWrites::ScopedOperations scope(operations);
        // A write past the limit ends the process, as a kill would.
        std::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit{rlim_t(old.size() / 2), rlim_t(old.size() / 2)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileWrites::NewFileAt file(target);
        file.keepReplacedAs(dir.filePath(QStringLiteral("a.txt.20240102153045.BAK")));
        if (file.open() && file.write("new\r\n"))
            file.commit();
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    QCOMPARE(TestFiles::read(target), old);
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.BAK*")}, QDir::Files | QDir::Hidden))
        QCOMPARE(TestFiles::read(dir.filePath(name)).size(), old.size());
    Leftovers::age(dir.path());
    FileWrites::NewFileAt next(dir.filePath(QStringLiteral("b.txt")));
    QVERIFY(next.open() && next.write("b") && next.commit());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.txt", "b.txt"}));
}

// A write killed while it writes the new content of another user's file, which
// the new file is to be given (root's run): what it leaves is its writer's own
// until the moment of its rename, so that the next write in that folder, by the
// same user, clears it (a file of another user it must leave alone).
void TestFileWrites::killedWriteOfAnotherUsersFileLeavesItsWritersLeftover()
{
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(TestFiles::write(target, "daemon's"));
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(Leftovers::killedDuring([&]() {
        FileWrites::NewFileAt file(target);
        if (file.open() && !file.writesInPlace() && file.write(QByteArray("new line\r\n").repeated(1000)))
            ::raise(SIGKILL);
    }));
    QCOMPARE(TestFiles::read(target), QByteArray("daemon's"));
    QCOMPARE(Leftovers::in(dir.path()).size(), 1);
    Leftovers::age(dir.path());
    FileWrites::NewFileAt next(dir.filePath(QStringLiteral("b.txt")));
    QVERIFY(next.open() && next.write("b") && next.commit());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.txt", "b.txt"}));
    // What the write gives the file when it is not killed: daemon's it stays.
    FileWrites::NewFileAt again(target);
    QVERIFY(again.open() && again.write("new") && again.commit());
    QCOMPARE(FileAccess::ownerOf(target), QStringLiteral("1:1"));
}

void TestFileWrites::inPlaceRefusesWhatIsNoLongerTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link") << "link";
    QTest::newRow("a pipe") << "pipe";
}

// What another program put at the name of a file to be written in place after it
// was seen there (a link, a pipe) is neither followed nor written: refused, the
// cause said in the user's words.
void TestFileWrites::inPlaceRefusesWhatIsNoLongerTheFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    QVERIFY(TestFiles::write(elsewhere, "elsewhere"));
    if (kind == "link")
        QVERIFY(QFile::link(elsewhere, target));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    ReplacedFile::InPlace file;
    QVERIFY(!file.open(target));
    QCOMPARE(file.reason(), QStringLiteral("文件已被其他程序替换"));
    QCOMPARE(TestFiles::read(elsewhere), QByteArray("elsewhere"));
}

void TestFileWrites::newContentOfAReplacedFileOpenToNoOther_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced by a rename") << false;
    QTest::newRow("written in place") << true;
}

// The new content of a file that stands at the name goes to a temporary file
// that no other user may open from its making: one who opened it before it was
// given the old file's access would read every byte written after, of a file he
// may not read.
void TestFileWrites::newContentOfAReplacedFileOpenToNoOther()
{
    QFETCH(bool, inPlace);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(TestFiles::write(target, "the owner's alone"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    // Another user's: the new file is given its owner, or it goes in place.
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    // The access of the new file at its first step after its making.
    FileWrites::Operations operations = FileWrites::operations();
    const auto real = operations.changeOwner;
    unsigned madeWith = 0;
    operations.changeOwner = [&](int fd, uid_t owner, gid_t group) {
        struct stat made;
        if (madeWith == 0 && ::fstat(fd, &made) == 0)
            madeWith = made.st_mode & 07777;
        if (inPlace) {
            errno = EPERM;
            return -1;
        }
        return real(fd, owner, group);
    };
    FileWrites::ScopedOperations scope(operations);
    const mode_t umask = ::umask(022);
    FileWrites::NewFileAt file(target);
    const bool opened = file.open();
    ::umask(umask);
    QVERIFY2(opened, qPrintable(file.reason()));
    QCOMPARE(file.writesInPlace(), inPlace);
    QCOMPARE(madeWith, 0600u);
    QVERIFY(file.write("new") && file.commit());
    QCOMPARE(FileAccess::mode(target), 0600u);
    QCOMPARE(TestFiles::read(target), QByteArray("new"));
}

void TestFileWrites::asAnotherUser_data()
{
    QTest::addColumn<QString>("owner");  // of the file: "daemon", "nobody", "nobody:daemon"
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shared");    // daemon's list lets nobody write
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("said");   // "" written
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("daemon's, shared by a list") << "daemon" << 0640 << true << 0777 << "" << true;
    QTest::newRow("daemon's, written by all") << "daemon" << 0666 << false << 0777 << "" << true;
    // nobody is no member of daemon's group: it stays the file's group.
    QTest::newRow("nobody's, in daemon's group") << "nobody:daemon" << 0660 << false << 0777 << "" << true;
    QTest::newRow("daemon's, in a folder with the sticky bit") << "daemon" << 0666 << false << 01777 << "" << true;
    // Neither way is open: refused, as it was.
    QTest::newRow("daemon's, read-only to nobody") << "daemon" << 0644 << false << 0777
                                                   << QStringLiteral("无权限修改") << false;
    // One's own file is replaced as ever.
    QTest::newRow("nobody's own") << "nobody" << 0640 << false << 0777 << "" << false;
}

// As a user who is not root (a child of the test as nobody): a file a new file
// may take the place of keeps its owner and group whatever the way.
void TestFileWrites::asAnotherUser()
{
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(bool, shared);
    QFETCH(int, folderMode);
    QFETCH(QString, said);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("only root can give the files to daemon here");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("team"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    const QString target = folder + QStringLiteral("/T.txt");
    const QByteArray old("the team's file\r\n");
    QVERIFY(TestFiles::write(target, old));
    const QByteArray t = QFile::encodeName(target);
    const uid_t uid = owner == "daemon" ? FileAccess::kDaemon : FileAccess::kNobody;
    const gid_t gid = owner == "nobody" ? FileAccess::kNobody : FileAccess::kDaemon;
    QVERIFY(::chown(t.constData(), uid, gid) == 0);
    QVERIFY(::chmod(t.constData(), mode_t(mode)) == 0);
    if (shared) {
        const QString unsupported = FileAccess::give(target, FileAccess::nobodyMayWrite());
        if (!unsupported.isEmpty())
            QSKIP(qPrintable(unsupported));
    }
    const quint64 inode = FileAccess::inodeOf(target);
    const unsigned modeBefore = FileAccess::mode(target);

    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, folder, [&](QString *text) {
        FileWrites::NewFileAt file(target);
        const bool done = file.open() && file.write("new content\r\n") && file.commit();
        *text = done ? QString() : file.reason();
        return file.writesInPlace() ? 1 : 0;
    });
    if (!child.ran)
        QSKIP("no child process could run as another user here");
    QCOMPARE(child.text, said);
    QCOMPARE(TestFiles::read(target), said.isEmpty() ? QByteArray("new content\r\n") : old);
    QCOMPARE(FileAccess::ownerOf(target), QStringLiteral("%1:%2").arg(uid).arg(gid));
    QCOMPARE(FileAccess::mode(target), modeBefore);
    QCOMPARE(child.code == 1, inPlace);
    QCOMPARE(FileAccess::inodeOf(target) == inode, inPlace || !said.isEmpty());
    if (shared)
        QCOMPARE(FileAccess::get(target, FileAccess::kAccessList), FileAccess::nobodyMayWrite());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"T.txt"});
}

void TestFileWrites::folderCausesSaidOfTheFolder_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason"); // %1: the folder
    QTest::newRow("no permission") << EACCES << QStringLiteral("无权限在所在文件夹%1中创建文件");
    // An immutable folder, or one a security module guards.
    QTest::newRow("not permitted") << EPERM << QStringLiteral("无权限在所在文件夹%1中创建文件");
    QTest::newRow("any other cause: the one list") << ENOSPC << QStringLiteral("磁盘空间已满");
}

// A new file that cannot be made in its folder for want of a right names the
// folder, whichever error number the system gives; a folder made immutable
// (EPERM, even for root) refuses a new file so.
void TestFileWrites::folderCausesSaidOfTheFolder()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(FileWrites::folderFailureReason(QStringLiteral("/data/team"), error),
             reason.contains("%1") ? reason.arg("/data/team") : reason);
    if (error != EPERM)
        return;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sealed"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/a.txt");
    QVERIFY(TestFiles::write(target, "old"));
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        QSKIP("no folder can be made immutable here");
    }
    FileWrites::NewFileAt file(target);
    const bool opened = file.open();
    flags &= ~FS_IMMUTABLE_FL;
    QCOMPARE(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    QVERIFY(!opened);
    QCOMPARE(file.reason(), reason.arg(folder));
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
}

void TestFileWrites::copyCountsOnlyOnceItsNameIsOnTheDisk_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("syncFails"); // the sync of the whole file system
    QTest::addColumn<QString>("said");   // "" written
    QTest::newRow("a folder nobody may read") << 0777 << false << "";
    // A drop folder: nobody may add files to it, and not open it to sync it.
    QTest::newRow("a folder nobody may only write, its file system synced") << 0333 << false << "";
    QTest::newRow("a folder nobody may only write, its file system not synced")
        << 0333 << true << QStringLiteral("磁盘读写错误");
}

// The copy of the old content a write in place makes first counts only once its
// name is on the disk: where its folder cannot be opened to be synced, the whole
// file system is, and where that fails, the file is not written.
void TestFileWrites::copyCountsOnlyOnceItsNameIsOnTheDisk()
{
    QFETCH(int, folderMode);
    QFETCH(bool, syncFails);
    QFETCH(QString, said);
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/T.txt");
    const QByteArray old = QByteArray("old line\r\n").repeated(100);
    QVERIFY(TestFiles::write(target, old));
    QVERIFY(::chown(QFile::encodeName(target).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);

    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, folder, [&](QString *text) {
        FileWrites::Operations operations = FileWrites::operations();
        int wholeSyncs = 0;
        operations.syncFileSystem = [&](int fd) {
            ++wholeSyncs;
            if (syncFails) {
                errno = EIO;
                return -1;
            }
            return ::syncfs(fd);
        };
        FileWrites::ScopedOperations scope(operations);
        FileWrites::NewFileAt file(target);
        const bool done = file.open() && file.write("new\r\n") && file.commit();
        *text = done ? QString() : file.reason();
        return wholeSyncs;
    });
    if (!child.ran)
        QSKIP("no child process could run as another user here");
    QCOMPARE(child.text, said);
    QCOMPARE(child.code, folderMode == 0333 ? 1 : 0);
    QCOMPARE(TestFiles::read(target), said.isEmpty() ? QByteArray("new\r\n") : old);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(filesIn(folder), QStringList{"T.txt"});
}

void TestFileWrites::newFileTakesTheAccessOfANewFile_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("the usual mask") << 022 << 0644;
    QTest::newRow("a team's mask") << 002 << 0664;
    QTest::newRow("a private mask") << 077 << 0600;
}

// A file written where none stood (an export, a report) gets the access every new
// file of the process gets: readable to the group and the others as the mask
// allows, not its writer's alone as the temporary file of a replaced one is.
void TestFileWrites::newFileTakesTheAccessOfANewFile()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    const mode_t saved = ::umask(mode_t(umask));
    FileWrites::NewFileAt file(target);
    const bool done = file.open() && file.write("a,b\r\n") && file.commit();
    ::umask(saved);
    QVERIFY2(done, qPrintable(file.reason()));
    QCOMPARE(FileAccess::mode(target), unsigned(mode));
}

// The backup of a file whose new content could not take its name (the rename
// failed) goes again: the file is as it was, with nothing of a backup's name
// beside it.
void TestFileWrites::failedRenameKeepsNoBackup()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(TestFiles::write(target, "old"));
    FileWrites::Operations operations = FileWrites::operations();
    operations.rename = [](const QByteArray &, const QByteArray &) {
        errno = EIO;
        return -1;
    };
    FileWrites::ScopedOperations scope(operations);
    FileWrites::NewFileAt file(target);
    file.keepReplacedAs(dir.filePath(QStringLiteral("a.txt.20240102153045.BAK")));
    QVERIFY(file.open() && file.write("new"));
    QVERIFY(!file.commit());
    QCOMPARE(int(file.failedStep()), int(FileWrites::NewFileAt::Step::Commit));
    QCOMPARE(file.reason(), QStringLiteral("磁盘读写错误"));
    QCOMPARE(file.backupKept(), QString());
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    QCOMPARE(filesIn(dir.path()), QStringList{"a.txt"});
}

QTEST_GUILESS_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
