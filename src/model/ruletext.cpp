/*
 * Turns the required-field rules of a layout into pairs of readable texts: a condition text, whose
 * groups are joined by ';' and whose conditions within a group are joined by ",并且", and a
 * required-fields text joined by ','. The generic describeRules checks each index against the
 * bounds it is given and names fields through the describer. The per-layout overloads supply those
 * bounds and a describer over the layout's fields, and the Utils functions only forward to them.
 */
#include "model/ruletext.h"

#include "model/utils.h"

namespace RuleText
{
QList<QStringList> describeRules(const QList<fieldcheckitem> &rules, int conditionBound, int requiredBound,
                                 const FieldDescriber &describe)
{
    const QString allRecords = QStringLiteral("本文件中所有记录");
    const QString andJoiner = QStringLiteral(",并且");
    QList<QStringList> pairs;
    for (const fieldcheckitem &rule : rules) {
        const QList<QList<CheckCondition>> &groups = rule.getCheckConditionsListOverList();
        QString conditionText;
        // Holds the validity of the final group only. An earlier invalid group is just dropped
        // from the text, while an invalid final group drops the whole rule at the check after the
        // loop. A rule with no groups keeps it true and gets an empty condition text.
        bool lastGroupValid = true;
        for (const QList<CheckCondition> &group : groups) {
            QString groupText;
            bool valid = true;
            // A group made of one condition on allRecordsFieldIndex reads as every record of the
            // file, and its index is not checked against conditionBound.
            if (group.size() == 1 && group.first().fieldIndex == fieldcheckitem::allRecordsFieldIndex) {
                groupText = allRecords;
            } else {
                for (int i = 0; i < group.size(); ++i) {
                    const CheckCondition &condition = group.at(i);
                    if (condition.fieldIndex < 0 || condition.fieldIndex >= conditionBound) {
                        valid = false;
                        groupText.clear();
                        break;
                    }
                    if (i > 0)
                        groupText.append(andJoiner);
                    // For example, field 3 described as "代码" with the value "A" appends "代码=A".
                    groupText.append(describe(condition.fieldIndex) + QLatin1Char('=') + condition.value);
                }
            }
            lastGroupValid = valid;
            if (!valid)
                continue;
            if (conditionText.isEmpty())
                conditionText = groupText;
            else
                conditionText.append(QLatin1Char(';') + groupText);
        }
        // The groups test keeps rules without any condition: their pair has an empty condition
        // text.
        if (!groups.isEmpty() && !lastGroupValid)
            continue;

        QString requiredText;
        bool outOfBounds = false;
        const QList<int> required = rule.getRequiredFields();
        for (int i = 0; i < required.size(); ++i) {
            const int field = required.at(i);
            // Any one required field outside the bounds drops the whole rule, so the ',' placed by
            // index never lands in a shown text after a skipped field.
            if (field < 0 || field >= requiredBound) {
                outOfBounds = true;
                continue;
            }
            if (i > 0)
                requiredText.append(QLatin1Char(','));
            requiredText.append(describe(field));
        }
        if (outOfBounds)
            continue;
        pairs.append(QStringList{conditionText, requiredText});
    }
    return pairs;
}

namespace
{
template <typename FieldList>
FieldDescriber describerOf(const FieldList &fields)
{
    // The bounds come from the layout's counts, which a broken INI file may set
    // beyond the fields it really defines: such a field has no description.
    return [fields](int index) {
        return index >= 0 && index < fields.size() ? fields.at(index).getFieldDescribe() : QString();
    };
}
} // namespace

QList<QStringList> describeRules(const OFDFileDefinition &layout)
{
    return describeRules(layout.getFieldcheckList(), layout.getFieldCount(), layout.getFieldCount(),
                         describerOf(layout.getFieldList()));
}

QList<QStringList> describeRules(const CsvFileDefinition &layout)
{
    return describeRules(layout.getFieldcheckList(), layout.getFieldCount(), layout.getFieldCount(),
                         describerOf(layout.getFieldList()));
}

QList<QStringList> describeRules(const FIXEDFileDefinition &layout)
{
    const auto fields = layout.getFieldList();
    // Conditions are bounded by the fields the layout defines, but required fields are bounded by
    // its maximum count.
    return describeRules(layout.getFieldcheckList(), fields.size(), layout.getFieldCountMax(), describerOf(fields));
}
} // namespace RuleText

QList<QStringList> Utils::parseCheckItemListtoChineseList(OFDFileDefinition &layout)
{
    return RuleText::describeRules(layout);
}

QList<QStringList> Utils::parseCheckItemListtoChineseList(CsvFileDefinition &layout)
{
    return RuleText::describeRules(layout);
}

QList<QStringList> Utils::parseCheckItemListtoChineseList(FIXEDFileDefinition &layout)
{
    return RuleText::describeRules(layout);
}
