#ifndef FIELDTYPE_H
#define FIELDTYPE_H

#include <QString>

#include "model/positionedfielddefinition.h"

// One field of a fixed-width layout as the record editor and the xlsx import see it.
struct fieldType
{
    QString type;          // "C", "A", "N", "TEXT" or any other type text of the layout
    int length = 0;        // length in encoded bytes
    int decimals = 0;      // implied decimals of an "N" field
    int rowBeginIndex = 0; // 0-based byte offset in the record
    QString name;          // field name of the layout
    QString describe;      // description shown to the user
};

// The field of an OFD or FIXED layout as a fieldType.
inline fieldType fieldTypeOf(const PositionedFieldDefinition &f)
{
    return fieldType{f.getFieldType(),     f.getLength(),    f.getDecLength(),
                     f.getRowBeginIndex(), f.getFieldName(), f.getFieldDescribe()};
}

#endif // FIELDTYPE_H
