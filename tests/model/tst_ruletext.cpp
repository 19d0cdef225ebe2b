/*
 * Tests how Utils::parseCheckItemListtoChineseList turns a layout's field-check rules into pairs
 * of text: the conditions, and the fields each rule requires, named by their descriptions. The
 * helpers build conditions, rules and field lists described "字段1", "字段2" and so on, so index i
 * appears as number i + 1. Each test sets up an OFD, CSV or FIXED layout and compares the pairs;
 * rules naming fields outside the layout's bounds are expected to be left out.
 */
#include <QtTest>

#include "model/ruletext.h"
#include "model/utils.h"

namespace
{
CheckCondition condition(int field, const QString &value)
{
    CheckCondition c;
    c.fieldIndex = field;
    c.value = value;
    return c;
}

CheckCondition all()
{
    // allRecordsFieldIndex marks a condition that covers every record; it is written as "本文件中所有记录"
    // rather than as a field.
    return condition(fieldcheckitem::allRecordsFieldIndex, QString());
}

// Each inner list is one group of conditions; required holds 0-based field indexes.
fieldcheckitem rule(const QList<QList<CheckCondition>> &groups, const QList<int> &required)
{
    fieldcheckitem item;
    item.setCheckConditions(groups);
    item.setRequiredFields(required);
    return item;
}

template <typename Field>
QList<Field> fields(int count)
{
    QList<Field> list;
    for (int i = 0; i < count; ++i) {
        Field field;
        // Descriptions are numbered from 1, so index 0 reads as "字段1".
        field.setFieldDescribe(QStringLiteral("字段%1").arg(i + 1));
        list << field;
    }
    return list;
}

using Rules = QList<fieldcheckitem>;
using Pairs = QList<QStringList>;
} // namespace

// Registering Rules lets the data table hold it in a column and QFETCH read it back.
Q_DECLARE_METATYPE(Rules)

class TestRuleText : public QObject
{
    Q_OBJECT

private slots:
    void ofdRules_data();
    void ofdRules();
    void csvWithoutFixedColumnCount();
    void fixedBounds();
};

void TestRuleText::ofdRules_data()
{
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<Pairs>("expected");

    QTest::newRow("all records, two required")
        << Rules{rule({{all()}}, {1, 4})} << Pairs{{"本文件中所有记录", "字段2,字段5"}};
    QTest::newRow("groups in order")
        << Rules{rule({{condition(0, "A"), condition(2, "B")}, {condition(1, "C")}}, {3})}
        << Pairs{{"字段1=A,并且字段3=B;字段2=C", "字段4"}};
    QTest::newRow("no required fields") << Rules{rule({{condition(0, "A")}}, {})} << Pairs{{"字段1=A", ""}};
    QTest::newRow("empty condition value") << Rules{rule({{condition(0, "")}}, {1})} << Pairs{{"字段1=", "字段2"}};
    QTest::newRow("group without conditions first")
        << Rules{rule({{}, {condition(0, "A")}}, {1})} << Pairs{{"字段1=A", "字段2"}};
    // Field index 5 lies past the five-field layout; its group is dropped from the text while the
    // rule stays.
    QTest::newRow("invalid group before a valid one only leaves the text")
        << Rules{rule({{condition(0, "A"), condition(5, "Z")}, {condition(1, "B")}}, {2})}
        << Pairs{{"字段2=B", "字段3"}};
    QTest::newRow("invalid last group leaves the rule out")
        << Rules{rule({{condition(1, "B")}, {condition(5, "Z")}}, {2}), rule({{all()}}, {0})}
        << Pairs{{"本文件中所有记录", "字段1"}};
    // Index 5 among the required fields drops the first rule; the second one is kept.
    QTest::newRow("required field beyond the layout leaves the rule out")
        << Rules{rule({{all()}}, {0, 5}), rule({{condition(0, "A")}}, {4})} << Pairs{{"字段1=A", "字段5"}};
    QTest::newRow("no rules") << Rules{} << Pairs{};
}

void TestRuleText::ofdRules()
{
    QFETCH(Rules, rules);
    OFDFileDefinition layout;
    // With five fields, the valid indexes are 0 to 4.
    layout.setFieldCount(5);
    layout.setFieldList(fields<OFDFieldDefinition>(5));
    layout.setFieldcheckItemList(rules);
    QTEST(Utils::parseCheckItemListtoChineseList(layout), "expected");
}

void TestRuleText::csvWithoutFixedColumnCount()
{
    // An "AUTO" layout as configured: no column can be named, only the
    // all-records group without required fields remains.
    CsvFileDefinition layout;
    layout.setFieldCount(-1);
    layout.setFieldList(fields<CsvFieldDefinition>(3));
    layout.setFieldcheckItemList({rule({{condition(0, "A")}}, {}), rule({{all()}}, {}), rule({{all()}}, {1})});
    QCOMPARE(Utils::parseCheckItemListtoChineseList(layout), (Pairs{{"本文件中所有记录", ""}}));
}

void TestRuleText::fixedBounds()
{
    // Conditions may name every defined field, required fields only those of the
    // longest record shape.
    FIXEDFileDefinition layout;
    layout.setFieldList(fields<FixedFieldDefinition>(3));
    layout.setFieldCountMax(2);
    // The first rule stays: condition field 2 is within the three defined fields, and required
    // field 1 is below the maximum of 2. The second rule requires field 2, which equals the
    // maximum, so it is dropped.
    layout.setFieldcheckItemList({rule({{condition(2, "X")}}, {1}), rule({{condition(0, "Y")}}, {2})});
    QCOMPARE(Utils::parseCheckItemListtoChineseList(layout), (Pairs{{"字段3=X", "字段2"}}));
}

QTEST_GUILESS_MAIN(TestRuleText)
#include "tst_ruletext.moc"
