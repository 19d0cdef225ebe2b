// Display texts of DBF records (tables written by python3-dbf, see
// fixtures/make_dbf_fixtures.py).
#include <QtTest>

#include "model/dbfrowmap.h"
#include "model/dbftable.h"
#include "model/utils.h"

namespace {

// TAV_FIXTURES_DIR is a string-literal macro joined at compile time with "/dbf/", so the path
// always points into the fixtures tree, not the working directory.
QString fixture(const QString &name)
{
    return QStringLiteral(TAV_FIXTURES_DIR "/dbf/") + name;
}

// The layout the DBF loader builds from the table's own header.
DbfFileDefinition layoutOf(DbfTable &table)
{
    const DbfRecord r = table.record();
    QList<DbfFieldDefinition> fields;
    for (int i = 0; i < r.count(); ++i) {
        const DbfField f = r.field(i);
        DbfFieldDefinition d;
        // The layout names are upper-cased, while the origin name keeps the header's case as read.
        d.setFieldName(f.name().toUpper());
        d.setFieldOriginName(f.name());
        d.setFieldType(f.type());
        d.setLength(f.length());
        // The decimals start as the header's precision; numbersFollowLayoutDecimals overrides them
        // in the layout only, which shows the decoder follows the layout and not the header.
        d.setDecLength(f.precision());
        fields.append(d);
    }
    DbfFileDefinition layout;
    layout.setFieldList(fields);
    // The count is kept equal to the list size; rowMapAndBounds uses it as the first field index
    // past the end.
    layout.setFieldCount(fields.size());
    return layout;
}

// View row i maps to table record i, for every record of the table.
DbfRowMap identity(int size)
{
    return DbfRowMap::identity(size);
}

// View rows take the given records in order; the entries are not checked against the table, so
// {99} maps past gbk.dbf's four records.
DbfRowMap mapOf(std::initializer_list<int> records)
{
    DbfRowMap map;
    for (int record : records)
        map.append(record);
    return map;
}

} // namespace

class TestDbfDecode : public QObject
{
    Q_OBJECT

private slots:
    void wholeRecords_data();
    void wholeRecords();
    void characterTrimModes_data();
    void characterTrimModes();
    void numbersFollowLayoutDecimals_data();
    void numbersFollowLayoutDecimals();
    void rowMapAndBounds();
};

void TestDbfDecode::wholeRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("record");
    QTest::addColumn<QStringList>("values"); // with the deleted mark last

    // The expected date-time text comes from QVariant's own conversion, so the row expects
    // whatever text that conversion gives rather than a fixed format.
    const QString stamp = QVariant(QDateTime(QDate(2023, 6, 30), QTime(13, 45, 10))).toString();
    QTest::newRow("GBK text, amount, date, logical, memo")
        << "gbk.dbf" << 0
        << QStringList({QString::fromUtf8("基金甲"), "1234.50", "7", "2024-01-15", "True", QString::fromUtf8("备注一"), "0"});
    // The 18-digit amount must come back digit for digit; a double holds only about 15 to 17
    // significant digits.
    QTest::newRow("18-digit amount exact, False, empty memo")
        << "gbk.dbf" << 1 << QStringList({"AB", "1234567890123456.78", "-12", "1999-12-31", "False", "", "0"});
    // Record 2 is deleted, so its mark is "1"; its blank date and logical give empty text.
    QTest::newRow("deleted record") << "gbk.dbf" << 2
                                    << QStringList({QString::fromUtf8("删除记录"), "0.25", "0", "", "", "gone", "1"});
    // A blank number, date or logical is null and shows as empty text; the character field of
    // blanks is trimmed to empty in mode 0.
    QTest::newRow("blank number, date and logical") << "gbk.dbf" << 3 << QStringList({"", "", "", "", "", "", "0"});
    QTest::newRow("Visual FoxPro types")
        << "vfp.dbf" << 0
        << QStringList({"42", stamp, "922337203685477.5807", "0", QString::fromUtf8("café"), "True", "3.500",
                        "vfp memo text", "0"});
    QTest::newRow("null fields") << "vfp.dbf" << 1 << QStringList({"", "", "", "", "", "", "", "", "0"});
    QTest::newRow("negative values") << "vfp.dbf" << 2
                                     << QStringList({"-7", QVariant(QDateTime(QDate(2000, 1, 1), QTime(0, 0))).toString(),
                                                     "-0.0001", "-3", "x", "False", "-0.001", "", "0"});
}

// All three results must agree: the row with the mark, the row without it, and each field decoded
// alone.
void TestDbfDecode::wholeRecords()
{
    QFETCH(QString, file);
    QFETCH(int, record);
    QFETCH(QStringList, values);

    DbfTable table(fixture(file));
    QVERIFY(table.isOpen());
    DbfFileDefinition layout = layoutOf(table);
    DbfRowMap map = identity(table.size());

    QCOMPARE(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, record, &map, true, 0), values);
    // The row without the mark is the expected list with its last item dropped.
    const QStringList withoutMark = values.mid(0, values.size() - 1);
    QCOMPARE(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, record, &map, false, 0), withoutMark);
    for (int i = 0; i < withoutMark.size(); ++i)
        QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&table, &layout, record, i, &map, 0), withoutMark.at(i));
}

void TestDbfDecode::characterTrimModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    // NAME is 20 wide and record 1 stores two blanks, "AB", then 16 blanks (2 + 2 + 16 = 20).
    const QString stored = "  AB" + QString(16, ' ');
    QTest::newRow("both sides") << 0 << "AB";
    QTest::newRow("leading only") << 1 << "AB" + QString(16, ' ');
    QTest::newRow("trailing only") << 2 << "  AB";
    QTest::newRow("no trimming") << 3 << stored;
    // Any negative mode is expected to behave like mode 3 and keep the stored text untouched.
    QTest::newRow("negative mode") << -1 << stored;
}

void TestDbfDecode::characterTrimModes()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    DbfTable table(fixture("gbk.dbf"));
    DbfFileDefinition layout = layoutOf(table);
    DbfRowMap map = identity(table.size());
    QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 1, 0, &map, mode), shown);
    QCOMPARE(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, 1, &map, false, mode).at(0), shown);
    // Memo text is trimmed on both sides whatever the mode.
    QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 2, 5, &map, mode), QString("gone"));
}

// Number, float and currency texts take the layout's decimals, rounded half away
// from zero on the exact decimal text.
void TestDbfDecode::numbersFollowLayoutDecimals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    // AMOUNT of record 0 is 1234.50: with 3 decimals it gives 1234.500; with 0 the .50 rounds away
    // from zero to 1235.
    QTest::newRow("more decimals") << "gbk.dbf" << 0 << 1 << 3 << "1234.500";
    QTest::newRow("no decimals rounds up") << "gbk.dbf" << 0 << 1 << 0 << "1235";
    QTest::newRow("integer gets decimals") << "gbk.dbf" << 0 << 2 << 2 << "7.00";
    // 0.25 to one decimal gives 0.3, not 0.2, because the half rounds away from zero on the
    // decimal text.
    QTest::newRow("half rounds away from zero") << "gbk.dbf" << 2 << 1 << 1 << "0.3";
    QTest::newRow("long amount cut to one decimal") << "gbk.dbf" << 1 << 1 << 1 << "1234567890123456.8";
    // 922337203685477.5807 to 3 decimals is rounded up at the last digit to .581.
    QTest::newRow("currency rounded") << "vfp.dbf" << 0 << 2 << 3 << "922337203685477.581";
    // -0.0001 to two decimals rounds to zero and is shown without a minus sign; the same holds for
    // -0.001 in row 154.
    QTest::newRow("negative currency to zero") << "vfp.dbf" << 2 << 2 << 2 << "0.00";
    QTest::newRow("double field") << "vfp.dbf" << 0 << 3 << 3 << "0.125";
    QTest::newRow("negative double") << "vfp.dbf" << 2 << 3 << 1 << "-2.5";
    QTest::newRow("tiny negative shows zero") << "vfp.dbf" << 2 << 6 << 2 << "0.00";
}

void TestDbfDecode::numbersFollowLayoutDecimals()
{
    QFETCH(QString, file);
    QFETCH(int, record);
    QFETCH(int, field);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    DbfTable table(fixture(file));
    DbfFileDefinition layout = layoutOf(table);
    // getFieldList hands back a list that is edited and then set back with setFieldList; editing
    // alone would leave the layout's list as it was.
    QList<DbfFieldDefinition> fields = layout.getFieldList();
    fields[field].setDecLength(decimals);
    layout.setFieldList(fields);
    DbfRowMap map = identity(table.size());
    QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&table, &layout, record, field, &map, 0), shown);
}

void TestDbfDecode::rowMapAndBounds()
{
    DbfTable table(fixture("gbk.dbf"));
    DbfFileDefinition layout = layoutOf(table);

    // View row 0 of a "deleted only" filter is table record 2.
    DbfRowMap deletedOnly = mapOf({2});
    // View row 0 of the map {2} reads record 2, the deleted one.
    QCOMPARE(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 0, 0, &deletedOnly, 0),
             QString::fromUtf8("删除记录"));
    QCOMPARE(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, 0, &deletedOnly, true, 0).last(), QString("1"));

    // A view row the map does not hold has no values (it is not record 0).
    QVERIFY(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, 1, &deletedOnly, true, 0).isEmpty());
    // A view row past the map's end gives empty text and does not fall back to record 0.
    QVERIFY(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 1, 0, &deletedOnly, 0).isEmpty());

    // A map entry pointing past the table, a field index at the count, no table.
    DbfRowMap broken = mapOf({99});
    QVERIFY(Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, 0, &broken, false, 0).isEmpty());
    DbfRowMap map = identity(table.size());
    // getFieldCount() is one past the last field index.
    QVERIFY(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 0, layout.getFieldCount(), &map, 0).isEmpty());
    QVERIFY(Utils::getFormatValuesFromdbfTableFile(&table, &layout, 0, -1, &map, 0).isEmpty());
    QVERIFY(Utils::getFormatRowValuesFromdbfTableFile(nullptr, &layout, 0, &map, false, 0).isEmpty());
    // A default-constructed table is never opened, so it must give an empty row as a null table
    // does.
    DbfTable closed;
    QVERIFY(Utils::getFormatRowValuesFromdbfTableFile(&closed, &layout, 0, &map, false, 0).isEmpty());
}

// The test runs without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDbfDecode)
#include "tst_dbfdecode.moc"
