// Modification times: target of every mode, the setter checked by reading back,
// whole-second comparison, failures, summaries.
#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/childrun.h"
#include "tools/mtimetools.h"
#include "tools/oktools.h"

namespace
{
// Parses a local date-time, first with milliseconds ("2021-01-10 10:00:00.700") and then without
// them; text that matches neither format gives an invalid QDateTime.
QDateTime at(const char *text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (!time.isValid()) {
        time = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return time;
}

// Creates a one-byte file called name inside tmp and, when modified is valid, sets its
// modification time. It returns the path, or an empty string if opening, writing, flushing or
// setting the time fails; each caller checks this with QVERIFY.
QString makeFile(const QTemporaryDir &tmp, const QString &name, const QDateTime &modified)
{
    const QString path = tmp.path() + QLatin1Char('/') + name;
    QFile file(path);
    // The flush writes the buffered byte before the time is set. Without it, the write at close
    // would move the modification time past the value set below.
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1 || !file.flush()) {
        return QString();
    }
    // An invalid time leaves the file with the time its write gave it.
    if (modified.isValid() && !file.setFileTime(modified, QFileDevice::FileModificationTime)) {
        return QString();
    }
    return path;
}
} // namespace

// Data-driven checks of FileTimeTool. Slots that touch files each make their own QTemporaryDir, so
// no file or time carries over from one row to the next.
class TestMtimeTools : public QObject
{
    Q_OBJECT

private slots:
    void targetOfEveryMode_data();
    void targetOfEveryMode();
    void shiftedTimeIsWrittenInWholeSeconds_data();
    void shiftedTimeIsWrittenInWholeSeconds();
    void failuresAreNotSuccess();
    void linkGivesItsFileTheTime();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void summary_data();
    void summary();
};

// As the rows show, modes 0 and 1 give the start time and modes 2 to 7 shift the file's own time
// by +1 min, -1 min, +1 h, -1 h, +1 day and -1 day. Any other mode gives an invalid QDateTime.
void TestMtimeTools::targetOfEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("fileTime");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime start = at("2024-06-15 08:30:00");
    // Mode 0 ignores the file's time altogether: an old file time still yields the start.
    QTest::newRow("current") << 0 << at("2001-01-01 00:00:00") << start;
    // Mode 1 needs no file time: an invalid one still gives the start.
    QTest::newRow("custom without a file time") << 1 << QDateTime() << start;
    // The shift rows cross midnight, a month end, a year end and a leap day, so the arithmetic
    // carries into the date.
    QTest::newRow("+1 min over midnight") << 2 << at("2020-01-01 23:59:30") << at("2020-01-02 00:00:30");
    QTest::newRow("-1 min") << 3 << at("2020-01-01 00:00:30") << at("2019-12-31 23:59:30");
    QTest::newRow("+1 h") << 4 << at("2020-01-31 23:10:00") << at("2020-02-01 00:10:00");
    QTest::newRow("-1 h") << 5 << at("2020-01-01 00:10:00") << at("2019-12-31 23:10:00");
    QTest::newRow("+1 day into leap day") << 6 << at("2020-02-28 10:00:00") << at("2020-02-29 10:00:00");
    QTest::newRow("-1 day back to leap day") << 7 << at("2020-03-01 10:00:00") << at("2020-02-29 10:00:00");
    // A shift of an invalid file time gives an invalid target. It is not shifted from the start
    // instead.
    QTest::newRow("shift without a file time") << 2 << QDateTime() << QDateTime();
    QTest::newRow("unknown mode") << 8 << at("2020-03-01 10:00:00") << QDateTime();
}

void TestMtimeTools::targetOfEveryMode()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, fileTime);
    QFETCH(QDateTime, expected);
    // The start passed here is the same fixed time the data rows call start, so the expected
    // column can name it.
    QCOMPARE(FileTimeTool::targetTime(mode, at("2024-06-15 08:30:00"), fileTime), expected);
}

void TestMtimeTools::shiftedTimeIsWrittenInWholeSeconds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("before");
    QTest::addColumn<QString>("shown");

    // The shown column is formatTime's whole-second text. 10:00:00.700 plus one minute is written
    // as 10:01:00: the fraction is dropped, not rounded up to 10:01:01.
    QTest::newRow("+1 min, fraction dropped") << 2 << at("2021-01-10 10:00:00.700") << "2021-01-10 10:01:00";
    QTest::newRow("-1 h, fraction dropped") << 5 << at("2021-01-10 10:00:00.999") << "2021-01-10 09:00:00";
    QTest::newRow("-1 day") << 7 << at("2020-03-01 10:00:00") << "2020-02-29 10:00:00";
    // 23:59:59.500 plus a day becomes 23:59:59 of the next day. The half second is dropped and
    // nothing carries into the minute.
    QTest::newRow("+1 day") << 6 << at("2021-01-31 23:59:59.500") << "2021-02-01 23:59:59";
}

void TestMtimeTools::shiftedTimeIsWrittenInWholeSeconds()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, before);
    QFETCH(QString, shown);

    QTemporaryDir tmp;
    const QString path = makeFile(tmp, QStringLiteral("data.txt"), before);
    QVERIFY(!path.isEmpty());
    // Reading back the milliseconds shows that makeFile really stored the fraction, so the
    // dropping checked below is not vacuous.
    QCOMPARE(FileTimeTool::readModifiedTime(path), before);

    // The shift modes do not use the start, so an invalid start is passed.
    const QDateTime target = FileTimeTool::targetTime(mode, QDateTime(), FileTimeTool::readModifiedTime(path));
    const FileTimeTool::SetResult result = FileTimeTool::setFileTime(path, target);
    QVERIFY(result.ok);
    QCOMPARE(result.shownTime, shown);
    // The file is read again after the set, so the file itself is checked to hold whole seconds,
    // not just the reported text.
    QCOMPARE(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(path)), shown);
    QCOMPARE(FileTimeTool::readModifiedTime(path).time().msec(), 0);
}

void TestMtimeTools::failuresAreNotSuccess()
{
    QTemporaryDir tmp;
    const QString missing = tmp.path() + QStringLiteral("/missing.txt");
    // A missing file reads as an invalid time, and formatTime turns that into an empty string.
    QVERIFY(!FileTimeTool::readModifiedTime(missing).isValid());
    QCOMPARE(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(missing)), QString());
    QVERIFY(!FileTimeTool::setFileTime(missing, at("2020-01-01 00:00:00")).ok);
    // An empty path is refused like a missing file.
    QVERIFY(!FileTimeTool::setFileTime(QString(), at("2020-01-01 00:00:00")).ok);

    // A file that was deleted after its time was read: the shift has no target.
    const QString path = makeFile(tmp, QStringLiteral("a.txt"), at("2020-01-01 00:00:00"));
    QVERIFY(!path.isEmpty());
    // An invalid target fails and leaves the file's time unchanged, as the next line reads it
    // back.
    QVERIFY(!FileTimeTool::setFileTime(path, QDateTime()).ok);
    QCOMPARE(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(path)), QStringLiteral("2020-01-01 00:00:00"));

    // The re-read is fresh: a time set behind our back is seen.
    QFile file(path);
    // The file is opened ReadWrite so that its content stays. Its time is then changed outside
    // FileTimeTool, and the comparison shows readModifiedTime answers from the file itself, not
    // from an earlier read.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(at("2022-05-05 05:05:05"), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(path)), QStringLiteral("2022-05-05 05:05:05"));
}

// A time is no content: a listed link gives the file it leads to the new time
// (the file a receiving system looks at), and stays the link it was.
void TestMtimeTools::linkGivesItsFileTheTime()
{
    QTemporaryDir tmp;
    const QString path = makeFile(tmp, QStringLiteral("data.txt"), at("2020-01-01 00:00:00"));
    QVERIFY(!path.isEmpty());
    const QString link = tmp.path() + QStringLiteral("/link.txt");
    // On Unix, QFile::link makes a symbolic link from link to path.
    QVERIFY(QFile::link(path, link));
    const FileTimeTool::SetResult result = FileTimeTool::setFileTime(link, at("2021-02-03 04:05:06"));
    QVERIFY(result.ok);
    // After the set, the name is still a symbolic link; it was not replaced by a file.
    QVERIFY(QFileInfo(link).isSymLink());
    // The time is read through the real file's path: the file behind the link received the new
    // time.
    QCOMPARE(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(path)), QStringLiteral("2021-02-03 04:05:06"));
}

void TestMtimeTools::failuresSayWhy_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    // The situation column picks the setup. "missing" sets a file that was never made,
    // "other-user" runs the set in a child process as another user, and "readonly-mount" runs it
    // on a read-only mount of the folder.
    QTest::newRow("missing file") << "missing" << QStringLiteral("文件不存在");
    QTest::newRow("not the file's owner") << "other-user" << QStringLiteral("不是文件的所有者,无权限修改");
    QTest::newRow("read-only file system") << "readonly-mount" << QStringLiteral("文件系统只读");
}

void TestMtimeTools::failuresSayWhy()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    // The owner gets full access and others get read and search but no write. A child running as
    // another user can therefore reach the file without being its owner.
    QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QDateTime before = at("2020-01-01 00:00:00");
    // Only "missing" skips makeFile, so its path names a file that does not exist.
    const QString path = situation == "missing" ? tmp.path() + QStringLiteral("/gone.txt")
                                                : makeFile(tmp, QStringLiteral("a.txt"), before);
    QVERIFY(!path.isEmpty());
    // set returns 0 on success and 1 on failure and puts the reason into text. A child passes both
    // back as child.code and child.text.
    auto set = [&path](QString *text) {
        const FileTimeTool::SetResult result = FileTimeTool::setFileTime(path, at("2021-06-06 06:06:06"));
        *text = result.reason;
        return result.ok ? 0 : 1;
    };
    QString said;
    int code = -1;
    if (situation == "missing") {
        code = set(&said);
    } else {
        const ChildRun::Outcome child = ChildRun::run(situation == "readonly-mount" ? ChildRun::Setup::ReadOnlyMount
                                                                                   : ChildRun::Setup::AsOtherUser,
                                                      tmp.path(), set);
        // A setup this machine cannot provide skips the row instead of failing it.
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        code = child.code;
        said = child.text;
    }
    QCOMPARE(code, 1);
    QCOMPARE(said, reason);
    // A failed set in a child leaves the time makeFile gave the file.
    if (situation != "missing")
        QCOMPARE(FileTimeTool::readModifiedTime(path), before);
}

void TestMtimeTools::summary_data()
{
    QTest::addColumn<int>("succeeded");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("failedList");
    QTest::addColumn<QString>("expected");

    // Lines are joined by CR LF. With no failures, the list header is left out and the text has no
    // final break.
    QTest::newRow("all good") << 2 << 0 << QString() << QStringLiteral("更新时间戳成功文件2个\r\n更新时间戳失败文件0个");
    // failedList already ends each path with CR LF and is appended unchanged after the header
    // line.
    QTest::newRow("failures")
        << 1 << 2 << "/x/a.txt\r\n/x/b.txt\r\n"
        << QStringLiteral("更新时间戳成功文件1个\r\n更新时间戳失败文件2个\r\n"
                          "失败文件列表如下,请检查是否文件只读或者无权限修改\r\n/x/a.txt\r\n/x/b.txt\r\n");
}

void TestMtimeTools::summary()
{
    QFETCH(int, succeeded);
    QFETCH(int, failed);
    QFETCH(QString, failedList);
    QFETCH(QString, expected);
    QCOMPARE(FileTimeTool::runSummary(succeeded, failed, failedList), expected);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMtimeTools)
#include "tst_mtimetools.moc"
