#include "model/fixedfiledefinition.h"

#include <QTextCodec>

bool FIXEDFileDefinition::getUseAble() const
{
    return useAble;
}

void FIXEDFileDefinition::setUseAble(bool value)
{
    useAble = value;
}

QString FIXEDFileDefinition::getMessage() const
{
    return message;
}

void FIXEDFileDefinition::setMessage(const QString &value)
{
    message = value;
}

QList<int> FIXEDFileDefinition::getFieldCountList() const
{
    return fieldCountList;
}

void FIXEDFileDefinition::setFieldCountList(const QList<int> &value)
{
    fieldCountList = value;
}

int FIXEDFileDefinition::getFieldCountMax() const
{
    return fieldCountMax;
}

void FIXEDFileDefinition::setFieldCountMax(int value)
{
    fieldCountMax = value;
}

QHash<int, int> FIXEDFileDefinition::getRowLengthHash() const
{
    return rowLengthHash;
}

void FIXEDFileDefinition::setRowLengthHash(const QHash<int, int> &value)
{
    rowLengthHash = value;
}

int FIXEDFileDefinition::getDataRowBeginIndex() const
{
    return dataRowBeginIndex;
}

void FIXEDFileDefinition::setDataRowBeginIndex(int value)
{
    dataRowBeginIndex = value;
}

int FIXEDFileDefinition::getEndIgnoreRow() const
{
    return endIgnoreRow;
}

void FIXEDFileDefinition::setEndIgnoreRow(int value)
{
    endIgnoreRow = value;
}

QList<FixedFieldDefinition> FIXEDFileDefinition::getFieldList() const
{
    return fieldList;
}

void FIXEDFileDefinition::setFieldList(const QList<FixedFieldDefinition> &value)
{
    fieldList = value;
}

const QList<unsigned int> &FIXEDFileDefinition::getPrimaryKeyFieldList() const
{
    return primaryKeyFieldList;
}

void FIXEDFileDefinition::setPrimaryKeyFieldList(const QList<unsigned int> &value)
{
    primaryKeyFieldList = value;
}

QString FIXEDFileDefinition::getFileIni() const
{
    return fileIni;
}

void FIXEDFileDefinition::setFileIni(const QString &value)
{
    fileIni = value;
}

QString FIXEDFileDefinition::getFileName() const
{
    return fileName;
}

void FIXEDFileDefinition::setFileName(const QString &value)
{
    fileName = value;
}

QString FIXEDFileDefinition::getFileNameWithVersion() const
{
    return fileNameWithVersion;
}

void FIXEDFileDefinition::setFileNameWithVersion(const QString &value)
{
    fileNameWithVersion = value;
}

const QString &FIXEDFileDefinition::getConfigSegment() const
{
    return configSegment;
}

void FIXEDFileDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

QString FIXEDFileDefinition::getFileDescribe() const
{
    return fileDescribe;
}

void FIXEDFileDefinition::setFileDescribe(const QString &value)
{
    fileDescribe = value;
}

int FIXEDFileDefinition::getFieldlengthtype() const
{
    return fieldlengthtype;
}

void FIXEDFileDefinition::setFieldlengthtype(int value)
{
    fieldlengthtype = value;
}

const QString &FIXEDFileDefinition::getFirstrowcheck() const
{
    return firstrowcheck;
}

void FIXEDFileDefinition::setFirstrowcheck(const QString &value)
{
    firstrowcheck = value;
}

const QString &FIXEDFileDefinition::getLastrowcheck() const
{
    return lastrowcheck;
}

void FIXEDFileDefinition::setLastrowcheck(const QString &value)
{
    lastrowcheck = value;
}

int FIXEDFileDefinition::getVersioncheckrow() const
{
    return versioncheckrow;
}

void FIXEDFileDefinition::setVersioncheckrow(int value)
{
    versioncheckrow = value;
}

int FIXEDFileDefinition::getVersioncheckmode() const
{
    return versioncheckmode;
}

void FIXEDFileDefinition::setVersioncheckmode(int value)
{
    versioncheckmode = value;
}

const QString &FIXEDFileDefinition::getVersion() const
{
    return version;
}

void FIXEDFileDefinition::setVersion(const QString &value)
{
    version = value;
}

int FIXEDFileDefinition::getFieldcountcheckrow() const
{
    return fieldcountcheckrow;
}

void FIXEDFileDefinition::setFieldcountcheckrow(int value)
{
    fieldcountcheckrow = value;
}

int FIXEDFileDefinition::getFielddetailcheckbeginrow() const
{
    return fielddetailcheckbeginrow;
}

void FIXEDFileDefinition::setFielddetailcheckbeginrow(int value)
{
    fielddetailcheckbeginrow = value;
}

int FIXEDFileDefinition::getRowcountcheckrow() const
{
    return rowcountcheckrow;
}

void FIXEDFileDefinition::setRowcountcheckrow(int value)
{
    rowcountcheckrow = value;
}

QList<fieldcheckitem> FIXEDFileDefinition::getFieldcheckList() const
{
    return fieldcheckList;
}

void FIXEDFileDefinition::setFieldcheckItemList(const QList<fieldcheckitem> &value)
{
    fieldcheckList = value;
}

void FIXEDFileDefinition::addFieldcheckItem(const fieldcheckitem &item)
{
    fieldcheckList.append(item);
}

QString FIXEDFileDefinition::getEcoding() const
{
    return ecoding;
}

void FIXEDFileDefinition::setEcoding(const QString &value)
{
    ecoding = value;
    codec = value.isEmpty() ? nullptr : QTextCodec::codecForName(value.toLocal8Bit());
}

QTextCodec *FIXEDFileDefinition::getCodec() const
{
    return codec;
}
