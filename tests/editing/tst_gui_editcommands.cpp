/*
 * Drives the main window's single-cell, batch-cell and whole-record edit commands through their
 * modal dialogs. ModalRunner handlers answer each dialog; the tests then check the stored record
 * bytes, the table text, the comparer's saved rows, the status message, the modified flag and the
 * window title. A WindowFixture rebuilds the window before every test. openOfd and openFixed load
 * in-memory layouts and records, and selectCells sets the current cell and then the selection,
 * which the commands read to choose and refuse edits. Stored records are read back through
 * StoredRecord::plain with the window's compress level, so the checks hold for compressed stores
 * too.
 */
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextEdit>

#include "editing/dialogmodifycell.h"
#include "editing/dialogmodifyrow.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// Part of every expected window title built by expectedTitle.
const QString kFileName = QStringLiteral("OFD_01_02_20240101_06.TXT");

// Fund code C(6), business code C(3), amount N(9,2), memo C(10).
const QList<TestLayouts::Field> kOfdFields{{"C", 6, 0, "C", "基金代码"}, {"C", 3, 0, "C", "业务代码"},
                                           {"N", 9, 2, "N", "申请金额"}, {"C", 10, 0, "C", "备注"}};

// Builds a 28-byte OFD record: the index zero-padded to six digits as the fund code, business code
// 022, amount 000000100 (1.00 with two decimals) and "memo" padded to ten bytes. For example, 14
// gives "000014022000000100memo      ".
QByteArray ofdRecord(int i)
{
    return QByteArray::number(i).rightJustified(6, '0') + "022" + "000000100" + QByteArray("memo").leftJustified(10);
}

// Answers the next cell dialog: records its title and value, then types `value`
// and presses "保存" (a null value cancels).
struct CellAnswer
{
    QString title;
    QString shownValue;
    // Counts the cell dialogs answered; a refusal test expects 0 to prove that no editor opened.
    int calls = 0;
    // After "保存": the message under the value and the value left in the editor.
    QString message;
    // Read after the save button is pressed, so it shows what the editor kept after checking the
    // value; a refused value stays typed.
    QString valueLeft;
};

// Dialogs that are not DialogModifyCell get 0 back untouched. A null value presses
// on_pushButton_2_clicked; any other value, even an empty one, is typed and saved with
// on_pushButton_clicked.
void answerCell(CellAnswer *seen, const QString &value)
{
    ModalRunner::setDialogHandler([seen, value](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyCell *>(d);
        if (!dialog)
            return 0;
        ++seen->calls;
        seen->title = dialog->windowTitle();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
        seen->shownValue = edit->text();
        if (value.isNull()) {
            dialog->on_pushButton_2_clicked();
        } else {
            edit->setText(value);
            dialog->on_pushButton_clicked();
            seen->message = dialog->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
            seen->valueLeft = edit->text();
        }
        return 0;
    });
}
} // namespace

// Registered so that lists of selection ranges can be carried in the selectionShapeChoosesTheEdit
// data column.
Q_DECLARE_METATYPE(QList<QTableWidgetSelectionRange>)

class TestGuiEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesFilesThatCannotBeEdited_data();
    void refusesFilesThatCannotBeEdited();
    void selectionShapeChoosesTheEdit_data();
    void selectionShapeChoosesTheEdit();
    void singleCellEditOnALaterPage();
    void unchangedOrCancelledCellChangesNothing();
    void editsInACompressedStoreReadBack();
    void shortFixedRecordGrowsToTheField();
    void cellEditMeasuresInTheFileEncoding_data();
    void cellEditMeasuresInTheFileEncoding();
    void batchEditWritesEverySelectedRecord();
    void primaryKeyWindowMarkedStale_data();
    void primaryKeyWindowMarkedStale();
    void recordEditWritesOnlyChangedFields();
    void recordEditOutcomes_data();
    void recordEditOutcomes();

private:
    void makeWindow(const WindowFixture::Options &options = {});
    void openOfd(int records, int pageSize);
    void openFixed(const QByteArray &codec, const QList<QByteArray> &records);
    QString status() const { return w->statusLabelMessage->text(); }
    // The main title, a dash and kFileName, plus a suffix such as "-修改待保存" once changes wait to be
    // saved.
    QString expectedTitle(const QString &suffix = QString()) const { return w->mainWindowTitle + "-" + kFileName + suffix; }
    QByteArray plain(int index) const;
    // The cursor goes to the first cell of the first range, then the ranges are selected.
    void selectCells(const QList<QTableWidgetSelectionRange> &ranges);
    // Puts the record of that table row into the comparer.
    void compareRow(int row);

    std::unique_ptr<WindowFixture> window;
    // Points into the fixture's window; cleanup resets both together, so w is never left pointing
    // at a destroyed window.
    MainWindow *w = nullptr;
};

void TestGuiEditCommands::init()
{
    makeWindow();
}

void TestGuiEditCommands::makeWindow(const WindowFixture::Options &options)
{
    // The QVERIFY fails the test if the rebuild gave no window, before any test touches w.
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
}

void TestGuiEditCommands::cleanup()
{
    window.reset();
    w = nullptr;
}

void TestGuiEditCommands::openOfd(int records, int pageSize)
{
    OFDFileDefinition layout = TestLayouts::ofd(kOfdFields);
    // Field 0, the fund code, is the primary key that primaryKeyWindowMarkedStale edits to create
    // and change duplicates.
    layout.setPrimaryKeyFieldList({0});
    QList<QByteArray> content;
    for (int i = 0; i < records; ++i)
        content << ofdRecord(i);
    window->setRowsPerPage(pageSize);
    window->openOfd(layout, content, kFileName);
}

// Code C(4), amount N(8,2), note C(6); records of 12 or 18 bytes.
void TestGuiEditCommands::openFixed(const QByteArray &codec, const QList<QByteArray> &records)
{
    FIXEDFileDefinition layout = TestLayouts::fixed(
        {{"C", 4, 0, "C", "代码"}, {"N", 8, 2, "N", "金额"}, {"C", 6, 0, "C", "说明"}}, 0, QString::fromLatin1(codec));
    layout.setFieldCountList({2, 3});
    // A 12-byte record holds code and amount only, and an 18-byte one also holds the note, so "K1
    // 00012345" has no note field.
    layout.setRowLengthHash({{12, 2}, {18, 3}});
    window->openFixed(layout, records, QStringLiteral("FIXED_TEST.TXT"));
}

QByteArray TestGuiEditCommands::plain(int index) const
{
    // Stored records may be compressed, so they are decoded with the window's compressLevel before
    // any byte comparison.
    return StoredRecord::plain(w->fileContentList.at(index), w->compressLevel);
}

void TestGuiEditCommands::selectCells(const QList<QTableWidgetSelectionRange> &ranges)
{
    // The edit commands read currentTableRow and currentTableColumn, so the cursor is placed first
    // and the window's tracking is checked.
    w->tableWidget->setCurrentCell(ranges.first().topRow(), ranges.first().leftColumn());
    QCOMPARE(w->currentTableRow, ranges.first().topRow());
    QCOMPARE(w->currentTableColumn, ranges.first().leftColumn());
    // Cleared after the cursor moves, so that only the given ranges end up selected.
    w->tableWidget->clearSelection();
    for (const QTableWidgetSelectionRange &r : ranges)
        w->tableWidget->setRangeSelected(r, true);
}

void TestGuiEditCommands::compareRow(int row)
{
    selectCells({QTableWidgetSelectionRange(row, 0, row, 0)});
    // Adds the record at that row to compareData, keyed by its 1-based record number: row 2 on the
    // first page gives key 3.
    w->actionEditCompare->trigger();
}

void TestGuiEditCommands::refusesFilesThatCannotBeEdited_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lengthUnit");
    QTest::newRow("index file") << 0 << 0;
    QTest::newRow("CSV") << 2 << 0;
    QTest::newRow("DBF") << 4 << 0;
    // A FIXED layout whose lengths count characters (unit 1) is refused like the other kinds.
    QTest::newRow("FIXED counting characters") << 3 << 1;
}

void TestGuiEditCommands::refusesFilesThatCannotBeEdited()
{
    QFETCH(int, kind);
    QFETCH(int, lengthUnit);
    const QList<QByteArray> records{QByteArray("K1  00012345")};
    switch (kind) {
    case 0:
        window->openIndex({}, {QStringLiteral("OFD_1.TXT")});
        break;
    case 2: {
        window->openCsv(TestLayouts::csv(), {QStringLiteral("A")}, records);
        break;
    }
    case 3:
        window->openFixed(TestLayouts::fixed({{"C", 4, 0, "C", "代码"}, {"N", 8, 2, "N", "金额"}}, lengthUnit), records);
        break;
    case 4:
        // Any dialog raised while opening the DBF file is answered with 0.
        ModalRunner::setDialogHandler([](QDialog *) { return 0; });
        window->openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/nocp.dbf"));
        break;
    }
    QCOMPARE(w->currentOpenFileType, kind);
    if (w->tableWidget->rowCount() > 0)
        w->tableWidget->setCurrentCell(0, 0);
    CellAnswer seen;
    answerCell(&seen, QStringLiteral("x"));
    // Both edit commands must give the same refusal, and the cell handler must never count a
    // dialog.
    for (QAction *action : {w->ui->actionedit, w->ui->actionedit2}) {
        w->statusBar_disPlayMessage(QString());
        action->trigger();
        QCOMPARE(status(), QStringLiteral("暂不支持编辑此类文件,敬请期待"));
    }
    QCOMPARE(seen.calls, 0);
}

void TestGuiEditCommands::selectionShapeChoosesTheEdit_data()
{
    QTest::addColumn<bool>("recordEdit");
    QTest::addColumn<QList<QTableWidgetSelectionRange>>("ranges");
    QTest::addColumn<QString>("message");    // refusal, empty when a dialog opens
    QTest::addColumn<QString>("titleStart"); // of the dialog that opens

    using R = QTableWidgetSelectionRange;
    // Titles give the 1-based row and column plus the field name, so R(1, 2, 1, 2) gives
    // "编辑第2行第3列-申请金额"; refusals leave the title empty because no dialog opens.
    QTest::newRow("one cell") << false << QList<R>{R(1, 2, 1, 2)} << "" << "编辑第2行第3列-申请金额";
    QTest::newRow("three cells of a column") << false << QList<R>{R(0, 3, 2, 3)} << "" << "批量编辑第4列多个单元格-备注";
    QTest::newRow("two separate cells of a column") << false << QList<R>{R(0, 1, 0, 1), R(3, 1, 3, 1)} << ""
                                                    << "批量编辑第2列多个单元格-业务代码";
    QTest::newRow("two columns in one range") << false << QList<R>{R(0, 1, 1, 2)} << "不能同时编辑不同的列!!!" << "";
    QTest::newRow("ranges in two columns") << false << QList<R>{R(0, 1, 0, 1), R(3, 2, 3, 2)}
                                           << "不能同时编辑多行不同的列!!!" << "";
    QTest::newRow("record: cells of one row") << true << QList<R>{R(2, 0, 2, 3)} << "" << "编辑第3行数据";
    QTest::newRow("record: two rows") << true << QList<R>{R(2, 0, 3, 0)} << "不能同时编辑多行整行数据!!!" << "";
    QTest::newRow("record: ranges in two rows") << true << QList<R>{R(2, 0, 2, 0), R(4, 1, 4, 1)}
                                                << "不能同时编辑多行整行数据!!!" << "";
}

void TestGuiEditCommands::selectionShapeChoosesTheEdit()
{
    QFETCH(bool, recordEdit);
    QFETCH(QList<QTableWidgetSelectionRange>, ranges);
    QFETCH(QString, message);
    QFETCH(QString, titleStart);

    openOfd(6, 100);
    QString title;
    // Closes whatever dialog opens after taking its title, so nothing is edited and the window
    // title must stay as it was.
    ModalRunner::setDialogHandler([&title](QDialog *d) {
        title = d->windowTitle();
        d->close();
        return 0;
    });
    selectCells(ranges);
    w->statusBar_disPlayMessage(QString());
    (recordEdit ? w->ui->actionedit2 : w->ui->actionedit)->trigger();
    QCOMPARE(title, titleStart);
    if (!message.isEmpty())
        QCOMPARE(status(), message);
    QCOMPARE(w->windowTitle(), expectedTitle());
}

void TestGuiEditCommands::singleCellEditOnALaterPage()
{
    openOfd(25, 10);
    // Records 3 and 15 are in the comparer.
    compareRow(2);
    const QStringList untouched = w->compareData.value(3);
    QCOMPARE(untouched.value(0), QStringLiteral("000002"));
    w->pageJump(2, 4);
    compareRow(4);
    QCOMPARE(w->compareData.keys(), (QList<int>{3, 15}));
    selectCells({QTableWidgetSelectionRange(4, 2, 4, 2)});

    CellAnswer seen;
    // Typed with a separator, the value is stored in N(9,2) as "-00123450", shown in the table as
    // "-1,234.50" and saved for comparing as "-1234.50".
    answerCell(&seen, QStringLiteral("-1,234.5"));
    w->ui->actionedit->trigger();
    QCOMPARE(seen.title, QStringLiteral("编辑第15行第3列-申请金额"));
    QCOMPARE(seen.shownValue, QStringLiteral("1.00"));
    QCOMPARE(plain(14), QByteArray("000014022-00123450memo      "));
    QCOMPARE(plain(13), ofdRecord(13));
    QCOMPARE(w->tableWidget->item(4, 2)->text(), QStringLiteral("-1,234.50"));
    QCOMPARE(status(), QStringLiteral("单元格数据修改成功,请记得保存文件哟..."));
    QCOMPARE(w->compareData.value(15).value(2), QStringLiteral("-1234.50"));
    QCOMPARE(w->compareData.value(3), untouched);
    QVERIFY(w->fileModified);

    // A second edit keeps a single suffix; a blank memo is cleared from the table.
    selectCells({QTableWidgetSelectionRange(4, 3, 4, 3)});
    // An empty but not null string is saved rather than cancelled, so the memo becomes ten blanks
    // and the title gains its suffix only once.
    answerCell(&seen, QString(""));
    w->showModifyCell();
    QCOMPARE(plain(14).mid(18), QByteArray(10, ' '));
    QVERIFY(!w->tableWidget->item(4, 3) || w->tableWidget->item(4, 3)->text().isEmpty());
    QCOMPARE(w->windowTitle(), expectedTitle("-修改待保存"));
}

void TestGuiEditCommands::unchangedOrCancelledCellChangesNothing()
{
    openOfd(3, 100);
    const QList<QByteArray> before = w->fileContentList;
    selectCells({QTableWidgetSelectionRange(1, 3, 1, 3)});
    CellAnswer seen;

    // Matches the stored memo once trailing blanks are removed, so the edit is reported as
    // unchanged.
    answerCell(&seen, QStringLiteral("memo"));
    w->ui->actionedit->trigger();
    QCOMPARE(status(), QStringLiteral("单元格值没有变化,无需保存..."));

    answerCell(&seen, QString());
    w->ui->actionedit->trigger();
    QCOMPARE(status(), QStringLiteral("取消编辑..."));

    // Three cells of one column open the batch editor, which still uses the cancelling handler
    // installed just above.
    selectCells({QTableWidgetSelectionRange(0, 3, 2, 3)});
    w->ui->actionedit->trigger();
    QCOMPARE(status(), QStringLiteral("取消编辑..."));

    QCOMPARE(w->fileContentList, before);
    QVERIFY(!w->fileModified);
    QCOMPARE(w->windowTitle(), expectedTitle());
}

void TestGuiEditCommands::editsInACompressedStoreReadBack()
{
    WindowFixture::Options options;
    // With compression level 6 the stored records are compressed, so this test shows that edits
    // are written through the same store that plain reads.
    options.settings = {{"compresslevel", "6"}};
    makeWindow(options);
    openOfd(4, 100);
    QCOMPARE(plain(1), ofdRecord(1));
    CellAnswer seen;
    selectCells({QTableWidgetSelectionRange(2, 0, 2, 0)});
    answerCell(&seen, QStringLiteral("ABCDEF"));
    w->showModifyCell();
    QCOMPARE(seen.shownValue, QStringLiteral("000002"));
    QCOMPARE(plain(2), QByteArray("ABCDEF022000000100memo      "));

    selectCells({QTableWidgetSelectionRange(0, 1, 3, 1)});
    answerCell(&seen, QStringLiteral("098"));
    w->showModifyCellBatch();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(plain(i).mid(6, 3), QByteArray("098"));
}

void TestGuiEditCommands::shortFixedRecordGrowsToTheField()
{
    // Record 0 is 12 bytes with no note. Writing "备注" (4 GB18030 bytes) into the 6-byte note grows
    // the record to 18 bytes, with 2 blanks of padding.
    openFixed("GB18030", {QByteArray("K1  00012345"), QByteArray("K2  00000001abc   ")});
    CellAnswer seen;
    selectCells({QTableWidgetSelectionRange(0, 2, 0, 2)});
    answerCell(&seen, QStringLiteral("备注"));
    w->ui->actionedit->trigger();
    // Empty, because the short record has no note to show.
    QCOMPARE(seen.shownValue, QString());
    QCOMPARE(plain(0), QByteArray("K1  00012345") + QTextCodec::codecForName("GB18030")->fromUnicode("备注  "));
    QCOMPARE(w->tableWidget->item(0, 2)->text(), QStringLiteral("备注"));
    QCOMPARE(status(), QStringLiteral("单元格数据修改成功,请记得保存文件哟..."));
}

void TestGuiEditCommands::cellEditMeasuresInTheFileEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // under the value; empty when it is written

    const QString tooLong = QStringLiteral("长度不能超过6,请检查");
    for (const bool batch : {false, true}) {
        const QString edit = batch ? QStringLiteral("batch: ") : QStringLiteral("cell: ");
        // Three CJK characters are 6 GB18030 bytes but 9 in UTF-8.
        QTest::newRow(qPrintable(edit + "3 CJK in UTF-8")) << QByteArray("UTF-8") << batch << "基金代" << tooLong;
        QTest::newRow(qPrintable(edit + "2 CJK in UTF-8")) << QByteArray("UTF-8") << batch << "基金" << "";
        // Five Latin-1 letters: 5 bytes, though 18 in GB18030.
        QTest::newRow(qPrintable(edit + "Latin-1 letters")) << QByteArray("ISO-8859-1") << batch << "ÀÉÎõü" << "";
        QTest::newRow(qPrintable(edit + "CJK in Latin-1"))
            << QByteArray("ISO-8859-1") << batch << "a中"
            << "数据内容含有\"中\"(第2个字符),文件编码ISO-8859-1无法表示这个字符,请修正";
        QTest::newRow(qPrintable(edit + "outside the BMP in GBK"))
            << QByteArray("GBK") << batch << "\U00020000"
            << "数据内容含有\"\U00020000\"(第1个字符),文件编码GBK无法表示这个字符,请修正";
    }
}

void TestGuiEditCommands::cellEditMeasuresInTheFileEncoding()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, batch);
    QFETCH(QString, value);
    QFETCH(QString, message);

    openFixed(codec, {QByteArray("K1  00012345"), QByteArray("K2  00000001abc   ")});
    const QList<QByteArray> before = w->fileContentList;
    CellAnswer seen;
    // The batch case covers rows 0 and 1; the single-cell case covers row 1 only.
    selectCells({QTableWidgetSelectionRange(batch ? 0 : 1, 2, 1, 2)});
    answerCell(&seen, value);
    w->ui->actionedit->trigger();
    QCOMPARE(seen.calls, 1);
    QCOMPARE(seen.message, message);
    if (!message.isEmpty()) {
        // Refused in the editor, which keeps the value typed; nothing changes.
        QCOMPARE(seen.valueLeft, value);
        QCOMPARE(status(), QStringLiteral("取消编辑..."));
        QCOMPARE(w->fileContentList, before);
        QVERIFY(!w->fileModified);
        return;
    }
    // The value encoded in the file's codec and padded with blanks to 6 bytes; for example, "基金"
    // is exactly 6 UTF-8 bytes and gets no padding.
    const QByteArray field = QTextCodec::codecForName(codec)->fromUnicode(value).leftJustified(6);
    QCOMPARE(plain(1), QByteArray("K2  00000001") + field);
    QCOMPARE(plain(0), batch ? QByteArray("K1  00012345") + field : before.at(0));
    QCOMPARE(w->tableWidget->item(1, 2)->text(), value);
    QCOMPARE(status(), QStringLiteral("单元格数据修改成功,请记得保存文件哟..."));
}

void TestGuiEditCommands::batchEditWritesEverySelectedRecord()
{
    // 5000 records at 2500 per page make two pages; the batch covers the whole second page.
    openOfd(5000, 2500);
    // Records 2 and 2502 are in the comparer.
    compareRow(1);
    const QStringList pageOne = w->compareData.value(2);
    w->pageJump(2, -2);
    compareRow(1);
    QCOMPARE(w->compareData.keys(), (QList<int>{2, 2502}));
    const QTableWidgetSelectionRange all(0, 3, 2499, 3);
    selectCells({all});
    CellAnswer seen;
    answerCell(&seen, QStringLiteral("批量"));
    w->ui->actionedit->trigger();

    QCOMPARE(seen.shownValue, QString());
    const QByteArray memo = QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("批量")).leftJustified(10);
    QCOMPARE(plain(2500).mid(18), memo);
    QCOMPARE(plain(4999).mid(18), memo);
    // Record 2499, the last one on page 1, is untouched; record 3000 keeps its first 18 bytes and
    // has only its memo rewritten.
    QCOMPARE(plain(2499), ofdRecord(2499));
    QCOMPARE(plain(3000).left(18), ofdRecord(3000).left(18));
    QCOMPARE(w->compareData.value(2502).value(3), QStringLiteral("批量"));
    QCOMPARE(w->compareData.value(2), pageOne);
    QCOMPARE(status(), QStringLiteral("单元格数据修改成功,请记得保存文件哟..."));
    // After the batch, the selection is one range of all 2500 rows, no task is marked running and
    // no override cursor is left behind.
    QCOMPARE(w->tableWidget->selectedRanges().size(), 1);
    QCOMPARE(w->tableWidget->selectedRanges().first().rowCount(), 2500);
    QVERIFY(!w->taskRunning);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w->windowTitle(), expectedTitle("-修改待保存"));
}

void TestGuiEditCommands::primaryKeyWindowMarkedStale_data()
{
    QTest::addColumn<int>("edit"); // 0 cell, 1 batch, 2 record
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("message");
    const QString ok = QStringLiteral("单元格数据修改成功,请记得保存文件哟...");
    const QString keyChanged = QStringLiteral("主键列数据被修改了,请重新进行主键冲突检查...");
    QTest::newRow("cell, key column") << 0 << 0 << true << keyChanged;
    QTest::newRow("cell, other column") << 0 << 3 << false << ok;
    QTest::newRow("batch, key column") << 1 << 0 << true << keyChanged;
    QTest::newRow("batch, other column") << 1 << 3 << false << ok;
    QTest::newRow("record, other column") << 2 << 3 << true << "检测到数据行更新,请重新进行主键冲突检查...";
}

void TestGuiEditCommands::primaryKeyWindowMarkedStale()
{
    QFETCH(int, edit);
    QFETCH(int, column);
    openOfd(4, 100);

    // Without a result window the flag keeps its value.
    {
        // Setting record 4's key to 000000 makes it a duplicate of record 1's; with no result
        // window open yet, the stale flag stays false.
        CellAnswer seen;
        answerCell(&seen, QStringLiteral("000000"));
        selectCells({QTableWidgetSelectionRange(3, 0, 3, 0)});
        w->showModifyCell();
        QCOMPARE(plain(3).left(6), QByteArray("000000"));
        QVERIFY(!w->primaryCheckDataChanged);
    }

    // Records 1 and 4 now share their key: the check opens its result window.
    w->ui->actionprimaryKeyCheck->trigger();
    QVERIFY(w->dialogShowPrimaryCheck);
    const QString value = column == 0 ? QStringLiteral("999999") : QStringLiteral("new");
    if (edit == 2) {
        ModalRunner::setDialogHandler([&](QDialog *d) {
            auto *dialog = qobject_cast<DialogModifyRow *>(d);
            // In the record dialog the rows are fields and column 4 holds the value, so a row
            // index equal to the field index edits that field.
            dialog->table()->item(column, 4)->setText(value);
            dialog->on_pushButtonSave_clicked();
            return 0;
        });
        selectCells({QTableWidgetSelectionRange(1, 0, 1, 0)});
        w->showMoaifyRow();
    } else {
        CellAnswer seen;
        answerCell(&seen, value);
        selectCells({QTableWidgetSelectionRange(1, column, edit == 1 ? 2 : 1, column)});
        // Cell and batch edits mark the window stale only when they change key column 0, while a
        // record edit marks it stale whatever field changes.
        edit == 1 ? w->showModifyCellBatch() : w->showModifyCell();
    }
    QTEST(w->primaryCheckDataChanged, "stale");
    QTEST(status(), "message");
}

void TestGuiEditCommands::recordEditWritesOnlyChangedFields()
{
    openFixed("GB18030", {QByteArray("K1  00012345"), QByteArray("K2  00000001abc   ")});
    compareRow(0);
    // The 12-byte record gives only two values, with no note.
    QCOMPARE(w->compareData.value(1), (QStringList{"K1", "123.45"})); // the short record
    QStringList shown;
    ModalRunner::setDialogHandler([&](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyRow *>(d);
        for (int i = 0; i < dialog->table()->rowCount(); ++i)
            shown << dialog->table()->item(i, 4)->text();
        // "1,000.5" is stored as 00100050 and shown as "1,000.50"; "新" fills the note with 2
        // GB18030 bytes and 4 blanks.
        dialog->table()->item(1, 4)->setText(QStringLiteral("1,000.5"));
        dialog->table()->item(2, 4)->setText(QStringLiteral("新"));
        dialog->on_pushButtonSave_clicked();
        return 0;
    });
    selectCells({QTableWidgetSelectionRange(0, 0, 0, 2)});
    w->ui->actionedit2->trigger();

    QCOMPARE(shown, (QStringList{"K1", "123.45", ""}));
    QCOMPARE(plain(0), QByteArray("K1  00100050") + QTextCodec::codecForName("GB18030")->fromUnicode("新    "));
    // Record 1 is byte for byte unchanged, so only the edited record is rewritten.
    QCOMPARE(plain(1), QByteArray("K2  00000001abc   "));
    QCOMPARE(w->compareData.value(1), (QStringList{"K1", "1000.50", "新"}));
    QCOMPARE(w->tableWidget->item(0, 1)->text(), QStringLiteral("1,000.50"));
    QCOMPARE(status(), QStringLiteral("单元格数据修改成功,请记得保存文件哟..."));
    QVERIFY(w->fileModified);
}

void TestGuiEditCommands::recordEditOutcomes_data()
{
    QTest::addColumn<int>("answer"); // 0 cancel, 1 save unchanged, 2 save a value Latin-1 cannot hold
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("refusal"); // shown in the editor, which stays open
    QTest::newRow("cancelled") << 0 << "放弃编辑..." << "";
    QTest::newRow("nothing changed") << 1 << "数据未修改,无需更新记录..." << "";
    QTest::newRow("a character the file cannot hold")
        << 2 << "放弃编辑..." << "字段[说明]含有\"中\"(第1个字符),文件编码ISO-8859-1无法表示这个字符,请修正";
}

void TestGuiEditCommands::recordEditOutcomes()
{
    QFETCH(int, answer);
    // A Latin-1 file: "中" cannot be written, so the editor refuses it and the
    // amount changed in the same edit does not reach the store either.
    openFixed("ISO-8859-1", {QByteArray("K1  00012345abc   ")});
    const QList<QByteArray> before = w->fileContentList;
    QString refusal;
    ModalRunner::setDialogHandler([answer, &refusal](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyRow *>(d);
        // Answer 0 changes the amount and cancels, 1 saves without changes, and 2 changes the
        // amount and puts "中" in the note before saving.
        if (answer != 1)
            dialog->table()->item(1, 4)->setText(QStringLiteral("9"));
        if (answer == 0) {
            dialog->on_pushButtonCancal_clicked();
            return 0;
        }
        if (answer == 2)
            dialog->table()->item(2, 4)->setText(QStringLiteral("中"));
        dialog->on_pushButtonSave_clicked();
        // Read after the save button is pressed; the expected text is empty for an unchanged save
        // and holds the refusal when the note cannot be encoded.
        refusal = dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
        return 0;
    });
    selectCells({QTableWidgetSelectionRange(0, 1, 0, 1)});
    w->showMoaifyRow();
    QTEST(status(), "message");
    QTEST(refusal, "refusal");
    // In every case, including the refused save that also changed the amount, the store and the
    // modified flag are left as they were.
    QCOMPARE(w->fileContentList, before);
    QVERIFY(!w->fileModified);
}

QTEST_MAIN(TestGuiEditCommands)
#include "tst_gui_editcommands.moc"
