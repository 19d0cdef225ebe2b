#include "model/csvfiledefinition.h"

#include <QTextCodec>

QString CsvFileDefinition::getFileName() const
{
    return fileName;
}

void CsvFileDefinition::setFileName(const QString &value)
{
    fileName = value;
}

QString CsvFileDefinition::getFileNameWithCount() const
{
    return fileNameWithCount;
}

void CsvFileDefinition::setFileNameWithCount(const QString &value)
{
    fileNameWithCount = value;
}

const QString &CsvFileDefinition::getConfigSegment() const
{
    return configSegment;
}

void CsvFileDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

QString CsvFileDefinition::getFileDescribe() const
{
    return fileDescribe;
}

void CsvFileDefinition::setFileDescribe(const QString &value)
{
    fileDescribe = value;
}

bool CsvFileDefinition::getUseAble() const
{
    return useAble;
}

void CsvFileDefinition::setUseAble(bool value)
{
    useAble = value;
}

QString CsvFileDefinition::getMessage() const
{
    return message;
}

void CsvFileDefinition::setMessage(const QString &value)
{
    message = value;
}

QString CsvFileDefinition::getSplit() const
{
    return split;
}

void CsvFileDefinition::setSplit(const QString &value)
{
    split = value;
}

QString CsvFileDefinition::getEndwithflag() const
{
    return endwithflag;
}

void CsvFileDefinition::setEndwithflag(const QString &value)
{
    endwithflag = value;
}

int CsvFileDefinition::getTitlerowindex() const
{
    return titlerowindex;
}

void CsvFileDefinition::setTitlerowindex(int value)
{
    titlerowindex = value;
}

int CsvFileDefinition::getDatabeginrowindex() const
{
    return databeginrowindex;
}

void CsvFileDefinition::setDatabeginrowindex(int value)
{
    databeginrowindex = value;
}

int CsvFileDefinition::getEndIgnoreRow() const
{
    return endIgnoreRow;
}

void CsvFileDefinition::setEndIgnoreRow(int value)
{
    endIgnoreRow = value;
}

bool CsvFileDefinition::getAutoecoding() const
{
    return autoecoding;
}

void CsvFileDefinition::setAutoecoding(bool value)
{
    autoecoding = value;
}

int CsvFileDefinition::getFieldCount() const
{
    return fieldCount;
}

void CsvFileDefinition::setFieldCount(int value)
{
    fieldCount = value;
}

QString CsvFileDefinition::getFileIni() const
{
    return fileIni;
}

void CsvFileDefinition::setFileIni(const QString &value)
{
    fileIni = value;
}

bool CsvFileDefinition::getClearQuotes() const
{
    return clearQuotes;
}

void CsvFileDefinition::setClearQuotes(bool value)
{
    clearQuotes = value;
}

bool CsvFileDefinition::getTrim() const
{
    return trim;
}

void CsvFileDefinition::setTrim(bool value)
{
    trim = value;
}

QList<CsvFieldDefinition> CsvFileDefinition::getFieldList() const
{
    return fieldList;
}

void CsvFileDefinition::setFieldList(const QList<CsvFieldDefinition> &value)
{
    fieldList = value;
}

int CsvFileDefinition::getVersioncheckrow() const
{
    return versioncheckrow;
}

void CsvFileDefinition::setVersioncheckrow(int value)
{
    versioncheckrow = value;
}

int CsvFileDefinition::getVersioncheckmode() const
{
    return versioncheckmode;
}

void CsvFileDefinition::setVersioncheckmode(int value)
{
    versioncheckmode = value;
}

const QString &CsvFileDefinition::getVersion() const
{
    return version;
}

void CsvFileDefinition::setVersion(const QString &value)
{
    version = value;
}

const QString &CsvFileDefinition::getFirstrowcheck() const
{
    return firstrowcheck;
}

void CsvFileDefinition::setFirstrowcheck(const QString &value)
{
    firstrowcheck = value;
}

const QString &CsvFileDefinition::getLastrowcheck() const
{
    return lastrowcheck;
}

void CsvFileDefinition::setLastrowcheck(const QString &value)
{
    lastrowcheck = value;
}

bool CsvFileDefinition::getFfAuto() const
{
    return ffAuto;
}

void CsvFileDefinition::setFfAuto(bool value)
{
    ffAuto = value;
}

const QList<unsigned int> &CsvFileDefinition::getPrimaryKeyFieldList() const
{
    return primaryKeyFieldList;
}

void CsvFileDefinition::setPrimaryKeyFieldList(const QList<unsigned int> &value)
{
    primaryKeyFieldList = value;
}

QList<fieldcheckitem> CsvFileDefinition::getFieldcheckList() const
{
    return fieldcheckList;
}

void CsvFileDefinition::setFieldcheckItemList(const QList<fieldcheckitem> &value)
{
    fieldcheckList = value;
}

void CsvFileDefinition::addFieldcheckItem(const fieldcheckitem &item)
{
    fieldcheckList.append(item);
}

QString CsvFileDefinition::getEcoding() const
{
    return ecoding;
}

void CsvFileDefinition::setEcoding(const QString &value)
{
    ecoding = value;
    codec = value.isEmpty() ? nullptr : QTextCodec::codecForName(value.toLocal8Bit());
}

QTextCodec *CsvFileDefinition::getCodec() const
{
    return codec;
}
