/*
 * Stores and returns, unchanged, the settings of one delimiter layout: the file name pattern, the
 * split and end-with strings, the title and data row numbers, the encoding, quoting and trimming
 * flags, the field count and the column list. No setter checks its value, and none keeps the field
 * count and the column list in step.
 */
#include "model/csvfiledefinition.h"

QString CsvFileDefinition::getFileNameWithCount() const
{
    return fileNameWithCount;
}

void CsvFileDefinition::setFileNameWithCount(const QString &value)
{
    fileNameWithCount = value;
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

// Returns a copy of the list (Qt lists share their data until one side changes), so editing it
// leaves the layout as it was; hand it back through setFieldList.
QList<CsvFieldDefinition> CsvFileDefinition::getFieldList() const
{
    return fieldList;
}

void CsvFileDefinition::setFieldList(const QList<CsvFieldDefinition> &value)
{
    fieldList = value;
}

bool CsvFileDefinition::getFfAuto() const
{
    return ffAuto;
}

void CsvFileDefinition::setFfAuto(bool value)
{
    ffAuto = value;
}

