/*
 * Tests FileCheckReport::build, which turns the summary of a loaded file into a Result holding a
 * kind, a title and a text. fileType selects the layout: 0 is an OFD index file, 1 an OFD data
 * file, 2 CSV and 3 FIXED, while a default Input or fileType 4 yields Nothing. The text is made of
 * fixed lines, each ending in "\r\n". newLineType chooses the line-ending text: 1 is CRLF, 0 is
 * LF, 2 is CR, and 3 is undetermined. When an OFD data or index file has no header, the result is
 * a Tip instead of a Report.
 */
#include <QtTest>

#include "checks/filecheckreport.h"

using FileCheckReport::Input;
using FileCheckReport::Result;

Q_DECLARE_METATYPE(Input)

namespace
{
// Header of an OFD data file with `fields` field names and a declared count.
QStringList ofdHeader(int fields, const QString &fieldCountLine, const QString &declared)
{
    // The sender, receiver and date sit at indexes 2, 3 and 4, and the field count line at index
    // 9. The field names follow, so the declared record count lands at index 10 plus the field
    // count.
    QStringList h{"OFDCFDAT", "22", "F01", "T02", "20240105", "001", "07", "F01", "T02", fieldCountLine};
    for (int i = 0; i < fields; ++i)
        h << QStringLiteral("Field%1").arg(i);
    if (!declared.isNull())
        h << declared;
    return h;
}

Input ofd(const QStringList &header, int records, int newLine, bool lastNewLine = true)
{
    Input in;
    in.fileType = 1;
    in.headerLines = header;
    in.recordCount = records;
    in.newLineType = newLine;
    in.lastLineHasNewLine = lastNewLine;
    return in;
}

Input layoutFile(int kind, int headers, int records, int footers, int newLine, bool lastNewLine)
{
    Input in;
    in.fileType = kind;
    for (int i = 0; i < headers; ++i)
        in.headerLines << QStringLiteral("H%1").arg(i);
    in.recordCount = records;
    in.footerCount = footers;
    in.newLineType = newLine;
    in.lastLineHasNewLine = lastNewLine;
    // The report quotes the ini file and the [group] name, and configuredFooterRows is compared
    // with footerCount.
    in.iniFileName = kind == 2 ? "CSV_TEST.ini" : "FIXED_TEST.ini";
    in.iniGroupName = "LAYOUT_1";
    in.configuredFooterRows = 1;
    return in;
}

// This is the opening shared by OFD data and index reports, with the sender, receiver and date
// taken from the header.
const QString kHead = QStringLiteral("文件解析情况如下:\r\n文件发送者代码:F01\r\n文件接收者代码:T02\r\n文件传递日期:20240105\r\n");
const QString kLastYes = QStringLiteral("文件尾特征:文件最后一行有换行符~~\r\n");
const QString kLastNo = QStringLiteral("文件尾特征:文件最后一行没有换行符!!\r\n");
const QString kCrlf = QStringLiteral("换行符:CRLF风格换行符\r\n");
const QString kLf = QStringLiteral("换行符:LF风格换行符\r\n");
const QString kOfdAdvice = QStringLiteral("一般情况下OFD类文件的换行符应该为CRLF,但目前不是~\r\n");
} // namespace

class TestFileCheckReport : public QObject
{
    Q_OBJECT

private slots:
    void reportText_data();
    void reportText();
};

void TestFileCheckReport::reportText_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString report = QStringLiteral("文件检查结果");
    const QString tip = QStringLiteral("提示");
    const QString noFile = QStringLiteral("目前未打开任何有效的接口文件");

    // OFD data files.
    QTest::newRow("OFD 3 fields, count read as written")
        << ofd(ofdHeader(3, "003", "00000100"), 99, 1) << int(Result::Report) << report
        << kHead + "文件内标识的总记录数:00000100,成功加载记录数:99\r\n" + kCrlf + kLastYes;
    // LF gets both the style line and the advice. CR gets only the advice, and undetermined gets
    // neither.
    QTest::newRow("OFD LF: style and advice")
        << ofd(ofdHeader(3, "3", "2"), 2, 0, false) << int(Result::Report) << report
        << kHead + "文件内标识的总记录数:2,成功加载记录数:2\r\n" + kLf + kOfdAdvice + kLastNo;
    QTest::newRow("OFD CR: advice only")
        << ofd(ofdHeader(3, "3", "2"), 2, 2) << int(Result::Report) << report
        << kHead + "文件内标识的总记录数:2,成功加载记录数:2\r\n" + kOfdAdvice + kLastYes;
    QTest::newRow("OFD undetermined: neither")
        << ofd(ofdHeader(3, "3", "2"), 2, 3) << int(Result::Report) << report
        << kHead + "文件内标识的总记录数:2,成功加载记录数:2\r\n" + kLastYes;
    // A field count that is not a number gives an error text with no "\r\n", so the style line
    // follows it on the same line.
    QTest::newRow("OFD field count not a number")
        << ofd(ofdHeader(3, "3X", "2"), 2, 1) << int(Result::Report) << report
        << kHead + "读取文件字段数错误" + kCrlf + kLastYes;
    // The declared count is read at index 10 plus the field count. A header that is too short, an
    // out-of-range count or a negative count all give the same failure text.
    QTest::newRow("OFD header ends before the count line")
        << ofd(ofdHeader(3, "3", QString()), 5, 1) << int(Result::Report) << report
        << kHead + "从原文件读取记录数标志失败,成功加载记录数:5\r\n" + kCrlf + kLastYes;
    QTest::newRow("OFD field count far beyond the header")
        << ofd(ofdHeader(3, "99999999999", "2"), 5, 1) << int(Result::Report) << report
        << kHead + "从原文件读取记录数标志失败,成功加载记录数:5\r\n" + kCrlf + kLastYes;
    QTest::newRow("OFD negative field count")
        << ofd(ofdHeader(3, "-5", "2"), 5, 1) << int(Result::Report) << report
        << kHead + "从原文件读取记录数标志失败,成功加载记录数:5\r\n" + kCrlf + kLastYes;
    // With only 4 header lines, the missing date is shown empty and the missing count line counts
    // as a field count error.
    QTest::newRow("OFD header of 4 lines: missing lines empty")
        << ofd({"OFDCFDAT", "22", "F01", "T02"}, 0, 1) << int(Result::Report) << report
        << "文件解析情况如下:\r\n文件发送者代码:F01\r\n文件接收者代码:T02\r\n文件传递日期:\r\n读取文件字段数错误" + kCrlf
               + kLastYes;
    QTest::newRow("OFD without header") << ofd({}, 0, 1) << int(Result::Tip) << tip << noFile;

    // OFD index files: no style line and no last-line piece.
    Input index;
    index.fileType = 0;
    index.indexHeader = {{"sendcode", "F01"}, {"recivecode", "T02"}, {"filedate", "20240105"}, {"count", "3"}};
    index.indexEntryCount = 2;
    // Index files read the named keys from indexHeader, and the loaded count is indexEntryCount.
    // There is no comma before the loaded count here.
    const QString indexText = kHead + "文件内标识的总记录数:3成功加载记录数:2\r\n";
    index.newLineType = 1;
    QTest::newRow("index CRLF") << index << int(Result::Report) << report << indexText;
    index.newLineType = 0;
    // Index reports ignore lastLineHasNewLine, and the LF advice wording differs from the OFD one.
    index.lastLineHasNewLine = false;
    QTest::newRow("index LF")
        << index << int(Result::Report) << report
        << indexText + QStringLiteral("一般情况下OFD类文件的换行符应该为\\r\\n(CRLF),但目前不是~\r\n");
    index.newLineType = 3;
    QTest::newRow("index undetermined") << index << int(Result::Report) << report << indexText;
    Input partialIndex;
    partialIndex.fileType = 0;
    partialIndex.indexHeader = {{"sendcode", "F01"}};
    // Keys that are missing are shown as empty, and the loaded count defaults to 0.
    QTest::newRow("index missing keys")
        << partialIndex << int(Result::Report) << report
        << "文件解析情况如下:\r\n文件发送者代码:F01\r\n文件接收者代码:\r\n文件传递日期:\r\n文件内标识的总记录数:成功加载记录数:0\r\n";
    Input emptyIndex;
    emptyIndex.fileType = 0;
    QTest::newRow("index without header") << emptyIndex << int(Result::Tip) << tip << noFile;

    // CSV files.
    const QString csvHead = QStringLiteral(
        "文件解析情况如下:\r\n使用的配置文件:CSV_TEST.ini\r\n使用的解析器配置:[LAYOUT_1]\r\n加载的文件头行数:2\r\n");
    QTest::newRow("CSV CRLF")
        << layoutFile(2, 2, 10, 1, 1, true) << int(Result::Report) << report
        << csvHead + "加载的数据行数:10\r\n配置的文件尾行数:1,实际加载的文件尾行数1\r\n" + kCrlf + kLastYes;
    // CSV reports never add advice. Undetermined and CR endings add no style line, while the
    // last-line line is always present.
    QTest::newRow("CSV undetermined: no style, no advice")
        << layoutFile(2, 2, 10, 0, 3, false) << int(Result::Report) << report
        << csvHead + "加载的数据行数:10\r\n配置的文件尾行数:1,实际加载的文件尾行数0\r\n" + kLastNo;
    QTest::newRow("CSV CR: nothing") << layoutFile(2, 2, 10, 1, 2, true) << int(Result::Report) << report
                                     << csvHead + "加载的数据行数:10\r\n配置的文件尾行数:1,实际加载的文件尾行数1\r\n" + kLastYes;

    // FIXED files.
    const QString fixedHead = QStringLiteral(
        "文件解析情况如下:\r\n使用的配置文件:FIXED_TEST.ini\r\n使用的解析器配置:[LAYOUT_1]\r\n加载的文件头行数:3\r\n");
    // The FIXED footer line has a colon before the loaded footer count, which the CSV line lacks.
    const QString fixedTail = QStringLiteral("配置的文件尾行数:1,实际加载的文件尾行数:1\r\n");
    Input fixed = layoutFile(3, 3, 7, 1, 0, true);
    QTest::newRow("FIXED without count line")
        << fixed << int(Result::Report) << report << fixedHead + "加载的数据行数:7\r\n" + fixedTail + kLf + kLastYes;
    // rowCountLine is 1-based, so 3 reads headerLines[2].
    fixed.rowCountLine = 3;
    fixed.headerLines[2] = "00000008";
    QTest::newRow("FIXED count line")
        << fixed << int(Result::Report) << report
        << fixedHead + "文件内标识的总记录数00000008,实际加载的数据行数:7\r\n" + fixedTail + kLf + kLastYes;
    fixed.headerLines[2] = "8 records";
    QTest::newRow("FIXED count line not a number")
        << fixed << int(Result::Report) << report
        << fixedHead + "从文件头加载记录数失败(文件记录数所在行不是有效的数字),实际加载的数据行数:7\r\n" + fixedTail + kLf
               + kLastYes;
    // A count line past the end of the header falls back to the plain loaded-row line.
    fixed.rowCountLine = 4;
    QTest::newRow("FIXED count line beyond the header")
        << fixed << int(Result::Report) << report << fixedHead + "加载的数据行数:7\r\n" + fixedTail + kLf + kLastYes;

    Input none;
    // A Nothing result has a null title and a null text.
    QTest::newRow("no file") << none << int(Result::Nothing) << QString() << QString();
    none.fileType = 4;
    none.headerLines << "x";
    QTest::newRow("DBF table") << none << int(Result::Nothing) << QString() << QString();
}

void TestFileCheckReport::reportText()
{
    QFETCH(Input, input);
    const Result result = FileCheckReport::build(input);
    QTEST(int(result.kind), "kind");
    QTEST(result.title, "title");
    QTEST(result.text, "text");
}

QTEST_GUILESS_MAIN(TestFileCheckReport)
#include "tst_filecheckreport.moc"
