// The byte test of the cell search never turns down a record that has a cell
// holding the search text (as the search decodes and compares it), for every
// kind of file, and turns down the records that cannot.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "model/dbffiledefinition.h"
#include "model/dbftable.h"
#include "model/utils.h"
#include "support/dbftables.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "model/textslices.h"
#include "view/cellsearchfilter.h"
#include "view/characterstarts.h"
#include "view/encodingbytes.h"

namespace {

QTextCodec *gb()
{
    return QTextCodec::codecForName("GB18030");
}

QByteArray enc(const QString &text, int width = -1)
{
    QByteArray b = gb()->fromUnicode(text);
    if (width >= 0)
        b = b.leftJustified(width, ' ', true);
    return b;
}

const QChar kKelvin(0x212a);

// One table of records of a kind, its decoder and its filter maker.
struct Kind
{
    QString name;
    QList<QByteArray> records; // bytes as stored (plain)
    std::function<QStringList(int)> decode;
    std::function<CellSearchFilter(const QString &)> filter;
};

// A dBase III table in code page GB18030: NAME C(12), AMOUNT N(10,2), BDATE D, FLAG L.
QByteArray dbfFile(const QList<QByteArray> &records)
{
    return DbfTables::fieldsTable({{"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}, {"BDATE", 'D', 8, 0}, {"FLAG", 'L', 1, 0}},
                                  records, '\x7a');
}

// The layout of a table of number fields only.
DbfFileDefinition numberLayout(const QList<DbfTables::Field> &fields)
{
    DbfFileDefinition layout;
    QList<DbfFieldDefinition> defs;
    for (const DbfTables::Field &f : fields) {
        DbfFieldDefinition d;
        d.setFieldType(DbfField::Number);
        d.setDecLength(f.decimals);
        defs << d;
    }
    layout.setFieldList(defs);
    layout.setFieldCount(defs.size());
    return layout;
}

} // namespace

class TestCellSearchFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void letsThroughEveryRecordWithAHit_data();
    void letsThroughEveryRecordWithAHit();
    void looksForTheDigitsOfDbfNumbersAndDates_data();
    void looksForTheDigitsOfDbfNumbersAndDates();
    void dbfNumberShownAsTextKeepsItsStoredText();
    void dbfNumbersShownOtherwiseThanStored();
    void dbfRoundedNumbersFoundFromTheirDigits();
    void readsCharactersAsTheCodecDoes_data();
    void readsCharactersAsTheCodecDoes();
    void findsTheStartOfTheCharacterThatHoldsAByte_data();
    void findsTheStartOfTheCharacterThatHoldsAByte();
    void charactersTakenForTheirBytesComeFromNothingElse_data();
    void charactersTakenForTheirBytesComeFromNothingElse();
    void csvSeparatorThatIsASecondByte_data();
    void csvSeparatorThatIsASecondByte();

private:
    QList<Kind> kinds;
    QTemporaryDir dir;
    OFDFileDefinition ofdLayout;
    FIXEDFileDefinition fixedLayout;
    CsvFileDefinition csvLayout;
    DbfFileDefinition dbfLayout;
    DbfTable dbf;
    QList<QByteArray> ofdRecords, fixedRecords, csvRecords;
};

void TestCellSearchFilter::initTestCase()
{
    QVERIFY(dir.isValid());

    // OFD: C 10, N 9.2, A 6, C 12, X 4 (a type shown as stored).
    ofdLayout = TestLayouts::ofd({{QStringLiteral("C"), 10}, {QStringLiteral("N"), 9, 2}, {QStringLiteral("A"), 6},
                                  {QStringLiteral("C"), 12}, {QStringLiteral("X"), 4}});
    ofdRecords = {
        enc(QStringLiteral("ACCTdesk"), 10) + "000012345" + "000001" + enc(QStringLiteral("华夏成长混合"), 12) + "ab  ",
        enc(kKelvin + QStringLiteral("elvin"), 10) + "-00012345" + "A1B2C3" + enc(QStringLiteral("1,234"), 12) + "1234",
        enc(QStringLiteral("ＡＢＣ"), 10) + "000000000" + "      " + enc(QStringLiteral("€ 招商"), 12) + " .- ",
        enc(QStringLiteral("ACCTDESK12"), 10) + "000123456" + "000002" + enc(QStringLiteral("a\"b"), 12) + "xyz ",
        enc(QStringLiteral("  0012345"), 10) + "  0012345" + "12.345" + enc(QStringLiteral("易方达"), 12) + "    ",
        enc(QStringLiteral("short"), 10) + "000000100", // shorter than the layout
        QByteArray("ab") + QByteArray::fromHex("d6") + "       " + "00000-100" + "K12000" + enc(QStringLiteral("inf"), 12) + "true",
    };
    kinds.append({QStringLiteral("OFD"), ofdRecords,
                  [this](int r) {
                      return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&ofdRecords, &ofdLayout, 0, r);
                  },
                  [this](const QString &t) { return CellSearchFilter::forOfd(t, ofdLayout, TestLayouts::ofdCodec()); }});

    // FIXED, lengths in characters: C 6, N 7.2, C 4.
    fixedLayout = TestLayouts::fixed({{QStringLiteral("C"), 6}, {QStringLiteral("N"), 7, 2}, {QStringLiteral("C"), 4}}, 1);
    fixedRecords = {
        enc(QStringLiteral("华夏成长混合") + QStringLiteral("0012345") + QStringLiteral("ACCT")),
        enc(QStringLiteral("desk  ") + QStringLiteral("-001234") + QStringLiteral("ＡＢＣ ")),
        enc(QStringLiteral("€1,234") + QStringLiteral("0000000") + kKelvin + QStringLiteral("elv")),
        enc(QStringLiteral("招商") + QStringLiteral("  ") + QStringLiteral("12.3456") + QStringLiteral("true")),
    };
    kinds.append({QStringLiteral("FIXED"), fixedRecords,
                  [this](int r) {
                      return Utils::getFormatRowValuesFromfixedFileContentQStringList(&fixedRecords, &fixedLayout, 0, r);
                  },
                  [this](const QString &t) { return CellSearchFilter::forFixed(t, fixedLayout); }});

    // CSV, UTF-8, quotes cleared, values trimmed, the second column scaled by 10^2.
    csvLayout = TestLayouts::csv({QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("备注"),
                                  QStringLiteral("其他")});
    QList<CsvFieldDefinition> columns = csvLayout.getFieldList();
    columns[1].setIsNumber(1);
    columns[1].setDecimalPointShift(2);
    csvLayout.setFieldList(columns);
    csvLayout.setClearQuotes(true);
    csvLayout.setTrim(true);
    csvRecords = {
        QStringLiteral("ACCTdesk,12345,\"a\"\"b\",华夏成长混合").toUtf8(),
        QStringLiteral("x,-500,\"q,r\",  spaced  ").toUtf8(),
        QStringLiteral("y,5,\"\"\"quoted\"\"\",1,234").toUtf8(),
        QStringLiteral("z,1e3,inf,K12000").toUtf8(),
        (QStringLiteral("\"ＡＢＣ\",0.5,") + kKelvin + QStringLiteral("elvin,€")).toUtf8(),
        QStringLiteral("only").toUtf8(),
    };
    kinds.append({QStringLiteral("CSV"), csvRecords,
                  [this](int r) {
                      return Utils::getRowCsvValuesFromcsvFileContentQStringList(&csvRecords, &csvLayout, 0, r);
                  },
                  [this](const QString &t) { return CellSearchFilter::forCsv(t, csvLayout); }});

    // DBF.
    const QList<QByteArray> dbfRecords = {
        " " + enc(QStringLiteral("华夏成长"), 12) + QByteArray("1234.5").rightJustified(10) + "20240115" + "T",
        " " + enc(QStringLiteral("ACCTdesk"), 12) + QByteArray("-5").rightJustified(10) + "19991231" + "F",
        "*" + enc(QStringLiteral("  ＡＢＣ  "), 12) + QByteArray("0.25").rightJustified(10) + "        " + "?",
        " " + enc(kKelvin + QStringLiteral("elvin 1,234"), 12) + QByteArray("abc").rightJustified(10) + "2024011x" + "Y",
        // More decimals than the field has: shown rounded, as "10.00".
        " " + enc(QStringLiteral("rounded"), 12) + QByteArray("9.999").rightJustified(10) + "20240301" + "F",
        // No date: shown as stored, read as Latin-1.
        " " + enc(QString(), 12) + QByteArray(10, ' ') + "abk\"    " + "?",
    };
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    QVERIFY(TestFiles::write(path, dbfFile(dbfRecords)));
    QVERIFY2(dbf.open(path), qPrintable(dbf.errorString()));
    QList<DbfFieldDefinition> dbfFields;
    for (const int type : {0, 5, 1, 3}) {
        DbfFieldDefinition f;
        f.setFieldType(type);
        f.setDecLength(type == 5 ? 2 : 0);
        dbfFields << f;
    }
    dbfLayout.setFieldList(dbfFields);
    dbfLayout.setFieldCount(dbfFields.size());
    kinds.append({QStringLiteral("DBF"), dbfRecords,
                  [this](int r) { return Utils::getFormatRowValuesFromdbfTableFile(&dbf, &dbfLayout, r, nullptr, false, 0); },
                  [this](const QString &t) { return CellSearchFilter::forDbf(t, dbfLayout, dbf); }});
}

void TestCellSearchFilter::letsThroughEveryRecordWithAHit_data()
{
    QTest::addColumn<QString>("text");
    // True: no record of any kind holds the text, and the test turns them all down.
    QTest::addColumn<bool>("nowhere");

    QTest::newRow("nowhere") << QStringLiteral("zqzqzq") << true;
    QTest::newRow("Chinese, nowhere") << QStringLiteral("华夏成长混合基金") << true;
    QTest::newRow("ASCII") << QStringLiteral("ACCT") << false;
    QTest::newRow("lower case") << QStringLiteral("acctdesk") << false;
    QTest::newRow("mixed case") << QStringLiteral("aCcTdEsK") << false;
    QTest::newRow("Chinese") << QStringLiteral("成长混") << false;
    QTest::newRow("Chinese and ASCII") << QStringLiteral("€ 招") << false;
    QTest::newRow("full-width letters, other case") << QStringLiteral("ａｂｃ") << false;
    QTest::newRow("Kelvin sign for k") << QStringLiteral("KELVIN") << false;
    QTest::newRow("Kelvin sign in a text read as Latin-1") << kKelvin + QStringLiteral("\"") << false;
    QTest::newRow("digits") << QStringLiteral("12345") << false;
    QTest::newRow("digits with a point") << QStringLiteral("123.45") << false;
    QTest::newRow("point put in by the format") << QStringLiteral("3.4") << false;
    QTest::newRow("sign joined to digits") << QStringLiteral("-1") << false;
    QTest::newRow("negative amount") << QStringLiteral("-123.45") << false;
    QTest::newRow("zero amount") << QStringLiteral("0.00") << false;
    QTest::newRow("thousands separator") << QStringLiteral("1,234") << false;
    QTest::newRow("scaled number") << QStringLiteral("0.005") << false;
    QTest::newRow("scaled exponent") << QStringLiteral("10.00") << false;
    QTest::newRow("infinity") << QStringLiteral("inf") << false;
    QTest::newRow("quote") << QStringLiteral("\"") << false;
    QTest::newRow("doubled quote cleared") << QStringLiteral("a\"b") << false;
    QTest::newRow("quoted value") << QStringLiteral("\"quoted\"") << false;
    QTest::newRow("across a field boundary") << QStringLiteral("K12000") << false;
    QTest::newRow("across fields, nowhere") << QStringLiteral("desk0000") << false;
    // Bytes that run across the edge of two fields, in no cell.
    QTest::newRow("across a number and a code") << QStringLiteral("45A1B") << true;
    QTest::newRow("across a text and a number") << QStringLiteral("esk  -0") << true;
    QTest::newRow("across a date and a logical") << QStringLiteral("0115T") << true;
    // Bytes of two characters next to each other that read as a third one: 成长
    // is "B3 C9" "B3 A4" in GB18030, and "C9 B3" is 沙.
    QTest::newRow("across two characters") << QStringLiteral("沙") << true;
    // The separator of a CSV record between two values, in no value; inside a
    // quoted value it is found.
    QTest::newRow("separator between values") << QStringLiteral(",12345,") << true;
    QTest::newRow("separator inside quotes") << QStringLiteral("q,r") << false;
    QTest::newRow("blank") << QStringLiteral(" ") << false;
    QTest::newRow("point") << QStringLiteral(".") << false;
    QTest::newRow("date") << QStringLiteral("2024-01") << false;
    QTest::newRow("logical") << QStringLiteral("TRUE") << false;
    QTest::newRow("cut character") << QStringLiteral("ab") + QChar(0xfffd) << false;
}

void TestCellSearchFilter::letsThroughEveryRecordWithAHit()
{
    QFETCH(QString, text);
    QFETCH(bool, nowhere);
    int allHits = 0;
    for (const Kind &kind : kinds) {
        const CellSearchFilter filter = kind.filter(text);
        int hits = 0;
        int passed = 0;
        for (int r = 0; r < kind.records.size(); ++r) {
            const QStringList values = kind.decode(r);
            bool hit = false;
            for (const QString &v : values)
                hit = hit || v.contains(text, Qt::CaseInsensitive);
            const bool may = filter.mayMatch(kind.records.at(r));
            hits += hit;
            passed += may;
            QVERIFY2(!hit || may, qPrintable(QStringLiteral("%1 record %2: %3").arg(kind.name).arg(r).arg(values.join(QLatin1Char('|')))));
        }
        if (nowhere) {
            QCOMPARE(hits, 0);
            QVERIFY2(!filter.passesAll() && passed == 0, qPrintable(kind.name));
        }
        allHits += hits;
    }
    // Every other text is somewhere, so the test above was made.
    if (!nowhere && QByteArray(QTest::currentDataTag()) != "across fields, nowhere")
        QVERIFY(allHits > 0);
}

void TestCellSearchFilter::looksForTheDigitsOfDbfNumbersAndDates_data()
{
    // Numbers and dates of a DBF table are shown otherwise than stored ("1234.5"
    // as "1234.50", "20240115" as "2024-01-15"); their digits are in the bytes
    // all the same, so a record without them is not decoded. A number that is no
    // plain decimal ("abc") is shown as it stands, and one with more decimals than
    // its field ("9.999" in N(10,2)) is shown rounded ("10.00"): such a record is
    // decoded when the text could be a number with no more decimals than the field
    // shows.
    // `found`: the records a cell of which shows the text, as the search decodes them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("decoded");
    QTest::addColumn<QList<int>>("found");
    // A decimal other than 0 after the point: a rounded number shows the text only
    // where its integer digits are stored ("9.999" shows "10.00", no "1234.5").
    QTest::newRow("amount as shown") << QStringLiteral("1234.50") << QList<int>{0, 3} << QList<int>{0};
    // Three decimals: no number of a field of two shows them, rounded or not.
    QTest::newRow("decimals padded") << QStringLiteral("0.250") << QList<int>{2} << QList<int>{};
    QTest::newRow("digits on both sides of the point") << QStringLiteral("34.5") << QList<int>{0, 3} << QList<int>{0};
    QTest::newRow("carried into the integer digits") << QStringLiteral("10.5") << QList<int>{3} << QList<int>{};
    QTest::newRow("carry stopped before the point") << QStringLiteral("9.9") << QList<int>{3, 4} << QList<int>{};
    // "9.999" in N(10,2): the carry runs into a digit the bytes do not hold.
    QTest::newRow("rounded up to the field's decimals") << QStringLiteral("10.00") << QList<int>{3, 4} << QList<int>{4};
    QTest::newRow("date as shown") << QStringLiteral("2024-01-15") << QList<int>{0} << QList<int>{0};
    QTest::newRow("part of a date") << QStringLiteral("9-12-3") << QList<int>{1} << QList<int>{1};
    QTest::newRow("no number, no date") << QStringLiteral("ab") << QList<int>{3, 5} << QList<int>{3, 5};
}

void TestCellSearchFilter::looksForTheDigitsOfDbfNumbersAndDates()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, decoded);
    QFETCH(QList<int>, found);
    const Kind &kind = kinds.last();
    QCOMPARE(kind.name, QStringLiteral("DBF"));
    const CellSearchFilter filter = kind.filter(text);
    QVERIFY(!filter.passesAll());
    QList<int> passed;
    QList<int> hits;
    for (int r = 0; r < kind.records.size(); ++r) {
        if (filter.mayMatch(kind.records.at(r)))
            passed << r;
        if (kind.decode(r).join(QLatin1Char('|')).contains(text, Qt::CaseInsensitive))
            hits << r;
    }
    QCOMPARE(passed, decoded);
    QCOMPARE(hits, found);
    // The search's road over the table's block: the first and the last record let through.
    const int last = kind.records.size() - 1;
    const DbfRowMap rows = DbfRowMap::identity(kind.records.size());
    QCOMPARE(filter.firstCandidate(dbf, rows, 0, last, true), qint64(decoded.value(0, last + 1)));
    QCOMPARE(filter.firstCandidate(dbf, rows, last, 0, false), qint64(decoded.isEmpty() ? -1 : decoded.last()));
}

void TestCellSearchFilter::dbfNumberShownAsTextKeepsItsStoredText()
{
    // A table of numbers only, the layout showing them as text: a cell shows the
    // stored text as it stands (read as Latin-1), whatever it is.
    const QString path = dir.filePath(QStringLiteral("N.DBF"));
    const QList<QByteArray> records = {" " + QByteArray("abc").rightJustified(8),
                                       " " + QByteArray("\xe9t\xe9").rightJustified(8),
                                       " " + QByteArray("12.5").rightJustified(8)};
    QVERIFY(TestFiles::write(path, DbfTables::fieldsTable({{"AMOUNT", 'N', 8, 2}}, records, '\x7a')));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout;
    DbfFieldDefinition field;
    field.setFieldType(0);
    layout.setFieldList({field});
    layout.setFieldCount(1);
    for (const QString &text : {QStringLiteral("bc"), QStringLiteral("\u00e9t"), QStringLiteral("12.5")}) {
        const CellSearchFilter filter = CellSearchFilter::forDbf(text, layout, table);
        for (int r = 0; r < records.size(); ++r) {
            const QStringList values = Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, r, nullptr, false, 0);
            if (values.join(QLatin1Char('|')).contains(text, Qt::CaseInsensitive))
                QVERIFY2(filter.mayMatch(records.at(r)), qPrintable(text + QStringLiteral(" in record %1").arg(r)));
        }
    }
}

void TestCellSearchFilter::dbfNumbersShownOtherwiseThanStored()
{
    // A record is decoded when a number field holds anything but a plain decimal
    // within the field's decimals ([blanks][sign][digits][.digits][blanks], a
    // digit at least): it may be shown rounded or read as a double. Random
    // numbers, near-plain and not, in fields from 1 to 40 bytes wide, one at the
    // very end of the record; the text is in no byte, so only such numbers make
    // a record pass.
    const QList<DbfTables::Field> fields = {{"A", 'N', 1, 0},  {"B", 'N', 10, 2}, {"C", 'N', 16, 4}, {"D", 'N', 17, 3},
                                            {"E", 'N', 20, 5}, {"F", 'N', 32, 8}, {"G", 'N', 40, 2}, {"H", 'N', 3, 1}};
    QRandomGenerator rng(38);
    const char alphabet[] = " 012345678.-+e*";
    auto number = [&](int length) {
        QByteArray b;
        switch (rng.bounded(16)) {
        case 0: // any bytes of the alphabet
            for (int i = 0; i < length; ++i)
                b += alphabet[rng.bounded(int(sizeof alphabet) - 1)];
            return b;
        case 1:
            return QByteArray(length, ' ');
        default: { // near a plain decimal
            QByteArray v = QByteArray::number(rng.bounded(100000));
            if (rng.bounded(2))
                v += '.' + QByteArray::number(rng.bounded(100000)).left(rng.bounded(7));
            if (rng.bounded(4) == 0)
                v.prepend("-+"[rng.bounded(2)]);
            v.replace('9', '8');
            v = v.right(length);
            const int pad = length - v.size();
            const int left = rng.bounded(pad + 1);
            b = QByteArray(left, ' ') + v + QByteArray(pad - left, ' ');
            if (rng.bounded(8) == 0) // a blank, point or sign in between, or an exponent
                b[rng.bounded(length)] = " .-+e"[rng.bounded(5)];
            return b;
        }
        }
    };
    QList<QByteArray> records;
    for (int r = 0; r < 3000; ++r) {
        QByteArray rec(" ");
        for (const DbfTables::Field &f : fields)
            rec += number(f.length);
        records << rec;
    }
    const QString path = dir.filePath(QStringLiteral("P.DBF"));
    QVERIFY(TestFiles::write(path, DbfTables::fieldsTable(fields, records, '\x7a')));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout = numberLayout(fields);
    const CellSearchFilter filter = CellSearchFilter::forDbf(QStringLiteral("99"), layout, table);
    const QRegularExpression plain(QStringLiteral("^ *[-+]?([0-9]*)(?:\\.([0-9]*))? *$"));
    int passed = 0;
    for (int r = 0; r < records.size(); ++r) {
        bool shownOtherwise = false;
        int at = 1;
        for (const DbfTables::Field &f : fields) {
            const QString value = QString::fromLatin1(records.at(r).mid(at, f.length));
            at += f.length;
            if (value.trimmed().isEmpty())
                continue;
            const QRegularExpressionMatch m = plain.match(value);
            shownOtherwise = shownOtherwise || !m.hasMatch() || m.captured(1).size() + m.captured(2).size() == 0
                             || m.captured(2).size() > f.decimals;
        }
        passed += shownOtherwise;
        QVERIFY2(filter.mayMatch(table.peekRecord(r), table.recordLength()) == shownOtherwise,
                 qPrintable(QStringLiteral("record %1: [%2]").arg(r).arg(QString::fromLatin1(records.at(r)))));
    }
    QVERIFY(passed > 100 && passed < 2900);
}

void TestCellSearchFilter::dbfRoundedNumbersFoundFromTheirDigits()
{
    // Random numbers rich in nines (so that rounding carries, at times into the
    // integer digits and past the first one), some with an exponent, and texts cut
    // from the values as shown around their point: no record with a cell that
    // holds the text is turned down, on either road, and most of the others are.
    const QList<DbfTables::Field> fields = {{"A", 'N', 8, 2}, {"B", 'N', 12, 3}, {"C", 'N', 7, 1}};
    QRandomGenerator rng(3801);
    auto digits = [&](int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += rng.bounded(3) ? '9' : char('0' + rng.bounded(10));
        return b;
    };
    QList<QByteArray> records;
    for (int r = 0; r < 2000; ++r) {
        QByteArray rec(" ");
        for (const DbfTables::Field &f : fields) {
            QByteArray v = rng.bounded(12) == 0 ? digits(1) + "." + digits(1) + "e" + QByteArray::number(rng.bounded(3))
                                                : digits(1 + rng.bounded(3)) + "." + digits(rng.bounded(6));
            if (rng.bounded(5) == 0)
                v.prepend('-');
            rec += v.right(f.length).rightJustified(f.length);
        }
        records << rec;
    }
    const QString path = dir.filePath(QStringLiteral("R.DBF"));
    QVERIFY(TestFiles::write(path, DbfTables::fieldsTable(fields, records, '\x7a')));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout = numberLayout(fields);
    QList<QStringList> shown;
    for (int r = 0; r < records.size(); ++r)
        shown << Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, r, nullptr, false, 0);
    const DbfRowMap rows = DbfRowMap::identity(records.size());
    const int last = records.size() - 1;
    int turnedDown = 0;
    for (int t = 0; t < 300; ++t) {
        const QString value = shown.at(rng.bounded(records.size())).at(rng.bounded(fields.size()));
        const int point = value.indexOf(QLatin1Char('.'));
        if (point < 0)
            continue;
        const int from = rng.bounded(point + 1);
        const QString text = value.mid(from, point + 1 - from + rng.bounded(value.size() - point));
        const CellSearchFilter filter = CellSearchFilter::forDbf(text, layout, table);
        int firstHit = -1;
        int lastHit = -1;
        for (int r = 0; r < records.size(); ++r) {
            const bool hit = shown.at(r).join(QLatin1Char('|')).contains(text);
            const bool may = filter.mayMatch(table.peekRecord(r), table.recordLength());
            QVERIFY2(!hit || may, qPrintable(QStringLiteral("text %1, record %2: %3").arg(text).arg(r).arg(shown.at(r).join(QLatin1Char('|')))));
            turnedDown += !may;
            if (hit && firstHit < 0)
                firstHit = r;
            if (hit)
                lastHit = r;
        }
        QVERIFY(filter.firstCandidate(table, rows, 0, last, true) <= firstHit);
        QVERIFY(filter.firstCandidate(table, rows, last, 0, false) >= lastHit);
    }
    // (Letting every rounded number through turns down about 45,000 here.)
    QVERIFY2(turnedDown > 30 * records.size(), qPrintable(QString::number(turnedDown)));
}

void TestCellSearchFilter::readsCharactersAsTheCodecDoes_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<int>("reading");
    using CharacterStarts::Reading;
    QTest::newRow("GB18030") << QByteArray("GB18030") << int(Reading::Gb18030);
    QTest::newRow("GBK") << QByteArray("GBK") << int(Reading::Gbk);
    QTest::newRow("GB2312") << QByteArray("GB2312") << int(Reading::Gbk);
    QTest::newRow("Big5") << QByteArray("Big5") << int(Reading::Big5);
    QTest::newRow("Big5-HKSCS") << QByteArray("Big5-HKSCS") << int(Reading::Big5Hkscs);
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << int(Reading::ShiftJis);
    QTest::newRow("CP932") << QByteArray("CP932") << int(Reading::ShiftJis);
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << int(Reading::EucJp);
    QTest::newRow("EUC-KR") << QByteArray("EUC-KR") << int(Reading::EucKr);
    QTest::newRow("CP949") << QByteArray("CP949") << int(Reading::EucKr);
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << int(Reading::Synchronised);
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << int(Reading::Synchronised);
    QTest::newRow("Windows-1252") << QByteArray("Windows-1252") << int(Reading::Synchronised);
    // Encodings that shift between character sets: a byte's reading depends on
    // what came before, so nothing is stepped over.
    QTest::newRow("ISO-2022-JP") << QByteArray("ISO-2022-JP") << int(Reading::Unknown);
    QTest::newRow("HZ-GB-2312") << QByteArray("HZ-GB-2312") << int(Reading::Unknown);
}

void TestCellSearchFilter::readsCharactersAsTheCodecDoes()
{
    // Every character the reading steps over is one character of the codec, as
    // the decoders read it, whatever follows it: each one the reading takes
    // (every byte, every pair of bytes, every four-byte sequence of GB18030 and
    // every three-byte one of EUC-JP) followed by an ASCII letter, a digit, a
    // blank and a character of two bytes.
    QFETCH(QByteArray, codec);
    QFETCH(int, reading);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    const auto r = CharacterStarts::readingOf(c);
    QCOMPARE(int(r), reading);
    if (!CharacterStarts::steps(r))
        return;
    // The character of two bytes: one that the codec holds.
    QByteArray pair;
    for (const ushort u : {0x4e00, 0x3042, 0xac00, 0x5341}) {
        const QByteArray b = TextSlices::encode(c, QString(QChar(u)));
        if (b.size() == 2 && TextSlices::decode(c, b) == QString(QChar(u))) {
            pair = b;
            break;
        }
    }
    QVERIFY(!pair.isEmpty());
    const QByteArray followers[] = {QByteArrayLiteral("A"), QByteArrayLiteral("0"), QByteArrayLiteral(" "), pair};
    int taken = 0;
    auto check = [&](const QByteArray &bytes, int follower) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        if (CharacterStarts::lengthAt(r, p, bytes.size()) != bytes.size())
            return true;
        ++taken;
        const QString one = TextSlices::decode(c, bytes);
        const QByteArray &after = followers[follower];
        const bool single = one.size() == 1 || (one.size() == 2 && one.at(0).isHighSurrogate());
        return single && TextSlices::decode(c, bytes + after) == one + TextSlices::decode(c, after);
    };
    auto bytesOf = [](std::initializer_list<int> values) {
        QByteArray b;
        for (const int v : values)
            b += char(v);
        return b;
    };
    for (int b = 0x80; b <= 0xff; ++b) {
        for (int f = 0; f < 4; ++f)
            QVERIFY2(check(bytesOf({b}), f), qPrintable(QString::number(b, 16)));
        for (int t = 0; t <= 0xff; ++t) {
            const QByteArray two = bytesOf({b, t});
            for (int f = 0; f < 4; ++f)
                QVERIFY2(check(two, f), qPrintable(QString::fromLatin1(two.toHex())));
        }
    }
    if (r == CharacterStarts::Reading::EucJp) {
        for (int t1 = 0x80; t1 <= 0xff; ++t1) {
            for (int t2 = 0x80; t2 <= 0xff; ++t2) {
                const QByteArray three = bytesOf({0x8f, t1, t2});
                if (!check(three, (t1 + t2) % 4))
                    QFAIL(qPrintable(QString::fromLatin1(three.toHex())));
            }
        }
    }
    if (r == CharacterStarts::Reading::Gb18030) {
        int n = 0;
        for (int b1 = 0x81; b1 <= 0xfe; ++b1) {
            for (int b2 = 0x30; b2 <= 0x39; ++b2) {
                for (int b3 = 0x81; b3 <= 0xfe; ++b3) {
                    for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                        const QByteArray four = bytesOf({b1, b2, b3, b4});
                        if (!check(four, n++ % 4))
                            QFAIL(qPrintable(QString::fromLatin1(four.toHex())));
                    }
                }
            }
        }
    }
    QVERIFY(taken > 10000);
}

void TestCellSearchFilter::findsTheStartOfTheCharacterThatHoldsAByte_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::newRow("GB18030") << QByteArray("GB18030");
    QTest::newRow("GBK") << QByteArray("GBK");
    QTest::newRow("Big5") << QByteArray("Big5");
    QTest::newRow("Big5-HKSCS") << QByteArray("Big5-HKSCS");
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS");
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP");
    QTest::newRow("EUC-KR") << QByteArray("EUC-KR");
}

void TestCellSearchFilter::findsTheStartOfTheCharacterThatHoldsAByte()
{
    // Texts of random characters of the codec, each encoded on its own, so that
    // where each starts is known, and now and then a byte that starts none: the
    // start of the character that holds each byte, read from the first byte (or
    // from any character's start); no answer past a byte that starts none.
    QFETCH(QByteArray, codec);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    const auto reading = CharacterStarts::readingOf(c);
    QRandomGenerator rng(29);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        QVector<int> startOfByte;
        int broken = -1; // where the first byte that starts no character is
        const int count = 1 + rng.bounded(40);
        for (int i = 0; i < count; ++i) {
            QByteArray ch;
            if (broken < 0 && rng.bounded(60) == 0) {
                // 0x80 or 0xFF (0xFF where 0x80 is a character, as in GBK).
                ch = QByteArray(1, char(0x80 + rng.bounded(2) * 0x7f));
                if (CharacterStarts::lengthAt(reading, reinterpret_cast<const uchar *>(ch.constData()), 1) != 0)
                    ch = QByteArray(1, char(0xff));
                broken = bytes.size();
            } else if (rng.bounded(4) == 0) {
                ch = QByteArray(1, char(rng.bounded(0x20, 0x7f)));
            } else {
                // Now and then a half-width katakana (one byte in Shift_JIS, two in
                // EUC-JP).
                const uint u = rng.bounded(8) == 0   ? uint(rng.bounded(0xff61, 0xffa0))
                               : rng.bounded(4) == 0 ? uint(rng.bounded(0x80, 0x10000))
                                                     : uint(rng.bounded(0x4e00, 0x9fa6));
                if (QChar::isSurrogate(u))
                    continue;
                const QString text = QString(QChar(ushort(u)));
                ch = TextSlices::encode(c, text);
                if (ch.isEmpty() || uchar(ch.at(0)) < 0x80 || TextSlices::decode(c, ch) != text)
                    continue;
            }
            for (int k = 0; k < ch.size(); ++k)
                startOfByte << bytes.size();
            bytes += ch;
        }
        const int end = bytes.size();
        for (int at = 0; at < end; ++at) {
            const int from = startOfByte.at(rng.bounded(at + 1));
            const int start = CharacterStarts::startOf(reading, bytes.constData(), from, at, end);
            QCOMPARE(start, broken >= from && broken < at ? -1 : startOfByte.at(at));
        }
    }
}

void TestCellSearchFilter::charactersTakenForTheirBytesComeFromNothingElse_data()
{
    // Characters the search takes for their bytes, and characters it must not
    // (given by two byte sequences, as Big5's 十 at A2CC and A451, or Shift_JIS's
    // ∵ at 81E6, 879A and FA5B): `taken` and `notTaken`.
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("notTaken");
    QTest::addColumn<int>("atLeast"); // characters taken
    QTest::newRow("GBK") << QByteArray("GBK") << QStringLiteral("灰交易A€") << QString() << 20000;
    QTest::newRow("Big5") << QByteArray("Big5") << QStringLiteral("灰交易A") << QStringLiteral("十卅═") << 15000;
    QTest::newRow("Big5-HKSCS") << QByteArray("Big5-HKSCS") << QStringLiteral("灰交易A嘅") << QStringLiteral("十卅═")
                                << 15000;
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QStringLiteral("灰交易A表ソｱ") << QStringLiteral("∵√Ⅰ")
                               << 7000;
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << QStringLiteral("灰交易A表ｱ") << QStringLiteral("∵√") << 10000;
    QTest::newRow("EUC-KR") << QByteArray("EUC-KR") << QStringLiteral("交易A가갂") << QString() << 15000;
    QTest::newRow("Windows-1252") << QByteArray("Windows-1252") << QStringLiteral("A€‰") << QStringLiteral("é灰") << 100;
}

void TestCellSearchFilter::charactersTakenForTheirBytesComeFromNothingElse()
{
    // A character the search takes for its bytes is read back from them, and
    // wherever the codec gives it, from any byte, pair of bytes (or EUC-JP's
    // three), it gives it from those bytes: the sequence read with them apart,
    // as a character of their own, reads the same. An ASCII letter counts in
    // either case.
    QFETCH(QByteArray, codec);
    QFETCH(QString, taken);
    QFETCH(QString, notTaken);
    QFETCH(int, atLeast);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    for (const QChar ch : taken)
        QVERIFY2(EncodingBytes::standsForItsBytes(c, ch), qPrintable(QString(ch)));
    for (const QChar ch : notTaken)
        QVERIFY2(!EncodingBytes::standsForItsBytes(c, ch), qPrintable(QString(ch)));
    QVector<QVector<QByteArray>> bytesOf(0x10000);
    int count = 0;
    for (uint u = 1; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u) || !EncodingBytes::standsForItsBytes(c, QChar(ushort(u))))
            continue;
        ++count;
        const QString one = QString(QChar(ushort(u)));
        const QByteArray bytes = c->fromUnicode(one);
        QVERIFY2(TextSlices::decode(c, bytes) == one, qPrintable(QString::number(u, 16)));
        bytesOf[int(u)] << bytes;
        if (EncodingBytes::isAsciiLetter(ushort(u)))
            bytesOf[int(u)] << c->fromUnicode(QString(QChar(ushort(u ^ 0x20))));
    }
    QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
    auto readsApart = [&](const QByteArray &seq) {
        const QString text = TextSlices::decode(c, seq);
        for (const QChar ch : text) {
            const QVector<QByteArray> &own = bytesOf.at(ch.unicode());
            if (own.isEmpty())
                continue;
            bool apart = false;
            for (const QByteArray &b : own) {
                for (int at = seq.indexOf(b); at >= 0 && !apart; at = seq.indexOf(b, at + 1)) {
                    apart = TextSlices::decode(c, seq.left(at)) + TextSlices::decode(c, b)
                                + TextSlices::decode(c, seq.mid(at + b.size()))
                            == text;
                }
            }
            if (!apart)
                return false;
        }
        return true;
    };
    for (int b = 0; b <= 0xff; ++b) {
        const QByteArray single(1, char(b));
        QVERIFY2(readsApart(single), qPrintable(QString::fromLatin1(single.toHex())));
        if (b < 0x80)
            continue;
        for (int t = 0; t <= 0xff; ++t) {
            const QByteArray pair = single + char(t);
            QVERIFY2(readsApart(pair), qPrintable(QString::fromLatin1(pair.toHex())));
        }
    }
    if (CharacterStarts::readingOf(c) == CharacterStarts::Reading::EucJp) {
        for (int t1 = 0x80; t1 <= 0xff; ++t1) {
            for (int t2 = 0x80; t2 <= 0xff; ++t2) {
                const QByteArray three = QByteArray("\x8f") + char(t1) + char(t2);
                if (!readsApart(three))
                    QFAIL(qPrintable(QString::fromLatin1(three.toHex())));
            }
        }
    }
}

void TestCellSearchFilter::csvSeparatorThatIsASecondByte_data()
{
    // GB18030 values split at "|" (0x7C), the second byte of 皘 ("B0 7C"): a "|"
    // shown in a value is one inside quotes, never the second byte of a
    // character, and a separator after the quotes shows none.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("decoded"); // the records the test lets through
    QTest::addColumn<QList<int>>("found");   // those with a cell that shows the text
    QTest::newRow("separator") << QStringLiteral("|") << QList<int>{1} << QList<int>{1};
    QTest::newRow("separator and a letter") << QStringLiteral("|b") << QList<int>{} << QList<int>{};
    QTest::newRow("inside quotes") << QStringLiteral("x|y") << QList<int>{1} << QList<int>{1};
    QTest::newRow("character of the second byte") << QStringLiteral("皘") << QList<int>{0, 2} << QList<int>{0, 2};
}

void TestCellSearchFilter::csvSeparatorThatIsASecondByte()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, decoded);
    QFETCH(QList<int>, found);
    CsvFileDefinition layout = TestLayouts::csv();
    layout.setEcoding(QStringLiteral("GB18030"));
    layout.setSplit(QStringLiteral("|"));
    layout.setClearQuotes(true);
    QList<QByteArray> records = {enc(QStringLiteral("皘A|b")), enc(QStringLiteral("\"x|y\"|b")),
                                 enc(QStringLiteral("\"皘\"|c"))};
    QVERIFY(records.at(0).contains("\xb0\x7c"));
    const CellSearchFilter filter = CellSearchFilter::forCsv(text, layout);
    QList<int> passed;
    QList<int> hits;
    for (int r = 0; r < records.size(); ++r) {
        passed << r;
        if (!filter.mayMatch(records.at(r)))
            passed.removeLast();
        if (Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, r)
                .join(QLatin1Char('\n'))
                .contains(text, Qt::CaseInsensitive))
            hits << r;
    }
    QCOMPARE(hits, found);
    QCOMPARE(passed, decoded);
}

QTEST_GUILESS_MAIN(TestCellSearchFilter)
#include "tst_cellsearchfilter.moc"
