/*
 * Checks that Dictionary parses lines of the form name=code:meaning|code:meaning and then answers
 * lookups by name and code. addAndLookUp_data builds a table in which each row holds some lines
 * and one expected meaning, and an empty QString means the lookup should find nothing.
 * addAndLookUp feeds each row into a fresh Dictionary. clearRemovesEverything checks that clearing
 * one Dictionary leaves a copy made earlier unchanged.
 */
#include "model/dictionary.h"

#include <QtTest>

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void addAndLookUp_data();
    void addAndLookUp();
    void clearRemovesEverything();
};

void TestDictionary::addAndLookUp_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("meaning");

    const QStringList plain{QStringLiteral("TradeType=01:认购|02:申购")};
    QTest::newRow("first code") << plain << "TradeType" << "01" << QStringLiteral("认购");
    QTest::newRow("second code") << plain << "TradeType" << "02" << QStringLiteral("申购");
    QTest::newRow("missing code") << plain << "TradeType" << "03" << QString();
    QTest::newRow("missing dictionary") << plain << "Currency" << "01" << QString();
    QTest::newRow("codes are not trimmed") << plain << "TradeType" << " 01" << QString();

    // Double quotes around the entry list are removed before it is split on the pipe.
    QTest::newRow("quoted entries") << QStringList{"T=\"01:A|02:B\""} << "T" << "02" << "B";
    // When a code repeats, the entry parsed last overrides the earlier one.
    QTest::newRow("later code wins") << QStringList{"T=01:A|02:B|01:C"} << "T" << "01" << "C";
    QTest::newRow("meaning keeps further colons") << QStringList{"T=01:A:B"} << "T" << "01" << "A:B";
    QTest::newRow("empty code") << QStringList{"T=:none"} << "T" << "" << "none";
    QTest::newRow("parts without colon skipped") << QStringList{"T=junk|01:A"} << "T" << "01" << "A";

    // Without an equals sign the line registers nothing, so even the whole text used as a name
    // finds nothing.
    QTest::newRow("no equals sign") << QStringList{"T01:A"} << "T01" << "" << QString();
    // A line that yields no valid entries keeps the earlier dictionary, while a line with at least
    // one valid entry replaces it entirely.
    QTest::newRow("nothing after equals keeps old")
        << QStringList{"T=01:A", "T="} << "T" << "01" << "A";
    QTest::newRow("entries without colon keep old")
        << QStringList{"T=01:A", "T=01|02"} << "T" << "01" << "A";
    QTest::newRow("second line replaces whole dictionary")
        << QStringList{"T=01:A|02:B", "T=02:X"} << "T" << "01" << QString();
    QTest::newRow("second line's codes")
        << QStringList{"T=01:A|02:B", "T=02:X"} << "T" << "02" << "X";
}

void TestDictionary::addAndLookUp()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, meaning);

    // Each row gets a new Dictionary, so no state leaks between rows.
    Dictionary dictionary;
    for (const QString &line : lines) {
        dictionary.addDictionary(line);
    }
    QCOMPARE(dictionary.getDictionary(name, code), meaning);
}

void TestDictionary::clearRemovesEverything()
{
    Dictionary dictionary;
    dictionary.addDictionary(QStringLiteral("A=1:x"));
    // The copy is made before clearing and must keep its own entry afterwards.
    Dictionary copy = dictionary;
    dictionary.clearDictionary();
    QCOMPARE(dictionary.getDictionary(QStringLiteral("A"), QStringLiteral("1")), QString());
    QCOMPARE(copy.getDictionary(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
