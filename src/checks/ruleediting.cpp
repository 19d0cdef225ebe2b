/*
 * Validates rule-editor input without touching a window. checkImportText checks the import
 * dialog's text against the field names: a condition group is split on "&" and then "=", and a
 * field list is split on commas. commitConditionGroup builds a condition group from the per-field
 * values. It then weighs that group against the rule's other groups to decide whether it is
 * refused, unchanged or committed. Typing no values at all yields the all-records group, which
 * cannot share a rule with other groups. conditionGroupText renders a group as its row text.
 */
#include "checks/ruleediting.h"

#include <QMap>

#include "checks/rulefile.h"

namespace RuleEditing
{
ImportCheck checkImportText(const QString &text, const QStringList &names, int type)
{
    ImportCheck check;
    if (text.isEmpty()) {
        check.message = QStringLiteral("没有填写任何数据,如放弃导入,请点击取消按钮...");
        return check;
    }
    if (type == ConditionGroup) {
        // Empty parts are kept so that a stray "&" is caught. For example, "a=1&&b=2" yields an
        // empty piece, which splits into one part and is refused.
        const QStringList pieces = text.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        for (const QString &piece : pieces) {
            const QStringList parts = piece.split(QLatin1Char('='), Qt::KeepEmptyParts);
            if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
                check.message = QStringLiteral("填写的内容中的[") + piece + QStringLiteral("]无法被识别成一个有效的条件...");
                return check;
            }
            if (!names.contains(parts.at(0))) {
                check.message = QStringLiteral("填写的内容中的字段名[") + parts.at(0)
                                + QStringLiteral("]并不存在于此接口,请核实...");
                return check;
            }
            // The value must also survive being written to the rule file, so characters the file
            // format reserves are refused here.
            if (!RuleFile::conditionValueIsWritable(parts.at(1))) {
                check.message = QStringLiteral("填写的内容中的条件值[") + parts.at(1)
                                + QStringLiteral("]不能含有分号(;)逗号(,)竖线(|)双引号(\")或换行符...");
                return check;
            }
        }
        check.accepted = true;
        check.text = text;
        return check;
    }
    if (type == RequiredFields || type == PrimaryKeyFields) {
        QString list = text;
        // Full-width commas become plain commas before the split, and the normalised list is what
        // gets sent back. For example, "a，b" is returned as "a,b".
        list.replace(QStringLiteral("，"), QStringLiteral(","));
        const QStringList pieces = list.split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (const QString &piece : pieces) {
            // A doubled or trailing comma leaves an empty piece, so "a,,b" and "a," are both
            // refused.
            if (piece.isEmpty()) {
                check.message = QStringLiteral("填写的内容中貌似有连续的,符号,无法正确分割字段列表...");
                return check;
            }
            if (!names.contains(piece)) {
                check.message =
                    QStringLiteral("填写的内容中的字段名[") + piece + QStringLiteral("]并不存在于此接口,请核实...");
                return check;
            }
        }
        check.accepted = true;
        check.text = list;
        return check;
    }
    // For an unknown type, the text is not accepted and the message stays empty.
    return check;
}

bool isAllRecordsGroup(const QList<CheckCondition> &group)
{
    // The all-records group is marked by the field index of its first condition alone.
    return !group.isEmpty() && group.first().fieldIndex == fieldcheckitem::allRecordsFieldIndex;
}

QString conditionGroupText(const QList<CheckCondition> &group, const QStringList &names)
{
    if (isAllRecordsGroup(group))
        return QStringLiteral("本文件中所有记录");
    // The map orders conditions by field index, and a repeated index keeps its last value. This
    // makes the text follow field order, whatever order the group holds.
    QMap<int, QString> values;
    for (const CheckCondition &condition : group)
        values.insert(condition.fieldIndex, condition.value);
    QStringList parts;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Indexes with no shown name are left out of the text.
        if (it.key() >= 0 && it.key() < names.size())
            parts.append(names.at(it.key()) + QLatin1Char('=') + it.value());
    }
    return parts.join(QLatin1Char(','));
}

GroupCommit commitConditionGroup(const QList<QList<CheckCondition>> &groups, int open, bool openIsNew,
                                 const QStringList &values, const QStringList &names)
{
    GroupCommit commit;
    int allRecords = -1;
    for (int g = 0; g < groups.size() && allRecords < 0; ++g) {
        if (isAllRecordsGroup(groups.at(g)))
            allRecords = g;
    }
    QMap<int, QString> old;
    // The open group's current values are used to detect a change. If `open` is out of range,
    // nothing is old, so any typed value counts as a change.
    if (open >= 0 && open < groups.size()) {
        for (const CheckCondition &condition : groups.at(open))
            old.insert(condition.fieldIndex, condition.value);
    }

    QList<CheckCondition> group;
    QStringList textParts;
    bool changed = false;
    for (int r = 0; r < values.size(); ++r) {
        const QString &value = values.at(r);
        // Clearing a value that the open group held still counts as a change.
        if (value.isEmpty()) {
            if (old.contains(r))
                changed = true;
            continue;
        }
        if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('|')) || value.contains(QLatin1Char('&'))) {
            commit.message = QStringLiteral("条件值不能是逗号(,)竖线(|)and符号(&)中的任何一个");
            return commit;
        }
        if (!RuleFile::conditionValueIsWritable(value)) {
            commit.message = QStringLiteral("条件值不能含有分号(;)等号(=)双引号(\")或换行符");
            return commit;
        }
        CheckCondition condition;
        condition.fieldIndex = r;
        condition.value = value;
        group.append(condition);
        if (!old.contains(r) || old.value(r) != value)
            changed = true;
        textParts.append(names.value(r) + QLatin1Char('=') + value);
    }
    QString text = textParts.join(QLatin1Char(','));

    // With no values typed, the group becomes the all-records group. This is refused when another
    // group is already all-records, or when the rule holds two or more groups.
    if (group.isEmpty()) {
        if (allRecords >= 0 && allRecords != open) {
            commit.message = QStringLiteral("你当前试图提交一个适用于所有记录的规则,但是条件分组中编号为%1已经存在一个适用于所有记录的规则了...")
                                 .arg(allRecords + 1);
            return commit;
        }
        if (groups.size() >= 2) {
            commit.message = QStringLiteral("你当前试图提交一个适用于所有记录的规则,这种规则不能和其他规则共存,如确实需要,请先删除其他条件分组...");
            return commit;
        }
        CheckCondition every;
        every.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
        group.append(every);
        text = QStringLiteral("本文件中所有记录");
    }

    // Only a group that already existed can be unchanged. A new group goes on to the checks below
    // even when it is identical to what it replaces.
    if (!openIsNew && !changed) {
        commit.outcome = GroupCommit::Unchanged;
        commit.message = QStringLiteral("条件信息未发生改变,无需提交...");
        return commit;
    }
    for (int g = 0; g < groups.size(); ++g) {
        const QList<CheckCondition> &other = groups.at(g);
        // Groups are compared condition by condition in their stored order. A group built here is
        // in field-index order, so it matches another group only if that one is stored in the same
        // order.
        if (other.size() != group.size() || group.isEmpty())
            continue;
        bool same = true;
        for (int c = 0; c < group.size() && same; ++c)
            same = other.at(c).fieldIndex == group.at(c).fieldIndex && other.at(c).value == group.at(c).value;
        if (same) {
            commit.message =
                QStringLiteral("提交的规则和条件分组列表中的第%1条规则完全一样,无需重复构建相同的条件...").arg(g + 1);
            return commit;
        }
    }
    // A group with conditions cannot be added next to an existing all-records group, unless that
    // all-records group is the one being edited.
    if (allRecords >= 0 && allRecords != open) {
        commit.message = QStringLiteral("条件分组中编号为%1的是一个适用于所有记录的规则,这种规则不能和其他规则共存,请二选一删除适用于所有记录的规则或者放弃提交当前正在编辑的规则...")
                             .arg(allRecords + 1);
        return commit;
    }
    commit.outcome = GroupCommit::Committed;
    commit.group = group;
    commit.text = text;
    commit.message = QStringLiteral("当前条件分组编辑已提交,你可以继续新建条件规则或者编辑必填字段列表...");
    return commit;
}
} // namespace RuleEditing
