/*
 * Declares the layout of the open DBF table (its field list and its table-level settings) with one
 * accessor pair each.
 */
#ifndef DBFFILEDEFINITION_H
#define DBFFILEDEFINITION_H

#include <QList>
#include <QString>
#include "model/dbffielddefinition.h"

// The layout of the open DBF table.
class DbfFileDefinition
{
public:
    QList<DbfFieldDefinition> getFieldList() const;
    void setFieldList(const QList<DbfFieldDefinition> &value);
    QString getFileIni() const;
    void setFileIni(const QString &value);
    QString getFileDescribe() const;
    void setFileDescribe(const QString &value);
    QString getFileType() const;
    void setFileType(const QString &value);
    int getFieldCount() const;
    void setFieldCount(int value);
    QString getEcoding() const;
    void setEcoding(const QString &value);

private:
    // Fields in the order they were set; each carries its own type, lengths and names.
    QList<DbfFieldDefinition> fieldList;
    QString fileIni;
    QString fileDescribe;
    QString fileType;
    // Stays 0 until set, whatever fieldList holds.
    int fieldCount = 0;
    QString ecoding;
};

#endif // DBFFILEDEFINITION_H
