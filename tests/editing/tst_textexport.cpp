// The CSV and HTML exports: values that hold separators, quotes and line breaks
// read back unchanged with Python's csv module, HTML is escaped and parses, every
// write is checked, and the batches report their progress.
#include <QtTest>

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

#include "editing/textexport.h"
#include "editing/webencodings.h"
#include "loading/filesniffer.h"
#include "model/dbftable.h"
#include "model/textslices.h"
#include "support/externaltool.h"
#include "support/fulldisk.h"
#include "support/recordingprogress.h"
#include "support/testfiles.h"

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
// What a codec reads, as an HTML page in its encoding holds it: every byte alone,
// every pair of bytes (and EUC-JP's three-byte sequences) of the encodings of
// several bytes, and the bytes it writes for each character up to U+2FFFF (U+FFFF
// for the encodings of one byte), each with the text the codec reads them as
// (TextSlices::decode). Sequences that are no text, or whose text holds a
// private-use character (which a page names by reference), are left out.
struct Reading
{
    QByteArray bytes;
    QString text;
};

QList<Reading> readingsOf(QTextCodec *codec, bool severalBytes)
{
    QList<QByteArray> sequences;
    for (int b = 0; b < 256; ++b)
        sequences << QByteArray(1, char(b));
    const bool stateful = codec->name() == "ISO-2022-JP";
    if (severalBytes && !stateful && codec->mibEnum() != 106) {
        for (int lead = 0x81; lead <= 0xfe; ++lead) {
            for (int trail = 0x40; trail <= 0xfe; ++trail)
                sequences << QByteArray(1, char(lead)) + char(trail);
        }
        if (codec->name() == "EUC-JP") {
            for (int second = 0xa1; second <= 0xfe; ++second) {
                for (int third = 0xa1; third <= 0xfe; ++third)
                    sequences << QByteArray("\x8f") + char(second) + char(third);
            }
        }
    }
    const uint last = severalBytes ? 0x2ffff : 0xffff;
    for (uint u = 0; u <= last; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QString one = QString::fromUcs4(&u, 1);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QByteArray bytes = codec->fromUnicode(one.constData(), one.size(), &state);
        if (state.invalidChars == 0 && !bytes.isEmpty() && (bytes != "?" || u == '?') && (bytes != "\x1a" || u == 0x1a))
            sequences << bytes;
    }
    QList<Reading> readings;
    QSet<QByteArray> seen;
    for (const QByteArray &bytes : qAsConst(sequences)) {
        if (seen.contains(bytes))
            continue;
        seen.insert(bytes);
        const QString text = TextSlices::decode(codec, bytes);
        if (text.isEmpty() || text.contains(QChar(QChar::ReplacementCharacter)))
            continue;
        bool privateUse = false;
        for (const uint u : text.toUcs4())
            privateUse = privateUse || WebEncodings::isPrivateUse(u);
        if (!privateUse)
            readings << Reading{bytes, text};
    }
    return readings;
}

QByteArray codePoints(const QString &text)
{
    QByteArrayList points;
    for (const uint u : text.toUcs4())
        points << QByteArray::number(u, 16);
    return points.join(' ');
}

QByteArray digestOf(const QList<Reading> &readings)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Reading &r : readings)
        hash.addData(r.bytes.toHex() + ':' + codePoints(r.text) + '\n');
    return hash.result().toHex();
}

// Chromium's decoders (TextDecoder, which reads pages too) given the same bytes:
// the sequences it reads otherwise than the codec, as "bytes:codec=...:browser=...".
// Empty and *ran false when Chromium cannot be run.
QStringList browserDifferences(const QString &encoding, const QList<Reading> &readings, bool *ran)
{
    *ran = false;
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QTemporaryDir dir;
    if (chromium.isEmpty() || !dir.isValid())
        return {};
    QByteArray data = "var LABEL=\"" + encoding.toLatin1() + "\";var DATA=[";
    for (const Reading &r : readings)
        data += "[\"" + r.bytes.toHex() + "\",\"" + codePoints(r.text) + "\"],";
    data += "];\n";
    const QByteArray check =
        "var dec = new TextDecoder(LABEL), out = [];\n"
        "for (const [hex, expected] of DATA) {\n"
        "  const bytes = new Uint8Array(hex.length / 2);\n"
        "  for (let j = 0; j < bytes.length; ++j) bytes[j] = parseInt(hex.substr(2 * j, 2), 16);\n"
        "  const got = Array.from(dec.decode(bytes), c => c.codePointAt(0).toString(16)).join(' ');\n"
        "  if (got !== expected) out.push(hex + ':codec=' + expected + ':browser=' + got);\n"
        "}\n"
        "const pre = document.createElement('pre');\n"
        "pre.textContent = 'READ AS ' + dec.encoding + '\\n' + out.join('\\n') + '\\nEND';\n"
        "document.body.appendChild(pre);\n";
    const QByteArray page = "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>"
                            "<script src=\"data.js\"></script><script src=\"check.js\"></script></body></html>";
    if (!TestFiles::write(dir.filePath("data.js"), data) || !TestFiles::write(dir.filePath("check.js"), check)
        || !TestFiles::write(dir.filePath("page.html"), page))
        return {};
    const ExternalTool::Result result = ExternalTool::run(
        chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run",
                   "--user-data-dir=" + dir.filePath("profile"), "--dump-dom",
                   QUrl::fromLocalFile(dir.filePath("page.html")).toString()});
    const QString dom = QString::fromUtf8(result.out);
    const int begin = dom.indexOf(QLatin1String("READ AS "));
    const int end = dom.indexOf(QLatin1String("\nEND"), begin);
    if (!result.ok() || begin < 0 || end < 0)
        return {};
    *ran = true;
    QStringList lines = dom.mid(begin, end - begin).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();
    return lines;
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
    void htmlEncodingsReadAsBrowsersRead_data();
    void htmlEncodingsReadAsBrowsersRead();
    void htmlNamesPrivateUseByReference();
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
        // Big5 has the euro sign, not the simplified "码" of a title. Browsers read
        // some bytes of Windows' Big5 otherwise: a page is written in UTF-8.
        if (html)
            QTest::newRow("HTML asked in Big5") << QByteArray("Big5") << html
                                                << undecodable.arg(QChar(QChar::ReplacementCharacter))
                                                << QByteArray("\xe2\x82\xac" "5");
        else
            QTest::newRow("CSV in Big5")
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
        {"BIG5", "UTF-8"},        {"EUC-JP", "UTF-8"},     {"EUC-KR", "EUC-KR"},      {"X-EUC-TW", "UTF-8"},
        {"SHIFT_JIS", "UTF-8"},   {"IBM437", "UTF-8"},     {"IBM850", "UTF-8"},       {"IBM866", "UTF-8"},
        {"Windows1250", "windows-1250"}, {"Windows1251", "windows-1251"}, {"Windows1252", "windows-1252"},
        {"Big5", "UTF-8"},        {"Shift-JIS", "UTF-8"}};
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

// Every codec whose encoding browsers know by one of its names: a page is written
// in it only where browsers read every byte it writes or reads as a character as
// the codec does (private-use characters aside, which a page names by reference),
// in UTF-8 otherwise. The codecs were compared with Chromium's decoders; the digest
// of what each codec reads stands for that comparison, so a codec that reads
// otherwise now (a newer ICU) fails here until it is compared again: run this
// test with TAV_CHROMIUM=1 where Chromium is installed.
void TestTextExport::htmlEncodingsReadAsBrowsersRead_data()
{
    QTest::addColumn<QString>("codec");      // as Qt names it
    QTest::addColumn<QString>("declared");   // by the page
    QTest::addColumn<QByteArray>("digest");  // of what the codec reads
    QTest::addColumn<QByteArray>("bytes");   // bytes the codec reads otherwise than browsers
    QTest::addColumn<QByteArray>("browser"); // what browsers read them as (code points)

    struct Row
    {
        const char *codec;
        const char *declared;
        const char *digest;
        const char *bytes;
        const char *browser;
    };
    const Row rows[] = {
        {"UTF-8", "UTF-8", "0f20041a6f29e064369191c1859d5399055e565a", "", ""},
        {"GB18030", "GB18030", "f818876a2f66ada28176c7fcfd8eb14343d41de9", "", ""},
        {"GBK", "GBK", "0b68442e935e34bf6d5ad6f5e5253ec31ecb3ad5", "", ""},
        {"windows-949", "EUC-KR", "6df992a1b7b8d0ea5c6b3bd7444d7858d7ca6322", "", ""},
        {"Big5-HKSCS", "Big5", "fc2ca8e2a02fe0b7e733b166df70f0179c696ce4", "", ""},
        {"ISO-2022-JP", "ISO-2022-JP", "63e185c535e8eadbcd1a6ebec1cf8428f094ffc7", "", ""},
        {"ISO-8859-2", "ISO-8859-2", "05579151ce685c228f11f2a20045d6973d52d895", "", ""},
        {"ISO-8859-3", "ISO-8859-3", "f6bf4b19e2664a453690e0fc2218459c3170486d", "", ""},
        {"ISO-8859-4", "ISO-8859-4", "8a6d5e684243c82c08bd9ad9808344cc73c20c93", "", ""},
        {"ISO-8859-5", "ISO-8859-5", "2ed7ccff94f5a871428c3958d6950f025893f49d", "", ""},
        {"ISO-8859-6", "ISO-8859-6", "aea419b162d33449a4b103970901c08258aedeba", "", ""},
        {"ISO-8859-7", "ISO-8859-7", "c60b8c207643e767ce0b8592ae5cae19341fe64e", "", ""},
        {"ISO-8859-8", "ISO-8859-8", "b683951b989dfda0d58d6530bd5b2e12dd9197a8", "", ""},
        {"ISO-8859-10", "ISO-8859-10", "f5133ffbd8adf486b300159c47ddc837e3585624", "", ""},
        {"ISO-8859-13", "ISO-8859-13", "47f0d97fad904c793315d836f434fb5dc1d61672", "", ""},
        {"ISO-8859-14", "ISO-8859-14", "cd65be738a3fd70468adb80afdbd4eed726a4ab6", "", ""},
        {"ISO-8859-15", "ISO-8859-15", "1e8e337e63d9e2c16e33a62a5dbeaa8cfe2f1b88", "", ""},
        {"KOI8-R", "KOI8-R", "e80a564ef79e8aaa331f70f50b37684c07153236", "", ""},
        {"macintosh", "macintosh", "4ff5dc57cd71b62495b2638f25b520f65f8f12fa", "", ""},
        {"x-mac-cyrillic", "x-mac-cyrillic", "1871baeffd311c2192b38469045ba17889f5c083", "", ""},
        {"windows-1250", "windows-1250", "32ba32e17c63e2e74be3036926c7bb9e960a810d", "", ""},
        {"windows-1251", "windows-1251", "e43f1d1f2040a70a035c22098877557c8fbd6e5d", "", ""},
        {"windows-1252", "windows-1252", "2bccb11fce100578afa4e3c3760596d418d26498", "", ""},
        {"windows-1254", "windows-1254", "918aac4f2813f67f4a683bd4124c3ff0ba48471b", "", ""},
        {"windows-1255", "windows-1255", "a05ee256da35b714d93ac886571e317f54974614", "", ""},
        {"windows-1256", "windows-1256", "19b96e00ce71dbebbe4d7a1516408971cee42f47", "", ""},
        {"windows-1257", "windows-1257", "e55ffd6ad5f8ae5001346662d5d9f54e8538c541", "", ""},
        {"windows-1258", "windows-1258", "836e7d634f23f9fc38fed2b07aa7cee86240fec1", "", ""},
        // Read otherwise: the page is in UTF-8.
        {"KOI8-U", "UTF-8", "feb168b698e2505568090dc11845ce830824f2b8", "ae", "45e"},
        {"windows-1253", "UTF-8", "fec1499afc7eac73008b18bcff2eaef209afd791", "aa", "fffd"},
        {"IBM866", "UTF-8", "c06486e708f9b355c280e6a36c37864479ce6e9a", "7f", "7f"},
        {"Shift_JIS", "UTF-8", "905808418f81420fe0024ae42d3603134d0ac9a6", "7f", "7f"},
        {"EUC-JP", "UTF-8", "f4f070cc95d6924d9cc93e50cefd0ad62a081565", "8ee0", "fffd"},
        {"Big5", "UTF-8", "888d2d06e9179b53e04475bf3d81440629fe98ac", "f9fe", "ffed"},
    };
    QSet<QString> listed;
    for (const Row &row : rows) {
        QTest::newRow(row.codec) << QString::fromLatin1(row.codec) << QString::fromLatin1(row.declared)
                                 << QByteArray(row.digest) << QByteArray::fromHex(row.bytes) << QByteArray(row.browser);
        listed << QString::fromLatin1(row.codec);
    }
    // Every codec a page may be written in is here.
    for (const QByteArray &name : QTextCodec::availableCodecs()) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        if (TextExport::htmlCodec(codec) == codec && codec->mibEnum() != 106)
            QVERIFY2(listed.contains(QString::fromLatin1(codec->name())),
                     qPrintable(QString::fromLatin1(codec->name()) + " is written in its own encoding: add it here"));
    }
}

void TestTextExport::htmlEncodingsReadAsBrowsersRead()
{
    QFETCH(QString, codec);
    QFETCH(QString, declared);
    QFETCH(QByteArray, digest);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, browser);

    QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
    QVERIFY(textCodec);
    QCOMPARE(QString::fromLatin1(textCodec->name()), codec);
    QTextCodec *written = TextExport::htmlCodec(textCodec);
    QCOMPARE(TextExport::htmlCharset(written), declared);
    QCOMPARE(written == textCodec, declared != QLatin1String("UTF-8") || codec == QLatin1String("UTF-8"));
    // The name by which browsers know the encoding, whether the page uses it or not.
    const QString encoding = WebEncodings::encodingOfLabel(codec);
    QVERIFY(!encoding.isEmpty());

    const bool severalBytes = QStringList{"gb18030", "GBK", "Big5", "EUC-JP", "ISO-2022-JP", "Shift_JIS", "EUC-KR",
                                          "UTF-8"}
                                  .contains(encoding);
    const QList<Reading> readings = readingsOf(textCodec, severalBytes);
    if (!bytes.isEmpty())
        QVERIFY(codePoints(TextSlices::decode(textCodec, bytes)) != browser);
    if (!qEnvironmentVariableIsEmpty("TAV_CHROMIUM")) {
        bool ran = false;
        const QStringList differences = browserDifferences(encoding, readings, &ran);
        QVERIFY2(ran, "Chromium could not be run");
        const QString some = differences.mid(0, 20).join(QLatin1Char('\n'));
        if (bytes.isEmpty())
            QVERIFY2(differences.isEmpty(), qPrintable(some));
        else
            QVERIFY2(differences.filter(QRegularExpression("^" + bytes.toHex() + ":")).value(0).endsWith(
                         ":browser=" + browser),
                     qPrintable(some));
    }
    QVERIFY2(digestOf(readings) == digest,
             qPrintable(codec + " reads otherwise than when it was compared with a browser (digest "
                        + digestOf(readings) + "): compare again with TAV_CHROMIUM=1"));
}

// A page in the file's encoding names the private-use characters by reference
// (GB18030 reads A6 D9 as U+E78D, browsers as U+FE10); a page in UTF-8 holds them.
void TestTextExport::htmlNamesPrivateUseByReference()
{
    QTextCodec *gb18030 = QTextCodec::codecForName("GB18030");
    const QString value = TextSlices::decode(gb18030, QByteArray("\xa6\xd9\xd6\xd0\xfe\x59"));
    QCOMPARE(value, QStringLiteral("\uE78D中\uE81E"));
    const ExportTable table = tableOf({QStringLiteral("名称\uE5E5")}, {{value}});
    for (QTextCodec *codec : {gb18030, QTextCodec::codecForName("UTF-8")}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TextExport::ChangedValues changed = TextExport::ChangedValues::forOutput(codec);
        QCOMPARE(TextExport::writeHtml(&buffer, codec, QStringLiteral("t"), table, allOf(1), nullptr, &changed),
                 TextExport::Outcome::Finished);
        if (codec == gb18030) {
            QVERIFY(buffer.data().contains("<td>&#xE78D;\xd6\xd0&#xE81E;</td>"));
            QVERIFY(buffer.data().contains("<th>\xc3\xfb\xb3\xc6&#xE5E5;</th>"));
            QVERIFY(!buffer.data().contains("\xa6\xd9"));
        } else {
            QVERIFY(buffer.data().contains("<td>" + value.toUtf8() + "</td>"));
        }
        QCOMPARE(changed.notice(table.titles), QString());
    }
}

QTEST_GUILESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
