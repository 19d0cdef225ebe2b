#ifndef ROWDETAILS_H
#define ROWDETAILS_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/dictionary.h"

class CsvFileDefinition;
class DbfFileDefinition;
class FIXEDFileDefinition;
class OFDFileDefinition;

// The rows of the row details window without its window: per field its
// description, name, the shown value, the meaning of that value in the field's
// dictionary and the header tip.
namespace RowDetails
{
// Where the meanings of one open layout are looked up: the dictionary holder
// and, per field, the description, the name and the dictionary name.
struct FieldKeys
{
    Dictionary dictionary;
    QStringList describes;
    QStringList names;
    QStringList dictionaryNames;
};

// OFD: the OFD dictionary, dictionary name = layout dictionary + "_" + field name.
FieldKeys ofdKeys(const OFDFileDefinition &layout, const Dictionary &ofdDictionary);
// CSV and FIXED: the dictionary held under "CSV"/"FIXED" + INI file name, by description.
FieldKeys csvKeys(const CsvFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary);
FieldKeys fixedKeys(const FIXEDFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary);
// DBF: the dictionary held under "DBF" + INI file name, by field name in upper case.
FieldKeys dbfKeys(const DbfFileDefinition &layout, const QHash<QString, Dictionary> &commonDictionary);

// One row of five strings per column. values and tips are per column (missing
// entries count as empty); a column beyond the layout's fields takes its
// description from fallbackDescribes (the table's header texts). An empty value
// has no meaning.
QList<QStringList> buildRows(const FieldKeys &keys, const QStringList &values, const QStringList &tips,
                             const QStringList &fallbackDescribes = QStringList());
} // namespace RowDetails

#endif // ROWDETAILS_H
