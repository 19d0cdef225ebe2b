#ifndef OFDFILEDEFINITION_H
#define OFDFILEDEFINITION_H

#include <QList>
#include <QString>
#include <QStringList>
#include "model/fieldcheckitem.h"
#include "model/ofdfielddefinition.h"

// One OFD file kind of one interface version: one group of an "OFD_<version>.ini" file.
class OFDFileDefinition
{
public:
    bool getUseAble() const;
    void setUseAble(bool value);
    QString getConfigSegment() const;
    void setConfigSegment(const QString &value);
    const QStringList &getUseForTA() const;
    void setUseForTA(const QStringList &value);
    const QString &getUseForVersionAndType() const;
    void setUseForVersionAndType(const QString &value);
    QString getMessage() const;
    void setMessage(const QString &value);
    int getFieldCount() const;
    void setFieldCount(int value);
    QString getDictionary() const;
    void setDictionary(const QString &value);
    int getRowLength() const;
    void setRowLength(int value);
    int getRowCountLength() const;
    void setRowCountLength(int value);
    QString getDescribe() const;
    void setDescribe(const QString &value);
    QList<OFDFieldDefinition> getFieldList() const;
    void setFieldList(const QList<OFDFieldDefinition> &value);
    const QList<unsigned int> &getPrimaryKeyFieldList() const;
    void setPrimaryKeyFieldList(const QList<unsigned int> &value);
    QList<fieldcheckitem> getFieldcheckList() const;
    void setFieldcheckItemList(const QList<fieldcheckitem> &value);
    void addFieldcheckItem(const fieldcheckitem &item);

private:
    bool useAble = false;
    QString configSegment;
    QStringList useForTA;
    QString useForVersionAndType;
    QString message;
    int fieldCount = 0;
    QString dictionary;
    int rowLength = 0;
    int rowCountLength = 8;
    QString describe;
    QList<OFDFieldDefinition> fieldList;
    QList<fieldcheckitem> fieldcheckList;
    QList<unsigned int> primaryKeyFieldList;
};

#endif // OFDFILEDEFINITION_H
