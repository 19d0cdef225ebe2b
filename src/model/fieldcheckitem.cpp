/*
 * Plain accessors for one required-field rule. The condition groups are returned by reference,
 * valid only while the item lives unchanged, and the required fields by value.
 */
#include "model/fieldcheckitem.h"

const QList<QList<CheckCondition>> &fieldcheckitem::getCheckConditionsListOverList() const
{
    return conditionGroups;
}

void fieldcheckitem::setCheckConditions(const QList<QList<CheckCondition>> &value)
{
    conditionGroups = value;
}

void fieldcheckitem::addCheckConditions(const QList<CheckCondition> &group)
{
    conditionGroups.append(group);
}

QList<int> fieldcheckitem::getRequiredFields() const
{
    return requiredFields;
}

void fieldcheckitem::setRequiredFields(const QList<int> &value)
{
    requiredFields = value;
}
