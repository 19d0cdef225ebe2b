// The number format of CSV columns through the table's context-menu command.
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "editing/dialogforcenumber.h"
#include "answeredwindow.h"

namespace
{
// Fixture configuration directory under the build-defined TAV_FIXTURES_DIR; init builds a fresh
// window from it for every test function and data row.
const QString kConfig = QStringLiteral(TAV_FIXTURES_DIR "/records/config");

// The chooser's answer: the combo index to pick (-1 keeps it), and how it closes.
enum class Close { Confirm, Cancel, Window };
} // namespace

// Registered so that Close can be carried in a QTest data column by chooserAndWhatIsStored_data.
Q_DECLARE_METATYPE(Close)

class TestGuiColumnFormat : public QObject
{
    Q_OBJECT

private slots:
    // Each test function and data row gets a new window, so a format stored by one row cannot leak
    // into the next.
    void init();
    void cleanup();

    void chooserAndWhatIsStored_data();
    void chooserAndWhatIsStored();
    void tableShowsTheNewFormat();

private:
    MainWindow &w() { return window->main(); }
    // Installs the answer for the next format chooser, so it must be called before
    // actionForceNumber is triggered.
    void answer(int index, Close close);
    void selectCells(const QList<QTableWidgetSelectionRange> &ranges);

    std::unique_ptr<AnsweredWindow> window;
    // Filled by the handler from answer with the chooser's title and the combo text it opened
    // with; cleared in init so a chooser that never opened leaves both empty.
    QString chooserTitle;
    QString chooserShown;
};

void TestGuiColumnFormat::init()
{
    window.reset(new AnsweredWindow(kConfig));
    QVERIFY(window->isValid());
    chooserTitle.clear();
    chooserShown.clear();
    // A header line and two records; the type check right after it stops the test early unless the
    // file opened as kind 2, the kind the edit tests list as CSV.
    window->open(QStringLiteral("ORDERS_20240105.CSV"),
                 QStringLiteral("订单号,客户,金额\r\nA1,张三,1234.5\r\nA2,李四,20\r\n").toUtf8());
    QCOMPARE(w().currentOpenFileType, 2);
}

void TestGuiColumnFormat::cleanup()
{
    window.reset();
}

void TestGuiColumnFormat::answer(int index, Close close)
{
    // Any other dialog is rejected at once. For the chooser, the handler records what it showed,
    // then picks the index and closes it. The handler always returns Rejected, so what gets stored
    // depends only on the button or close path taken, not on that result code.
    window->otherDialogs = [this, index, close](QDialog *d) {
        auto *dialog = qobject_cast<DialogForceNumber *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        chooserTitle = dialog->windowTitle();
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("comboBox"));
        // Read before setCurrentIndex, so the test sees the chooser's starting choice, which comes
        // from the column's current format.
        chooserShown = combo->currentText();
        if (index >= 0)
            combo->setCurrentIndex(index);
        if (close == Close::Confirm)
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonAll"))->click();
        else if (close == Close::Cancel)
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCurrentPage"))->click();
        else
            dialog->close();
        return int(QDialog::Rejected);
    };
}

void TestGuiColumnFormat::selectCells(const QList<QTableWidgetSelectionRange> &ranges)
{
    // setRangeSelected only adds to the selection, so without clearing first, ranges left from
    // earlier would widen the set of columns the command changes.
    w().tableWidget->clearSelection();
    for (const QTableWidgetSelectionRange &range : ranges)
        w().tableWidget->setRangeSelected(range, true);
}

void TestGuiColumnFormat::chooserAndWhatIsStored_data()
{
    QTest::addColumn<int>("column2Decimals"); // format of column 2 before; -1: not a number
    QTest::addColumn<bool>("twoColumns");     // columns 0 and 2, else column 2 alone
    QTest::addColumn<int>("index");
    QTest::addColumn<Close>("close");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // -3 lies outside the flags stored here (-1 for not a number, 0 and up for a decimal count),
    // so it marks the rows that must store nothing.
    QTest::addColumn<int>("stored"); // flag stored for the selected columns; -3: nothing stored

    const QString one = QStringLiteral("对选择的列调整数据格式-金额");
    const QString several = QStringLiteral("对选择的多列调整数据格式");
    QTest::newRow("numeric column opens on its decimals, unchanged") << 2 << false << -1 << Close::Confirm << one
                                                                     << "数值-2位小数" << -3;
    // Combo index 0 stores "not a number" (-1), and index n from 1 up stores n-1 decimals: index 1
    // gives 0, 4 gives 3 and 10 gives 9.
    QTest::newRow("integer") << 2 << false << 1 << Close::Confirm << one << "数值-2位小数" << 0;
    QTest::newRow("nine decimals") << -1 << false << 10 << Close::Confirm << one << "非数值类型" << 9;
    QTest::newRow("not a number") << 2 << false << 0 << Close::Confirm << one << "数值-2位小数" << -1;
    QTest::newRow("cancel") << 2 << false << 1 << Close::Cancel << one << "数值-2位小数" << -3;
    QTest::newRow("the close button applies the shown choice") << 2 << false << 4 << Close::Window << one
                                                               << "数值-2位小数" << 3;
    // Column 0's entry is removed and column 2 is set to "not a number", so the chooser shows
    // "非数值类型". With several columns the title has no field name, and Confirm stores -1 on both
    // columns even though neither changes.
    QTest::newRow("several columns, stored even when equal") << -1 << true << -1 << Close::Confirm << several
                                                             << "非数值类型" << -1;
}

void TestGuiColumnFormat::chooserAndWhatIsStored()
{
    QFETCH(int, column2Decimals);
    QFETCH(bool, twoColumns);
    QFETCH(int, index);
    QFETCH(Close, close);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(int, stored);

    // Column 2 gets the row's starting format and column 0 loses its entry, so the chooser's first
    // text depends only on these values.
    FieldIsNumber before;
    before.setIsNumber(column2Decimals >= 0);
    before.setDecimalLength(qMax(0, column2Decimals));
    w().csvFieldIsNumber.insert(2, before);
    w().csvFieldIsNumber.remove(0);
    if (twoColumns)
        selectCells({{0, 0, 0, 0}, {1, 2, 1, 2}});
    else
        selectCells({{0, 2, 1, 2}});
    // Column 1 is outside every selection used here; this snapshot proves the command leaves it
    // untouched.
    const FieldIsNumber customer = w().csvFieldIsNumber.value(1);
    answer(index, close);
    w().actionForceNumber->trigger();

    QCOMPARE(chooserTitle, title);
    QCOMPARE(chooserShown, shown);
    const QList<int> columns = twoColumns ? QList<int>{0, 2} : QList<int>{2};
    for (int column : columns) {
        // Nothing was stored, so only the number flag is compared, against the format set before
        // the command ran.
        if (stored == -3) {
            QCOMPARE(w().csvFieldIsNumber.value(column).getIsNumber(), column2Decimals >= 0);
            continue;
        }
        QVERIFY(w().csvFieldIsNumber.contains(column));
        QCOMPARE(w().csvFieldIsNumber.value(column).getIsNumber(), stored >= 0);
        // The decimal length must equal the stored flag, so a column that is not a number reads -1
        // here as well.
        QCOMPARE(w().csvFieldIsNumber.value(column).getDecimalLength(), stored);
    }
    // A column outside the selection keeps its format.
    QCOMPARE(w().csvFieldIsNumber.value(1).getIsNumber(), customer.getIsNumber());
    QCOMPARE(w().csvFieldIsNumber.value(1).getDecimalLength(), customer.getDecimalLength());
}

void TestGuiColumnFormat::tableShowsTheNewFormat()
{
    // The amount column is detected as a number: right-aligned with a thousands separator.
    QVERIFY(w().csvFieldIsNumber.value(2).getIsNumber());
    // The value 1234.5 from the file is shown with a thousands separator, because the column is
    // detected as a number.
    QCOMPARE(w().tableWidget->item(0, 2)->text(), QStringLiteral("1,234.5"));
    selectCells({{0, 2, 0, 2}});
    // Index 0 makes the amount column "not a number", which drops both the separator and the right
    // alignment.
    answer(0, Close::Confirm);
    w().actionForceNumber->trigger();
    QCOMPARE(w().tableWidget->item(0, 2)->text(), QStringLiteral("1234.5"));
    QVERIFY(!(w().tableWidget->item(0, 2)->textAlignment() & Qt::AlignRight));

    // And back: the customer column stays text, the amount a number again.
    selectCells({{0, 1, 1, 2}});
    // The selection spans the customer and amount columns; index 3 stores a decimal count on both,
    // yet the customer text is shown unchanged while the amount becomes right-aligned again.
    answer(3, Close::Confirm);
    w().actionForceNumber->trigger();
    QCOMPARE(w().tableWidget->item(1, 2)->text(), QStringLiteral("20"));
    QVERIFY(w().tableWidget->item(0, 2)->textAlignment() & Qt::AlignRight);
    QCOMPARE(w().tableWidget->item(0, 1)->text(), QStringLiteral("张三"));
}

QTEST_MAIN(TestGuiColumnFormat)
#include "tst_gui_columnformat.moc"
