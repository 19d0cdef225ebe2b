// CSV lines made straight from fixed-width record bytes are exactly the lines of
// the record decoders' values quoted by csvField: compared on thousands of random
// records of every field type, with padding, signs, zeros, separators, quotes,
// line breaks, Chinese text, full-width blanks and broken characters, short
// records, three separators and two output encodings.
#include <QtTest>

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
                if (fast != expected)
                    QFAIL(qPrintable(QStringLiteral("record %1 (%2, %3): %4 instead of %5")
                                         .arg(i)
                                         .arg(QLatin1String(codecName), separator)
                                         .arg(QString::fromLatin1(fast.toHex()),
                                              QString::fromLatin1(expected.toHex()))));
            }
        }
    }
    Q_UNUSED(recordCodec);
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

QTEST_GUILESS_MAIN(TestFixedWidthCsv)
#include "tst_fixedwidthcsv.moc"
