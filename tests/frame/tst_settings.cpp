/*
 * Drives SettingsFile and StartupArgs without a window, each test in its own QTemporaryDir so no
 * file carries over between tests. The valueRules rows feed single key/value pairs through
 * applyValue and read back the member that key sets. The file tests check the three readOrCreate
 * outcomes, that a rewrite keeps unknown groups, links and permissions, that a failed write leaves
 * the old file and no temporary, and that leftovers of a killed write are cleared by the next
 * write. The tail checks the page-size and font-size tables and how the pending file is picked
 * from the command line.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <utime.h>

#include "support/fulldisk.h"
#include "support/leftovers.h"

#include "frame/appsettings.h"
#include "frame/startupargs.h"

// Reading and writing Setting.ini, the page-size table and the command-line file,
// without a window.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void valueRules_data();
    void valueRules();
    void missingFileIsWrittenWithDefaults();
    void missingFolderIsNotCreated();
    void existingFileIsRead();
    void writeRoundTrip();
    void rewriteKeepsOtherKeysAndLinks();
    void failedWriteKeepsTheFile();
    void killedWriteLeavesNothingForTheNext_data();
    void killedWriteLeavesNothingForTheNext();
    void pageSizeTable_data();
    void pageSizeTable();
    void fontSizeStyle_data();
    void fontSizeStyle();
    void pendingFile_data();
    void pendingFile();

private:
    // Maps an ini key to the AppSettings member that applyValue sets for it, with the bool turned
    // into 0 or 1 so every row compares as an int. An unknown key gives -100, which matches no
    // expected value, so a misspelled key in the data fails its row instead of passing by chance.
    static int field(const AppSettings &s, const QString &key)
    {
        if (key == QLatin1String("compresslevel"))
            return s.compressLevel;
        if (key == QLatin1String("defaultviewmode"))
            return s.defaultViewMode;
        if (key == QLatin1String("defaultnewfilemode"))
            return s.defaultNewFileMode;
        if (key == QLatin1String("defaultpagesizetype"))
            return s.defaultPageSizeType;
        if (key == QLatin1String("enablefieldcheck"))
            return s.enableFieldCheck ? 1 : 0;
        if (key == QLatin1String("standfontsize"))
            return s.standFontSize;
        return -100;
    }
};

void TestSettings::valueRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");

    // compresslevel is clamped into -1..9 even when the text is past 64 bits, while text that is
    // not a whole integer ("abc", "1.5", a lone "-") falls back to 0.
    QTest::newRow("compress 12 clamps to 9") << "compresslevel" << "12" << 9;
    QTest::newRow("compress -5 clamps to -1") << "compresslevel" << "-5" << -1;
    QTest::newRow("compress abc gives 0") << "compresslevel" << "abc" << 0;
    QTest::newRow("compress 3 kept") << "compresslevel" << "3" << 3;
    QTest::newRow("compress -1 kept") << "compresslevel" << "-1" << -1;
    QTest::newRow("compress huge clamps to 9") << "compresslevel" << "99999999999" << 9;
    QTest::newRow("compress 1.5 gives 0") << "compresslevel" << "1.5" << 0;
    QTest::newRow("compress beyond 64 bits clamps to 9") << "compresslevel" << "123456789012345678901234" << 9;
    QTest::newRow("compress beyond 64 bits below clamps to -1") << "compresslevel" << "-123456789012345678901234"
                                                                << -1;
    QTest::newRow("compress sign alone gives 0") << "compresslevel" << "-" << 0;
    // The other keys take only an exact value in their range; anything else, including " 1", "01",
    // "true" or an empty string, gives 0.
    QTest::newRow("view 1") << "defaultviewmode" << "1" << 1;
    QTest::newRow("view 2 gives 0") << "defaultviewmode" << "2" << 0;
    QTest::newRow("view ' 1' gives 0") << "defaultviewmode" << " 1" << 0;
    QTest::newRow("newfile 2") << "defaultnewfilemode" << "2" << 2;
    QTest::newRow("newfile 3 gives 0") << "defaultnewfilemode" << "3" << 0;
    QTest::newRow("pagesize 4") << "defaultpagesizetype" << "4" << 4;
    QTest::newRow("pagesize 7 gives 0") << "defaultpagesizetype" << "7" << 0;
    QTest::newRow("pagesize 01 gives 0") << "defaultpagesizetype" << "01" << 0;
    QTest::newRow("fieldcheck 1") << "enablefieldcheck" << "1" << 1;
    QTest::newRow("fieldcheck true is off") << "enablefieldcheck" << "true" << 0;
    QTest::newRow("fieldcheck empty is off") << "enablefieldcheck" << "" << 0;
    QTest::newRow("fontsize 2") << "standfontsize" << "2" << 2;
    QTest::newRow("fontsize 3 gives 0") << "standfontsize" << "3" << 0;
}

void TestSettings::valueRules()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, expected);
    AppSettings s;
    // Start from values that differ from every expected outcome's fallback.
    s.compressLevel = 7;
    s.defaultViewMode = 1;
    s.defaultNewFileMode = 1;
    s.defaultPageSizeType = 3;
    s.standFontSize = 1;
    // The last argument is the list of fonts a stored font name must be in (see
    // existingFileIsRead); none of these keys is a font, so it is left empty.
    SettingsFile::applyValue(s, key, value, {});
    QCOMPARE(field(s, key), expected);
}

// A missing file is created with all eight keys of group "setting": enablefieldcheck is written as
// 1, the numbers as 0 and the fonts as empty text.
void TestSettings::missingFileIsWrittenWithDefaults()
{
    QTemporaryDir dir;
    const QString path = SettingsFile::settingsFilePath(dir.path());
    AppSettings s;
    QCOMPARE(SettingsFile::readOrCreate(path, s, {}), SettingsFile::ReadResult::CreatedWithDefaults);
    QVERIFY(QFile::exists(path));

    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QStringLiteral("setting"));
    QStringList keys = ini.childKeys();
    keys.sort();
    QCOMPARE(keys, QStringList({"compresslevel", "defaultnewfilemode", "defaultpagesizetype", "defaultviewmode",
                                "enablefieldcheck", "firstrarecharactersfont", "firstuifont", "standfontsize"}));
    QCOMPARE(ini.value("compresslevel").toString(), QString("0"));
    QCOMPARE(ini.value("defaultpagesizetype").toString(), QString("0"));
    QCOMPARE(ini.value("enablefieldcheck").toString(), QString("1"));
    QCOMPARE(ini.value("standfontsize").toString(), QString("0"));
    QCOMPARE(ini.value("firstuifont").toString(), QString());

    // Read back, the written file gives the same start values.
    AppSettings again;
    // Set to false first, so the true read back can only come from the file just written.
    again.enableFieldCheck = false;
    QCOMPARE(SettingsFile::readOrCreate(path, again, {}), SettingsFile::ReadResult::Read);
    QCOMPARE(again.enableFieldCheck, true);
    QCOMPARE(again.compressLevel, 0);
}

// readOrCreate must not make the missing folder: it answers NotWritable and leaves the defaults in
// place, and a later write fails without creating the folder either.
void TestSettings::missingFolderIsNotCreated()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config"));
    AppSettings s;
    QCOMPARE(SettingsFile::readOrCreate(SettingsFile::settingsFilePath(folder), s, {}),
             SettingsFile::ReadResult::NotWritable);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(s.enableFieldCheck, true);
    QVERIFY(!SettingsFile::write(SettingsFile::settingsFilePath(folder), s));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSettings::existingFileIsRead()
{
    QTemporaryDir dir;
    const QString path = SettingsFile::settingsFilePath(dir.path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written with CRLF ends, a key of another group and an unknown key. compresslevel=12 is read
    // as 9, and "Missing Font" is read as empty because only "Installed Sans" is in the font list.
    file.write("[setting]\r\ncompresslevel=12\r\ndefaultpagesizetype=2\r\nenablefieldcheck=0\r\n"
               "firstuifont=Installed Sans\r\nfirstrarecharactersfont=Missing Font\r\nunknownkey=5\r\n"
               "[other]\r\ndefaultviewmode=1\r\n");
    file.close();

    AppSettings s;
    QCOMPARE(SettingsFile::readOrCreate(path, s, {QStringLiteral("Installed Sans")}), SettingsFile::ReadResult::Read);
    QCOMPARE(s.compressLevel, 9);
    QCOMPARE(s.defaultPageSizeType, 2);
    QCOMPARE(s.enableFieldCheck, false);
    QCOMPARE(s.firstUIFont, QString("Installed Sans"));
    QCOMPARE(s.firstRareCharactersFont, QString());
    // Only group "setting" counts.
    QCOMPARE(s.defaultViewMode, 0);
    // Reading never rewrites the file.
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QVERIFY(check.readAll().contains("unknownkey=5"));
}

void TestSettings::writeRoundTrip()
{
    QTemporaryDir dir;
    const QString path = SettingsFile::settingsFilePath(dir.path());
    AppSettings s;
    s.compressLevel = -1;
    s.defaultViewMode = 1;
    s.defaultNewFileMode = 2;
    s.defaultPageSizeType = 4;
    s.enableFieldCheck = false;
    s.standFontSize = 2;
    // A non-ASCII font name checks that the file is written and read as UTF-8; the same name is in
    // the font list at the read, so it is kept.
    s.firstUIFont = QStringLiteral("文泉驿正黑");
    QVERIFY(SettingsFile::write(path, s));

    AppSettings back;
    SettingsFile::readOrCreate(path, back, {QStringLiteral("文泉驿正黑")});
    QCOMPARE(back.compressLevel, -1);
    QCOMPARE(back.defaultViewMode, 1);
    QCOMPARE(back.defaultNewFileMode, 2);
    QCOMPARE(back.defaultPageSizeType, 4);
    QCOMPARE(back.enableFieldCheck, false);
    QCOMPARE(back.standFontSize, 2);
    QCOMPARE(back.firstUIFont, QStringLiteral("文泉驿正黑"));
}

// A rewrite keeps the groups and keys it does not know, and a settings file that
// is a link stays one: the file it leads to takes the new settings.
void TestSettings::rewriteKeepsOtherKeysAndLinks()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    QFile file(real);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[setting]\nunknownkey=5\n[other]\ndefaultviewmode=1\n");
    file.close();
    // An unusual permission set (owner read/write, group read) that the write through the link
    // must leave on the target file.
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString path = SettingsFile::settingsFilePath(dir.path());
    QVERIFY(QFile::link(real, path));
    AppSettings s;
    s.defaultPageSizeType = 3;
    QVERIFY(SettingsFile::write(path, s));
    QVERIFY(QFileInfo(path).isSymLink());
    QSettings ini(real, QSettings::IniFormat);
    QCOMPARE(ini.value("setting/defaultpagesizetype").toString(), QStringLiteral("3"));
    QCOMPARE(ini.value("setting/unknownkey").toString(), QStringLiteral("5"));
    QCOMPARE(ini.value("other/defaultviewmode").toString(), QStringLiteral("1"));
    // The mask 0xF0FF keeps Qt's owner, group and other bits and drops the 0x0F00 "user" bits,
    // which depend on who runs the test.
    QCOMPARE(QFileInfo(real).permissions() & 0xF0FF,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Two files only, real.ini and the link: the write left no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A write that fails (the file-size limit, as a full disk: the settings file is
// small, so only its last flush fails) leaves the file as it was and says so.
void TestSettings::failedWriteKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = SettingsFile::settingsFilePath(dir.path());
    AppSettings s;
    QVERIFY(SettingsFile::write(path, s));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    s.defaultPageSizeType = 4;
    bool written = true;
    {
        // The size limit holds only inside this block, so the reads that follow are not cut short
        // by it.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        written = SettingsFile::write(path, s);
    }
    QVERIFY(!written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Setting.ini is the only file left; the write that failed left no partial copy beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TestSettings::killedWriteLeavesNothingForTheNext_data()
{
    QTest::addColumn<QList<int>>("calls"); // the first of which ends the run
    // While the settings library holds its lock file beside the new file (its
    // first sync), and once the new file is written, at its rename.
    QTest::newRow("killed while the lock is held") << QList<int>{SYS_fsync, SYS_fdatasync};
    // Each row lists the system calls whose first use kills the writing process, with several
    // names for the same step (rename, renameat, renameat2) so that whichever the library uses is
    // caught.
    QTest::newRow("killed at the rename") << QList<int>{SYS_rename, SYS_renameat, SYS_renameat2};
}

// A preference change killed on its way leaves files beside Setting.ini; the next
// change clears them once their writer is surely gone, whatever their names were
// made by (the settings library names its lock file after the file it writes).
void TestSettings::killedWriteLeavesNothingForTheNext()
{
    QFETCH(QList<int>, calls);
    QTemporaryDir dir;
    const QString path = SettingsFile::settingsFilePath(dir.path());
    AppSettings settings;
    QVERIFY(SettingsFile::write(path, settings));
    settings.compressLevel = 5;
    // killedAtCall takes three calls; a row with only two repeats its second through
    // calls.value(2, calls.at(1)).
    QVERIFY(Leftovers::killedAtCall({calls.at(0), calls.at(1), calls.value(2, calls.at(1))},
                                    [&]() { SettingsFile::write(path, settings); }));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    left.removeAll(QStringLiteral("Setting.ini"));
    // The killed write must have left at least one file, or the cleanup below would not be tested.
    QVERIFY(!left.isEmpty());
    // Surely dead once they have not changed for a while.
    const time_t then = ::time(nullptr) - FileWrites::LeftoverAgeSeconds - 60;
    struct utimbuf times{then, then};
    for (const QString &name : qAsConst(left))
        QCOMPARE(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times), 0);

    settings.compressLevel = 6;
    QVERIFY(SettingsFile::write(path, settings));
    // After the write, Setting.ini is the only file, and reading it gives the new compresslevel of
    // 6, not the 5 of the killed write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Setting.ini"});
    AppSettings read;
    QCOMPARE(SettingsFile::readOrCreate(path, read, {}), SettingsFile::ReadResult::Read);
    QCOMPARE(read.compressLevel, 6);
}

void TestSettings::pageSizeTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    // Types 0 to 4 map to 100000 up to 2000000 rows per page with matching labels; a type outside
    // that range, such as 7 or -1, is treated as type 0.
    QTest::newRow("0") << 0 << 100000 << "(10万行/页)";
    QTest::newRow("1") << 1 << 200000 << "(20万行/页)";
    QTest::newRow("2") << 2 << 500000 << "(50万行/页)";
    QTest::newRow("3") << 3 << 1000000 << "(100万行/页)";
    QTest::newRow("4") << 4 << 2000000 << "(200万行/页)";
    QTest::newRow("7 as 0") << 7 << 100000 << "(10万行/页)";
    QTest::newRow("-1 as 0") << -1 << 100000 << "(10万行/页)";
}

void TestSettings::pageSizeTable()
{
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(QString, label);
    QCOMPARE(SettingsFile::pageRowSizeForType(type), rows);
    QCOMPARE(SettingsFile::pageSizeLabelForType(type), label);
}

void TestSettings::fontSizeStyle_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("style");
    // Sizes 0 to 2 give 13, 14 and 15 pixels; 3 is out of range and gives 13 pixels, the same as
    // 0.
    QTest::newRow("0") << 0 << "font-size:13px;";
    QTest::newRow("1") << 1 << "font-size:14px;";
    QTest::newRow("2") << 2 << "font-size:15px;";
    QTest::newRow("3") << 3 << "font-size:13px;";
}

void TestSettings::fontSizeStyle()
{
    QFETCH(int, size);
    QFETCH(QString, style);
    QCOMPARE(SettingsFile::fontSizeStyle(size), style);
}

void TestSettings::pendingFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Placeholders: PROG the program, A and B existing files, DIR a folder, MISSING no file.
    QTest::newRow("no argument") << QStringList{"PROG"} << "";
    // When several files are given, only the first usable one is returned.
    QTest::newRow("one file") << QStringList{"PROG", "A"} << "A";
    QTest::newRow("two files: the first") << QStringList{"PROG", "A", "B"} << "A";
    // The program's own path as the first argument is skipped, so the next file is taken.
    QTest::newRow("second instance: own path first") << QStringList{"PROG", "PROG", "B"} << "B";
    QTest::newRow("folder skipped") << QStringList{"PROG", "DIR"} << "";
    QTest::newRow("missing skipped") << QStringList{"PROG", "MISSING", "B"} << "B";
    // Taken, so that the open-file road refuses it with its message.
    QTest::newRow("FIFO taken") << QStringList{"PROG", "FIFO", "B"} << "FIFO";
}

void TestSettings::pendingFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QHash<QString, QString> paths;
    // PROG, A and B are made as empty files; DIR is made a folder, MISSING never exists and FIFO
    // becomes a named pipe.
    paths["PROG"] = dir.filePath("tavrello");
    paths["A"] = dir.filePath("OFD_A.TXT");
    paths["B"] = dir.filePath("数据 B.TXT");
    paths["DIR"] = dir.filePath("folder");
    paths["MISSING"] = dir.filePath("missing.txt");
    paths["FIFO"] = dir.filePath("pipe.txt");
    // The named pipe exists but is neither a folder nor a regular file; the FIFO row expects it to
    // be returned rather than skipped.
    QCOMPARE(::mkfifo(QFile::encodeName(paths["FIFO"]).constData(), 0600), 0);
    for (const char *name : {"PROG", "A", "B"}) {
        QFile f(paths[name]);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir("folder"));

    QStringList real;
    // Each placeholder becomes its real path; in the "no argument" row the expected name is empty,
    // and paths.value gives an empty QString for it, which is what a run with no file must return.
    for (const QString &a : arguments)
        real << paths.value(a);
    QCOMPARE(StartupArgs::pendingFileFromArguments(real, paths["PROG"]), paths.value(expected));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
