/*
 * Stores and returns, unchanged, one DBF field's type, length, decimal length, names and
 * description; no setter checks its value.
 */
#include "model/dbffielddefinition.h"

int DbfFieldDefinition::getFieldType() const
{
    return fieldType;
}

void DbfFieldDefinition::setFieldType(int value)
{
    fieldType = value;
}

int DbfFieldDefinition::getLength() const
{
    return length;
}

void DbfFieldDefinition::setLength(int value)
{
    length = value;
}

int DbfFieldDefinition::getDecLength() const
{
    return decLength;
}

void DbfFieldDefinition::setDecLength(int value)
{
    decLength = value;
}

QString DbfFieldDefinition::getFieldName() const
{
    return fieldName;
}

void DbfFieldDefinition::setFieldName(const QString &value)
{
    fieldName = value;
}

// Kept apart from fieldName, which is what getFieldName returns; this class offers no getter for
// it.
void DbfFieldDefinition::setFieldOriginName(const QString &value)
{
    fieldOriginName = value;
}

QString DbfFieldDefinition::getFieldDescribe() const
{
    return fieldDescribe;
}

void DbfFieldDefinition::setFieldDescribe(const QString &value)
{
    fieldDescribe = value;
}
