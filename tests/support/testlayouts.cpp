/*
 * Builds OFD, fixed-width and CSV layouts from short field lists and check rules, so a test can
 * describe a file layout in a few lines. ofd and fixed share definitionsOf, which lays the fields
 * end to end and reports the row length. csv only names its columns, split on commas and read as
 * UTF-8.
 */
#include "support/testlayouts.h"

#include <QTextCodec>

namespace TestLayouts
{
namespace
{
template <typename Definition>
QList<Definition> definitionsOf(const QList<Field> &fields, int *rowLength)
{
    QList<Definition> list;
    int offset = 0;
    for (const Field &field : fields) {
        Definition definition;
        definition.setFieldType(field.type);
        definition.setLength(field.length);
        definition.setDecLength(field.decimals);
        // Each field starts where the previous one ends: lengths 3, 5 and 2 give start indices 0,
        // 3 and 8 and a row length of 10.
        definition.setRowBeginIndex(offset);
        definition.setFieldName(field.name);
        definition.setFieldDescribe(field.describe);
        list << definition;
        offset += field.length;
    }
    *rowLength = offset;
    return list;
}
} // namespace

OFDFileDefinition ofd(const QList<Field> &fields, const QList<fieldcheckitem> &rules)
{
    int rowLength = 0;
    OFDFileDefinition layout;
    layout.setUseAble(true);
    layout.setFieldList(definitionsOf<OFDFieldDefinition>(fields, &rowLength));
    layout.setFieldCount(fields.size());
    layout.setRowLength(rowLength);
    layout.setDictionary(QStringLiteral("TEST"));
    layout.setFieldcheckItemList(rules);
    return layout;
}

FIXEDFileDefinition fixed(const QList<Field> &fields, int lengthType, const QString &encoding,
                          const QList<fieldcheckitem> &rules)
{
    int rowLength = 0;
    FIXEDFileDefinition layout;
    layout.setUseAble(true);
    layout.setEcoding(encoding);
    layout.setFieldlengthtype(lengthType);
    layout.setFieldList(definitionsOf<FixedFieldDefinition>(fields, &rowLength));
    // The layout accepts a single field count. The row-length hash maps the row length to that
    // count, so three fields of 10 bytes in all give {10: 3}.
    layout.setFieldCountList({int(fields.size())});
    layout.setFieldCountMax(fields.size());
    layout.setRowLengthHash({{rowLength, int(fields.size())}});
    layout.setFieldcheckItemList(rules);
    return layout;
}

CsvFileDefinition csv(const QStringList &describes, const QList<fieldcheckitem> &rules)
{
    QList<CsvFieldDefinition> fields;
    for (const QString &describe : describes) {
        CsvFieldDefinition field;
        field.setFieldDescribe(describe);
        fields << field;
    }
    CsvFileDefinition layout;
    layout.setUseAble(true);
    layout.setSplit(QStringLiteral(","));
    layout.setEcoding(QStringLiteral("UTF-8"));
    layout.setFieldList(fields);
    layout.setFieldcheckItemList(rules);
    return layout;
}

QTextCodec *ofdCodec()
{
    // OFD text in these tests is decoded as GB18030. Qt returns null when that codec is not
    // available.
    return QTextCodec::codecForName("GB18030");
}

CheckCondition condition(int field, const QString &value)
{
    CheckCondition c;
    c.fieldIndex = field;
    c.value = value;
    return c;
}

// Stores the condition groups and required field indices as given; how they combine is decided by
// the code that checks rows.
fieldcheckitem rule(const QList<QList<CheckCondition>> &groups, const QList<int> &required)
{
    fieldcheckitem item;
    item.setCheckConditions(groups);
    item.setRequiredFields(required);
    return item;
}
} // namespace TestLayouts
