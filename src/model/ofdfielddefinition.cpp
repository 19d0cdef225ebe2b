/*
 * Out-of-line accessors for an OFD field's type, start offset, length, decimals, name and
 * description. Each copies a value in or out and does no checking.
 */
#include "model/ofdfielddefinition.h"

QString OFDFieldDefinition::getFieldType() const
{
    return fieldType;
}

void OFDFieldDefinition::setFieldType(const QString &value)
{
    fieldType = value;
}

// The offset is stored as given. Nothing here ties it to the record length, so negative or
// overlapping values pass through unchanged.
int OFDFieldDefinition::getRowBeginIndex() const
{
    return rowBeginIndex;
}

void OFDFieldDefinition::setRowBeginIndex(int value)
{
    rowBeginIndex = value;
}

int OFDFieldDefinition::getLength() const
{
    return length;
}

void OFDFieldDefinition::setLength(int value)
{
    length = value;
}

int OFDFieldDefinition::getDecLength() const
{
    return decLength;
}

void OFDFieldDefinition::setDecLength(int value)
{
    decLength = value;
}

QString OFDFieldDefinition::getFieldName() const
{
    return fieldName;
}

void OFDFieldDefinition::setFieldName(const QString &value)
{
    fieldName = value;
}

QString OFDFieldDefinition::getFieldDescribe() const
{
    return fieldDescribe;
}

void OFDFieldDefinition::setFieldDescribe(const QString &value)
{
    fieldDescribe = value;
}
