// The CSV and HTML exports: values that hold separators, quotes and line breaks
// read back unchanged with Python's csv module, HTML is escaped and parses, every
// write is checked, and the batches report their progress.
#include <QtTest>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

#include "editing/textexport.h"
#include "editing/webencodings.h"
#include "loading/filesniffer.h"
#include "model/dbftable.h"
#include "support/externaltool.h"
#include "support/fulldisk.h"
#include "support/recordingprogress.h"

namespace
{
ExportTable tableOf(const QStringList &titles, const QList<QStringList> &rows, const QVector<bool> &numbers = {})
{
    ExportTable table;
    table.titles = titles;
    table.numberColumns = numbers.isEmpty() ? QVector<bool>(titles.size(), false) : numbers;
    table.decimals = QVector<int>(titles.size(), 0);
    table.values = [rows](int record) { return rows.value(record); };
    return table;
}

ExportRange allOf(int count)
{
    return ExportRange::of(count, 0, 100000);
}

QList<QStringList> awkwardRows()
{
    return {
        {QStringLiteral("a|b"), QStringLiteral("say \"hi\""), QStringLiteral("1,5")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("tab\there"), QStringLiteral("中文,名称")},
        {QStringLiteral("\"\""), QString(), QStringLiteral(" lead and trail ")},
        // A short record: the missing values are empty columns.
        {QStringLiteral("only one")},
    };
}
} // namespace

class TestTextExport : public QObject
{
    Q_OBJECT

private slots:
    void csvField_data();
    void csvField();
    void csvReadsBackWithPython_data();
    void csvReadsBackWithPython();
    void batchesAndProgress();
    void cancelStopsAtABatch();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void htmlIsEscapedAndParses();
    void changedValuesAreNamed_data();
    void changedValuesAreNamed();
    void htmlCharsetOfEveryCodecOffered_data();
    void htmlCharsetOfEveryCodecOffered();
};

void TestTextExport::csvField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc" << "|" << "abc";
    QTest::newRow("empty") << "" << "," << "";
    QTest::newRow("separator") << "a|b" << "|" << "\"a|b\"";
    QTest::newRow("other separator") << "a,b" << "|" << "a,b";
    QTest::newRow("quote") << "say \"hi\"" << "\t" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "," << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "," << "\"a\rb\"";
}

void TestTextExport::csvField()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(TextExport::csvField(value, separator.at(0)), expected);
}

void TestTextExport::csvReadsBackWithPython_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("codec");
    QTest::newRow("vertical bar, GB18030") << "|" << "GB18030";
    QTest::newRow("tab, UTF-8") << "\t" << "UTF-8";
    QTest::newRow("comma, UTF-8") << "," << "UTF-8";
}

void TestTextExport::csvReadsBackWithPython()
{
    QFETCH(QString, separator);
    QFETCH(QString, codec);
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("csv"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));

    const QStringList titles{QStringLiteral("账号|代码"), QStringLiteral("说明"), QStringLiteral("金额")};
    const QList<QStringList> rows = awkwardRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(TextExport::writeCsv(&file, QTextCodec::codecForName(codec.toLatin1()), tableOf(titles, rows),
                                  allOf(rows.size()), separator.at(0)),
             TextExport::Outcome::Finished);
    file.close();

    const ExternalTool::Result read = ExternalTool::python(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))\n",
        {path, codec, separator});
    QVERIFY2(read.ok(), read.err.constData());
    QJsonArray expected;
    expected.append(QJsonArray::fromStringList(titles));
    for (QStringList row : rows) {
        while (row.size() < titles.size())
            row << QString();
        expected.append(QJsonArray::fromStringList(row));
    }
    QCOMPARE(QJsonDocument::fromJson(read.out).array(), expected);
}

void TestTextExport::batchesAndProgress()
{
    QList<QStringList> rows;
    for (int i = 0; i < 2500; ++i)
        rows << QStringList{QString::number(i)};
    const ExportTable table = tableOf({QStringLiteral("序号")}, rows);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RecordingProgress progress;
    QCOMPARE(TextExport::writeCsv(&buffer, nullptr, table, allOf(rows.size()), QLatin1Char(','), &progress),
             TextExport::Outcome::Finished);
    QCOMPARE(progress.steps, (QList<qint64>{1000, 2000, 2500}));
    const QList<QByteArray> lines = buffer.data().split('\n');
    QCOMPARE(lines.size(), 2502); // the title, 2500 records and the empty rest after the last "\r\n"
    QCOMPARE(lines.at(2500), QByteArray("2499\r"));

    // An empty range: the head alone, and no progress point.
    QBuffer empty;
    empty.open(QIODevice::WriteOnly);
    RecordingProgress none;
    QCOMPARE(TextExport::writeCsv(&empty, nullptr, table, allOf(0), QLatin1Char(','), &none),
             TextExport::Outcome::Finished);
    QCOMPARE(empty.data(), QByteArray("序号\r\n"));
    QVERIFY(none.steps.isEmpty());

    QBuffer html;
    html.open(QIODevice::WriteOnly);
    QCOMPARE(TextExport::writeHtml(&html, nullptr, QStringLiteral("t"), table, allOf(0)),
             TextExport::Outcome::Finished);
    QVERIFY(html.data().contains("<table>\r\n<tr><th>序号</th></tr>\r\n</table>\r\n</body>\r\n</html>"));
}

void TestTextExport::cancelStopsAtABatch()
{
    QList<QStringList> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QString::number(i)};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RecordingProgress progress;
    progress.stopAfter = 1;
    QCOMPARE(TextExport::writeHtml(&buffer, nullptr, QStringLiteral("t"), tableOf({QStringLiteral("序号")}, rows),
                                   allOf(rows.size()), &progress),
             TextExport::Outcome::Cancelled);
    QCOMPARE(progress.steps, (QList<qint64>{1000, 2000}));
    QVERIFY(!buffer.data().contains("</html>"));
}

void TestTextExport::failedWritesAreReported_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("CSV head") << false << false;
    QTest::newRow("CSV last batch") << false << true;
    QTest::newRow("HTML head") << true << false;
    QTest::newRow("HTML foot") << true << true;
}

void TestTextExport::failedWritesAreReported()
{
    QFETCH(bool, html);
    QFETCH(bool, atTheEnd);
    QList<QStringList> rows;
    for (int i = 0; i < 20; ++i)
        rows << QStringList{QStringLiteral("value %1").arg(i)};
    const ExportTable table = tableOf({QStringLiteral("序号")}, rows);
    auto write = [&](QIODevice *device) {
        return html ? TextExport::writeHtml(device, nullptr, QStringLiteral("t"), table, allOf(rows.size()))
                    : TextExport::writeCsv(device, nullptr, table, allOf(rows.size()), QLatin1Char(','));
    };
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QCOMPARE(write(&whole), TextExport::Outcome::Finished);

    // The disk takes everything but the last byte, or nothing at all.
    FullDisk device(atTheEnd ? whole.size() - 1 : 0);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QCOMPARE(write(&device), TextExport::Outcome::WriteFailed);
}

void TestTextExport::htmlIsEscapedAndParses()
{
    const QStringList titles{QStringLiteral("名称<b>"), QStringLiteral("金额"), QStringLiteral("净值")};
    const QList<QStringList> rows{
        {QStringLiteral("A&B <script>alert(1)</script>"), QStringLiteral("1234567.89"), QStringLiteral("1.0250")},
        {QStringLiteral("\"quoted\" 'single'"), QStringLiteral("-1234.5"), QStringLiteral("暂停")},
        {QStringLiteral("short")},
    };
    ExportTable table = tableOf(titles, rows, {false, true, true});
    table.numberNeedsValue = true; // as for a CSV file: "暂停" is no number

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a&b.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(TextExport::writeHtml(&file, QTextCodec::codecForName("GB18030"), TextExport::htmlTitle(path), table,
                                   allOf(rows.size())),
             TextExport::Outcome::Finished);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QTextCodec::codecForName("GB18030")->toUnicode(file.readAll());
    file.close();

    QVERIFY(text.contains(QStringLiteral("<meta charset=\"GB18030\">")));
    QVERIFY(text.contains(QStringLiteral("<title>a&amp;b</title>")));
    QVERIFY(text.contains(QStringLiteral("<th>名称&lt;b&gt;</th>")));
    QVERIFY(text.contains(QStringLiteral("<td>A&amp;B &lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    QVERIFY(text.contains(QStringLiteral("<td class=\"number\">1,234,567.89</td><td class=\"number\">1.0250</td>")));
    QVERIFY(text.contains(QStringLiteral("<td class=\"number\">-1,234.5</td><td>暂停</td>")));
    QVERIFY(text.contains(QStringLiteral("<tr><td>short</td><td></td><td></td></tr>")));
    QVERIFY(text.endsWith(QStringLiteral("</table>\r\n</body>\r\n</html>")));

    if (!ExternalTool::available(QStringLiteral("xmllint")))
        QSKIP("xmllint is not installed (libxml2-utils)");
    const ExternalTool::Result lint = ExternalTool::run(QStringLiteral("xmllint"), {"--html", "--noout", path});
    QVERIFY2(lint.ok() && lint.err.isEmpty(), lint.err.constData());
    // What a parser sees in the cells is what was exported.
    const ExternalTool::Result cells = ExternalTool::run(
        QStringLiteral("xmllint"), {"--html", "--xpath", "string(//tr[2]/td[1])", path});
    QVERIFY(cells.ok());
    QCOMPARE(QString::fromUtf8(cells.out).trimmed(), rows.at(0).at(0));
}

void TestTextExport::changedValuesAreNamed_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QByteArray>("written"); // the bytes of record 1501

    // Each with its cause: bytes that are no text in the file's encoding (U+FFFD),
    // and characters the output cannot hold.
    const QString undecodable =
        QStringLiteral(",注意:第11行[代码]含有文件编码无法识别的字节,已导出为\"%1\"");
    const QString lost = QStringLiteral(",注意:%1含有导出编码%2无法表示的字符,已导出为\"?\"");
    for (const bool html : {false, true}) {
        const char *kind = html ? "HTML" : "CSV";
        QTest::newRow(qPrintable(QStringLiteral("%1 in UTF-8").arg(kind)))
            << QByteArray("UTF-8") << html << undecodable.arg(QChar(QChar::ReplacementCharacter))
            << QByteArray("\xe2\x82\xac" "5");
        QTest::newRow(qPrintable(QStringLiteral("%1 in GB18030").arg(kind)))
            << QByteArray("GB18030") << html << undecodable.arg(QChar(QChar::ReplacementCharacter))
            << QByteArray("\xa2\xe3" "5");
        // Neither the euro sign nor U+FFFD is Latin-1: both are written as "?",
        // as are the Chinese titles. A page is not written in Latin-1, which
        // browsers read as Windows-1252, but in UTF-8.
        if (html)
            QTest::newRow("HTML asked in Latin-1") << QByteArray("ISO-8859-1") << html
                                                   << undecodable.arg(QChar(QChar::ReplacementCharacter))
                                                   << QByteArray("\xe2\x82\xac" "5");
        else
            QTest::newRow("CSV in Latin-1") << QByteArray("ISO-8859-1") << html
                                            << undecodable.arg(QStringLiteral("?"))
                                                   + lost.arg(QStringLiteral("第1501行[名称]"), QStringLiteral("ISO-8859-1"))
                                                   + lost.arg(QStringLiteral("标题行"), QStringLiteral("ISO-8859-1"))
                                            << QByteArray("?5");
        // Big5 has the euro sign, not the simplified "码" of a title.
        QTest::newRow(qPrintable(QStringLiteral("%1 in Big5").arg(kind)))
            << QByteArray("Big5") << html
            << undecodable.arg(QStringLiteral("?")) + lost.arg(QStringLiteral("标题行"), QStringLiteral("Big5"))
            << QByteArray("\xa3\xe1" "5");
    }
}

void TestTextExport::changedValuesAreNamed()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, html);

    // U+FFFD in the first batch, a euro sign in the second.
    QList<QStringList> rows;
    for (int i = 0; i < 2500; ++i)
        rows << QStringList{QStringLiteral("A%1").arg(i), QStringLiteral("name")};
    rows[10][0] = QStringLiteral("A\uFFFD");
    rows[1500][1] = QStringLiteral("\u20AC5");
    const ExportTable table = tableOf({QStringLiteral("代码"), QStringLiteral("名称")}, rows);

    QTextCodec *textCodec = QTextCodec::codecForName(codec);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A page is written in the codec browsers read (as the export command notes it).
    TextExport::ChangedValues changed =
        TextExport::ChangedValues::forOutput(html ? TextExport::htmlCodec(textCodec) : textCodec);
    const TextExport::Outcome outcome =
        html ? TextExport::writeHtml(&buffer, textCodec, QStringLiteral("t"), table, allOf(rows.size()), nullptr,
                                     &changed)
             : TextExport::writeCsv(&buffer, textCodec, table, allOf(rows.size()), QLatin1Char(','), nullptr, &changed);
    QCOMPARE(outcome, TextExport::Outcome::Finished);
    QTEST(changed.notice(table.titles), "notice");
    QFETCH(QByteArray, written);
    QVERIFY(buffer.data().contains((html ? "<td>A1500</td><td>" : "A1500,") + written));
    QVERIFY(!buffer.data().startsWith("\xef\xbb\xbf"));
}

// Every codec the program reads files in (the charsets of CSV and FIXED files,
// the code pages of DBF tables, GB18030 of OFD files): an HTML export declares a
// name of the encodings browsers decode, and is written in that codec only when
// browsers read it as the codec does, in UTF-8 otherwise.
void TestTextExport::htmlCharsetOfEveryCodecOffered_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("declared");
    const QHash<QString, QString> expected{
        {"GBK", "GBK"},           {"GB2312", "GBK"},       {"GB18030", "GB18030"},    {"ISO-8859-1", "UTF-8"},
        {"UTF-8", "UTF-8"},       {"UTF-16", "UTF-8"},     {"UTF-16BE", "UTF-8"},     {"UTF-16LE", "UTF-8"},
        {"BIG5", "Big5"},         {"EUC-JP", "EUC-JP"},    {"EUC-KR", "EUC-KR"},      {"X-EUC-TW", "UTF-8"},
        {"SHIFT_JIS", "Shift_JIS"}, {"IBM437", "UTF-8"},    {"IBM850", "UTF-8"},      {"IBM866", "IBM866"},
        {"Windows1250", "windows-1250"}, {"Windows1251", "windows-1251"}, {"Windows1252", "windows-1252"},
        {"Big5", "Big5"},         {"Shift-JIS", "Shift_JIS"}};
    QStringList offered = FileSniffer::defaultSupportCodecList();
    for (int cp = DbfTable::IBM437; cp < DbfTable::UnsupportedCodepage; ++cp)
        offered << DbfTable::codecName(DbfTable::Codepage(cp));
    for (const QString &name : offered) {
        QVERIFY2(expected.contains(name), qPrintable(name + " is offered: add it here"));
        QTest::newRow(qPrintable(name)) << name << expected.value(name);
    }
}

void TestTextExport::htmlCharsetOfEveryCodecOffered()
{
    QFETCH(QString, codec);
    QFETCH(QString, declared);
    QTextCodec *asked = QTextCodec::codecForName(codec.toLatin1());
    QTextCodec *written = TextExport::htmlCodec(asked);
    const QString charset = TextExport::htmlCharset(written);
    QCOMPARE(charset, declared);
    // A name of the standard's list, which browsers read as the encoding written.
    QVERIFY(WebEncodings::names().contains(WebEncodings::encodingOfLabel(charset)));
    if (declared == QLatin1String("UTF-8"))
        QVERIFY(!written || written->mibEnum() == 106);
    else
        QCOMPARE(written, asked);

    // The page itself says so.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    ExportTable table;
    table.titles = QStringList{QStringLiteral("Name")};
    table.values = [](int) { return QStringList{QStringLiteral("M\u00fcller")}; };
    ExportRange range;
    range.end = 1;
    QCOMPARE(TextExport::writeHtml(&buffer, asked, QStringLiteral("t"), table, range), TextExport::Outcome::Finished);
    QVERIFY(buffer.data().contains("<meta charset=\"" + declared.toLatin1() + "\">"));
    if (declared == QLatin1String("UTF-8"))
        QVERIFY(buffer.data().contains("<td>M\xc3\xbcller</td>"));
}

QTEST_GUILESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
