/*
 * Qt Test cases that build the row-details, compare, character and magnifier dialogs straight from
 * hand-made rows, without a main window, and check their tables, search, copying, screenshots,
 * menus and zooming. The helpers in the anonymous namespace do shared jobs: they drain the toast
 * queue, build five-field detail rows, set an exact selection and find the menu that is open.
 * cleanup resets the ModalRunner handlers and drains the toasts, so no file-dialog answer or
 * queued message carries over into the next test. Several cases call dialog slots by name through
 * QMetaObject::invokeMethod, so renaming those slots breaks the tests.
 */
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "frame/modalrunner.h"
#include "frame/msgtoast.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowcharset.h"
#include "view/dialogshowtablecompareview.h"
#include "view/dialogshowtablerow.h"

// Registering QTableWidgetSelectionRange as a metatype lets a list of ranges be a QTest data
// column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QTableWidgetSelectionRange)

namespace
{
// The toasts requested since the last call; the queue is emptied.
QStringList takeToasts()
{
    // The texts are collected in one pass and removed in a second, so nothing is removed from the
    // queue while it is being walked.
    QStringList texts;
    for (const ToastMsg &msg : Toast::instance()->messages())
        texts << msg.text;
    for (const QString &text : texts)
        Toast::instance()->removeMsg(text);
    return texts;
}

// Each row holds five fields: Chinese name, field name, value, meaning and tooltip. For example,
// row 1 is "描述1", "Name1", "v1", followed by an empty meaning and an empty tooltip.
QList<QStringList> detailRows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows << QStringList{QStringLiteral("描述%1").arg(i), QStringLiteral("Name%1").arg(i),
                            QStringLiteral("v%1").arg(i), QString(), QString()};
    return rows;
}

// Clearing first makes the given ranges the whole selection; an empty list leaves nothing
// selected.
void select(QTableWidget *table, const QList<QTableWidgetSelectionRange> &ranges)
{
    table->clearSelection();
    for (const QTableWidgetSelectionRange &range : ranges)
        table->setRangeSelected(range, true);
}

// Returns the first visible QMenu among the owner's descendants, or nullptr if there is none. A
// context menu is only found if it was created as a child of that dialog.
QMenu *visibleMenu(QWidget *owner)
{
    for (QMenu *menu : owner->findChildren<QMenu *>()) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Separators become "—" so their position can be checked in an expected list along with the action
// texts.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}
} // namespace

class TestGuiDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void rowDetailsShowsTheRowsHandedIn();
    void rowDetailsFitsLongRowsOnly();
    void rowDetailsSearchWrapsRound();
    void viewingWindowsCopyTheirSelection_data();
    void viewingWindowsCopyTheirSelection();
    void screenshotsAreSavedAsPng_data();
    void screenshotsAreSavedAsPng();
    void wholeTableScreenshotHoldsEveryRow();
    void contextMenusOpenOnlyOverRows();
    void rowDetailsMagnifiesOneCell();
    void magnifierZoomsWithinItsBounds();
    void magnifierShowsTheValueLiterally();
    void compareViewHighlightsAndAligns();
    void compareViewJumpsBetweenDifferences();
    void compareViewJumpsToAColumnByTitle_data();
    void compareViewJumpsToAColumnByTitle();
    void characterViewTitlesAndRows();
};

void TestGuiDialogs::cleanup()
{
    ModalRunner::reset();
    takeToasts();
}

void TestGuiDialogs::rowDetailsShowsTheRowsHandedIn()
{
    QList<QStringList> rows{{"业务代码", "BusinessCode", "022", "申购", "业务代码提示"},
                            {"备注", "Memo", "<b>x</b>", "", ""}};
    auto *dialog = new DialogShowTableRow(&rows, nullptr);
    // Clearing the caller's list right after construction shows that the table was filled from a
    // copy, not from the list.
    rows.clear(); // the window keeps its own copy
    QTableWidget *table = dialog->table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 4);
    // The header titles are padded with spaces, and the padding is part of the exact comparison.
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("   字段中文名   "));
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("       字典解释       "));
    // The fifth field becomes the tooltip of the name cell; an empty fifth field gives an empty
    // tooltip.
    QCOMPARE(table->item(0, 0)->toolTip(), QStringLiteral("业务代码提示"));
    QCOMPARE(table->item(1, 0)->toolTip(), QString());
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("申购"));
    // Markup in a value is shown as literal text, not rendered.
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint, Qt::WindowMaximizeButtonHint);
    delete dialog;
}

void TestGuiDialogs::rowDetailsFitsLongRowsOnly()
{
    QList<QStringList> rows = detailRows(3);
    // Row 0 gets 24 characters with no spaces, which fit in one line; row 1 gets 80 words, which
    // must wrap. Only row 1 should grow.
    rows[0][2] = QString(24, QLatin1Char('x'));
    rows[1][3] = QStringLiteral("word ").repeated(80); // wraps in its column
    DialogShowTableRow dialog(&rows, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The default height is 22 unless the font needs more (the header's minimum).
    const int standard = dialog.table()->verticalHeader()->defaultSectionSize();
    // The default row height is 22, or the header's minimum section size when the font needs more
    // than that.
    QCOMPARE(standard, qMax(22, dialog.table()->verticalHeader()->minimumSectionSize()));
    // QTRY is used because the fitting can happen after the show and layout events have been
    // processed.
    QTRY_VERIFY(dialog.table()->rowHeight(1) > 2 * standard);
    QCOMPARE(dialog.table()->rowHeight(0), standard);
    QCOMPARE(dialog.table()->rowHeight(2), standard);

    // Fitting again on every resize of the window.
    dialog.table()->setRowHeight(1, standard);
    // Row 1 is forced back to the standard height first, so only the refit triggered by this
    // 100-pixel narrower resize can make it tall again.
    dialog.resize(dialog.width() - 100, dialog.height());
    QTRY_VERIFY(dialog.table()->rowHeight(1) > 2 * standard);
}

void TestGuiDialogs::rowDetailsSearchWrapsRound()
{
    QList<QStringList> rows = detailRows(3);
    rows[1][2] = QStringLiteral("ABC");
    DialogShowTableRow dialog(&rows, nullptr);
    QLineEdit *edit = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QPushButton *search = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QTableWidget *table = dialog.table();

    // The only cell holding the text, found again after a full round.
    edit->setText(QStringLiteral("abc"));
    search->click();
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 2);
    // searchRow/searchColumn give the cell where the next search starts, which is the cell after
    // the current one in reading order: after a hit at (1,2) it is (1,3).
    QCOMPARE(dialog.searchRow(), 1);
    QCOMPARE(dialog.searchColumn(), 3);
    // The second search wraps through every other cell and lands on the same match; finding it
    // again raises no toast.
    search->click();
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 2);
    QVERIFY(takeToasts().isEmpty());

    // Several matches are visited in reading order, wrapping from the last cell.
    edit->setText(QStringLiteral("name"));
    // Moving the current cell also moves the search start, here to (2,2). The matches "Name0",
    // "Name1" and "Name2" are in column 1, so the search runs (2,3), wraps to (0,0), then hits
    // (0,1).
    table->setCurrentCell(2, 1);
    QCOMPARE(dialog.searchRow(), 2);
    QCOMPARE(dialog.searchColumn(), 2);
    search->click();
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(table->currentColumn(), 1);
    // From the table's last cell, (2,3), the start wraps to (0,0) instead of running past the end.
    table->setCurrentCell(2, 3); // the last cell: the search starts at the first again
    QCOMPARE(dialog.searchRow(), 0);
    QCOMPARE(dialog.searchColumn(), 0);

    edit->setText(QStringLiteral("nowhere"));
    search->click();
    // A full round without a match gives exactly one toast.
    QCOMPARE(takeToasts(), QStringList{QStringLiteral("搜索了一圈,没找到你要搜索的内容...")});

    // Enter in the box searches as the button does.
    edit->setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 2);

    // An empty text does nothing.
    table->setCurrentCell(0, 0);
    // With an empty search text the click leaves the current cell where it was and raises no
    // toast.
    edit->clear();
    search->click();
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(takeToasts().isEmpty());
}

void TestGuiDialogs::viewingWindowsCopyTheirSelection_data()
{
    // Each window is run with the same four cases: one cell, a 2 x 2 block, two ranges and no
    // selection.
    QTest::addColumn<int>("window"); // 0 row details, 1 comparer, 2 character view
    QTest::addColumn<QList<QTableWidgetSelectionRange>>("ranges");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("toast");

    const QString refused = QStringLiteral("无法对多重选择区域执行复制！");
    const QString copied = QStringLiteral("已复制数据到剪切板~");
    for (int window = 0; window < 3; ++window) {
        const QByteArray name = QByteArray::number(window);
        // The range arguments are top, left, bottom and right, so {1, 1, 1, 1} is the single cell
        // holding "b1".
        QTest::newRow(name + ": one cell") << window << QList<QTableWidgetSelectionRange>{{1, 1, 1, 1}} << "b1" << copied;
        QTest::newRow(name + ": 2 x 2 block")
            << window << QList<QTableWidgetSelectionRange>{{0, 0, 1, 1}} << "a0\tb0\r\na1\tb1" << copied;
        QTest::newRow(name + ": two ranges")
            << window << QList<QTableWidgetSelectionRange>{{0, 0, 0, 0}, {1, 1, 1, 1}} << "unchanged" << refused;
        // With no selection the clipboard is left alone and no toast is raised.
        QTest::newRow(name + ": nothing") << window << QList<QTableWidgetSelectionRange>{} << "unchanged" << "";
    }
    // Only the row-details window has this case, because only it has the two missing items. Rows
    // 0–1 and columns 2–3 give "c0" and a missing cell, then a missing cell and "d1".
    QTest::newRow("block with a cell without item")
        << 0 << QList<QTableWidgetSelectionRange>{{0, 2, 1, 3}} << "c0\t\r\n\td1" << copied;
}

void TestGuiDialogs::viewingWindowsCopyTheirSelection()
{
    QFETCH(int, window);
    QFETCH(QList<QTableWidgetSelectionRange>, ranges);
    QFETCH(QString, toast);

    // Cells "a0", "b0", ... row by row, in whichever table the window shows.
    QScopedPointer<QDialog> dialog;
    QTableWidget *table = nullptr;
    // In the row-details and character windows each list becomes one table row. The two empty
    // fields fill the meaning column, and in the character view also its last column.
    QList<QStringList> rows{{"a0", "b0", "c0", "", ""}, {"a1", "b1", "", "d1", ""}};
    if (window == 0) {
        auto *d = new DialogShowTableRow(&rows, nullptr);
        table = d->table();
        dialog.reset(d);
        // These cells only held empty strings; taking their items out tests a cell with no item at
        // all rather than one with empty text.
        delete table->takeItem(0, 3);
        delete table->takeItem(1, 2);
    } else if (window == 1) {
        QMap<int, QStringList> records{{1, {"b0"}}, {2, {"b1"}}};
        auto *d = new DialogShowTableCompareView({"数据行号", "f"}, {"C"}, &records, nullptr);
        table = d->table();
        dialog.reset(d);
        // Column 0 of the compare view holds the record number. Overwriting it gives this window
        // the same a/b grid as the other two.
        table->item(0, 0)->setText(QStringLiteral("a0"));
        table->item(1, 0)->setText(QStringLiteral("a1"));
    } else {
        auto *d = new DialogShowCharset(&rows, QStringLiteral("UTF-8"), nullptr);
        table = d->table();
        dialog.reset(d);
    }
    // The sentinel text shows afterwards whether the copy wrote to the clipboard at all.
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    select(table, ranges);
    // invokeMethod returns false when the object has no such invokable method, so a renamed slot
    // fails here instead of being skipped silently.
    QVERIFY(QMetaObject::invokeMethod(dialog.data(), "copyToClipboard"));
    QTEST(QApplication::clipboard()->text(), "clipboard");
    QCOMPARE(takeToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
}

void TestGuiDialogs::screenshotsAreSavedAsPng_data()
{
    QTest::addColumn<QString>("answer"); // relative to a temporary folder; empty: cancelled
    QTest::addColumn<QString>("saved");

    QTest::newRow("cancelled") << "" << "";
    QTest::newRow("with extension") << "shot.png" << "shot.png";
    QTest::newRow("without extension") << "shot" << "shot.png";
    // "shot.PNG" is saved as "shot.PNG.png", so only a lower-case ".png" ending counts as the
    // extension.
    QTest::newRow("upper-case extension") << "shot.PNG" << "shot.PNG.png";
    // When the parent folder does not exist, no file is written and a toast names the missing
    // folder.
    QTest::newRow("folder missing") << "missing/shot.png" << "";
}

void TestGuiDialogs::screenshotsAreSavedAsPng()
{
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QStringList captions;
    // The handler stands in for the save dialog. It records each caption and returns one path
    // inside the temporary folder, or an empty list to cancel. It captures locals by reference,
    // and cleanup clears it before they go out of scope.
    ModalRunner::setFileHandler([&](const QString &caption) {
        captions << caption;
        return answer.isEmpty() ? QStringList() : QStringList{dir.filePath(answer)};
    });

    QList<QStringList> rows = detailRows(3);
    DialogShowTableRow details(&rows, nullptr);
    QMap<int, QStringList> records{{1, {"x"}}, {2, {"y"}}};
    DialogShowTableCompareView compare({"数据行号", "f"}, {"C"}, &records, nullptr);
    DialogShowCharset characters(&rows, QStringLiteral("UTF-8"), nullptr);

    // Each window's save command, one after the other, into the same answer.
    const QList<QPair<QObject *, const char *>> commands{
        {&details, "saveScreen"}, {&details, "saveScreen2"}, {&compare, "saveScreen"}, {&characters, "saveScreen"}};
    // Draining here drops anything queued while the windows were built, so each comparison in the
    // loop sees only the toasts of its own command.
    takeToasts();
    for (const auto &command : commands) {
        // The expected file is deleted before each command, so its presence afterwards proves that
        // this command wrote it.
        QFile::remove(dir.filePath(saved));
        QVERIFY(QMetaObject::invokeMethod(command.first, command.second));
        // A picture that could not be saved says why; a cancel says nothing.
        const bool failed = !answer.isEmpty() && saved.isEmpty();
        QCOMPARE(takeToasts(), failed ? QStringList{QStringLiteral("截图失败...文件夹不存在:") + dir.filePath("missing")}
                                      : QStringList());
        if (saved.isEmpty()) {
            // A cancelled or failed save leaves the temporary folder without any file.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        } else {
            QImage image(dir.filePath(saved));
            QVERIFY2(!image.isNull(), command.second);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        }
    }
    // Each of the four commands asks for the file name exactly once, always with the same caption.
    QCOMPARE(captions, (QStringList{"截图另存为", "截图另存为", "截图另存为", "截图另存为"}));
}

void TestGuiDialogs::wholeTableScreenshotHoldsEveryRow()
{
    QList<QStringList> rows = detailRows(80);
    DialogShowTableRow dialog(&rows, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.table();
    // The table is scrolled to the bottom, so the whole-table capture must also include the rows
    // above the viewport.
    table->scrollToBottom();
    const QSize before = table->size();

    // Mode 1 captures what is visible, at the table's current size; mode 2 captures the whole
    // table, taller than the viewport.
    const QPixmap visible = dialog.tablePixmap(1);
    const QPixmap whole = dialog.tablePixmap(2);
    QCOMPARE(visible.size(), before);
    // The whole capture must be at least as tall as 80 rows plus the header.
    QVERIFY(whole.height() >= 80 * table->rowHeight(0) + table->horizontalHeader()->height());
    QVERIFY(whole.height() > 2 * visible.height());
    // After capturing, the table's size and scroll-bar policy are as they were before.
    QCOMPARE(table->size(), before);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // The clipboard variants put the picture there and say so.
    QApplication::clipboard()->clear();
    QVERIFY(QMetaObject::invokeMethod(&dialog, "saveScreen2ToClipboard2"));
    // The clipboard variant puts the whole-table picture on the clipboard, so its height matches
    // the mode-2 capture.
    QCOMPARE(QApplication::clipboard()->pixmap().height(), whole.height());
    QCOMPARE(takeToasts(), QStringList{QStringLiteral("已复制截图到剪切板~")});
}

void TestGuiDialogs::contextMenusOpenOnlyOverRows()
{
    QList<QStringList> rows = detailRows(2);
    DialogShowTableRow details(&rows, nullptr);
    QMap<int, QStringList> records{{1, {"x"}}, {2, {"y"}}};
    DialogShowTableCompareView compare({"数据行号", "f"}, {"C"}, &records, nullptr);
    DialogShowCharset characters(&rows, QStringLiteral("UTF-8"), nullptr);
    for (QDialog *dialog : QList<QDialog *>{&details, &compare, &characters}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    QTableWidget *table = details.table();
    // A point 2 pixels above the viewport bottom lies below the last of the two rows, as the next
    // check asserts.
    const QPoint below(5, table->viewport()->height() - 2);
    QVERIFY(table->rowAt(below.y()) < 0);
    QVERIFY(QMetaObject::invokeMethod(&details, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, below)));
    // A request over empty space below the rows shows no menu in any of the three windows.
    QVERIFY(!visibleMenu(&details));
    QVERIFY(QMetaObject::invokeMethod(&compare, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, below)));
    QVERIFY(!visibleMenu(&compare));
    QVERIFY(QMetaObject::invokeMethod(&characters, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, below)));
    QVERIFY(!visibleMenu(&characters));

    // Over a row: the magnifier only for a single selected cell.
    const QPoint over(5, table->rowViewportPosition(0) + 5);
    // With one cell selected, the menu includes the magnifier entry.
    select(table, {{0, 0, 0, 0}});
    QVERIFY(QMetaObject::invokeMethod(&details, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, over)));
    QMenu *menu = visibleMenu(&details);
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu),
             (QStringList{"复制", "放大镜", "对表格进行截图保存(Ctrl+Shift+R)", "对表格滚动截全图保存(Ctrl+Shift+4)",
                          "对表格进行截图到剪切板(Ctrl+Shift+C)", "对表格滚动截全图到剪切板(Ctrl+Shift+D)"}));
    // Closing the menu makes sure visibleMenu finds the newly opened menu next time and not this
    // one.
    menu->close();
    // A two-row block in column 0 is not a single cell, so the magnifier entry is left out.
    select(table, {{0, 0, 1, 0}});
    QVERIFY(QMetaObject::invokeMethod(&details, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, over)));
    menu = visibleMenu(&details);
    QVERIFY(menu);
    QVERIFY(!actionTexts(menu).contains(QStringLiteral("放大镜")));
    menu->close();

    QVERIFY(QMetaObject::invokeMethod(&characters, "on_tableWidget_customContextMenuRequested", Q_ARG(QPoint, over)));
    menu = visibleMenu(&characters);
    QVERIFY(menu);
    // The character view's menu offers only copying and a window screenshot.
    QCOMPARE(actionTexts(menu), (QStringList{"复制", "对当前窗口进行截图保存(Ctrl+Alt+R)"}));
    menu->close();
}

void TestGuiDialogs::rowDetailsMagnifiesOneCell()
{
    QList<QStringList> rows = detailRows(2);
    DialogShowTableRow dialog(&rows, nullptr);
    QTableWidget *table = dialog.table();
    // Taking out the item at (1,3) sets up a selected cell with no item for the check below.
    delete table->takeItem(1, 3);

    select(table, {{0, 2, 0, 2}});
    dialog.showMagnify();
    QList<DialogMagnify *> opened = dialog.findChildren<DialogMagnify *>();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first()->windowTitle(), QStringLiteral("数据放大镜"));
    // The magnifier is opened as a child of the dialog, showing the selected cell's text.
    QCOMPARE(opened.first()->textEdit()->toPlainText(), QStringLiteral("v0"));
    QVERIFY(opened.first()->testAttribute(Qt::WA_DeleteOnClose));

    // No magnifier for a block or for a cell without an item.
    select(table, {{0, 2, 1, 2}});
    dialog.showMagnify();
    select(table, {{1, 3, 1, 3}});
    dialog.showMagnify();
    // Neither the block nor the cell without an item opens another magnifier; only the first one
    // exists.
    QCOMPARE(dialog.findChildren<DialogMagnify *>().size(), 1);
}

void TestGuiDialogs::magnifierZoomsWithinItsBounds()
{
    DialogMagnify dialog(QStringLiteral("x"), nullptr);
    QPushButton *zoomIn = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_ZoomIn"));
    QPushButton *zoomOut = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_ZoomOut"));
    QCOMPARE(zoomIn->text(), QStringLiteral("放大"));
    // The font starts at 64. Thirty-five zoom-ins give 64 + 35 × 4 = 204, which is the upper
    // bound, since one more click leaves it at 204.
    QCOMPARE(dialog.getFontSize(), 64);
    for (int i = 0; i < 35; ++i)
        zoomIn->click();
    QCOMPARE(dialog.getFontSize(), 204);
    // The size is applied to the text as a pixel font size, which shows up in the editor's HTML.
    QVERIFY(dialog.textEdit()->toHtml().contains(QStringLiteral("font-size:204px")));
    zoomIn->click();
    QCOMPARE(dialog.getFontSize(), 204);

    for (int i = 0; i < 47; ++i)
        zoomOut->click();
    // From 204, forty-seven zoom-outs give 204 − 47 × 4 = 16. That is the lower bound, kept on a
    // further click.
    QCOMPARE(dialog.getFontSize(), 16);
    zoomOut->click();
    QCOMPARE(dialog.getFontSize(), 16);
    QVERIFY(dialog.textEdit()->toHtml().contains(QStringLiteral("font-size:16px")));
}

void TestGuiDialogs::magnifierShowsTheValueLiterally()
{
    // Leading and trailing spaces, tags, an entity and quotes must all come back unchanged as
    // plain text.
    const QString value = QStringLiteral("  <b>A&amp;B</b> \"x\"  y");
    DialogMagnify dialog(value, nullptr);
    QCOMPARE(dialog.textEdit()->toPlainText(), value);
    QVERIFY(dialog.textEdit()->isReadOnly());
    // When built directly, the magnifier keeps its default title.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
}

void TestGuiDialogs::compareViewHighlightsAndAligns()
{
    QMap<int, QStringList> records;
    // The QMap orders records by key, so record 7 becomes table row 0 and record 100006 becomes
    // row 1.
    records.insert(100006, {"1234.5", "same", "z"});
    records.insert(7, {"1234.50", "same"});
    // The types give "N" for the amount and "C" for the two text fields. Record 7 has no third
    // field, so its 备注 cell is empty.
    DialogShowTableCompareView dialog({"数据行号", "金额", "名称", "备注"}, {"N", "C", "C"}, &records, nullptr);
    records.clear(); // read during construction only

    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("数据行号"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("7"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("100006"));
    // Numeric columns get thousands separators, keep the decimals as written, and are
    // right-aligned.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1,234.50"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("1,234.5"));
    QVERIFY(table->item(0, 1)->textAlignment() & Qt::AlignRight);
    QVERIFY(!(table->item(0, 2)->textAlignment() & Qt::AlignRight));
    QCOMPARE(table->item(0, 3)->text(), QString());
    // "1234.50" and "1234.5" count as different, as do "z" and a missing value; column 2, equal in
    // both records, does not.
    QCOMPARE(dialog.differingColumns(), (QList<int>{1, 3}));

    // Every row of a differing column gets this background; columns that agree, and the
    // record-number column, have no brush.
    const QColor highlight(241, 226, 173);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(table->item(r, 1)->background().color(), highlight);
        QCOMPARE(table->item(r, 3)->background().color(), highlight);
        QCOMPARE(table->item(r, 2)->background().style(), Qt::NoBrush);
        QCOMPARE(table->item(r, 0)->background().style(), Qt::NoBrush);
    }
}

void TestGuiDialogs::compareViewJumpsBetweenDifferences()
{
    QMap<int, QStringList> records{{1, {"a", "b", "c", "d", "e"}}, {2, {"a", "X", "c", "X", "e"}},
                                   {3, {"a", "b", "c", "d", "e"}}};
    // The records differ only in fields 2 and 4, which are table columns 2 and 4 because column 0
    // holds the record number. The type list is empty.
    DialogShowTableCompareView dialog({"数据行号", "f1", "f2", "f3", "f4", "f5"}, {}, &records, nullptr);
    QTableWidget *table = dialog.table();
    QPushButton *previous = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QPushButton *next = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_3"));
    QCOMPARE(dialog.differingColumns(), (QList<int>{2, 4}));

    table->setCurrentCell(2, 0);
    // "Next" moves to the nearest differing column to the right of the current one and keeps the
    // row.
    next->click();
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 2);
    next->click();
    QCOMPARE(table->currentColumn(), 4);
    next->click(); // none further right
    QCOMPARE(table->currentColumn(), 4);
    previous->click();
    QCOMPARE(table->currentColumn(), 2);
    previous->click(); // none further left
    QCOMPARE(table->currentColumn(), 2);
    QCOMPARE(table->currentRow(), 2);

    // Equal records: both buttons do nothing.
    QMap<int, QStringList> equal{{1, {"a", "b"}}, {2, {"a", "b"}}};
    DialogShowTableCompareView same({"数据行号", "f1", "f2"}, {}, &equal, nullptr);
    same.table()->setCurrentCell(0, 1);
    same.findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
    same.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    QCOMPARE(same.table()->currentColumn(), 1);
    QVERIFY(same.differingColumns().isEmpty());
}

void TestGuiDialogs::compareViewJumpsToAColumnByTitle_data()
{
    QTest::addColumn<int>("fromColumn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("toColumn");

    // Titles: 数据行号, Amount, Name, amount2, Memo.
    QTest::newRow("next match to the right") << 0 << "AMOUNT" << 1;
    QTest::newRow("skips the current column") << 1 << "amount" << 3;
    QTest::newRow("wraps round to the first") << 3 << "amount" << 1;
    // From column 3 the search checks column 4 first. "Memo" contains "o", so it stops there.
    QTest::newRow("second-to-last looks at the last first") << 3 << "o" << 4;
    // From column 2 the search runs 3, 4, 0, 1 and finally 2, so the current column matches only
    // when nothing else does.
    QTest::newRow("the current column itself comes last") << 2 << "name" << 2;
    QTest::newRow("no title holds it") << 2 << "zzz" << 2;
    QTest::newRow("empty text") << 2 << "" << 2;
}

void TestGuiDialogs::compareViewJumpsToAColumnByTitle()
{
    QFETCH(int, fromColumn);
    QFETCH(QString, text);
    QMap<int, QStringList> records{{1, {"1", "2", "3", "4"}}, {2, {"1", "2", "3", "4"}}};
    // By the button "列跳转", and by Enter in the box.
    for (const bool byEnter : {false, true}) {
        DialogShowTableCompareView dialog({"数据行号", "Amount", "Name", "amount2", "Memo"}, {}, &records, nullptr);
        dialog.table()->setCurrentCell(1, fromColumn);
        dialog.setSearchText(text);
        if (byEnter)
            QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit")), Qt::Key_Return);
        else
            dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        QTEST(dialog.table()->currentColumn(), "toColumn");
        QCOMPARE(dialog.table()->currentRow(), 1);
    }
}

void TestGuiDialogs::characterViewTitlesAndRows()
{
    // Each character row holds the character, its byte count, its hex bytes in the encoding, its
    // Unicode hex and a special-character note.
    QList<QStringList> rows{{QStringLiteral("中"), "2", "D6D0", "4E2D", ""},
                            {"\t", "1", "09", "9", "HT (horizontal tab):水平制表符"}};
    // The encoding name passed in becomes the third column title, "十六进制GB18030".
    DialogShowCharset dialog(&rows, QStringLiteral("GB18030"), nullptr);
    QTableWidget *table = dialog.table();
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c)
        titles << table->horizontalHeaderItem(c)->text();
    QCOMPARE(titles, (QStringList{"字符", "占用字节", "十六进制GB18030", "十六进制Unicode", "特殊字符说明"}));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("HT (horizontal tab):水平制表符"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("D6D0"));

    QList<QStringList> none;
    // An empty list gives a table with no rows.
    DialogShowCharset empty(&none, QStringLiteral("UTF-8"), nullptr);
    QCOMPARE(empty.table()->rowCount(), 0);
}

QTEST_MAIN(TestGuiDialogs)
#include "tst_gui_dialogs.moc"
