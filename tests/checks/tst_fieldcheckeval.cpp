/*
 * Tests FieldCheckEval::evaluate, which applies conditional required-field rules to one decoded
 * record and records messages in a map keyed by column index. A rule holds groups of conditions
 * and a list of required columns. A group holds when each of its conditions matches its field text
 * exactly, and then each required column that exists and is empty gets a message. Messages for one
 * column are joined with "\r\n" for separator kind 0 and ";" for kind 1, and entries already in
 * the map are extended. Column descriptions come from a callback, which is called only when a
 * message is written.
 */
#include <QtTest>

#include "checks/fieldcheckeval.h"
#include "support/testlayouts.h"

using Failures = QMap<int, QString>;
using Rules = QList<fieldcheckitem>;
// Registering the list type lets Rules be a QTest data column.
Q_DECLARE_METATYPE(Rules)

namespace
{
// These are indexed by column number, and value(i) gives an empty string for an index past the
// end.
const QStringList kDescriptions{"基金代码", "业务类型", "申请金额", "交易日期", "备注"};

CheckCondition cond(int field, const QString &value)
{
    return TestLayouts::condition(field, value);
}

using TestLayouts::rule;

// A group whose only condition uses kAllRecordsFieldIndex applies to every record, and its message
// uses a file-wide prefix instead of a condition list.
fieldcheckitem allRecords(const QList<int> &required)
{
    return rule({{cond(FieldCheckEval::kAllRecordsFieldIndex, QString())}}, required);
}
} // namespace

class TestFieldCheckEval : public QObject
{
    Q_OBJECT

private slots:
    void evaluate_data();
    void evaluate();
    void describesOnlyWhatItWrites();
};

void TestFieldCheckEval::evaluate_data()
{
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<Failures>("initial");
    QTest::addColumn<int>("separatorKind");
    QTest::addColumn<Failures>("expected");

    const QStringList full{"000001", "022", "100.00", "20240102", "x"};
    const QStringList noteEmpty{"000001", "022", "100.00", "20240102", ""};

    // Column 2 is empty, so it gets the file-wide message; the other required columns are filled,
    // so they produce nothing.
    QTest::newRow("all records, required empty")
        << Rules{allRecords({2})} << QStringList{"000001", "022", "", "20240102", "x"} << Failures() << 0
        << Failures{{2, "本文件中,申请金额是必填字段"}};
    QTest::newRow("all records, required filled") << Rules{allRecords({2, 4})} << full << Failures() << 0 << Failures();
    QTest::newRow("no rules") << Rules() << noteEmpty << Failures() << 0 << Failures();

    const fieldcheckitem twoConditions = rule({{cond(1, "022"), cond(2, "100.00")}}, {4});
    // The conditions of a group are written as description=value pairs joined in order, followed
    // by the required field's description.
    QTest::newRow("all conditions of a group hold")
        << Rules{twoConditions} << noteEmpty << Failures() << 0
        << Failures{{4, "业务类型=022,并且申请金额=100.00时,备注是必填字段"}};
    // The decoded "N" value carries its decimals: "100" is not "100.00".
    QTest::newRow("second condition fails")
        << Rules{rule({{cond(1, "022"), cond(2, "100")}}, {4})} << noteEmpty << Failures() << 0 << Failures();
    // "ABC" does not match "abc", so the group fails and nothing is written.
    QTest::newRow("comparison is case-sensitive")
        << Rules{rule({{cond(0, "ABC")}}, {4})} << QStringList{"abc", "", "", "", ""} << Failures() << 0 << Failures();
    QTest::newRow("comparison does not trim")
        << Rules{rule({{cond(1, "022")}}, {4})} << QStringList{"", "022 ", "", "", ""} << Failures() << 0 << Failures();

    const fieldcheckitem twoGroups = rule({{cond(0, "000001")}, {cond(1, "022")}}, {4});
    // When both groups hold, the required column gets one message per group, joined by the kind-0
    // separator.
    QTest::newRow("two groups hold, kind 0")
        << Rules{twoGroups} << noteEmpty << Failures() << 0
        << Failures{{4, "基金代码=000001时,备注是必填字段\r\n业务类型=022时,备注是必填字段"}};
    QTest::newRow("two groups hold, kind 1")
        << Rules{twoGroups} << noteEmpty << Failures() << 1
        << Failures{{4, "基金代码=000001时,备注是必填字段;业务类型=022时,备注是必填字段"}};
    QTest::newRow("only the second group holds")
        << Rules{rule({{cond(0, "999999")}, {cond(1, "022")}}, {4})} << noteEmpty << Failures() << 0
        << Failures{{4, "业务类型=022时,备注是必填字段"}};

    // Rules are applied in list order, so the all-records message comes first. Column 3 is filled,
    // so it gets nothing.
    QTest::newRow("two rules, same column")
        << Rules{allRecords({4}), rule({{cond(1, "022")}}, {4, 3})} << noteEmpty << Failures() << 1
        << Failures{{4, "本文件中,备注是必填字段;业务类型=022时,备注是必填字段"}};
    // Required columns are listed as 4, 0, 2, but a QMap iterates by key, so the expected map is
    // simply keyed 0, 2, 4.
    QTest::newRow("several required fields, keys ascending")
        << Rules{rule({{cond(1, "022")}}, {4, 0, 2})} << QStringList{"", "022", "", "", ""} << Failures() << 0
        << Failures{{0, "业务类型=022时,基金代码是必填字段"},
                    {2, "业务类型=022时,申请金额是必填字段"},
                    {4, "业务类型=022时,备注是必填字段"}};
    // The existing text for column 4 is kept and the new message is appended after the separator.
    // Column 1 is left as it was.
    QTest::newRow("entry already in the map is extended")
        << Rules{allRecords({4})} << noteEmpty << Failures{{4, "旧"}, {1, "别的列"}} << 0
        << Failures{{4, "旧\r\n本文件中,备注是必填字段"}, {1, "别的列"}};

    // An empty condition value matches a field that exists and is empty, giving the message text
    // "交易日期=时".
    QTest::newRow("empty condition value, field present and empty")
        << Rules{rule({{cond(3, "")}}, {4})} << QStringList{"1", "2", "3", "", ""} << Failures() << 0
        << Failures{{4, "交易日期=时,备注是必填字段"}};
    // A field past the end of the record does not match an empty condition value: an absent field
    // is not an empty one.
    QTest::newRow("empty condition value, field beyond a short record")
        << Rules{rule({{cond(3, "")}}, {1})} << QStringList{"1", ""} << Failures() << 0 << Failures();
    QTest::newRow("condition beyond the record")
        << Rules{rule({{cond(0, "000001"), cond(7, "A")}}, {4})} << noteEmpty << Failures() << 0 << Failures();
    // Required column 4 does not exist in the two-field record, so only column 1 is reported.
    QTest::newRow("required field beyond the record is passed over")
        << Rules{allRecords({1, 4})} << QStringList{"000001", ""} << Failures() << 0
        << Failures{{1, "本文件中,业务类型是必填字段"}};
    // Emptiness is tested without trimming, so a single blank counts as filled.
    QTest::newRow("single space is not empty")
        << Rules{allRecords({4})} << QStringList{"000001", "022", "1", "2", " "} << Failures() << 0 << Failures();
    // A group with no conditions holds vacuously, and its message has an empty condition part.
    QTest::newRow("group without conditions")
        << Rules{rule({{}}, {4})} << noteEmpty << Failures() << 0 << Failures{{4, "时,备注是必填字段"}};
    QTest::newRow("rule without required fields") << Rules{rule({{}}, {})} << noteEmpty << Failures() << 0 << Failures();
    QTest::newRow("rule without groups") << Rules{rule({}, {4})} << noteEmpty << Failures() << 0 << Failures();
    // The all-records marker only counts when it is the group's only condition.
    QTest::newRow("marker beside another condition")
        << Rules{rule({{cond(0, "000001"), cond(FieldCheckEval::kAllRecordsFieldIndex, QString())}}, {4})}
        << noteEmpty << Failures() << 0 << Failures();
    // With an empty record, required column 0 does not exist, so no message is written.
    QTest::newRow("empty record") << Rules{allRecords({0})} << QStringList() << Failures() << 0 << Failures();
}

void TestFieldCheckEval::evaluate()
{
    QFETCH(Rules, rules);
    QFETCH(QStringList, row);
    QFETCH(Failures, initial);
    QFETCH(int, separatorKind);
    QFETCH(Failures, expected);

    Failures failures = initial;
    // failures is passed by reference and updated in place.
    FieldCheckEval::evaluate(rules, row, [](int i) { return kDescriptions.value(i); }, failures, separatorKind);
    QCOMPARE(failures, expected);
}

void TestFieldCheckEval::describesOnlyWhatItWrites()
{
    // Rendering evaluates every visible record: a record that passes must not
    // look up any description.
    int lookups = 0;
    const auto describe = [&](int i) {
        ++lookups;
        return kDescriptions.value(i);
    };
    // The first record fills columns 0 and 1, and "100.00" does not equal "5", so neither rule
    // writes anything.
    const Rules rules{allRecords({0, 1}), rule({{cond(1, "022"), cond(2, "5")}}, {4})};
    Failures failures;
    FieldCheckEval::evaluate(rules, {"000001", "022", "100.00", "20240102", ""}, describe, failures, 0);
    QVERIFY(failures.isEmpty());
    QCOMPARE(lookups, 0);

    FieldCheckEval::evaluate(rules, {"000001", "022", "5", "20240102", ""}, describe, failures, 0);
    QCOMPARE(failures.value(4), QStringLiteral("业务类型=022,并且申请金额=5时,备注是必填字段"));
    // The three lookups are for condition columns 1 and 2 and required column 4.
    QCOMPARE(lookups, 3);
}

QTEST_GUILESS_MAIN(TestFieldCheckEval)
#include "tst_fieldcheckeval.moc"
