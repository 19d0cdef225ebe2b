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
#include "model/utils.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowcharset.h"
#include "view/dialogshowtablecompareview.h"
#include "view/dialogshowtablerow.h"

namespace
{
// Fund code C(6), business code C(3), amount N(10,2), memo C(10).
OFDFileDefinition ofdLayout()
{
    struct FieldShape { const char *type; int length; int decimals; const char *name; const char *describe; };
    const QList<FieldShape> shapes{{"C", 6, 0, "FundCode", "基金代码"},
                            {"C", 3, 0, "BusinessCode", "业务代码"},
                            {"N", 10, 2, "Amount", "金额"},
                            {"C", 10, 0, "Memo", "备注"}};
    QList<OFDFieldDefinition> fields;
    int offset = 0;
    for (const FieldShape &shape : shapes) {
        OFDFieldDefinition field;
        field.setFieldType(QString::fromLatin1(shape.type));
        field.setLength(shape.length);
        field.setDecLength(shape.decimals);
        field.setRowBeginIndex(offset);
        field.setFieldName(QString::fromLatin1(shape.name));
        field.setFieldDescribe(QString::fromUtf8(shape.describe));
        fields << field;
        offset += shape.length;
    }
    OFDFileDefinition layout;
    layout.setUseAble(true);
    layout.setFieldCount(fields.size());
    layout.setFieldList(fields);
    layout.setRowLength(offset);
    layout.setDictionary(QStringLiteral("TEST"));
    return layout;
}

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
    QList<CsvFieldDefinition> fields;
    for (const QString &describe : {QStringLiteral("代码"), QStringLiteral("净值")}) {
        CsvFieldDefinition field;
        field.setFieldDescribe(describe);
        fields << field;
    }
    CsvFileDefinition layout;
    layout.setUseAble(true);
    layout.setSplit(QStringLiteral(","));
    layout.setEcoding(encoding);
    layout.setFileIni(QStringLiteral("CSV_test.ini"));
    layout.setFieldList(fields);
    return layout;
}

template <typename T>
QList<T *> opened(MainWindow *w)
{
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
    void compareStoreAndView();
    void compareViewOfCsvAndDbf();
    void samplesThroughTheOpenRoad_data();
    void samplesThroughTheOpenRoad();

private:
    void openOfd(int records, int pageRowSize);
    void openCsv(const QList<QByteArray> &records, const QString &encoding);
    MainWindow *w = nullptr;
};

void TestGuiDialogsMain::init()
{
    static char name[] = "tst_gui_dialogs_main";
    static char *argv[] = {name, nullptr};
    w = new MainWindow(1, argv);
    w->resize(1000, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestGuiDialogsMain::cleanup()
{
    delete w;
    w = nullptr;
}

void TestGuiDialogsMain::openOfd(int records, int pageRowSize)
{
    QList<QByteArray> content;
    for (int i = 0; i < records; ++i)
        content << ofdRecord(i, i == 11 ? QStringLiteral("中") : QString());
    w->clear_Table_Info();
    w->currentOpenFileType = 1;
    w->ofdFileDefinition = ofdLayout();
    w->ofdCodec = QTextCodec::codecForName("GB18030");
    w->fileContentList = content;
    w->compressLevel = 0;
    w->pageRowSize = pageRowSize;
    w->init_OFDTable();
}

void TestGuiDialogsMain::openCsv(const QList<QByteArray> &records, const QString &encoding)
{
    w->clear_Table_Info();
    w->currentOpenFileType = 2;
    w->csvFileDefinition = csvLayout(encoding);
    w->fileContentList = records;
    w->compressLevel = 0;
    w->init_CSVTable({QStringLiteral("代码"), QStringLiteral("净值")});
}

void TestGuiDialogsMain::doubleClickOpensRowDetails()
{
    w->ofdDictionary.addDictionary(QStringLiteral("TEST_BusinessCode=020:认购|022:申购"));
    w->tipDictionary.insert(QStringLiteral("OFDTEST"), {{QStringLiteral("BusinessCode"), QStringLiteral("业务代码说明")}});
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
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("业务代码"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("BusinessCode"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("022"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("申购"));
    QVERIFY(table->item(1, 0)->toolTip().startsWith(QStringLiteral("业务代码说明")));
    QCOMPARE(table->item(2, 2)->text(), w->tableWidget->item(1, 2)->text()); // as shown, separators included
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("中"));

    // A record whose memo is empty: empty value and meaning.
    w->currentTableRow = 0;
    w->showRowDetails();
    DialogShowTableRow *second = opened<DialogShowTableRow>(w).last();
    QCOMPARE(second->windowTitle(), QStringLiteral("查看表格行记录-第11行"));
    QCOMPARE(second->table()->item(3, 2)->text(), QString());
    QCOMPARE(second->table()->item(3, 3)->text(), QString());
    QCOMPARE(second->table()->item(1, 3)->text(), QStringLiteral("认购"));

    // The windows keep their copy when another file replaces this one.
    w->clear_OldData(false, false);
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("022"));
}

void TestGuiDialogsMain::doubleClickOnIndexFileOpensNothing()
{
    w->clear_Table_Info();
    w->currentOpenFileType = 0;
    w->indexFileDataList = QStringList{"OFD_001_002_20240102_01.TXT"};
    w->init_display_OFDIndexTable();
    QVERIFY(QMetaObject::invokeMethod(w->tableWidget, "cellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 0)));
    QVERIFY(opened<DialogShowTableRow>(w).isEmpty());
}

void TestGuiDialogsMain::magnifierOfTheCurrentCell()
{
    openOfd(30, 10);
    w->pageJump(3, 0);
    w->currentTableRow = 4;
    w->currentTableColumn = 2;
    w->showMagnify();
    QList<DialogMagnify *> windows = opened<DialogMagnify>(w);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("数据放大镜-第25行第3列"));
    QCOMPARE(windows.first()->textEdit()->toPlainText(), w->tableWidget->item(4, 2)->text());

    // Record 0 of page 1 has an empty memo: no window.
    w->pageJump(1, 0);
    w->currentTableRow = 0;
    w->currentTableColumn = 3;
    w->showMagnify();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("该单元格无数据..."));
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
    // An encoding without a codec is never used: UTF-8 is shown and named.
    QTest::newRow("CSV in an unknown encoding")
        << "IBM-NO-SUCH" << "十六进制UTF-8" << QStringList{QStringLiteral("中"), "3", "E4B8AD", "4E2D", ""}
        << "文件编码\"IBM-NO-SUCH\"不可用,已按UTF-8显示字符编码...";
}

void TestGuiDialogsMain::characterViewInTheFileEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(QString, message);
    int row = 0;
    int column = 0;
    if (encoding.isEmpty()) {
        openOfd(12, 100);
        row = 11;
        column = 3;
    } else {
        openCsv({QByteArray("A1,") + QString::fromUtf8("中\t").toUtf8()}, QStringLiteral("UTF-8"));
        // The name the layout records (as a DBF table records its code page) may
        // name no available codec.
        CsvFileDefinition layout = w->csvFileDefinition;
        layout.setEcoding(encoding);
        w->csvFileDefinition = layout;
        column = 1;
    }
    w->currentTableRow = row;
    w->currentTableColumn = column;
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
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("1,234.65"));
    QVERIFY(table->item(0, 3)->textAlignment() & Qt::AlignRight);
    QCOMPARE(views.first()->differingColumns(), (QList<int>{1, 2, 3}));

    // The view keeps its rows; the store is emptied.
    w->on_actionClearCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("比对器内容清除完毕..."));
    QVERIFY(w->compareData.isEmpty());
    QCOMPARE(table->rowCount(), 4);

    // Index files refuse the view.
    w->currentOpenFileType = 0;
    w->on_actionsOpenCompare_triggered();
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("索引文件不支持使用比对器..."));
}

void TestGuiDialogsMain::compareViewOfCsvAndDbf()
{
    openCsv({"A1,1234.50", "A2,1234.5"}, QStringLiteral("UTF-8"));
    FieldIsNumber number;
    number.setIsNumber(true);
    number.setDecimalLength(2);
    w->csvFieldIsNumber.clear();
    w->csvFieldIsNumber.insert(1, number);
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    w->editCompareData();
    QStringList titles;
    QStringList types;
    w->compareTitlesAndTypes(&titles, &types);
    QCOMPARE(titles, (QStringList{"数据行号", "代码", "净值"}));
    QCOMPARE(types, (QStringList{"S", "N"}));
    w->on_actionsOpenCompare_triggered();
    QTableWidget *table = opened<DialogShowTableCompareView>(w).last()->table();
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1,234.50"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1,234.5"));
    QCOMPARE(opened<DialogShowTableCompareView>(w).last()->differingColumns(), (QList<int>{1, 2}));

    // DBF: "name-description" titles, numeric types by field type.
    const QString path = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/gbk.dbf");
    w->clear_Table_Info();
    w->compareData.clear();
    QVERIFY2(w->dbfTable.open(path), qPrintable(w->dbfTable.errorString()));
    QList<DbfFieldDefinition> fields;
    for (const auto &shape : QList<QPair<QString, int>>{{"NAME", 0}, {"AMOUNT", 5}}) {
        DbfFieldDefinition field;
        field.setFieldName(shape.first);
        field.setFieldType(shape.second);
        field.setDecLength(shape.first == "AMOUNT" ? 2 : 0);
        field.setFieldDescribe(shape.first == "NAME" ? QStringLiteral("名称") : QString());
        fields << field;
    }
    DbfFileDefinition layout;
    layout.setFieldList(fields);
    layout.setFieldCount(fields.size());
    w->currentOpenFileType = 4;
    w->dbfFileDefinition = layout;
    w->dbfRowIndexHash = {{0, 0}, {1, 1}};
    w->init_DBFTable();
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    w->editCompareData();
    QCOMPARE(w->compareData.size(), 2);
    w->compareTitlesAndTypes(&titles, &types);
    QCOMPARE(titles, (QStringList{"数据行号", "NAME-名称", "AMOUNT"}));
    QCOMPARE(types, (QStringList{"S", "N"}));
    QCOMPARE(w->compareData.value(1).at(0), QStringLiteral("基金甲"));
}

void TestGuiDialogsMain::samplesThroughTheOpenRoad_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("kind");

    QTest::newRow("OFD") << "OFD_98_001_20240102_07.TXT" << 1;
    QTest::newRow("CSV") << "NAV_20240102.csv" << 2;
    QTest::newRow("FIXED") << "BANKSHARE_20240102.TXT" << 3;
    QTest::newRow("DBF") << "QUOTE20240102.DBF" << 4;
}

void TestGuiDialogsMain::samplesThroughTheOpenRoad()
{
    QFETCH(QString, sample);
    // The shipped layouts, in a folder of our own (the window writes Setting.ini there).
    QTemporaryDir config;
    const QDir source(QStringLiteral(TAV_SHIPPED_CONFIG_DIR));
    for (const QString &name : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), config.filePath(name)));
    Utils::setConfigPathOverride(config.path());
    delete w;
    static char name[] = "tst_gui_dialogs_main";
    static char *argv[] = {name, nullptr};
    w = new MainWindow(1, argv);
    w->loadFileTimer->stop();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    w->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample, false, false, false);
    QTEST(w->currentOpenFileType, "kind");
    QTableWidget *main = w->tableWidget;
    QVERIFY(main->rowCount() >= 2);

    // Row details list every column with the value the table shows.
    QVERIFY(QMetaObject::invokeMethod(main, "cellDoubleClicked", Q_ARG(int, 1), Q_ARG(int, 0)));
    DialogShowTableRow *details = opened<DialogShowTableRow>(w).last();
    QCOMPARE(details->table()->rowCount(), main->columnCount());
    for (int c = 0; c < main->columnCount(); ++c) {
        const QTableWidgetItem *item = main->item(1, c);
        QCOMPARE(details->table()->item(c, 2)->text(), item ? item->text() : QString());
    }

    // The first two records side by side, one column per field.
    main->clearSelection();
    main->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    w->editCompareData();
    QCOMPARE(w->compareData.keys(), (QList<int>{1, 2}));
    w->on_actionsOpenCompare_triggered();
    DialogShowTableCompareView *view = opened<DialogShowTableCompareView>(w).last();
    QCOMPARE(view->table()->columnCount(), main->columnCount() + 1);
    QCOMPARE(view->table()->rowCount(), 2);

    // The first cell's characters in the file's encoding.
    w->currentTableRow = 0;
    w->currentTableColumn = 0;
    w->showCharacter();
    QCOMPARE(opened<DialogShowCharset>(w).size(), 1);
    Utils::setConfigPathOverride(QString());
}

QTEST_MAIN(TestGuiDialogsMain)
#include "tst_gui_dialogs_main.moc"
