// QR codes of the table's cells through the main window: the code window as the
// user sees it, scanned by a real scanner (zbarimg), values of several records
// decoded from the store, refusals that open no window.
#include <memory>

#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "editing/dialogshareqrcode.h"
#include "frame/appsettings.h"
#include "frame/mainwindow.h"
#include "model/utils.h"
#include "support/externaltool.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// Name C(8), amount N(12,2).
const QList<TestLayouts::Field> kFields{{"C", 8, 0, "NAME", "名称"}, {"N", 12, 2, "AMOUNT", "金额"}};

// Builds record i as UTF-8 text: the name "基金" plus i left-justified to 4 bytes, then
// "000123456789" for the N(12,2) amount, which shows as 1,234,567.89. Once converted to GB18030,
// "基金" takes 4 bytes, so the name fills C(8) exactly. For example, i=2 gives the name "基金2"
// followed by three spaces.
QByteArray ofdRecord(int i)
{
    return QByteArray("基金") + QByteArray::number(i).leftJustified(4) + QByteArray("000123456789");
}
} // namespace

// Each test starts from a fresh main window that init fills with 15 records, and cleanup destroys
// it, so no code window survives from one test into the next.
class TestGuiQrCode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneCellScansAsItsValue();
    void recordsAreDecodedFromTheStore_data();
    void recordsAreDecodedFromTheStore();
    void refusalsOpenNoWindow_data();
    void refusalsOpenNoWindow();
    void undecodableValuesAreNamed_data();
    void undecodableValuesAreNamed();

private:
    // Lists every code window parented to the main window. Counting them shows whether showQrcode
    // opened a window; the tests take the last one as the newest.
    QList<DialogShareQrCode *> codeWindows() const { return w->findChildren<DialogShareQrCode *>(); }
    // The text the newest code window's label scans as.
    QString scannedText(DialogShareQrCode *dialog);
    // Clears the selection first so that only this inclusive rectangle of rows and columns is
    // selected when showQrcode reads it.
    void select(int top, int left, int bottom, int right);

    std::unique_ptr<WindowFixture> window;
    // Points into the fixture's window; it is valid only between init and cleanup.
    MainWindow *w = nullptr;
};

void TestGuiQrCode::init()
{
    // Replaces any earlier fixture. QVERIFY stops the test here when no main window could be
    // built.
    w = WindowFixture::rebuild(window);
    QVERIFY(w);
    QList<QByteArray> records;
    for (int i = 0; i < 15; ++i)
        records << QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromUtf8(ofdRecord(i)));
    window->openOfd(TestLayouts::ofd(kFields), records);
}

void TestGuiQrCode::cleanup()
{
    // Destroying the fixture also takes its code windows, since they are children of the main
    // window. Clearing w leaves no dangling pointer for the next init.
    window.reset();
    w = nullptr;
}

void TestGuiQrCode::select(int top, int left, int bottom, int right)
{
    w->tableWidget->clearSelection();
    w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

QString TestGuiQrCode::scannedText(DialogShareQrCode *dialog)
{
    // The temporary directory and the PNG inside it are removed when this function returns, after
    // zbarimg has read the file.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("window.png"));
    // The window as it stands on the screen: the code on the window's light background,
    // read as a user's reader reads it (its text, not its bytes).
    if (!dialog->grab().save(png, "PNG"))
        return QStringLiteral("<cannot save>");
    // --raw prints only the decoded data, and --quiet suppresses the summary line. The trailing
    // newline zbarimg adds is chopped before the comparison.
    const ExternalTool::Result scan = ExternalTool::run(QStringLiteral("zbarimg"), {"--quiet", "--raw", png});
    QByteArray out = scan.out;
    if (out.endsWith('\n'))
        out.chop(1);
    // On failure, a marker string is returned instead of empty text, so a failing QCOMPARE shows
    // why no value was read.
    return scan.ok() ? QString::fromUtf8(out) : QStringLiteral("<no code found>");
}

void TestGuiQrCode::oneCellScansAsItsValue()
{
    // Row 2, column 0 is the name of record 2, so the code holds that bare value with no field
    // name.
    select(2, 0, 2, 0);
    w->showQrcode();
    QCOMPARE(codeWindows().size(), 1);
    DialogShareQrCode *dialog = codeWindows().first();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("二维码分享数据-请扫一扫获得数据"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Equal minimum and maximum sizes fix the window at 450x450. The 400x400 label at (25,25)
    // leaves a 25-pixel margin on every side.
    QCOMPARE(dialog->minimumSize(), QSize(450, 450));
    QCOMPARE(dialog->maximumSize(), QSize(450, 450));
    const QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label && label->pixmap());
    QCOMPARE(label->geometry(), QRect(25, 25, 400, 400));
    // 21 is the module count of the smallest QR symbol, so any real code is at least that wide. It
    // must also fit inside the 400-pixel label.
    QVERIFY(label->pixmap()->width() <= 400 && label->pixmap()->width() >= 21);
    // The scanner check comes after the window checks, so those checks still run on machines
    // without zbarimg.
    if (!ExternalTool::available(QStringLiteral("zbarimg")))
        QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
    QCOMPARE(scannedText(dialog), QStringLiteral("基金2"));

    // Every command opens a window of its own; the earlier one stays.
    select(3, 0, 3, 1);
    // Two cells of one row scan as a line of field names followed by a line of the values. Words
    // are separated by a space and lines by CRLF.
    w->showQrcode();
    QCOMPARE(codeWindows().size(), 2);
    QCOMPARE(scannedText(codeWindows().last()), QStringLiteral("名称 基金3\r\n金额 1,234,567.89"));
}

void TestGuiQrCode::recordsAreDecodedFromTheStore_data()
{
    QTest::addColumn<int>("page");
    // QRect x is the left column and y is the top row, so QRect(1, 0, 1, 10) selects column 1,
    // rows 0 to 9.
    QTest::addColumn<QRect>("selection"); // left, top, width, height in table cells
    QTest::addColumn<QString>("text");
    // A single column scans as its values alone, one per line, with no line of field names.
    QTest::newRow("amounts of ten records")
        << 1 << QRect(1, 0, 1, 10)
        << QStringList(QVector<QString>(10, QStringLiteral("1,234,567.89")).toList()).join("\r\n");
    // Page 2 of pages of 10 begins at record 10, so table rows 1-2 are records 11 and 12. With two
    // columns selected, the names line comes first.
    QTest::newRow("a block on page 2") << 2 << QRect(0, 1, 2, 2)
                                       << "名称 金额\r\n基金11 1,234,567.89\r\n基金12 1,234,567.89";
}

void TestGuiQrCode::recordsAreDecodedFromTheStore()
{
    QFETCH(int, page);
    QFETCH(QRect, selection);
    QFETCH(QString, text);
    if (!ExternalTool::available(QStringLiteral("zbarimg")))
        QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
    // The page size takes effect when the file is reopened below. 15 records then make two pages,
    // and page 2 holds records 10 to 14.
    window->setRowsPerPage(10);
    QList<QByteArray> records;
    for (int i = 0; i < 15; ++i)
        records << QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromUtf8(ofdRecord(i)));
    window->openOfd(TestLayouts::ofd(kFields), records);
    w->pageJump(page, 0);
    QCOMPARE(w->currentPage, page);
    // QRect bottom() is top+height-1 and right() is left+width-1, so QRect(0, 1, 2, 2) selects
    // rows 1-2 and columns 0-1.
    select(selection.top(), selection.left(), selection.bottom(), selection.right());
    w->showQrcode();
    QCOMPARE(codeWindows().size(), 1);
    QCOMPARE(scannedText(codeWindows().first()), text);
}

void TestGuiQrCode::refusalsOpenNoWindow_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QString>("message");
    // A null QRect leaves nothing selected.
    QTest::newRow("nothing selected") << QRect() << "没有有效数据可供生成二维码,数据为空或者全是空格!!!";
    // 11 rows x 2 columns is 22 cells, which is within the limit. An empty message means a window
    // must open and the status bar must be left alone.
    QTest::newRow("11 rows x 2 columns of 15 records") << QRect(0, 0, 2, 11) << QString();
    // 61 rows x 2 columns is 122 cells, which is over the 120-cell limit.
    QTest::newRow("61 rows x 2 columns")
        << QRect(0, 0, 2, 61) << "数据太多了,生成二维码的数据限制最多120个单元格且不大于2300字节";
}

void TestGuiQrCode::refusalsOpenNoWindow()
{
    QFETCH(QRect, selection);
    QFETCH(QString, message);
    // Only the 61-row case needs more records than the 15 that init loaded, so the file is
    // reopened with one record per selected row.
    if (selection.height() > 15) {
        QList<QByteArray> records;
        for (int i = 0; i < selection.height(); ++i)
            records << QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromUtf8(ofdRecord(i)));
        window->openOfd(TestLayouts::ofd(kFields), records);
    }
    w->tableWidget->clearSelection();
    if (!selection.isNull())
        select(selection.top(), selection.left(), selection.bottom(), selection.right());
    // A known status text lets the test tell whether showQrcode wrote a message of its own.
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    w->showQrcode();
    if (message.isEmpty()) {
        QCOMPARE(codeWindows().size(), 1);
        QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("before"));
    } else {
        QCOMPARE(codeWindows().size(), 0);
        QCOMPARE(w->statusLabelMessage->text(), message);
    }
}

void TestGuiQrCode::undecodableValuesAreNamed_data()
{
    QTest::addColumn<QRect>("selection"); // left, top, width, height in table cells
    // The places are 1-based row numbers with the field's display name. Records 3 and 5 become
    // rows 4 and 6; the amount column never appears because amounts stay decodable.
    QTest::addColumn<QString>("places");  // "" when every value is text
    QTest::addColumn<int>("fontSize");    // the "standfontsize" setting
    QTest::newRow("one cell") << QRect(0, 3, 1, 1) << "第4行[名称]" << 0;
    QTest::newRow("one row") << QRect(0, 3, 2, 1) << "第4行[名称]" << 0;
    QTest::newRow("one column") << QRect(0, 2, 1, 5) << "第4行[名称]、第6行[名称]" << 0;
    QTest::newRow("one column, largest font") << QRect(0, 2, 1, 5) << "第4行[名称]、第6行[名称]" << 2;
    // Rows 4-6 include only the damaged record 5 (row 6), so only that one place is named.
    QTest::newRow("a block") << QRect(0, 4, 2, 3) << "第6行[名称]" << 0;
    QTest::newRow("text only") << QRect(0, 0, 2, 3) << "" << 0;
}

void TestGuiQrCode::undecodableValuesAreNamed()
{
    // Names of records 4 and 6 end inside a GB18030 character.
    QFETCH(QRect, selection);
    QFETCH(QString, places);
    QFETCH(int, fontSize);
    // Restores the global font setting even when a failed check ends the test early.
    const auto restoreFont = qScopeGuard([old = fontSizeStand]() { fontSizeStand = old; });
    fontSizeStand = SettingsFile::fontSizeStyle(fontSize);
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    QList<QByteArray> records;
    for (int i = 0; i < 8; ++i)
        records << gb->fromUnicode(QString::fromUtf8(ofdRecord(i)));
    for (const int cut : {3, 5})
        records[cut].replace(4, 4, QByteArray("123\xd6"));
    window->openOfd(TestLayouts::ofd(kFields), records);
    select(selection.top(), selection.left(), selection.bottom(), selection.right());
    w->statusBar_disPlayMessage(QStringLiteral("before"));
    w->showQrcode();
    QCOMPARE(codeWindows().size(), 1);
    DialogShareQrCode *dialog = codeWindows().first();
    const QLabel *notice = dialog->findChild<QLabel *>(QStringLiteral("label_2"));
    QVERIFY(notice);
    // With only decodable text selected, the notice stays hidden, the window keeps its fixed size
    // and the status bar is untouched.
    if (places.isEmpty()) {
        QVERIFY(!notice->isVisible());
        QCOMPARE(dialog->size(), QSize(450, 450));
        QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("before"));
        return;
    }
    const QString text = places + QStringLiteral("含有文件编码无法识别的字节,二维码中为\"\uFFFD\",这些值只有不改动才能导入回文件");
    // In the window, under the code, whole; and in the status bar.
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("注意:") + text);
    // 425 is the bottom edge of the code label (25 + 400), so the notice starts below the code.
    QVERIFY(notice->geometry().top() >= 425);
    QVERIFY(dialog->rect().contains(notice->geometry()));
    // At least heightForWidth means the wrapped notice text fits whole, without being clipped.
    QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
    QCOMPARE(w->statusLabelMessage->text(), QStringLiteral("已生成二维码,注意:") + text);
}

QTEST_MAIN(TestGuiQrCode)
#include "tst_gui_qrcode.moc"
