// Decoding of stored OFD and FIXED records into the values the table shows.
#include <QTextCodec>
#include <QtTest>

#include "model/fixedrecordtext.h"
#include "model/utils.h"
#include "support/testlayouts.h"

namespace {

// Used both to build test records from readable text and as the codec handed to the
// FixedRecordText helpers, so the bytes and the reads always agree on GB18030.
QTextCodec *gb()
{
    return QTextCodec::codecForName("GB18030");
}

using TestLayouts::Field;

OFDFileDefinition ofdLayout(const QList<Field> &fields)
{
    return TestLayouts::ofd(fields);
}

// Tests below use lengthType 1 for field lengths counted in characters and the default 0 for
// lengths counted in bytes.
FIXEDFileDefinition fixedLayout(const QList<Field> &fields, const QString &encoding, int lengthType = 0)
{
    return TestLayouts::fixed(fields, lengthType, encoding);
}

// Compresses each record with qCompress when the level is non-zero. The same level is passed to
// every decoder, so each check runs once on plain records and once on compressed ones.
QList<QByteArray> store(const QList<QByteArray> &raw, int compressLevel)
{
    QList<QByteArray> records;
    for (const QByteArray &r : raw)
        records.append(compressLevel != 0 ? qCompress(r, compressLevel) : r);
    return records;
}

const QList<int> compressLevels = {0, 6};

} // namespace

class TestOfdFixedDecoders : public QObject
{
    Q_OBJECT

private slots:
    void numberRule_data();
    void numberRule();
    void typeFormatting_data();
    void typeFormatting();
    void trimHelpers_data();
    void trimHelpers();
    void ofdShortRecordYieldsLeadingFields();
    void fixedShortRecordYieldsWholeFieldsOnly();
    void fixedCharacterLengths();
    void fieldBytesCountedInCharacters_data();
    void fieldBytesCountedInCharacters();
    void invalidIndexesAndUnknownCodec();
    void asciiBytesReadAsTheCodecReadsThem_data();
    void asciiBytesReadAsTheCodecReadsThem();
};

// A stored number's last dec digits become the decimals, and leading zeros go only when the field
// starts with a digit or sign. For example, "000012345" with dec 2 shows as "123.45", while "
// 0012345" keeps its zeros as "  00123.45". An all-blank field shows as empty.
void TestOfdFixedDecoders::numberRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("dec");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "000012345" << 9 << 2 << "123.45";
    QTest::newRow("negative") << "-00012345" << 9 << 2 << "-123.45";
    QTest::newRow("all zeros keep one digit") << "000000000" << 9 << 2 << "0.00";
    QTest::newRow("integer") << "000000100" << 9 << 0 << "100";
    QTest::newRow("blanks then 0") << "        0" << 9 << 2 << "0";
    QTest::newRow("blank") << "         " << 9 << 2 << "";
    QTest::newRow("leading blanks keep zeros") << "  0012345" << 9 << 2 << "  00123.45";
    QTest::newRow("negative zero") << "-0000000" << 8 << 0 << "-0";
    QTest::newRow("one digit field") << "7" << 1 << 0 << "7";
    QTest::newRow("all decimals") << "05" << 2 << 2 << ".05";
    QTest::newRow("long amount") << "123456789012345678901" << 21 << 4 << "12345678901234567.8901";
}

void TestOfdFixedDecoders::numberRule()
{
    QFETCH(QString, stored);
    QFETCH(int, length);
    QFETCH(int, dec);
    QFETCH(QString, shown);

    // A two-byte field comes first, so N starts at offset 2, which tests the offset arithmetic as
    // well as the number rule.
    OFDFileDefinition ofd = ofdLayout({{"A", 2, 0}, {"N", length, dec}});
    FIXEDFileDefinition fixed = fixedLayout({{"A", 2, 0}, {"N", length, dec}}, "GB18030");
    // The stored values are ASCII, so toLatin1 gives their exact bytes.
    const QByteArray raw = "XY" + stored.toLatin1();
    for (int level : compressLevels) {
        QList<QByteArray> records = store({raw}, level);
        // The arguments are the records, the layout, the compression level, the row and the
        // column. The original value must be the stored text unchanged, while the format value
        // follows the number rule.
        QCOMPARE(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 1), shown);
        QCOMPARE(Utils::getOriginalValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 1), stored);
        QCOMPARE(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0),
                 QStringList({"XY", shown}));
        QCOMPARE(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &fixed, level, 0, 1), shown);
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, level, 0),
                 QStringList({"XY", shown}));
    }
}

void TestOfdFixedDecoders::typeFormatting_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("stored"); // UTF-8 here, GB18030 in the record
    QTest::addColumn<QString>("shown");
    // Needed only when the stored text cannot be encoded back into the record's bytes.
    QTest::addColumn<QByteArray>("bytes"); // the record's bytes where they are no text

    QTest::newRow("C trailing blanks") << "C" << "AB    " << "AB" << QByteArray();
    QTest::newRow("C leading blanks stay") << "C" << "    AB" << "    AB" << QByteArray();
    QTest::newRow("A") << "A" << "12    " << "12" << QByteArray();
    QTest::newRow("TEXT tab and CR") << "TEXT" << "x \t\r  " << "x" << QByteArray();
    QTest::newRow("C only blanks") << "C" << "      " << "" << QByteArray();
    QTest::newRow("C Chinese") << "C" << QString::fromUtf8("基金  ") << QString::fromUtf8("基金") << QByteArray();
    QTest::newRow("C ideographic space") << "C" << QString::fromUtf8("甲\u3000\u3000") << QString::fromUtf8("甲")
                                         << QByteArray();
    QTest::newRow("unknown type unchanged") << "X" << "AB    " << "AB    " << QByteArray();
    QTest::newRow("lower-case c unchanged") << "c" << "AB    " << "AB    " << QByteArray();
    // A character cut at the end shows as U+FFFD, and the blanks before it go.
    const QString cut(QChar::ReplacementCharacter);
    // The bytes are given directly because the stored text holds U+FFFD, and encoding it would not
    // give back the cut bytes. The expected value shows that trailing blanks, including the
    // ideographic space, are dropped even though they come before the cut character.
    QTest::newRow("C cut character after blanks")
        << "C" << QString("基金 \u3000 " + cut) << QString("基金" + cut) << QByteArray::fromHex("bbf9bdf020a1a120d6");
}

void TestOfdFixedDecoders::typeFormatting()
{
    QFETCH(QString, type);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, bytes);

    // Otherwise the stored text is encoded in GB18030, so len counts bytes. For example, "基金  " is
    // 2 two-byte characters plus 2 blanks, which makes 6 bytes.
    if (bytes.isEmpty())
        bytes = gb()->fromUnicode(stored);
    const int len = bytes.size();
    // A second three-byte field follows, so the first must end exactly at len. The second field's
    // "Z  " must trim to "Z".
    OFDFileDefinition ofd = ofdLayout({{type, len, 0}, {"C", 3, 0}});
    FIXEDFileDefinition fixed = fixedLayout({{type, len, 0}, {"C", 3, 0}}, "GB18030");
    for (int level : compressLevels) {
        QList<QByteArray> records = store({bytes + "Z  "}, level);
        QCOMPARE(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0),
                 QStringList({shown, "Z"}));
        QCOMPARE(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 0), shown);
        // The original value is the decoded field before any trimming, so the trailing blanks of
        // "AB    " stay in it.
        QCOMPARE(Utils::getOriginalValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 0), stored);
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, level, 0),
                 QStringList({shown, "Z"}));
        QCOMPARE(Utils::getOriginalValuesFromfixedFileContentQStringList(&records, &fixed, level, 0, 0), stored);
    }
}

void TestOfdFixedDecoders::trimHelpers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");

    // qStringTrimRight drops only trailing white space and qStringTrimLeft only leading white
    // space. Inner blanks stay in both cases.
    QTest::newRow("both sides") << "  AB  " << "  AB" << "AB  ";
    QTest::newRow("none") << "AB" << "AB" << "AB";
    QTest::newRow("only white space") << " \t\n\r\v\f" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    // The no-break space and NEL are each trimmed on the side where they stand, so both count as
    // white space.
    QTest::newRow("nbsp and NEL") << QString::fromUtf8("\u00a0x\u0085") << QString::fromUtf8("\u00a0x")
                                  << QString::fromUtf8("x\u0085");
    QTest::newRow("inner blanks stay") << " a b " << " a b" << "a b ";
}

void TestOfdFixedDecoders::trimHelpers()
{
    QFETCH(QString, text);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(Utils::qStringTrimRight(text), right);
    QCOMPARE(Utils::qStringTrimLeft(text), left);
}

void TestOfdFixedDecoders::ofdShortRecordYieldsLeadingFields()
{
    // The layout needs 4 + 5 + 6 = 15 bytes.
    OFDFileDefinition ofd = ofdLayout({{"C", 4, 0}, {"N", 5, 2}, {"C", 6, 0}});
    for (int level : compressLevels) {
        // Two bytes short: the last field is not whole.
        QList<QByteArray> records = store({"ABCD00125XYZ "}, level);
        // The record has 13 bytes, so the row stops before the third field. Asking for that field
        // alone still gives its partial text, trimmed as "XYZ" and raw as "XYZ ".
        QCOMPARE(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0),
                 QStringList({"ABCD", "1.25"}));
        QCOMPARE(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 2),
                 QString("XYZ"));
        QCOMPARE(Utils::getOriginalValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 2),
                 QString("XYZ "));
        // Record ending before the field: empty.
        records = store({"ABC"}, level);
        QCOMPARE(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0, 1), QString());
        QCOMPARE(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, level, 0),
                 QStringList());
    }
}

// Unlike OFD, a fixed layout gives nothing for a partial field. The first record is 13 of 15
// bytes, so field 2 is empty both formatted and raw. The second record has 15 bytes, so all three
// fields show.
void TestOfdFixedDecoders::fixedShortRecordYieldsWholeFieldsOnly()
{
    FIXEDFileDefinition fixed = fixedLayout({{"C", 4, 0}, {"N", 5, 2}, {"C", 6, 0}}, "GB18030");
    for (int level : compressLevels) {
        QList<QByteArray> records = store({"ABCD00125XYZ ", "ABCD00125XYZ   "}, level);
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, level, 0),
                 QStringList({"ABCD", "1.25"}));
        QCOMPARE(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &fixed, level, 0, 2), QString());
        QCOMPARE(Utils::getOriginalValuesFromfixedFileContentQStringList(&records, &fixed, level, 0, 2), QString());
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, level, 1),
                 QStringList({"ABCD", "1.25", "XYZ"}));
    }
}

void TestOfdFixedDecoders::fixedCharacterLengths()
{
    // The record has 6 characters in 10 bytes: 4 two-byte Chinese characters and 2 ASCII letters.
    const QByteArray record = gb()->fromUnicode(QString::fromUtf8("中文AB测试"));
    // Counted in characters, the three 2-character fields split the record into 中文, AB and 测试.
    FIXEDFileDefinition chars = fixedLayout({{"C", 2, 0}, {"C", 2, 0}, {"C", 2, 0}}, "GB18030", 1);
    FIXEDFileDefinition bytes = fixedLayout({{"C", 2, 0}, {"C", 2, 0}, {"C", 2, 0}}, "GB18030", 0);
    for (int level : compressLevels) {
        QList<QByteArray> records = store({record}, level);
        QCOMPARE(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &chars, level, 0, 1), QString("AB"));
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &chars, level, 0),
                 QStringList({QString::fromUtf8("中文"), "AB", QString::fromUtf8("测试")}));
        // Counted in bytes the same layout gives other slices.
        QCOMPARE(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &bytes, level, 0, 1),
                 QString::fromUtf8("文"));
    }
    // A record of 5 characters holds the first two fields only.
    QList<QByteArray> shortRecord = {gb()->fromUnicode(QString::fromUtf8("中文AB测"))};
    // The third field would need characters 4 and 5, but only character 4 exists, so the row stops
    // after two fields. The next line shows the field is empty when asked for directly.
    QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&shortRecord, &chars, 0, 0).size(), 2);
    QCOMPARE(Utils::getFormatValuesFromfixedFileContentQStringList(&shortRecord, &chars, 0, 0, 2), QString());
}

// The bytes of a field counted in characters (a CSV export in the file's
// encoding gives them back): a field that ends at the record's end has its bytes,
// one that ends a character past it (or begins there) has none, whatever lies
// beyond the record's character starts.
void TestOfdFixedDecoders::fieldBytesCountedInCharacters_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("bytes"); // null: none
    const QByteArray fiveCharacters = gb()->fromUnicode(QString::fromUtf8("中文AB测")); // 8 bytes
    const QByteArray cut = gb()->fromUnicode(QString::fromUtf8("中文AB")) + "\xB2"; // half of 测
    QTest::newRow("the first field") << fiveCharacters << 0 << 2 << gb()->fromUnicode(QString::fromUtf8("中文"));
    QTest::newRow("a field ending at the record's end") << fiveCharacters << 4 << 1 << gb()->fromUnicode(QString::fromUtf8("测"));
    QTest::newRow("a field ending one character past it") << fiveCharacters << 4 << 2 << QByteArray();
    QTest::newRow("a field beginning at the record's end") << fiveCharacters << 5 << 1 << QByteArray();
    QTest::newRow("a whole record of ASCII") << QByteArray("ABCDE") << 0 << 5 << QByteArray("ABCDE");
    QTest::newRow("one character past a record of ASCII") << QByteArray("ABCDE") << 3 << 3 << QByteArray();
    // The lone byte still counts as one character of its own, so a one-character field there holds
    // just that byte.
    QTest::newRow("a cut character ending the record") << cut << 4 << 1 << QByteArray("\xB2");
    QTest::newRow("one character past a cut character") << cut << 4 << 2 << QByteArray();
}

void TestOfdFixedDecoders::fieldBytesCountedInCharacters()
{
    QFETCH(QByteArray, record);
    QFETCH(int, begin);
    QFETCH(int, length);
    QFETCH(QByteArray, bytes);
    // characterStarts gives the byte offset of each character, then the record's size as a final
    // entry. For 中文AB测 that is {0, 2, 4, 5, 6, 8}, with begin and length counted in characters.
    // Begin 4 with length 1 reads bytes 6 to 8. Length 2 would need an entry at index 6, so it
    // gives a null array.
    const QVector<int> starts = FixedRecordText::characterStarts(gb(), record);
    QCOMPARE(starts.size(), FixedRecordText::characters(gb(), record).size() + 1);
    QCOMPARE(starts.last(), record.size());
    QCOMPARE(FixedRecordText::fieldBytes(record, starts, begin, length), bytes);
    // The test separates a null array from an empty one: a field past the end must be null, not
    // just empty.
    QCOMPARE(FixedRecordText::fieldBytes(record, starts, begin, length).isNull(), bytes.isNull());
    // The same starts with room behind them that holds a start of the record (a
    // vector that grew and shrank): a read past the last start would find it.
    QVector<int> grown = starts;
    grown.append(record.size());
    grown.removeLast();
    QCOMPARE(FixedRecordText::fieldBytes(record, grown, begin, length).isNull(), bytes.isNull());
}

void TestOfdFixedDecoders::invalidIndexesAndUnknownCodec()
{
    OFDFileDefinition ofd = ofdLayout({{"C", 2, 0}, {"C", 2, 0}});
    FIXEDFileDefinition fixed = fixedLayout({{"C", 2, 0}, {"C", 2, 0}}, "GB18030");
    QList<QByteArray> records = {"ABCD", "EFGH"};
    // Pairs are (row, column). Only rows 0 and 1 and columns 0 and 1 exist, so each pair is out of
    // range on one side.
    const QList<QPair<int, int>> bad = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}};
    for (const auto &p : bad) {
        QVERIFY(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, 0, p.first, p.second).isEmpty());
        QVERIFY(Utils::getOriginalValuesFromofdFileContentQByteArrayList(&records, &ofd, 0, p.first, p.second).isEmpty());
        QVERIFY(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &fixed, 0, p.first, p.second).isEmpty());
        QVERIFY(Utils::getOriginalValuesFromfixedFileContentQStringList(&records, &fixed, 0, p.first, p.second).isEmpty());
    }
    for (int row : {-1, 2}) {
        QVERIFY(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, 0, row).isEmpty());
        QVERIFY(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, 0, row).isEmpty());
    }
    // A field list longer than the declared count: only the declared fields exist.
    ofd.setFieldCount(1);
    QCOMPARE(Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, 0, 1), QStringList({"EF"}));
    QVERIFY(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &ofd, 0, 1, 1).isEmpty());

    // A layout naming an encoding no codec has decodes nothing instead of crashing.
    FIXEDFileDefinition unknown = fixedLayout({{"C", 2, 0}, {"C", 2, 0}}, "NO-SUCH-CODEC");
    QVERIFY(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &unknown, 0, 0).isEmpty());
    QVERIFY(Utils::getFormatValuesFromfixedFileContentQStringList(&records, &unknown, 0, 0, 0).isEmpty());
    QVERIFY(Utils::getOriginalValuesFromfixedFileContentQStringList(&records, &unknown, 0, 0, 0).isEmpty());
    // The character-counted path must also give nothing when the codec is unknown.
    unknown.setFieldlengthtype(1);
    QVERIFY(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &unknown, 0, 0).isEmpty());
    // A null record list or a null layout gives an empty result rather than being dereferenced.
    QVERIFY(Utils::getFormatRowValuesFromfixedFileContentQStringList(nullptr, &fixed, 0, 0).isEmpty());
    QVERIFY(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, nullptr, 0, 0, 0).isEmpty());
}

void TestOfdFixedDecoders::asciiBytesReadAsTheCodecReadsThem_data()
{
    QTest::addColumn<QString>("encoding");
    // The DOS code pages read 0x1a, 0x1c and 0x7f as other characters than ASCII
    // does: a record of such bytes must not be taken as Latin-1.
    QTest::newRow("IBM437") << "IBM437";
    QTest::newRow("IBM866") << "IBM866";
    QTest::newRow("GB18030") << "GB18030";
    QTest::newRow("windows-1252") << "windows-1252";
}

void TestOfdFixedDecoders::asciiBytesReadAsTheCodecReadsThem()
{
    QFETCH(QString, encoding);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    // The literal is split because B is a hex digit, and "\x1cB" would be read as one escape.
    const QByteArray field = QByteArray("A\x7f\x1a\x1c") + "B";
    const QByteArray record = field + "ZZ";
    // Type "X" has no formatting rule, so the field shows exactly as the codec decodes it, with no
    // trimming.
    FIXEDFileDefinition fixed = fixedLayout({{"X", 5, 0}, {"C", 2, 0}}, encoding);
    // The expected value comes from the codec itself rather than being written out, so each
    // encoding is checked against its own reading of the same bytes.
    const QString expected = codec->toUnicode(field);
    for (int level : compressLevels) {
        QList<QByteArray> records = store({record}, level);
        QCOMPARE(Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixed, level, 0),
                 QStringList({expected, "ZZ"}));
        QCOMPARE(Utils::getOriginalValuesFromfixedFileContentQStringList(&records, &fixed, level, 0, 0), expected);
    }
    CsvFileDefinition csv = TestLayouts::csv({"a", "b"});
    csv.setEcoding(encoding);
    // The same bytes as a CSV row split at the comma must decode the same way through the CSV
    // readers.
    QList<QByteArray> rows = {field + ",ZZ"};
    QCOMPARE(Utils::getRowCsvValuesFromcsvFileContentQStringList(&rows, &csv, 0, 0), QStringList({expected, "ZZ"}));
    QCOMPARE(Utils::getRowCsvValueFromcsvFileContentQStringList(&rows, &csv, 0, 0, 0), expected);
}

QTEST_GUILESS_MAIN(TestOfdFixedDecoders)
#include "tst_ofdfixeddecoders.moc"
