/*
 * Plain accessors for what every checked layout carries: usability and its message, required-field
 * rules and primary-key field numbers. The setters replace a whole list, while addFieldcheckItem
 * appends one rule after those already held.
 */
#include "model/checkedlayoutdefinition.h"

bool CheckedLayoutDefinition::getUseAble() const
{
    return useAble;
}

void CheckedLayoutDefinition::setUseAble(bool value)
{
    useAble = value;
}

QString CheckedLayoutDefinition::getMessage() const
{
    return message;
}

void CheckedLayoutDefinition::setMessage(const QString &value)
{
    message = value;
}

// Returns a reference into this object, valid only while it lives and until the list is set again.
const QList<unsigned int> &CheckedLayoutDefinition::getPrimaryKeyFieldList() const
{
    return primaryKeyFieldList;
}

void CheckedLayoutDefinition::setPrimaryKeyFieldList(const QList<unsigned int> &value)
{
    primaryKeyFieldList = value;
}

QList<fieldcheckitem> CheckedLayoutDefinition::getFieldcheckList() const
{
    return fieldcheckList;
}

void CheckedLayoutDefinition::setFieldcheckItemList(const QList<fieldcheckitem> &value)
{
    fieldcheckList = value;
}

void CheckedLayoutDefinition::addFieldcheckItem(const fieldcheckitem &item)
{
    fieldcheckList.append(item);
}
