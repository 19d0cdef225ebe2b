// The write rule on the roads that end a file through it: the new content reaches
// the disk whole before it takes the name of the file it replaces, so that a crash
// right after never leaves an empty or cut file where the user's one stood.
#include <memory>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QtTest>

#include "checks/rulefile.h"
#include "editing/exportformats.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "frame/screenshotfile.h"
#include "model/filewrites.h"
#include "support/launcherdouble.h"
#include "support/syncrecorder.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

class TestGuiWriteRule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void syncedBeforeNamed_data();
    void syncedBeforeNamed();

private:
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

void TestGuiWriteRule::syncedBeforeNamed()
{
    QFETCH(QString, road);
    QFETCH(QString, name);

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
    fixture->openOfd(layout, records);
    QCOMPARE(window->fileContentList.size(), records.size());

    // What stands at the name is replaced.
    const QString path = fixture->dataPath(name);
    const QByteArray earlier = road == "rules" ? QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n")
                                               : QByteArray("the user's earlier file");
    QVERIFY(TestFiles::write(path, earlier));
    ModalRunner::setFileHandler([path](const QString &) { return QStringList{path}; });

    SyncRecorder recorder(path);
    QString failure;
    if (road == "newfile") {
        FileWrites::NewFileAt file(path);
        const QByteArray line(100, 'x');
        bool ok = file.open();
        for (int i = 0; ok && i < 1000; ++i)
            ok = file.write(line);
        QVERIFY2(ok && file.commit(), qPrintable(file.reason()));
    } else if (road == "rules") {
        RuleFile::WorkingRule working;
        working.rule = rule;
        const RuleFile::WriteResult result = RuleFile::writeSection(path, "G", {working, working}, nullptr);
        QVERIFY2(result.ok, qPrintable(result.message));
    } else if (road == "screenshot") {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        failure = ScreenshotFile::save(image, path);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else if (road == "fieldreport") {
        window->getFieldExportConfig({{QStringLiteral("exptype"), 1}});
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("报告成功导出到%1").arg(path));
    } else if (road == "primaryreport") {
        window->primaryCheck(1, path, 0, 0);
        QCOMPARE(window->statusLabelMessage->text(), QStringLiteral("报告成功导出到%1").arg(path));
    } else if (road == "csv") {
        window->save2Csv(path, 0, ExportFileType::CsvComma, true);
        QVERIFY2(window->statusLabelMessage->text().startsWith(QStringLiteral("数据成功导出到")),
                 qPrintable(window->statusLabelMessage->text()));
    }
    QVERIFY(TestFiles::read(path) != earlier);
    const QString seen = recorder.notSyncedBeforeNamed();
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
    // Nothing is left beside it (the open file itself is not on the disk).
    QCOMPARE(QDir(fixture->dataPath(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_MAIN(TestGuiWriteRule)
#include "tst_gui_writerule.moc"
