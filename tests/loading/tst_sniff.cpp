/*
 * Tests FileSniffer and the LibUcd charset detector on bytes written to a temporary folder: the
 * line-ending code (0 LF, 1 CRLF, 2 CR, 3 undetermined), the UTF-16 guess and charset of a sampled
 * file, the mapping of detector answers to supported codecs, and the check of a file's last line.
 * initTestCase makes one detector that every slot shares and cleanupTestCase releases it;
 * detectorAnswersAndResets checks that each answer does not depend on the sample before it. Files
 * come from write, which overwrites the same names row after row.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "loading/filesniffer.h"
#include "loading/libucd.h"

class TestSniff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lineEnding_data();
    void lineEnding();
    void sniffFile_data();
    void sniffFile();
    void unreadableFileKeepsResult();
    void normaliseCharset_data();
    void normaliseCharset();
    void codecNeverMissing();
    void detectorAnswersAndResets();
    void lastLineHasNewLine_data();
    void lastLineHasNewLine();

private:
    // Returns the path of the written file, or an empty string if it cannot be opened or fully
    // written; callers verify the path is not empty.
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
    LibUcd::Handle m_detector = nullptr;
};

void TestSniff::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_detector = LibUcd::init();
    QVERIFY(m_detector);
}

void TestSniff::cleanupTestCase()
{
    LibUcd::clear(m_detector);
    // clear sets the handle to null as well as releasing it.
    QVERIFY(!m_detector);
}

QString TestSniff::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestSniff::lineEnding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    // Here a single CRLF outweighs three lone LFs and one lone CR.
    QTest::newRow("CRLF wins over lone breaks") << "a\nb\rc\r\nd\n\n" << 1;
    QTest::newRow("10 LF, 3 CR") << QString("a\n").repeated(10) + QString("b\r").repeated(3) << 0;
    QTest::newRow("3 LF, 10 CR") << QString("a\n").repeated(3) + QString("b\r").repeated(10) << 2;
    // A tie between LF and CR is undetermined (3), as is text with no break at all.
    QTest::newRow("4 LF, 4 CR") << QString("a\n").repeated(4) + QString("b\r").repeated(4) << 3;
    // \n\r counts as an LF and a CR, not as a CRLF, so this text ties 2 to 2.
    QTest::newRow("LF then CR is not CRLF") << "a\n\rb\n\r" << 3;
    QTest::newRow("no break") << "one line" << 3;
    QTest::newRow("empty") << "" << 3;
}

void TestSniff::lineEnding()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(FileSniffer::lineEndingOfText(text), code);
}

void TestSniff::sniffFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("charset");   // normalised name, "" not checked

    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    const QByteArray gbLine = gb->fromUnicode(QStringLiteral("基金代码|基金名称|份额登记机构|中国工商银行"));

    QTest::newRow("empty file") << QByteArray() << 3 << false << "";
    QTest::newRow("one line, no terminator") << QByteArray("OFDCFDAT") << 3 << false << "";
    QTest::newRow("GB18030 CRLF") << QByteArray(gbLine + "\r\n").repeated(20) << 1 << false << "GB18030";
    QTest::newRow("UTF-8 LF") << QStringLiteral("基金代码|基金名称|份额登记机构\n").repeated(20).toUtf8() << 0 << false
                              << "UTF-8";
    QTest::newRow("ASCII CR") << QByteArray("abc\r").repeated(50) << 2 << false << "UTF-8";

    // A first line longer than the sample: the cut falls between CR and LF.
    QByteArray longLine(FileSniffer::SampleLimit - 1, 'x');
    // The sample holds SampleLimit-1 x's and the CR, while the LF lies beyond it. A CR at the very
    // end of the sample is not counted, so no break is found and the code is 3, not 2.
    QTest::newRow("sample cut inside CRLF") << longLine + "\r\n" + "tail\r\n" << 3 << false << "";
    // 17 bytes times 8000 rows is 136,000 bytes; the checked sampleSize stays within SampleLimit
    // and LF is still found.
    QTest::newRow("large LF file") << QByteArray("0123456789abcdef\n").repeated(8000) << 0 << false << "";

    QTextCodec *utf16le = QTextCodec::codecForName("UTF-16LE");
    const QByteArray wideText = utf16le->fromUnicode(QStringLiteral("code|name\r\n001|fund\r\n").repeated(10));
    // UTF-16 with or without a byte order mark, in either byte order, sets wideUnicode, and the
    // line ending is still read through the wide text.
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + wideText << 1 << true << "";
    QTest::newRow("UTF-16LE without BOM") << wideText << 1 << true << "";
    QTest::newRow("UTF-16BE without BOM")
        << QTextCodec::codecForName("UTF-16BE")->fromUnicode(QStringLiteral("a|b\n").repeated(10)) << 0 << true << "";
}

void TestSniff::sniffFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(bool, wide);
    QFETCH(QString, charset);

    const QString path = write(QStringLiteral("sample.txt"), bytes);
    QVERIFY(!path.isEmpty());
    SniffResult result;
    // 99 is no valid code, so the comparison proves that sniffFile wrote the field.
    result.newLineType = 99;
    QVERIFY(FileSniffer::sniffFile(m_detector, path, FileSniffer::defaultSupportCodecList(), &result));
    QCOMPARE(result.newLineType, code);
    QCOMPARE(result.wideUnicode, wide);
    QVERIFY(result.sampleSize <= FileSniffer::SampleLimit);
    // The charset is compared in upper case, and only for rows that name one.
    if (!charset.isEmpty())
        QCOMPARE(result.charset.toUpper(), charset);
}

void TestSniff::unreadableFileKeepsResult()
{
    SniffResult result;
    result.newLineType = 0;
    // On a missing file sniffFile returns false and leaves the caller's result as it was.
    QVERIFY(!FileSniffer::sniffFile(m_detector, m_dir.filePath(QStringLiteral("missing.txt")),
                                    FileSniffer::defaultSupportCodecList(), &result));
    QCOMPARE(result.newLineType, 0);
}

void TestSniff::normaliseCharset_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("charset");

    // Detector answers of this kind map to GB18030; Big5, gb18030 and X-EUC-TW pass through in
    // their own case; IBM866, ASCII and the empty answer of a failed detection become UTF-8.
    QTest::newRow("windows-1252") << "windows-1252" << "GB18030";
    QTest::newRow("WINDOWS-1251") << "WINDOWS-1251" << "GB18030";
    QTest::newRow("KOI8-R") << "KOI8-R" << "GB18030";
    QTest::newRow("Big5 kept as given") << "Big5" << "Big5";
    QTest::newRow("gb18030 kept as given") << "gb18030" << "gb18030";
    QTest::newRow("X-EUC-TW") << "X-EUC-TW" << "X-EUC-TW";
    QTest::newRow("IBM866") << "IBM866" << "UTF-8";
    QTest::newRow("ASCII") << "ASCII" << "UTF-8";
    QTest::newRow("failed detection") << "" << "UTF-8";
}

void TestSniff::normaliseCharset()
{
    QFETCH(QString, answer);
    QFETCH(QString, charset);
    QCOMPARE(FileSniffer::normaliseCharset(answer, FileSniffer::defaultSupportCodecList()), charset);
}

void TestSniff::codecNeverMissing()
{
    // Accepted answers the codec library may not know must not leave us without a codec.
    for (const QString &name : FileSniffer::defaultSupportCodecList()) {
        // Set to the opposite of what is expected for a known name, so the comparison below proves
        // codecForCharset writes it.
        bool fellBack = true;
        QTextCodec *codec = FileSniffer::codecForCharset(name, &fellBack);
        QVERIFY2(codec, qPrintable(name));
        // fellBack is true exactly when QTextCodec does not know the name, yet a codec is returned
        // either way.
        QCOMPARE(fellBack, QTextCodec::codecForName(name.toLatin1()) == nullptr);
    }
    // Starts false so that the check below sees codecForCharset set it.
    bool fellBack = false;
    QTextCodec *codec = FileSniffer::codecForCharset(QStringLiteral("X-NO-SUCH-CHARSET"), &fellBack);
    QVERIFY(fellBack);
    QVERIFY(codec);
    QCOMPARE(codec->name(), QByteArray("UTF-8"));
}

void TestSniff::detectorAnswersAndResets()
{
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    const QByteArray gbText = gb->fromUnicode(QStringLiteral("中华人民共和国基金份额登记过户数据交换\r\n").repeated(10));
    const QByteArray utf8Text = QStringLiteral("中华人民共和国基金份额登记过户数据交换\r\n").repeated(10).toUtf8();

    QCOMPARE(LibUcd::CharsetDetect(m_detector, gbText).toUpper(), QStringLiteral("GB18030"));
    // The detector was reset: the next sample is judged on its own.
    QCOMPARE(LibUcd::CharsetDetect(m_detector, utf8Text).toUpper(), QStringLiteral("UTF-8"));
    // Nothing recognised reads as ISO-8859-1; no detector at all gives the empty answer.
    QCOMPARE(LibUcd::CharsetDetect(m_detector, QByteArray()), QStringLiteral("ISO-8859-1"));
    QCOMPARE(LibUcd::CharsetDetect(nullptr, utf8Text), QString());
}

void TestSniff::lastLineHasNewLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasNewLine");
    QTest::newRow("LF") << QByteArray("a\nb\n") << true;
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << true;
    // A lone CR at the end counts as a new line.
    QTest::newRow("CR") << QByteArray("a\r") << true;
    QTest::newRow("no terminator") << QByteArray("a\nb") << false;
    // An empty file counts as ending with a new line.
    QTest::newRow("empty") << QByteArray() << true;
}

void TestSniff::lastLineHasNewLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasNewLine);
    const QString path = write(QStringLiteral("last.txt"), bytes);
    QVERIFY(!path.isEmpty());
    QCOMPARE(FileSniffer::lastLineHasNewLine(path), hasNewLine);
}

QTEST_GUILESS_MAIN(TestSniff)
#include "tst_sniff.moc"
