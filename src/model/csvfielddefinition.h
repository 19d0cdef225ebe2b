/*
 * Declares the fields of one delimiter column with their accessors; nothing is checked when a
 * value is set.
 */
#ifndef CSVFIELDDEFINITION_H
#define CSVFIELDDEFINITION_H

#include <QString>

// One column of a delimiter layout.
class CsvFieldDefinition
{
public:
    QString getFieldDescribe() const;
    void setFieldDescribe(const QString &value);
    const QString &getFieldName() const;
    void setFieldName(const QString &value);
    int getIsNumber() const;
    void setIsNumber(int value);
    int getDecimalPointShift() const;
    void setDecimalPointShift(int value);

private:
    QString fieldDescribe;
    QString fieldName;
    // Starts at -1, so a column never given a value differs from one set to 0.
    int isNumber = -1;
    int decimalPointShift = 0;
};

#endif // CSVFIELDDEFINITION_H
