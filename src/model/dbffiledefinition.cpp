/*
 * Stores and returns, unchanged, the layout of the open DBF table: its fields, INI name,
 * description, type, field count and encoding. Every getter returns a copy.
 */
#include "model/dbffiledefinition.h"

QList<DbfFieldDefinition> DbfFileDefinition::getFieldList() const
{
    return fieldList;
}

void DbfFileDefinition::setFieldList(const QList<DbfFieldDefinition> &value)
{
    fieldList = value;
}

QString DbfFileDefinition::getFileIni() const
{
    return fileIni;
}

void DbfFileDefinition::setFileIni(const QString &value)
{
    fileIni = value;
}

QString DbfFileDefinition::getFileDescribe() const
{
    return fileDescribe;
}

void DbfFileDefinition::setFileDescribe(const QString &value)
{
    fileDescribe = value;
}

QString DbfFileDefinition::getFileType() const
{
    return fileType;
}

void DbfFileDefinition::setFileType(const QString &value)
{
    fileType = value;
}

int DbfFileDefinition::getFieldCount() const
{
    return fieldCount;
}

// Not derived from the field list: setFieldList leaves it as it was, so callers must keep the two
// in step.
void DbfFileDefinition::setFieldCount(int value)
{
    fieldCount = value;
}

QString DbfFileDefinition::getEcoding() const
{
    return ecoding;
}

void DbfFileDefinition::setEcoding(const QString &value)
{
    ecoding = value;
}
