// Encoding edited values back into the bytes of fixed-width fields.
#include <QTextCodec>
#include <QtTest>

#include "model/utils.h"

// QTextCodec::codecForName returns null for a name it does not know; text() checks for that with
// QVERIFY before encoding.
static QTextCodec *codec(const char *name)
{
    return QTextCodec::codecForName(name);
}

class TestEncoders : public QObject
{
    Q_OBJECT

private slots:
    void number_data();
    void number();
    void numberRoundTripsThroughDecoder_data();
    void numberRoundTripsThroughDecoder();
    void text_data();
    void text();
    void characterLengthsAndMissingCodecAreRefused();
    void fromRow();
};

void TestEncoders::number_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("dec");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    // Values are scaled by 10^dec and zero-padded on the left: 123.45 with dec 2 gives 12345,
    // padded to nine bytes as 000012345. A minus sign takes the first byte instead of a zero.
    QTest::newRow("123.45") << "123.45" << 9 << 2 << true << QByteArray("000012345");
    QTest::newRow("-123.45") << "-123.45" << 9 << 2 << true << QByteArray("-00012345");
    QTest::newRow("12.5") << "12.5" << 9 << 2 << true << QByteArray("000001250");
    QTest::newRow("7") << "7" << 9 << 2 << true << QByteArray("000000700");
    // An empty value encodes as a field of blanks rather than zeros.
    QTest::newRow("empty") << "" << 9 << 2 << true << QByteArray("         ");
    QTest::newRow("full width") << "1234567.89" << 9 << 2 << true << QByteArray("123456789");
    // Twenty-one significant digits are more than a double holds exactly, so this row checks that
    // every digit is carried over unchanged.
    QTest::newRow("long amount") << "12345678901234567.8901" << 21 << 4 << true
                                 << QByteArray("123456789012345678901");
    QTest::newRow("no decimals") << "42" << 3 << 0 << true << QByteArray("042");
    // More decimals than dec are refused rather than rounded.
    QTest::newRow("three decimals") << "1.234" << 9 << 2 << false << QByteArray();
    QTest::newRow("integer part too long") << "12345678.9" << 9 << 2 << false << QByteArray();
    // The sign uses one of the nine bytes: -1234567 scales to -123456700, which needs ten bytes,
    // so it is refused.
    QTest::newRow("sign counts") << "-1234567" << 9 << 2 << false << QByteArray();
    // When dec is 0 even a zero fraction is refused, because the point itself is not allowed.
    QTest::newRow("point with no decimals") << "5.0" << 3 << 0 << false << QByteArray();
    // Texts that are no plain decimal number are refused, never written as text.
    QTest::newRow("letters") << "abc" << 9 << 2 << false << QByteArray();
    QTest::newRow("exponent") << "1e5" << 9 << 2 << false << QByteArray();
    QTest::newRow("inf") << "inf" << 9 << 2 << false << QByteArray();
    QTest::newRow("nan") << "nan" << 9 << 2 << false << QByteArray();
    QTest::newRow("leading blank") << " 5" << 9 << 2 << false << QByteArray();
    QTest::newRow("trailing blank") << "5 " << 9 << 2 << false << QByteArray();
    QTest::newRow("plus sign") << "+5" << 9 << 2 << false << QByteArray();
    QTest::newRow("thousands separator") << "1,234" << 9 << 2 << false << QByteArray();
    QTest::newRow("lone sign") << "-" << 9 << 2 << false << QByteArray();
    QTest::newRow("lone point") << "." << 9 << 2 << false << QByteArray();
    QTest::newRow("full-width digit") << QString::fromUtf8("５") << 9 << 2 << false << QByteArray();
}

void TestEncoders::number()
{
    QFETCH(QString, value);
    QFETCH(int, length);
    QFETCH(int, dec);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);

    // Digits encode the same in both codecs, so each row must give the same bytes under either
    // one.
    for (const char *name : {"GB18030", "UTF-8"}) {
        // The buffer starts non-empty, so a success must replace its whole contents rather than
        // append to them.
        QByteArray out = "stale";
        // The fourth argument is 0 here; passing 1 is refused, as
        // characterLengthsAndMissingCodecAreRefused shows.
        QCOMPARE(Utils::updateOFDOrFixedFieldValue("N", length, dec, 0, codec(name), value, out), ok);
        if (ok)
            QCOMPARE(out, bytes);
    }
}

void TestEncoders::numberRoundTripsThroughDecoder_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("123.45") << "123.45" << "123.45";
    QTest::newRow("-123.45") << "-123.45" << "-123.45";
    QTest::newRow("12.5") << "12.5" << "12.50";
    QTest::newRow("7") << "7" << "7.00";
    QTest::newRow("0") << "0" << "0.00";
    QTest::newRow("-.5") << "-.5" << "-0.50";
}

// Writes the value into a blank nine-byte record through the row encoder and reads it back with a
// one-field layout. The decoder shows dec places, so 12.5 is stored as 000001250 and read back as
// 12.50.
void TestEncoders::numberRoundTripsThroughDecoder()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);

    OFDFieldDefinition field;
    field.setFieldType("N");
    field.setLength(9);
    field.setDecLength(2);
    OFDFileDefinition layout;
    layout.setFieldList({field});
    layout.setFieldCount(1);
    QList<QByteArray> records = {QByteArray(9, ' ')};
    // Arguments after the codec-free ones are byte offset 0 and flag 0; the record must already be
    // long enough to hold the field.
    QVERIFY(Utils::updateOFDOrFixedFieldValueFromRow("N", 9, 2, 0, 0, codec("GB18030"), value, records[0]));
    QCOMPARE(Utils::getFormatValuesFromofdFileContentQByteArrayList(&records, &layout, 0, 0, 0), shown);
}

void TestEncoders::text_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("filled") << "C" << "GB18030" << "AB" << 6 << true << QByteArray("AB    ");
    QTest::newRow("exact length") << "C" << "GB18030" << "ABCDEF" << 6 << true << QByteArray("ABCDEF");
    QTest::newRow("one byte over") << "C" << "GB18030" << "ABCDEFG" << 6 << false << QByteArray();
    // In GB18030 the character takes two bytes and four blanks fill the field. In the next row
    // four such characters need eight bytes against a length of seven.
    QTest::newRow("Chinese takes two bytes") << "C" << "GB18030" << QString::fromUtf8("中") << 6 << true
                                             << QByteArray("\xD6\xD0    ");
    QTest::newRow("Chinese over by one byte") << "C" << "GB18030" << QString::fromUtf8("中文甲乙") << 7 << false
                                              << QByteArray();
    // This emoji is four bytes in GB18030, exactly the field length. Type "TEXT", like "A" and "X"
    // below, is encoded as left-aligned padded text.
    QTest::newRow("emoji in GB18030") << "TEXT" << "GB18030" << QString::fromUtf8("\U0001F600") << 4 << true
                                      << QByteArray("\x94\x39\xFC\x36");
    QTest::newRow("empty text") << "A" << "GB18030" << "" << 3 << true << QByteArray("   ");
    QTest::newRow("other type as text") << "X" << "GB18030" << "1" << 2 << true << QByteArray("1 ");
    // Characters the file's codec cannot hold are refused, not written as "?".
    QTest::newRow("Chinese in Latin-1") << "C" << "ISO-8859-1" << QString::fromUtf8("中") << 6 << false
                                        << QByteArray();
    QTest::newRow("emoji in GBK") << "C" << "GBK" << QString::fromUtf8("\U0001F600") << 6 << false << QByteArray();
    QTest::newRow("Chinese in windows-1252") << "C" << "Windows-1252" << QString::fromUtf8("a中") << 6 << false
                                             << QByteArray();
    QTest::newRow("lone surrogate") << "C" << "GB18030" << QString(QChar(0xD800)) << 6 << false << QByteArray();
    // A line break would split the record when the file is read again; a NUL is no
    // text of a line. Other control characters are bytes like any other.
    QTest::newRow("line feed") << "C" << "GB18030" << "A\nB" << 6 << false << QByteArray();
    QTest::newRow("carriage return") << "C" << "UTF-8" << "A\rB" << 6 << false << QByteArray();
    QTest::newRow("NUL") << "TEXT" << "GB18030" << QString(QStringLiteral("A") + QChar(0)) << 6 << false
                         << QByteArray();
    // A tab is not refused; it is stored as its own byte and counts toward the length.
    QTest::newRow("tab is kept") << "C" << "GB18030" << "A\tB" << 6 << true << QByteArray("A\tB   ");
    // The two-byte UTF-8 form with one blank fills length 3, so no byte order mark may come before
    // it.
    QTest::newRow("UTF-8 has no byte order mark") << "C" << "UTF-8" << QString::fromUtf8("é") << 3 << true
                                                  << QByteArray("\xC3\xA9 ");
}

void TestEncoders::text()
{
    QFETCH(QString, type);
    QFETCH(QString, codecName);
    QFETCH(QString, value);
    QFETCH(int, length);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);

    QTextCodec *c = codec(codecName.toLatin1().constData());
    QVERIFY(c);
    QByteArray out;
    QCOMPARE(Utils::updateOFDOrFixedFieldValue(type, length, 0, 0, c, value, out), ok);
    if (ok) {
        QCOMPARE(out, bytes);
        // Every accepted text must come out exactly length bytes long, however short the value
        // was.
        QCOMPARE(out.size(), length);
    }
}

void TestEncoders::characterLengthsAndMissingCodecAreRefused()
{
    // After a refusal the buffer must keep its earlier contents; this is checked only after the
    // first call.
    QByteArray out = "untouched";
    QVERIFY(!Utils::updateOFDOrFixedFieldValue("C", 6, 0, 1, codec("GB18030"), "AB", out));
    QCOMPARE(out, QByteArray("untouched"));
    QVERIFY(!Utils::updateOFDOrFixedFieldValue("N", 9, 2, 1, codec("GB18030"), "1.5", out));
    // A missing codec is refused even for a number, whose bytes would be plain digits.
    QVERIFY(!Utils::updateOFDOrFixedFieldValue("C", 6, 0, 0, nullptr, "AB", out));
    QVERIFY(!Utils::updateOFDOrFixedFieldValue("N", 6, 0, 0, nullptr, "12", out));
}

void TestEncoders::fromRow()
{
    QTextCodec *gb = codec("GB18030");
    QByteArray row = "AAAA000012345ZZ";
    // Offset 4 and length 9 overwrite bytes 4 to 12 only: AAAA before and ZZ after stay as they
    // were.
    QVERIFY(Utils::updateOFDOrFixedFieldValueFromRow("N", 9, 2, 4, 0, gb, "-1.5", row));
    QCOMPARE(row, QByteArray("AAAA-00000150ZZ"));
    // The GB18030 bytes BC D7 and two blanks replace AAAA at offset 0.
    QVERIFY(Utils::updateOFDOrFixedFieldValueFromRow("C", 4, 0, 0, 0, gb, QString::fromUtf8("甲"), row));
    QCOMPARE(row, QByteArray("\xBC\xD7  -00000150ZZ"));
    // An empty value blanks the last two bytes at offset 13.
    QVERIFY(Utils::updateOFDOrFixedFieldValueFromRow("C", 2, 0, 13, 0, gb, "", row));
    QCOMPARE(row, QByteArray("\xBC\xD7  -00000150  "));

    // Refusals leave the record as it was.
    const QByteArray before = row;
    // Offset 13 plus length 3 ends at 16, past the 15-byte record, so nothing is written.
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("C", 3, 0, 13, 0, gb, "X", row));  // record too short
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("N", 9, 2, 4, 0, gb, "1.234", row)); // too many decimals
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("N", 9, 2, 4, 0, gb, "abc", row));   // not a number
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("C", 4, 0, 0, 1, gb, "AB", row));    // character lengths
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("C", 4, 0, -1, 0, gb, "AB", row));
    QVERIFY(!Utils::updateOFDOrFixedFieldValueFromRow("C", 4, 0, 0, 0, codec("ISO-8859-1"), QString::fromUtf8("中"),
                                                      row));
    // None of the refused calls changed a single byte of the record.
    QCOMPARE(row, before);
}

QTEST_GUILESS_MAIN(TestEncoders)
#include "tst_encoders.moc"
