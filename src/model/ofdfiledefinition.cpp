/*
 * Accessors for one OFD file kind: its INI group, the lists it applies to, field count,
 * dictionary, row length, row-count length, description and field list. Every setter stores its
 * value without checking it.
 */
#include "model/ofdfiledefinition.h"

QString OFDFileDefinition::getConfigSegment() const
{
    return configSegment;
}

void OFDFileDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

// Returns a const reference, which stays valid until setUseForTA replaces the list.
const QStringList &OFDFileDefinition::getUseForTA() const
{
    return useForTA;
}

void OFDFileDefinition::setUseForTA(const QStringList &value)
{
    useForTA = value;
}

const QString &OFDFileDefinition::getUseForVersionAndType() const
{
    return useForVersionAndType;
}

void OFDFileDefinition::setUseForVersionAndType(const QString &value)
{
    useForVersionAndType = value;
}

// fieldCount is stored apart from fieldList, and setFieldList does not update it, so the two can
// disagree.
int OFDFileDefinition::getFieldCount() const
{
    return fieldCount;
}

void OFDFileDefinition::setFieldCount(int value)
{
    fieldCount = value;
}

QString OFDFileDefinition::getDictionary() const
{
    return dictionary;
}

void OFDFileDefinition::setDictionary(const QString &value)
{
    dictionary = value;
}

int OFDFileDefinition::getRowLength() const
{
    return rowLength;
}

void OFDFileDefinition::setRowLength(int value)
{
    rowLength = value;
}

int OFDFileDefinition::getRowCountLength() const
{
    return rowCountLength;
}

void OFDFileDefinition::setRowCountLength(int value)
{
    rowCountLength = value;
}

QString OFDFileDefinition::getDescribe() const
{
    return describe;
}

void OFDFileDefinition::setDescribe(const QString &value)
{
    describe = value;
}

// Returns the list by value. QList is implicitly shared, so this costs a reference count, not a
// copy of every field, until one side changes.
QList<OFDFieldDefinition> OFDFileDefinition::getFieldList() const
{
    return fieldList;
}

void OFDFileDefinition::setFieldList(const QList<OFDFieldDefinition> &value)
{
    fieldList = value;
}

