/*
 * Tests how a field-check rule string becomes a fieldcheckitem. The part before the bar holds
 * condition groups: ';' splits the groups and '&' splits the terms in a group. The part after the
 * bar lists required field numbers. The text uses field numbers from 1 and the parsed item holds
 * indices from 0. renderGroups flattens the groups into one string so a single QCOMPARE checks
 * their order, their values and their bracketing, and the required list is compared directly.
 */
#include "model/utils.h"

#include <QtTest>

namespace {

// Renders the condition groups as "(0=A,1=B)(2=C)": one pair of brackets per group.
QString renderGroups(const fieldcheckitem &rule)
{
    QString text;
    for (const QList<CheckCondition> &group : rule.getCheckConditionsListOverList()) {
        QStringList terms;
        for (const CheckCondition &condition : group) {
            // The value is appended exactly as parsed, so blanks kept inside a value show up in
            // the rendering.
            terms << QString::number(condition.fieldIndex) + QLatin1Char('=') + condition.value;
        }
        text += QLatin1Char('(') + terms.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return text;
}

} // namespace

class TestFieldCheckRules : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestFieldCheckRules::parse_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QList<int>>("required");

    // ALL, in any case, parses to one group with a single condition on field 999999 and an empty
    // value; this is its rendering.
    const QString all = QStringLiteral("(999999=)");
    QTest::newRow("ALL") << "ALL|1,2" << 10 << true << all << QList<int>{0, 1};
    QTest::newRow("all lower case") << "all|1,2" << 10 << true << all << QList<int>{0, 1};
    // With a leading blank, " ALL" is an ordinary term without '=', so it is skipped and its group
    // stays empty.
    QTest::newRow("blank before ALL is a term") << " ALL|1" << 10 << true << "()" << QList<int>{0};

    // "1=A&2=B;3=C|4" gives two groups with each number lowered by one, and the required 4 becomes
    // index 3.
    QTest::newRow("alternatives and terms") << "1=A&2=B;3=C|4" << 10 << true << "(0=A,1=B)(2=C)" << QList<int>{3};
    QTest::newRow("example of the rule form") << QStringLiteral("2=01&5=1;2=02|7,9") << 10 << true
                                              << "(1=01,4=1)(1=02)" << QList<int>{6, 8};
    QTest::newRow("empty value") << "1=|2" << 10 << true << "(0=)" << QList<int>{1};
    QTest::newRow("chinese value") << QStringLiteral("1=基金&2= a |3") << 10 << true
                                   << QStringLiteral("(0=基金,1= a )") << QList<int>{2};
    QTest::newRow("blanks around the field number") << " 1 =A| 2 " << 10 << true << "(0=A)" << QList<int>{1};
    QTest::newRow("empty group kept") << "1=A;|2" << 10 << true << "(0=A)()" << QList<int>{1};
    QTest::newRow("term with two equals signs skipped") << "1=A=B|2" << 10 << true << "()" << QList<int>{1};

    // A rule with no bar, or with more than one, still reports success but yields no groups and no
    // required fields.
    QTest::newRow("no bar: empty rule kept") << "1=A" << 10 << true << "" << QList<int>{};
    QTest::newRow("two bars: empty rule kept") << "1=A|2|3" << 10 << true << "" << QList<int>{};

    QTest::newRow("bad number in first group") << "x=B;1=A|2" << 10 << false << "" << QList<int>{};
    // parse() compares groups only when ok is true, so the partial groups written in failing rows
    // are never checked.
    QTest::newRow("bad number in second group") << "1=A;x=B|2" << 10 << false << "(0=A)" << QList<int>{};
    QTest::newRow("field 0 in a condition") << "0=A|2" << 10 << false << "" << QList<int>{};
    QTest::newRow("condition beyond the fields") << "11=A|2" << 10 << false << "" << QList<int>{};

    // A required field past fieldCount is dropped silently, while a condition past fieldCount
    // makes the whole parse fail.
    QTest::newRow("required beyond the fields skipped") << "1=A|2,11" << 10 << true << "(0=A)" << QList<int>{1};
    QTest::newRow("every required beyond the fields") << "1=A|11,12" << 10 << true << "(0=A)" << QList<int>{};
    QTest::newRow("required 0") << "1=A|0" << 10 << false << "(0=A)" << QList<int>{};
    QTest::newRow("nothing after the bar") << "1=A|" << 10 << false << "(0=A)" << QList<int>{};
    QTest::newRow("required not a number") << "1=A|x" << 10 << false << "(0=A)" << QList<int>{};
    QTest::newRow("required negative") << "1=A|2,-1" << 10 << false << "(0=A)" << QList<int>{};

    // With fieldCount -1 the upper bound on conditions is not applied, but field 0 is still
    // refused and the required list comes out empty.
    QTest::newRow("columns decided later") << "15=A|3" << -1 << true << "(14=A)" << QList<int>{};
    QTest::newRow("columns decided later, field 0") << "0=A|3" << -1 << false << "" << QList<int>{};
    QTest::newRow("columns decided later, ALL") << "ALL|1" << -1 << true << all << QList<int>{};
}

void TestFieldCheckRules::parse()
{
    QFETCH(QString, rule);
    QFETCH(int, fieldCount);
    QFETCH(bool, ok);
    QFETCH(QString, groups);
    QFETCH(QList<int>, required);

    // Starting the flag at the opposite of the expected result makes the test fail if the parser
    // never writes it.
    bool parsedOk = !ok; // the parser must set the flag either way
    const fieldcheckitem item = Utils::parseStringtofieldcheckitem(rule, fieldCount, &parsedOk);
    QCOMPARE(parsedOk, ok);
    if (ok) {
        QCOMPARE(renderGroups(item), groups);
        QCOMPARE(item.getRequiredFields(), required);
    }
}

QTEST_GUILESS_MAIN(TestFieldCheckRules)
#include "tst_fieldcheckrules.moc"
