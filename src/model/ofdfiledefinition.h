/*
 * Declares one OFD file kind as read from a version's INI group. It builds on
 * CheckedLayoutDefinition for the usability, rules and primary-key parts it shares with other
 * layouts.
 */
#ifndef OFDFILEDEFINITION_H
#define OFDFILEDEFINITION_H

#include <QList>
#include <QString>
#include <QStringList>
#include "model/checkedlayoutdefinition.h"
#include "model/ofdfielddefinition.h"

// One OFD file kind of one interface version: one group of an "OFD_<version>.ini" file.
class OFDFileDefinition : public CheckedLayoutDefinition
{
public:
    // Returns a copy, whereas LineLayoutDefinition's getConfigSegment returns a reference.
    QString getConfigSegment() const;
    void setConfigSegment(const QString &value);
    const QStringList &getUseForTA() const;
    void setUseForTA(const QStringList &value);
    const QString &getUseForVersionAndType() const;
    void setUseForVersionAndType(const QString &value);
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

private:
    QString configSegment;
    QStringList useForTA;
    QString useForVersionAndType;
    int fieldCount = 0;
    QString dictionary;
    int rowLength = 0;
    // Starts at 8 unless setRowCountLength changes it. Every other number in this class starts at
    // 0.
    int rowCountLength = 8;
    QString describe;
    // Kept in the order that setFieldList was given.
    QList<OFDFieldDefinition> fieldList;
};

#endif // OFDFILEDEFINITION_H
