// The automatic delimiter engine: separator choice, title row, the layout it
// builds, and the files it refuses.
#include <QtTest>

#include <QTemporaryDir>

#include "loading/delimiterdetector.h"
#include "loading/filesniffer.h"
#include "support/testfiles.h"

namespace {

// Candidate separators for every test here. The tie row in detect_data expects "," over "|", so
// that row depends on "," coming after "|" in this list.
DelimiterDetector::Options defaultOptions()
{
    DelimiterDetector::Options o;
    o.separators = QStringList{"|", ",", "\t", ";", "#", QString(QChar(0x01)), QString(QChar(0x1F))};
    return o;
}

// Splits on '\n' and drops empty pieces, so a trailing newline or a blank line adds nothing. It
// puts "\n" back on every piece, even a last one that had none. For example, "a|b|c" becomes one
// line "a|b|c\n". A "\r\n" file keeps its "\r" in front of the added "\n".
QList<QByteArray> linesOf(const QByteArray &content)
{
    QList<QByteArray> lines;
    for (const QByteArray &l : content.split('\n'))
        if (!l.isEmpty())
            lines << l + "\n";
    return lines;
}

} // namespace

class TestDelimiter : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void builtLayout();
    void notRecognised_data();
    void notRecognised();
    void onlyFiftyLinesSampled();
};

// Each row gives the input and the expected layout. titleRow 0 with dataBeginRow 1 is what every
// row without a title expects. A title on the first line gives 1 and 2, and a title on the second
// line gives 2 and 3.
void TestDelimiter::detect_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("describe");
    QTest::addColumn<QString>("titles"); // joined by "¦"
    QTest::addColumn<int>("titleRow");
    QTest::addColumn<int>("dataBeginRow");

    // Each line holds two "|" and two ",", so both candidates give three fields on every line.
    QTest::newRow("tie goes to the later separator")
        << QByteArray("1|2|3,4,5\n6|7|8,9,0\n") << "," << "基于 , 的固定分隔符文件" << "第1列¦第2列¦第3列"
        << 0 << 1;
    QTest::newRow("tab separated") << QByteArray("1\t2\n3\t4\n") << "\t" << "基于 制表符 的固定分隔符文件"
                                   << "第1列¦第2列" << 0 << 1;
    QTest::newRow("SOH separated") << QByteArray("1\x01" "2\n3\x01" "4\n") << QString(QChar(0x01))
                                   << "基于 SOH控制符 的固定分隔符文件" << "第1列¦第2列" << 0 << 1;
    QTest::newRow("unit separator") << QByteArray("1\x1f" "2\n3\x1f" "4\n") << QString(QChar(0x1F))
                                    << "基于 1FH(US)单元分割符 的固定分隔符文件" << "第1列¦第2列" << 0 << 1;
    // A single line of digits becomes data with generated column names. The next row shows that a
    // single line of letters becomes the title, even without a trailing newline.
    QTest::newRow("one line of digits is a record") << QByteArray("1|2|3\n") << "|" << "基于 | 的固定分隔符文件"
                                                    << "第1列¦第2列¦第3列" << 0 << 1;
    QTest::newRow("one line of letters is a title") << QByteArray("a|b|c") << "|" << "基于 | 的固定分隔符文件"
                                                    << "a¦b¦c" << 1 << 2;
    QTest::newRow("letters above the ratio make a title")
        << QByteArray("NAME|AGE|CITY\r\nTom|12|Paris\r\n") << "|" << "基于 | 的固定分隔符文件" << "NAME¦AGE¦CITY"
        << 1 << 2;
    QTest::newRow("ratio differs from the next row")
        << QByteArray("c1,c2,c3\n1,2,3\n") << "," << "基于 , 的固定分隔符文件" << "c1¦c2¦c3" << 1 << 2;
    QTest::newRow("digits only: no title") << QByteArray("1|2|3\n4|5|6\n") << "|" << "基于 | 的固定分隔符文件"
                                           << "第1列¦第2列¦第3列" << 0 << 1;
    // The empty middle cell of the title row gets the fixed placeholder name rather than an empty
    // string.
    QTest::newRow("empty title cell") << QByteArray("ID,,NAME\n1,x,abc\n2,y,def\n") << ","
                                      << "基于 , 的固定分隔符文件" << "ID¦未定义的字段名¦NAME" << 1 << 2;
    // The first line "report;1" has only two fields. The title is the three-field line after it,
    // so titleRow 2 and dataBeginRow 3.
    QTest::newRow("preamble before the widest row")
        << QByteArray("report;1\nNAME;AGE;CITY\nTom;12;Paris\nAnn;13;Rome\n") << ";" << "基于 ; 的固定分隔符文件"
        << "NAME¦AGE¦CITY" << 2 << 3;
    // The commas inside the quotes are not counted, so each line yields two fields, not three.
    QTest::newRow("separator inside quotes does not split")
        << QByteArray("\"1,5\",2\n\"3,5\",4\n") << "," << "基于 , 的固定分隔符文件" << "第1列¦第2列" << 0 << 1;
}

void TestDelimiter::detect()
{
    QFETCH(QByteArray, content);
    // Works on in-memory lines under "UTF-8", with no file and no encoding detection.
    const DelimiterDetector::Result r = DelimiterDetector::detectLines(linesOf(content), "UTF-8", defaultOptions());
    QVERIFY(r.recognised);
    QTEST(r.definition.getSplit(), "separator");
    QTEST(r.definition.getFileDescribe(), "describe");
    QTEST(r.titles.join("¦"), "titles");
    QTEST(r.definition.getTitlerowindex(), "titleRow");
    QTEST(r.definition.getDatabeginrowindex(), "dataBeginRow");
    // The field list and the field count must both match the title count. Each field's description
    // must equal its title, in order.
    QCOMPARE(r.definition.getFieldList().size(), r.titles.size());
    QCOMPARE(r.definition.getFieldCount(), r.titles.size());
    for (int i = 0; i < r.titles.size(); ++i)
        QCOMPARE(r.definition.getFieldList().at(i).getFieldDescribe(), r.titles.at(i));
}

void TestDelimiter::builtLayout()
{
    // The encoding passed in must come back unchanged as the definition's encoding, and a codec
    // must be set.
    const DelimiterDetector::Result r =
        DelimiterDetector::detectLines(linesOf("a|b\n1|2\n"), "GB18030", defaultOptions());
    QVERIFY(r.recognised);
    const CsvFileDefinition &d = r.definition;
    QVERIFY(d.getFfAuto());
    QVERIFY(d.getAutoecoding());
    QVERIFY(d.getUseAble());
    QVERIFY(d.getClearQuotes());
    QVERIFY(!d.getTrim());
    QCOMPARE(d.getEcoding(), QString("GB18030"));
    QVERIFY(d.getCodec());
    QCOMPARE(d.getFileIni(), QString("自动解析引擎"));
    // The file name with count is expected to equal the description, and the end markers are
    // expected at "0" and -1.
    QCOMPARE(d.getFileNameWithCount(), d.getFileDescribe());
    QCOMPARE(d.getEndwithflag(), QString("0"));
    QCOMPARE(d.getEndIgnoreRow(), -1);
}

void TestDelimiter::notRecognised_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("one cell per line with every separator") << QByteArray("abc\ndef\nghi\n");
    QTest::newRow("one line of one cell") << QByteArray("abc");
    QTest::newRow("empty file") << QByteArray();
    // One line of 163841 'x' bytes followed by "|y\n".
    QTest::newRow("line too long to read") << QByteArray(163841, 'x') + "|y\n";
}

void TestDelimiter::notRecognised()
{
    QFETCH(QByteArray, content);
    // Each row is written to a fresh temporary directory, so rows do not share files.
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    QVERIFY(TestFiles::write(path, content));
    const DelimiterDetector::Result r =
        DelimiterDetector::detectFile(path, nullptr, FileSniffer::defaultSupportCodecList(), defaultOptions());
    QVERIFY(!r.recognised);
    // Two failures are kept apart here. recognised false with unreadable false means the file was
    // read but gave no layout. A missing file, below, gives unreadable true.
    QVERIFY(!r.unreadable); // read, but no layout could be made of it
    const DelimiterDetector::Result missing = DelimiterDetector::detectFile(
        dir.filePath("missing.txt"), nullptr, FileSniffer::defaultSupportCodecList(), defaultOptions());
    QVERIFY(!missing.recognised);
    QVERIFY(missing.unreadable);
    QCOMPARE(DelimiterDetector::notRecognisedMessage(),
             QString("文件无法识别,请尝试配置解析规则,目前工具支持各类OFD文件,CSV文件,以及其他定长字段文件"));
}

void TestDelimiter::onlyFiftyLinesSampled()
{
    // The first 50 lines are "|"-separated; ten ","-separated lines after them are not looked at.
    QByteArray content;
    for (int i = 0; i < 50; ++i)
        content += "1|2\n";
    for (int i = 0; i < 10; ++i)
        content += "1,2,3,4,5,6\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    QVERIFY(TestFiles::write(path, content));
    // The handle from LibUcd::init is passed to detectFile and released with LibUcd::clear before
    // the checks. A failing QVERIFY therefore cannot leave it open.
    LibUcd::Handle detector = LibUcd::init();
    const DelimiterDetector::Result r =
        DelimiterDetector::detectFile(path, detector, FileSniffer::defaultSupportCodecList(), defaultOptions());
    LibUcd::clear(detector);
    QVERIFY(r.recognised);
    QCOMPARE(r.definition.getSplit(), QString("|"));
    QCOMPARE(r.definition.getFieldCount(), 2);
}

QTEST_GUILESS_MAIN(TestDelimiter)
#include "tst_delimiter.moc"
