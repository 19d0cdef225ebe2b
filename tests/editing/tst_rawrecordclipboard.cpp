// The clipboard text of whole records: what a copy writes and what a paste takes.
#include <QtTest>

#include <QTextCodec>

#include "editing/rawrecordclipboard.h"

namespace
{
// kIni and kSection are the layout file and section every parse here is checked against: a pasted
// first line naming another file or contact gives OtherVersion, and a second line other than
// kSection gives OtherLayout, with that line kept in parsed.section.
const QString kIni = QStringLiteral("OFD_22.ini");
const QString kSection = QStringLiteral("[07]");

// Records are counted in the bytes of this codec: in GB18030 a Chinese character takes two bytes,
// so "中文1234" is 2 + 2 + 4 = 8 bytes and passes eightBytes.
QTextCodec *gb18030() { return QTextCodec::codecForName("GB18030"); }

QString head() { return RawRecordClipboard::firstLine(kIni) + "\r\n" + kSection + "\r\n"; }

// Records of 8 bytes, or of 4 or 8 bytes for the FIXED-like rows.
bool eightBytes(int length) { return length == 8; }
} // namespace

// Status is declared as a metatype so it can be a QTest data column and be compared by QFETCH.
Q_DECLARE_METATYPE(RawRecordClipboard::Status)

class TestRawRecordClipboard : public QObject
{
    Q_OBJECT

private slots:
    void copiedTextHasTwoHeadLinesAndNoFinalBreak();
    void parse_data();
    void parse();
    void recordsSurviveTheRoundTrip_data();
    void recordsSurviveTheRoundTrip();
    void bytesThatAreNoTextAreNotCopied();
};

void TestRawRecordClipboard::copiedTextHasTwoHeadLinesAndNoFinalBreak()
{
    // A copy is the layout name, "|Author:" and kContact, then the section, then the records
    // joined by CRLF, with no break after the last record.
    QCOMPARE(RawRecordClipboard::build(kIni, kSection, {"AAAA1234"}),
             QStringLiteral("OFD_22.ini|Author:") + RawRecordClipboard::kContact + "\r\n[07]\r\nAAAA1234");
    QCOMPARE(RawRecordClipboard::build(kIni, kSection, {"AAAA1234", "BBBB5678"}), head() + "AAAA1234\r\nBBBB5678");
}

void TestRawRecordClipboard::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RawRecordClipboard::Status>("status");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<int>("records");
    using S = RawRecordClipboard::Status;

    // lineNumber counts from 1 with the head lines as 1 and 2, and stays 0 when no line is at
    // fault; any failure leaves records empty.
    QTest::newRow("two records") << head() + "AAAA1234\r\nBBBB5678" << S::Ok << 0 << 2;
    QTest::newRow("LF and CR line breaks") << head().replace("\r\n", "\n") + "AAAA1234\rBBBB5678" << S::Ok << 0 << 2;
    QTest::newRow("one final line break is no record") << head() + "AAAA1234\r\n" << S::Ok << 0 << 1;
    QTest::newRow("two final line breaks: an empty record") << head() + "AAAA1234\r\n\r\n" << S::BadLength << 4 << 0;
    QTest::newRow("head lines only") << head() << S::NoData << 0 << 0;
    QTest::newRow("two lines") << RawRecordClipboard::firstLine(kIni) + "\r\n" + kSection << S::NoData << 0 << 0;
    // "Author:" is matched case by case: a lower-case "author:" makes the text not a copy at all
    // (NoData), not a copy from another version.
    QTest::newRow("no Author in line 1") << "OFD_22.ini|author:x\r\n[07]\r\nAAAA1234" << S::NoData << 0 << 0;
    QTest::newRow("any other text") << "基金代码\t净值\r\n000001\t1.0\r\n000002\t1.1" << S::NoData << 0 << 0;
    QTest::newRow("other section") << RawRecordClipboard::firstLine(kIni) + "\r\n[08]\r\nAAAA1234" << S::OtherLayout
                                   << 0 << 0;
    QTest::newRow("other layout file, same section")
        << RawRecordClipboard::firstLine("OFD_21.ini") + "\r\n[07]\r\nAAAA1234" << S::OtherVersion << 0 << 0;
    QTest::newRow("other contact") << "OFD_22.ini|Author:someone\r\n[07]\r\nAAAA1234" << S::OtherVersion << 0 << 0;
    // With bad lines at 3 and 5, the last bad line, 5, is the one reported.
    QTest::newRow("short lines: the last one is named") << head() + "AAA\r\nAAAA1234\r\nBB\r\nBBBB5678" << S::BadLength
                                                        << 5 << 0;
    // GB18030: two Chinese characters are four bytes.
    QTest::newRow("length counted in encoded bytes") << head() + QStringLiteral("中文1234") << S::Ok << 0 << 1;
    // A lone surrogate has no GB18030 bytes, so the line is refused as Unencodable before its
    // length is checked.
    QTest::newRow("a character the codec cannot hold") << head() + QString(QChar(0xD800)) + "AAAAAAA" << S::Unencodable
                                                       << 3 << 0;
    // The NUL sits after "AA", so unstorableOffset is 2, its byte offset in the record; every
    // other status leaves it at -1.
    QTest::newRow("a NUL would not read back") << head() + "AAAA1234\r\n" + QString("AA") + QChar(0) + "A1234"
                                               << S::Unstorable << 4 << 0;
}

void TestRawRecordClipboard::parse()
{
    QFETCH(QString, text);
    QFETCH(RawRecordClipboard::Status, status);
    QFETCH(int, lineNumber);
    QFETCH(int, records);
    const RawRecordClipboard::Parsed parsed = RawRecordClipboard::parse(text, kIni, kSection, gb18030(), eightBytes);
    QCOMPARE(parsed.status, status);
    QCOMPARE(parsed.lineNumber, lineNumber);
    QCOMPARE(parsed.records.size(), records);
    if (status == RawRecordClipboard::Status::OtherLayout)
        QCOMPARE(parsed.section, QStringLiteral("[08]"));
    QCOMPARE(parsed.unstorableOffset, status == RawRecordClipboard::Status::Unstorable ? 2 : -1);
}

void TestRawRecordClipboard::recordsSurviveTheRoundTrip_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QList<QByteArray>>("records");

    QTest::newRow("GB18030") << QByteArray("GB18030")
                             << QList<QByteArray>{gb18030()->fromUnicode(QStringLiteral("基金A")) + "123",
                                                  QByteArray("00000199")};
    // Records of different allowed lengths in one text.
    QTest::newRow("UTF-8, two lengths") << QByteArray("UTF-8")
                                        << QList<QByteArray>{QStringLiteral("中文").toUtf8() + "12",
                                                             QByteArray("ABCD"), QByteArray("\tTAB \x7f")};
}

void TestRawRecordClipboard::recordsSurviveTheRoundTrip()
{
    QFETCH(QByteArray, codec);
    QFETCH(QList<QByteArray>, records);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QStringList lines;
    for (const QByteArray &record : records) {
        QString line;
        // recordLine turns the stored bytes into a line of text; build and parse with the same
        // codec must give back the same bytes. The lengths allowed here are 4, 6 and 8: "基金A" +
        // "123" is 2 + 2 + 1 + 3 = 8 bytes in GB18030, "中文" + "12" is 3 + 3 + 2 = 8 in UTF-8,
        // "ABCD" is 4 and "\tTAB \x7f" is 6.
        QVERIFY(RawRecordClipboard::recordLine(c, record, &line));
        lines << line;
    }
    const QString text = RawRecordClipboard::build(kIni, kSection, lines);
    const RawRecordClipboard::Parsed parsed =
        RawRecordClipboard::parse(text, kIni, kSection, c, [](int length) { return length == 4 || length == 8 || length == 6; });
    QCOMPARE(parsed.status, RawRecordClipboard::Status::Ok);
    QCOMPARE(parsed.records, records);
}

void TestRawRecordClipboard::bytesThatAreNoTextAreNotCopied()
{
    QString line;
    // recordLine returns false when the bytes do not read as text in the codec, so such a record
    // is never put on the clipboard.
    QVERIFY(!RawRecordClipboard::recordLine(gb18030(), QByteArray("ABC\xff\x20", 5), &line));
    // A UTF-8 lead byte with no continuation byte after it is incomplete text, so it is refused
    // too.
    QVERIFY(!RawRecordClipboard::recordLine(QTextCodec::codecForName("UTF-8"), QByteArray("ABC\xc3"), &line));
    QVERIFY(!RawRecordClipboard::recordLine(QTextCodec::codecForName("UTF-8"), QByteArray("\xed\xa0\x80x"), &line));
    // Bytes the encoding does not define, though the codec reads them as a control
    // or a private-use character and writes that back as the byte.
    QVERIFY(!RawRecordClipboard::recordLine(QTextCodec::codecForName("Big5"), QByteArray("AB\x80"), &line));
    QVERIFY(!RawRecordClipboard::recordLine(QTextCodec::codecForName("GBK"), QByteArray("AB\xff"), &line));
    QVERIFY(RawRecordClipboard::recordLine(QTextCodec::codecForName("GBK"), QByteArray("AB\xaa\xa1"), &line));
    // A leading UTF-8 byte-order mark is kept in the line as U+FEFF rather than dropped as a
    // header, so the record's bytes survive the round trip.
    QVERIFY(RawRecordClipboard::recordLine(QTextCodec::codecForName("UTF-8"), QByteArray("\xef\xbb\xbf" "AB"), &line));
    QCOMPARE(line, QString(QChar(0xFEFF)) + "AB");
}

QTEST_APPLESS_MAIN(TestRawRecordClipboard)
#include "tst_rawrecordclipboard.moc"
