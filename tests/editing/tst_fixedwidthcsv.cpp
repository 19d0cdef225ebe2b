// CSV lines made straight from fixed-width record bytes are exactly the lines of
// the record decoders' values quoted by csvField: compared on thousands of random
// records of every field type, with padding, signs, zeros, separators, quotes,
// line breaks, Chinese text, full-width blanks and broken characters, short
// records, three separators and two output encodings.
#include <QtTest>

#include <memory>

#include <QRandomGenerator>
#include <QTextCodec>

#include "editing/fixedwidthcsv.h"
#include "editing/textexport.h"
#include "model/utils.h"
#include "support/testlayouts.h"

namespace
{
const QList<TestLayouts::Field> kFields{
    {"C", 8, 0, "c", "文本"},     {"A", 6, 0, "a", "数字串"},  {"N", 10, 2, "n", "金额"},
    {"N", 8, 0, "i", "份数"},     {"TEXT", 12, 0, "t", "备注"}, {"X", 5, 0, "x", "其他类型"},
    {"N", 6, 6, "f", "全是小数"}, {"C", 4, 0, "e", "末尾"},
};

// Random bytes of one field: mostly what such a field holds, sometimes anything.
QByteArray randomField(QRandomGenerator &random, const TestLayouts::Field &field, QTextCodec *codec)
{
    static const char ascii[] = " 0000000123456789--..|,\"\t\r\nAbz ";
    const QByteArray wide[] = {codec->fromUnicode(QStringLiteral("中")), codec->fromUnicode(QString(QChar(0x3000))),
                               codec->fromUnicode(QStringLiteral("名")), codec->fromUnicode(QString(QChar(0xfeff)))};
    QByteArray bytes;
    const int shape = random.bounded(6);
    while (bytes.size() < field.length) {
        if (shape == 0) { // blank
            bytes += ' ';
        } else if (shape == 1 && field.type == QLatin1String("N")) { // a zero-padded number
            bytes += char('0' + (random.bounded(3) == 0 ? random.bounded(10) : 0));
        } else if (shape == 2) { // text padded with blanks
            bytes += bytes.size() < field.length / 2 ? char('a' + random.bounded(26)) : ' ';
        } else if (random.bounded(40) == 0) {
            // A broken character: a byte above 0x7f on its own.
            bytes += char(0x80 + random.bounded(0x80));
        } else if (random.bounded(5) == 0) {
            const QByteArray &w = wide[random.bounded(4)];
            if (bytes.size() + w.size() <= field.length)
                bytes += w;
            else
                bytes += ' ';
        } else {
            bytes += ascii[random.bounded(int(sizeof(ascii)) - 1)];
        }
    }
    return bytes;
}

// The values of one CSV line (ended by "\r\n") as a reader sees them: split at the
// separator outside double quotes, quotes taken off and doubled ones made single.
QStringList readLine(QString line, QChar separator)
{
    line.chop(2);
    QStringList values{QString()};
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            values.last() += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            values << QString();
        } else {
            values.last() += c;
        }
    }
    return values;
}

template <typename Layout>
void compareLines(const Layout &layout, QTextCodec *recordCodec, QList<QByteArray> records)
{
    const int columns = kFields.size();
    for (const char *codecName : {"GB18030", "UTF-8"}) {
        QTextCodec *output = QTextCodec::codecForName(codecName);
        for (const QChar separator : {QChar('|'), QChar(','), QChar('\t')}) {
            FixedWidthCsvLines lines(layout, output, separator);
            QVERIFY(lines.isUsable());
            QCOMPARE(lines.columnCount(), columns);
            for (int i = 0; i < records.size(); ++i) {
                QByteArray fast;
                lines.append(records.at(i), fast);
                Layout copy = layout;
                const QStringList values = [&] {
                    if constexpr (std::is_same<Layout, OFDFileDefinition>::value)
                        return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &copy, 0, i);
                    else
                        return Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &copy, 0, i);
                }();
                const QByteArray expected = output->fromUnicode(TextExport::csvLine(values, columns, separator));
                // In the records' own encoding a text field with bytes that do not
                // decode goes out as those bytes (checked byte for byte below): read
                // back as a CSV reader reads the line, it has the same columns, and
                // the other values are those decoded.
                if (output == recordCodec && values.join(QString()).contains(QChar(QChar::ReplacementCharacter))) {
                    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
                    const QStringList read =
                        readLine(output->toUnicode(fast.constData(), fast.size(), &state), separator);
                    QCOMPARE(read.size(), columns);
                    for (int c = 0; c < values.size(); ++c) {
                        if (!values.at(c).contains(QChar(QChar::ReplacementCharacter)))
                            QCOMPARE(read.at(c), values.at(c));
                    }
                    continue;
                }
                if (fast != expected)
                    QFAIL(qPrintable(QStringLiteral("record %1 (%2, %3): %4 instead of %5")
                                         .arg(i)
                                         .arg(QLatin1String(codecName), separator)
                                         .arg(QString::fromLatin1(fast.toHex()),
                                              QString::fromLatin1(expected.toHex()))));
            }
        }
    }
}

QList<QByteArray> randomRecords(QTextCodec *codec, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QByteArray> records;
    for (int i = 0; i < 3000; ++i) {
        QByteArray record;
        for (const TestLayouts::Field &field : kFields)
            record += randomField(random, field, codec);
        // Some records end early, inside a field or on a field boundary.
        if (random.bounded(20) == 0)
            record.truncate(random.bounded(record.size()));
        records << record;
    }
    return records;
}
} // namespace

class TestFixedWidthCsv : public QObject
{
    Q_OBJECT

private slots:
    void ofdLinesEqualTheDecodedValues();
    void fixedLinesEqualTheDecodedValues();
    void unusableWhereBytesCannotBeCopied();
    void undecodableTextKeepsItsBytes_data();
    void undecodableTextKeepsItsBytes();
};

void TestFixedWidthCsv::ofdLinesEqualTheDecodedValues()
{
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    compareLines(TestLayouts::ofd(kFields), gb, randomRecords(gb, 11));
}

void TestFixedWidthCsv::fixedLinesEqualTheDecodedValues()
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    compareLines(TestLayouts::fixed(kFields, 0, QStringLiteral("UTF-8")), utf8, randomRecords(utf8, 12));
}

void TestFixedWidthCsv::unusableWhereBytesCannotBeCopied()
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QVERIFY(!FixedWidthCsvLines(TestLayouts::fixed(kFields, 1), utf8, QChar(',')).isUsable());
    QVERIFY(!FixedWidthCsvLines(TestLayouts::ofd(kFields), QTextCodec::codecForName("UTF-16LE"), QChar(','))
                 .isUsable());
    QVERIFY(!FixedWidthCsvLines(TestLayouts::fixed(kFields, 0, QStringLiteral("UTF-16BE")), utf8, QChar(','))
                 .isUsable());
}

void TestFixedWidthCsv::undecodableTextKeepsItsBytes_data()
{
    QTest::addColumn<QString>("encoding"); // of a FIXED file; "" for an OFD file
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("notice");

    // Name C(8), amount N(6,2); 0xff is no GB18030 byte, A1A1 is U+3000.
    const QByteArray gb("GB18030");
    const QString named = QStringLiteral(",注意:第8行[名称]含有文件编码无法识别的字节,");
    const QString kept = named + QStringLiteral("已按原字节写出");
    const QString replaced = named + QStringLiteral("已导出为\"\uFFFD\"");
    QTest::newRow("own encoding: the bytes, quoted")
        << "" << gb << QByteArray("ab\xff cd  001250") << QByteArray("\"ab\xff cd\"|12.50\r\n") << kept;
    QTest::newRow("own encoding: wide blank trimmed as bytes")
        << "" << gb << QByteArray("\xff\xd6\xd0\xa1\xa1   001250") << QByteArray("\"\xff\xd6\xd0\"|12.50\r\n")
        << kept;
    QTest::newRow("own encoding: quotes doubled")
        << "" << gb << QByteArray("a\"\xff|    001250") << QByteArray("\"a\"\"\xff|\"|12.50\r\n") << kept;
    QTest::newRow("UTF-8: decoded and named") << "" << QByteArray("UTF-8") << QByteArray("ab\xff cd  001250")
                                              << QByteArray("ab\xef\xbf\xbd cd|12.50\r\n") << replaced;
    QTest::newRow("Latin-1: a question mark, named")
        << "" << QByteArray("ISO-8859-1") << QByteArray("ab\xd6\xd0    001250") << QByteArray("ab?|12.50\r\n")
        << QStringLiteral(",注意:第8行[名称]含有导出编码ISO-8859-1无法表示的字符,已导出为\"?\"");
    QTest::newRow("Latin-1: undecodable bytes as a question mark")
        << "" << QByteArray("ISO-8859-1") << QByteArray("ab\xff     001250") << QByteArray("ab?|12.50\r\n")
        << named + QStringLiteral("已导出为\"?\"");
    // Bytes the encoding does not define.
    QTest::newRow("GBK 0xFF, own encoding") << "GBK" << QByteArray("GBK") << QByteArray("ab\xff\xd6\xd0   001250")
                                            << QByteArray("\"ab\xff\xd6\xd0\"|12.50\r\n") << kept;
    QTest::newRow("Big5 0x80, UTF-8") << "Big5" << QByteArray("UTF-8") << QByteArray("ab\x80\xa4\xa4   001250")
                                      << QByteArray("ab\xef\xbf\xbd\xe4\xb8\xad|12.50\r\n") << replaced;
    // A character cut at the end: the blanks before it are trimmed, in its bytes too.
    const QByteArray cut("\xd6\xd0\xce\xc4   \xd6" "001250");
    QTest::newRow("cut character after blanks, UTF-8")
        << "" << QByteArray("UTF-8") << cut << QByteArray("\xe4\xb8\xad\xe6\x96\x87\xef\xbf\xbd|12.50\r\n")
        << replaced;
    QTest::newRow("cut character after blanks, own encoding")
        << "" << gb << cut << QByteArray("\"\xd6\xd0\xce\xc4\xd6\"|12.50\r\n") << kept;
    QTest::newRow("cut four-byte character after a wide blank, own encoding")
        << "" << gb << QByteArray("\xd6\xd0\xa1\xa1 \x81\x30\x81" "001250")
        << QByteArray("\"\xd6\xd0\x81\x30\x81\"|12.50\r\n") << kept;
}

void TestFixedWidthCsv::undecodableTextKeepsItsBytes()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, record);

    const QList<TestLayouts::Field> fields{{"C", 8, 0, "name", "名称"}, {"N", 6, 2, "amount", "金额"}};
    QTextCodec *codec = QTextCodec::codecForName(output);
    const std::unique_ptr<FixedWidthCsvLines> lines =
        encoding.isEmpty() ? std::make_unique<FixedWidthCsvLines>(TestLayouts::ofd(fields), codec, QChar('|'))
                           : std::make_unique<FixedWidthCsvLines>(TestLayouts::fixed(fields, 0, encoding), codec,
                                                                  QChar('|'));
    QVERIFY(lines->isUsable());
    QByteArray line;
    TextExport::ChangedValues changed = TextExport::ChangedValues::forOutput(codec);
    lines->append(record, line, 7, &changed);
    QTEST(line, "line");
    QTEST(changed.notice({QStringLiteral("名称"), QStringLiteral("金额")}), "notice");
}

QTEST_GUILESS_MAIN(TestFixedWidthCsv)
#include "tst_fixedwidthcsv.moc"
