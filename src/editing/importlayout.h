#ifndef IMPORTLAYOUT_H
#define IMPORTLAYOUT_H

#include <algorithm>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "editing/fieldtype.h"

class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// The layout an import builds records for, the open file's records as the import
// reads them, and the shapes a record may take.
namespace XlsxImport
{
// The layout the records are built for.
struct Layout
{
    QList<fieldType> fields;
    QTextCodec *codec = nullptr; // lengths are counted and values encoded with it
    QByteArray blankRecord;      // a record of blanks, as long as all fields
    // Field counts a record may have, ascending, when the layout allows two or more
    // record lengths (FIXED); empty: every record has all fields.
    QList<int> fieldCounts;
    int compressLevel = 0; // records are stored compressed (StoredRecord) at this level when it is not 0

    // The records of the open file (stored as above) and their values as the
    // window shows and the export writes them. The decoders do not show every byte
    // (trailing full-width blanks, leading zeros, a "-0", a character cut at the
    // field's end, bytes that are no text), so a value encoded anew may not give the
    // bytes back: which rows keep which records' bytes is ImportMatch's rule.
    // Without records every value is encoded.
    QList<QByteArray> records;
    std::function<QStringList(int record)> recordValues;
    // The values of a record of a list stored as above, all or one.
    std::function<QStringList(const QList<QByteArray> &list, int index)> valuesIn;
    std::function<QString(const QList<QByteArray> &list, int index, int field)> valueIn;
};

// `records`: the open file's records, whose bytes the import keeps where the
// workbook gives their values back unchanged.
Layout layoutOf(const OFDFileDefinition &definition, QTextCodec *codec, int compressLevel,
                const QList<QByteArray> &records = {});
Layout layoutOf(const FIXEDFileDefinition &definition, int compressLevel, const QList<QByteArray> &records = {});

// The fields of the shortest record shape that holds `fields` of them.
int shapeHolding(const Layout &layout, int fields);
// The same from the field counts of a layout's record shapes (ascending; fewer
// than two: every record has all `allFields` fields).
template <typename Counts>
int shapeHolding(const Counts &fieldCounts, int allFields, int fields)
{
    if (fieldCounts.size() < 2)
        return allFields;
    const auto fit = std::lower_bound(fieldCounts.cbegin(), fieldCounts.cend(), fields);
    return fit == fieldCounts.cend() ? allFields : qMin(allFields, *fit);
}
// The bytes of a record of the layout that holds its first `fields` fields.
int shapeLength(const Layout &layout, int fields);

// The fields a record built from values holds: the shortest shape that holds the
// last value that is not empty.
template <typename Text>
int fieldsBuilt(const Layout &layout, int n, Text text)
{
    int last = n;
    while (last > 1 && text(last - 1).isEmpty())
        --last;
    return shapeHolding(layout, last);
}

} // namespace XlsxImport

#endif // IMPORTLAYOUT_H
