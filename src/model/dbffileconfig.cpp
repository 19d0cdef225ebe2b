/*
 * Stores what one DBF configuration file names (its INI name, its supported file patterns and its
 * field descriptions) and returns the lists as copies.
 */
#include "model/dbffileconfig.h"

void DbfFileConfig::setFileIniName(const QString &value)
{
    fileIniName = value;
}

QList<FileNameAndDescribe> DbfFileConfig::getSupportFileList() const
{
    return supportFileList;
}

void DbfFileConfig::setSupportFileList(const QList<FileNameAndDescribe> &value)
{
    supportFileList = value;
}

QMap<QString, QString> DbfFileConfig::getFieldDescribe() const
{
    return fieldDescribe;
}

void DbfFileConfig::setFieldDescribe(const QMap<QString, QString> &value)
{
    fieldDescribe = value;
}
