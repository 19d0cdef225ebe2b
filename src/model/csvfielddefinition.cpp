/*
 * Stores and returns, unchanged, one delimiter column's description, name, number flag and decimal
 * point shift.
 */
#include "model/csvfielddefinition.h"

QString CsvFieldDefinition::getFieldDescribe() const
{
    return fieldDescribe;
}

void CsvFieldDefinition::setFieldDescribe(const QString &value)
{
    fieldDescribe = value;
}

// Unlike the other getters, this returns a reference, which lives only as long as this column.
const QString &CsvFieldDefinition::getFieldName() const
{
    return fieldName;
}

void CsvFieldDefinition::setFieldName(const QString &value)
{
    fieldName = value;
}

int CsvFieldDefinition::getIsNumber() const
{
    return isNumber;
}

void CsvFieldDefinition::setIsNumber(int value)
{
    isNumber = value;
}

int CsvFieldDefinition::getDecimalPointShift() const
{
    return decimalPointShift;
}

void CsvFieldDefinition::setDecimalPointShift(int value)
{
    decimalPointShift = value;
}
