#include "model/linelayoutdefinition.h"

#include <QTextCodec>

QString LineLayoutDefinition::getFileName() const
{
    return fileName;
}

void LineLayoutDefinition::setFileName(const QString &value)
{
    fileName = value;
}

const QString &LineLayoutDefinition::getConfigSegment() const
{
    return configSegment;
}

void LineLayoutDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

QString LineLayoutDefinition::getFileDescribe() const
{
    return fileDescribe;
}

void LineLayoutDefinition::setFileDescribe(const QString &value)
{
    fileDescribe = value;
}

bool LineLayoutDefinition::getUseAble() const
{
    return useAble;
}

void LineLayoutDefinition::setUseAble(bool value)
{
    useAble = value;
}

QString LineLayoutDefinition::getMessage() const
{
    return message;
}

void LineLayoutDefinition::setMessage(const QString &value)
{
    message = value;
}

int LineLayoutDefinition::getEndIgnoreRow() const
{
    return endIgnoreRow;
}

void LineLayoutDefinition::setEndIgnoreRow(int value)
{
    endIgnoreRow = value;
}

QString LineLayoutDefinition::getFileIni() const
{
    return fileIni;
}

void LineLayoutDefinition::setFileIni(const QString &value)
{
    fileIni = value;
}

int LineLayoutDefinition::getVersioncheckrow() const
{
    return versioncheckrow;
}

void LineLayoutDefinition::setVersioncheckrow(int value)
{
    versioncheckrow = value;
}

int LineLayoutDefinition::getVersioncheckmode() const
{
    return versioncheckmode;
}

void LineLayoutDefinition::setVersioncheckmode(int value)
{
    versioncheckmode = value;
}

const QString &LineLayoutDefinition::getVersion() const
{
    return version;
}

void LineLayoutDefinition::setVersion(const QString &value)
{
    version = value;
}

const QString &LineLayoutDefinition::getFirstrowcheck() const
{
    return firstrowcheck;
}

void LineLayoutDefinition::setFirstrowcheck(const QString &value)
{
    firstrowcheck = value;
}

const QString &LineLayoutDefinition::getLastrowcheck() const
{
    return lastrowcheck;
}

void LineLayoutDefinition::setLastrowcheck(const QString &value)
{
    lastrowcheck = value;
}

const QList<unsigned int> &LineLayoutDefinition::getPrimaryKeyFieldList() const
{
    return primaryKeyFieldList;
}

void LineLayoutDefinition::setPrimaryKeyFieldList(const QList<unsigned int> &value)
{
    primaryKeyFieldList = value;
}

QList<fieldcheckitem> LineLayoutDefinition::getFieldcheckList() const
{
    return fieldcheckList;
}

void LineLayoutDefinition::setFieldcheckItemList(const QList<fieldcheckitem> &value)
{
    fieldcheckList = value;
}

void LineLayoutDefinition::addFieldcheckItem(const fieldcheckitem &item)
{
    fieldcheckList.append(item);
}

QString LineLayoutDefinition::getEcoding() const
{
    return ecoding;
}

void LineLayoutDefinition::setEcoding(const QString &value)
{
    ecoding = value;
    codec = value.isEmpty() ? nullptr : QTextCodec::codecForName(value.toLocal8Bit());
}

QTextCodec *LineLayoutDefinition::getCodec() const
{
    return codec;
}
