/*
 * Builds the columns an export writes for each kind of open file, and the record range of an
 * export. The OFD and FIXED kinds share one template that reads each field's description, type and
 * decimals. CSV takes its titles from the table header and its numeric flags from a per-column
 * hash, and DBF joins name and description. Each builder sets the NumberWidth kind and leaves
 * values unset for the window to fill.
 */
#include "editing/exporttable.h"

#include "model/dbffiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

namespace
{
template <typename Field>
ExportTable fixedWidthColumns(const QList<Field> &fields, int count)
{
    ExportTable table;
    // Never more columns than the list holds fields, even when the layout's count is larger.
    count = qMin(count, fields.size());
    for (int i = 0; i < count; ++i) {
        const Field &field = fields.at(i);
        // Only type "N" is numeric. Every other column still gets a 0 in decimals, so decimals
        // stays aligned with titles.
        const bool number = field.getFieldType() == QLatin1String("N");
        table.titles << field.getFieldDescribe();
        table.numberColumns << number;
        table.decimals << (number ? field.getDecLength() : 0);
    }
    table.numberWidth = ExportTable::NumberWidth::FixedWidth;
    return table;
}
} // namespace

bool ExportTable::isNumberCell(int column, const QString &value) const
{
    if (!isNumberColumn(column))
        return false;
    // For OFD, FIXED and DBF the column alone decides. For CSV the value must also parse as a
    // double, so "12.5" counts and "" or "n/a" does not.
    if (!numberNeedsValue)
        return true;
    bool ok = false;
    value.toDouble(&ok);
    return ok;
}

namespace ExportColumns
{
ExportTable forOfd(const OFDFileDefinition &layout)
{
    return fixedWidthColumns(layout.getFieldList(), layout.getFieldCount());
}

ExportTable forFixed(const FIXEDFileDefinition &layout)
{
    return fixedWidthColumns(layout.getFieldList(), layout.getFieldCountMax());
}

ExportTable forCsv(const QStringList &headerTexts, const QHash<int, FieldIsNumber> &numbers)
{
    ExportTable table;
    table.titles = headerTexts;
    for (int i = 0; i < headerTexts.size(); ++i) {
        const auto it = numbers.constFind(i);
        // A column missing from the hash is text.
        const bool number = it != numbers.constEnd() && it->getIsNumber();
        table.numberColumns << number;
        table.decimals << (number ? it->getDecimalLength() : 0);
    }
    table.numberNeedsValue = true;
    table.numberWidth = ExportTable::NumberWidth::Csv;
    return table;
}

ExportTable forDbf(const DbfFileDefinition &layout, const QList<int> &numberTypes)
{
    ExportTable table;
    const QList<DbfFieldDefinition> fields = layout.getFieldList();
    // Bounded by the list as well as by the layout's field count.
    const int count = qMin(layout.getFieldCount(), fields.size());
    for (int i = 0; i < count; ++i) {
        const DbfFieldDefinition &field = fields.at(i);
        const QString describe = field.getFieldDescribe();
        table.titles << (describe.isEmpty() ? field.getFieldName()
                                            : field.getFieldName() + QLatin1Char('-') + describe);
        const bool number = numberTypes.contains(field.getFieldType());
        table.numberColumns << number;
        table.decimals << (number ? field.getDecLength() : 0);
    }
    table.numberWidth = ExportTable::NumberWidth::Dbf;
    return table;
}
} // namespace ExportColumns

ExportRange ExportRange::of(int total, int page, int pageRowSize)
{
    ExportRange range;
    total = qMax(0, total);
    // Page 0 or below means every record.
    if (page <= 0) {
        range.end = total;
        return range;
    }
    // Computed in 64 bits so that page x size cannot overflow before clamping, with a pageRowSize
    // below 1 taken as 1. With total 250 and size 100, page 3 gives [200, 250) and page 4 gives
    // [250, 250), which is empty.
    const qint64 begin = qint64(page - 1) * qMax(1, pageRowSize);
    const qint64 end = qint64(page) * qMax(1, pageRowSize);
    range.begin = int(qMin<qint64>(begin, total));
    range.end = int(qMin<qint64>(end, total));
    return range;
}
