#ifndef CHECKEDLAYOUTDEFINITION_H
#define CHECKEDLAYOUTDEFINITION_H

#include <QList>
#include <QString>

#include "model/fieldcheckitem.h"

// What every layout read from an INI group has, whatever its kind: whether it
// can be used (and the message why not), its required-field rules and its
// primary-key fields.
class CheckedLayoutDefinition
{
public:
    // The longest line the record readers take, terminator included. No record of a
    // layout may be longer: it could never be read, and a new record of that length
    // would be allocated in full.
    static const int MaxLineBytes = 163840;

    bool getUseAble() const;
    void setUseAble(bool value);
    QString getMessage() const;
    void setMessage(const QString &value);
    const QList<unsigned int> &getPrimaryKeyFieldList() const;
    void setPrimaryKeyFieldList(const QList<unsigned int> &value);
    QList<fieldcheckitem> getFieldcheckList() const;
    void setFieldcheckItemList(const QList<fieldcheckitem> &value);
    void addFieldcheckItem(const fieldcheckitem &item);

private:
    bool useAble = false;
    QString message;
    QList<fieldcheckitem> fieldcheckList;
    QList<unsigned int> primaryKeyFieldList;
};

#endif // CHECKEDLAYOUTDEFINITION_H
