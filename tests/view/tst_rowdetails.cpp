/*
 * Checks RowDetails, which turns one record into rows of five columns: field description, field
 * name, raw value, dictionary meaning and hint. A keys function turns a layout and its
 * dictionaries into FieldKeys. buildRows then joins those keys with the record's values, the hints
 * for each field and, optionally, the table's header texts. OFD layouts look up meanings in a
 * single Dictionary under keys prefixed with the layout's dictionary name. CSV, FIXED and DBF
 * layouts pick their Dictionary from a hash keyed by the kind followed by the INI file name.
 */
#include <QtTest>

#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "view/rowdetails.h"

namespace
{
// The keys of a layout of one field, "ccy" described `describe`, read from INI file `ini`.
template <typename Layout, typename Field>
RowDetails::FieldKeys oneFieldKeys(const QString &ini, const QString &describe,
                                   const QHash<QString, Dictionary> &common,
                                   RowDetails::FieldKeys (*keysOf)(const Layout &, const QHash<QString, Dictionary> &))
{
    // Layout and Field must provide the setters used here. keysOf is one of csvKeys, fixedKeys or
    // dbfKeys, which share this signature.
    Layout layout;
    Field field;
    field.setFieldDescribe(describe);
    field.setFieldName(QStringLiteral("ccy"));
    layout.setFieldList({field});
    layout.setFileIni(ini);
    return keysOf(layout, common);
}
} // namespace

class TestRowDetails : public QObject
{
    Q_OBJECT

private slots:
    void ofdMeaningsComeFromTheLayoutDictionary();
    void otherKindsUseTheirIniFileDictionary_data();
    void otherKindsUseTheirIniFileDictionary();
};

void TestRowDetails::ofdMeaningsComeFromTheLayoutDictionary()
{
    OFDFileDefinition layout;
    QList<OFDFieldDefinition> fields;
    for (const auto &shape : QList<QPair<QString, QString>>{{"BusinessCode", "业务代码"}, {"Memo", "备注"}}) {
        OFDFieldDefinition field;
        field.setFieldName(shape.first);
        field.setFieldDescribe(shape.second);
        fields << field;
    }
    layout.setFieldList(fields);
    layout.setDictionary(QStringLiteral("TA21"));

    Dictionary dictionary;
    // The test expects entries to be looked up as the dictionary name, an underscore and the field
    // name. The unprefixed entry below must not be used, so the meaning found for 022 proves the
    // prefix is applied.
    dictionary.addDictionary(QStringLiteral("TA21_BusinessCode=020:认购|022:申购|:空代码"));
    dictionary.addDictionary(QStringLiteral("BusinessCode=022:不是这个字典"));

    const RowDetails::FieldKeys keys = RowDetails::ofdKeys(layout, dictionary);
    const QList<QStringList> rows =
        RowDetails::buildRows(keys, {"022", "x"}, {QStringLiteral("业务代码提示"), QString()});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), (QStringList{"业务代码", "BusinessCode", "022", "申购", "业务代码提示"}));
    // Memo has no dictionary entry, so its meaning is empty.
    QCOMPARE(rows.at(1), (QStringList{"备注", "Memo", "x", "", ""}));

    // A code without an entry, and an empty value (even though the dictionary has
    // an empty code), have no meaning.
    QCOMPARE(RowDetails::buildRows(keys, {"099"}, {}).first().at(3), QString());
    QCOMPARE(RowDetails::buildRows(keys, {""}, {}).first().at(3), QString());

    // A column beyond the layout's fields takes the table's header text.
    const QList<QStringList> wide = RowDetails::buildRows(keys, {"020", "m", "022"}, {}, {"h0", "h1", "第三列"});
    QCOMPARE(wide.at(0).at(3), QStringLiteral("认购"));
    QCOMPARE(wide.at(2), (QStringList{"第三列", "", "022", "", ""}));
}

void TestRowDetails::otherKindsUseTheirIniFileDictionary_data()
{
    // In the test, kind picks the layout type: 2 for CSV, 3 for FIXED, and any other value for
    // DBF.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("dictionaryLine");
    QTest::addColumn<QString>("meaning");

    // CSV and FIXED look codes up by the field's description, DBF by its name in upper case.
    QTest::newRow("CSV") << 2 << "CSVCSV_bank.ini" << "币种=156:人民币" << "人民币";
    // This hash key names a different INI file from the layout's CSV_bank.ini, so no dictionary is
    // found and the meaning stays empty.
    QTest::newRow("CSV of another INI file") << 2 << "CSVCSV_other.ini" << "币种=156:人民币" << "";
    QTest::newRow("FIXED") << 3 << "FIXEDFIXED_bank.ini" << "币种=156:人民币" << "人民币";
    QTest::newRow("FIXED by name is no match") << 3 << "FIXEDFIXED_bank.ini" << "ccy=156:人民币" << "";
    QTest::newRow("DBF") << 4 << "DBFDBF_bank.ini" << "CCY=156:人民币" << "人民币";
    QTest::newRow("DBF lower-case name is no match") << 4 << "DBFDBF_bank.ini" << "ccy=156:人民币" << "";
}

void TestRowDetails::otherKindsUseTheirIniFileDictionary()
{
    QFETCH(int, kind);
    QFETCH(QString, holder);
    QFETCH(QString, dictionaryLine);

    Dictionary dictionary;
    dictionary.addDictionary(dictionaryLine);
    // The hash key must be the kind prefix followed by the layout's INI file, for example "CSV" +
    // "CSV_bank.ini".
    const QHash<QString, Dictionary> common{{holder, dictionary}};
    const QString describe = QStringLiteral("币种");

    RowDetails::FieldKeys keys;
    if (kind == 2) {
        keys = oneFieldKeys<CsvFileDefinition, CsvFieldDefinition>(QStringLiteral("CSV_bank.ini"), describe, common,
                                                                   RowDetails::csvKeys);
    } else if (kind == 3) {
        keys = oneFieldKeys<FIXEDFileDefinition, FixedFieldDefinition>(QStringLiteral("FIXED_bank.ini"), describe,
                                                                       common, RowDetails::fixedKeys);
    } else {
        keys = oneFieldKeys<DbfFileDefinition, DbfFieldDefinition>(QStringLiteral("DBF_bank.ini"), describe, common,
                                                                   RowDetails::dbfKeys);
    }
    // The layout has one field, so the single value 156 yields one row, and column 3 of that row
    // holds the meaning.
    const QStringList row = RowDetails::buildRows(keys, {"156"}, {}).first();
    QCOMPARE(row.at(0), describe);
    QCOMPARE(row.at(1), QStringLiteral("ccy"));
    QTEST(row.at(3), "meaning");
}

QTEST_GUILESS_MAIN(TestRowDetails)
#include "tst_rowdetails.moc"
