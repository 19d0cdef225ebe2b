/*
 * Builds the Layout an import uses from an OFD or FIXED file definition: field types, codec, a
 * blank record as long as all fields, and the compress level, plus, for FIXED, the sorted distinct
 * field counts a record may have. When the open file's records are given, readRecordsWith stores
 * them and installs three decoders, each capturing its own copy of the definition, so the Layout
 * outlives the definition it came from. shapeHolding and shapeLength then answer, from fieldCounts
 * and the fields' rowBeginIndex, how many fields and bytes a record shape holds.
 */
#include "editing/importlayout.h"

#include <algorithm>

#include <QTextCodec>

#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/utils.h"

namespace XlsxImport
{
namespace
{
// The readers of the open file's records for the match: all values of a record,
// of a record of a list, and one value, through the layout's decoders.
template <typename Definition>
void readRecordsWith(Layout *layout, const QList<QByteArray> &records, const Definition &definition,
                     int compressLevel,
                     QStringList (*rowValues)(QList<QByteArray> *, Definition *, int, int),
                     QString (*value)(QList<QByteArray> *, Definition *, int, int, int))
{
    // Without records the three functions stay empty, and calling one would throw
    // std::bad_function_call.
    if (records.isEmpty())
        return;
    layout->records = records;
    // recordValues captures its own copy of the records, while valuesIn and valueIn decode
    // whatever list the caller passes; the const_cast only meets the decoders' non-const pointer
    // parameters.
    layout->recordValues = [records = QList<QByteArray>(records), definition = Definition(definition), compressLevel,
                            rowValues](int record) mutable {
        return rowValues(&records, &definition, compressLevel, record);
    };
    layout->valuesIn = [definition = Definition(definition), compressLevel, rowValues](const QList<QByteArray> &list,
                                                                                      int index) mutable {
        return rowValues(const_cast<QList<QByteArray> *>(&list), &definition, compressLevel, index);
    };
    layout->valueIn = [definition = Definition(definition), compressLevel, value](const QList<QByteArray> &list,
                                                                                 int index, int field) mutable {
        return value(const_cast<QList<QByteArray> *>(&list), &definition, compressLevel, index, field);
    };
}
} // namespace

Layout layoutOf(const OFDFileDefinition &definition, QTextCodec *codec, int compressLevel,
                const QList<QByteArray> &records)
{
    Layout layout;
    readRecordsWith<OFDFileDefinition>(&layout, records, definition, compressLevel,
                                       &Utils::getFormatRowValuesFromofdFileContentQByteArrayList,
                                       &Utils::getFormatValuesFromofdFileContentQByteArrayList);
    for (const OFDFieldDefinition &f : definition.getFieldList())
        layout.fields << fieldTypeOf(f);
    layout.codec = codec;
    // qMax keeps a negative row length from sizing the array: -1 gives an empty blank record.
    layout.blankRecord = QByteArray(qMax(0, definition.getRowLength()), ' ');
    layout.compressLevel = compressLevel;
    return layout;
}

Layout layoutOf(const FIXEDFileDefinition &definition, int compressLevel, const QList<QByteArray> &records)
{
    Layout layout;
    readRecordsWith<FIXEDFileDefinition>(&layout, records, definition, compressLevel,
                                         &Utils::getFormatRowValuesFromfixedFileContentQStringList,
                                         &Utils::getFormatValuesFromfixedFileContentQStringList);
    int length = 0;
    for (const FixedFieldDefinition &f : definition.getFieldList()) {
        layout.fields << fieldTypeOf(f);
        // Negative lengths count as 0: lengths 3, -2 and 5 give a blank record of 8 bytes.
        length += qMax(0, f.getLength());
    }
    layout.codec = definition.getCodec();
    layout.blankRecord = QByteArray(length, ' ');
    QList<int> counts = definition.getRowLengthHash().values();
    std::sort(counts.begin(), counts.end());
    // Row lengths {5, 3, 5} become {3, 5}, ascending and without duplicates, as shapeHolding's
    // binary search needs.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    layout.fieldCounts = counts;
    layout.compressLevel = compressLevel;
    return layout;
}


// The fields of the shortest record shape that holds `fields` of them.
int shapeHolding(const Layout &layout, int fields)
{
    // With fieldCounts {3, 5} and 6 fields, asking for 4 gives 5, and asking for 6 (past the last
    // count) gives all 6.
    return shapeHolding(layout.fieldCounts, layout.fields.size(), fields);
}

int shapeLength(const Layout &layout, int fields)
{
    // With rowBeginIndex 0, 3, 8 and a 10-byte blank record, 2 fields give 8 bytes and 3 fields
    // give 10.
    return fields < layout.fields.size() ? layout.fields.at(fields).rowBeginIndex : layout.blankRecord.size();
}
} // namespace XlsxImport
