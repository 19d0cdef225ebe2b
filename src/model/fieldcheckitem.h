#ifndef FIELDCHECKITEM_H
#define FIELDCHECKITEM_H

#include <QList>
#include <QString>

// One condition of a required-field rule: the field must hold exactly this value.
// The field index 999999 (never a field) marks the condition that holds for every record.
struct CheckCondition
{
    int fieldIndex = 0;
    QString value;
};

// One required-field rule: when at least one condition group holds (a group holds
// when all of its conditions hold), the required fields must not be empty.
class fieldcheckitem
{
public:
    static constexpr int allRecordsFieldIndex = 999999;

    const QList<QList<CheckCondition>> &getCheckConditionsListOverList() const;
    void setCheckConditions(const QList<QList<CheckCondition>> &value);
    void addCheckConditions(const QList<CheckCondition> &group);
    QList<int> getRequiredFields() const;
    void setRequiredFields(const QList<int> &value);

private:
    QList<QList<CheckCondition>> conditionGroups;
    QList<int> requiredFields;
};

#endif // FIELDCHECKITEM_H
