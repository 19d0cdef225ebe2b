/*
 * Out-of-line setters and string getters for a positioned field. The getters called for every
 * field of every decoded row (type, offset, length, decimals) are inline in the class.
 */
#include "model/positionedfielddefinition.h"

void PositionedFieldDefinition::setFieldType(const QString &value)
{
    fieldType = value;
}

void PositionedFieldDefinition::setRowBeginIndex(int value)
{
    rowBeginIndex = value;
}

void PositionedFieldDefinition::setLength(int value)
{
    length = value;
}

void PositionedFieldDefinition::setDecLength(int value)
{
    decLength = value;
}

// Returns the QString by value, an implicitly shared copy, unlike getFieldType, which returns a
// reference.
QString PositionedFieldDefinition::getFieldName() const
{
    return fieldName;
}

void PositionedFieldDefinition::setFieldName(const QString &value)
{
    fieldName = value;
}

QString PositionedFieldDefinition::getFieldDescribe() const
{
    return fieldDescribe;
}

void PositionedFieldDefinition::setFieldDescribe(const QString &value)
{
    fieldDescribe = value;
}
