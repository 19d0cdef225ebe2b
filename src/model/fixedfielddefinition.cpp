/*
 * Stores one FIXED field's settings: its type, row begin index, length, decimal length, name and
 * description. Each getter returns the value last set, and each setter stores its argument as
 * given. No setter checks a value against another.
 */
#include "model/fixedfielddefinition.h"

QString FixedFieldDefinition::getFieldType() const
{
    return fieldType;
}

void FixedFieldDefinition::setFieldType(const QString &value)
{
    fieldType = value;
}

int FixedFieldDefinition::getRowBeginIndex() const
{
    return rowBeginIndex;
}

void FixedFieldDefinition::setRowBeginIndex(int value)
{
    rowBeginIndex = value;
}

int FixedFieldDefinition::getLength() const
{
    return length;
}

void FixedFieldDefinition::setLength(int value)
{
    // Nothing is checked here, so a zero or negative length is kept as given.
    length = value;
}

int FixedFieldDefinition::getDecLength() const
{
    return decLength;
}

void FixedFieldDefinition::setDecLength(int value)
{
    decLength = value;
}

QString FixedFieldDefinition::getFieldName() const
{
    return fieldName;
}

void FixedFieldDefinition::setFieldName(const QString &value)
{
    fieldName = value;
}

QString FixedFieldDefinition::getFieldDescribe() const
{
    return fieldDescribe;
}

void FixedFieldDefinition::setFieldDescribe(const QString &value)
{
    fieldDescribe = value;
}
