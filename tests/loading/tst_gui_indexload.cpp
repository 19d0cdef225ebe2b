// Loading OFD index files into the main window through the open-file road.
#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/windowfixture.h"

namespace {

// TAV_FIXTURES_DIR has to expand to a string literal, because it is joined to "/index" by literal
// concatenation inside QStringLiteral.
const QString FixtureDir = QStringLiteral(TAV_FIXTURES_DIR "/index");

} // namespace

class TestGuiIndexLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsHeaderAndEntries();
    void failures_data();
    void failures();
    void headerOnlyHasNoEntries();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    QString message() const { return window->statusLabelMessage->text(); }

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
};

// Each test starts on a new window whose configuration holds only the fixture's OFD_IndexFile.ini.
// Every modal dialog is answered with 0 at once, so no load can wait on a question.
void TestGuiIndexLoad::init()
{
    QFile layout(FixtureDir + "/OFD_IndexFile.ini");
    QVERIFY(layout.open(QIODevice::ReadOnly));
    WindowFixture::Options options;
    options.configFiles = {{"OFD_IndexFile.ini", layout.readAll()}};
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
}

// The pointer is cleared together with the fixture, so a later test cannot reach the window of an
// earlier one.
void TestGuiIndexLoad::cleanup()
{
    fixture.reset();
    window = nullptr;
}

QString TestGuiIndexLoad::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

// Type 0 marks an index file. The second entry carries HTML tags, and both the entry list and the
// table cell keep them exactly as written, so the text is neither stripped nor rendered. Two
// entries fit on one page, which gives the "2 rows, 1 page" row count.
void TestGuiIndexLoad::loadsHeaderAndEntries()
{
    MainWindow &w = *window;
    w.initFile(FixtureDir + "/OFI_98_001_20240102.TXT", false, false, false);
    QCOMPARE(w.currentOpenFileType, 0);
    QCOMPARE(w.indexFileHeaderMap.value("sendcode"), QString("98"));
    QCOMPARE(w.indexFileHeaderMap.value("count"), QString("002"));
    QCOMPARE(w.indexFileHeaderMap.value("fileend"), QString("OFDCFEND"));
    QCOMPARE(w.indexFileDataList,
             (QStringList{"OFD_98_001_20240102_02.TXT", "<b>OFD_98_001_20240102_04.TXT</b>"}));
    QCOMPARE(w.ui->labelFileTransferDate->text(), QString("传递日期:"));
    QCOMPARE(w.ui->lineEditFileDescribe->text(), QString("测试索引文件"));
    QTableWidget *t = w.tableWidget;
    QCOMPARE(t->columnCount(), 1);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QString("索引包含的文件信息"));
    QCOMPARE(t->item(1, 0)->text(), QString("<b>OFD_98_001_20240102_04.TXT</b>"));
    QCOMPARE(w.statusLabelRowsCount->text(), QString("记录数:2行,共计1页"));
}

void TestGuiIndexLoad::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // "<missing>": no such file
    QTest::addColumn<QString>("expected");
    QTest::newRow("one line") << QByteArray("OFDCFIDX\r\n") << "无效的文件,请检查文件是否满足索引文件规范...";
    QTest::newRow("empty") << QByteArray() << "无效的文件,请检查文件是否满足索引文件规范...";
    // The 1 << 20 = 1048576 'A' bytes form a single line between the six header lines and the end
    // marker, enough to reach the line-length refusal.
    QTest::newRow("line too long")
        << QByteArray("OFDCFIDX\r\n22\r\n98\r\n001\r\n20240103\r\n001\r\n") + QByteArray(1 << 20, 'A')
               + "\r\nOFDCFEND\r\n"
        << "单行数据过长,无法正常解析...";
    QTest::newRow("cannot be read") << QByteArray("<missing>") << "文件:OFI_98_001_20240103.TXT打开失败,请重试";
}

// Every row uses the same name, so the "cannot be read" message can quote it. For "<missing>" only
// a path inside the data folder is made and nothing is written there. Each failure leaves type -1,
// no entries and a table with no columns.
void TestGuiIndexLoad::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    MainWindow &w = *window;
    const QString name = "OFI_98_001_20240103.TXT";
    const QString path = content == "<missing>" ? fixture->dataPath(name) : writeFile(name, content);
    w.initFile(path, false, false, false);
    QCOMPARE(w.currentOpenFileType, -1);
    QCOMPARE(message(), expected);
    QVERIFY(w.indexFileDataList.isEmpty());
    QCOMPARE(w.tableWidget->columnCount(), 0);
}

// Three lines are enough for the file to count as an index file: the second line gives the
// version, no entries follow, and the status says there is nothing to show.
void TestGuiIndexLoad::headerOnlyHasNoEntries()
{
    MainWindow &w = *window;
    w.initFile(writeFile("OFI_98_001_20240104.TXT", "OFDCFIDX\r\n22\r\n98\r\n"), false, false, false);
    QCOMPARE(w.currentOpenFileType, 0);
    QCOMPARE(w.indexFileHeaderMap.value("version"), QString("22"));
    QVERIFY(w.indexFileDataList.isEmpty());
    QCOMPARE(message(), QString("没有数据可供显示~"));
}

QTEST_MAIN(TestGuiIndexLoad)
#include "tst_gui_indexload.moc"
