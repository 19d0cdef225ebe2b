#include "model/positionedfielddefinition.h"

QString PositionedFieldDefinition::getFieldType() const
{
    return fieldType;
}

void PositionedFieldDefinition::setFieldType(const QString &value)
{
    fieldType = value;
}

int PositionedFieldDefinition::getRowBeginIndex() const
{
    return rowBeginIndex;
}

void PositionedFieldDefinition::setRowBeginIndex(int value)
{
    rowBeginIndex = value;
}

int PositionedFieldDefinition::getLength() const
{
    return length;
}

void PositionedFieldDefinition::setLength(int value)
{
    length = value;
}

int PositionedFieldDefinition::getDecLength() const
{
    return decLength;
}

void PositionedFieldDefinition::setDecLength(int value)
{
    decLength = value;
}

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
