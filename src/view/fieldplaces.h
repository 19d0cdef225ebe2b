#ifndef FIELDPLACES_H
#define FIELDPLACES_H

#include <QVector>

#include "model/dbftable.h"

class DbfFileDefinition;
class FIXEDFileDefinition;
class OFDFileDefinition;

// Where the fields of a record lie in its bytes, per file kind: a layout in,
// field spans out. A value is made from its own field's bytes only, so a byte
// string that runs across the edge of two fields is in no value.
namespace FieldPlaces
{
// The bytes [begin, end) of one field in a record, a DBF record's deletion mark
// counted (its characters, where the layout counts field lengths in characters).
struct Span
{
    int begin = 0;
    int end = 0;
    // The field's characters are read with the codec from its first byte on
    // (see CharacterStarts).
    bool characters = false;
};

// The fields of a fixed-width layout that the table shows, "N" fields and fields
// of any other type apart (a field with no place ends the shown ones).
void ofOfd(const OFDFileDefinition &layout, QVector<Span> *texts, QVector<Span> *numbers);
void ofFixed(const FIXEDFileDefinition &layout, QVector<Span> *texts, QVector<Span> *numbers);

// How a fixed-width field's value is shown: trimmed at its end ("C", "A",
// "TEXT"), as a number with its point put in and leading zeros dropped ("N"), or
// as stored (any other type).
enum class Shown { Trimmed, Number, AsStored };
struct FixedField
{
    Span span;
    Shown shown = Shown::AsStored;
};
// The fields of a fixed-width layout in list order, up to the first one with no
// place: a record shows a field only where it holds it and every field before it.
QVector<FixedField> fieldsOfOfd(const OFDFileDefinition &layout);
QVector<FixedField> fieldsOfFixed(const FIXEDFileDefinition &layout);

// One field of a DBF table.
struct DbfPlace
{
    Span span;             // after the deletion mark
    DbfField::Type stored; // as the table's header says
    char typeChar;         // the header's type letter
    int shown;             // the layout's type (Character where the layout has none)
    int decimals;          // the layout's decimals (0 where it has none)
};
QVector<DbfPlace> ofDbf(const DbfFileDefinition &layout, const DbfTable &table);
} // namespace FieldPlaces

#endif // FIELDPLACES_H
