/*
 * Holds one fixed-width layout's settings as plain get and set pairs over the fields declared in
 * the header. Reading a setting never changes another. The field list, the per-row counts and the
 * row-length hash come back as copies. Changing a returned container leaves the definition
 * unchanged until it is passed back through its setter.
 */
#include "model/fixedfiledefinition.h"

QList<int> FIXEDFileDefinition::getFieldCountList() const
{
    // Qt containers are returned by value and implicitly shared, so the returned list is a cheap
    // copy of the stored one.
    return fieldCountList;
}

void FIXEDFileDefinition::setFieldCountList(const QList<int> &value)
{
    // Replaces the whole list. fieldCountMax is not recomputed from it, so the caller keeps the
    // two consistent.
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

QList<FixedFieldDefinition> FIXEDFileDefinition::getFieldList() const
{
    return fieldList;
}

void FIXEDFileDefinition::setFieldList(const QList<FixedFieldDefinition> &value)
{
    // The whole field list is swapped for `value`, keeping its order. No field is merged into, or
    // checked against, the one it replaces.
    fieldList = value;
}

QString FIXEDFileDefinition::getFileNameWithVersion() const
{
    return fileNameWithVersion;
}

void FIXEDFileDefinition::setFileNameWithVersion(const QString &value)
{
    fileNameWithVersion = value;
}

int FIXEDFileDefinition::getFieldlengthtype() const
{
    return fieldlengthtype;
}

void FIXEDFileDefinition::setFieldlengthtype(int value)
{
    fieldlengthtype = value;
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

