/*
 * Declares one field of the open DBF table with its accessors.
 */
#ifndef DBFFIELDDEFINITION_H
#define DBFFIELDDEFINITION_H

#include <QString>

// One field of the open DBF table.
class DbfFieldDefinition
{
public:
    int getFieldType() const;
    void setFieldType(int value);
    int getLength() const;
    void setLength(int value);
    int getDecLength() const;
    void setDecLength(int value);
    QString getFieldName() const;
    void setFieldName(const QString &value);
    void setFieldOriginName(const QString &value);
    QString getFieldDescribe() const;
    void setFieldDescribe(const QString &value);

private:
    // Starts at -1, so a field never given a type can be told apart from one that was.
    int fieldType = -1;
    int length = 0;
    int decLength = 0;
    QString fieldName;
    // Can only be written through this class: it is set but never returned.
    QString fieldOriginName;
    QString fieldDescribe;
};

#endif // DBFFIELDDEFINITION_H
