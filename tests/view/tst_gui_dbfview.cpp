// DBF view controls of the main window (code page, trimming) and the view
// toggles (compact view, column widths, selection behaviour).
#include <memory>

#include <QAction>
#include <QClipboard>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "editing/dialogshareqrcode.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/dbftables.h"
#include "support/filechanges.h"
#include "support/sharedmapwriter.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"
#include "view/dialogshowtablerow.h"
#include "view/recordwalk.h"

Q_DECLARE_METATYPE(QTableWidgetSelectionRange)

namespace {

const QString LoadFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/loading/fixtures/dbf/");
const QString Taiwan = QStringLiteral("臺灣銀行");

} // namespace

class TestGuiDbfView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void codepageRedecodesShownAndLaterRows();
    void controlsWithoutDbfTableDoNothing();
    void trimModes_data();
    void trimModes();
    void trimRefusedWhileBusy();
    void viewModeToggles();
    void columnWidthsFitContents();
    void selectionBehaviourToggles();
    void changedFileStopsTheSearch_data();
    void changedFileStopsTheSearch();
    void searchSeesEveryBlockItPassed_data();
    void searchSeesEveryBlockItPassed();
    void changedFileMarksUnreadableRows();
    void changedFileGivesNoSum_data();
    void changedFileGivesNoSum();
    void changedFileGivesNoValues_data();
    void changedFileGivesNoValues();
    void changedMemoFileGivesNoValues_data();
    void changedMemoFileGivesNoValues();

private:
    // A table of 20000 records on four pages, then changed by another program:
    // cut inside record 12000, or rewritten in place (same size) at record 15000.
    QString openThenChange(bool cut);
    // The same table, then record 2 (shown, read with the first page) rewritten
    // through a shared memory map: no time of the file moves.
    QString openThenChangeThroughAMap();

    QString status() const { return w->statusLabelMessage->text(); }
    // Texts of the message boxes answered since the test began.
    QStringList boxes;
    QAction *action(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }

    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
    std::unique_ptr<SharedMapWriter> mapWriter;
};

void TestGuiDbfView::init()
{
    w = WindowFixture::rebuild(window);
    QVERIFY(w);
    boxes.clear();
    ModalRunner::setDialogHandler([this](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            boxes << box->text();
            return int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });
}

void TestGuiDbfView::cleanup()
{
    window.reset();
    w = nullptr;
    mapWriter.reset();
}

void TestGuiDbfView::codepageRedecodesShownAndLaterRows()
{
    // Big5 text in a table that names no code page: it opens as GB18030.
    w->initFile(LoadFixtures + "BIG5_NOCP.DBF", false, false, false);
    QCOMPARE(w->currentOpenFileType, 4);
    QTableWidget *t = w->tableWidget;
    QCOMPARE(t->rowCount(), 400);
    QVERIFY(t->item(0, 1));
    QVERIFY(t->item(0, 1)->text() != Taiwan);
    QVERIFY2(!t->item(399, 1), "the last row lies outside the first render window");

    action("actionBig5")->trigger();
    QCOMPARE(t->item(0, 1)->text(), Taiwan);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("000000"));
    // The layout names the code page in force, and the character code view encodes with it.
    QCOMPARE(w->dbfFileDefinition.getEcoding(), QStringLiteral("Big5"));
    QString name;
    QString missing;
    QCOMPARE(w->currentFileCodecForCharacterView(&name, &missing)->mibEnum(),
             QTextCodec::codecForName("Big5")->mibEnum());
    QCOMPARE(name, QStringLiteral("Big5"));
    QVERIFY(missing.isEmpty());

    // Rows rendered later are decoded with the new code page too.
    QCoreApplication::processEvents(); // lays the rows out
    t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
    w->reCalculateTableBeginAndEnd();
    QVERIFY(t->item(399, 1));
    QCOMPARE(t->item(399, 1)->text(), Taiwan);

    action("actionGB18030_GB2312")->trigger();
    QVERIFY(t->item(399, 1)->text() != Taiwan);
}

void TestGuiDbfView::controlsWithoutDbfTableDoNothing()
{
    w->statusBar_disPlayMessage(QStringLiteral("之前"));
    w->on_actionBig5_triggered();
    w->on_actionleft_triggered();
    QCOMPARE(status(), QStringLiteral("之前"));
    QCOMPARE(w->dbfSpaceTrimType, 0);
    QVERIFY(w->ui->actionleft->isEnabled());
    QCOMPARE(w->tableWidget->rowCount(), 0);
}

void TestGuiDbfView::trimModes_data()
{
    QTest::addColumn<QString>("before"); // action triggered first, so the tested one is enabled
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("trimType");
    QTest::addColumn<QString>("text");  // "  AB    " in a field of 8
    QTest::addColumn<QString>("text2"); // "CD      "

    QTest::newRow("left") << "" << "actionleft" << 1 << "AB    " << "CD      ";
    QTest::newRow("right") << "" << "actionright" << 2 << "  AB" << "CD";
    QTest::newRow("back to both sides") << "actionright" << "actionleftright" << 0 << "AB" << "CD";
}

void TestGuiDbfView::trimModes()
{
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(int, trimType);
    QFETCH(QString, text);
    QFETCH(QString, text2);
    w->initFile(LoadFixtures + "PADDED.DBF", false, false, false);
    QCOMPARE(w->tableWidget->item(0, 0)->text(), QStringLiteral("AB"));
    if (!before.isEmpty())
        action(qPrintable(before))->trigger();

    action(qPrintable(chosen))->trigger();
    QCOMPARE(w->dbfSpaceTrimType, trimType);
    QCOMPARE(w->tableWidget->item(0, 0)->text(), text);
    QCOMPARE(w->tableWidget->item(1, 0)->text(), text2);
    // Numbers are not touched by the trim mode.
    QCOMPARE(w->tableWidget->item(0, 1)->text(), QStringLiteral("1"));
    for (const char *name : { "actionleftright", "actionleft", "actionright" })
        QCOMPARE(action(name)->isEnabled(), chosen != QLatin1String(name));
}

void TestGuiDbfView::trimRefusedWhileBusy()
{
    w->initFile(LoadFixtures + "PADDED.DBF", false, false, false);
    w->taskRunning = true;
    w->taskRunningMessage = QStringLiteral("正在搜索,请稍后...");
    action("actionleft")->trigger();
    QCOMPARE(w->dbfSpaceTrimType, 0);
    QVERIFY(action("actionleft")->isEnabled());
    QCOMPARE(w->tableWidget->item(0, 0)->text(), QStringLiteral("AB"));
    QCOMPARE(status(), QStringLiteral("正在搜索,请稍后..."));
    w->taskRunning = false;
}

void TestGuiDbfView::viewModeToggles()
{
    w->initFile(LoadFixtures + "BIG5_NOCP.DBF", false, false, false);
    QTableWidget *t = w->tableWidget;
    const int heightBefore = t->viewport()->height();

    action("viewMode")->trigger();
    QVERIFY(w->ui->frameInfo->isHidden());
    QCOMPARE(action("viewMode")->text(), QStringLiteral("标准视图"));
    // The table took the frame's room at once, and the rows now at its bottom are rendered.
    QVERIFY(t->viewport()->height() > heightBefore);
    const int bottom = t->rowAt(t->viewport()->height() - 1);
    QVERIFY(bottom > 0);
    QVERIFY(w->tableRowEnd >= bottom);
    QVERIFY(t->item(bottom, 0));

    action("viewMode")->trigger();
    QVERIFY(!w->ui->frameInfo->isHidden());
    QCOMPARE(action("viewMode")->text(), QStringLiteral("精简视图"));
}

void TestGuiDbfView::columnWidthsFitContents()
{
    w->initFile(LoadFixtures + "BIG5_NOCP.DBF", false, false, false);
    action("actionBig5")->trigger();
    QTableWidget *t = w->tableWidget;
    t->setColumnWidth(1, 5);
    action("actionautcolwidth")->trigger();
    QVERIFY(t->columnWidth(1) >= t->fontMetrics().horizontalAdvance(Taiwan));
}

void TestGuiDbfView::selectionBehaviourToggles()
{
    w->initFile(LoadFixtures + "PADDED.DBF", false, false, false);
    QTableWidget *t = w->tableWidget;
    QAction *toggle = action("actiontableSelectionBehaviorMenu");
    t->setCurrentCell(0, 0);
    QVERIFY(!t->selectedItems().isEmpty());

    toggle->trigger();
    QCOMPARE(w->tableSelectionBehavior, QAbstractItemView::SelectRows);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(t->selectedItems().isEmpty());
    QCOMPARE(toggle->text(), QStringLiteral("表格高亮按单元格选择"));
    QCOMPARE(status(), QStringLiteral("切换到按行选择..."));

    // The choice stays for the next file.
    w->initFile(LoadFixtures + "TEN_FIELDS.DBF", false, false, false);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);

    t->setCurrentCell(1, 1);
    toggle->trigger();
    QCOMPARE(w->tableSelectionBehavior, QAbstractItemView::SelectItems);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(t->selectedItems().isEmpty());
    QCOMPARE(toggle->text(), QStringLiteral("表格高亮按行选择"));
    QCOMPARE(status(), QStringLiteral("切换到按单元格选择..."));
}

QString TestGuiDbfView::openThenChange(bool cut)
{
    window->setRowsPerPage(5000);
    const QString path = window->writeDataFile("QUOTE.DBF", DbfTables::table(20000));
    w->initFile(path, false, false, false);
    if (w->currentOpenFileType != 4 || w->pageCount != 4)
        return QString();
    const bool changed = cut ? DbfTables::cut(path, DbfTables::recordOffset(12000) + 5)
                             : DbfTables::rewrite(path, DbfTables::recordOffset(15000) + 1, "   99999");
    return changed ? path : QString();
}

QString TestGuiDbfView::openThenChangeThroughAMap()
{
    window->setRowsPerPage(5000);
    const QString path = window->writeDataFile("QUOTE.DBF", DbfTables::table(20000));
    mapWriter = std::make_unique<SharedMapWriter>(path);
    w->initFile(path, false, false, false);
    if (!mapWriter->isMapped() || w->currentOpenFileType != 4 || w->pageCount != 4)
        return QString();
    if (!mapWriter->write(DbfTables::recordOffset(1) + 1, "   99999"))
        return QString();
    if (!mapWriter->timesKept())
        qWarning("the file's times moved (its pages were written back meanwhile)");
    return path;
}

void TestGuiDbfView::changedFileStopsTheSearch_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("cut") << true;
    QTest::newRow("rewritten in place") << false;
}

void TestGuiDbfView::changedFileStopsTheSearch()
{
    QFETCH(bool, cut);
    QVERIFY(!openThenChange(cut).isEmpty());
    w->tableWidget->setCurrentCell(0, 0);
    // The last record: beyond the cut, and read from the rewritten file otherwise.
    w->ui->lineTextText->setText(QStringLiteral("rec20000"));
    w->searchCells(true);
    QCOMPARE(status(), QStringLiteral("搜索已停止:") + DbfReadWatch::changedMessage());
    // Told whole, not only in the status bar, which cuts it at the larger fonts.
    QCOMPARE(boxes, QStringList{status()});
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(w->tableWidget->currentRow(), 0);
    QCOMPARE(w->tableWidget->currentColumn(), 0);
    QVERIFY(!w->taskRunning);
    QVERIFY(w->ui->pushButtonNextSearch->isEnabled());
}

// Another program rewrites records of the table in place, the modification
// time put back, while a search goes down from the first row (blocks of reads of
// 10381 records; the change comes with the second block in hand). A record the
// search passed, in that block or in the one before, was read as it was: a hit
// found after it, in the file as it now is, would not be the first one there. A
// record of a block not read yet is searched as the file holds it now.
void TestGuiDbfView::searchSeesEveryBlockItPassed_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("records"); // given the name searched for
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("rowsPerPage");
    const QString stopped = QStringLiteral("搜索已停止:") + DbfReadWatch::changedMessage();
    // The table's blocks hold 10,381 records of 101 bytes; the file changes just
    // before the walk reads block 2 (from record 20,762 on).
    QTest::newRow("a record of the last block read, and one not read yet") << "rewrite" << QList<int>{12500, 39994}
                                                                           << stopped << 40000;
    QTest::newRow("a record of a block passed before, and one not read yet") << "rewrite" << QList<int>{5, 39994}
                                                                             << stopped << 40000;
    QTest::newRow("a record of a block not read yet") << "rewrite" << QList<int>{39994} << QString() << 40000;
    // No time of the file moves: the search compares what it read when it ends.
    QTest::newRow("through a shared map, a record of the last block read, and one not read yet")
        << "map" << QList<int>{12500, 39994} << stopped << 40000;
    QTest::newRow("through a shared map, a record of a block passed before, and one not read yet")
        << "map" << QList<int>{5, 39994} << stopped << 40000;
    QTest::newRow("through a shared map, a record of a block not read yet") << "map" << QList<int>{39994}
                                                                            << QString() << 40000;
    // The hit on another page than the one the search started from: laid out while
    // the file is compared, then put back.
    QTest::newRow("pages, a record of the last block read, and one not read yet")
        << "rewrite" << QList<int>{12500, 39994} << stopped << 20000;
    QTest::newRow("pages, through a shared map, a record of a block passed before, and one not read yet")
        << "map" << QList<int>{5, 39994} << stopped << 20000;
    QTest::newRow("pages, a record of a block not read yet") << "rewrite" << QList<int>{39994} << QString() << 20000;
    QTest::newRow("permissions only") << "chmod" << QList<int>{} << QStringLiteral("再往下没有你要搜索的内容了...") << 40000;
}

void TestGuiDbfView::searchSeesEveryBlockItPassed()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, records);
    QFETCH(QString, told);
    QFETCH(int, rowsPerPage);
    const int count = 40000;
    const QString path = window->writeDataFile(QStringLiteral("QUOTE.DBF"), DbfTables::wideTable(count));
    QHash<int, QByteArray> names;
    for (const int r : records)
        names.insert(r, "THEIRS");
    const QByteArray theirs = DbfTables::wideTable(count, names);
    if (change == "map") {
        mapWriter = std::make_unique<SharedMapWriter>(path);
        QVERIFY(mapWriter->isMapped());
    }
    window->setRowsPerPage(rowsPerPage);
    w->initFile(path, false, false, false);
    QCOMPARE(w->recordCountOfOpenFile(), count);
    QCOMPARE(w->pageCount, count / rowsPerPage);
    QCOMPARE(w->dbfTable.blockRecords(), 10381);

    // The walk's blocks read one after another by the search's own thread, and the
    // file changed by another program between two of them.
    bool applied = false;
    bool changedOnce = true;
    RecordWalk::SharingSeam seam;
    seam.helpers = 0;
    seam.tableRows = [&](qint64 lowRow, qint64) {
        if (applied || lowRow < 20762)
            return;
        applied = true;
        changedOnce = mapWriter ? mapWriter->writeWhole(theirs) : FileChanges::apply(change, path, theirs);
    };
    RecordWalk::setSharingSeam(&seam);
    w->tableWidget->setCurrentCell(0, 0);
    w->ui->lineTextText->setText(QStringLiteral("THEIRS"));
    w->searchCells(true);
    RecordWalk::setSharingSeam(nullptr);
    QVERIFY(applied);
    QVERIFY(changedOnce);
    if (told.isEmpty()) {
        QCOMPARE(w->currentPage, count / rowsPerPage);
        QCOMPARE(w->tableWidget->currentRow(), 39994 % rowsPerPage);
        QCOMPARE(w->tableWidget->currentColumn(), 1);
        QVERIFY(boxes.isEmpty());
        return;
    }
    // The page of the hit was laid out while the file was compared: the view is
    // back where the search started.
    QCOMPARE(status(), told);
    QCOMPARE(w->currentPage, 1);
    QCOMPARE(w->tableWidget->currentRow(), 0);
    QCOMPARE(w->tableWidget->currentColumn(), 0);
    QCOMPARE(w->tableWidget->verticalScrollBar()->value(), 0);
    QVERIFY(w->tableWidget->item(0, 0));
}

void TestGuiDbfView::changedFileMarksUnreadableRows()
{
    QVERIFY(!openThenChange(true).isEmpty());
    // Page 3 starts with record 10000, before the cut: still no record of a changed
    // file is shown as if it were there.
    w->pageJump(3, 0);
    QTableWidget *t = w->tableWidget;
    QVERIFY(t->item(0, 0));
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("[记录无法读取]"));
    QVERIFY(t->item(0, 1));
    QCOMPARE(t->item(0, 1)->toolTip(), DbfReadWatch::changedMessage());
    QCOMPARE(t->verticalHeaderItem(0)->text(), QStringLiteral("10001"));
    QCOMPARE(status(), DbfReadWatch::changedMessage());
    // Scrolling is no command: the rows and their tooltips tell it, no box.
    QVERIFY(boxes.isEmpty());

    // Opened again (F5), the table is what the file holds now (and the header's
    // count of records is no longer true).
    QStringList titles;
    ModalRunner::setDialogHandler([&titles](QDialog *dialog) {
        titles << dialog->windowTitle();
        return int(QDialog::Accepted);
    });
    w->initFile(w->currentOpenFilePath, false, false, false);
    QCOMPARE(titles, QStringList{QStringLiteral("提示")});
    QCOMPARE(w->recordCountOfOpenFile(), 12000);
    w->pageJump(3, 0);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("10,001"));
}

void TestGuiDbfView::changedFileGivesNoSum_data()
{
    QTest::addColumn<bool>("throughMap");
    QTest::newRow("rewritten in place") << false;
    QTest::newRow("a record summed rewritten through a shared map") << true;
}

void TestGuiDbfView::changedFileGivesNoSum()
{
    QFETCH(bool, throughMap);
    QVERIFY(!(throughMap ? openThenChangeThroughAMap() : openThenChange(false)).isEmpty());
    // The IDs of the first page, read before the file changed, are summed no more.
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 99, 0), true);
    w->on_tableWidget_itemSelectionChanged();
    QCOMPARE(status(), QStringLiteral("统计已停止:") + DbfReadWatch::changedMessage());
    QCOMPARE(boxes, QStringList{status()});

    // The sum runs at every change of the selection: once told whole, the box
    // does not come back at every click until the table is opened again.
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 99, 0), false);
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 9, 0), true);
    w->on_tableWidget_itemSelectionChanged();
    QCOMPARE(status(), QStringLiteral("统计已停止:") + DbfReadWatch::changedMessage());
    QCOMPARE(boxes.size(), 1);
}

// Commands that read the values of records again: once the file changed since
// the table was opened they give no values (neither those the table still shows
// from before nor blanks) and say why.
void TestGuiDbfView::changedFileGivesNoValues_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QTableWidgetSelectionRange>("selection");
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<bool>("throughMap");

    const QString copy = QStringLiteral("复制已取消,剪切板未改变:");
    // Rows 0 and 1 were read with the first page; rows 4000 and 4001 were not.
    QTest::newRow("copy, rows shown") << "copy" << QTableWidgetSelectionRange(0, 0, 1, 1) << copy << false;
    QTest::newRow("copy, rows not read yet") << "copy" << QTableWidgetSelectionRange(4000, 0, 4001, 1) << copy << false;
    QTest::newRow("copy with titles") << "copy with titles" << QTableWidgetSelectionRange(0, 0, 1, 1) << copy << false;
    QTest::newRow("copy one cell") << "copy" << QTableWidgetSelectionRange(0, 1, 0, 1) << copy << false;
    QTest::newRow("QR code") << "qr" << QTableWidgetSelectionRange(4000, 0, 4001, 1)
                             << QStringLiteral("无法生成二维码:") << false;
    QTest::newRow("QR code, one cell") << "qr" << QTableWidgetSelectionRange(0, 1, 0, 1)
                                       << QStringLiteral("无法生成二维码:") << false;
    QTest::newRow("row details") << "details" << QTableWidgetSelectionRange(0, 0, 0, 0)
                                 << QStringLiteral("无法查看此行记录:") << false;
    QTest::newRow("rows to the comparer") << "compare" << QTableWidgetSelectionRange(4000, 0, 4001, 1)
                                          << QStringLiteral("比对器未改变:") << false;
    // No time of the file moves: record 2, read with the first page, is compared
    // when the command ends.
    QTest::newRow("copy, rows shown, through a shared map") << "copy" << QTableWidgetSelectionRange(0, 0, 1, 1) << copy
                                                            << true;
    QTest::newRow("QR code, rows shown, through a shared map")
        << "qr" << QTableWidgetSelectionRange(0, 0, 1, 1) << QStringLiteral("无法生成二维码:") << true;
    QTest::newRow("rows to the comparer, rows shown, through a shared map")
        << "compare" << QTableWidgetSelectionRange(0, 0, 1, 1) << QStringLiteral("比对器未改变:") << true;
}

void TestGuiDbfView::changedFileGivesNoValues()
{
    QFETCH(QString, command);
    QFETCH(QTableWidgetSelectionRange, selection);
    QFETCH(QString, stopped);
    QFETCH(bool, throughMap);
    QVERIFY(!(throughMap ? openThenChangeThroughAMap() : openThenChange(false)).isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("之前的内容"));
    QTableWidget *t = w->tableWidget;
    t->setCurrentCell(selection.topRow(), selection.leftColumn());
    t->clearSelection();
    t->setRangeSelected(selection, true);
    w->currentTableRow = selection.topRow();
    w->currentTableColumn = selection.leftColumn();
    boxes.clear();

    if (command == "copy")
        w->copyToClipboardWithoutTitle();
    else if (command == "copy with titles")
        w->copyToClipboardWithTitle();
    else if (command == "qr")
        w->showQrcode();
    else if (command == "details")
        w->showRowDetails();
    else if (command == "compare")
        w->editCompareData();

    const QString told = stopped + DbfReadWatch::changedMessage();
    QCOMPARE(status(), told);
    QCOMPARE(boxes, QStringList{told});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("之前的内容"));
    QVERIFY(!w->findChild<DialogShareQrCode *>());
    QVERIFY(!w->findChild<DialogShowTableRow *>());
    QVERIFY(w->compareData.isEmpty());
}

// The memo text is read from the memo file whenever it is asked for: once that
// file changed the table shows what it read before, and the copy gives nothing
// rather than the new text, also when its time was put back.
void TestGuiDbfView::changedMemoFileGivesNoValues_data()
{
    QTest::addColumn<bool>("timeKept");
    QTest::newRow("modification time moved") << false;
    QTest::newRow("rewritten with its time put back") << true;
}

void TestGuiDbfView::changedMemoFileGivesNoValues()
{
    QFETCH(bool, timeKept);
    const QString fixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");
    const QString path = window->writeDataFile("MEMO.DBF", TestFiles::read(fixtures + "gbk.dbf"));
    const QString memo = window->writeDataFile("MEMO.DBT", TestFiles::read(fixtures + "gbk.dbt"));
    w->initFile(path, false, false, false);
    QCOMPARE(w->currentOpenFileType, 4);
    QTableWidget *t = w->tableWidget;
    QCOMPARE(t->item(0, 5)->text(), QString::fromUtf8("备注一"));
    if (timeKept) {
        QByteArray theirs = TestFiles::read(memo);
        theirs.replace(512, 6, "NEWONE");
        QVERIFY(FileChanges::apply("rewrite", memo, theirs));
    } else {
        QVERIFY(DbfTables::rewrite(memo, 512, "NEWONE"));
    }
    QApplication::clipboard()->setText(QStringLiteral("之前的内容"));
    t->setCurrentCell(0, 5);
    t->clearSelection();
    t->setRangeSelected(QTableWidgetSelectionRange(0, 5, 0, 5), true);
    w->currentTableRow = 0;
    w->currentTableColumn = 5;
    boxes.clear();
    w->copyToClipboardWithoutTitle();
    const QString told = QStringLiteral("复制已取消,剪切板未改变:") + DbfReadWatch::changedMessage();
    QCOMPARE(status(), told);
    QCOMPARE(boxes, QStringList{told});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("之前的内容"));
    // The row decoded again (as a page rendered anew) holds nothing of their text.
    QVERIFY(w->formattedRecordValues(0).isEmpty());
    QVERIFY(w->dbfTable.fileChanged());
}

QTEST_MAIN(TestGuiDbfView)
#include "tst_gui_dbfview.moc"
