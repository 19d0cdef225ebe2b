// The write rule on the roads that end a file through it: the new content reaches
// the disk whole before it takes the name of the file it replaces, so that a crash
// right after never leaves an empty or cut file where the user's one stood; and the
// file replaced passes its access on, or the road says what it could not.
#include <memory>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "checks/rulefile.h"
#include "editing/exportformats.h"
#include "editing/xlsxexport.h"
#include "frame/appsettings.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "frame/screenshotfile.h"
#include "loading/fixtures/zip/zipbuilder.h"
#include "loading/ziparchive.h"
#include "model/filewrites.h"
#include "model/replacedfile.h"
#include "model/unfinishedwrite.h"
#include "support/childrun.h"
#include "support/fileaccess.h"
#include "support/launcherdouble.h"
#include "support/leftovers.h"
#include "support/syncrecorder.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"
#include "tools/oktools.h"

class TestGuiWriteRule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void syncedBeforeNamed_data();
    void syncedBeforeNamed();
    void accessCarriedOver_data();
    void accessCarriedOver();
    void ioErrorSaidInWordsOfOurOwn_data();
    void ioErrorSaidInWordsOfOurOwn();
    void ownerKeptWhereTheNewFileCannotTakeIt_data();
    void ownerKeptWhereTheNewFileCannotTakeIt();
    void failedWriteInPlaceSaysWhereTheOldContentIs_data();
    void failedWriteInPlaceSaysWhereTheOldContentIs();
    void killedSaveLeavesNothingForTheNext();
    void onlyARegularFileIsReplaced_data();
    void onlyARegularFileIsReplaced();
    void unfinishedWriteSaidAtTheNextOpenSaveOrExport_data();
    void unfinishedWriteSaidAtTheNextOpenSaveOrExport();

private:
    // Opens a file with a rule and a key whose records break both, so that every
    // road has something to write.
    void openChecked();
    // Writes `path` by the road; the message that tells the road's success (the
    // status bar's, or the one the road gives back).
    QString writeBy(const QString &road, const QString &path);

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    LauncherDouble launcher;
};

void TestGuiWriteRule::init()
{
    WindowFixture::Options options;
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    DesktopLauncher::setInstance(&launcher);
}

void TestGuiWriteRule::cleanup()
{
    fixture.reset();
    window = nullptr;
    DesktopLauncher::setInstance(nullptr);
    ModalRunner::reset();
}

void TestGuiWriteRule::syncedBeforeNamed_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::newRow("new file of a tool") << "newfile" << "made.TXT";
    QTest::newRow("rule write-back") << "rules" << "OFD_1.ini";
    QTest::newRow("screenshot") << "screenshot" << "shot.png";
    QTest::newRow("required-field report") << "fieldreport" << "r.txt";
    QTest::newRow("primary-key report") << "primaryreport" << "p.html";
    QTest::newRow("CSV export") << "csv" << "out.csv";
}

void TestGuiWriteRule::openChecked()
{
    // A file with a rule (the second field is required) and a key (the first field),
    // whose records break both.
    fieldcheckitem rule;
    CheckCondition all;
    all.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
    rule.setCheckConditions({{all}});
    rule.setRequiredFields({1});
    OFDFileDefinition layout =
        TestLayouts::ofd({{"C", 4, 0, "Code", "代码"}, {"C", 4, 0, "Name", "名称"}}, {rule});
    layout.setPrimaryKeyFieldList({0});
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i)
        records << QByteArray::number(i % 1500).rightJustified(4, '0') + (i % 3 ? "name" : "    ");
    // The file on the disk holds those records: a save replaces it.
    QByteArray bytes;
    for (const QByteArray &record : qAsConst(records))
        bytes += record + "\r\n";
    if (!QFileInfo::exists(fixture->dataPath(QStringLiteral("OFD_TEST.TXT"))))
        QVERIFY(!fixture->writeDataFile(QStringLiteral("OFD_TEST.TXT"), bytes).isEmpty());
    fixture->openOfd(layout, records);
    QCOMPARE(window->fileContentList.size(), records.size());
}

QString TestGuiWriteRule::writeBy(const QString &road, const QString &path)
{
    ModalRunner::setFileHandler([path](const QString &) { return QStringList{path}; });
    const auto status = [this]() { return window->statusLabelMessage->text(); };
    if (road == "newfile") {
        FileWrites::NewFileAt file(path);
        const QByteArray line(100, 'x');
        bool ok = file.open();
        for (int i = 0; ok && i < 1000; ++i)
            ok = file.write(line);
        ok = ok && file.commit();
        return ok ? QStringLiteral("written") + ReplacedFile::notice(file.accessNote()) : file.reason();
    }
    if (road == "rules") {
        fieldcheckitem rule;
        CheckCondition all;
        all.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
        rule.setCheckConditions({{all}});
        rule.setRequiredFields({1});
        RuleFile::WorkingRule working;
        working.rule = rule;
        return RuleFile::writeSection(path, "G", {working, working}, nullptr).message;
    }
    if (road == "screenshot") {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QString note;
        const QString failure = ScreenshotFile::save(image, path, &note);
        return failure.isEmpty() ? QStringLiteral("written") + ReplacedFile::notice(note) : failure;
    }
    if (road == "xlsxwriter") {
        ExportTable table;
        table.titles = QStringList{QStringLiteral("值")};
        table.numberColumns = {false};
        table.decimals = {0};
        table.values = [](int record) { return QStringList{QString::number(record)}; };
        XlsxWorkbookWriter writer;
        bool ok = writer.begin(path, table);
        for (int i = 0; ok && i < 2000; ++i)
            ok = writer.addRecord(table.values(i));
        return ok && writer.save() ? QStringLiteral("written") : writer.errorText();
    }
    if (road == "zip") {
        // An archive of one entry of the target's name (made once).
        const QString archive = fixture->dataPath(QStringLiteral("a.zip"));
        if (!QFileInfo::exists(archive)
            && !TestZip::write(archive, {TestZip::Entry::file(QFile::encodeName(QFileInfo(path).fileName()),
                                                              QByteArray(300000, 'z'))}))
            return QStringLiteral("no archive");
        ZipArchive::ExtractRequest request;
        request.archivePath = archive;
        request.extractDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
        for (const ZipArchive::Entry &entry : ZipArchive::readDirectory(archive, nullptr).entries) {
            request.entries << entry.info;
            request.keys << ZipArchive::EntryKey{entry.index, entry.rawName};
        }
        request.chosen = 0;
        QString error;
        return ZipArchive::extract(request, nullptr, &error) == TaskResult::Success ? QStringLiteral("written")
                                                                                    : error;
    }
    if (road == "markers") {
        QString reason;
        return OkMarker::writeMarkerFile(path, &reason) ? QStringLiteral("written") : reason;
    }
    if (road == "settings") {
        QString reason;
        return SettingsFile::write(path, AppSettings(), &reason) ? QStringLiteral("written") : reason;
    }
    if (road == "fieldreport")
        window->getFieldExportConfig({{QStringLiteral("exptype"), 1}});
    else if (road == "primaryreport")
        window->primaryCheck(1, path, 0, 0);
    else if (road == "csv")
        window->save2Csv(path, 0, ExportFileType::CsvComma, true);
    else if (road == "html")
        window->save2Html(path, 0, true);
    else if (road == "xlsx") {
        window->save2Xlsx(path, 0);
        if (!QTest::qWaitFor([this]() { return !window->poolJobRunning() && !window->taskRunning; }, 30000))
            return QStringLiteral("the export job did not end");
    } else if (road == "save") {
        fixture->editRecord(0, "9999name");
        window->on_actionSave_triggered();
    } else if (road == "saveas") {
        fixture->editRecord(0, "9999name");
        window->saveOFDOrFixedFile(path);
    }
    return status();
}

void TestGuiWriteRule::syncedBeforeNamed()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    openChecked();

    // What stands at the name is replaced.
    const QString path = fixture->dataPath(name);
    const QByteArray earlier = road == "rules" ? QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n")
                                               : QByteArray("the user's earlier file");
    QVERIFY(TestFiles::write(path, earlier));

    SyncRecorder recorder(path);
    const QString said = writeBy(road, path);
    if (road == "newfile" || road == "screenshot")
        QCOMPARE(said, QStringLiteral("written"));
    else if (road == "rules")
        QCOMPARE(said, QStringLiteral("配置文件[") + path + QStringLiteral("]更新完毕..."));
    else if (road == "fieldreport" || road == "primaryreport")
        QCOMPARE(said, QStringLiteral("报告成功导出到%1").arg(path));
    else
        QVERIFY2(said.startsWith(QStringLiteral("数据成功导出到")), qPrintable(said));
    QVERIFY(TestFiles::read(path) != earlier);
    const QString seen = recorder.notSyncedBeforeNamed();
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
    // Nothing is left beside it but the open file.
    QStringList left{"OFD_TEST.TXT", name};
    left.sort();
    QStringList found = QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, left);
}

void TestGuiWriteRule::accessCarriedOver_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listRefused");
    const QList<QPair<QString, QString>> roads{{"save", "OFD_TEST.TXT"}, {"rules", "OFD_1.ini"},
                                               {"csv", "out.csv"},       {"html", "out.html"},
                                               {"xlsx", "out.xlsx"},     {"fieldreport", "r.txt"},
                                               {"primaryreport", "p.html"}, {"screenshot", "shot.png"},
                                               {"newfile", "made.TXT"}};
    for (const auto &road : roads) {
        QTest::newRow(qPrintable(road.first)) << road.first << road.second << false;
        QTest::newRow(qPrintable(road.first + ", the list refused")) << road.first << road.second << true;
    }
}

// A file whose access control list lets one more user write it, and lets its
// group only read it, keeps the list and its extended attributes when a road puts
// a new file in its place: the mode's group bits (the list's mask) alone would
// let the whole group write. Where the list cannot be given, the road says so and
// the new file gives no one more than the list did.
void TestGuiWriteRule::accessCarriedOver()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(bool, listRefused);
    const QString path = fixture->dataPath(name);
    if (road == "rules")
        QVERIFY(TestFiles::write(path, "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n"));
    else if (road != "save")
        QVERIFY(TestFiles::write(path, "the user's earlier file"));
    else
        QVERIFY(!fixture->writeDataFile(name, "0000name\r\n").isEmpty());
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    const QByteArray acl = FileAccess::daemonMayWrite();
    const QString unsupported = FileAccess::give(path, acl);
    if (!unsupported.isEmpty())
        QSKIP(qPrintable(unsupported));
    QCOMPARE(FileAccess::mode(path), 0660u);
    const QByteArray before = TestFiles::read(path);
    openChecked();

    FileWrites::Operations operations = FileWrites::operations();
    if (listRefused) {
        const auto real = operations.setAttribute;
        operations.setAttribute = [real](int fd, const QByteArray &attribute, const QByteArray &value) {
            if (attribute == FileAccess::kAccessList) {
                errno = EIO;
                return -1;
            }
            return real(fd, attribute, value);
        };
    }
    QString said;
    {
        FileWrites::ScopedOperations scope(operations);
        said = writeBy(road, path);
    }
    QVERIFY(TestFiles::read(path) != before);
    bool listed = false;
    const QByteArray kept = FileAccess::get(path, FileAccess::kAccessList, &listed);
    QCOMPARE(FileAccess::get(path, "user.tag"), QByteArray("kept"));
    const QString lost = QStringLiteral(",注意:未能保留原文件的访问控制列表(磁盘读写错误),新文件的组用户和其他用户权限已收紧");
    if (listRefused) {
        // The group reads, as its entry said; daemon, no longer named, is one of the others.
        QVERIFY(!listed);
        QCOMPARE(FileAccess::mode(path), 0640u);
        QVERIFY2(said.endsWith(lost), qPrintable(said));
    } else {
        QCOMPARE(kept, acl);
        QCOMPARE(FileAccess::mode(path), 0660u);
        QVERIFY2(!said.contains(QStringLiteral("注意:未能保留")), qPrintable(said));
    }
}

void TestGuiWriteRule::ioErrorSaidInWordsOfOurOwn_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("failing"); // ChildRun::Setup: the writes or the syncs
    const QList<QPair<QString, QString>> roads{
        {"save", "OFD_TEST.TXT"}, {"rules", "OFD_1.ini"},       {"csv", "out.csv"},
        {"html", "out.html"},     {"xlsxwriter", "out.xlsx"},   {"fieldreport", "r.txt"},
        {"primaryreport", "p.html"}, {"screenshot", "shot.png"}, {"newfile", "made.TXT"},
        {"zip", "x.txt"},         {"markers", "OFD_TEST.TXT.OK"}, {"settings", "Setting.ini"}};
    for (const auto &road : roads) {
        QTest::newRow(qPrintable(road.first + ", a write fails"))
            << road.first << road.second << int(ChildRun::Setup::WritesFail);
        QTest::newRow(qPrintable(road.first + ", the sync fails"))
            << road.first << road.second << int(ChildRun::Setup::SyncsFail);
    }
}

// A disk that fails a write or a sync with an input/output error: every road says
// so in the program's own words, as it says a full disk, and the file it was to
// replace stays as it was.
void TestGuiWriteRule::ioErrorSaidInWordsOfOurOwn()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(int, failing);
    const QString path = fixture->dataPath(name);
    if (road == "rules" || road == "settings")
        QVERIFY(TestFiles::write(path, "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n"));
    else if (road != "save")
        QVERIFY(TestFiles::write(path, "the user's earlier file"));
    openChecked();
    if (road == "zip") {
        QVERIFY(TestZip::write(fixture->dataPath(QStringLiteral("a.zip")),
                               {TestZip::Entry::file(QFile::encodeName(name), QByteArray(300000, 'z'))}));
    }
    const QByteArray before = TestFiles::read(path);
    QStringList beside = QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden);

    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup(failing), fixture->dataPath(QString()),
                                                  [&](QString *text) {
                                                      *text = writeBy(road, path);
                                                      return 0;
                                                  });
    if (!child.ran)
        QSKIP("no child process could be set up for this case here");
    QVERIFY2(child.text.contains(QStringLiteral("磁盘读写错误")), qPrintable(child.text));
    QVERIFY2(!child.text.contains(FileWrites::errnoText(EIO)), qPrintable(child.text));
    QCOMPARE(TestFiles::read(path), before);
    // Nothing new beside it.
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden), beside);
}

void TestGuiWriteRule::ownerKeptWhereTheNewFileCannotTakeIt_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said"); // what the road's message of success starts with
    const QString exported = QStringLiteral("数据成功导出到");
    const QString reported = QStringLiteral("报告成功导出到");
    QTest::newRow("save") << "save" << "OFD_TEST.TXT" << QStringLiteral("文件保存完毕");
    QTest::newRow("save as over it") << "saveas" << "other.TXT" << QStringLiteral("文件保存完毕");
    QTest::newRow("CSV export") << "csv" << "out.csv" << exported;
    QTest::newRow("HTML export") << "html" << "out.html" << exported;
    QTest::newRow("xlsx export") << "xlsxwriter" << "out.xlsx" << QStringLiteral("written");
    QTest::newRow("rule write-back") << "rules" << "OFD_1.ini" << QStringLiteral("配置文件[");
    QTest::newRow("required-field report") << "fieldreport" << "r.txt" << reported;
    QTest::newRow("primary-key report") << "primaryreport" << "p.html" << reported;
    QTest::newRow("screenshot") << "screenshot" << "shot.png" << QStringLiteral("written");
    QTest::newRow("new file of a tool") << "newfile" << "made.TXT" << QStringLiteral("written");
    QTest::newRow("OK marker") << "markers" << "OFD_TEST.TXT.OK" << QStringLiteral("written");
    QTest::newRow("settings") << "settings" << "Setting.ini" << QStringLiteral("written");
}

// A folder open to all (no sticky bit), a file of daemon's that daemon shares
// with nobody by its access control list: nobody writes it by every road. The
// file stays daemon's, with its mode, list, attributes and second name, and
// holds the new content (written into it in place, after its copy was on the
// disk); the save's backup copy keeps daemon and daemon's group what they had.
void TestGuiWriteRule::ownerKeptWhereTheNewFileCannotTakeIt()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(QString, said);
    if (::geteuid() != 0)
        QSKIP("only root can give the files to daemon here");
    const QString folder = fixture->dataPath(QString());
    const QString path = fixture->dataPath(name);
    if (road == "rules" || road == "settings")
        QVERIFY(TestFiles::write(path, "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n"));
    else if (road == "save")
        QVERIFY(!fixture->writeDataFile(name, "0000name\r\n").isEmpty());
    else
        QVERIFY(TestFiles::write(path, "the user's earlier file"));
    const QByteArray p = QFile::encodeName(path);
    QVERIFY(::chown(p.constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    QVERIFY(::chmod(p.constData(), 0640) == 0);
    const QString unsupported = FileAccess::give(path, FileAccess::nobodyMayWrite());
    if (!unsupported.isEmpty())
        QSKIP(qPrintable(unsupported));
    // A second name of the file, which a file put in its place would leave behind.
    const QString second = fixture->dataPath(QStringLiteral("second.name"));
    QVERIFY(::link(p.constData(), QFile::encodeName(second).constData()) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const quint64 inode = FileAccess::inodeOf(path);
    const unsigned mode = FileAccess::mode(path);
    const QByteArray before = TestFiles::read(path);
    openChecked();
    QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, folder, [&](QString *text) {
        *text = writeBy(road, path);
        return 0;
    });
    if (!child.ran)
        QSKIP("no child process could run as another user here");
    QVERIFY2(child.text.startsWith(said), qPrintable(child.text));
    QVERIFY2(!child.text.contains(QStringLiteral("注意")), qPrintable(child.text));
    const QByteArray after = TestFiles::read(path);
    QVERIFY(after != before);
    QCOMPARE(FileAccess::ownerOf(path), QStringLiteral("1:1"));
    QCOMPARE(FileAccess::mode(path), mode);
    QCOMPARE(FileAccess::get(path, FileAccess::kAccessList), FileAccess::nobodyMayWrite());
    QCOMPARE(FileAccess::get(path, "user.tag"), QByteArray("kept"));
    QCOMPARE(FileAccess::inodeOf(path), inode);
    QCOMPARE(TestFiles::read(second), after);
    // Nothing else beside it, but the save's backup: the old content, which
    // daemon and daemon's group still read as they read the file.
    QStringList now = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (road == "save") {
        const QStringList backups = QDir(folder).entryList({name + QStringLiteral(".*.BAK")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = fixture->dataPath(backups.constFirst());
        QCOMPARE(TestFiles::read(backup), before);
        QCOMPARE(FileAccess::ownerOf(backup), QStringLiteral("65534:65534"));
        QCOMPARE(FileAccess::get(backup, FileAccess::kAccessList),
                 FileAccess::list({{FileAccess::UserObj, 6},
                                   {FileAccess::User, 6, FileAccess::kDaemon},
                                   {FileAccess::GroupObj, 0},
                                   {FileAccess::Group, 4, FileAccess::kDaemon},
                                   {FileAccess::Mask, 6},
                                   {FileAccess::Other, 0}}));
        now.removeAll(backups.constFirst());
    }
    if (!beside.contains(name))
        beside << name;
    beside.sort();
    now.sort();
    QCOMPARE(now, beside);
}

void TestGuiWriteRule::failedWriteInPlaceSaysWhereTheOldContentIs_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("undone"); // the old content could be written back
    QTest::addColumn<QString>("said"); // %1: the backup copy's path
    const QString full = QStringLiteral("磁盘空间已满");
    const QString cut = full + QStringLiteral(",原文件已被部分改写,改写前的完整内容保存在%1");
    const QList<QStringList> roads{{"save", "OFD_TEST.TXT", "数据保存失败,请重试(%1)"},
                                   {"csv", "out.csv", "数据导出失败,请重试(%1)"},
                                   {"rules", "OFD_1.ini", "配置文件[%2]写入失败,请重试...(%1)"},
                                   {"xlsxwriter", "out.xlsx", "无法替换目标文件:%1"}};
    for (const QStringList &road : roads) {
        QTest::newRow(qPrintable(road.at(0) + ", undone")) << road.at(0) << road.at(1) << true
                                                           << QString(road.at(2)).replace("%1", full);
        QTest::newRow(qPrintable(road.at(0) + ", not undone")) << road.at(0) << road.at(1) << false
                                                               << QString(road.at(2)).replace("%1", cut);
    }
}

// Another user's file written in place, and the disk fills up midway: where the
// old content can be written back from its copy, the file is as it was and the
// road says why it failed; where it cannot, the copy stays, whole, and the road
// names it, and the write's mark stays beside the file with the new content
// whole: the next open of the file finds the write unfinished.
void TestGuiWriteRule::failedWriteInPlaceSaysWhereTheOldContentIs()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(bool, undone);
    QFETCH(QString, said);
    const QString folder = fixture->dataPath(QString());
    const QString path = fixture->dataPath(name);
    if (road == "rules")
        QVERIFY(TestFiles::write(path, "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n"));
    else if (road != "save")
        QVERIFY(TestFiles::write(path, "the user's earlier file"));
    else
        QVERIFY(!fixture->writeDataFile(name, "0000name\r\n").isEmpty());
    // Another user's (a process of its own gives its new file its owner).
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(path).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    openChecked();
    const QByteArray before = TestFiles::read(path);
    const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    // The process may not give a file away: the road writes in place. The first
    // write into the file takes a few bytes, the next finds the disk full.
    FileWrites::Operations operations = FileWrites::operations();
    const auto real = operations.writeAt;
    int calls = 0;
    operations.changeOwner = [](int, uid_t, gid_t) {
        errno = EPERM;
        return -1;
    };
    operations.writeAt = [&](int fd, const char *data, size_t size, off_t offset) -> ssize_t {
        if (++calls == 1)
            return real(fd, data, qMin<size_t>(size, 10), offset);
        if (calls == 2 || !undone) {
            errno = ENOSPC;
            return -1;
        }
        return real(fd, data, size, offset);
    };
    QString message;
    {
        FileWrites::ScopedOperations scope(operations);
        message = writeBy(road, path);
    }
    QVERIFY(calls >= 2);
    const QStringList backups = QDir(folder).entryList({name + QStringLiteral(".*.BAK")}, QDir::Files);
    QStringList now = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (undone) {
        QCOMPARE(TestFiles::read(path), before);
        QCOMPARE(backups, QStringList());
    } else {
        QCOMPARE(backups.size(), 1);
        const QString backup = fixture->dataPath(backups.constFirst());
        QCOMPARE(TestFiles::read(backup), before);
        said = said.arg(backup);
        now.removeAll(backups.constFirst());
        // (A file whose first bytes were written over by the same bytes holds its
        // old content whole: nothing to ask.)
        const UnfinishedWrite::Found found = UnfinishedWrite::find(path);
        QVERIFY(found.state == UnfinishedWrite::State::Unfinished
                || (found.state == UnfinishedWrite::State::Over && TestFiles::read(path) == before));
        QCOMPARE(found.copyPath, backup);
        now.removeAll(QFileInfo(found.markPath).fileName());
        now.removeAll(QFile::decodeName(found.mark.staging));
    }
    QCOMPARE(message, said.replace(QStringLiteral("%2"), path));
    QCOMPARE(now, beside);
}

// A save killed in the instant before the new file takes its name leaves it
// whole beside the old one, a temporary file of the program's one pattern; the
// next write into that folder clears it once it is surely dead.
void TestGuiWriteRule::killedSaveLeavesNothingForTheNext()
{
    openChecked();
    const QString folder = fixture->dataPath(QString());
    const QString path = fixture->dataPath(QStringLiteral("OFD_TEST.TXT"));
    const QByteArray before = TestFiles::read(path);
    QVERIFY(Leftovers::killedDuring([&]() {
        FileWrites::Operations operations = FileWrites::operations();
        operations.sync = [](int) {
            ::raise(SIGKILL);
            return -1;
        };
        FileWrites::ScopedOperations scope(operations);
        writeBy(QStringLiteral("save"), path);
    }));
    QCOMPARE(TestFiles::read(path), before);
    const QStringList left = Leftovers::in(folder);
    QCOMPARE(left.size(), 1);
    QCOMPARE(QFileInfo(QDir(folder).filePath(left.constFirst())).size(), QFileInfo(path).size());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Still fresh: another run may be writing it.
    QCOMPARE(writeBy(QStringLiteral("csv"), fixture->dataPath(QStringLiteral("out.csv"))).left(7),
             QStringLiteral("数据成功导出到"));
    QCOMPARE(Leftovers::in(folder), left);
    Leftovers::age(folder);
    QCOMPARE(writeBy(QStringLiteral("save"), path), QStringLiteral("文件保存完毕,保存在%1").arg(path));
    QCOMPARE(Leftovers::in(folder), QStringList());
}

void TestGuiWriteRule::onlyARegularFileIsReplaced_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // at the name: "pipe", "socket", "device", "link to a pipe"
    QTest::addColumn<QString>("said"); // the cause in the road's message
    const QList<QPair<QString, QString>> roads{
        {"saveas", "other.TXT"},    {"csv", "out.csv"},        {"html", "out.html"},     {"xlsx", "out.xlsx"},
        {"rules", "OFD_1.ini"},     {"fieldreport", "r.txt"},  {"primaryreport", "p.html"},
        {"screenshot", "shot.png"}, {"newfile", "made.TXT"},   {"markers", "OFD_TEST.TXT.OK"},
        {"settings", "Setting.ini"}, {"zip", "x.txt"}};
    const QString pipe = QStringLiteral("文件名处是一个管道文件,不是普通文件");
    for (const auto &road : roads) {
        auto row = [&](const QString &kind) -> QTestData & {
            return QTest::newRow(qPrintable(road.first + ", " + kind)) << road.first << road.second << kind;
        };
        // The rule write-back reads the file it rewrites first: no such file.
        if (road.first == "rules") {
            for (const char *kind : {"pipe", "socket", "device", "link to a pipe"})
                row(kind) << QStringLiteral("]不存在,请重试...");
            continue;
        }
        row("pipe") << pipe;
        row("socket") << QStringLiteral("文件名处是一个套接字文件,不是普通文件");
        // A device of the system's own (/dev/null's numbers): an export as root
        // named so must not take its place.
        row("device") << QStringLiteral("文件名处是一个设备文件,不是普通文件");
        // The extraction replaces a link itself, never what it leads to.
        if (road.first != "zip")
            row("link to a pipe") << pipe;
    }
}

// What stands at the name and is no regular file (a pipe, a socket, a device, or
// a link to one) is never replaced, by any road that writes a file: refused with
// its cause, it stays what it was, and nothing is left beside it.
void TestGuiWriteRule::onlyARegularFileIsReplaced()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    openChecked();
    const QString folder = fixture->dataPath(QString());
    const QString path = fixture->dataPath(name);
    const QByteArray p = QFile::encodeName(path);
    QString special = path;
    if (kind == "link to a pipe") {
        special = fixture->dataPath(QStringLiteral("pipe"));
        QVERIFY(::symlink(QFile::encodeName(special).constData(), p.constData()) == 0);
    }
    const QByteArray s = QFile::encodeName(special);
    if (kind == "device") {
        if (::mknod(s.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
    } else if (kind == "socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(s.size()) >= sizeof address.sun_path)
            QSKIP("the folder's path is too long for a socket");
        std::memcpy(address.sun_path, s.constData(), size_t(s.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else {
        QCOMPARE(::mkfifo(s.constData(), 0666), 0);
    }
    struct stat before;
    QVERIFY(::lstat(s.constData(), &before) == 0);
    const QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    const QString message = writeBy(road, path);
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("成功")) && !message.contains(QStringLiteral("完毕")),
             qPrintable(message));
    struct stat after;
    QVERIFY(::lstat(s.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (kind == "link to a pipe")
        QVERIFY(QFileInfo(path).isSymLink());
    QStringList now = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    now.removeAll(QStringLiteral("a.zip"));
    QCOMPARE(now, beside);
}

void TestGuiWriteRule::unfinishedWriteSaidAtTheNextOpenSaveOrExport_data()
{
    QTest::addColumn<QString>("killed"); // the road whose write in place was killed midway
    QTest::addColumn<QString>("next");   // "open", "save", "csv": the next road of the same file
    QTest::addColumn<QString>("put");    // what the user puts back: "new", "old", "" (neither)
    const QList<QPair<QString, QString>> roads{{"save", "open"}, {"save", "save"}, {"csv", "open"}, {"csv", "csv"}};
    for (const auto &road : roads) {
        for (const char *put : {"new", "old", ""}) {
            const QString title = QStringLiteral("%1 killed, then %2, %3")
                                      .arg(road.first, road.second, *put ? QString::fromLatin1(put) + " put back"
                                                                         : QStringLiteral("nothing put back"));
            QTest::newRow(qPrintable(title)) << road.first << road.second << put;
        }
    }
}

// Another user's file written in place by a save or an export that is killed
// midway is half new, half old. The next open, save or export of it says so,
// names the copy of the old content (the ".BAK") and where the new content is
// whole, and puts back what the user chooses before it goes on (both questions
// default to "否"); with neither put back it goes on with the file as it is. The
// road's own write then leaves nothing of the unfinished one but the copy of the
// old content where that was a save's backup or the user went on without it.
void TestGuiWriteRule::unfinishedWriteSaidAtTheNextOpenSaveOrExport()
{
    QFETCH(QString, killed);
    QFETCH(QString, next);
    QFETCH(QString, put);
    if (::geteuid() != 0)
        QSKIP("only root can give the file to daemon here");
    openChecked();
    const QString folder = fixture->dataPath(QString());
    const QString path = fixture->dataPath(killed == "save" ? QStringLiteral("OFD_TEST.TXT") : QStringLiteral("out.csv"));
    if (killed == "csv")
        QVERIFY(TestFiles::write(path, QByteArray("the user's earlier file\\r\\n").repeated(3000)));
    QVERIFY(::chown(QFile::encodeName(path).constData(), FileAccess::kDaemon, FileAccess::kDaemon) == 0);
    const QByteArray old = TestFiles::read(path);

    QStringList asked;
    bool noByDefault = true;
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        auto *tip = qobject_cast<DialogMyTip *>(dialog);
        if (!tip)
            return int(QDialog::Rejected);
        const QString text = tip->findChild<QLabel *>(QStringLiteral("label"))->text();
        bool yes = true; // any other question of a road (the file changed since it was opened)
        if (text.contains(QStringLiteral("写入的新内容")) || text.contains(QStringLiteral("写入前的原内容"))) {
            asked << text;
            yes = text.contains(QStringLiteral("恢复为写入的新内容")) ? put == "new" : put == "old";
            // Enter says "否".
            noByDefault = noByDefault && tip->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->isDefault();
        }
        tip->findChild<QPushButton *>(yes ? QStringLiteral("pushButton") : QStringLiteral("pushButton_2"))->click();
        return tip->result();
    });

    // The write in place (the process may not give the file away), killed after
    // its first bytes.
    QVERIFY(Leftovers::killedDuring([&]() {
        FileWrites::Operations operations = FileWrites::operations();
        const auto real = operations.writeAt;
        operations.changeOwner = [](int, uid_t, gid_t) {
            errno = EPERM;
            return -1;
        };
        operations.writeAt = [real](int fd, const char *data, size_t size, off_t offset) -> ssize_t {
            if (offset > 0)
                ::raise(SIGKILL);
            return real(fd, data, qMin<size_t>(size, 4096), offset);
        };
        FileWrites::ScopedOperations scope(operations);
        if (killed == "save") {
            // A record one byte longer: every byte after it moves, as when a
            // record is deleted.
            fixture->editRecord(0, "99999name");
            window->on_actionSave_triggered();
        } else {
            writeBy(killed, path);
        }
    }));
    const QByteArray mixed = TestFiles::read(path);
    QVERIFY(mixed != old);
    QStringList copies = QDir(folder).entryList({QFileInfo(path).fileName() + QStringLiteral(".*.BAK")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = fixture->dataPath(copies.constFirst());
    QCOMPARE(TestFiles::read(copy), old);
    Leftovers::age(folder);
    const UnfinishedWrite::Found found = UnfinishedWrite::find(path);
    QCOMPARE(int(found.state), int(UnfinishedWrite::State::Unfinished));
    const QByteArray written = TestFiles::read(found.newContentPath);
    QVERIFY(!written.isEmpty() && written != mixed);

    QString said;
    if (next == "open") {
        fixture->openFile(path);
        said = window->statusLabelMessage->text();
    } else {
        said = writeBy(next, path);
    }
    QVERIFY2(!asked.isEmpty(), qPrintable(said));
    QVERIFY2(asked.first().startsWith(QStringLiteral("文件%1上一次的写入没有完成").arg(path)), qPrintable(asked.first()));
    QVERIFY2(asked.first().contains(QStringLiteral("写入前的原内容保存在:%1").arg(copy)), qPrintable(asked.first()));
    QVERIFY2(asked.first().contains(QStringLiteral("写入的新内容完整保存在:%1").arg(found.newContentPath)),
             qPrintable(asked.first()));
    QCOMPARE(asked.size(), put == "new" ? 1 : 2);
    QVERIFY(noByDefault);

    const QByteArray putBack = put == "new" ? written : put == "old" ? old : mixed;
    // Beside the open file and the file written: the copy of the old content where
    // it was a save's backup or the user went on without it.
    QStringList left;
    if (killed == "save" || put.isEmpty())
        left << copies.constFirst();
    if (next == "open") {
        // Read as the user chose: the file holds it, and it is what the window read.
        QCOMPARE(TestFiles::read(path), putBack);
        QCOMPARE(window->currentOpenFilePath, path);
        // Gone on with as it is: the file's mark stays for the next run.
        if (put.isEmpty())
            left << QFileInfo(found.markPath).fileName() << QFile::decodeName(found.mark.staging);
    } else {
        QVERIFY2(said.startsWith(next == "save" ? QStringLiteral("文件保存完毕") : QStringLiteral("数据成功导出到")),
                 qPrintable(said));
        // The save's own backup holds the file as it was put back.
        const QStringList backups =
            QDir(folder).entryList({QFileInfo(path).fileName() + QStringLiteral(".*.BAK")}, QDir::Files);
        for (const QString &backup : backups) {
            if (backup != copies.constFirst()) {
                QCOMPARE(TestFiles::read(fixture->dataPath(backup)), putBack);
                left << backup;
            }
        }
        QCOMPARE(int(UnfinishedWrite::find(path).state), int(UnfinishedWrite::State::None));
    }
    QStringList now = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    now.removeAll(QStringLiteral("OFD_TEST.TXT"));
    now.removeAll(QFileInfo(path).fileName());
    left.sort();
    QCOMPARE(now, left);
}

QTEST_MAIN(TestGuiWriteRule)
#include "tst_gui_writerule.moc"
