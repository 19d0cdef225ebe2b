// Splitting and decoding of delimiter (CSV) records.
#include <QRandomGenerator>
#include <QRegExp>
#include <QTextCodec>
#include <QtTest>

#include "model/utils.h"

namespace {

// Builds a layout with only the split, quote and trim settings the row functions read. GB18030 is
// the default because split() encodes its records with that codec, so the bytes are decoded with
// the same codec that wrote them.
CsvFileDefinition csvLayout(const QString &split, bool clearQuotes, bool trim, const QString &encoding = "GB18030")
{
    CsvFileDefinition layout;
    layout.setSplit(split);
    layout.setClearQuotes(clearQuotes);
    layout.setTrim(trim);
    layout.setEcoding(encoding);
    return layout;
}

} // namespace

// Each check puts one encoded record into a QList<QByteArray> and reads row 0 through the Utils
// row functions. Each *_data slot supplies the rows its matching slot reads with QFETCH.
class TestCsvDecode : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void oneValueAsTheWholeRowGivesIt();
    void quoteAwareSplitMatchesLookAheadRule();
    void clearQuotes_data();
    void clearQuotes();
    void numberShift_data();
    void numberShift();
    void rowsOutOfRangeAndUnknownCodec();
};

// Each row compares two results. "split" is the raw result, which keeps quotes and blanks.
// "decoded" is the same values after quote clearing and then trimming, each applied only when its
// flag is set.
void TestCsvDecode::split_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("unquote");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("split");
    QTest::addColumn<QStringList>("decoded");

    QTest::newRow("quoted separator kept") << "a,\"b,c\",d" << "," << true << false
                                           << QStringList({"a", "\"b,c\"", "d"}) << QStringList({"a", "b,c", "d"});
    // Without unquoting, quotes do not protect the separator: the same record gives four values,
    // and decoded equals raw.
    QTest::newRow("quotes ignored without unquoting") << "a,\"b,c\",d" << "," << false << false
                                                      << QStringList({"a", "\"b", "c\"", "d"})
                                                      << QStringList({"a", "\"b", "c\"", "d"});
    // With a two-character separator the quotes protect nothing. Only "\"c\"" begins and ends with
    // a quote, so only that value loses its quotes when decoded.
    QTest::newRow("two-character separator splits plainly")
        << "\"a||b\"||\"c\"" << "||" << true << false << QStringList({"\"a", "b\"", "\"c\""})
        << QStringList({"\"a", "b\"", "c"});
    // A trailing separator adds one empty value, so "a,b," gives three values.
    QTest::newRow("ends with separator") << "a,b," << "," << true << false << QStringList({"a", "b", ""})
                                         << QStringList({"a", "b", ""});
    QTest::newRow("empty values count") << ",," << "," << false << false << QStringList({"", "", ""})
                                        << QStringList({"", "", ""});
    QTest::newRow("blank value trimmed") << "a,   ,b" << "," << false << true << QStringList({"a", "   ", "b"})
                                         << QStringList({"a", "", "b"});
    // Unquoting runs on the untrimmed value " \"x\" ". That value does not begin with a quote, so
    // it keeps its quotes, and trimming then leaves "\"x\"".
    QTest::newRow("unquoting before trimming") << " \"x\" ,\"y\"" << "," << true << true
                                               << QStringList({" \"x\" ", "\"y\""}) << QStringList({"\"x\"", "y"});
    QTest::newRow("Chinese") << QString::fromUtf8("基金,\"甲,乙\"") << "," << true << false
                             << QStringList({QString::fromUtf8("基金"), QString::fromUtf8("\"甲,乙\"")})
                             << QStringList({QString::fromUtf8("基金"), QString::fromUtf8("甲,乙")});
    // Separators are literal characters, never patterns.
    QTest::newRow("pipe") << "1|\"2|3\"|4" << "|" << true << false << QStringList({"1", "\"2|3\"", "4"})
                          << QStringList({"1", "2|3", "4"});
    // Dot, letters, star and backslash would be metacharacters or escapes in a pattern. In
    // "a\tbtc" only the letter t splits, and the tab stays inside "a\tb".
    QTest::newRow("dot") << "1.5.x" << "." << true << false << QStringList({"1", "5", "x"})
                         << QStringList({"1", "5", "x"});
    QTest::newRow("letter d") << "1d2d3" << "d" << true << false << QStringList({"1", "2", "3"})
                              << QStringList({"1", "2", "3"});
    QTest::newRow("letter t") << "a\tbtc" << "t" << true << false << QStringList({"a\tb", "c"})
                              << QStringList({"a\tb", "c"});
    QTest::newRow("star") << "a*b" << "*" << true << false << QStringList({"a", "b"}) << QStringList({"a", "b"});
    QTest::newRow("backslash") << "a\\b" << "\\" << true << false << QStringList({"a", "b"})
                               << QStringList({"a", "b"});
    QTest::newRow("tab") << "a\t\"b\tc\"" << "\t" << true << false << QStringList({"a", "\"b\tc\""})
                         << QStringList({"a", "b\tc"});
    // The first comma has one quote after it (odd), so it does not split. The second has none
    // after it (even), so it does, giving "a,\"b" and "c".
    QTest::newRow("unbalanced quote") << "a,\"b,c" << "," << true << false << QStringList({"a,\"b", "c"})
                                      << QStringList({"a,\"b", "c"});
    // An empty separator leaves the whole record as one value.
    QTest::newRow("no separator configured") << "a,b" << "" << true << false << QStringList({"a,b"})
                                             << QStringList({"a,b"});
    // Characters whose GB18030 bytes hold the separator's byte: "亅" is 0x81 0x7C
    // (a "|"), "㐀" is 0x81 0x39 0xEE 0x39 (two "9").
    QTest::newRow("pipe inside a double-byte character") << QString::fromUtf8("亅|a亅b|c") << "|" << true << false
                                                         << QStringList({QString::fromUtf8("亅"), QString::fromUtf8("a亅b"), "c"})
                                                         << QStringList({QString::fromUtf8("亅"), QString::fromUtf8("a亅b"), "c"});
    // Unquoting is off here, so only the split is tested. Per the expected values, the encoded
    // character's bytes never count as a separator.
    QTest::newRow("digit inside a four-byte character") << QString::fromUtf8("1㐀9x") << "9" << false << false
                                                        << QStringList({QString::fromUtf8("1㐀"), "x"})
                                                        << QStringList({QString::fromUtf8("1㐀"), "x"});
}

// Runs every row twice. Level 0 passes the bytes unchanged. Level 6 passes qCompress output and
// expects identical results, so a non-zero level tells the functions to decompress the record
// first.
void TestCsvDecode::split()
{
    QFETCH(QString, record);
    QFETCH(QString, separator);
    QFETCH(bool, unquote);
    QFETCH(bool, trim);
    QFETCH(QStringList, split);
    QFETCH(QStringList, decoded);

    CsvFileDefinition layout = csvLayout(separator, unquote, trim);
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(record);
    for (int level : {0, 6}) {
        QList<QByteArray> records = {level ? qCompress(bytes, level) : bytes};
        // The raw split must not be scaled or unquoted, whatever the layout's flags are.
        QCOMPARE(Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&records, &layout, level, 0), split);
        QCOMPARE(Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, level, 0), decoded);
        // One value alone, as the statistics read it; beyond the last one: empty.
        for (int column = 0; column <= decoded.size(); ++column)
            QCOMPARE(Utils::getRowCsvValueFromcsvFileContentQStringList(&records, &layout, level, 0, column),
                     decoded.value(column));
    }
}

// One value read alone is the value of the whole decoded row, whatever the codec,
// separator, quotes, trimming and scaling, on random records.
void TestCsvDecode::oneValueAsTheWholeRowGivesIt()
{
    // A fixed seed gives the same records on every run, so a failure can be reproduced.
    QRandomGenerator rng(20240116);
    // The pieces combine quotes, doubled quotes, every separator, a tab and multibyte characters.
    // Random concatenations therefore put separators beside quotes and next to encoded characters.
    const QStringList pieces{"a", "1", "2.5", " ", "\"", "\"\"", ",", ";", "|", "||", "\t", "9",
                             QString::fromUtf8("基"), QString::fromUtf8("亅"), QString::fromUtf8("㐀"),
                             QString::fromUtf8("€")};
    const QStringList separators{",", ";", "|", "||", "\t", "9"};
    for (const char *encoding : {"GB18030", "UTF-8"}) {
        QTextCodec *codec = QTextCodec::codecForName(encoding);
        for (int n = 0; n < 2000; ++n) {
            // bounded(2) yields 0 or 1, so quote clearing and trimming are each on in about half
            // the layouts.
            CsvFileDefinition layout = csvLayout(separators.at(rng.bounded(separators.size())), rng.bounded(2),
                                                 rng.bounded(2), QString::fromLatin1(encoding));
            // Column index 1 is numeric with shift 2, so a single-value read must scale it exactly
            // as the whole-row read does. Column 0 keeps the default definition.
            CsvFieldDefinition shifted;
            shifted.setIsNumber(1);
            shifted.setDecimalPointShift(2);
            layout.setFieldList({CsvFieldDefinition(), shifted});
            QString record;
            // The length is 0 to 15 pieces, so empty records are included.
            const int len = rng.bounded(0, 16);
            for (int i = 0; i < len; ++i)
                record += pieces.at(rng.bounded(pieces.size()));
            QList<QByteArray> records = {codec->fromUnicode(record)};
            const QStringList whole = Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, 0);
            // The loop goes one past the last value. QStringList::value returns an empty QString
            // there, so the single read must also return empty.
            for (int column = 0; column <= whole.size(); ++column) {
                const QString one = Utils::getRowCsvValueFromcsvFileContentQStringList(&records, &layout, 0, 0, column);
                // QFAIL with a built message is used instead of QCOMPARE so that the failing
                // record, encoding and separator appear in the output.
                if (one != whole.value(column))
                    QFAIL(qPrintable(QStringLiteral("%1 record [%2] split at [%3]: value %4 is [%5], not [%6]")
                                         .arg(QString::fromLatin1(encoding), record, layout.getSplit())
                                         .arg(column)
                                         .arg(one, whole.value(column))));
            }
        }
    }
}

// The one-pass split gives what the look-ahead expression gives (a separator
// followed by an even number of quotes splits) on random records.
void TestCsvDecode::quoteAwareSplitMatchesLookAheadRule()
{
    // A comma matches only if the rest of the string holds zero or more pairs of quotes and no
    // other quote, which is an even count. QString::split with this expression is the reference
    // result.
    const QRegExp lookAhead("\\,(?=([^\\\"]*\\\"[^\\\"]*\\\")*[^\\\"]*$)");
    CsvFileDefinition layout = csvLayout(",", true, false);
    QRandomGenerator rng(20240115);
    // Four characters are enough to form every ordering of text, separator, quote and blank.
    const char alphabet[] = {'a', ',', '"', ' '};
    for (int n = 0; n < 3000; ++n) {
        QByteArray record;
        // Lengths run from 0 to 13. For an empty record QString::split returns one empty string,
        // so the Utils split must return one empty value as well.
        const int len = rng.bounded(0, 14);
        for (int i = 0; i < len; ++i)
            record.append(alphabet[rng.bounded(4)]);
        QList<QByteArray> records = {record};
        QCOMPARE(Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, 0),
                 QString::fromLatin1(record).split(lookAhead));
    }
}

// Each row maps a single value to its expected result from Utils::clearQuotes.
void TestCsvDecode::clearQuotes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unquoted");
    QTest::newRow("quoted with separator") << "\"a,b\"" << "a,b";
    // The outer pair is removed, and each inner doubled quote collapses to one:
    // "\"say\"\"hi\"\"\"" becomes "say\"hi\"".
    QTest::newRow("doubled quotes") << "\"say\"\"hi\"\"\"" << "say\"hi\"";
    QTest::newRow("two quotes") << "\"\"" << "";
    // A lone quote both begins and ends the value, yet it is expected back unchanged.
    QTest::newRow("one quote") << "\"" << "\"";
    // The value ends with a blank, not a quote, so nothing is removed; clearQuotes does not trim.
    QTest::newRow("trailing blank keeps quotes") << "\"abc\" " << "\"abc\" ";
    // Doubled quotes collapse even when the value is not wrapped in quotes.
    QTest::newRow("inner doubled quote") << "a\"\"b" << "a\"b";
    QTest::newRow("empty") << "" << "";
    // Only a value that both begins and ends with a quote loses them.
    QTest::newRow("opening quote only") << "\"abc" << "\"abc";
    QTest::newRow("closing quote only") << "abc\"" << "abc\"";
}

void TestCsvDecode::clearQuotes()
{
    QFETCH(QString, value);
    QFETCH(QString, unquoted);
    QCOMPARE(Utils::clearQuotes(value), unquoted);
}

// Each row gives a value, the column's isNumber flag, the shift count and the expected decoded
// text. The shift moves the decimal point left.
void TestCsvDecode::numberShift_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("isNumber");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("shown");

    // Shift 2 moves the point two places: 12345 becomes 123.45.
    QTest::newRow("12345 by 2") << "12345" << 1 << 2 << "123.45";
    // An existing fraction keeps its digits: 12345.6 becomes 123.456.
    QTest::newRow("12345.6 by 2") << "12345.6" << 1 << 2 << "123.456";
    // Trailing zeros are kept as decimals: -500 becomes -5.00.
    QTest::newRow("-500 by 2") << "-500" << 1 << 2 << "-5.00";
    // Missing integer digits are filled with zeros: 5 shifted by 3 becomes 0.005.
    QTest::newRow("5 by 3") << "5" << 1 << 3 << "0.005";
    QTest::newRow("5 by 4") << "5" << 1 << 4 << "0.0005";
    // A value that does not parse as a number is returned unchanged.
    QTest::newRow("not a number") << "1,234" << 1 << 2 << "1,234";
    QTest::newRow("empty") << "" << 1 << 2 << "";
    QTest::newRow("shift 0") << "12345" << 1 << 0 << "12345";
    // Shifts outside 0 to 4 leave the value unchanged.
    QTest::newRow("shift 5 out of range") << "12345" << 1 << 5 << "12345";
    // Only isNumber 1 scales; -1 and 0 both leave the value unchanged.
    QTest::newRow("undecided column") << "12345" << -1 << 2 << "12345";
    QTest::newRow("text column") << "12345" << 0 << 2 << "12345";
    // Leading zeros are dropped: 00123 becomes 1.23.
    QTest::newRow("leading zeros") << "00123" << 1 << 2 << "1.23";
    // The sign of zero is dropped: -0 becomes 0.00.
    QTest::newRow("negative zero") << "-0" << 1 << 2 << "0.00";
    QTest::newRow("plus sign") << "+5" << 1 << 1 << "0.5";
    // A missing integer part counts as zero: .5 shifted by 1 becomes 0.05.
    QTest::newRow("point first") << ".5" << 1 << 1 << "0.05";
    // Long amounts keep every digit.
    QTest::newRow("20 digits") << "12345678901234567891" << 1 << 2 << "123456789012345678.91";
    QTest::newRow("17 digits with fraction") << "-9999999999999999.99" << 1 << 4 << "-999999999999.999999";
    // An exponent is expanded first: 1e5 is 100000, and shifting by 2 gives 1000.00.
    QTest::newRow("exponent") << "1e5" << 1 << 2 << "1000.00";
}

void TestCsvDecode::numberShift()
{
    QFETCH(QString, value);
    QFETCH(int, isNumber);
    QFETCH(int, shift);
    QFETCH(QString, shown);

    // The separator is ";" so that a value such as "1,234" stays one field. Column 0 is text and
    // column 1 is the one under test.
    CsvFileDefinition layout = csvLayout(";", false, false);
    CsvFieldDefinition text;
    CsvFieldDefinition number;
    number.setIsNumber(isNumber);
    number.setDecimalPointShift(shift);
    layout.setFieldList({text, number});
    // The third value has no column: never scaled.
    QList<QByteArray> records = {("x;" + value + ";" + value).toLatin1()};
    // Only the second value is scaled. The third repeats the input unscaled.
    QCOMPARE(Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, 0),
             QStringList({"x", shown, value}));
    // The raw split never scales, even in a numeric column.
    QCOMPARE(Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, 0),
             QStringList({"x", value, value}));
}

// Bad input returns an empty list rather than failing. This covers row -1, row 1 of a one-record
// list, an unknown codec name, and null records or a null layout.
void TestCsvDecode::rowsOutOfRangeAndUnknownCodec()
{
    CsvFileDefinition layout = csvLayout(",", true, true);
    QList<QByteArray> records = {"a,b"};
    for (int row : {-1, 1}) {
        QVERIFY(Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, row).isEmpty());
        QVERIFY(Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, row).isEmpty());
    }
    CsvFileDefinition unknown = csvLayout(",", true, true, "NO-SUCH-CODEC");
    QVERIFY(Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &unknown, 0, 0).isEmpty());
    QVERIFY(Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&records, &unknown, 0, 0).isEmpty());
    QVERIFY(Utils::getRowCsvValuesFromcsvFileContentQStringList(nullptr, &layout, 0, 0).isEmpty());
    QVERIFY(Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, nullptr, 0, 0).isEmpty());

    // A UTF-16 layout decodes through its codec, not as single bytes.
    CsvFileDefinition utf16 = csvLayout(",", false, false, "UTF-16LE");
    // The explicit length 6 keeps the NUL bytes; built from the literal alone, the array would
    // stop at the first NUL.
    QList<QByteArray> wide = {QByteArray("a\0,\0b\0", 6)};
    QCOMPARE(Utils::getRowCsvValuesFromcsvFileContentQStringList(&wide, &utf16, 0, 0), QStringList({"a", "b"}));
}

// QTEST_GUILESS_MAIN supplies a main that runs this test object under a QCoreApplication.
QTEST_GUILESS_MAIN(TestCsvDecode)
#include "tst_csvdecode.moc"
