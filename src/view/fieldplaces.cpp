/*
 * Turns a file layout into the byte spans of its fields. The OFD and FIXED layouts share one walk
 * over their field list, which gives each field a span and a display kind; ofOfd and ofFixed then
 * sort those spans into number and non-number lists. DBF places come from the open table's own
 * record shape and offsets, and the layout adds only the display type and the decimals.
 */
#include "view/fieldplaces.h"

#include "model/dbffiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

namespace
{
// Walks the fields in list order up to fieldLimit and stops at the first field with a negative
// begin or length, so every field after it is dropped as well. For example, fields (begin 0,
// length 5), (begin -1, length 3), (begin 8, length 2) give one entry.
template <typename Layout>
QVector<FieldPlaces::FixedField> fixedWidthFields(const Layout &layout, int fieldLimit)
{
    QVector<FieldPlaces::FixedField> shown;
    const auto fields = layout.getFieldList();
    for (int i = 0; i < fields.size() && i < fieldLimit; ++i) {
        const auto &field = fields.at(i);
        const int begin = field.getRowBeginIndex();
        const int length = field.getLength();
        if (begin < 0 || length < 0)
            break;
        const QString type = field.getFieldType();
        FieldPlaces::FixedField f;
        // Every value, a number's too, is decoded from its field's bytes.
        f.span = FieldPlaces::Span{begin, begin + length, true};
        // Type names are compared exactly, so a type such as "c" or "n" keeps the default
        // AsStored.
        if (type == QLatin1String("C") || type == QLatin1String("A") || type == QLatin1String("TEXT"))
            f.shown = FieldPlaces::Shown::Trimmed;
        else if (type == QLatin1String("N"))
            f.shown = FieldPlaces::Shown::Number;
        shown.append(f);
    }
    return shown;
}

// The spans of the fields, numbers apart from the others.
void splitSpans(const QVector<FieldPlaces::FixedField> &fields, QVector<FieldPlaces::Span> *texts,
                QVector<FieldPlaces::Span> *numbers)
{
    // Appends in field order without clearing, so whatever the caller's vectors already hold stays
    // in front.
    for (const FieldPlaces::FixedField &field : fields)
        (field.shown == FieldPlaces::Shown::Number ? numbers : texts)->append(field.span);
}
} // namespace

namespace FieldPlaces
{
QVector<FixedField> fieldsOfOfd(const OFDFileDefinition &layout)
{
    // The OFD layout is cut off at its field count.
    return fixedWidthFields(layout, layout.getFieldCount());
}

QVector<FixedField> fieldsOfFixed(const FIXEDFileDefinition &layout)
{
    // The FIXED layout is cut off at its maximum field count.
    return fixedWidthFields(layout, layout.getFieldCountMax());
}

void ofOfd(const OFDFileDefinition &layout, QVector<Span> *texts, QVector<Span> *numbers)
{
    splitSpans(fieldsOfOfd(layout), texts, numbers);
}

void ofFixed(const FIXEDFileDefinition &layout, QVector<Span> *texts, QVector<Span> *numbers)
{
    splitSpans(fieldsOfFixed(layout), texts, numbers);
}

// One place for each field of the table's record, not of the layout. Each span starts one byte
// later to pass the deletion mark: offset 0 and length 10 give [1, 11). A field past the end of
// the layout's list shows as Character with 0 decimals, and negative decimals become 0.
QVector<DbfPlace> ofDbf(const DbfFileDefinition &layout, const DbfTable &table)
{
    QVector<DbfPlace> places;
    const DbfRecord shape = table.record();
    const QList<DbfFieldDefinition> fields = layout.getFieldList();
    for (int i = 0; i < shape.count(); ++i) {
        DbfPlace place;
        place.span = Span{1 + table.fieldOffset(i), 1 + table.fieldOffset(i) + shape.field(i).length()};
        place.stored = shape.field(i).type();
        place.typeChar = table.fieldTypeChar(i);
        place.shown = i < fields.size() ? fields.at(i).getFieldType() : int(DbfField::Character);
        place.decimals = i < fields.size() ? qMax(0, fields.at(i).getDecLength()) : 0;
        places.append(place);
    }
    return places;
}
} // namespace FieldPlaces
