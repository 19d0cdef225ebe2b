#ifndef FIXEDFIELDDEFINITION_H
#define FIXEDFIELDDEFINITION_H

#include <QString>

// One field of a FIXED layout; offset and length in the layout's length unit.
class FixedFieldDefinition
{
public:
    QString getFieldType() const;
    void setFieldType(const QString &value);
    int getRowBeginIndex() const;
    void setRowBeginIndex(int value);
    int getLength() const;
    void setLength(int value);
    int getDecLength() const;
    void setDecLength(int value);
    QString getFieldName() const;
    void setFieldName(const QString &value);
    QString getFieldDescribe() const;
    void setFieldDescribe(const QString &value);

private:
    QString fieldType;
    int rowBeginIndex = 0;
    int length = 0;
    int decLength = 0;
    QString fieldName;
    QString fieldDescribe;
};

#endif // FIXEDFIELDDEFINITION_H
