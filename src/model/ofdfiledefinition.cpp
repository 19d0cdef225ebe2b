#include "model/ofdfiledefinition.h"

bool OFDFileDefinition::getUseAble() const
{
    return useAble;
}

void OFDFileDefinition::setUseAble(bool value)
{
    useAble = value;
}

QString OFDFileDefinition::getConfigSegment() const
{
    return configSegment;
}

void OFDFileDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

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

QString OFDFileDefinition::getMessage() const
{
    return message;
}

void OFDFileDefinition::setMessage(const QString &value)
{
    message = value;
}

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

QList<OFDFieldDefinition> OFDFileDefinition::getFieldList() const
{
    return fieldList;
}

void OFDFileDefinition::setFieldList(const QList<OFDFieldDefinition> &value)
{
    fieldList = value;
}

const QList<unsigned int> &OFDFileDefinition::getPrimaryKeyFieldList() const
{
    return primaryKeyFieldList;
}

void OFDFileDefinition::setPrimaryKeyFieldList(const QList<unsigned int> &value)
{
    primaryKeyFieldList = value;
}

QList<fieldcheckitem> OFDFileDefinition::getFieldcheckList() const
{
    return fieldcheckList;
}

void OFDFileDefinition::setFieldcheckItemList(const QList<fieldcheckitem> &value)
{
    fieldcheckList = value;
}

void OFDFileDefinition::addFieldcheckItem(const fieldcheckitem &item)
{
    fieldcheckList.append(item);
}
