#ifndef POSITIONEDFIELDDEFINITION_H
#define POSITIONEDFIELDDEFINITION_H

#include <QString>

// A field at a fixed place in a record: its type, start offset, length and
// decimals, name and description. The OFD and the FIXED field types are both
// this shape and stay separate types.
class PositionedFieldDefinition
{
public:
    // Asked for every field of every decoded row: kept inline, no copy.
    const QString &getFieldType() const { return fieldType; }
    void setFieldType(const QString &value);
    int getRowBeginIndex() const { return rowBeginIndex; }
    void setRowBeginIndex(int value);
    int getLength() const { return length; }
    void setLength(int value);
    int getDecLength() const { return decLength; }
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

#endif // POSITIONEDFIELDDEFINITION_H
