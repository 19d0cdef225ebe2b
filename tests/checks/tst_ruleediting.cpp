// The rule editor's decisions without a window: the text of the import dialog and
// the commit of the condition group being edited.
#include <QtTest>

#include "checks/ruleediting.h"
#include "support/testlayouts.h"

Q_DECLARE_METATYPE(CheckCondition)
Q_DECLARE_METATYPE(QList<QList<CheckCondition>>)

namespace
{
// Field names by index 0, 1, 2; rule text refers to fields by these names, so values at index 0
// and 2 print as "代码=..." and "类型=...".
const QStringList kNames{"代码", "名称", "类型"};

using TestLayouts::condition;

// A group whose single condition uses the all-records index with an empty value, printed as the
// all-records text.
QList<CheckCondition> allRecords()
{
    return {condition(fieldcheckitem::allRecordsFieldIndex, QString())};
}
} // namespace

class TestRuleEditing : public QObject
{
    Q_OBJECT

private slots:
    void importText_data();
    void importText();
    void groupCommit_data();
    void groupCommit();
};

void TestRuleEditing::importText_data()
{
    // Type 0 is a condition group, 1 a field list and 2 a primary-key list, as the rows show.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");    // accepted: the text sent
    QTest::addColumn<QString>("message"); // refused: the reason

    const auto notCondition = [](const QString &piece) {
        return "填写的内容中的[" + piece + "]无法被识别成一个有效的条件...";
    };
    const auto notFound = [](const QString &name) {
        return "填写的内容中的字段名[" + name + "]并不存在于此接口,请核实...";
    };
    // Accepted text is sent as typed, including blanks in values.
    QTest::newRow("condition group") << 0 << "代码=1&名称=2" << "代码=1&名称=2" << "";
    QTest::newRow("value with blanks") << 0 << "代码= a b " << "代码= a b " << "";
    QTest::newRow("empty") << 0 << "" << "" << "没有填写任何数据,如放弃导入,请点击取消按钮...";
    // The double ampersand leaves an empty piece, which the message names as empty brackets.
    QTest::newRow("empty piece") << 0 << "代码=1&&名称=2" << "" << notCondition("");
    QTest::newRow("two =") << 0 << "代码=1=2" << "" << notCondition("代码=1=2");
    QTest::newRow("no value") << 0 << "代码=" << "" << notCondition("代码=");
    QTest::newRow("no name") << 0 << "=1" << "" << notCondition("=1");
    QTest::newRow("only blanks") << 0 << "  " << "" << notCondition("  ");
    QTest::newRow("unknown name") << 0 << "X=1" << "" << notFound("X");
    // Names are not trimmed, so a leading blank makes the name unknown.
    QTest::newRow("name with a blank before it") << 0 << " 代码=1" << "" << notFound(" 代码");
    const QString unwritable = "]不能含有分号(;)逗号(,)竖线(|)双引号(\")或换行符...";
    QTest::newRow("value with ;") << 0 << "代码=1;2" << "" << "填写的内容中的条件值[1;2" + unwritable;
    QTest::newRow("value with a quote") << 0 << "代码=\"1\"" << "" << "填写的内容中的条件值[\"1\"" + unwritable;
    QTest::newRow("value with a line break") << 0 << "代码=1\n&名称=2" << "" << "填写的内容中的条件值[1\n" + unwritable;
    QTest::newRow("value with |") << 0 << "代码=1|2" << "" << "填写的内容中的条件值[1|2" + unwritable;

    // A full-width comma is accepted and sent as an ASCII comma.
    QTest::newRow("field list, full-width comma") << 1 << "代码，名称" << "代码,名称" << "";
    QTest::newRow("primary-key list") << 2 << "类型" << "类型" << "";
    QTest::newRow("trailing comma") << 1 << "代码,名称," << "" << "填写的内容中貌似有连续的,符号,无法正确分割字段列表...";
    QTest::newRow("unknown field") << 2 << "代码,备注" << "" << notFound("备注");
    // An unknown type is neither accepted nor given a message.
    QTest::newRow("unknown type") << 7 << "代码" << "" << "";
}

void TestRuleEditing::importText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    const RuleEditing::ImportCheck check = RuleEditing::checkImportText(text, kNames, type);
    // A row counts as accepted exactly when it names sent text, so refused rows leave sent empty.
    QCOMPARE(check.accepted, !sent.isEmpty());
    QCOMPARE(check.message, message);
    if (check.accepted)
        QCOMPARE(check.text, sent);
}

void TestRuleEditing::groupCommit_data()
{
    QTest::addColumn<QList<QList<CheckCondition>>>("groups");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("openIsNew");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    using G = QList<QList<CheckCondition>>;
    const int refused = RuleEditing::GroupCommit::Refused;
    const int unchanged = RuleEditing::GroupCommit::Unchanged;
    const int committed = RuleEditing::GroupCommit::Committed;
    const QString done = "当前条件分组编辑已提交,你可以继续新建条件规则或者编辑必填字段列表...";

    // Empty values are dropped and the rest joined as name=value with commas, blanks kept: fields
    // 0 and 2 give "代码=1,类型= x ".
    QTest::newRow("new group") << G{{}} << 0 << true << QStringList{"1", "", " x "} << committed << done
                               << "代码=1,类型= x ";
    // With every value empty the group becomes the all-records rule.
    QTest::newRow("new group, all empty: all records") << G{{}} << 0 << true << QStringList{"", "", ""} << committed
                                                       << done << "本文件中所有记录";
    // Values equal to the open group's conditions change nothing and give no text.
    QTest::newRow("unchanged") << G{{condition(0, "1")}} << 0 << false << QStringList{"1", "", ""} << unchanged
                               << "条件信息未发生改变,无需提交..." << "";
    QTest::newRow("all records unchanged") << G{allRecords()} << 0 << false << QStringList{"", "", ""} << unchanged
                                           << "条件信息未发生改变,无需提交..." << "";
    // Emptying the value of field 1 removes its condition, so the group changes and is committed.
    QTest::newRow("a value emptied changes the group")
        << G{{condition(0, "1"), condition(1, "2")}} << 0 << false << QStringList{"1", "", ""} << committed << done
        << "代码=1";
    QTest::newRow("comma") << G{{}} << 0 << true << QStringList{"1,2", "", ""} << refused
                           << "条件值不能是逗号(,)竖线(|)and符号(&)中的任何一个" << "";
    QTest::newRow("semicolon, quote, equals, line break")
        << G{{}} << 0 << true << QStringList{"", "a\nb", ""} << refused
        << "条件值不能含有分号(;)等号(=)双引号(\")或换行符" << "";
    // The message numbers groups from 1, so group index 0 appears as number 1.
    QTest::newRow("all records beside another all-records group")
        << G{allRecords(), {condition(0, "1")}} << 1 << false << QStringList{"", "", ""} << refused
        << "你当前试图提交一个适用于所有记录的规则,但是条件分组中编号为1已经存在一个适用于所有记录的规则了..." << "";
    QTest::newRow("all records beside another group")
        << G{{condition(0, "1")}, {}} << 1 << true << QStringList{"", "", ""} << refused
        << "你当前试图提交一个适用于所有记录的规则,这种规则不能和其他规则共存,如确实需要,请先删除其他条件分组..." << "";
    // Group 1 made equal to group 0 is refused as a duplicate, naming rule 1.
    QTest::newRow("same as another group")
        << G{{condition(0, "1")}, {condition(1, "2")}} << 1 << false << QStringList{"1", "", ""} << refused
        << "提交的规则和条件分组列表中的第1条规则完全一样,无需重复构建相同的条件..." << "";
    QTest::newRow("a group beside the all-records group")
        << G{allRecords(), {}} << 1 << true << QStringList{"", "9", ""} << refused
        << "条件分组中编号为1的是一个适用于所有记录的规则,这种规则不能和其他规则共存,请二选一删除适用于所有记录的规则或者放弃提交当前正在编辑的规则..."
        << "";
}

void TestRuleEditing::groupCommit()
{
    QFETCH(QList<QList<CheckCondition>>, groups);
    QFETCH(int, open);
    QFETCH(bool, openIsNew);
    QFETCH(QStringList, values);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QString, text);
    const RuleEditing::GroupCommit commit =
        RuleEditing::commitConditionGroup(groups, open, openIsNew, values, kNames);
    QCOMPARE(int(commit.outcome), outcome);
    QCOMPARE(commit.message, message);
    // Refused and unchanged commits are checked only by outcome and message.
    if (outcome != RuleEditing::GroupCommit::Committed)
        return;
    QCOMPARE(commit.text, text);
    // The committed group must print back to the same text the commit gave.
    QCOMPARE(RuleEditing::conditionGroupText(commit.group, kNames), text);
}

QTEST_GUILESS_MAIN(TestRuleEditing)
#include "tst_ruleediting.moc"
