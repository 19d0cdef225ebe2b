/*
 * Checks ReportWriter and FieldCheckReport::write working together on an in-memory or size-limited
 * device. writeReport builds a writer for a report type, where 0 gives the HTML form and 1 the
 * tab-separated text form, as the expected bytes show. It then feeds the writer each record's
 * failures from a map keyed by zero-based record index. The tests pin the exact head and tail of
 * an empty report, how rows are numbered, HTML escaping, how batch flushes line up with progress
 * steps, the closing notice after a stop and the outcome when the device fills up. They also check
 * the static helpers that name the report's title, path, filter and extension.
 */
#include <QtTest>

#include <QBuffer>

#include "checks/reportwriter.h"
#include "support/fulldisk.h"
#include "support/recordingprogress.h"

namespace
{
using Failures = QMap<int, QString>;
using RecordFailures = QMap<int, Failures>;

// The style block the HTML head carries word for word; emptyReports splices it into the expected
// bytes, so any change to the writer's CSS has to be copied here byte for byte or the comparison
// fails.
const QByteArray kStyle = "<style type=\"text/css\">\n"
                          ".table\n{\npadding: 0;\nmargin: 0;\n}\n"
                          "th {\n"
                          "font: bold 12px \"Trebuchet MS\", Verdana, Arial, Helvetica, sans-serif;\n"
                          "color: #4f6b72;\n"
                          "border-right: 1px solid #C1DAD7;\n"
                          "border-bottom: 1px solid #C1DAD7;\n"
                          "border-top: 1px solid #C1DAD7;\n"
                          "letter-spacing: 2px;\n"
                          "text-transform: uppercase;\n"
                          "text-align: left;\n"
                          "padding: 6px 6px 6px 12px;\n"
                          "background: #CAE8EA no-repeat;\n"
                          "word-break: keep-all;\n"
                          "white-space:nowrap;\n"
                          "}\n"
                          "tr {\nword-break: keep-all;\nwhite-space:nowrap;\n}\n"
                          "td {\n"
                          "border-right: 1px solid #C1DAD7;\n"
                          "border-bottom: 1px solid #C1DAD7;\n"
                          "font-size:14px;\n"
                          "padding: 2px 6px 2px 6px;\n"
                          "color: #4f6b72;\n"
                          "}\n"
                          ".number{\ntext-align: right;\n}\n"
                          "</style>\n";

// Records missing from the map get an empty Failures from QMap::value and so pass; the fixed title
// is the one titleFor gives for an open file named FILE.TXT, as the paths rows show.
FieldCheckReport::Outcome writeReport(QIODevice *device, int type, const RecordFailures &failures, int records,
                                      RecordingProgress *progress = nullptr)
{
    // numberColumns marks the numeric columns; in HTML those cells carry class="number", which is
    // why the first three cells of each row in reportLines_data have it and the message cell does
    // not.
    ReportWriter writer(device, type, FieldCheckReport::numberColumns());
    return FieldCheckReport::write(
        writer, QStringLiteral("FILE_字段必填检查报告"), records,
        [&failures](int record, Failures &out) { out = failures.value(record); }, progress);
}
} // namespace

class TestReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void emptyReports_data();
    void emptyReports();
    void reportLines_data();
    void reportLines();
    void htmlEscapesDataAndTitle();
    void batchesAndProgress();
    void stoppedReportSaysWhereItStopped_data();
    void stoppedReportSaysWhereItStopped();
    void failedWriteIsReported();
    void paths_data();
    void paths();
};

void TestReportWriter::emptyReports_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("expected");

    // Three passing records leave only the header line, tab-separated and ended by CRLF.
    QTest::newRow("text") << 1 << QByteArray("结果编号\t数据行号\t命中列号\t校验结果\r\n");
    // No CRLF follows the closing html tag, so the expected bytes end exactly there.
    QTest::newRow("html") << 0
                          << QByteArray("<!DOCTYPE html>\r\n<html>\r\n<!--Design By Orvane(Tavrello check report)-->\r\n"
                                        "<head>\r\n<meta charset=\"UTF-8\">\r\n<title>FILE_字段必填检查报告</title>\r\n"
                                        "</head>\r\n<body>\r\n")
                                 + kStyle
                                 + QByteArray("<table>\r\n<tr><th>结果编号</th><th>数据行号</th><th>命中列号</th>"
                                              "<th>校验结果</th></tr>\r\n</table>\r\n</body>\r\n</html>");
}

void TestReportWriter::emptyReports()
{
    QFETCH(int, type);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty failure map over three records still counts as a finished report.
    QCOMPARE(writeReport(&buffer, type, {}, 3), FieldCheckReport::Outcome::Finished);
    QTEST(buffer.data(), "expected");
}

void TestReportWriter::reportLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("expectedRows");

    QTest::newRow("text") << 1
                          << QByteArray("1\t1\t0\t本文件中,代码是必填字段\r\n"
                                        "2\t3\t2\tA;B\r\n"
                                        "3\t3\t7\tC\r\n");
    QTest::newRow("html") << 0
                          << QByteArray("<tr><td class=\"number\">1</td><td class=\"number\">1</td>"
                                        "<td class=\"number\">0</td><td>本文件中,代码是必填字段</td></tr>\r\n"
                                        "<tr><td class=\"number\">2</td><td class=\"number\">3</td>"
                                        "<td class=\"number\">2</td><td>A;B</td></tr>\r\n"
                                        "<tr><td class=\"number\">3</td><td class=\"number\">3</td>"
                                        "<td class=\"number\">7</td><td>C</td></tr>\r\n");
}

void TestReportWriter::reportLines()
{
    // Records numbered from 1, columns from 0 in ascending order, results counted
    // through the whole report.
    QFETCH(int, type);
    QFETCH(QByteArray, expectedRows);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Worked trace: record 0 fails column 0 and becomes result 1 on row 1. Record 1 passes. Record
    // 2 fails columns 7 and 2, and QMap iterates keys in ascending order, so column 2 is result 2
    // and column 7 is result 3, both on row 3.
    const RecordFailures failures{{0, {{0, "本文件中,代码是必填字段"}}}, {2, {{7, "C"}, {2, "A;B"}}}};
    QCOMPARE(writeReport(&buffer, type, failures, 3), FieldCheckReport::Outcome::Finished);
    QVERIFY2(buffer.data().contains(expectedRows), buffer.data().constData());
    // The report must not start with a UTF-8 byte-order mark.
    QVERIFY(!buffer.data().startsWith("\xEF\xBB\xBF"));
}

void TestReportWriter::htmlEscapesDataAndTitle()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The column list has a single entry marked numeric; the second cell is checked as a plain td
    // without a class.
    ReportWriter writer(&buffer, 0, {true});
    writer.writeHead(QStringLiteral("a<b>&c"), {QStringLiteral("<th>")});
    writer.addRow({QStringLiteral("1"), QStringLiteral("类型=<script>\"x\"&'y'时,备注是必填字段")});
    writer.finish();
    // flush returns whether the written bytes reached the device, so it is asserted after finish.
    QVERIFY(writer.flush());
    const QByteArray html = buffer.data();
    QVERIFY(html.contains("<title>a&lt;b&gt;&amp;c</title>"));
    QVERIFY(html.contains("<tr><th>&lt;th&gt;</th></tr>"));
    QVERIFY(html.contains("<td>类型=&lt;script&gt;&quot;x&quot;&amp;&#39;y&#39;时,备注是必填字段</td>"));
    // No raw script tag may survive anywhere, in the title, the header or a cell.
    QVERIFY(!html.contains("<script>"));
}

void TestReportWriter::batchesAndProgress()
{
    // Every record fails once: the rows written so far show where the buffer went out.
    RecordFailures failures;
    // One failure per record makes the number of rows equal to the number of records handled, so
    // counting rows shows which batch has been written.
    for (int i = 0; i < 2500; ++i)
        failures.insert(i, {{1, "x"}});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ReportWriter writer(&buffer, 1);
    RecordingProgress progress;
    QList<qint64> linesOnDisk;
    // Rows on the device at each step are the CRLF-terminated lines minus the header line; equal
    // to the step value, they show that a batch of 1000 rows has gone out before each step is
    // reported.
    progress.onStep = [&](qint64) { linesOnDisk << buffer.data().count("\r\n") - 1; };
    const auto outcome = FieldCheckReport::write(
        writer, QString(), 2500, [&](int record, Failures &out) { out = failures.value(record); }, &progress);
    QCOMPARE(outcome, FieldCheckReport::Outcome::Finished);
    // Steps come after the first record, after every 1000 more records, and once at the end: 1,
    // 1001, 2001, 2500.
    QCOMPARE(progress.steps, (QList<qint64>{1, 1001, 2001, 2500}));
    QCOMPARE(linesOnDisk, progress.steps);
    // The last row is result 2500 for record 2500, failing column 1.
    QVERIFY(buffer.data().endsWith("2500\t2500\t1\tx\r\n"));
}

void TestReportWriter::stoppedReportSaysWhereItStopped_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("end");

    const QByteArray notice = "报告未完成:检查完第1001行后任务被终止(共2500行),之后的数据行没有检查";
    // Record index 999 is row 1000, the only result written; the stop comes at step 1001, so
    // record index 1500 (row 1501) is never checked.
    QTest::newRow("text") << 1 << QByteArray("1\t1000\t0\tearly\r\n") + notice + "\r\n";
    QTest::newRow("html") << 0
                          << QByteArray("<td>early</td></tr>\r\n</table>\r\n<p>") + notice
                                 + "</p>\r\n</body>\r\n</html>";
}

void TestReportWriter::stoppedReportSaysWhereItStopped()
{
    QFETCH(int, type);
    QFETCH(QByteArray, end);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RecordingProgress progress;
    progress.stopAfter = 1; // stops at 1001
    QCOMPARE(writeReport(&buffer, type, {{999, {{0, "early"}}}, {1500, {{0, "late"}}}}, 2500, &progress),
             FieldCheckReport::Outcome::Cancelled);
    // No step follows the one at which the stop was asked for, and the notice names 1001 as the
    // last row checked out of 2500.
    QCOMPARE(progress.steps, (QList<qint64>{1, 1001}));
    QVERIFY(!buffer.data().contains("late"));
    // A report kept after the stop (the window closing) ends on a line saying so.
    QVERIFY2(buffer.data().endsWith(end), buffer.data().right(200).constData());
}

void TestReportWriter::failedWriteIsReported()
{
    RecordFailures failures;
    for (int i = 0; i < 3000; ++i)
        failures.insert(i, {{1, "缺失"}});
    // The capacity given to FullDisk holds the head and the first row but not a batch of 1000 rows
    // of 3000, which is what drives the failure below.
    FullDisk disk(10000);
    disk.open(QIODevice::WriteOnly);
    RecordingProgress progress;
    // A failed write yields WriteFailed rather than Cancelled or Finished, and no progress is
    // reported after it.
    QCOMPARE(writeReport(&disk, 1, failures, 3000, &progress), FieldCheckReport::Outcome::WriteFailed);
    // The head and the first record went out; the next batch did not fit.
    QCOMPARE(progress.steps, QList<qint64>{1});
}

void TestReportWriter::paths_data()
{
    QTest::addColumn<QString>("openFile");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    // A chosen path without an extension gets .txt; the proposed path keeps the open file's folder
    // and base name without its last suffix.
    QTest::newRow("txt without extension") << "/data/in/FILE.TXT" << 1 << "/tmp/r" << "/data/in/FILE_字段必填检查报告"
                                           << "FILE_字段必填检查报告" << "TXT文件(*.txt)" << "/tmp/r.txt";
    // The extension match is case-sensitive: .TXT does not count, so .txt is appended after it.
    QTest::newRow("upper-case TXT") << "/data/in/FILE.TXT" << 1 << "/tmp/r.TXT" << "/data/in/FILE_字段必填检查报告"
                                    << "FILE_字段必填检查报告" << "TXT文件(*.txt)" << "/tmp/r.TXT.txt";
    // Only the last suffix of b.c.d is removed, leaving b.c as the base of both path and title.
    QTest::newRow("txt kept") << "/a/b.c.d" << 1 << "/tmp/r.txt" << "/a/b.c_字段必填检查报告"
                              << "b.c_字段必填检查报告" << "TXT文件(*.txt)" << "/tmp/r.txt";
    // An open file without a folder is proposed in "./", and the chosen name gets .html for type
    // 0.
    QTest::newRow("html without extension") << "FILE" << 0 << "r" << "./FILE_字段必填检查报告"
                                            << "FILE_字段必填检查报告" << "HTML文件(*.html)" << "r.html";
    QTest::newRow("html kept") << "/x/F.csv" << 0 << "/tmp/r.html" << "/x/F_字段必填检查报告"
                               << "F_字段必填检查报告" << "HTML文件(*.html)" << "/tmp/r.html";
}

void TestReportWriter::paths()
{
    QFETCH(QString, openFile);
    QFETCH(int, type);
    QFETCH(QString, chosen);
    // The suffix is passed in, so defaultReportPath itself is not tied to the required-field
    // check.
    QTEST(ReportSkeleton::defaultReportPath(openFile, QStringLiteral("_字段必填检查报告")), "proposed");
    QTEST(FieldCheckReport::titleFor(openFile), "title");
    QTEST(ReportSkeleton::reportFilter(type), "filter");
    QTEST(ReportSkeleton::withReportExtension(chosen, type), "written");
}

// The tests need no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
