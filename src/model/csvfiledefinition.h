/*
 * Declares one delimiter layout: the line-layout state it inherits, plus its own split settings
 * and columns, with an accessor pair for each.
 */
#ifndef CSVFILEDEFINITION_H
#define CSVFILEDEFINITION_H

#include <QList>
#include <QString>
#include "model/csvfielddefinition.h"
#include "model/linelayoutdefinition.h"

// One delimiter layout: one group of a "CSV_*.ini" file, or a layout built
// from the file itself by the automatic delimiter engine.
class CsvFileDefinition : public LineLayoutDefinition
{
public:
    QString getFileNameWithCount() const;
    void setFileNameWithCount(const QString &value);
    QString getSplit() const;
    void setSplit(const QString &value);
    QString getEndwithflag() const;
    void setEndwithflag(const QString &value);
    int getTitlerowindex() const;
    void setTitlerowindex(int value);
    int getDatabeginrowindex() const;
    void setDatabeginrowindex(int value);
    bool getAutoecoding() const;
    void setAutoecoding(bool value);
    int getFieldCount() const;
    void setFieldCount(int value);
    bool getClearQuotes() const;
    void setClearQuotes(bool value);
    bool getTrim() const;
    void setTrim(bool value);
    QList<CsvFieldDefinition> getFieldList() const;
    void setFieldList(const QList<CsvFieldDefinition> &value);
    bool getFfAuto() const;
    void setFfAuto(bool value);

private:
    QString fileNameWithCount;
    QString split;
    QString endwithflag;
    // Row numbers of the title and of the first data row; by default the title is row 0 and data
    // begins at row 1.
    int titlerowindex = 0;
    int databeginrowindex = 1;
    bool autoecoding = false;
    // Held apart from fieldList, and the class does not keep the two equal.
    int fieldCount = 0;
    bool clearQuotes = false;
    bool trim = false;
    // Columns in the order they were set.
    QList<CsvFieldDefinition> fieldList;
    bool ffAuto = false;
};

#endif // CSVFILEDEFINITION_H
