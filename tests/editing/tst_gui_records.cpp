// Records coming and going in the open file: copy of whole records, paste above,
// below and at the end, the blank record, deletion, the record-count line, and
// the save that writes it all.
#include <cerrno>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextCodec>
#include <QtTest>

#include "checks/dialogshowprimarycheck.h"
#include "editing/rawrecordclipboard.h"
#include "frame/mainwindow_ui.h"
#include "model/storedrecord.h"
#include "support/fulldisk.h"
#include "support/testfiles.h"
#include "answeredwindow.h"

namespace
{
// TAV_FIXTURES_DIR is a build-time macro; the config directory holds the layouts that the opened
// files are matched against.
const QString kConfig = QStringLiteral(TAV_FIXTURES_DIR "/records/config");
const QString kOfdName = QStringLiteral("OFD_AAA_CCC_20240105_07.TXT");
const QString kFixedName = QStringLiteral("R_20240105.TXT");

// Encodes text as GB18030, the encoding of the OFD records.
QByteArray gb(const QString &text) { return QTextCodec::codecForName("GB18030")->fromUnicode(text); }

// Record i of an OFD file of type 07: fund code C(6), NAV N(10,4), memo C(4).
QByteArray ofdRecord(int i)
{
    // Builds 20 bytes: a 6-digit code, a 10-digit NAV of 10000+i, and a 4-byte memo. The memo is
    // GB18030 "中文" when i is divisible by 3, otherwise "M" plus i's last digit and two spaces. For
    // example, i=4 gives "000004" + "0000010004" + "M4  ".
    return QByteArray::number(i).rightJustified(6, '0') + QByteArray::number(10000 + i).rightJustified(10, '0')
           + (i % 3 == 0 ? gb(QStringLiteral("中文")) : QByteArray("M") + QByteArray::number(i % 10) + "  ");
}

QList<QByteArray> ofdRecords(int count)
{
    QList<QByteArray> records;
    for (int i = 0; i < count; ++i)
        records << ofdRecord(i);
    return records;
}

QList<QByteArray> ofdHeader(int count)
{
    // Fourteen header lines. The last one, index 13, is the record count padded to 8 digits, which
    // the countLine columns below refer to.
    return {"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", "07", "AAA", "CCC", "3",
            "FundCode", "NAV",  "Memo", QByteArray::number(count).rightJustified(8, '0')};
}

QByteArray ofdFile(const QList<QByteArray> &records)
{
    // Header, records and the end line, each terminated by CRLF, including the last line.
    return (ofdHeader(records.size()) + records + QList<QByteArray>{"OFDCFEND"}).join("\r\n") + "\r\n";
}

// FIXED records of 12 bytes (code, amount) or 18 bytes (with a note), UTF-8.
QList<QByteArray> fixedRecords()
{
    // Record lengths are 12, 18 ("中文" is 6 UTF-8 bytes) and 18, so the shortest record is 12
    // bytes.
    return {"A00100001250", "B00200010000" + QStringLiteral("中文").toUtf8(), "C00300000001NOTE01"};
}

QByteArray fixedFile(const QList<QByteArray> &records, const QByteArray &countLine)
{
    // The count line sits at index 1, after "R1", and is passed in as written, so its width can be
    // tested.
    return (QList<QByteArray>{"R1", countLine} + records + QList<QByteArray>{"END"}).join("\r\n") + "\r\n";
}

QString clipboardText() { return QApplication::clipboard()->text(QClipboard::Clipboard); }

void setClipboard(const QString &text) { QApplication::clipboard()->setText(text, QClipboard::Clipboard); }

// Builds clipboard text the way the copy command lays it out: the layout's first line, the section
// line, then one record per line. The records are decoded from GB18030 first, and the defaults
// match the OFD type 07 files opened here.
QString clipboardFor(const QList<QByteArray> &records, const QString &section = QStringLiteral("[07]"),
                     const QString &ini = QStringLiteral("OFD_22.ini"))
{
    QStringList lines;
    for (const QByteArray &record : records)
        lines << QTextCodec::codecForName("GB18030")->toUnicode(record);
    return RawRecordClipboard::build(ini, section, lines);
}

using Ranges = QList<QTableWidgetSelectionRange>;
} // namespace

// Needed so that QTableWidgetSelectionRange, and Ranges lists of it, can be used as QTest data
// columns.
Q_DECLARE_METATYPE(QTableWidgetSelectionRange)

class TestGuiRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyThenPasteAtTheEnd_data();
    void copyThenPasteAtTheEnd();
    void copyOfOverlappingRangesAndRefusal();
    void pasteAboveAndBelow_data();
    void pasteAboveAndBelow();
    void pasteRefusals_data();
    void pasteRefusals();
    void blankRecord_data();
    void blankRecord();
    void deleteRecords_data();
    void deleteRecords();
    void deleteRefusals();
    void comparerAndPrimaryKeyResult();
    void insertDeleteEditHeaderAndSave();

private:
    MainWindow &w() { return window->main(); }
    QList<QByteArray> stored() const;
    void select(const Ranges &ranges);
    // A new window whose records are stored at this compression level.
    void rebuild(int compressLevel);
    // Closes the primary-key result window and checks again: a fresh result.
    void recheckPrimaryKey();

    std::unique_ptr<AnsweredWindow> window;
};

void TestGuiRecords::init()
{
    rebuild(0);
}

// The old window is destroyed before the new one is built, so two main windows never exist at the
// same time.
void TestGuiRecords::rebuild(int compressLevel)
{
    window.reset(); // the old window goes first
    window.reset(new AnsweredWindow(kConfig, compressLevel));
    QVERIFY(window->isValid());
    // Confirms that the window actually stores records at the requested level.
    QCOMPARE(w().compressLevel, compressLevel);
}

void TestGuiRecords::cleanup()
{
    window.reset();
}

// fileContentList may hold compressed records. StoredRecord::plain undoes that with the window's
// level, so tests compare plain bytes whatever the level.
QList<QByteArray> TestGuiRecords::stored() const
{
    QList<QByteArray> records;
    MainWindow &m = window->main();
    for (const QByteArray &record : m.fileContentList)
        records << StoredRecord::plain(record, m.compressLevel);
    return records;
}

void TestGuiRecords::select(const Ranges &ranges)
{
    QTableWidget *table = w().tableWidget;
    table->clearSelection();
    // Moves the current cell to the first range's top-left without selecting it; the commands that
    // insert rows take their position from that cell.
    table->setCurrentCell(ranges.first().topRow(), ranges.first().leftColumn(), QItemSelectionModel::NoUpdate);
    for (const QTableWidgetSelectionRange &range : ranges)
        table->setRangeSelected(range, true);
}

void TestGuiRecords::copyThenPasteAtTheEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<QString>("headLines");
    QTest::addColumn<int>("countLine");
    QTest::addColumn<QString>("countAfter");

    const QString ofdHead = RawRecordClipboard::firstLine("OFD_22.ini") + "\r\n[07]\r\n";
    // Index 13 is the OFD count line; 4 records plus one pasted record makes 5.
    QTest::newRow("OFD") << kOfdName << ofdFile(ofdRecords(4)) << 0 << ofdHead << 13 << "00000005";
    // Same case with a compressed store, to show copy and paste work on plain bytes.
    QTest::newRow("OFD, compressed store") << kOfdName << ofdFile(ofdRecords(4)) << 6 << ofdHead << 13 << "00000005";
    // A zero-padded count of four digits keeps its width.
    QTest::newRow("FIXED UTF-8") << kFixedName << fixedFile(fixedRecords(), "0003") << 0
                                 << RawRecordClipboard::firstLine("FIXED_records.ini") + "\r\n[R_*.TXT|R1]\r\n" << 1
                                 << "0004";
}

void TestGuiRecords::copyThenPasteAtTheEnd()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, compressLevel);
    QFETCH(QString, headLines);
    QFETCH(int, countLine);
    QFETCH(QString, countAfter);

    rebuild(compressLevel);
    window->open(name, content);
    QVERIFY2(w().isEditableFileOpen(), qPrintable(window->status()));
    const QList<QByteArray> before = stored();
    QTextCodec *codec = w().editCodec();

    // One record: three lines, the last one the record, no line break after it.
    select({{1, 1, 1, 1}});
    w().actionCopyRowData->trigger();
    // The clipboard is the two head lines plus record 1, decoded with the window's edit codec.
    QCOMPARE(clipboardText(), headLines + codec->toUnicode(before.at(1)));
    QCOMPARE(window->status(), QStringLiteral("已复制1行文件原始记录数据到剪切板"));
    // Copying leaves the file unmodified.
    QVERIFY(!w().fileModified);

    w().actionAddRowDataEndRow->trigger();
    QCOMPARE(stored(), before + QList<QByteArray>{before.at(1)});
    QCOMPARE(w().fileHeaderList.at(countLine), countAfter);
    QCOMPARE(window->status(), QStringLiteral("剪切板上的1行数据插入到本文件完毕,记得保存文件哟..."));
    QCOMPARE(w().windowTitle(), w().mainWindowTitle + "-" + name + "-修改待保存");
    QVERIFY(w().fileModified);
    QVERIFY(!w().taskRunning);
    // The row count grows by one, which shows the whole file is on a single page; the new row's
    // index is the old record count.
    QCOMPARE(w().tableWidget->rowCount(), before.size() + 1);
    const Ranges selected = w().tableWidget->selectedRanges();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().topRow(), before.size());
    QCOMPARE(selected.first().bottomRow(), before.size());
}

void TestGuiRecords::copyOfOverlappingRangesAndRefusal()
{
    window->open(kOfdName, ofdFile(ofdRecords(6)));
    // Overlapping ranges in any order: each record once, in record order.
    select({{3, 0, 4, 0}, {1, 1, 3, 1}});
    w().actionCopyRowData->trigger();
    QCOMPARE(clipboardText(), clipboardFor({ofdRecord(1), ofdRecord(2), ofdRecord(3), ofdRecord(4)}));
    QCOMPARE(window->status(), QStringLiteral("已复制4行文件原始记录数据到剪切板"));

    // A record whose bytes are no GB18030 text is not turned into another one.
    w().fileContentList[5] = QByteArray("00000500000100\xff\xfe" "abcd", 20);
    // A preset clipboard shows that the refused copy leaves it untouched. Record 5 appears as row
    // 6 in the message.
    setClipboard(QStringLiteral("kept"));
    select({{4, 0, 5, 0}});
    w().actionCopyRowData->trigger();
    QCOMPARE(clipboardText(), QStringLiteral("kept"));
    QCOMPARE(window->status(), QStringLiteral("第6行记录含有文件编码无法表示的字节,无法作为文本复制,放弃复制..."));
    QVERIFY(!w().taskRunning);
}

void TestGuiRecords::pasteAboveAndBelow_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pageRowSize");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    // at is the index of the first new record in the file. currentRow is the table row of the
    // current cell after the paste.
    QTest::addColumn<int>("where"); // -1 above, 1 below, 0 end
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("message");

    const QString one = QStringLiteral("剪切板上的2行数据插入到本文件完毕,记得保存文件哟...");
    const QString several = QStringLiteral("剪切板上的2行数据插入到本文件完毕,已选中插入的第一行数据,记得保存文件哟...");
    // Page 2 starts at record 10, so pasting above its row 0 inserts at record 10.
    QTest::newRow("above row 0 of page 2") << 25 << 10 << 2 << 0 << -1 << 10 << 2 << 0 << several;
    // Row 3 of page 2 is record 13; pasting below it inserts at 14, which shows as row 4 on the
    // same page.
    QTest::newRow("below row 3 of page 2") << 25 << 10 << 2 << 3 << 1 << 14 << 2 << 4 << several;
    // Pasting at the end inserts at record 25. With 27 records the file has 3 pages, and the view
    // jumps to page 3, where record 25 is row 5.
    QTest::newRow("end of a file of pages") << 25 << 10 << 1 << 2 << 0 << 25 << 3 << 5 << several;
    // On a single page, the current row becomes the last new row: x is at row 2 and y at row 3.
    QTest::newRow("above, one page") << 5 << 10 << 1 << 2 << -1 << 2 << 1 << 3 << one;
    QTest::newRow("below the last row, one page") << 5 << 10 << 1 << 4 << 1 << 5 << 1 << 6 << one;
    // One page that grows past the page size: the page of the first new record.
    QTest::newRow("one page grows into two") << 9 << 10 << 1 << 8 << 0 << 9 << 1 << 9 << several;
}

void TestGuiRecords::pasteAboveAndBelow()
{
    QFETCH(int, records);
    QFETCH(int, pageRowSize);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, where);
    QFETCH(int, at);
    QFETCH(int, pageAfter);
    QFETCH(int, currentRow);
    QFETCH(QString, message);

    window->open(kOfdName, ofdFile(ofdRecords(records)), pageRowSize);
    QCOMPARE(w().currentOpenFileType, 1);
    if (page != 1)
        w().pageJump(page, -2);
    select({{row, 1, row, 1}});
    const QByteArray x = QByteArray("900001") + "0000012345" + "X   ";
    const QByteArray y = QByteArray("900002") + "0000054321" + gb(QStringLiteral("新增"));
    // A single trailing CRLF is accepted; the refusals data shows that a second one is not.
    setClipboard(clipboardFor({x, y}) + "\r\n"); // a final line break is no record
    QAction *action = where == -1 ? w().actionAddRowDataPreviousRow
                      : where == 1 ? w().actionAddRowDataNextRow
                                   : w().actionAddRowDataEndRow;
    action->trigger();

    QList<QByteArray> expected = ofdRecords(records);
    expected.insert(at, y);
    // Inserting y and then x at the same index leaves x followed by y, starting at at.
    expected.insert(at, x);
    QCOMPARE(stored(), expected);
    QCOMPARE(w().fileHeaderList.last(), QString::number(records + 2).rightJustified(8, '0'));
    QCOMPARE(window->status(), message);
    QCOMPARE(w().currentPage, pageAfter);
    // Ceiling division: for example, 27 records in pages of 10 gives (27 + 9) / 10 = 3 pages.
    QCOMPARE(w().pageCount, (records + 2 + pageRowSize - 1) / pageRowSize);
    QCOMPARE(w().ui->framePage->isVisibleTo(&w()), w().pageCount > 1);
    QCOMPARE(w().tableWidget->currentRow(), currentRow);
    // The row of the first new record (several pages) or both new rows (one page) are selected.
    const Ranges selected = w().tableWidget->selectedRanges();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(w().recordIndexOfTableRow(selected.first().topRow()), at);
    // The selection spans all three fields of the row.
    QCOMPARE(selected.first().columnCount(), 3);
    QVERIFY(!w().taskRunning);
}

void TestGuiRecords::pasteRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QByteArray good = ofdRecord(7);
    // The two head lines with no record line hold no record to insert.
    QTest::newRow("two lines") << RawRecordClipboard::firstLine("OFD_22.ini") + "\r\n[07]"
                               << QStringLiteral("剪切板上无有效的数据,无法插入!");
    QTest::newRow("cells copied from a table") << QStringLiteral("A\tB\r\nC\tD\r\nE\tF")
                                               << QStringLiteral("剪切板上无有效的数据,无法插入!");
    QTest::newRow("another section") << clipboardFor({good}, "[08]")
                                     << QStringLiteral("不能将[[08]]文件的数据插入到[[07]]文件,不匹配的文件类型!");
    // Text from outside is cut before it reaches the status bar.
    QTest::newRow("a very long second line") << clipboardFor({good}, QString(5000, 'x'))
                                             << QStringLiteral("不能将[%1…]文件的数据插入到[[07]]文件,不匹配的文件类型!")
                                                    .arg(QString(200, 'x'));
    QTest::newRow("another interface version") << clipboardFor({good}, "[07]", "OFD_21.ini")
                                               << QStringLiteral("不同版本的文件,无法将数据插入!");
    QTest::newRow("a short record among good ones") << clipboardFor({good, "0000010000", good})
                                                    << QStringLiteral("剪切板上第4行数据的长度不满足接口规范,放弃插入剪切板数据!");
    // A second trailing break leaves an empty fourth line, which is refused as a record of the
    // wrong length.
    QTest::newRow("two final line breaks") << clipboardFor({good}) + "\r\n\r\n"
                                           << QStringLiteral("剪切板上第4行数据的长度不满足接口规范,放弃插入剪切板数据!");
}

void TestGuiRecords::pasteRefusals()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    window->open(kOfdName, ofdFile(ofdRecords(3)));
    const QString title = w().windowTitle();
    select({{1, 0, 1, 0}});
    setClipboard(text);
    w().actionAddRowDataNextRow->trigger();
    QCOMPARE(window->status(), message);
    // A refusal changes nothing: not the records, the count line, the title or the modified flag.
    QCOMPARE(stored(), ofdRecords(3));
    QCOMPARE(w().fileHeaderList.last(), QStringLiteral("00000003"));
    QCOMPARE(w().windowTitle(), title);
    QVERIFY(!w().fileModified);
    QVERIFY(!w().taskRunning);
}

void TestGuiRecords::blankRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("blank");
    QTest::addColumn<int>("countLine");
    QTest::addColumn<QString>("countAfter");

    // An OFD blank record takes the full 20-byte record length, even when the file has no records.
    QTest::newRow("OFD: the record length") << kOfdName << ofdFile(ofdRecords(3)) << QByteArray(20, ' ') << 13
                                            << "00000004";
    QTest::newRow("OFD without records") << kOfdName << ofdFile({}) << QByteArray(20, ' ') << 13 << "00000001";
    // A FIXED blank record takes the shortest length, 12 bytes. The unpadded count "3" becomes "4"
    // with no padding added.
    QTest::newRow("FIXED: the shortest record") << kFixedName << fixedFile(fixedRecords(), "3") << QByteArray(12, ' ')
                                                << 1 << "4";
}

void TestGuiRecords::blankRecord()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, blank);
    QFETCH(int, countLine);
    QFETCH(QString, countAfter);

    // A compressed store shows that the blank record is stored in the same form as the others.
    rebuild(6);
    window->open(name, content);
    QVERIFY(w().isEditableFileOpen());
    const QList<QByteArray> before = stored();

    // The window's confirmation gets "no" as its answer; titles and texts record what was asked.
    window->answerYes = false;
    w().actionAddNewLineRowDataEndRow->trigger();
    QCOMPARE(window->titles, QStringList{QStringLiteral("警告！")});
    QCOMPARE(window->texts, QStringList{QStringLiteral("真的要为文件新增一行数据么？如果确定，请新增后编辑数据内容！")});
    QCOMPARE(window->status(), QStringLiteral("放弃新增行..."));
    QCOMPARE(stored(), before);

    window->answerYes = true;
    w().actionAddNewLineRowDataEndRow->trigger();
    QCOMPARE(stored(), before + QList<QByteArray>{blank});
    QCOMPARE(w().fileHeaderList.at(countLine), countAfter);
    QCOMPARE(window->status(), QStringLiteral("新增空行完毕,请编辑填充数据..."));
    QCOMPARE(w().windowTitle(), w().mainWindowTitle + "-" + name + "-新增数据行待编辑保存");
    QVERIFY(w().fileModified);
    QCOMPARE(w().tableWidget->currentRow(), before.size());
    QCOMPARE(w().tableWidget->selectedRanges().first().topRow(), before.size());
    // All records still fit on one page.
    QCOMPARE(w().statusLabelRowsCount->text(), QStringLiteral("记录数:%1行,共计1页").arg(before.size() + 1));
}

void TestGuiRecords::deleteRecords_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("page");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("currentRow");

    auto range = [](int from, int to) {
        QList<int> list;
        for (int i = from; i <= to; ++i)
            list << i;
        return list;
    };
    // Pages of 10 records.
    QTest::newRow("overlapping ranges, one page") << 8 << 1 << Ranges{{1, 0, 3, 0}, {2, 1, 4, 2}}
                                                  << QList<int>{0, 5, 6, 7} << 1 << 1;
    QTest::newRow("the last records: the row before them") << 8 << 1 << Ranges{{6, 0, 7, 2}} << range(0, 5) << 1 << 5;
    // Records 10-19 are removed. Page 2 remains and now shows records 20-24, starting at row 0.
    QTest::newRow("a whole middle page") << 25 << 2 << Ranges{{0, 0, 9, 0}} << range(0, 9) + range(20, 24) << 2 << 0;
    // Page 3 disappears, so the view moves to page 2 with its bottom row, row 9, current.
    QTest::newRow("the whole last page: bottom of the new last page") << 25 << 3 << Ranges{{0, 0, 4, 1}}
                                                                       << range(0, 19) << 2 << 9;
    QTest::newRow("two pages become one") << 12 << 2 << Ranges{{0, 0, 1, 0}} << range(0, 9) << 1 << 9;
    // currentRow -1 skips the current-row check when no records are left.
    QTest::newRow("every record of a one-page file") << 3 << 1 << Ranges{{0, 0, 2, 2}} << QList<int>() << 1 << -1;
}

void TestGuiRecords::deleteRecords()
{
    QFETCH(int, records);
    QFETCH(int, page);
    QFETCH(Ranges, ranges);
    QFETCH(QList<int>, kept);
    QFETCH(int, pageAfter);
    QFETCH(int, currentRow);

    window->open(kOfdName, ofdFile(ofdRecords(records)), 10);
    if (page != 1)
        w().pageJump(page, -2);
    select(ranges);
    w().actionDeleteRowData->trigger();
    QCOMPARE(window->texts, QStringList{QStringLiteral("真的要删除选择的数据行吗？")});

    QList<QByteArray> expected;
    for (int i : kept)
        expected << ofdRecord(i);
    QCOMPARE(stored(), expected);
    QCOMPARE(w().fileHeaderList.last(), QString::number(kept.size()).rightJustified(8, '0'));
    QCOMPARE(window->status(), QStringLiteral("选择的%1数据行已删除...").arg(records - kept.size()));
    QCOMPARE(w().windowTitle(), w().mainWindowTitle + "-" + kOfdName + "-修改待保存");
    QCOMPARE(w().currentPage, pageAfter);
    // An empty file still counts as one page.
    QCOMPARE(w().pageCount, qMax(1, (kept.size() + 9) / 10));
    QCOMPARE(w().ui->framePage->isVisibleTo(&w()), w().pageCount > 1);
    // Rows shown on the current page: for example, 15 kept records on page 2 give min(10, 15 - 10)
    // = 5.
    QCOMPARE(w().tableWidget->rowCount(), qMin(10, kept.size() - (pageAfter - 1) * 10));
    if (currentRow >= 0)
        QCOMPARE(w().currentTableRow, currentRow);
    QCOMPARE(w().statusLabelRowsCount->text().section(',', 0, 0), QStringLiteral("记录数:%1行").arg(kept.size()));
    QVERIFY(!w().taskRunning);
    // The busy cursor must be restored once the deletion finishes.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiRecords::deleteRefusals()
{
    window->open(kOfdName, ofdFile(ofdRecords(3)));
    select({{0, 0, 1, 0}});
    window->answerYes = false;
    w().actionDeleteRowData->trigger();
    QCOMPARE(window->status(), QStringLiteral("放弃删除..."));
    QCOMPARE(stored(), ofdRecords(3));
    QVERIFY(!w().fileModified);

    // More than 200000 rows at once: refused before anything is removed.
    const int many = 200001;
    QList<QByteArray> records;
    records.reserve(many);
    for (int i = 0; i < many; ++i)
        records << QByteArray::number(i).rightJustified(20, '0');
    window->open(kOfdName, ofdFile(records), 500000);
    QCOMPARE(w().tableWidget->rowCount(), many);
    window->answerYes = true;
    select({{0, 0, many - 1, 0}});
    w().actionDeleteRowData->trigger();
    QCOMPARE(window->status(), QStringLiteral("请不要一次选择删除超过20万行数据..."));
    QCOMPARE(w().fileContentList.size(), many);
    QVERIFY(!w().fileModified);
    QVERIFY(!w().taskRunning);
}

void TestGuiRecords::recheckPrimaryKey()
{
    QVERIFY(w().dialogShowPrimaryCheck);
    w().dialogShowPrimaryCheck->close();
    // Closing the result window must clear the main window's pointer to it; rerunning the check
    // then gives a result that is not marked stale.
    QVERIFY(!w().dialogShowPrimaryCheck);
    w().ui->actionprimaryKeyCheck->trigger();
    QVERIFY(w().dialogShowPrimaryCheck);
    QVERIFY(!w().primaryCheckDataChanged);
}

void TestGuiRecords::comparerAndPrimaryKeyResult()
{
    // Records 1 and 6 share their key (the fund code).
    window->open(kOfdName, ofdFile(ofdRecords(5) + QList<QByteArray>{ofdRecord(0)}));
    // Rows 2 and 4 are placed in the comparer directly.
    w().compareData.insert(2, {"x"});
    w().compareData.insert(4, {"y"});

    // Without a primary-key result nothing is marked stale. A blank record at the end
    // moves no record: the comparer keeps its rows.
    w().actionAddNewLineRowDataEndRow->trigger();
    QCOMPARE(w().compareData.keys(), (QList<int>{2, 4}));
    QVERIFY(!w().primaryCheckDataChanged);

    // With a result window open, every change of the records marks it stale, and its
    // jumps are refused until the check runs again.
    w().ui->actionprimaryKeyCheck->trigger();
    QVERIFY(w().dialogShowPrimaryCheck);
    QVERIFY(!w().primaryCheckDataChanged);
    w().actionAddNewLineRowDataEndRow->trigger();
    QVERIFY(w().primaryCheckDataChanged);
    QCOMPARE(window->status(), QStringLiteral("检测到数据行更新,请重新进行主键冲突检查..."));
    // A jump for rows 1 and 6 requested from the result window, refused while the result is stale.
    w().getActionFromPrimaryCheckTools(1, 6, 0);
    QCOMPARE(window->status(), QStringLiteral("数据可能有变化,需要重新执行主键冲突检查才能使用此功能..."));

    // Paste and delete move records: the comparer is emptied.
    recheckPrimaryKey();
    select({{0, 0, 0, 0}});
    setClipboard(clipboardFor({ofdRecord(9)}));
    w().actionAddRowDataPreviousRow->trigger();
    QVERIFY(w().compareData.isEmpty());
    QVERIFY(w().primaryCheckDataChanged);
    QCOMPARE(window->status(), QStringLiteral("检测到数据行更新,请重新进行主键冲突检查..."));

    recheckPrimaryKey();
    w().compareData.insert(1, {"z"});
    select({{1, 0, 2, 0}});
    w().actionDeleteRowData->trigger();
    QVERIFY(w().compareData.isEmpty());
    QVERIFY(w().primaryCheckDataChanged);
    QCOMPARE(window->status(), QStringLiteral("选择的2数据行已删除,检测到数据行更新,请重新进行主键冲突检查..."));
    // 6 records, plus two blank records, plus one pasted record, minus two deleted records, leaves
    // 7.
    QCOMPARE(w().fileContentList.size(), 7);
}

void TestGuiRecords::insertDeleteEditHeaderAndSave()
{
    // A file as the generator writes it; every change goes through the commands,
    // and the saved file differs from the original in exactly those lines.
    const QList<QByteArray> records = ofdRecords(6);
    const QByteArray original = ofdFile(records);
    rebuild(6);
    const QString path = window->open(kOfdName, original);
    QCOMPARE(w().currentOpenFileType, 1);

    // Removes records 1-2, leaving r0, r3, r4, r5.
    select({{1, 0, 2, 0}});
    w().actionDeleteRowData->trigger();
    select({{0, 0, 0, 0}});
    w().actionCopyRowData->trigger();
    select({{2, 0, 2, 0}});
    // Pastes the copy of r0 below r4, giving r0, r3, r4, r0, r5, which is the order the saved file
    // must have.
    w().actionAddRowDataNextRow->trigger();
    w().getNewHeaderAndFooter(
        [&] {
            QStringList header = w().fileHeaderList;
            // Header index 4 is the date line of the header.
            header[4] = QStringLiteral("20240106");
            return header;
        }(),
        {QStringLiteral("OFDCFEND")});
    QCOMPARE(window->status(), QStringLiteral("已修改文件头文件尾,请保存文件!"));

    // A save that fails (the disk is full) writes nothing and keeps every change in
    // memory.
    {
        // The block limits the file-size cap to this one save, which must fail with the size
        // message.
        FileSizeLimit full(64);
        QVERIFY(full.isActive());
        w().ui->actionSave->trigger();
    }
    QCOMPARE(window->status(), QString("数据保存失败,请重试(文件超过系统允许的大小)"));
    QCOMPARE(TestFiles::read(path), original);
    QVERIFY(w().fileModified);
    // A failed save also leaves no backup file behind.
    QVERIFY(QDir(QFileInfo(path).path()).entryList({"*.BAK"}, QDir::Files).isEmpty());

    w().ui->actionSave->trigger();
    QCOMPARE(window->status(), "文件保存完毕,保存在" + path);
    QList<QByteArray> header = ofdHeader(5);
    header[4] = "20240106";
    const QList<QByteArray> expected{records.at(0), records.at(3), records.at(4), records.at(0), records.at(5)};
    QCOMPARE(TestFiles::read(path), (header + expected + QList<QByteArray>{"OFDCFEND"}).join("\r\n") + "\r\n");
    QVERIFY(!w().fileModified);
    QCOMPARE(w().windowTitle(), w().mainWindowTitle + "-" + kOfdName);
    const QStringList backups = QDir(QFileInfo(path).path()).entryList({"*.BAK"}, QDir::Files);
    // A successful save leaves exactly one .BAK file, and it holds the original bytes.
    QCOMPARE(backups.size(), 1);
    QCOMPARE(TestFiles::read(QFileInfo(path).path() + "/" + backups.first()), original);
}

QTEST_MAIN(TestGuiRecords)
#include "tst_gui_records.moc"
