// Choice of a CSV layout for an opened file: the tests of one layout against the
// start of the file, their reasons, the order of the layouts and the pre-read.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/csvlayoutmatcher.h"
#include "loading/filesniffer.h"

namespace {

// A layout from "key=value" pairs separated by "&": split, title, dbr, eir, count
// (a number or AUTO), vcr, ver, mode, first, last, endwith, quotes, enc, unusable.
// Fixed-count layouts get the column descriptions F1, F2, ...
CsvFileDefinition layout(const QString &shape)
{
    // Every layout starts usable, split by ",", in UTF-8, with data from row 1 and a fixed ini
    // name, and the keys in shape then override these defaults. A key that is not recognised is
    // ignored. The "unusable" key ignores its value.
    CsvFileDefinition d;
    d.setUseAble(true);
    d.setSplit(",");
    d.setEcoding("UTF-8");
    d.setDatabeginrowindex(1);
    d.setFileIni("CSV_test.ini");
    // Empty pairs are skipped. The value is everything after the first "=", so "split=||" gives
    // "||" and "ver=a=b" would give "a=b".
    for (const QString &pair : shape.split('&', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        const QString value = pair.section('=', 1);
        if (key == "split")
            d.setSplit(value);
        else if (key == "title")
            d.setTitlerowindex(value.toInt());
        else if (key == "dbr")
            d.setDatabeginrowindex(value.toInt());
        else if (key == "eir")
            d.setEndIgnoreRow(value.toInt());
        else if (key == "count")
            d.setFieldCount(value == "AUTO" ? -1 : value.toInt());
        else if (key == "vcr")
            d.setVersioncheckrow(value.toInt());
        else if (key == "ver")
            d.setVersion(value);
        else if (key == "mode")
            d.setVersioncheckmode(value.toInt());
        else if (key == "first")
            d.setFirstrowcheck(value);
        else if (key == "last")
            d.setLastrowcheck(value);
        else if (key == "endwith")
            d.setEndwithflag(value);
        else if (key == "quotes")
            d.setClearQuotes(value == "1");
        else if (key == "enc")
            d.setEcoding(value);
        else if (key == "unusable")
            d.setUseAble(false);
    }
    // With AUTO (-1) the loop runs zero times and the field list stays empty. With count=3 it
    // builds F1, F2 and F3. Those are the names expected back from layouts that have no title row.
    QList<CsvFieldDefinition> fields;
    for (int i = 1; i <= d.getFieldCount(); ++i) {
        CsvFieldDefinition f;
        f.setFieldDescribe("F" + QString::number(i));
        fields << f;
    }
    d.setFieldList(fields);
    return d;
}

// Splits content into lines that keep their "\n" and any "\r" before it. A last line without "\n"
// is kept as it is, and empty content gives an empty list. For example, "a\r\nb" gives "a\r\n" and
// "b".
QList<QByteArray> linesOf(const QByteArray &content)
{
    QList<QByteArray> lines;
    int start = 0;
    while (start < content.size()) {
        int nl = content.indexOf('\n', start);
        // nl + 1 keeps the "\n" inside the line. When no "\n" is left, the rest of the content
        // becomes the last line.
        int end = nl < 0 ? content.size() : nl + 1;
        lines << content.mid(start, end - start);
        start = end;
    }
    return lines;
}

// Repeats line count times, each copy followed by "\n". For example, numbered(3, "1,2") gives
// "1,2\n1,2\n1,2\n".
QByteArray numbered(int count, const QByteArray &line)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line + "\n";
    return out;
}

} // namespace

class TestCsvMatch : public QObject
{
    Q_OBJECT

private slots:
    void oneLayout_data();
    void oneLayout();
    void autoColumnsNameEmptyTitleCells();
    void checkCSVVersion_data();
    void checkCSVVersion();
    void autoCharsetName_data();
    void autoCharsetName();
    void layoutOrder();
    void preRead_data();
    void preRead();
    void autoEncodingDecodesWithDetectedCharset();
};

// Each row gives a layout shape, the file bytes, whether tryLayout takes the layout, and either
// the joined titles or the exact refusal reason. It also gives the field count that the taken
// definition must report.
void TestCsvMatch::oneLayout_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("taken");
    // Taken: the titles joined by "¦"; not taken: the reason.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("fieldCount");

    // With quotes=1 the "," inside the quotes does not split the cell, so the title has 3 cells.
    // The middle title keeps its quote characters.
    QTest::newRow("title row, quoted separator kept in one cell")
        << "title=1&dbr=2&count=3&quotes=1" << QByteArray("a,\"b,c\",d\r\n1,2,3\r\n") << true
        << "a¦\"b,c\"¦d" << 3;
    // Without clearquotes the same title line splits into 4 cells, which disagrees with the
    // configured 3. The reason quotes both counts as [4] and [3].
    QTest::newRow("title row, same file without clearquotes splits the quotes")
        << "title=1&dbr=2&count=3" << QByteArray("a,\"b,c\",d\r\n1,2,3\r\n") << false
        << "在文件第1行找到的标题列数[4]和配置文件中的[3]不一致,可能不是本版本的文件,无法解析,无法解析,"
           "如果这是一个新增字段的新版本,请先配置后再解析"
        << 3;
    // endwith=1 with the two-character separator "||": the trailing separator does not add an
    // empty fourth title.
    QTest::newRow("title row ending with a two-character separator")
        << "split=||&title=1&dbr=2&count=3&endwith=1" << QByteArray("a||b||c||\n1||2||3||\n") << true << "a¦b¦c"
        << 3;
    // With no title row the three cells of the data row are checked against count=3, and the
    // titles are the generated F1 to F3.
    QTest::newRow("data row ending with a two-character separator drops one character")
        << "split=||&dbr=1&count=3&endwith=1" << QByteArray("1||2||3||\n") << true << "F1¦F2¦F3" << 3;
    // fieldCount is only compared when a layout is taken. For a refusal the -1 merely fills the
    // column.
    QTest::newRow("AUTO columns, title of one cell")
        << "title=1&dbr=2&count=AUTO" << QByteArray("abc\n1\n") << false
        << "在本配置描述的文件第1行使用分隔符[,]找到的标题列数为小于2，可能不是该类型的文件" << -1;
    // AUTO takes its count from the title row: the 4 cells give a field count of 4 and a field
    // list of 4.
    QTest::newRow("AUTO columns from the title row") << "title=1&dbr=2&count=AUTO" << QByteArray("x,y,z,w\n1,2,3,4\n")
                                                      << true << "x¦y¦z¦w" << 4;
    // The title is configured on row 5 of a file that has only 2 lines.
    QTest::newRow("title row missing") << "title=5&dbr=6&count=2" << QByteArray("a,b\n1,2\n") << false
                                       << "未在本配置描述的文件第5行找到有效标题行,无法认定文件属于此类型" << 2;
    // A title line holding only "\r\n" counts as an empty title and is refused.
    QTest::newRow("title row empty") << "title=1&dbr=2&count=2" << QByteArray("\r\n1,2\r\n") << false
                                     << "在本配置描述的文件第1行找到的标题内容为空，无法提取接口文件列名信息" << 2;
    QTest::newRow("unusable layout") << "unusable=1&count=2" << QByteArray("1,2\n") << false << "配置文件不可用" << 2;
    QTest::newRow("encoding without codec")
        << "enc=NO-SUCH-CODEC&count=2" << QByteArray("1,2\n") << false
        << "配置文件中的文件编码[NO-SUCH-CODEC]不是本程序支持的编码方式,无法解析" << 2;
    // The first-row check compares the whole line, so "HEAD2" fails against "HEAD" even though it
    // starts with it.
    QTest::newRow("first line differs")
        << "first=HEAD&dbr=2&count=2" << QByteArray("HEAD2\n1,2\n") << false
        << "配置文件中标注文件第1行内容应该是[HEAD]，但是打开的文件第1行是[HEAD2],不满足首行检查要求,"
           "无法确认该文件符合本解析规则"
        << 2;
    // With dbr=2 and eir=1 the 2 lines are one header line and one trailer, so there are no data
    // rows. Here the last line is compared at once and refused.
    QTest::newRow("last line differs in a file without data rows")
        << "dbr=2&eir=1&last=END&vcr=1&ver=V&count=2" << QByteArray("V\nEND2\n") << false
        << "配置文件中标注文件最后1行内容应该是[END]，但是打开的文件最后1行是[END2],不满足尾行检查要求,"
           "无法确认该文件符合本解析规则"
        << 2;
    // With data rows present, the differing last line does not refuse the layout in tryLayout.
    QTest::newRow("last line only compared after reading when data rows follow")
        << "dbr=1&eir=1&last=END&count=2" << QByteArray("1,2\n3,4\nEND2\n") << true << "F1¦F2" << 2;
    // With dbr=3 and eir=1 a file without data has dbr + eir - 1 = 3 lines (2 header lines and 1
    // trailer). With the version on row 1 matching, the fixed-count layout is taken.
    QTest::newRow("no data rows: exactly dbr+eir-1 lines takes a fixed-count layout")
        << "dbr=3&eir=1&vcr=1&ver=V1&count=2" << QByteArray("V1\nH\nT\n") << true << "F1¦F2" << 2;
    // Only 2 lines against the 3 that an empty file of this layout needs.
    QTest::newRow("no data rows: one line short")
        << "dbr=3&eir=1&vcr=1&ver=V1&count=2" << QByteArray("V1\nH\n") << false
        << "根据此解析规则,空文件至少也应该有3行,2行文件头,1行文件尾~~,但是目前文件只有2行,"
           "无法断定打开的文件满足此解析规则..."
        << 2;
    // Without a version check row, a file that has no data rows cannot confirm the layout.
    QTest::newRow("no data rows without version check")
        << "dbr=2&eir=1&count=2" << QByteArray("x\n") << false
        << "基于该配置文件解析当前文件得出的结论是:当前文件应该是一个不含数据记录的空文件并且未开启版本检查,"
           "程序无法确认本配置符合这个文件的解析规则,程序至少需要一行数据去评估是否满足本解析规则..."
        << 2;
    // The version row 3 lies beyond the 2 lines of the file.
    QTest::newRow("no data rows, version row beyond the file")
        << "dbr=3&eir=1&vcr=3&ver=V&count=2" << QByteArray("a\nb\n") << false
        << "在本配置描述的文件第3行为文件内版本检查行,但是打开的文件只有2行,无法获取到本行数据,可能不是该类型的文件"
        << 2;
    QTest::newRow("no data rows, AUTO columns need a data line")
        << "dbr=2&vcr=1&ver=V&count=AUTO" << QByteArray("V\n") << false
        << "文件内无标题行且字段数配置配置为AUTO的情况下,至少需要一行数据内容才能分析文件是否满足此规则..." << -1;
    // With no title row and no data rows, AUTO counts the cells of row dbr ("a,b,c" gives 3). Each
    // column gets a generated name that carries its column number.
    QTest::newRow("no data rows, AUTO columns from row dbr")
        << "dbr=2&eir=1&vcr=1&ver=V&count=AUTO" << QByteArray("V\na,b,c\n") << true
        << "未定义的字段名(第1列)¦未定义的字段名(第2列)¦未定义的字段名(第3列)" << 3;
    // With no title row, AUTO counts the cells of the first data row ("1;2" split by ";" gives 2).
    QTest::newRow("AUTO columns from the first data row")
        << "split=;&count=AUTO" << QByteArray("1;2\n") << true << "未定义的字段名(第1列)¦未定义的字段名(第2列)" << 2;
    QTest::newRow("AUTO columns, first data row of one cell")
        << "split=;&count=AUTO" << QByteArray("123\n") << false
        << "在本配置描述的文件第1行使用分隔符[;]找到的数据列数小于2,无法断定为该类型的文件" << -1;
    // The fixed count 3 is compared with the 2 cells of row 2, the first data row when dbr=2.
    QTest::newRow("fixed count differs from the first data row")
        << "dbr=2&count=3" << QByteArray("h\n1,2\n") << false
        << "在文件第2行(基于该配置的第一行有效数据)找到的数据有[2]列数据,和配置文件中定义的列数[3]不一致，"
           "可能不是本版本的文件,无法解析,如果这是一个新增字段的新版本,请先配置后再解析"
        << 3;
    QTest::newRow("data begin row 0 cannot be read")
        << "dbr=0&count=2" << QByteArray("1,2\n") << false
        << "配置文件中未配置有效的数据内容起始行(datarowbeginindex),无法确认该文件符合本解析规则" << 2;
    // In mode 1 the version only has to be contained: "V2" lies inside "  V2.1  ".
    QTest::newRow("version contained, blanks around")
        << "vcr=1&ver=V2&mode=1&dbr=2&count=2" << QByteArray("  V2.1  \n1,2\n") << true << "F1¦F2" << 2;
    // Mode 0 needs equality after trimming, and "V2.1" is not "V2". The reason quotes the line
    // with its blanks kept.
    QTest::newRow("version must equal in mode 0")
        << "vcr=1&ver=V2&mode=0&dbr=2&count=2" << QByteArray("  V2.1  \n1,2\n") << false
        << "配置文件中标注文件第1行内容应该是版本号[V2],但是打开的文件第1行是[  V2.1  ],无法确认该文件符合本解析规则"
        << 2;
    // Trimming removes the spaces, the tab and the "\r", so " V2\t\r" equals "V2".
    QTest::newRow("version equal after trimming") << "vcr=1&ver=V2&dbr=2&count=2" << QByteArray(" V2\t\r\n1,2\r\n")
                                                  << true << "F1¦F2" << 2;
    // The same kind of refusal with a title row configured uses the "应该包含" wording of the
    // containment mode.
    QTest::newRow("version not contained, title layout wording")
        << "title=2&dbr=3&vcr=1&ver=X&mode=1&count=2" << QByteArray("V2\na,b\n1,2\n") << false
        << "配置文件中标注文件第1行内容应该包含版本号[X]，但是打开的文件第1行是[V2],无法模糊匹配到版本号,"
           "无法确认该文件符合本解析规则"
        << 2;
    // linesOf hands over all 30 lines, yet the expected reason reports row 20 as unreadable.
    // tryLayout therefore does not reach row 20 of the lines it is given.
    QTest::newRow("version row beyond the pre-read lines")
        << "vcr=20&ver=1&mode=1&count=2" << numbered(30, "1,2") << false
        << "在本配置描述的文件第20行为文件内版本检查行，但是打开的文件无法获取到本行数据，可能不是该类型的文件" << 2;
}

// Each row builds a fresh layout and passes it to tryLayout with the lines and the charset
// "UTF-8". On a take, the titles, the field count, the field list size and a non-null codec are
// checked. On a refusal only the reason is checked.
void TestCsvMatch::oneLayout()
{
    QFETCH(QString, shape);
    QFETCH(QByteArray, content);
    QFETCH(bool, taken);
    QFETCH(QString, expected);
    QFETCH(int, fieldCount);

    CsvFileDefinition def;
    QStringList titles;
    QString cause;
    const bool ok = CsvLayoutMatcher::tryLayout(layout(shape), linesOf(content), "UTF-8", &def, &titles, &cause);
    QCOMPARE(ok, taken);
    if (taken) {
        QCOMPARE(titles.join("¦"), expected);
        QCOMPARE(def.getFieldCount(), fieldCount);
        QCOMPARE(def.getFieldList().size(), fieldCount);
        QVERIFY(def.getCodec());
    } else {
        QCOMPARE(cause, expected);
    }
}

// An empty title cell stays "" among the titles. Its field description falls back to the generated
// name with its column number, while "a" and "c" keep their titles as descriptions.
void TestCsvMatch::autoColumnsNameEmptyTitleCells()
{
    CsvFileDefinition def;
    QStringList titles;
    QString cause;
    QVERIFY(CsvLayoutMatcher::tryLayout(layout("title=1&dbr=2&count=AUTO"), linesOf("a,,c\n1,2,3\n"), "UTF-8", &def,
                                        &titles, &cause));
    QCOMPARE(titles, QStringList({"a", "", "c"}));
    QStringList describes;
    for (const CsvFieldDefinition &f : def.getFieldList())
        describes << f.getFieldDescribe();
    QCOMPARE(describes, QStringList({"a", "未定义的字段名(第2列)", "c"}));
}

void TestCsvMatch::checkCSVVersion_data()
{
    QTest::addColumn<int>("vcr");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("passes");

    // Version check row 0 means no check, so any line passes.
    QTest::newRow("no check") << 0 << 0 << "V1" << "anything" << true;
    QTest::newRow("equal, trimmed") << 1 << 0 << "V1" << "  V1 " << true;
    QTest::newRow("equal, differs") << 1 << 0 << "V1" << "V1.1" << false;
    // Mode 1 passes when the line contains the version anywhere.
    QTest::newRow("contains") << 1 << 1 << "V1" << "ver V1.1" << true;
    // Mode 2 does not match "v1" against "V1", so the comparison is case-sensitive.
    QTest::newRow("contains is case-sensitive") << 1 << 2 << "V1" << "v1" << false;
    // An empty version is contained in every line, so "xyz" passes in mode 1.
    QTest::newRow("empty version is contained") << 1 << 1 << "" << "xyz" << true;
    // A negative mode fails even when the line equals the version exactly.
    QTest::newRow("negative mode never passes") << 1 << -1 << "V1" << "V1" << false;
}

void TestCsvMatch::checkCSVVersion()
{
    QFETCH(int, vcr);
    QFETCH(int, mode);
    QFETCH(QString, version);
    QFETCH(QString, line);
    QFETCH(bool, passes);
    CsvFileDefinition d;
    d.setVersioncheckrow(vcr);
    d.setVersioncheckmode(mode);
    d.setVersion(version);
    QCOMPARE(CsvLayoutMatcher::checkCSVVersion(d, line), passes);
}

void TestCsvMatch::autoCharsetName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("charset");
    // The detector's answer is mapped onto the default supported codec list. WINDOWS-1252 becomes
    // GB18030, a name outside the list such as ISO-8859-2 falls back to UTF-8, Big5 is kept as
    // reported, and lower-case gb18030 comes back upper case.
    QTest::newRow("windows-1252") << "WINDOWS-1252" << "GB18030";
    QTest::newRow("not accepted") << "ISO-8859-2" << "UTF-8";
    QTest::newRow("accepted as reported") << "Big5" << "Big5";
    QTest::newRow("gb18030 written in upper case") << "gb18030" << "GB18030";
    // An empty answer from the detector also falls back to UTF-8.
    QTest::newRow("detector failed") << "" << "UTF-8";
}

void TestCsvMatch::autoCharsetName()
{
    QFETCH(QString, answer);
    QFETCH(QString, charset);
    QCOMPARE(CsvLayoutMatcher::autoCharsetName(answer, FileSniffer::defaultSupportCodecList()), charset);
}

// The file has a title row "a,b" and one data row. Each matchIndex names a config position and a
// definition position inside that config. Configuration 0 has count=3 (which fails) and count=2
// (which fits), and configuration 1 has AUTO (which fits).
void TestCsvMatch::layoutOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b\n1,2\n");
    f.close();

    QList<ConfigFile<CsvFileDefinition>> configs;
    configs << ConfigFile<CsvFileDefinition>{"CSV_a.ini",
                                             {layout("title=1&dbr=2&count=3"), layout("title=1&dbr=2&count=2")}};
    configs << ConfigFile<CsvFileDefinition>{"CSV_b.ini", {layout("title=1&dbr=2&count=AUTO")}};

    CsvLayoutMatcher::Input input;
    input.path = path;
    // input.configs is a pointer, so match sees the later replacement of configs[1].definitions[0]
    // without input being set again.
    input.configs = &configs;
    input.supportCodecList = FileSniffer::defaultSupportCodecList();

    // Two layouts fit: the first in list order; the failed one before them leaves no reason.
    input.list = {matchIndex{0, 0}, matchIndex{1, 0}, matchIndex{0, 1}};
    // {0,0} fails, and {1,0} is the first fitting index in list order, so it wins over {0,1}. AUTO
    // counts 2 titles, giving a field count of 2. The failure of {0,0} leaves no fault behind.
    CsvLayoutMatcher::Result r = CsvLayoutMatcher::match(input);
    QCOMPARE(r.outcome, CsvLayoutMatcher::Taken);
    QCOMPARE(r.takenIndex, (matchIndex{1, 0}));
    QCOMPARE(r.definition.getFieldCount(), 2);
    QVERIFY(r.faults.isEmpty());

    // Nothing fits: one reason per layout, in list order.
    configs[1].definitions[0] = layout("title=1&dbr=2&count=5");
    input.list = {matchIndex{1, 0}, matchIndex{0, 0}};
    r = CsvLayoutMatcher::match(input);
    QCOMPARE(r.outcome, CsvLayoutMatcher::NoLayout);
    QCOMPARE(r.message, QString("解析失败,请查看具体解析失败原因后修正配置或者确认是否文件格式错误"));
    QCOMPARE(r.faults.size(), 2);
    QCOMPARE(r.faults.at(0).getConfigIndex2(), (matchIndex{1, 0}));
    QVERIFY(r.faults.at(0).getCause().contains("[5]"));
    QCOMPARE(r.faults.at(1).getConfigIndex2(), (matchIndex{0, 0}));
    QVERIFY(r.faults.at(1).getCause().contains("[3]"));

    // No layouts configured at all, and an empty list.
    QList<ConfigFile<CsvFileDefinition>> none;
    // With no configuration at all and a non-empty list, the outcome is NoConfig.
    input.configs = &none;
    r = CsvLayoutMatcher::match(input);
    QCOMPARE(r.outcome, CsvLayoutMatcher::NoConfig);
    QCOMPARE(r.message, QString("配置目录中，无任何关于CSV文件的配置，请配置后再使用"));
    // With the list also empty, NothingListed is returned even though the configurations are still
    // empty. The empty list is reported ahead of the missing configuration.
    input.list.clear();
    QCOMPARE(CsvLayoutMatcher::match(input).outcome, CsvLayoutMatcher::NothingListed);
}

void TestCsvMatch::preRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");

    // longest plus "\n" is exactly MaxLineBytes bytes, the 163840 of the row names. So the limit
    // counts the line break.
    const QByteArray longest(CsvLayoutMatcher::MaxLineBytes - 1, 'x');
    // A line of one cell is read, then fails the AUTO layout: the reasons table, not a refusal.
    QTest::newRow("line of exactly 163840 bytes") << longest + "\n" << int(CsvLayoutMatcher::NoLayout) << QString();
    // A final line of MaxLineBytes bytes without a terminator is read just like a terminated one
    // of that size.
    QTest::newRow("last line of 163840 bytes without terminator")
        << QByteArray(CsvLayoutMatcher::MaxLineBytes, 'x') << int(CsvLayoutMatcher::NoLayout) << QString();
    QTest::newRow("line of 163841 bytes after the needed rows")
        << numbered(30, "1,2") + longest + "x\n" << int(CsvLayoutMatcher::LineTooLong) << "单行数据过长,无法正常解析...";
    QTest::newRow("too long line beyond the pre-read is not looked at")
        << numbered(60, "1,2") + longest + "x\n" << int(CsvLayoutMatcher::Taken) << QString();
    // An empty file is reported as EmptyFile before any layout is tried.
    QTest::newRow("empty file") << QByteArray() << int(CsvLayoutMatcher::EmptyFile)
                                << "空文件,没有任何数据记录可工解析";
}

// A single AUTO layout with no title row takes its count from the first line. Rows with an empty
// message compare only the outcome.
void TestCsvMatch::preRead()
{
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    QList<ConfigFile<CsvFileDefinition>> configs;
    configs << ConfigFile<CsvFileDefinition>{"CSV_a.ini", {layout("count=AUTO")}};
    CsvLayoutMatcher::Input input;
    input.path = path;
    input.configs = &configs;
    input.list = {matchIndex{0, 0}};
    CsvLayoutMatcher::Result r = CsvLayoutMatcher::match(input);
    QCOMPARE(int(r.outcome), outcome);
    if (!message.isEmpty())
        QCOMPARE(r.message, message);

    // The same input pointed at a file that does not exist gives OpenFailed. The message names
    // only the file, not its folder.
    input.path = dir.filePath("missing.csv");
    r = CsvLayoutMatcher::match(input);
    QCOMPARE(r.outcome, CsvLayoutMatcher::OpenFailed);
    QCOMPARE(r.message, QString("文件:missing.csv打开失败,请重试"));
}

void TestCsvMatch::autoEncodingDecodesWithDetectedCharset()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    QString text = "基金代码,基金名称,单位净值\n";
    // 41 lines of Chinese text give the detector enough GB18030 bytes to recognise.
    for (int i = 0; i < 40; ++i)
        text += QString("%1,样例成长混合型证券投资基金第%2号,1.%3\n").arg(100000 + i).arg(i).arg(i);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QTextCodec::codecForName("GB18030")->fromUnicode(text));
    f.close();

    QList<ConfigFile<CsvFileDefinition>> configs;
    configs << ConfigFile<CsvFileDefinition>{"CSV_a.ini", {layout("enc=auto&title=1&dbr=2&count=3")}};
    // The detector is cleared straight after match and before the checks. A failing QCOMPARE
    // returns early, which would otherwise skip the clear.
    LibUcd::Handle detector = LibUcd::init();
    CsvLayoutMatcher::Input input;
    input.path = path;
    input.configs = &configs;
    input.list = {matchIndex{0, 0}};
    input.detector = detector;
    input.supportCodecList = FileSniffer::defaultSupportCodecList();
    const CsvLayoutMatcher::Result r = CsvLayoutMatcher::match(input);
    LibUcd::clear(detector);
    QCOMPARE(r.outcome, CsvLayoutMatcher::Taken);
    // With enc=auto the taken definition carries the detected charset, and the titles decode
    // correctly with it.
    QCOMPARE(r.definition.getEcoding(), QString("GB18030"));
    QCOMPARE(r.titles, QStringList({"基金代码", "基金名称", "单位净值"}));
    // The configuration keeps its own text.
    QCOMPARE(configs.at(0).definitions.at(0).getEcoding(), QString("auto"));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCsvMatch)
#include "tst_csvmatch.moc"
