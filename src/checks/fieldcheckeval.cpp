/*
 * Checks one decoded record against the required-field rules of a layout. A rule with no required
 * fields is skipped. For every condition group of a rule that matches the row, each required field
 * left empty adds a message. The message begins with the group's conditions, written through the
 * describer, and is appended to the caller's failures map, keyed by field index.
 */
#include "checks/fieldcheckeval.h"

namespace FieldCheckEval
{

namespace
{
bool isAllRecordsGroup(const QList<CheckCondition> &group)
{
    // The marker counts only when it is the group's single condition. Paired with other
    // conditions, it is tested like any other field index, and that index lies beyond any ordinary
    // row.
    return group.size() == 1 && group.first().fieldIndex == kAllRecordsFieldIndex;
}

bool groupHolds(const QList<CheckCondition> &group, const QStringList &row)
{
    if (isAllRecordsGroup(group))
        return true;
    // A group with no conditions has nothing that can fail, so it holds for every row.
    for (const CheckCondition &condition : group) {
        const int index = condition.fieldIndex;
        if (index < 0 || index >= row.size() || row.at(index) != condition.value)
            return false;
    }
    return true;
}

// Lead-in of the messages of a group that holds: its conditions and the joiner.
QString groupLeadIn(const QList<CheckCondition> &group, const FieldDescriber &describe)
{
    if (isAllRecordsGroup(group))
        return QStringLiteral("本文件中,");
    QString text;
    // Example: conditions A=01 and B=1 give "A=01,并且B=1时,", where the describer supplies the text
    // for A and B.
    for (const CheckCondition &condition : group) {
        if (!text.isEmpty())
            text += QStringLiteral(",并且");
        text += describe(condition.fieldIndex) + QLatin1Char('=') + condition.value;
    }
    return text + QStringLiteral("时,");
}
} // namespace

void evaluate(const QList<fieldcheckitem> &rules, const QStringList &row, const FieldDescriber &describe,
              QMap<int, QString> &failures, int separatorKind)
{
    // Kind 0 puts each message on its own line. Every other kind joins them with ";".
    const QString separator = separatorKind == 0 ? QStringLiteral("\r\n") : QStringLiteral(";");
    for (const fieldcheckitem &rule : rules) {
        const QList<int> required = rule.getRequiredFields();
        // A rule that requires nothing can produce no message, so its groups are not even tested.
        if (required.isEmpty())
            continue;
        for (const QList<CheckCondition> &group : rule.getCheckConditionsListOverList()) {
            if (!groupHolds(group, row))
                continue;
            QString leadIn; // built only once a message is written
            for (int field : required) {
                // Only an empty cell fails. A cell of blanks counts as filled, because nothing is
                // trimmed.
                if (field < 0 || field >= row.size() || !row.at(field).isEmpty())
                    continue;
                // The lead-in is built on the first failure of the group, so the describer is
                // never called for a group whose required fields are all filled.
                if (leadIn.isEmpty())
                    leadIn = groupLeadIn(group, describe);
                const QString message = leadIn + describe(field) + QStringLiteral("是必填字段");
                // When several groups or rules hold and the same field is empty, each one adds its
                // own message to that field's entry, in rule order and then group order.
                auto it = failures.find(field);
                if (it == failures.end())
                    failures.insert(field, message);
                else
                    it.value() += separator + message;
            }
        }
    }
}

} // namespace FieldCheckEval
