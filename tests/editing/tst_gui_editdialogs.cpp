/*
 * Tests for the cell edit dialog and the row edit dialog, driven through their named child
 * widgets. Each test builds its own parentless dialog from a field type, length, decimals and
 * value, then types into line edits or table cells, clicks buttons or sends keys, and checks the
 * message box, labels, flags and returned values. The row dialog tests share a five-field layout
 * from `fields()` and write values into the table's value column through `setValue`. Only the
 * clipboard and the toast singleton outlive a test.
 */
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextEdit>

#include "editing/dialogmodifycell.h"
#include "editing/dialogmodifyrow.h"
#include "frame/msgtoast.h"

namespace
{
// Builds one field description; the type is read as Latin-1 and the description as UTF-8, so the
// Chinese literals and the QByteArray names built in rowDialogSaveStopsAtFirstFaultyField both
// arrive intact.
fieldType field(const char *type, int length, int decimals, const char *describe)
{
    fieldType f;
    f.type = QString::fromLatin1(type);
    f.length = length;
    f.decimals = decimals;
    f.describe = QString::fromUtf8(describe);
    return f;
}

// Code C(4), amount N(9,2), account A(6), memo C(10), kind X(2).
QList<fieldType> fields()
{
    // The row dialog lists these in order as table rows 0 to 4. "X" has no display name, so it is
    // shown bare, and its length 2 is what rowDialogMeasuresInFileCodec overruns.
    return {field("C", 4, 0, "名称"), field("N", 9, 2, "金额"), field("A", 6, 0, "账号"), field("C", 10, 0, "备注"),
            field("X", 2, 0, "类别")};
}

// Column 4 holds the field value. The tests expect the dialog to check a cell as soon as its text
// is set, with no save click. The item must exist, which holds even for fields the record lacks.
void setValue(DialogModifyRow &dialog, int row, const QString &text)
{
    dialog.table()->item(row, 4)->setText(text);
}

// Both dialogs keep their message in a QLabel named "label"; findChild returns null if it is
// absent.
QString label(const QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("label"))->text();
}
} // namespace

class TestGuiEditDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cellDialogShowsTheField_data();
    void cellDialogShowsTheField();
    void cellDialogRefusesThenAccepts();
    void cellDialogEmptyNumberHintAndCancel();
    void cellDialogEnter_data();
    void cellDialogEnter();

    void rowDialogListsFields();
    void rowDialogReportsChangedCellAtOnce();
    void rowDialogSaveStopsAtFirstFaultyField();
    void rowDialogChangeFlag_data();
    void rowDialogChangeFlag();
    void rowDialogMeasuresInFileCodec();
    void rowDialogSearchWrapsAndCopies();
};

// Known types get a descriptive suffix. Lowercase "c" is shown unchanged, so type matching is
// case-sensitive.
void TestGuiEditDialogs::cellDialogShowsTheField_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C") << "C" << "C(字符型)";
    QTest::newRow("A") << "A" << "A(数字字符型)";
    QTest::newRow("N") << "N" << "N(数值型)";
    QTest::newRow("TEXT") << "TEXT" << "TEXT(文本型)";
    QTest::newRow("other") << "c" << "c";
}

void TestGuiEditDialogs::cellDialogShowsTheField()
{
    QFETCH(QString, type);
    // Length and decimals are shown as plain numbers and the value as given; nothing has been
    // saved yet, so the modify flag starts false.
    DialogModifyCell dialog(type, 9, 2, QStringLiteral("12.50"), nullptr);
    QTEST(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text(), "shown");
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_2"))->text(), QStringLiteral("9"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_3"))->text(), QStringLiteral("2"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->text(), QStringLiteral("12.50"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("编辑单元格"));
    QCOMPARE(dialog.size(), QSize(500, 250));
    QVERIFY(!dialog.getModifyFlag());
}

void TestGuiEditDialogs::cellDialogRefusesThenAccepts()
{
    DialogModifyCell dialog(QStringLiteral("N"), 9, 2, QString(), nullptr);
    dialog.show();
    auto *value = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    auto *messages = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    auto *save = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));

    // For N(9,2) the integer part may hold 9 - 2 = 7 digits. "12345678" has 8, so saving is
    // refused and the dialog stays open.
    value->setText(QStringLiteral("12345678"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(messages->toPlainText(), QStringLiteral("数值的整数部分长度不能超过7"));
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.getModifyFlag());

    // Typing clears the refusal.
    value->setText(QStringLiteral("1,234,567"));
    // Changing the text clears the previous refusal at once.
    QCOMPARE(messages->toPlainText(), QString());
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(dialog.getModifyFlag());
    QVERIFY(!dialog.isVisible());
    // Thousands separators are stripped from a numeric value before it is returned: "1,234,567"
    // becomes "1234567", and its 7 digits fit.
    QCOMPARE(dialog.getValueNew(), QStringLiteral("1234567"));
}

void TestGuiEditDialogs::cellDialogEmptyNumberHintAndCancel()
{
    DialogModifyCell dialog(QStringLiteral("N"), 9, 2, QStringLiteral("1.00"), nullptr);
    dialog.show();
    auto *value = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    auto *messages = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    value->clear();
    // The empty-number hint appears on the text change itself, before any save.
    QCOMPARE(messages->toPlainText(), QStringLiteral("数值型内容不建议填充空哟，确认需要填充空请继续保存，如果要使用全0填充，则填写一个0即可！"));

    value->setText(QStringLiteral("abc"));
    // Calling the slot directly behaves like clicking Save.
    dialog.on_pushButton_clicked();
    QCOMPARE(messages->toPlainText(), QStringLiteral("输入的内容不是一个有效的数值"));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.getModifyFlag());
    // Cancelling leaves the flag false, but getValueNew still returns the rejected text, so
    // callers must check getModifyFlag first.
    QCOMPARE(dialog.getValueNew(), QStringLiteral("abc"));

    // A text field keeps commas and blanks as typed.
    DialogModifyCell text(QStringLiteral("C"), 10, 0, QStringLiteral(" 1,2 "), nullptr);
    // Without any edit, getValueNew returns the initial value, blanks and commas included, for a C
    // field.
    QCOMPARE(text.getValueNew(), QStringLiteral(" 1,2 "));
}

void TestGuiEditDialogs::cellDialogEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    // Enter in the value field acts like Save, refusal included; Enter on the Cancel button
    // cancels.
    QTest::newRow("in the value: saves") << "1,234.5" << "lineEdit_4" << true << false << "";
    QTest::newRow("in the value: refused, stays open") << "12345678" << "lineEdit_4" << false << true
                                                        << "数值的整数部分长度不能超过7";
    QTest::newRow("on 取消: cancels") << "1" << "pushButton_2" << false << false << "";
}

void TestGuiEditDialogs::cellDialogEnter()
{
    QFETCH(QString, typed);
    QFETCH(QString, focus);
    DialogModifyCell dialog(QStringLiteral("N"), 9, 2, QStringLiteral("1.00"), nullptr);
    dialog.show();
    // Focus and key events need an active window. The value field is expected to hold the initial
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *value = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
    QVERIFY(value->hasFocus());
    value->setText(typed);
    auto *target = dialog.findChild<QWidget *>(focus);
    target->setFocus();
    // Focus changes may arrive late, so this waits instead of checking once.
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_Return);
    QTEST(dialog.getModifyFlag(), "saved");
    QTEST(dialog.isVisible(), "open");
    QTEST(dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(), "message");
}

void TestGuiEditDialogs::rowDialogListsFields()
{
    // Only two of the five values are given; the rest must still get table rows.
    DialogModifyRow dialog(fields(), QTextCodec::codecForName("GB18030"), {QStringLiteral("ab"), QStringLiteral("1.50")},
                           nullptr);
    QTableWidget *table = dialog.table();
    // One row per field; the columns are description, type, length, decimals and value.
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("字段值"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("金额"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("N(数值型)"));
    QCOMPARE(table->item(3, 1)->text(), QStringLiteral("C(字符型)"));
    QCOMPARE(table->item(4, 1)->text(), QStringLiteral("X"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("9"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("1.50"));
    // Fields the given record lacks are listed empty and may be filled in.
    QCOMPARE(table->item(3, 4)->text(), QString());
    QVERIFY(table->item(3, 4)->flags() & Qt::ItemIsEditable);
    // Only the value column is editable, and a freshly built dialog is neither saved nor changed.
    QVERIFY(!(table->item(3, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!dialog.getSaveFlag());
    QVERIFY(!dialog.getChange());
}

void TestGuiEditDialogs::rowDialogReportsChangedCellAtOnce()
{
    DialogModifyRow dialog(fields(), QTextCodec::codecForName("GB18030"), {}, nullptr);
    setValue(dialog, 1, QStringLiteral("x1"));
    // "x1" in the N field puts the error in the label immediately.
    QCOMPARE(label(dialog), QStringLiteral("字段[金额]应当是一个数值或者为空,但是现在不是,请修正"));
    // Clearing the cell removes the error: the label empties and saving succeeds.
    setValue(dialog, 1, QString());
    QCOMPARE(label(dialog), QString());
    // Unlike the cell dialog, an empty number saves without a hint. There is no change because the
    // record had no value there.
    dialog.on_pushButtonSave_clicked();
    QVERIFY(dialog.getSaveFlag());
    QVERIFY(!dialog.getChange());
}

void TestGuiEditDialogs::rowDialogSaveStopsAtFirstFaultyField()
{
    QList<fieldType> many;
    for (int i = 0; i < 9; ++i)
        many << field("N", 9, 2, QByteArray("金额") + QByteArray::number(i));
    DialogModifyRow dialog(many, QTextCodec::codecForName("GB18030"), {}, nullptr);
    dialog.show();
    // Errors are placed in rows 7 and 3 while the current cell is row 8. Save reports the lowest
    // faulty row, 3, and moves the cursor to its value cell, whatever the order of entry or cursor
    // position.
    setValue(dialog, 7, QStringLiteral("1.234"));
    setValue(dialog, 3, QStringLiteral("12345678"));
    dialog.table()->setCurrentCell(8, 0);

    dialog.on_pushButtonSave_clicked();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.getSaveFlag());
    QCOMPARE(label(dialog), QStringLiteral("字段[金额3]整数部分长度不能超过7"));
    QCOMPARE(dialog.table()->currentRow(), 3);
    QCOMPARE(dialog.table()->currentColumn(), 4);

    setValue(dialog, 3, QStringLiteral("1"));
    dialog.on_pushButtonSave_clicked();
    // Once row 3 is fixed, row 7 fails: "1.234" has 3 decimals, over the limit of 2.
    QCOMPARE(label(dialog), QStringLiteral("字段[金额7]的小数部分长度不能超过2"));
    QCOMPARE(dialog.table()->currentRow(), 7);
}

void TestGuiEditDialogs::rowDialogChangeFlag_data()
{
    QTest::addColumn<QStringList>("typed"); // one per field, null: untouched
    QTest::addColumn<bool>("typeBack"); // the first value typed back as it was
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("result");

    // The two fields the record lacks come back as empty strings, so the result always has one
    // entry per field.
    const QStringList start{"ab", "1.50", "X1", "", ""};
    QTest::newRow("nothing typed") << QStringList{QString(), QString(), QString(), QString(), QString()} << false
                                   << false << start;
    // Typing "cd" and then "ab" again reports no change: values are compared with the original,
    // not tracked by edits.
    QTest::newRow("changed and changed back") << QStringList{"cd", QString(), QString(), QString(), QString()}
                                              << true << false << start;
    // Stripping separators from "1,234.5" counts as a change.
    QTest::newRow("separators removed") << QStringList{QString(), "1,234.5", QString(), QString(), QString()} << false
                                        << true << QStringList{"ab", "1234.5", "X1", "", ""};
    QTest::newRow("missing field filled") << QStringList{QString(), QString(), QString(), "新备注", QString()} << false
                                          << true << QStringList{"ab", "1.50", "X1", "新备注", ""};
}

void TestGuiEditDialogs::rowDialogChangeFlag()
{
    QFETCH(QStringList, typed);
    DialogModifyRow dialog(fields(), QTextCodec::codecForName("GB18030"),
                           {QStringLiteral("ab"), QStringLiteral("1.50"), QStringLiteral("X1")}, nullptr);
    for (int i = 0; i < typed.size(); ++i) {
        if (!typed.at(i).isNull())
            setValue(dialog, i, typed.at(i));
    }
    QFETCH(bool, typeBack);
    if (typeBack)
        setValue(dialog, 0, QStringLiteral("ab"));
    dialog.on_pushButtonSave_clicked();
    QVERIFY(dialog.getSaveFlag());
    QTEST(dialog.getChange(), "change");
    QTEST(dialog.getRowDataNew(), "result");
}

void TestGuiEditDialogs::rowDialogMeasuresInFileCodec()
{
    // Lengths are counted in bytes of the file's codec. "中文" takes 4 bytes in GB18030 and fits
    // C(4); "中文字" takes 6 and does not.
    DialogModifyRow gb(fields(), QTextCodec::codecForName("GB18030"), {}, nullptr);
    setValue(gb, 0, QStringLiteral("中文"));
    QCOMPARE(label(gb), QString());
    setValue(gb, 0, QStringLiteral("中文字"));
    QCOMPARE(label(gb), QStringLiteral("字段[名称]长度不应当大于[4],请修正"));

    DialogModifyRow utf8(fields(), QTextCodec::codecForName("UTF-8"), {}, nullptr);
    // In UTF-8 the same "中文" takes 6 bytes and is refused.
    setValue(utf8, 0, QStringLiteral("中文"));
    QCOMPARE(label(utf8), QStringLiteral("字段[名称]长度不应当大于[4],请修正"));
    // No character rule for "A" here.
    setValue(utf8, 2, QStringLiteral("a-b c"));
    QCOMPARE(label(utf8), QString());
    // "abc" is 3 bytes, over X(2), and this type uses its own message wording.
    setValue(utf8, 4, QStringLiteral("abc"));
    QCOMPARE(label(utf8), QStringLiteral("字段[类别]的长度不应当大于[2],请修正"));

    utf8.on_pushButtonCancal_clicked();
    QVERIFY(!utf8.getSaveFlag());
}

void TestGuiEditDialogs::rowDialogSearchWrapsAndCopies()
{
    DialogModifyRow dialog(fields(), QTextCodec::codecForName("GB18030"), {QStringLiteral("ab"), QStringLiteral("1.50")},
                           nullptr);
    dialog.show();
    QTableWidget *table = dialog.table();
    auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));

    // Only the current cell holds the text: found again after a full round.
    table->setCurrentCell(1, 0);
    // The search starts at the cell after the current one in row-major order: (1,0) gives (1,1).
    QCOMPARE(dialog.nextSearchRow(), 1);
    QCOMPARE(dialog.nextSearchColumn(), 1);
    search->setText(QStringLiteral("金额"));
    // "金额" exists only at (1,0), so the search wraps through every cell and lands back there.
    dialog.on_pushButton_clicked();
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 0);

    // Case-insensitive, types and lengths included; the start moves behind each match.
    table->setCurrentCell(4, 4);
    // From the last cell (4,4) the start wraps to (0,0).
    QCOMPARE(dialog.nextSearchRow(), 0);
    QCOMPARE(dialog.nextSearchColumn(), 0);
    // Only the C types at (0,1) and (3,1) contain "c(字" case-insensitively, so consecutive
    // searches visit them in that order.
    search->setText(QStringLiteral("c(字"));
    dialog.on_pushButton_clicked();
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(table->currentColumn(), 1);
    dialog.on_pushButton_clicked();
    QCOMPARE(table->currentRow(), 3);
    QCOMPARE(table->currentColumn(), 1);

    search->setText(QStringLiteral("没有这个"));
    dialog.on_pushButton_clicked();
    // With no match the cursor stays put and at most one toast is shown.
    QCOMPARE(table->currentRow(), 3);
    QVERIFY(Toast::instance()->messages().size() <= 1);

    // Enter in the search box searches as the button does, and saves nothing.
    search->setText(QStringLiteral("账号"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.getSaveFlag());

    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(0, 2, 1, 4), true);
    // Rows 0 and 1, columns 2 to 4, are copied with tabs between cells and CRLF between rows, with
    // no trailing line break.
    dialog.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("4\t0\tab\r\n9\t2\t1.50"));
}

// QTEST_MAIN creates the QApplication that the widgets and clipboard require.
QTEST_MAIN(TestGuiEditDialogs)
#include "tst_gui_editdialogs.moc"
