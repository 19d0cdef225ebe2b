// The chosen fields of a record must be exactly what the row decoder gives for
// them: the same text for every field it gives, empty for every field it does
// not give (short records, missing columns, indexes outside the layout).
#include <QTextCodec>
#include <QtTest>

#include "model/selectedfieldsdecoder.h"
#include "model/utils.h"
#include "support/testlayouts.h"

namespace {

const QList<TestLayouts::Field> kFixedFields = {
    {"C", 6, 0, "A", "甲"}, {"N", 8, 2, "B", "乙"}, {"A", 4, 0, "C", "丙"}, {"C", 10, 0, "D", "丁"}, {"TEXT", 5, 0, "E", "戊"}};

OFDFileDefinition ofdLayout()
{
    return TestLayouts::ofd(kFixedFields);
}

FIXEDFileDefinition fixedLayout(const QString &encoding, int lengthType)
{
    return TestLayouts::fixed(kFixedFields, lengthType, encoding);
}

// Quotes cleared, values trimmed, the second column a number shifted by two places.
CsvFileDefinition csvLayout()
{
    CsvFileDefinition layout = TestLayouts::csv({"甲", "乙", "丙"});
    layout.setClearQuotes(true);
    layout.setTrim(true);
    QList<CsvFieldDefinition> fields = layout.getFieldList();
    fields[1].setIsNumber(1);
    fields[1].setDecimalPointShift(2);
    layout.setFieldList(fields);
    return layout;
}

QByteArray gb(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

// Every selection of fields worth a look: single fields, pairs in both orders,
// all of them, and indexes outside every layout.
QList<QList<int>> selections()
{
    return {{0}, {1}, {3}, {4}, {0, 1}, {3, 0}, {1, 4}, {0, 1, 2, 3, 4}, {-1, 2}, {7}, {2, 99}};
}

// Record values of the layout's row decoder, by kind.
enum Kind { Ofd, FixedBytes, FixedCharacters, Csv };

QStringList rowValues(Kind kind, QList<QByteArray> *records, int compressLevel, int row)
{
    switch (kind) {
    case Ofd: {
        OFDFileDefinition layout = ofdLayout();
        return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(records, &layout, compressLevel, row);
    }
    case FixedBytes: {
        FIXEDFileDefinition layout = fixedLayout(QStringLiteral("GB18030"), 0);
        return Utils::getFormatRowValuesFromfixedFileContentQStringList(records, &layout, compressLevel, row);
    }
    case FixedCharacters: {
        FIXEDFileDefinition layout = fixedLayout(QStringLiteral("UTF-8"), 1);
        return Utils::getFormatRowValuesFromfixedFileContentQStringList(records, &layout, compressLevel, row);
    }
    case Csv: {
        CsvFileDefinition layout = csvLayout();
        return Utils::getRowCsvValuesFromcsvFileContentQStringList(records, &layout, compressLevel, row);
    }
    }
    return {};
}

SelectedFieldsDecoder decoderFor(Kind kind, const QList<int> &fields)
{
    switch (kind) {
    case Ofd:
        return SelectedFieldsDecoder(ofdLayout(), fields);
    case FixedBytes:
        return SelectedFieldsDecoder(fixedLayout(QStringLiteral("GB18030"), 0), fields);
    case FixedCharacters:
        return SelectedFieldsDecoder(fixedLayout(QStringLiteral("UTF-8"), 1), fields);
    case Csv:
        return SelectedFieldsDecoder(csvLayout(), fields);
    }
    return SelectedFieldsDecoder();
}

} // namespace

class TestSelectedFieldsDecoder : public QObject
{
    Q_OBJECT

private slots:
    void sameAsRowDecoder_data();
    void sameAsRowDecoder();
    void outsideTheStore();
};

void TestSelectedFieldsDecoder::sameAsRowDecoder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QByteArray>>("records");

    // 6 + 8 + 4 + 10 + 5 = 33 bytes a record; a shorter one stops the row decoder
    // at the first field it cannot hold.
    const QList<QByteArray> fixedRecords = {
        "AB    0001234500121234567890HELLO",         // plain ASCII
        "AB\t \t 000000001234" + gb(QString::fromUtf8("中文　　")) + "  TEXT ", // tab, ideographic spaces
        "-0001200000000 12      X         ",         // N with sign and blanks
        "        ",                                  // ends inside the second field
        "ZZ    00000100ABCD1234",                    // ends inside the fourth field
        "",                                          // empty record
        gb(QString::fromUtf8("证券A")) + "000000000000ABCD" + gb(QString::fromUtf8("一二三四五")) + "12345",
    };
    QTest::newRow("OFD") << int(Ofd) << fixedRecords;
    QTest::newRow("FIXED in bytes") << int(FixedBytes) << fixedRecords;
    QTest::newRow("FIXED in characters")
        << int(FixedCharacters)
        << QList<QByteArray>{QString::fromUtf8("证券代码AB00001234ABCD中文名称十个字符啊TEXT ").toUtf8(),
                             QString::fromUtf8("短记录").toUtf8(),
                             QString::fromUtf8("证券代码AB00001234ABCD中文").toUtf8(), QByteArray()};
    QTest::newRow("CSV") << int(Csv)
                         << QList<QByteArray>{"a, 12345 ,\"q,1\"", " \"x\"\"y\" ,7,z,extra", "only", "",
                                              "a,,", QString::fromUtf8("中文,-5,\"\"").toUtf8()};
}

void TestSelectedFieldsDecoder::sameAsRowDecoder()
{
    QFETCH(int, kind);
    QFETCH(QList<QByteArray>, records);
    for (const int level : {0, 6}) {
        QList<QByteArray> stored;
        for (const QByteArray &r : records)
            stored << (level != 0 ? qCompress(r, level) : r);
        for (const QList<int> &fields : selections()) {
            const SelectedFieldsDecoder decoder = decoderFor(Kind(kind), fields);
            QCOMPARE(decoder.fieldCount(), fields.size());
            QStringList values;
            for (int row = 0; row < stored.size(); ++row) {
                QVERIFY(decoder.decode(stored, level, row, values));
                const QStringList whole = rowValues(Kind(kind), &stored, level, row);
                QStringList expected;
                for (const int field : fields)
                    expected << (field >= 0 ? whole.value(field) : QString());
                QVERIFY2(values == expected, qPrintable(QStringLiteral("level %1, row %2, fields %3: %4 | %5")
                                                            .arg(level)
                                                            .arg(row)
                                                            .arg(fields.size())
                                                            .arg(values.join('|'), expected.join('|'))));
            }
        }
    }
}

void TestSelectedFieldsDecoder::outsideTheStore()
{
    const QList<QByteArray> records = {"AB    0001234500121234567890HELLO"};
    const SelectedFieldsDecoder decoder(ofdLayout(), {0, 3});
    QStringList values;
    QVERIFY(decoder.decode(records, 0, 0, values));
    QCOMPARE(values, QStringList({"AB", "1234567890"}));
    QVERIFY(!decoder.decode(records, 0, 1, values));
    QCOMPARE(values, QStringList({QString(), QString()}));
    QVERIFY(!decoder.decode(records, 0, -1, values));
    QVERIFY(!SelectedFieldsDecoder().decode(records, 0, 0, values));
    QCOMPARE(values.size(), 0);
}

QTEST_APPLESS_MAIN(TestSelectedFieldsDecoder)
#include "tst_selectedfieldsdecoder.moc"
