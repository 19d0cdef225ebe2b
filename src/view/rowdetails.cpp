/*
 * Builds the rows of the row details window: per layout kind, the dictionary and per-field lookup
 * names, then one five-string row per column of a record. Each keys function fills describes,
 * names and dictionaryNames in field order, so entry i matches column i. They differ only in where
 * the dictionary comes from and how the lookup name is formed. buildRows uses those keys for
 * columns within the layout and falls back to header texts for the rest.
 */
#include "view/rowdetails.h"

#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

namespace RowDetails
{
FieldKeys ofdKeys(const OFDFileDefinition &layout, const Dictionary &ofdDictionary)
{
    FieldKeys keys;
    keys.dictionary = ofdDictionary;
    // The prefix is formed once, so a layout dictionary "A" and a field "B" give the lookup name
    // "A_B".
    const QString prefix = layout.getDictionary() + QLatin1Char('_');
    for (const OFDFieldDefinition &field : layout.getFieldList()) {
        keys.describes << field.getFieldDescribe();
        keys.names << field.getFieldName();
        keys.dictionaryNames << prefix + field.getFieldName();
    }
    return keys;
}

FieldKeys csvKeys(const CsvFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary)
{
    FieldKeys keys;
    // A missing "CSV" + INI key yields a default-constructed Dictionary.
    keys.dictionary = commonDictionary.value(QStringLiteral("CSV") + layout.getFileIni());
    for (const CsvFieldDefinition &field : layout.getFieldList()) {
        keys.describes << field.getFieldDescribe();
        keys.names << field.getFieldName();
        keys.dictionaryNames << field.getFieldDescribe();
    }
    return keys;
}

FieldKeys fixedKeys(const FIXEDFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary)
{
    FieldKeys keys;
    keys.dictionary = commonDictionary.value(QStringLiteral("FIXED") + layout.getFileIni());
    for (const FixedFieldDefinition &field : layout.getFieldList()) {
        keys.describes << field.getFieldDescribe();
        keys.names << field.getFieldName();
        keys.dictionaryNames << field.getFieldDescribe();
    }
    return keys;
}

FieldKeys dbfKeys(const DbfFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary)
{
    FieldKeys keys;
    keys.dictionary = commonDictionary.value(QStringLiteral("DBF") + layout.getFileIni());
    for (const DbfFieldDefinition &field : layout.getFieldList()) {
        keys.describes << field.getFieldDescribe();
        keys.names << field.getFieldName();
        // DBF lookups use the field name in upper case, not the description as CSV and FIXED do.
        keys.dictionaryNames << field.getFieldName().toUpper();
    }
    return keys;
}

QList<QStringList> buildRows(const FieldKeys &keys, const QStringList &values, const QStringList &tips,
                             const QStringList &fallbackDescribes)
{
    QList<QStringList> rows;
    const int columns = values.size();
    rows.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        // A column is known only while names has an entry for it; describes.value(i) gives an
        // empty text if describes is shorter.
        const bool known = i < keys.names.size();
        const QString describe = known ? keys.describes.value(i) : fallbackDescribes.value(i);
        const QString name = known ? keys.names.at(i) : QString();
        const QString value = values.at(i);
        QString meaning;
        // Unknown columns and empty values skip the lookup, leaving the meaning empty.
        if (known && !value.isEmpty())
            meaning = keys.dictionary.getDictionary(keys.dictionaryNames.at(i), value);
        // tips.value(i) gives an empty tip for a column beyond the tips list.
        rows << QStringList{describe, name, value, meaning, tips.value(i)};
    }
    return rows;
}
} // namespace RowDetails
