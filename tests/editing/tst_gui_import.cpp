// Import from xlsx through the main window: the command's refusals and questions,
// the job on the thread pool, the new records in place of the old ones, failures
// that leave the open file as it was, the busy state and closing during a job, and
// a sample file that comes back byte for byte through a workbook.
#include <memory>
#include <vector>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCodec>
#include <QtTest>

#include <xlsxwriter.h>

#include "editing/dialogshowimportexcelerror.h"
#include "editing/exporttable.h"
#include "editing/xlsxexport.h"
#include "editing/xlsximport.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/fixtures/xlsx/xlsxbuilder.h"
#include "model/storedrecord.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
const QString kFileName = QStringLiteral("OFD_01_02_20240101_06.TXT");
const QString kQuestion = QStringLiteral(
    "请确认是否从Excel导入数据到当前打开的OFD/类OFD/字段定长文件，此功能将会覆盖当前文件的数据,请注意备份，"
    "导入的Excel第一行的标题必须和本文件一致，建议使用本程序导出xlsx文件编辑后再导入！\r\n"
    "数值型数据将会按照字段小数长度四舍五入截取,建议在Excel中按数值存储精确数据,以免造成数据错误,本程序不支持公式生成的数值字段!");

// Name C(8), amount N(8,2).
const QList<TestLayouts::Field> kFields{{"C", 8, 0, "NAME", "名称"}, {"N", 8, 2, "AMOUNT", "金额"}};

QByteArray ofdRecord(int i)
{
    return QByteArray("old") + QByteArray::number(i).leftJustified(5) + QByteArray::number(i * 100).rightJustified(8, '0');
}

QByteArray importedRecord(int i)
{
    return QByteArray("new") + QByteArray::number(i).leftJustified(5) + QByteArray::number(i * 150).rightJustified(8, '0');
}

// Rows 2.. of a workbook whose records are importedRecord(0..count-1).
QByteArray importedRows(int count)
{
    QByteArray rows;
    for (int i = 0; i < count; ++i)
        rows += "<row r=\"" + QByteArray::number(i + 2) + "\">" + TestXlsx::text("A", "new" + QString::number(i))
                + TestXlsx::number("B", QByteArray::number(i * 1.5)) + "</row>";
    return rows;
}

// Code C(6), name C(8), amount N(8,2), memo C(4): D00001 中文 with a trailing
// full-width blank, S00002, D00001 中文 (shown as the first), S00003 CD "-0" and
// S00003 CD 0 (shown alike).
QList<QByteArray> alikeRecords()
{
    return {"D00001" + QByteArray::fromHex("d6d0cec4a1a12020") + "00000200    ",
            QByteArray("S00002AB      00000100memo"),
            "D00001" + QByteArray::fromHex("d6d0cec420202020") + "00000200    ",
            QByteArray("S00003CD      -0000000    "), QByteArray("S00003CD      00000000    ")};
}

// What the modal dialogs showed; the import question is answered with `yes`.
struct Dialogs
{
    bool yes = true;
    bool confirm = true; // the answer to what the import confirms before it changes the file
    QStringList titles;
    QStringList texts;        // the text of each DialogMyTip
    QStringList errorRows;    // the rows of an error list window
    int fileDialogs = 0;
    QString chosenWorkbook;   // what the file dialog answers
    QString caption;
    const QLabel *statusLabel = nullptr; // the window's, to see what it says during the question
    QStringList statusWhileConfirming;

    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
                texts << tip->findChild<QLabel *>(QStringLiteral("label"))->text();
                if (statusLabel && tip->windowTitle() == QStringLiteral("从Excel导入数据确认"))
                    statusWhileConfirming << statusLabel->text();
                const bool answer = tip->windowTitle() == QStringLiteral("从Excel导入数据确认") ? confirm : yes;
                auto *button = tip->findChild<QPushButton *>(answer ? QStringLiteral("pushButton")
                                                                    : QStringLiteral("pushButton_2"));
                if (button && !button->isHidden())
                    button->click();
                return tip->result();
            }
            if (auto *list = qobject_cast<DialogShowImportExcelError *>(dialog)) {
                for (int r = 0; r < list->table()->rowCount(); ++r)
                    errorRows << list->table()->item(r, 0)->text();
            }
            return 0;
        });
        ModalRunner::setFileHandler([this](const QString &c) {
            ++fileDialogs;
            caption = c;
            return chosenWorkbook.isEmpty() ? QStringList() : QStringList{chosenWorkbook};
        });
    }
};
} // namespace

class TestGuiImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedForOtherFiles_data();
    void refusedForOtherFiles();
    void declinedQuestionOrNoWorkbook_data();
    void declinedQuestionOrNoWorkbook();
    void importReplacesEveryRecord_data();
    void importReplacesEveryRecord();
    void fixedFileGetsItsCountLine();
    void failuresLeaveTheFileAsItWas_data();
    void failuresLeaveTheFileAsItWas();
    void busyWhileTheJobRuns();
    void escapeStopsTheJob();
    void closingStopsTheJob();
    void sampleFileComesBackThroughAWorkbook();
    void exportedBytesTheTableDoesNotShowComeBack();
    void rowsMovedOrLeftOutInTheWorkbook_data();
    void rowsMovedOrLeftOutInTheWorkbook();
    void recordsShownAlikeAreAskedAbout_data();
    void recordsShownAlikeAreAskedAbout();

private:
    void makeWindow(const WindowFixture::Options &options = {});
    // An OFD file of `records` records with a header ending in the count line.
    void openOfd(int records, int pageSize);
    void openOfdRecords(const QList<QByteArray> &records, const QList<TestLayouts::Field> &fields = kFields);
    QString writeBook(const QByteArray &rows, const QStringList &titles = {"名称", "金额"});
    void runImport(const QString &workbook);
    QList<QByteArray> plainRecords() const;
    // Writes the first `rows` rows of `table` as the xlsx export does; the writer's
    // error, empty when it worked.
    static QString exportWorkbook(const QString &path, const ExportTable &table, int rows);
    QString status() const { return w->statusLabelMessage->text(); }

    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
    Dialogs dialogs;
    int fakePrimaryWindow = 0;
};

void TestGuiImport::init()
{
    dialogs = Dialogs();
    makeWindow();
}

void TestGuiImport::cleanup()
{
    if (w)
        w->dialogShowPrimaryCheck = nullptr;
    window.reset();
    w = nullptr;
}

void TestGuiImport::makeWindow(const WindowFixture::Options &options)
{
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
    // The old fixture forgot the answers when it went.
    dialogs.install();
    dialogs.statusLabel = w->statusLabelMessage;
}

void TestGuiImport::openOfd(int records, int pageSize)
{
    QList<QByteArray> list;
    for (int i = 0; i < records; ++i)
        list << ofdRecord(i);
    window->setRowsPerPage(pageSize);
    openOfdRecords(list);
}

void TestGuiImport::openOfdRecords(const QList<QByteArray> &records, const QList<TestLayouts::Field> &fields)
{
    LoadedRecords lines;
    lines.headerLines = QStringList{"OFDCFDAT", "22", "01", "02", "20240101", "000", "06", "01", "02"};
    lines.headerLines << QString::number(fields.size());
    for (const TestLayouts::Field &field : fields)
        lines.headerLines << field.name;
    lines.headerLines << QString::number(records.size()).rightJustified(8, QLatin1Char('0'));
    lines.records = records;
    lines.ofdFooterLine = QStringLiteral("OFDCFEND");
    lines.ofdFooterLineNumber = lines.headerLines.size() + records.size() + 1;
    window->openOfd(TestLayouts::ofd(fields), std::move(lines), kFileName);
}

QString TestGuiImport::writeBook(const QByteArray &rows, const QStringList &titles)
{
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, titles) + rows;
    const QString path = window->dataPath(QStringLiteral("import.xlsx"));
    if (!TestXlsx::write(path, book))
        qFatal("cannot write the workbook");
    return path;
}

QString TestGuiImport::exportWorkbook(const QString &path, const ExportTable &table, int rows)
{
    XlsxWorkbookWriter writer;
    if (!writer.begin(path, table))
        return writer.errorText();
    if (XlsxExport::fill(writer, table, ExportRange::of(rows, 0, 100)) != XlsxExport::Outcome::Filled)
        return QStringLiteral("the rows were not all written");
    return writer.save() ? QString() : writer.errorText();
}

void TestGuiImport::runImport(const QString &workbook)
{
    dialogs.chosenWorkbook = workbook;
    w->ui->actionimportfromexcel->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning && !w->poolJobRunning(), 30000);
}

QList<QByteArray> TestGuiImport::plainRecords() const
{
    QList<QByteArray> records;
    // Copies: a record may be a view into the window's arena, gone with an import.
    for (const QByteArray &stored : w->fileContentList) {
        const QByteArray plain = StoredRecord::plain(stored, w->compressLevel);
        records << QByteArray(plain.constData(), plain.size());
    }
    return records;
}

void TestGuiImport::refusedForOtherFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString openOne =
        QStringLiteral("打开一个OFD/类OFD/字段定长文件,然后才可以导入此文件对应的Excel数据(字段中文名一样)...");
    QTest::newRow("no file") << -1 << openOne;
    QTest::newRow("index file") << 0 << openOne;
    QTest::newRow("CSV") << 2 << openOne;
    // Such a file is open: why it takes no import.
    QTest::newRow("FIXED counting characters")
        << 3
        << QStringLiteral("当前打开的字段定长文件按字符计算字段长度,本程序不支持编辑和保存这类文件,所以不能导入Excel数据"
                          "(可以导入的是OFD/类OFD文件和按字节计算字段长度的字段定长文件)...");
}

void TestGuiImport::refusedForOtherFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QList<QByteArray> records{QByteArray("K1  00012345")};
    if (kind == 0)
        window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
    else if (kind == 2)
        window->openCsv(TestLayouts::csv(), {QStringLiteral("A")}, records);
    else if (kind == 3)
        window->openFixed(TestLayouts::fixed({{"C", 4, 0, "C", "代码"}, {"N", 8, 2, "N", "金额"}}, 1), records);
    QCOMPARE(w->currentOpenFileType, kind);
    w->ui->actionimportfromexcel->trigger();
    QCOMPARE(status(), message);
    QCOMPARE(dialogs.titles, QStringList());
    QCOMPARE(dialogs.fileDialogs, 0);
}

void TestGuiImport::declinedQuestionOrNoWorkbook_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("fileDialogs");
    QTest::newRow("否") << false << 0;
    QTest::newRow("是, then no workbook chosen") << true << 1;
}

void TestGuiImport::declinedQuestionOrNoWorkbook()
{
    QFETCH(bool, yes);
    QFETCH(int, fileDialogs);
    openOfd(3, 100);
    dialogs.yes = yes;
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    w->ui->actionimportfromexcel->trigger();
    QCOMPARE(dialogs.titles, QStringList{"警告-从xlsx文件导入数据！"});
    QCOMPARE(dialogs.texts, QStringList{kQuestion});
    QCOMPARE(dialogs.fileDialogs, fileDialogs);
    if (fileDialogs)
        QCOMPARE(dialogs.caption, QStringLiteral("打开"));
    // Both end silently.
    QCOMPARE(status(), QStringLiteral("before"));
    QVERIFY(!w->taskRunning);
    QCOMPARE(plainRecords().size(), 3);
}

void TestGuiImport::importReplacesEveryRecord_data()
{
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<bool>("primaryWindowOpen");
    QTest::newRow("records stored plain") << 0 << false;
    QTest::newRow("records stored compressed") << 6 << false;
    QTest::newRow("primary-key window open") << 0 << true;
}

void TestGuiImport::importReplacesEveryRecord()
{
    QFETCH(int, compressLevel);
    QFETCH(bool, primaryWindowOpen);
    WindowFixture::Options options;
    options.settings.insert(QStringLiteral("compresslevel"), QString::number(compressLevel));
    makeWindow(options);
    QCOMPARE(w->compressLevel, compressLevel);
    openOfd(25, 10);
    if (primaryWindowOpen)
        w->dialogShowPrimaryCheck = reinterpret_cast<DialogShowPrimaryCheck *>(&fakePrimaryWindow);
    // Page 3 is shown and a record is in the comparer.
    w->pageJump(3, 2);
    w->tableWidget->setCurrentCell(2, 0);
    w->actionEditCompare->trigger();
    QCOMPARE(w->compareData.size(), 1);

    runImport(writeBook(importedRows(12)));
    QList<QByteArray> expected;
    for (int i = 0; i < 12; ++i)
        expected << importedRecord(i);
    QCOMPARE(plainRecords(), expected);
    // Each record in the store's own form (short ones that would not shrink stay plain).
    if (compressLevel != 0)
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(w->fileContentList.at(i), StoredRecord::compress(expected.at(i), compressLevel));
    // Page 1 of the new records, the page count following them.
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(w->pageCount, 2);
    QVERIFY(w->ui->framePage->isVisibleTo(w));
    QCOMPARE(w->tableWidget->rowCount(), 10);
    QCOMPARE(w->tableWidget->item(0, 0)->text(), QStringLiteral("new0"));
    QCOMPARE(w->tableWidget->item(1, 1)->text(), QStringLiteral("1.50"));
    QCOMPARE(w->currentTableRow, 0);
    QCOMPARE(w->currentTableColumn, 0);
    QCOMPARE(w->statusLabelRowsCount->text(), QStringLiteral("记录数:12行,共计2页"));
    // No cell is current, and the position field says no old one either.
    QCOMPARE(w->statusLabelRowsAndCol->text(), QStringLiteral("文件内0行0列"));
    QVERIFY(w->compareData.isEmpty());
    QVERIFY(w->fileModified);
    QCOMPARE(w->windowTitle(), w->mainWindowTitle + "-" + kFileName + "-导入数据待保存");
    // The record-count line and the place of the end line follow the new count.
    QCOMPARE(w->fileHeaderList.last(), QStringLiteral("00000012"));
    QCOMPARE(w->ofdFooterLineNumber, 13 + 12 + 1);
    QCOMPARE(w->primaryCheckDataChanged, primaryWindowOpen);
    QCOMPARE(status(), primaryWindowOpen ? QStringLiteral("导入完毕,从Excel导入数据12行,请重新进行主键冲突检查...")
                                         : QStringLiteral("导入完毕,从Excel导入数据12行"));
    QVERIFY(w->importExcelContentList.isEmpty());
    QCOMPARE(w->importExcelRowCount.load(), 12);

    // Fewer records than a page: the page bar goes.
    runImport(writeBook(importedRows(3)));
    QCOMPARE(plainRecords().size(), 3);
    QCOMPARE(w->pageCount, 1);
    QVERIFY(!w->ui->framePage->isVisibleTo(w));
}

void TestGuiImport::fixedFileGetsItsCountLine()
{
    // Code C(2), amount N(6,2), note C(3); records of 2 or 3 fields.
    FIXEDFileDefinition layout =
        TestLayouts::fixed({{"C", 2, 0, "C", "代码"}, {"N", 6, 2, "N", "金额"}, {"C", 3, 0, "C", "说明"}});
    layout.setRowLengthHash({{8, 2}, {11, 3}});
    layout.setRowcountcheckrow(1);
    LoadedRecords lines;
    lines.headerLines = QStringList{"0003"};
    lines.records = {"AA000100", "BB000200xyz", "CC000300"};
    window->openFixed(layout, std::move(lines));

    runImport(writeBook(TestXlsx::textRow(2, {"X1", "1.5"}) + TestXlsx::textRow(3, {"X2", "", "n"}),
                        {"代码", "金额", "说明"}));
    QCOMPARE(plainRecords(), (QList<QByteArray>{"X1000150", "X2      n  "}));
    QCOMPARE(w->fileHeaderList, QStringList{"0002"});
}

void TestGuiImport::failuresLeaveTheFileAsItWas_data()
{
    QTest::addColumn<QByteArray>("workbook"); // rows after the titles; "damaged": no workbook at all
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("message");

    const QString failed = QStringLiteral("导入失败,请查看具体失败原因...");
    QTest::newRow("a title differs")
        << importedRows(2) << QStringList{"名称", "金额(元)"} << "导入失败警告！"
        << QStringList{"选择的文件第B列不是[金额],请确认你导入的文件第一行标题和当前打开的文件列名一致,"
                       "你可以使用数据导出功能导出一份Excel文件后编辑导入！"}
        << failed;
    QTest::newRow("a damaged workbook") << QByteArray("damaged") << QStringList() << "导入失败警告！"
                                        << QStringList{XlsxImport::messageCannotLoad()} << failed;
    QTest::newRow("faults in two rows")
        << TestXlsx::textRow(2, {"a", "x"}) + TestXlsx::textRow(3, {"b", "1"}) + TestXlsx::textRow(4, {"toolongname", "1"})
        << QStringList{"名称", "金额"} << "Excel导入失败详情"
        << QStringList{"Excel第[2]行,字段[金额]应当是一个数值或者为空,但是现在看起来并不是",
                       "Excel第[4]行,字段[名称]长度不应当大于[8]"}
        << failed;
    QTest::newRow("no data rows") << QByteArray() << QStringList{"名称", "金额"} << QString() << QStringList()
                                  << "导入的Excel有效数据行数为0...";
    // A small workbook that inflates to gigabytes ends with its message, not in
    // silence with the memory full.
    QTest::newRow("a workbook that inflates beyond use") << QByteArray("inflating") << QStringList() << "导入失败警告！"
                                                         << QStringList{XlsxImport::messageTooLarge()} << failed;
}

void TestGuiImport::failuresLeaveTheFileAsItWas()
{
    QFETCH(QByteArray, workbook);
    QFETCH(QStringList, titles);
    QFETCH(QString, dialogTitle);
    QFETCH(QStringList, errors);
    QFETCH(QString, message);
    openOfd(5, 100);
    window->editRecord(1, "edited  00000001");
    const QString title = w->windowTitle();
    const QStringList header = w->fileHeaderList;
    const QList<QByteArray> before = plainRecords();

    QString path;
    if (workbook == "damaged") {
        path = window->writeDataFile(QStringLiteral("import.xlsx"), "PK no workbook");
    } else if (workbook == "inflating") {
        // A shared string of 1 GiB, in 1 MiB.
        TestXlsx::Book book;
        book.withSharedStrings = true;
        book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        QList<TestZip::Entry> entries = TestXlsx::entries(book);
        entries[5] = TestZip::repeated(entries.at(5).name, TestXlsx::sharedStringsHead() + "<si><t>",
                                       QByteArray(1 << 20, 'x'), 1024, "</t></si></sst>");
        path = window->dataPath(QStringLiteral("import.xlsx"));
        QVERIFY(TestZip::write(path, entries));
    } else {
        path = writeBook(workbook, titles);
    }
    runImport(path);

    QCOMPARE(dialogs.titles.mid(1), dialogTitle.isEmpty() ? QStringList() : QStringList{dialogTitle});
    if (errors.size() == 1)
        QCOMPARE(dialogs.texts.mid(1), errors);
    else if (errors.size() > 1)
        QCOMPARE(dialogs.errorRows, errors);
    QCOMPARE(status(), message);
    QCOMPARE(plainRecords(), before);
    QCOMPARE(w->fileHeaderList, header);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->fileModified);
    QVERIFY(!w->taskRunning);
    QVERIFY(w->importExcelContentList.isEmpty());
}

void TestGuiImport::busyWhileTheJobRuns()
{
    openOfd(3, 100);
    const QString path = writeBook(importedRows(20000));
    dialogs.chosenWorkbook = path;
    QVERIFY(!QGuiApplication::overrideCursor());
    w->ui->actionimportfromexcel->trigger();
    // Until the finished slot runs, other commands are refused with the busy text,
    // and the wait cursor shows.
    QVERIFY(w->taskRunning);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(status(), QStringLiteral("正在分析校验Excel文件，请耐心等待...(按Esc键可取消)"));
    w->ui->actionimportfromexcel->trigger();
    QCOMPARE(status(), QStringLiteral("正在装载Excel文件,请耐心等待...(按Esc键可取消)"));
    QCOMPARE(dialogs.titles.size(), 1);
    // Progress arrives by the signal and shows the rows analysed.
    QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("已分析数据")) || !w->taskRunning, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning && !w->poolJobRunning(), 30000);
    QCOMPARE(plainRecords().size(), 20000);
    QVERIFY(!QGuiApplication::overrideCursor());
    w->importExcelRowCount = 300;
    emit w->signals_update_import_excel_status();
    QCOMPARE(status(), QStringLiteral("已分析数据300行,请耐心等待...(按Esc键可取消)"));
}

void TestGuiImport::escapeStopsTheJob()
{
    openOfd(3, 100);
    const QList<QByteArray> before = plainRecords();
    const QString title = w->windowTitle();
    dialogs.chosenWorkbook = writeBook(importedRows(200000));
    w->ui->actionimportfromexcel->trigger();
    QVERIFY(w->poolJobRunning());
    // Escape stops the job at its next progress point: nothing of it reaches the
    // records, the window is idle again and says so.
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning && !w->poolJobRunning(), 30000);
    QCOMPARE(status(), QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动..."));
    QVERIFY(w->importExcelRowCount < 200000);
    QCOMPARE(plainRecords(), before);
    QVERIFY(!w->fileModified);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(dialogs.titles.size(), 1);

    // Escape means nothing to the next import.
    runImport(writeBook(importedRows(3)));
    QCOMPARE(plainRecords().size(), 3);
}

void TestGuiImport::closingStopsTheJob()
{
    openOfd(3, 100);
    const QList<QByteArray> before = plainRecords();
    dialogs.chosenWorkbook = writeBook(importedRows(200000));
    w->ui->actionimportfromexcel->trigger();
    QVERIFY(w->poolJobRunning());
    // "是" to quitting during a task: the job stops at its next progress point and
    // nothing of it reaches the records.
    QVERIFY(w->close());
    QVERIFY(!w->poolJobRunning());
    QCOMPARE(dialogs.titles.last(), QStringLiteral("警告！"));
    QVERIFY(w->importFromXlsxWatcher->future().resultCount() == 1 && !w->importFromXlsxWatcher->result());
    QVERIFY(w->importExcelContentList.isEmpty());
    QVERIFY(w->importExcelErrorList.isEmpty());
    QCOMPARE(plainRecords(), before);
    QVERIFY(!w->fileModified);
}

void TestGuiImport::sampleFileComesBackThroughAWorkbook()
{
    // A shipped sample, opened through the open-file road, written into a workbook
    // as the xlsx export writes it (numbers of up to 15 digits as number cells,
    // other values as text, empty values left out) and imported again: the same
    // records, and saved, the same file.
    WindowFixture::Options options;
    options.shippedConfig = true;
    makeWindow(options);
    const QString sample = QStringLiteral(TAV_SOURCE_DIR "/samples/OFD_98_001_20240102_04.TXT");
    const QString copy = window->dataPath(QStringLiteral("OFD_98_001_20240102_04.TXT"));
    QVERIFY(QFile::copy(sample, copy));
    window->openFile(copy);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    const QList<QByteArray> original = plainRecords();
    QVERIFY(original.size() > 3);
    std::vector<const char *> stored;
    for (const QByteArray &record : qAsConst(w->fileContentList))
        stored.push_back(record.constData());

    const QString path = window->dataPath(QStringLiteral("export.xlsx"));
    lxw_workbook_options lxwOptions = {};
    lxwOptions.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &lxwOptions);
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const QList<OFDFieldDefinition> fields = w->ofdFileDefinition.getFieldList();
    for (int c = 0; c < fields.size(); ++c)
        QCOMPARE(worksheet_write_string(sheet, 0, lxw_col_t(c), fields.at(c).getFieldDescribe().toUtf8().constData(),
                                        nullptr),
                 LXW_NO_ERROR);
    for (int i = 0; i < original.size(); ++i) {
        const QStringList values = w->formattedRecordValues(i);
        for (int c = 0; c < values.size(); ++c) {
            const QString &v = values.at(c);
            if (v.isEmpty())
                continue;
            QString digits = v;
            digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            const bool number = fields.at(c).getFieldType() == "N" && digits.size() <= 15;
            QCOMPARE(number ? worksheet_write_number(sheet, lxw_row_t(i + 1), lxw_col_t(c), v.toDouble(), nullptr)
                            : worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(c), v.toUtf8().constData(),
                                                     nullptr),
                     LXW_NO_ERROR);
        }
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    runImport(path);
    QCOMPARE(status(), QStringLiteral("导入完毕,从Excel导入数据%1行").arg(original.size()));
    QCOMPARE(plainRecords(), original);
    // Records given back whole are the open file's own, not copies of their bytes,
    // and the memory they lie in stays with them.
    for (int i = 0; i < w->fileContentList.size(); ++i)
        QCOMPARE(static_cast<const void *>(w->fileContentList.at(i).constData()), static_cast<const void *>(stored[size_t(i)]));
    const QString saved = window->dataPath(QStringLiteral("saved.TXT"));
    QVERIFY(w->saveOFDOrFixedFileWithBackup(saved, QString()));
    QFile a(sample);
    QFile b(saved);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void TestGuiImport::exportedBytesTheTableDoesNotShowComeBack()
{
    // Records whose bytes the table does not all show (a character cut at the
    // name's end, trailing full-width blanks, "-0", zeros after blanks), exported by
    // the window's xlsx export and imported back unchanged: saved, the same file.
    const QList<QByteArray> records{QByteArray::fromHex("41d6d0d6d0d6d081") + "-0000000",
                                    QByteArray::fromHex("d6d0a1a120202020") + "  001234",
                                    QByteArray("plain   ") + "00012345"};
    openOfdRecords(records);
    const QString before = window->dataPath(QStringLiteral("before.TXT"));
    QVERIFY(w->saveOFDOrFixedFileWithBackup(before, QString()));

    const QString workbook = window->dataPath(QStringLiteral("export.xlsx"));
    w->openXlsxAfterSave = false;
    QVERIFY(w->save2Xlsx(workbook, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning && !w->exportRunning && !w->poolJobRunning(), 30000);
    // The cut character is named when the export ends.
    QVERIFY2(status().contains(QStringLiteral("第1行[名称]含有文件编码无法识别的字节")), qPrintable(status()));

    runImport(workbook);
    QCOMPARE(status(), QStringLiteral("导入完毕,从Excel导入数据3行"));
    QCOMPARE(plainRecords(), records);
    const QString after = window->dataPath(QStringLiteral("after.TXT"));
    QVERIFY(w->saveOFDOrFixedFileWithBackup(after, QString()));
    QFile a(before);
    QFile b(after);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void TestGuiImport::rowsMovedOrLeftOutInTheWorkbook_data()
{
    QTest::addColumn<QList<int>>("order"); // the records in the rows of the workbook
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<int>>("expected"); // the records after the import
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("message");

    const QString done = QStringLiteral("导入完毕,从Excel导入数据%1行");
    const QString ask = QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
    QTest::newRow("sorted by amount") << QList<int>{1, 0, 3, 2, 4, 5} << true << QList<int>{1, 0, 3, 2, 4, 5}
                                      << QString() << done.arg(6);
    // The blank records at the end, in the middle: rows of empty texts.
    QTest::newRow("blank records as exported") << QList<int>{0, 1, 2, 3, 4, 5} << true
                                                << QList<int>{0, 1, 2, 3, 4, 5} << QString() << done.arg(6);
    // A spreadsheet program may save the empty texts as blank cells: the blank
    // record at the end is then no row.
    QTest::newRow("the blank record at the end left out, 否")
        << QList<int>{0, 1, 2, 3, 4} << false << QList<int>{0, 1, 2, 3, 4, 5}
        << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第6行(空白记录)不在Excel中,导入后将被删除") + ask
        << QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动...");
    QTest::newRow("the blank record at the end left out, 是")
        << QList<int>{0, 1, 2, 3, 4} << true << QList<int>{0, 1, 2, 3, 4}
        << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第6行(空白记录)不在Excel中,导入后将被删除") + ask
        << done.arg(5);
    QTest::newRow("the record of the full-width blank deleted, 否")
        << QList<int>{1, 2, 3, 4, 5} << false << QList<int>{0, 1, 2, 3, 4, 5}
        << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第1行不在Excel中,导入后将被删除") + ask
        << QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动...");
}

void TestGuiImport::rowsMovedOrLeftOutInTheWorkbook()
{
    // The records of the issue: 中文 with a trailing full-width blank, amount 2; 中文,
    // amount 1; 中文字a and the lead byte 0x81 or 0x82 of a cut character, amounts
    // 4 and 3; and two blank records (as "新增行" makes them).
    QFETCH(QList<int>, order);
    QFETCH(bool, confirm);
    QFETCH(QList<int>, expected);
    QFETCH(QString, question);
    QFETCH(QString, message);
    const QList<QByteArray> records{QByteArray::fromHex("d6d0cec4a1a12020") + "00000200",
                                    QByteArray::fromHex("d6d0cec420202020") + "00000100",
                                    QByteArray::fromHex("d6d0cec4d7d66181") + "00000400",
                                    QByteArray(16, ' '),
                                    QByteArray::fromHex("d6d0cec4d7d66182") + "00000300",
                                    QByteArray(16, ' ')};
    openOfdRecords(records);

    // The window's records, exported as the user left them in the workbook.
    ExportTable table = w->exportTableOfOpenFile();
    table.values = [&](int row) { return w->formattedRecordValues(order.at(row)); };
    const QString workbook = window->dataPath(QStringLiteral("edited.xlsx"));
    const QString written = exportWorkbook(workbook, table, order.size());
    QVERIFY2(written.isEmpty(), qPrintable(written));

    dialogs.confirm = confirm;
    runImport(workbook);
    QStringList asked{QStringLiteral("请确认是否从Excel导入数据到当前打开的OFD/类OFD/字段定长文件")};
    if (!question.isEmpty())
        asked << question;
    QCOMPARE(dialogs.texts.size(), asked.size());
    QVERIFY(dialogs.texts.first().startsWith(asked.first()));
    if (!question.isEmpty()) {
        QCOMPARE(dialogs.texts.last(), question);
        // The analysis is over: the status bar says what the window waits for.
        QCOMPARE(dialogs.statusWhileConfirming,
                 QStringList{QStringLiteral("已分析数据%1行,请确认是否导入...").arg(order.size())});
    }
    QCOMPARE(status(), message);
    QList<QByteArray> after;
    for (int i : qAsConst(expected))
        after << records.at(i);
    QCOMPARE(plainRecords(), after);
    QCOMPARE(w->fileModified, message.startsWith(QStringLiteral("导入完毕")));
}

void TestGuiImport::recordsShownAlikeAreAskedAbout_data()
{
    QTest::addColumn<QList<int>>("order"); // the records in the rows of the workbook
    QTest::addColumn<QString>("memo");     // typed over the memo of the second row, if not empty
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<QByteArray>>("expected"); // the records after the import
    QTest::addColumn<QString>("question");

    const QString ask = QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
    // Records 1 and 3 are shown alike (D00001 中文 2.00), record 1 with a trailing
    // full-width blank; so are records 4 and 5 (S00003 CD 0.00), record 4 with "-0".
    const QList<QByteArray> records = alikeRecords();
    // One row for records 1 and 3, its memo typed over, between S00003 and S00003
    // again: as few changes and pairs out of order either way. Record 2 goes.
    const QString edited = QStringLiteral("当前文件有5条记录,导入后将有3条记录;\r\n当前文件第2行不在Excel中,导入后将被删除;"
                                          "\r\n当前文件第1行、第3行在Excel中无法分辨,只有1行可能是它们,导入后将只保留1条,"
                                          "第1行[名称]末尾的全角空格将不保留")
                           + ask;
    const QList<QByteArray> typedOver{records.at(3), "D00001" + QByteArray::fromHex("d6d0cec420202020") + "00000200memo",
                                      records.at(4)};
    QTest::newRow("one row for two alike, edited: 否") << QList<int>{3, 0, 4} << "memo" << false << records << edited;
    QTest::newRow("one row for two alike, edited: 是") << QList<int>{3, 0, 4} << "memo" << true << typedOver << edited;
    // The row left stands after records 1 - 3: as few changes and pairs out of order
    // whichever of records 4 and 5 it is. Written as shown, the "-0" goes.
    const QString deleted = QStringLiteral("当前文件有5条记录,导入后将有4条记录;\r\n当前文件第4行、第5行在Excel中无法分辨,"
                                           "只有1行可能是它们,导入后将只保留1条,第4行[金额]的负号将不保留")
                            + ask;
    QTest::newRow("one of two alike deleted: 否") << QList<int>{0, 1, 2, 3} << QString() << false << records << deleted;
    QTest::newRow("one of two alike deleted: 是")
        << QList<int>{0, 1, 2, 3} << QString() << true << QList<QByteArray>{records.at(0), records.at(1), records.at(2), records.at(4)}
        << deleted;
}

void TestGuiImport::recordsShownAlikeAreAskedAbout()
{
    QFETCH(QList<int>, order);
    QFETCH(QString, memo);
    QFETCH(bool, confirm);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QString, question);
    const QList<QByteArray> records = alikeRecords();
    const QList<TestLayouts::Field> fields{{"C", 6, 0, "CODE", "代码"},
                                           {"C", 8, 0, "NAME", "名称"},
                                           {"N", 8, 2, "AMOUNT", "金额"},
                                           {"C", 4, 0, "MEMO", "备注"}};
    openOfdRecords(records, fields);
    ExportTable table = w->exportTableOfOpenFile();
    table.values = [&](int row) {
        QStringList values = w->formattedRecordValues(order.at(row));
        if (row == 1 && !memo.isEmpty())
            values[3] = memo;
        return values;
    };
    const QString workbook = window->dataPath(QStringLiteral("alike.xlsx"));
    const QString written = exportWorkbook(workbook, table, order.size());
    QVERIFY2(written.isEmpty(), qPrintable(written));

    dialogs.confirm = confirm;
    runImport(workbook);
    QCOMPARE(dialogs.texts.size(), 2);
    QVERIFY2(dialogs.texts.last() == question, qPrintable(dialogs.texts.last()));
    QCOMPARE(plainRecords(), expected);
    // 否: the file as it was, byte for byte, and nothing to save.
    QCOMPARE(w->fileModified, confirm);
    if (!confirm)
        QCOMPARE(status(), QStringLiteral("已取消从Excel导入数据,当前文件没有任何改动..."));
}

QTEST_MAIN(TestGuiImport)
#include "tst_gui_import.moc"
