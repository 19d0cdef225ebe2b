/*
 * Qt Test cases that open the viewing dialogs through the main window, the way a user does. init
 * builds a MainWindow through WindowFixture before each test, and cleanup destroys it. The helpers
 * load OFD or CSV content with test layouts made in code. Dialogs the window opens are found as
 * its direct children of a dialog type, so each test relies on the window parenting them directly
 * to itself. The cases cover row details on double-click, the magnifier, the character view and
 * its encoding, the compare store and its view, and the sample files opened through the normal
 * open path.
 */
#include <QtTest>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowcharset.h"
#include "view/dialogshowtablecompareview.h"
#include "view/dialogshowtablerow.h"

namespace
{
// TAV_SOURCE_DIR must be defined at build time as the source tree root.
const QString DbfFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");

// Fund code C(6), business code C(3), amount N(10,2), memo C(10).
OFDFileDefinition ofdLayout()
{
    return TestLayouts::ofd({{"C", 6, 0, "FundCode", "基金代码"},
                             {"C", 3, 0, "BusinessCode", "业务代码"},
                             {"N", 10, 2, "Amount", "金额"},
                             {"C", 10, 0, "Memo", "备注"}});
}

// Builds one 29-byte record: a zero-padded six-digit fund code, business code "022" for odd i and
// "020" for even i, the amount 123450 + i as ten digits, and a GB18030 memo padded or cut to 10
// bytes. With two implied decimals, i = 15 gives 1,234.65.
QByteArray ofdRecord(int i, const QString &memo = QString())
{
    QByteArray bytes = QByteArray::number(i).rightJustified(6, '0');
    bytes += (i % 2 ? "022" : "020");
    bytes += QByteArray::number(123450 + i).rightJustified(10, '0');
    bytes += QTextCodec::codecForName("GB18030")->fromUnicode(memo).leftJustified(10, ' ', true);
    return bytes;
}

CsvFileDefinition csvLayout(const QString &encoding)
{
    CsvFileDefinition layout = TestLayouts::csv({QStringLiteral("代码"), QStringLiteral("净值")});
    layout.setEcoding(encoding);
    layout.setFileIni(QStringLiteral("CSV_test.ini"));
    return layout;
}

template <typename T>
QList<T *> opened(MainWindow *w)
{
    // Only direct children count, so dialogs opened from inside other dialogs are not included.
    return w->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

class TestGuiDialogsMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void doubleClickOpensRowDetails();
    void doubleClickOnIndexFileOpensNothing();
    void magnifierOfTheCurrentCell();
    void characterViewInTheFileEncoding_data();
    void characterViewInTheFileEncoding();
    void characterViewOfAnEncodingWithoutCodec();
    void compareStoreAndView();
    void compareViewOfCsvAndDbf();
    void samplesThroughTheOpenRoad_data();
    void samplesThroughTheOpenRoad();

private:
    void makeWindow(const WindowFixture::Options &options = {});
    void openOfd(int records, int pageRowSize);
    void openCsv(const QList<QByteArray> &records, const QString &encoding);
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestGuiDialogsMain::init()
{
    makeWindow();
}

void TestGuiDialogsMain::makeWindow(const WindowFixture::Options &options)
{
    // rebuild replaces the fixture and hands back its new main window, so w changes on every call.
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

void TestGuiDialogsMain::cleanup()
{
    // Resetting the fixture destroys the main window and, with it, every dialog it parented.
    window.reset();
    w = nullptr;
}

void TestGuiDialogsMain::openOfd(int records, int pageRowSize)
{
    QList<QByteArray> content;
    for (int i = 0; i < records; ++i)
        content << ofdRecord(i, i == 11 ? QStringLiteral("中") : QString());
    // The page size is set before the content is opened.
    window->setRowsPerPage(pageRowSize);
    window->openOfd(ofdLayout(), content);
}

void TestGuiDialogsMain::openCsv(const QList<QByteArray> &records, const QString &encoding)
{
    window->openCsv(csvLayout(encoding), {QStringLiteral("代码"), QStringLiteral("净值")}, records);
}

void TestGuiDialogsMain::doubleClickOpensRowDetails()
{
    WindowFixture::Options options;
    // The dictionary maps business-code values to meanings, and the tip dictionary gives the
    // field's tooltip text.
    options.configFiles = {{"OFD_Dictionary.ini", "[TEST]\nBusinessCode=020:认购|022:申购\n"},
                           {"OFD_TipDictionary.ini", "[TEST]\nBusinessCode=业务代码说明\n"}};
    makeWindow(options);
    openOfd(25, 10);
    w->pageJump(2, 0);

    // The table's own signal reaches the window by name.
    QVERIFY(QMetaObject::invokeMethod(w->tableWidget, "cellDoubleClicked", Q_ARG(int, 1), Q_ARG(int, 2)));
    QCOMPARE(w->currentTableRow, 1);
    QCOMPARE(w->currentTableColumn, 2);
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("查看第12行数据"));
    const QList<DialogShowTableRow *> windows = opened<DialogShowTableRow>(w);
    QCOMPARE(windows.size(), 1);
    DialogShowTableRow *details = windows.first();
    QCOMPARE(details->windowTitle(), QStringLiteral("查看表格行记录-第12行"));
    QVERIFY(details->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!details->isModal());

    QTableWidget *table = details->table();
    // One details row per layout field, so four rows.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("业务代码"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("BusinessCode"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("022"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("申购"));
    QVERIFY(table->item(1, 0)->toolTip().startsWith(QStringLiteral("业务代码说明")));
    QCOMPARE(table->item(2, 2)->text(), w->tableWidget->item(1, 2)->text()); // as shown, separators included
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("中"));

    // A record whose memo is empty: empty value and meaning.
    w->tableWidget->setCurrentCell(0, 2);
    w->showRowDetails();
    DialogShowTableRow *second = opened<DialogShowTableRow>(w).last();
    QCOMPARE(second->windowTitle(), QStringLiteral("查看表格行记录-第11行"));
    QCOMPARE(second->table()->item(3, 2)->text(), QString());
    QCOMPARE(second->table()->item(3, 3)->text(), QString());
    QCOMPARE(second->table()->item(1, 3)->text(), QStringLiteral("认购"));

    // The windows keep their copy when another file replaces this one.
    window->openOfd(ofdLayout(), {ofdRecord(99)});
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("022"));
}

void TestGuiDialogsMain::doubleClickOnIndexFileOpensNothing()
{
    window->openIndex({}, {"OFD_001_002_20240102_01.TXT"});
    QVERIFY(QMetaObject::invokeMethod(w->tableWidget, "cellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 0)));
    // A double-click on an index file's table opens no details window.
    QVERIFY(opened<DialogShowTableRow>(w).isEmpty());
}

void TestGuiDialogsMain::magnifierOfTheCurrentCell()
{
    openOfd(30, 10);
    w->pageJump(3, 0);
    w->tableWidget->setCurrentCell(4, 2);
    w->showMagnify();
    QList<DialogMagnify *> windows = opened<DialogMagnify>(w);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("数据放大镜-第25行第3列"));
    QCOMPARE(windows.first()->textEdit()->toPlainText(), w->tableWidget->item(4, 2)->text());

    // Record 0 of page 1 has an empty memo: no window.
    w->pageJump(1, 0);
    w->tableWidget->setCurrentCell(0, 3);
    w->showMagnify();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("该单元格无数据..."));
    // A cell with no data gives a status message and no second magnifier.
    QCOMPARE(opened<DialogMagnify>(w).size(), 1);
}

void TestGuiDialogsMain::characterViewInTheFileEncoding_data()
{
    QTest::addColumn<QString>("encoding"); // empty: an OFD file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QString>("message");

    QTest::newRow("OFD in GB18030") << "" << "十六进制GB18030"
                                    << QStringList{QStringLiteral("中"), "2", "D6D0", "4E2D", ""} << "";
    QTest::newRow("CSV in UTF-8") << "UTF-8" << "十六进制UTF-8"
                                  << QStringList{QStringLiteral("中"), "3", "E4B8AD", "4E2D", ""} << "";
}

void TestGuiDialogsMain::characterViewOfAnEncodingWithoutCodec()
{
    // A layout never carries an encoding without a codec (the layout loaders make
    // it unusable); should one come through, UTF-8 is shown and the name is told.
    openCsv({QByteArray("A1,B")}, QStringLiteral("IBM-NO-SUCH"));
    QString name;
    QString missing;
    // The codec comes back together with the name to show and, through the last out-parameter, the
    // name that had no codec.
    QTextCodec *codec = w->currentFileCodecForCharacterView(&name, &missing);
    QVERIFY(codec);
    QCOMPARE(codec->name(), QByteArray("UTF-8"));
    QCOMPARE(name, QStringLiteral("UTF-8"));
    QCOMPARE(missing, QStringLiteral("IBM-NO-SUCH"));
}

void TestGuiDialogsMain::characterViewInTheFileEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(QString, message);
    int row = 0;
    int column = 0;
    if (encoding.isEmpty()) {
        // A single 100-row page holds all 12 records, so row 11, column 3 is record 11's memo "中".
        openOfd(12, 100);
        row = 11;
        column = 3;
    } else {
        // The name the layout records (as a DBF table records its code page) may
        // name no available codec.
        openCsv({QByteArray("A1,") + QString::fromUtf8("中\t").toUtf8()}, encoding);
        column = 1;
    }
    w->tableWidget->setCurrentCell(row, column);
    // Clearing the status first means the final check sees only what showCharacter wrote, which is
    // expected to be nothing.
    w->statusBar_disPlayMessage(QString());
    w->showCharacter();
    const QList<DialogShowCharset *> windows = opened<DialogShowCharset>(w);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("查看十六进制字符编码"));
    QTableWidget *table = windows.first()->table();
    QTEST(table->horizontalHeaderItem(2)->text(), "title");
    QTEST(QStringList({table->item(0, 0)->text(), table->item(0, 1)->text(), table->item(0, 2)->text(),
                       table->item(0, 3)->text(), table->item(0, 4)->text()}),
          "firstRow");
    if (!encoding.isEmpty()) {
        // The tab after the character, with its name.
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("09"));
        // The tab row's note is the main window's description for code 9.
        QCOMPARE(table->item(1, 4)->text(), w->specialCharacterHash.value(9));
    }
    QCOMPARE(w->statusLabelMessage->text(), message);
}

void TestGuiDialogsMain::compareStoreAndView()
{
    openOfd(25, 10);

    // Refusals before two records are stored.
    w->on_actionsOpenCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("请将需要对比的行加入比对器..."));
    w->pageJump(2, 0);
    w->tableWidget->clearSelection();
    // Row 5 of page 2 is record 15. Although three cells are selected, only one row is stored,
    // under its 1-based line number 16.
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(5, 0, 5, 2), true);
    w->actionEditCompare->trigger();
    QCOMPARE(w->compareData.keys(), QList<int>{16});
    QCOMPARE(w->compareData.value(16).at(0), QStringLiteral("000015"));
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("比对器内已加入1行数据"));
    w->on_actionsOpenCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("只有一行数据,你让臣妾怎么比对..."));

    // A batch of two ranges on page 3, rows never scrolled into view included.
    w->pageJump(3, 0);
    w->tableWidget->clearSelection();
    // On page 3, rows 0–1 and 4 are records 20, 21 and 24, stored as 21, 22 and 25. The keys come
    // back in ascending order after the earlier 16.
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(4, 1, 4, 1), true);
    w->actionEditCompareBatch->trigger();
    QCOMPARE(w->compareData.keys(), (QList<int>{16, 21, 22, 25}));
    QCOMPARE(w->compareData.value(25).at(0), QStringLiteral("000024"));

    w->on_actionsOpenCompare_triggered();
    const QList<DialogShowTableCompareView *> views = opened<DialogShowTableCompareView>(w);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.first()->windowTitle(), QStringLiteral("行比对器视图"));
    QVERIFY(views.first()->testAttribute(Qt::WA_DeleteOnClose));
    QTableWidget *table = views.first()->table();
    QCOMPARE(table->rowCount(), 4);
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c)
        titles << table->horizontalHeaderItem(c)->text();
    QCOMPARE(titles, (QStringList{"数据行号", "基金代码", "业务代码", "金额", "备注"}));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("16"));
    // Record 15's amount 0000123465 with two implied decimals is shown as 1,234.65.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("1,234.65"));
    QVERIFY(table->item(0, 3)->textAlignment() & Qt::AlignRight);
    // Fund code, business code and amount differ among records 15, 20, 21 and 24; the memo is
    // empty in all four, so column 4 does not differ.
    QCOMPARE(views.first()->differingColumns(), (QList<int>{1, 2, 3}));

    // The view keeps its rows; the store is emptied.
    w->on_actionClearCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("比对器内容清除完毕..."));
    QVERIFY(w->compareData.isEmpty());
    QCOMPARE(table->rowCount(), 4);

    // Index files refuse the view.
    window->openIndex({}, {"OFD_001_002_20240102_01.TXT"});
    w->on_actionsOpenCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("索引文件不支持使用比对器..."));
}

void TestGuiDialogsMain::compareViewOfCsvAndDbf()
{
    WindowFixture::Options options;
    // The config matches gbk*.dbf files and gives descriptions to NAME, QTY and BDATE.
    options.configFiles = {{"DBF_test.ini", "[Global]\nmatchfilename=gbk*.dbf:测试表\n[Field]\nNAME=名称\nQTY=数量\nBDATE=日期\n"}};
    makeWindow(options);
    openCsv({"A1,1234.50", "A2,1234.5"}, QStringLiteral("UTF-8"));
    QVERIFY(w->csvFieldIsNumber.value(1).getIsNumber());
    // Two rows selected in column 0 store both records.
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    w->editCompareData();
    QStringList titles;
    QStringList types;
    // The titles start with "数据行号". There is one type per field: "S" for text and "N" for numbers,
    // here taken from the CSV column found to be numeric.
    w->compareTitlesAndTypes(&titles, &types);
    QCOMPARE(titles, (QStringList{"数据行号", "代码", "净值"}));
    QCOMPARE(types, (QStringList{"S", "N"}));
    w->on_actionsOpenCompare_triggered();
    QTableWidget *table = opened<DialogShowTableCompareView>(w).last()->table();
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1,234.50"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1,234.5"));
    QCOMPARE(opened<DialogShowTableCompareView>(w).last()->differingColumns(), (QList<int>{1, 2}));

    // DBF: "name-description" titles, numeric types by field type.
    ModalRunner::setDialogHandler([](QDialog *) { return 0; });
    window->openFile(DbfFixtures + "gbk.dbf");
    QCOMPARE(w->currentOpenFileType, 4);
    // Opening another file empties the compare store.
    QVERIFY(w->compareData.isEmpty());
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    w->editCompareData();
    QCOMPARE(w->compareData.size(), 2);
    w->compareTitlesAndTypes(&titles, &types);
    // A DBF field with a configured description is titled "name-description"; AMOUNT has none, so
    // it keeps its bare name.
    QCOMPARE(titles.mid(0, 4), (QStringList{"数据行号", "NAME-名称", "AMOUNT", "QTY-数量"}));
    QCOMPARE(types.mid(0, 3), (QStringList{"S", "N", "N"}));
    QCOMPARE(w->compareData.value(1).at(0), QStringLiteral("基金甲"));
}

void TestGuiDialogsMain::samplesThroughTheOpenRoad_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("kind");

    // The expected kind of each file: 1 OFD, 2 CSV, 3 fixed-width, 4 DBF.
    QTest::newRow("OFD") << "OFD_98_001_20240102_07.TXT" << 1;
    QTest::newRow("CSV") << "NAV_20240102.csv" << 2;
    QTest::newRow("FIXED") << "BANKSHARE_20240102.TXT" << 3;
    QTest::newRow("DBF") << "QUOTE20240102.DBF" << 4;
}

void TestGuiDialogsMain::samplesThroughTheOpenRoad()
{
    QFETCH(QString, sample);
    WindowFixture::Options options;
    // These samples are opened with the shipped configuration, not with config files written by
    // the test.
    options.shippedConfig = true;
    makeWindow(options);
    window->openFile(QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample);
    QTEST(w->currentOpenFileType, "kind");
    QTableWidget *main = w->tableWidget;
    QVERIFY(main->rowCount() >= 2);

    // Row details list every column with the value the table shows.
    QVERIFY(QMetaObject::invokeMethod(main, "cellDoubleClicked", Q_ARG(int, 1), Q_ARG(int, 0)));
    DialogShowTableRow *details = opened<DialogShowTableRow>(w).last();
    QCOMPARE(details->table()->rowCount(), main->columnCount());
    for (int c = 0; c < main->columnCount(); ++c) {
        const QTableWidgetItem *item = main->item(1, c);
        // A cell with no item in the main table should appear as empty text in the details.
        QCOMPARE(details->table()->item(c, 2)->text(), item ? item->text() : QString());
    }

    // The first two records side by side, one column per field.
    main->clearSelection();
    main->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    w->editCompareData();
    QCOMPARE(w->compareData.keys(), (QList<int>{1, 2}));
    w->on_actionsOpenCompare_triggered();
    DialogShowTableCompareView *view = opened<DialogShowTableCompareView>(w).last();
    // The compare view has one column per field plus the record-number column.
    QCOMPARE(view->table()->columnCount(), main->columnCount() + 1);
    QCOMPARE(view->table()->rowCount(), 2);

    // The first cell's characters in the file's encoding.
    main->setCurrentCell(0, 0);
    w->showCharacter();
    QCOMPARE(opened<DialogShowCharset>(w).size(), 1);
}

QTEST_MAIN(TestGuiDialogsMain)
#include "tst_gui_dialogs_main.moc"
