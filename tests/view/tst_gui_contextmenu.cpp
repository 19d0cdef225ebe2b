#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTextCodec>

#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "loading/ofdfaultcause.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"
#include "view/dialogshowtablerow.h"

namespace
{
const QList<TestLayouts::Field> kFields{{"C", 4, 0, "A", "A"}, {"C", 4, 0, "B", "B"}, {"C", 4, 0, "C", "C"}};

QList<QByteArray> records(int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << QByteArray::number(i).rightJustified(4, '0') + "bbbbcccc";
    return list;
}

using Ranges = QList<QTableWidgetSelectionRange>;
} // namespace

Q_DECLARE_METATYPE(QTableWidgetSelectionRange)

class TestGuiContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entriesOfTheWindow_data();
    void entriesOfTheWindow();
    void retitlesForTheCaseAtHand();
    void emptyTablesAndClicksBelowTheRows();
    void rightClickRunsTheMenuAndItsCommands();
    void commandsWithoutSlotAreLeftOut();

private:
    // kind 1 OFD, 2 CSV, 3 FIXED in bytes, 5 FIXED in characters, 4 DBF, 0 index file
    void open(int kind, int count);
    QPoint overRow(int row) const;
    QList<QAction *> menuEntries() const;
    // The entries whose commands this window has built (their slot exists), with
    // the separators that still stand between two of them.
    QList<QAction *> built(const QList<QAction *> &entries) const;
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
};

void TestGuiContextMenu::init()
{
    w = WindowFixture::rebuild(window);
    QVERIFY(w);
}

void TestGuiContextMenu::cleanup()
{
    window.reset();
    w = nullptr;
}

void TestGuiContextMenu::open(int kind, int count)
{
    window->setRowsPerPage(10);
    switch (kind) {
    case 0: {
        QStringList entries;
        for (int i = 0; i < count; ++i)
            entries << QStringLiteral("OFD_%1.TXT").arg(i);
        window->openIndex({}, entries);
        break;
    }
    case 1:
        window->openOfd(TestLayouts::ofd(kFields), records(count));
        break;
    case 2: {
        CsvFileDefinition layout = TestLayouts::csv();
        layout.setSplit(QStringLiteral("b"));
        window->openCsv(layout, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, records(count));
        break;
    }
    case 3:
    case 5:
        window->openFixed(TestLayouts::fixed(kFields, kind == 3 ? 0 : 1), records(count));
        break;
    case 4:
        // NAME, AMOUNT, QTY, ... of four records.
        ModalRunner::setDialogHandler([](QDialog *) { return 0; });
        window->openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/gbk.dbf"));
        QCOMPARE(w->currentOpenFileType, 4);
        break;
    default:
        break;
    }
    w->tableWidget->clearSelection();
}

QPoint TestGuiContextMenu::overRow(int row) const
{
    return QPoint(5, w->tableWidget->rowViewportPosition(row) + 3);
}

QList<QAction *> TestGuiContextMenu::menuEntries() const
{
    QList<QAction *> entries;
    for (QAction *action : w->tableContextMenu->actions())
        entries << (action->isSeparator() ? nullptr : action);
    return entries;
}

QList<QAction *> TestGuiContextMenu::built(const QList<QAction *> &entries) const
{
    const QHash<QAction *, QByteArray> slotOf{
        {w->actionCopyWithoutTitle, "copyToClipboardWithoutTitle()"},
        {w->actionCopyWithTitle, "copyToClipboardWithTitle()"},
        {w->actionShowRowDetails, "showRowDetails()"},
        {w->actionShowMagnify, "showMagnify()"},
        {w->actionShowCharacter, "showCharacter()"},
        {w->actionFieldAnalysis, "showOFDOrFixedFiledAnalysis()"},
        {w->actionShowQrcode, "showQrcode()"},
        {w->actionEditCompare, "editCompareData()"},
        {w->actionEditCompareBatch, "editCompareData()"},
        {w->actionModifyCell, "showModifyCell()"},
        {w->actionModifyCellBatch, "showModifyCellBatch()"},
        {w->actionModifyRow, "showMoaifyRow()"},
        {w->actionDeleteRowData, "deleteRowDataFromFileAndTable()"},
        {w->actionCopyRowData, "copyRowData()"},
        {w->actionAddRowDataPreviousRow, "addRowDataPreviousRow()"},
        {w->actionAddRowDataNextRow, "addRowDataNextRow()"},
        {w->actionAddRowDataEndRow, "addRowDataEndRow()"},
        {w->actionAddNewLineRowDataEndRow, "addNewLineRowDataEndRow()"},
        {w->actionForceNumber, "forceNumber()"}};
    QList<QAction *> result;
    bool separatorPending = false;
    for (QAction *action : entries) {
        if (!action) {
            separatorPending = true;
            continue;
        }
        if (w->metaObject()->indexOfSlot(slotOf.value(action).constData()) < 0)
            continue;
        if (separatorPending && !result.isEmpty())
            result << nullptr;
        separatorPending = false;
        result << action;
    }
    return result;
}

void TestGuiContextMenu::entriesOfTheWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QString>("entries"); // letters, see the legend below

    // Legend: c copy, t copy with titles, d row details, m magnifier, h character
    // codes, a field analysis, q QR code, e edit cell, b edit selected cells, r edit
    // row, p compare this row, P compare the selected rows, f number format, - separator,
    // X delete, n new record at end, y copy whole records, u insert above, v insert
    // below, z insert at end. The plan's own table covers every kind and shape.
    const Ranges cell{{1, 1, 1, 1}};
    const Ranges row{{1, 0, 1, 1}};
    const Ranges column{{0, 1, 2, 1}};
    const Ranges scattered{{0, 0, 0, 0}, {1, 1, 1, 1}};

    QTest::newRow("OFD cell") << 1 << cell << "cdmhaq-er-p-Xn-yuvz";
    QTest::newRow("OFD column") << 1 << column << "ctq-b-P-Xn-yz";
    QTest::newRow("FIXED bytes cell") << 3 << cell << "cdmhaq-er-p-Xn-yuvz";
    QTest::newRow("FIXED characters cell") << 5 << cell << "cdmhq-p";
    QTest::newRow("CSV row") << 2 << row << "ctdqfp";
    QTest::newRow("DBF scattered") << 4 << scattered << "ctP";
    QTest::newRow("index file") << 0 << Ranges{{1, 0, 1, 0}} << "c";
}

void TestGuiContextMenu::entriesOfTheWindow()
{
    QFETCH(int, kind);
    QFETCH(Ranges, ranges);
    QFETCH(QString, entries);
    open(kind, 4);
    for (const QTableWidgetSelectionRange &range : ranges)
        w->tableWidget->setRangeSelected(range, true);
    QCOMPARE(w->tableWidget->selectedRanges().size(), ranges.size());

    const QHash<QChar, QAction *> legend{
        {'c', w->actionCopyWithoutTitle}, {'t', w->actionCopyWithTitle},     {'d', w->actionShowRowDetails},
        {'m', w->actionShowMagnify},      {'h', w->actionShowCharacter},     {'a', w->actionFieldAnalysis},
        {'q', w->actionShowQrcode},       {'e', w->actionModifyCell},        {'b', w->actionModifyCellBatch},
        {'r', w->actionModifyRow},        {'p', w->actionEditCompare},       {'P', w->actionEditCompareBatch},
        {'f', w->actionForceNumber},      {'X', w->actionDeleteRowData},     {'n', w->actionAddNewLineRowDataEndRow},
        {'y', w->actionCopyRowData},      {'u', w->actionAddRowDataPreviousRow},
        {'v', w->actionAddRowDataNextRow}, {'z', w->actionAddRowDataEndRow}};
    QList<QAction *> full;
    for (const QChar letter : entries)
        full << (letter == QLatin1Char('-') ? nullptr : legend.value(letter));
    const QList<QAction *> expected = built(full);
    QCOMPARE(w->buildTableContextMenu(overRow(1)), !expected.isEmpty());
    QCOMPARE(menuEntries(), expected);
}

void TestGuiContextMenu::retitlesForTheCaseAtHand()
{
    open(1, 25);
    w->pageJump(2, -2);
    w->tableWidget->clearSelection();

    // QR code: "this cell" for one cell, "the selected cells" otherwise.
    w->tableWidget->setRangeSelected({5, 1, 5, 1}, true);
    w->buildTableContextMenu(overRow(5));
    QCOMPARE(w->actionShowQrcode->text(), QStringLiteral("使用二维码分享此单元格数据"));
    QCOMPARE(w->actionDeleteRowData->text(), QStringLiteral("删除光标所在行的整行数据记录"));
    QCOMPARE(w->actionCopyRowData->text(), QStringLiteral("复制光标所在整行数据记录(专用于合并插入OFD/类OFD数据)"));
    w->tableWidget->setRangeSelected({5, 1, 5, 2}, true);
    w->buildTableContextMenu(overRow(5));
    QCOMPARE(w->actionShowQrcode->text(), QStringLiteral("使用二维码分享选中的单元格数据"));

    // Compare: record 16 of page 2 is put in and offered for removal; row 5 of page 1
    // (record 6) is another record.
    QCOMPARE(w->actionEditCompare->text(), QStringLiteral("将此行数据加入比对器"));
    w->actionEditCompare->trigger();
    QCOMPARE(w->compareData.keys(), QList<int>{16});
    w->buildTableContextMenu(overRow(5));
    QCOMPARE(w->actionEditCompare->text(), QStringLiteral("将此行数据从比对器移除"));
    w->pageJump(1, -2);
    w->tableWidget->setRangeSelected({5, 1, 5, 1}, true);
    w->buildTableContextMenu(overRow(5));
    QCOMPARE(w->actionEditCompare->text(), QStringLiteral("将此行数据加入比对器"));

    // Tails of a range, FIXED wording.
    open(3, 4);
    w->tableWidget->setRangeSelected({0, 0, 2, 1}, true);
    w->buildTableContextMenu(overRow(1));
    QCOMPARE(w->actionDeleteRowData->text(), QStringLiteral("删除选择范围内的整行数据记录"));
    QCOMPARE(w->actionCopyRowData->text(), QStringLiteral("复制选择范围内的整行数据记录(专用于合并插入字段定长数据)"));
}

void TestGuiContextMenu::emptyTablesAndClicksBelowTheRows()
{
    // An empty OFD file offers the two insert-at-end commands (once they are built).
    open(1, 0);
    QCOMPARE(w->tableWidget->rowCount(), 0);
    const QList<QAction *> inserts = built({w->actionAddRowDataEndRow, w->actionAddNewLineRowDataEndRow});
    QCOMPARE(w->buildTableContextMenu(QPoint(5, 5)), !inserts.isEmpty());
    QCOMPARE(menuEntries(), inserts);

    // Empty CSV and FIXED-in-characters files offer nothing.
    open(2, 0);
    QVERIFY(!w->buildTableContextMenu(QPoint(5, 5)));
    QVERIFY(w->tableContextMenu->isEmpty());
    open(5, 0);
    QVERIFY(!w->buildTableContextMenu(QPoint(5, 5)));

    // Below the last row of a non-empty table: no menu, even with a selection.
    open(1, 3);
    w->tableWidget->setRangeSelected({0, 0, 0, 0}, true);
    const QPoint below(5, w->tableWidget->rowViewportPosition(2) + 3 * w->tableWidget->rowHeight(2));
    QVERIFY(w->tableWidget->rowAt(below.y()) < 0);
    QVERIFY(!w->buildTableContextMenu(below));
    QVERIFY(w->tableContextMenu->isEmpty());

    // A table of reasons (no file kind) offers the plain copy only.
    OFDFaultCause fault;
    fault.setConfig(QStringLiteral("[07]"));
    fault.setCause(QStringLiteral("字段数不符"));
    w->display_OFDFaultCause(QStringLiteral("OFD_22.ini"), {fault});
    QCOMPARE(w->currentOpenFileType, -1);
    QVERIFY(w->buildTableContextMenu(overRow(0)));
    QCOMPARE(menuEntries(), QList<QAction *>{w->actionCopyWithoutTitle});
}

void TestGuiContextMenu::rightClickRunsTheMenuAndItsCommands()
{
    open(1, 4);
    w->tableWidget->setCurrentCell(2, 1);

    // The table's signal reaches the window by name; the menu runs modally and
    // is closed here by choosing "查看此行记录".
    QStringList seen;
    QTimer::singleShot(50, w, [&]() {
        for (QAction *action : w->tableContextMenu->actions())
            seen << action->text();
        w->actionShowRowDetails->trigger();
        w->tableContextMenu->close();
    });
    QVERIFY(QMetaObject::invokeMethod(w->tableWidget, "customContextMenuRequested", Q_ARG(QPoint, overRow(2))));
    QVERIFY(seen.contains(QStringLiteral("查看此行记录")));
    QVERIFY(seen.contains(QStringLiteral("放大镜")));
    const QList<DialogShowTableRow *> details = w->findChildren<DialogShowTableRow *>();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first()->windowTitle(), QStringLiteral("查看表格行记录-第3行"));

    // Each command is connected once: the compare toggle adds and does not remove again.
    w->actionEditCompare->trigger();
    QCOMPARE(w->compareData.keys(), QList<int>{3});
}

void TestGuiContextMenu::commandsWithoutSlotAreLeftOut()
{
    // Whatever the window offers has a slot, and no separator stands at an end or
    // beside another.
    open(1, 4);
    w->tableWidget->setRangeSelected({1, 1, 1, 1}, true);
    QVERIFY(w->buildTableContextMenu(overRow(1)));
    const QList<QAction *> entries = menuEntries();
    QVERIFY(entries.contains(w->actionShowRowDetails));
    QVERIFY(entries.first() && entries.last());
    for (int i = 1; i < entries.size(); ++i)
        QVERIFY(entries.at(i) || entries.at(i - 1));
    const QHash<QAction *, QByteArray> slotOf{{w->actionShowQrcode, "showQrcode()"},
                                              {w->actionModifyCell, "showModifyCell()"},
                                              {w->actionModifyRow, "showMoaifyRow()"},
                                              {w->actionFieldAnalysis, "showOFDOrFixedFiledAnalysis()"},
                                              {w->actionDeleteRowData, "deleteRowDataFromFileAndTable()"},
                                              {w->actionCopyWithoutTitle, "copyToClipboardWithoutTitle()"}};
    for (auto it = slotOf.cbegin(); it != slotOf.cend(); ++it)
        QCOMPARE(entries.contains(it.key()), w->metaObject()->indexOfSlot(it.value().constData()) >= 0);
}

QTEST_MAIN(TestGuiContextMenu)
#include "tst_gui_contextmenu.moc"
