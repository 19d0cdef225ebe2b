/*
 * Declares a fixed-width layout as a value type on top of LineLayoutDefinition. Each setting has a
 * by-value getter and an unchecked setter. The layout's fields are a list of FixedFieldDefinition
 * entries, so copying a definition copies every field with it.
 */
#ifndef FIXEDFILEDEFINITION_H
#define FIXEDFILEDEFINITION_H

#include <QHash>
#include <QList>
#include <QString>
#include "model/fixedfielddefinition.h"
#include "model/linelayoutdefinition.h"

// One fixed-width layout: one group of a "FIXED_*.ini" file.
class FIXEDFileDefinition : public LineLayoutDefinition
{
public:
    QList<int> getFieldCountList() const;
    void setFieldCountList(const QList<int> &value);
    int getFieldCountMax() const;
    void setFieldCountMax(int value);
    QHash<int, int> getRowLengthHash() const;
    void setRowLengthHash(const QHash<int, int> &value);
    int getDataRowBeginIndex() const;
    void setDataRowBeginIndex(int value);
    QList<FixedFieldDefinition> getFieldList() const;
    void setFieldList(const QList<FixedFieldDefinition> &value);
    QString getFileNameWithVersion() const;
    void setFileNameWithVersion(const QString &value);
    int getFieldlengthtype() const;
    void setFieldlengthtype(int value);
    int getFieldcountcheckrow() const;
    void setFieldcountcheckrow(int value);
    int getFielddetailcheckbeginrow() const;
    void setFielddetailcheckbeginrow(int value);
    int getRowcountcheckrow() const;
    void setRowcountcheckrow(int value);

private:
    QList<int> fieldCountList;
    // Zero until set. Nothing in this class derives it from fieldCountList.
    int fieldCountMax = 0;
    QHash<int, int> rowLengthHash;
    // The one integer setting that defaults above zero: a definition never set reports 1 here and
    // 0 in the settings below.
    int dataRowBeginIndex = 1;
    QList<FixedFieldDefinition> fieldList;
    QString fileNameWithVersion;
    int fieldlengthtype = 0;
    int fieldcountcheckrow = 0;
    int fielddetailcheckbeginrow = 0;
    int rowcountcheckrow = 0;
};

#endif // FIXEDFILEDEFINITION_H
