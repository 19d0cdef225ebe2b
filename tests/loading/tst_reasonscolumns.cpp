// Widths of the columns before the cause column of a reasons table.
#include <QtTest>

#include "loading/reasonscolumns.h"

using Widths = QVector<int>;
Q_DECLARE_METATYPE(Widths)

class TestReasonsColumns : public QObject
{
    Q_OBJECT

private slots:
    void fitBeforeCause_data();
    void fitBeforeCause();
};

void TestReasonsColumns::fitBeforeCause_data()
{
    QTest::addColumn<Widths>("contents");
    QTest::addColumn<int>("available");
    QTest::addColumn<Widths>("widths");

    QTest::newRow("room enough") << Widths{80, 60, 200} << 900 << Widths{80, 60, 200};
    QTest::newRow("exactly enough") << Widths{300, 300} << 900 << Widths{300, 300};
    // 900 - 300 leaves 600: the widest are capped at one width, the narrow keep theirs.
    QTest::newRow("widest capped") << Widths{80, 60, 780} << 900 << Widths{80, 60, 460};
    QTest::newRow("two wide capped alike") << Widths{100, 500, 400} << 900 << Widths{100, 250, 250};
    // Never below the narrowest column, even when the cause then lacks room.
    QTest::newRow("too many columns") << Widths(20, 100) << 900 << Widths(20, 48);
    QTest::newRow("narrow columns kept below the floor") << Widths{30, 20, 900} << 600 << Widths{30, 20, 250};
    QTest::newRow("no columns") << Widths{} << 900 << Widths{};
    QTest::newRow("no columns, no room") << Widths{} << 100 << Widths{};
}

void TestReasonsColumns::fitBeforeCause()
{
    QFETCH(Widths, contents);
    QFETCH(int, available);
    QFETCH(Widths, widths);
    QCOMPARE(ReasonsColumns::fitBeforeCause(contents, available), widths);
}

QTEST_APPLESS_MAIN(TestReasonsColumns)
#include "tst_reasonscolumns.moc"
