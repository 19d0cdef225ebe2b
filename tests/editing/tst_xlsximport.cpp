// The xlsx import without a window: values of every cell type turned into field
// texts, the checks of every field type, titles, rows, record shapes, the row
// limit, progress and stop, and workbooks written by other programs.
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <random>

#include <QtTest>

#include <xlsxwriter.h>

#include "editing/exporttable.h"
#include "editing/xlsxexport.h"
#include "editing/xlsximport.h"
#include "loading/fixtures/xlsx/xlsxbuilder.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "support/externaltool.h"
#include "support/recordingprogress.h"
#include "support/testlayouts.h"

using XlsxImport::Layout;
using XlsxImport::Result;

Q_DECLARE_METATYPE(XlsxReader::Cell::Type)
Q_DECLARE_METATYPE(TaskResult)

namespace {

QTextCodec *gb18030()
{
    return QTextCodec::codecForName("GB18030");
}

// Name C(10), amount N(8,2), code A(3), units N(5,0), flag X(4).
const QList<TestLayouts::Field> kFields{{"C", 10, 0, "NAME", "名称"},
                                        {"N", 8, 2, "AMOUNT", "金额（元）"},
                                        {"A", 3, 0, "CODE", "代码"},
                                        {"N", 5, 0, "UNITS", "份数"},
                                        {"X", 4, 0, "FLAG", "标志"}};
const QStringList kTitles{"名称", "金额(元)", "代码", "份数", "标志"};

Layout ofdLayout(const QList<TestLayouts::Field> &fields = kFields, int compressLevel = 0)
{
    return XlsxImport::layoutOf(TestLayouts::ofd(fields), gb18030(), compressLevel);
}

QByteArray gb(const QString &text)
{
    return gb18030()->fromUnicode(text);
}

// Name C(5), quantity N(12,0), amount N(8,2), memo C(6): fields whose bytes the
// decoders do not all show.
const QList<TestLayouts::Field> kShownFields{{"C", 5, 0, "NAME", "名称"},
                                             {"N", 12, 0, "QTY", "数量"},
                                             {"N", 8, 2, "AMOUNT", "金额"},
                                             {"C", 6, 0, "MEMO", "备注"}};

// A record of those fields, each given as hex.
QByteArray shownRecord(const char *name, const char *qty, const char *amount, const char *memo)
{
    const QByteArray parts[] = {QByteArray::fromHex(name), QByteArray::fromHex(qty), QByteArray::fromHex(amount),
                                QByteArray::fromHex(memo)};
    QByteArray r;
    for (int i = 0; i < 4; ++i) {
        if (parts[i].size() != kShownFields.at(i).length)
            qFatal("field %d of a test record has %d bytes", i, int(parts[i].size()));
        r += parts[i];
    }
    return r;
}

// "-00000000000", "  0000000012", "-0000000", "00012345", "00000000".
const char kMinusZero12[] = "2d3030303030303030303030";
const char kBlankLed12[] = "202030303030303030303132";
const char kMinusZero8[] = "2d30303030303030";
const char kAmount8[] = "3030303132333435";
const char kZero8[] = "3030303030303030";

// One record of the test layout from its field texts as stored.
QByteArray record(const QString &name, const QByteArray &amount, const QByteArray &code, const QByteArray &units,
                  const QByteArray &flag)
{
    QByteArray r = gb(name);
    r += QByteArray(10 - r.size(), ' ');
    return r + amount + code.leftJustified(3) + units + flag.leftJustified(4);
}

// Code C(6), name C(10), amount N(4,0), memo C(4).
const QList<TestLayouts::Field> kMovedFields{{"C", 6, 0, "CODE", "代码"},
                                             {"C", 10, 0, "NAME", "名称"},
                                             {"N", 4, 0, "AMOUNT", "金额"},
                                             {"C", 4, 0, "MEMO", "备注"}};

// Records of names whose bytes the table does not all show: S00001 中文 and a
// trailing full-width blank, amount 2; S00002 中文, amount 1; S00003 and S00004
// 中文字测a and the lead byte 0x81 or 0x82 of a cut character (both show
// 中文字测a\uFFFD), amounts 4 and 3; S00005 twice, 中文 with and without the
// full-width blank, amount 5 (they look alike). Of a FIXED file (records of three
// or four fields) a record leaves out its blank memo, but for S00002's "memo".
QByteArray movedRecord(int i, bool fixed)
{
    static const char *const names[] = {"d6d0cec4a1a120202020", "d6d0cec4202020202020", "d6d0cec4d7d6b2e26181",
                                        "d6d0cec4d7d6b2e26182", "d6d0cec4a1a120202020", "d6d0cec4202020202020"};
    static const char *const codes[] = {"S00001", "S00002", "S00003", "S00004", "S00005", "S00005"};
    static const char *const amounts[] = {"0002", "0001", "0004", "0003", "0005", "0005"};
    QByteArray r = QByteArray(codes[i]) + QByteArray::fromHex(names[i]) + amounts[i];
    if (i == 1)
        return r + "memo";
    return fixed ? r : r + "    ";
}

QList<QByteArray> movedRecords(const QList<int> &order, bool fixed)
{
    QList<QByteArray> records;
    for (int i : order)
        records << movedRecord(i, fixed);
    return records;
}

} // namespace

class TestXlsxImport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cellText_data();
    void cellText();
    void numberCellsGiveTheTextOfTheirDouble();
    void exportedTextIsTheTextOfTheExportedCell();
    void valuesAndTheirChecks_data();
    void valuesAndTheirChecks();
    void titles_data();
    void titles();
    void rows_data();
    void rows();
    void recordShapesOfFixedFiles_data();
    void recordShapesOfFixedFiles();
    void compressedRecords();
    void rowLimitIsAccepted();
    void rowPastTheLimitIsRefused();
    void blankRowsUpToTheLimitAreRecords();
    void inflatedWorkbooksAreRefused_data();
    void inflatedWorkbooksAreRefused();
    void floodOfErrorsIsCounted();
    void mergedCellsAreNamed();
    void runningOutOfMemoryEndsWithAMessage();
    void progressAndStop();
    void workbookOfOpenpyxl();
    void workbookOfLibxlsxwriter_data();
    void workbookOfLibxlsxwriter();
    void exportedRecordsComeBack();
    void unchangedWorkbookKeepsEveryByte_data();
    void unchangedWorkbookKeepsEveryByte();
    void changedValuesAreEncodedTheOthersKeepTheirBytes();
    void movedRowsKeepTheirRecordsBytes_data();
    void movedRowsKeepTheirRecordsBytes();
    void rowsShowingLittleOfARecord_data();
    void rowsShowingLittleOfARecord();
    void rowsOfManyFields_data();
    void rowsOfManyFields();
    void blankRecordsComeBack_data();
    void blankRecordsComeBack();
    void blankRecordsOfOtherPrograms_data();
    void blankRecordsOfOtherPrograms();
    void workbookResavedByLibreOffice();

private:
    // Writes the records with the program's xlsx export as a user would have them
    // in the workbook: rows in `order` (record numbers; -1 a new row), then
    // `edits` ("row,column,value", 0-based data rows, -1 every row) applied.
    void exportEdited(const QList<QByteArray> &stored, bool fixed, int compressLevel, const QList<int> &order,
                      const QStringList &edits = {});
    Layout movedLayout(const QList<QByteArray> &stored, bool fixed, int compressLevel) const;
    Result importSheet(const QByteArray &sheetData, const Layout &layout = ofdLayout(),
                       TaskProgress *progress = nullptr);

    QTemporaryDir dir;
    QString path;
};

void TestXlsxImport::init()
{
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("book.xlsx"));
}

Result TestXlsxImport::importSheet(const QByteArray &sheetData, const Layout &layout, TaskProgress *progress)
{
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, kTitles) + sheetData;
    if (!TestXlsx::write(path, book))
        qFatal("cannot write the workbook");
    return XlsxImport::run(path, layout, progress);
}

void TestXlsxImport::cellText_data()
{
    using T = XlsxReader::Cell::Type;
    QTest::addColumn<T>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Numbers in "N" fields: rounded half away from zero on the decimal shown, not
    // on the binary value (2.675 and 1.005 lie just below their halves).
    QTest::newRow("12.346 to 2 decimals") << T::Number << "12.346" << 12.346 << "N" << 2 << "12.35";
    QTest::newRow("2.675 to 2 decimals") << T::Number << "2.675" << 2.675 << "N" << 2 << "2.68";
    QTest::newRow("1.005 to 2 decimals") << T::Number << "1.005" << 1.005 << "N" << 2 << "1.01";
    QTest::newRow("0.1+0.2 to 2 decimals") << T::Number << "0.30000000000000004" << 0.1 + 0.2 << "N" << 2 << "0.30";
    QTest::newRow("2.5 to 0 decimals") << T::Number << "2.5" << 2.5 << "N" << 0 << "3";
    QTest::newRow("-2.5 to 0 decimals") << T::Number << "-2.5" << -2.5 << "N" << 0 << "-3";
    QTest::newRow("999.995 carries") << T::Number << "999.995" << 999.995 << "N" << 2 << "1000.00";
    QTest::newRow("-0.001 has no sign") << T::Number << "-0.001" << -0.001 << "N" << 2 << "0.00";
    QTest::newRow("1234567 gets its decimals") << T::Number << "1234567" << 1234567.0 << "N" << 2 << "1234567.00";
    // Texts in "N" fields that read as numbers are rounded alike, digit by digit.
    QTest::newRow("text 12.346") << T::Text << "12.346" << 0.0 << "N" << 2 << "12.35";
    QTest::newRow("text with leading zeros") << T::Text << "0012.5" << 0.0 << "N" << 2 << "12.50";
    QTest::newRow("text of 18 digits") << T::Text << "123456789012345678.125" << 0.0 << "N" << 2
                                       << "123456789012345678.13";
    QTest::newRow("text 1e3") << T::Text << "1e3" << 0.0 << "N" << 1 << "1000.0";
    QTest::newRow("text that is no number") << T::Text << "abc" << 0.0 << "N" << 2 << "abc";
    QTest::newRow("date in an N field") << T::Date << "2024-01-31" << 45322.0 << "N" << 0 << "2024-01-31";
    QTest::newRow("boolean in an N field") << T::Boolean << "TRUE" << 0.0 << "N" << 0 << "TRUE";
    // Numbers in other fields keep every digit they show.
    QTest::newRow("12.7 in a C field") << T::Number << "12.7" << 12.7 << "C" << 0 << "12.7";
    QTest::newRow("123 in a C field") << T::Number << "123" << 123.0 << "C" << 0 << "123";
    QTest::newRow("0.1+0.2 in a C field") << T::Number << "0.30000000000000004" << 0.1 + 0.2 << "C" << 0 << "0.3";
    QTest::newRow("small number in a C field") << T::Number << "-1.5E-4" << -1.5e-4 << "C" << 0 << "-0.00015";
    QTest::newRow("19 digits in an A field") << T::Number << "1.23456789012346E+18" << 1234567890123456789.0 << "A"
                                             << 0 << "1234567890123460000";
    QTest::newRow("text in a C field") << T::Text << " 00123 " << 0.0 << "C" << 0 << " 00123 ";
    QTest::newRow("date in a C field") << T::Date << "2024-01-31" << 45322.0 << "C" << 0 << "2024-01-31";
    QTest::newRow("error in a C field") << T::Error << "#N/A" << 0.0 << "C" << 0 << "#N/A";
}

void TestXlsxImport::cellText()
{
    QFETCH(XlsxReader::Cell::Type, type);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(QString, fieldType);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    XlsxReader::Cell cell;
    cell.type = type;
    cell.text = text;
    cell.number = number;
    ::fieldType field;
    field.type = fieldType;
    field.length = 30;
    field.decimals = decimals;
    QCOMPARE(XlsxImport::cellText(cell, field), expected);
}

void TestXlsxImport::numberCellsGiveTheTextOfTheirDouble()
{
    // The text of a number cell is the decimal its double shows with 15 significant
    // digits, whether it is taken from the digits written in the file or from the
    // double: decimals of every shape, with leading and trailing zeros, signs, many
    // digits and few, far from the point and near it.
    QRandomGenerator random(20240101);
    QStringList written{"0", "-0", "0.000", "-0.0", ".5", "-.5", "5.", "007.50", "100", "123456789012345",
                        "1234567890123456", "0.000000000000001234", "99999999999999.9", "-999999999999999"};
    for (int i = 0; i < 20000; ++i) {
        QString digits;
        const int count = 1 + int(random.bounded(20));
        for (int k = 0; k < count; ++k)
            digits += QChar('0' + int(random.bounded(10)));
        const int point = int(random.bounded(count + 1));
        QString w = digits.left(point);
        if (point < count || random.bounded(2))
            w += QLatin1Char('.') + digits.mid(point);
        if (random.bounded(3) == 0)
            w.prepend(QLatin1Char('-'));
        written << w;
    }
    ::fieldType text;
    text.type = QStringLiteral("C");
    ::fieldType amount;
    amount.type = QStringLiteral("N");
    for (const QString &w : qAsConst(written)) {
        XlsxReader::Cell cell;
        cell.type = XlsxReader::Cell::Type::Number;
        cell.text = w;
        bool ok = false;
        cell.number = w.toDouble(&ok);
        QVERIFY2(ok, qPrintable(w));
        const QString shown = XlsxImport::plainNumberText(cell.number);
        QCOMPARE(XlsxImport::cellText(cell, text), shown);
        amount.decimals = int(random.bounded(5));
        QCOMPARE(XlsxImport::cellText(cell, amount), XlsxImport::roundedDecimalText(shown, amount.decimals));
    }
}

// exportedCellText() gives most values back at once; each must be what the cell
// the export writes for it gives: numbers of every length, sign, zero and decimals.
void TestXlsxImport::exportedTextIsTheTextOfTheExportedCell()
{
    std::mt19937 random(7);
    const auto digits = [&](int n, bool leadingZero) {
        QString text;
        for (int k = 0; k < n; ++k)
            text += QChar('0' + int(random() % 10));
        if (!leadingZero && n > 1 && text.at(0) == QLatin1Char('0'))
            text[0] = QLatin1Char('1' + int(random() % 9));
        return text;
    };
    QStringList values{QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("0.00"), QStringLiteral("-0.00"),
                       QStringLiteral("00.10"), QStringLiteral("1e5"), QStringLiteral(".5"), QStringLiteral("5."),
                       QStringLiteral("-"), QStringLiteral("abc"), QStringLiteral("999999999999999.99"),
                       QStringLiteral("1000000000000000.00"), QStringLiteral("123456789012345.60")};
    for (int k = 0; k < 20000; ++k) {
        const QString sign = random() % 4 == 0 ? QStringLiteral("-") : QString();
        QString text = sign + digits(1 + int(random() % 19), random() % 8 == 0);
        if (random() % 3 != 0)
            text += QLatin1Char('.') + digits(int(random() % 6), true);
        values << text;
    }
    for (int decimals = 0; decimals <= 4; ++decimals) {
        fieldType field;
        field.type = QStringLiteral("N");
        field.length = 20;
        field.decimals = decimals;
        for (const QString &value : qAsConst(values)) {
            XlsxReader::Cell cell;
            double number = 0;
            if (XlsxExport::numberOf(value, &number)) {
                cell.type = XlsxReader::Cell::Type::Number;
                cell.number = number;
            } else {
                cell.type = XlsxReader::Cell::Type::Text;
            }
            cell.text = value;
            const QString expected = XlsxImport::cellText(cell, field);
            if (XlsxImport::exportedCellText(value, field) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, not %4")
                                     .arg(value)
                                     .arg(decimals)
                                     .arg(XlsxImport::exportedCellText(value, field), expected)));
        }
    }
}

void TestXlsxImport::valuesAndTheirChecks_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QByteArray>("expectedRecord");
    QTest::addColumn<QStringList>("errors");

    const QString r = QStringLiteral("Excel第[2]行,");
    QTest::newRow("numeric cell 12.346 rounds") << QByteArray("<c r=\"B2\"><v>12.346</v></c>")
                                                << record("", "00001235", "", "     ", "") << QStringList();
    QTest::newRow("text cell 12.346 rounds alike") << TestXlsx::text("B2", "12.346")
                                                   << record("", "00001235", "", "     ", "") << QStringList();
    QTest::newRow("123456.7 fits") << QByteArray("<c r=\"B2\"><v>123456.7</v></c>")
                                   << record("", "12345670", "", "     ", "") << QStringList();
    QTest::newRow("text 1234567 is too long") << TestXlsx::text("B2", "1234567") << QByteArray()
                                              << QStringList{r + "字段[金额（元）]的整数部分长度不能超过[6]"};
    QTest::newRow("number 123456 without decimals is too long")
        << QByteArray("<c r=\"D2\"><v>123456</v></c>") << QByteArray()
        << QStringList{r + "字段[份数]整数部分长度不能超过[5]"};
    QTest::newRow("negative amount") << QByteArray("<c r=\"B2\"><v>-12.5</v></c>")
                                     << record("", "-0001250", "", "     ", "") << QStringList();
    QTest::newRow("no number in an N field") << TestXlsx::text("B2", "12元") << QByteArray()
                                             << QStringList{r + "字段[金额（元）]应当是一个数值或者为空,但是现在看起来并不是"};
    QTest::newRow("4 Chinese characters fit 10 bytes") << TestXlsx::text("A2", "基金代码")
                                                       << record("基金代码", "        ", "", "     ", "")
                                                       << QStringList();
    QTest::newRow("6 Chinese characters do not")
        << TestXlsx::text("A2", "基金代码名称") << QByteArray() << QStringList{r + "字段[名称]长度不应当大于[10]"};
    QTest::newRow("numeric 12.7 in a C field stays 12.7") << QByteArray("<c r=\"A2\"><v>12.7</v></c>")
                                                          << record("12.7", "        ", "", "     ", "")
                                                          << QStringList();
    QTest::newRow("code too long") << TestXlsx::text("C2", "ABCD") << QByteArray()
                                   << QStringList{r + "字段[代码]长度不应当大于[3]"};
    QTest::newRow("other type too long") << TestXlsx::text("E2", "ABCDE") << QByteArray()
                                         << QStringList{r + "字段[标志]的长度不应当大于[4]"};
    QTest::newRow("several faults in one row")
        << TestXlsx::text("A2", "基金代码名称") + TestXlsx::text("B2", "x") + TestXlsx::text("E2", "ABCDE")
        << QByteArray()
        << QStringList{r + "字段[名称]长度不应当大于[10]", r + "字段[金额（元）]应当是一个数值或者为空,但是现在看起来并不是",
                       r + "字段[标志]的长度不应当大于[4]"};
    QTest::newRow("formula without its result")
        << QByteArray("<c r=\"A2\"><v>1</v></c><c r=\"D2\"><f>A2*2</f></c>") << QByteArray()
        << QStringList{r + "字段[份数]是公式,但是文件中没有保存它的计算结果,请在Excel中打开并保存后再导入..."};
    // The checks pass what the encoder still refuses (the text "inf" reads as a
    // number, but not as one a field can hold): the row's record fails.
    QTest::newRow("encoder refuses") << TestXlsx::text("D2", "inf") << QByteArray()
                                     << QStringList{"Excel第[2]行数据导入时生成行数据异常,请重试..."};
}

void TestXlsxImport::valuesAndTheirChecks()
{
    QFETCH(QByteArray, cells);
    QFETCH(QByteArray, expectedRecord);
    QFETCH(QStringList, errors);
    const Result result = importSheet("<row r=\"2\">" + cells + "</row>");
    QCOMPARE(result.errors, errors);
    QCOMPARE(result.outcome, errors.isEmpty() ? TaskResult::Success : TaskResult::Error);
    QCOMPARE(result.records, expectedRecord.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{expectedRecord});
}

void TestXlsxImport::titles_data()
{
    QTest::addColumn<QStringList>("describes");
    QTest::addColumn<QByteArray>("titleRow");
    QTest::addColumn<QString>("error");

    const QString tail = QStringLiteral("],请确认你导入的文件第一行标题和当前打开的文件列名一致,你可以使用数据导出功能导出一份Excel文件后编辑导入！");
    QTest::newRow("full-width in the layout, ASCII in the workbook")
        << QStringList{"金额（元）"} << TestXlsx::textRow(1, {"金额(元)"}) << QString();
    QTest::newRow("ASCII in the layout, full-width in the workbook")
        << QStringList{"金额(元)"} << TestXlsx::textRow(1, {"金额（元）"}) << QString();
    QTest::newRow("a number as title") << QStringList{"2024"} << QByteArray("<row r=\"1\"><c><v>2024</v></c></row>")
                                       << QString();
    QTest::newRow("a blank more") << QStringList{"a", "金额"} << TestXlsx::textRow(1, {"a", "金额 "})
                                  << "选择的文件第B列不是[金额" + tail;
    QTest::newRow("another letter case") << QStringList{"Code"} << TestXlsx::textRow(1, {"code"})
                                         << "选择的文件第A列不是[Code" + tail;
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QString::number(i);
    QStringList wrong28 = many;
    wrong28[27] = QStringLiteral("x");
    QTest::newRow("the 28th column") << many << TestXlsx::textRow(1, wrong28) << "选择的文件第AB列不是[27" + tail;
    QTest::newRow("no title row") << QStringList{"v"} << QByteArray() << "选择的文件第A列不是[v" + tail;
}

void TestXlsxImport::titles()
{
    QFETCH(QStringList, describes);
    QFETCH(QByteArray, titleRow);
    QFETCH(QString, error);
    QList<TestLayouts::Field> fields;
    for (const QString &describe : describes)
        fields << TestLayouts::Field{"C", 10, 0, "F", describe};
    TestXlsx::Book book;
    book.sheetData = titleRow + TestXlsx::textRow(2, {"v"});
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, ofdLayout(fields));
    QCOMPARE(result.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(result.records.size(), error.isEmpty() ? 1 : 0);
}

void TestXlsxImport::rows_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("errors");

    auto rowOf = [](int row, const QString &name, const QString &amount = QString()) {
        return TestXlsx::textRow(row, {name, amount});
    };
    QTest::newRow("rows in order, blank rows at the end")
        << rowOf(2, "a") + rowOf(3, "b") + "<row r=\"4\"><c r=\"A4\" s=\"1\"/></row>" + rowOf(5, "")
        << QStringList{"a", "b"} << QStringList();
    QTest::newRow("columns beyond the layout are left alone")
        << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"G2\"><v>1</v></c></row>"
                      "<row r=\"3\"><c r=\"H3\"><v>1</v></c></row>")
        << QStringList{"a"} << QStringList();
    // A blank row between rows of data is a record whose values are all blank (a
    // workbook of another program may keep such a record only as a blank row).
    QTest::newRow("data after blank rows")
        << rowOf(2, "a") + rowOf(4, "b") + "<row r=\"5\"><c r=\"A5\" s=\"1\"/></row>" + rowOf(7, "c")
        << QStringList{"a", "", "b", "", "", "c"} << QStringList();
    QTest::newRow("errors in rows 3 and 7")
        << rowOf(2, "a") + rowOf(3, "b", "x") + rowOf(4, "c") + rowOf(5, "d") + rowOf(6, "e") + rowOf(7, "f", "y")
               + rowOf(8, "g")
        << QStringList()
        << QStringList{"Excel第[3]行,字段[金额（元）]应当是一个数值或者为空,但是现在看起来并不是",
                       "Excel第[7]行,字段[金额（元）]应当是一个数值或者为空,但是现在看起来并不是"};
    QTest::newRow("no data rows") << QByteArray() << QStringList() << QStringList();
    // Data may reach row 1,000,001 (rowLimitIsAccepted). The first row past it with data ends
    // the reading there (the row out of order after it is never read), whatever
    // lies between.
    QTest::newRow("data past the last row allowed")
        << rowOf(2, "a") + rowOf(1000002, "b") + rowOf(5, "c") << QStringList()
        << QStringList{XlsxImport::messageTooManyRows()};
    QTest::newRow("blank rows past the last row allowed")
        << rowOf(2, "a") + "<row r=\"1000002\"><c r=\"A1000002\" s=\"1\"/></row>" + rowOf(1048576, "")
        << QStringList{"a"} << QStringList();
    // A value that ends inside a character (a lone surrogate, which no encoding
    // holds) fails its record and leaves nothing behind for the next value.
    QTest::newRow("a value ending in half a character")
        << rowOf(2, "a_xD800_") + rowOf(3, "abcdefghij") << QStringList()
        << QStringList{"Excel第[2]行数据导入时生成行数据异常,请重试..."};
}

void TestXlsxImport::rows()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QStringList, names);
    QFETCH(QStringList, errors);
    const Result result = importSheet(sheetData);
    QCOMPARE(result.errors, errors);
    QStringList imported;
    for (const QByteArray &r : result.records)
        imported << gb18030()->toUnicode(r.left(10)).trimmed();
    QCOMPARE(imported, names);
    QCOMPARE(result.outcome, errors.isEmpty() ? TaskResult::Success : TaskResult::Error);
}

void TestXlsxImport::recordShapesOfFixedFiles_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("last value in field 4: five fields") << QStringList{"a", "", "", "d"} << QByteArray("a  d ");
    QTest::newRow("last value in field 5: five fields") << QStringList{"a", "", "", "", "e"} << QByteArray("a   e");
    QTest::newRow("last value in field 6: all eight") << QStringList{"a", "", "", "", "", "f"}
                                                      << QByteArray("a    f  ");
    QTest::newRow("only field 1: three fields") << QStringList{"a"} << QByteArray("a  ");
    QTest::newRow("only field 3: three fields") << QStringList{"", "", "c"} << QByteArray("  c");
}

void TestXlsxImport::recordShapesOfFixedFiles()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, record);
    QList<TestLayouts::Field> fields;
    QStringList titles;
    for (int i = 1; i <= 8; ++i) {
        fields << TestLayouts::Field{"C", 1, 0, "F", QString::number(i)};
        titles << QString::number(i);
    }
    FIXEDFileDefinition definition = TestLayouts::fixed(fields);
    definition.setRowLengthHash({{3, 3}, {5, 5}, {8, 8}});
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, titles) + TestXlsx::textRow(2, values);
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, XlsxImport::layoutOf(definition, 0));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records, QList<QByteArray>{record});
}

void TestXlsxImport::compressedRecords()
{
    QList<TestLayouts::Field> fields = kFields;
    fields[0].length = 200;
    const QByteArray sheet = TestXlsx::textRow(2, {"a", "1"}) + TestXlsx::textRow(3, {"b", "2"});
    const Result plain = importSheet(sheet, ofdLayout(fields, 0));
    const Result compressed = importSheet(sheet, ofdLayout(fields, 6));
    QCOMPARE(plain.records.size(), 2);
    QCOMPARE(plain.records.at(0).size(), 220);
    QCOMPARE(compressed.records.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(StoredRecord::hasCompressedShape(compressed.records.at(i)));
        QCOMPARE(StoredRecord::plain(compressed.records.at(i), 6), plain.records.at(i));
    }
}

namespace {
// A sheet of one column holding "x" in each of `rows` data rows.
QByteArray sheetOfRows(int rows)
{
    QByteArray sheet = TestXlsx::textRow(1, {"T"});
    const QByteArray oneRow = "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
    sheet.reserve(sheet.size() + oneRow.size() * rows);
    for (int i = 0; i < rows; ++i)
        sheet += oneRow;
    return sheet;
}
const QList<TestLayouts::Field> kOneField{{"C", 1, 0, "F", "T"}};
} // namespace

// One million data rows (rows 2 to 1,000,001) are accepted, as the message and the
// export say; one more is refused and nothing is imported. (Each a test of its
// own: a million rows take long under the sanitizers.)
void TestXlsxImport::rowLimitIsAccepted()
{
    TestXlsx::Book book;
    book.sheetData = sheetOfRows(XlsxImport::kMaxDataRows);
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, ofdLayout(kOneField));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records.size(), 1000000);
    QCOMPARE(result.rowsRead, 1000000);
}

void TestXlsxImport::rowPastTheLimitIsRefused()
{
    TestXlsx::Book book;
    book.sheetData = sheetOfRows(XlsxImport::kMaxDataRows + 1);
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, ofdLayout(kOneField));
    QCOMPARE(result.errors, QStringList{XlsxImport::messageTooManyRows()});
    QCOMPARE(result.records.size(), 0);
}

// Data in row 2 and the last row allowed: the blank rows between are records.
void TestXlsxImport::blankRowsUpToTheLimitAreRecords()
{
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, {"T"}) + TestXlsx::textRow(2, {"a"}) + TestXlsx::textRow(1000001, {"b"});
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, ofdLayout(kOneField));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records.size(), 1000000);
    QCOMPARE(result.records.first(), QByteArray("a"));
    QCOMPARE(result.records.at(1), QByteArray(" "));
    QCOMPARE(result.records.last(), QByteArray("b"));
}

void TestXlsxImport::inflatedWorkbooksAreRefused_data()
{
    // Small workbooks that inflate to far more than an import of 1,000,000 rows of
    // a one-byte layout can use (about 7 million characters of strings): refused
    // with a message, without taking what they inflate to.
    QTest::addColumn<int>("part"); // 4 the worksheet, 5 the shared strings
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("error");

    const QByteArray titleRow = TestXlsx::textRow(1, {"T"});
    const QByteArray sheetEnd = "</sheetData></worksheet>";
    const QByteArray mib(1 << 20, 'x');
    QByteArray strings;
    for (int i = 0; i < 10000; ++i)
        strings += "<si><t>" + QByteArray(98, 's') + "</t></si>";
    QTest::newRow("one shared string of 64 MiB")
        << 5 << TestXlsx::sharedStringsHead() + "<si><t>T</t></si><si><t>" << mib << 64 << QByteArray("</t></si></sst>")
        << XlsxImport::messageTooLarge();
    QTest::newRow("10 million characters of shared strings")
        << 5 << TestXlsx::sharedStringsHead() + "<si><t>T</t></si>" << strings << 10 << QByteArray("</sst>")
        << XlsxImport::messageTooLarge();
    QTest::newRow("an inline string of 64 MiB")
        << 4 << TestXlsx::worksheetHead() + titleRow + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" << mib << 64
        << "</t></is></c></row>" + sheetEnd << XlsxImport::messageTooLarge();
    QTest::newRow("64 MiB of white space in a row")
        << 4 << TestXlsx::worksheetHead() + titleRow + "<row r=\"2\">" << QByteArray(1 << 20, ' ') << 64
        << TestXlsx::text("A2", "x") + "</row>" + sheetEnd << XlsxImport::messageTooLarge();
    QByteArray sameCell;
    for (int i = 0; i < 40000; ++i)
        sameCell += TestXlsx::text("A2", "x");
    QTest::newRow("a million cells of one column in a row")
        << 4 << TestXlsx::worksheetHead() + titleRow + "<row r=\"2\">" << sameCell << 25
        << "</row>" + sheetEnd << XlsxImport::messageCannotLoad();
}

void TestXlsxImport::inflatedWorkbooksAreRefused()
{
    QFETCH(int, part);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, chunk);
    QFETCH(int, repeats);
    QFETCH(QByteArray, tail);
    QFETCH(QString, error);
    TestXlsx::Book book;
    book.withSharedStrings = part == 5;
    book.sheetData = book.withSharedStrings ? "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
                                            : QByteArray();
    QList<TestZip::Entry> entries = TestXlsx::entries(book);
    entries[part] = TestZip::repeated(entries.at(part).name, head, chunk, repeats, tail);
    const QByteArray bytes = TestZip::build(entries);
    QVERIFY(bytes.size() < 2 << 20);
    QVERIFY(TestZip::write(path, bytes));

    const Result result = XlsxImport::run(path, ofdLayout({{"C", 1, 0, "T", "T"}}));
    QCOMPARE(result.outcome, TaskResult::Error);
    QCOMPARE(result.errors, QStringList{error});
    QVERIFY(result.records.isEmpty());
}

void TestXlsxImport::floodOfErrorsIsCounted()
{
    // 600 rows of two faults each: the first 1,000 faults are listed, the other 200
    // counted in one more line.
    QByteArray sheet;
    for (int row = 2; row <= 601; ++row)
        sheet += TestXlsx::textRow(row, {"a", "x", "ABCD"});
    const Result result = importSheet(sheet);
    QCOMPARE(result.outcome, TaskResult::Error);
    QCOMPARE(result.errors.size(), XlsxImport::kMaxListedErrors + 1);
    QCOMPARE(result.errors.first(), QStringLiteral("Excel第[2]行,字段[金额（元）]应当是一个数值或者为空,但是现在看起来并不是"));
    QCOMPARE(result.errors.at(999), QStringLiteral("Excel第[501]行,字段[代码]长度不应当大于[3]"));
    QCOMPARE(result.errors.last(), XlsxImport::messageMoreErrors(200));
    QCOMPARE(result.rowsRead, 600);
}

void TestXlsxImport::mergedCellsAreNamed()
{
    // A merged range leaves every cell but its first empty: the import names the
    // ranges over its titles and data instead of taking the blanks. Ranges of one
    // cell, right of the layout's columns or below the data do no harm.
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, kTitles) + TestXlsx::textRow(2, {"a", "1", "A01"})
                     + TestXlsx::textRow(3, {"", "2", "A02"}) + TestXlsx::textRow(4, {"c", "3"});
    book.afterSheetData = "<mergeCells count=\"5\"><mergeCell ref=\"A2:A3\"/><mergeCell ref=\"D4\"/>"
                          "<mergeCell ref=\"F2:G4\"/><mergeCell ref=\"C4:E4\"/><mergeCell ref=\"A6:B6\"/></mergeCells>";
    QVERIFY(TestXlsx::write(path, book));
    const Result result = XlsxImport::run(path, ofdLayout());
    QCOMPARE(result.errors, (QStringList{XlsxImport::messageMergedCells("A2:A3"), XlsxImport::messageMergedCells("C4:E4")}));
    QVERIFY(result.errors.first().contains(QStringLiteral("Excel中[A2:A3]是合并单元格")));
    QVERIFY(result.records.isEmpty());

    book.afterSheetData = "<mergeCells count=\"2\"><mergeCell ref=\"D4\"/><mergeCell ref=\"A6:B6\"/></mergeCells>";
    QVERIFY(TestXlsx::write(path, book));
    QCOMPARE(XlsxImport::run(path, ofdLayout()).records.size(), 3);
}

void TestXlsxImport::runningOutOfMemoryEndsWithAMessage()
{
    // Memory may run out anywhere in a large import: the import ends with a message
    // as any other failure does, and nothing escapes it.
    QByteArray sheet;
    for (int row = 2; row <= 201; ++row)
        sheet += TestXlsx::textRow(row, {"n"});
    RecordingProgress progress;
    progress.onStep = [](qint64) { throw std::bad_alloc(); };
    const Result result = importSheet(sheet, ofdLayout(), &progress);
    QCOMPARE(result.outcome, TaskResult::Error);
    QCOMPARE(result.errors, QStringList{XlsxImport::messageOutOfMemory()});
    QVERIFY(result.records.isEmpty());
}

void TestXlsxImport::progressAndStop()
{
    QByteArray sheet;
    for (int row = 2; row <= 351; ++row)
        sheet += TestXlsx::textRow(row, {"n" + QString::number(row)});
    RecordingProgress progress;
    Result result = importSheet(sheet, ofdLayout(), &progress);
    QCOMPARE(result.records.size(), 350);
    QCOMPARE(progress.steps, (QList<qint64>{100, 200, 300}));

    RecordingProgress stopping;
    stopping.stopAfter = 2;
    result = importSheet(sheet, ofdLayout(), &stopping);
    QCOMPARE(result.outcome, TaskResult::Cancelled);
    QCOMPARE(result.records, QList<QByteArray>());
    QCOMPARE(result.errors, QStringList());

    // A workbook that is not there, or no workbook.
    QCOMPARE(XlsxImport::run(dir.filePath("none.xlsx"), ofdLayout()).errors,
             QStringList{XlsxImport::messageCannotLoad()});
    QVERIFY(TestZip::write(path, QByteArray("no zip")));
    QCOMPARE(XlsxImport::run(path, ofdLayout()).errors, QStringList{XlsxImport::messageCannotLoad()});
}

void TestXlsxImport::workbookOfOpenpyxl()
{
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing + " (scripts/install-deps.sh installs python3-openpyxl)"));
    // Strings, numbers, dates, booleans, a second sheet; and a formula, which
    // openpyxl writes without its result.
    const QByteArray script = QByteArrayLiteral(
        "import sys, datetime, openpyxl\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.append(['名称', '金额（元）', '代码', '份数', '标志'])\n"
        "ws.append(['基金甲', 1234.5, 'A01', 12, True])\n"
        "ws.append(['乙', '99.999', 7, '7', False])\n"
        "ws.append([datetime.date(2024, 1, 31), 0.5, None, None, None])\n"
        "wb.create_sheet('second').append(['ignored'])\n"
        "wb.save(sys.argv[1])\n"
        "wb2 = openpyxl.Workbook()\n"
        "ws2 = wb2.active\n"
        "ws2.append(['名称', '金额（元）', '代码', '份数', '标志'])\n"
        "ws2.append(['x', '=1+1'])\n"
        "wb2.save(sys.argv[2])\n");
    const QString formulas = dir.filePath(QStringLiteral("formulas.xlsx"));
    const ExternalTool::Result written = ExternalTool::python(script, {path, formulas});
    QVERIFY2(written.ok(), written.err.constData());

    QList<TestLayouts::Field> fields = kFields;
    fields[0].length = 12;
    fields[4].length = 5;
    const Result result = XlsxImport::run(path, ofdLayout(fields));
    QCOMPARE(result.errors, QStringList());
    auto rec = [](const QString &name, const QByteArray &rest) {
        QByteArray r = gb(name);
        return r + QByteArray(12 - r.size(), ' ') + rest;
    };
    QCOMPARE(result.records, (QList<QByteArray>{rec("基金甲", "00123450A0100012TRUE "),
                                                rec("乙", "000100007  00007FALSE"),
                                                rec("2024-01-31", "00000050        " "     ")}));

    const Result formula = XlsxImport::run(formulas, ofdLayout(fields));
    QCOMPARE(formula.errors, QStringList{"Excel第[2]行,字段[金额（元）]是公式,但是文件中没有保存它的计算结果,"
                                         "请在Excel中打开并保存后再导入..."});
}

void TestXlsxImport::workbookOfLibxlsxwriter_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings (constant memory)") << true;
}

void TestXlsxImport::workbookOfLibxlsxwriter()
{
    // Strings, formulas with their results, dates, booleans.
    QFETCH(bool, constantMemory);
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    QVERIFY(workbook);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < kTitles.size(); ++c)
        QCOMPARE(worksheet_write_string(sheet, 0, lxw_col_t(c), kTitles.at(c).toUtf8().constData(), nullptr),
                 LXW_NO_ERROR);
    QCOMPARE(worksheet_write_string(sheet, 1, 0, "基金代码", nullptr), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_formula_num(sheet, 1, 1, "=6*2", nullptr, 12), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_formula_str(sheet, 1, 2, "=\"A\"&\"B\"", nullptr, "AB"), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_number(sheet, 1, 3, 42, nullptr), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_boolean(sheet, 1, 4, 0, nullptr), LXW_NO_ERROR);
    lxw_datetime day = {2024, 2, 29, 0, 0, 0};
    QCOMPARE(worksheet_write_datetime(sheet, 2, 0, &day, date), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_number(sheet, 2, 1, 0.125, nullptr), LXW_NO_ERROR);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    QList<TestLayouts::Field> fields = kFields;
    fields[4].length = 5;
    const Result result = XlsxImport::run(path, ofdLayout(fields));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records, (QList<QByteArray>{gb("基金代码") + "  00001200AB 00042FALSE",
                                                "2024-02-29" + QByteArray("00000013") + "        " + "     "}));
}

void TestXlsxImport::exportedRecordsComeBack()
{
    // Records of every kind of value, exported to xlsx by the program's own export
    // (numbers of up to 15 significant digits as number cells with thousands
    // formats, every other value as text, empty values as no cell), import to the
    // same bytes.
    const QList<TestLayouts::Field> fields{{"C", 12, 0, "NAME", "名称"},  {"A", 6, 0, "CODE", "代码"},
                                           {"N", 16, 2, "AMOUNT", "金额"}, {"N", 17, 0, "LONG", "长数字"},
                                           {"N", 9, 4, "NAV", "净值"},     {"TEXT", 8, 0, "MEMO", "备注"}};
    OFDFileDefinition definition = TestLayouts::ofd(fields);
    QList<QByteArray> records;
    for (int i = 0; i < 500; ++i) {
        QByteArray r = gb(i % 3 == 0 ? QStringLiteral("基金%1号").arg(i) : QStringLiteral(" lead%1").arg(i));
        r += QByteArray(12 - r.size(), ' ');
        r += QByteArray::number(i * 7 % 1000000).rightJustified(6, '0');
        r += i % 5 == 0 ? QByteArray(16, ' ') : QByteArray::number(qint64(i) * 123456789 % 99999999999999LL).rightJustified(16, '0');
        r += QByteArray::number(99999999999999999LL - i).rightJustified(17, '0');
        r += i % 2 ? QByteArray("-0012345") + char('0' + i % 10) : QByteArray::number(10000 + i).rightJustified(9, '0');
        r += i % 4 ? QByteArray("memo") + QByteArray::number(i % 10) + "   " : QByteArray(8, ' ');
        records << r;
    }

    ExportTable table = ExportColumns::forOfd(definition);
    table.values = [&](int i) {
        return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &definition, 0, i);
    };
    XlsxWorkbookWriter writer;
    QVERIFY2(writer.begin(path, table), qPrintable(writer.errorText()));
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(records.size(), 0, 100)), XlsxExport::Outcome::Filled);
    QVERIFY2(writer.save(), qPrintable(writer.errorText()));

    const Result result = XlsxImport::run(path, XlsxImport::layoutOf(definition, gb18030(), 0));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(result.records.at(i), records.at(i));
}

void TestXlsxImport::unchangedWorkbookKeepsEveryByte_data()
{
    QTest::addColumn<QString>("encoding"); // of a FIXED layout; empty: an OFD layout (GB18030)
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("replaced"); // values the export names for bytes that are no text

    // Characters cut at a field's end, trailing full-width blanks and no-break
    // spaces, an "N" value of "-0" and one led by blanks: none decodes to a value
    // whose encoding gives the bytes back.
    const QList<QByteArray> gb18030Records{
        shownRecord("d6d0d6d081", kMinusZero12, kMinusZero8, "d6d0a1a12020"),  // lead byte; 　
        shownRecord("41d6d08130", kBlankLed12, kAmount8, "616263a1a120"),      // 2 of 4 bytes
        shownRecord("d6d0813081", kMinusZero12, kZero8, "d6d0d6d0d6d0"),        // 3 of 4 bytes
        shownRecord("4142434445", "303030303030303030313030", kAmount8, "202020202020")};
    QTest::newRow("GB18030") << "GB18030" << 0 << gb18030Records << 3;
    QTest::newRow("OFD") << QString() << 0 << gb18030Records << 3;
    QTest::newRow("GB18030 compressed") << "GB18030" << 6 << gb18030Records << 3;
    QTest::newRow("GBK") << "GBK" << 0
                         << QList<QByteArray>{shownRecord("d6d0d6d0d6", kMinusZero12, kMinusZero8, "d6d0a1a12020"),
                                              shownRecord("41d6d0d6d0", kBlankLed12, kAmount8, "20a1a1202020")}
                         << 1;
    QTest::newRow("Big5") << "Big5" << 0
                          << QList<QByteArray>{shownRecord("a440a440a4", kMinusZero12, kMinusZero8, "a440a1402020"),
                                               shownRecord("41a440a440", kBlankLed12, kAmount8, "41a1402020a1")}
                          << 2;
    QTest::newRow("UTF-8") << "UTF-8" << 0
                           << QList<QByteArray>{shownRecord("e4b8ade4b8", kMinusZero12, kMinusZero8, "e4b8ade38080"),
                                                shownRecord("41424344e4", kBlankLed12, kAmount8, "41e38080c2a0"),
                                                shownRecord("4142e4b8ad", kMinusZero12, kZero8, "202020202020")}
                           << 2;
    QTest::newRow("Latin-1") << "ISO-8859-1" << 0
                             << QList<QByteArray>{shownRecord("4162a02020", kMinusZero12, kMinusZero8, "636166e9a0a0"),
                                                  shownRecord("a0a0a0a0a0", kBlankLed12, kAmount8, "41a020202020")}
                             << 0;
}

void TestXlsxImport::unchangedWorkbookKeepsEveryByte()
{
    // Records exported by the program's own export and imported back unchanged are
    // the records read: saved, the same file.
    QFETCH(QString, encoding);
    QFETCH(int, compressLevel);
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, replaced);
    QList<QByteArray> stored;
    for (const QByteArray &r : qAsConst(records))
        stored << (compressLevel ? StoredRecord::compress(r, compressLevel) : r);

    OFDFileDefinition ofd = TestLayouts::ofd(kShownFields);
    FIXEDFileDefinition fixed = TestLayouts::fixed(kShownFields, 0, encoding.isEmpty() ? "GB18030" : encoding);
    ExportTable table = encoding.isEmpty() ? ExportColumns::forOfd(ofd) : ExportColumns::forFixed(fixed);
    table.values = [&](int i) {
        return encoding.isEmpty()
                   ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofd, compressLevel, i)
                   : Utils::getFormatRowValuesFromfixedFileContentQStringList(&stored, &fixed, compressLevel, i);
    };
    XlsxWorkbookWriter writer;
    QVERIFY2(writer.begin(path, table), qPrintable(writer.errorText()));
    XlsxExport::ReplacementCells named;
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(stored.size(), 0, 100), nullptr, &named),
             XlsxExport::Outcome::Filled);
    QVERIFY2(writer.save(), qPrintable(writer.errorText()));
    // A cut character is one of the values named by the export's notice.
    QCOMPARE(named.count, replaced);

    const Layout layout = encoding.isEmpty() ? XlsxImport::layoutOf(ofd, gb18030(), compressLevel, stored)
                                             : XlsxImport::layoutOf(fixed, compressLevel, stored);
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records.size(), stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(StoredRecord::plain(result.records.at(i), compressLevel).toHex(' '), records.at(i).toHex(' '));
        QCOMPARE(result.records.at(i), stored.at(i));
    }
}

void TestXlsxImport::changedValuesAreEncodedTheOthersKeepTheirBytes()
{
    const QList<QByteArray> records{shownRecord("d6d0d6d081", kMinusZero12, kMinusZero8, "d6d0a1a12020"),
                                    shownRecord("41d6d08130", kBlankLed12, kAmount8, "616263a1a120")};
    QList<QByteArray> stored = records;
    OFDFileDefinition ofd = TestLayouts::ofd(kShownFields);
    const QString cut = QStringLiteral("A中\uFFFD"); // what record 1's name shows
    // The workbook as a user edited it: `edit` changes the values of a record, and
    // a third row is added.
    auto exportEdited = [&](const std::function<void(int, QStringList &)> &edit) {
        ExportTable table = ExportColumns::forOfd(ofd);
        table.values = [&](int i) {
            QStringList values = i < stored.size()
                                     ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofd, 0, i)
                                     : QStringList{"新", "5", "1.5", "x"};
            edit(i, values);
            return values;
        };
        XlsxWorkbookWriter writer;
        QVERIFY2(writer.begin(path, table), qPrintable(writer.errorText()));
        QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(stored.size() + 1, 0, 100)),
                 XlsxExport::Outcome::Filled);
        QVERIFY2(writer.save(), qPrintable(writer.errorText()));
    };

    // Record 0's amount changed: it is encoded; its other values keep their bytes.
    exportEdited([](int i, QStringList &values) {
        if (i == 0)
            values[2] = QStringLiteral("123.45");
    });
    Result result = XlsxImport::run(path, XlsxImport::layoutOf(ofd, gb18030(), 0, stored));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records,
             (QList<QByteArray>{shownRecord("d6d0d6d081", kMinusZero12, kAmount8, "d6d0a1a12020"), records.at(1),
                                gb("新") + "   000000000005" + "00000150" + "x     "}));

    // A value with a character that is no text, moved to another record, cannot
    // be stored: the row and the field are named, and nothing is imported.
    exportEdited([&](int i, QStringList &values) {
        if (i == 0)
            values[0] = cut;
    });
    result = XlsxImport::run(path, XlsxImport::layoutOf(ofd, gb18030(), 0, stored));
    QCOMPARE(result.errors, QStringList{"Excel第[2]行,字段[名称]含有\"\uFFFD\"(第3个字符),它代表文件编码无法识别的字节,"
                                        "保存会改变这些字节,请修正"});
    QVERIFY(result.records.isEmpty());
}

Layout TestXlsxImport::movedLayout(const QList<QByteArray> &stored, bool fixed, int compressLevel) const
{
    if (!fixed)
        return XlsxImport::layoutOf(TestLayouts::ofd(kMovedFields), gb18030(), compressLevel, stored);
    FIXEDFileDefinition definition = TestLayouts::fixed(kMovedFields);
    definition.setRowLengthHash({{20, 3}, {24, 4}});
    return XlsxImport::layoutOf(definition, compressLevel, stored);
}

void TestXlsxImport::exportEdited(const QList<QByteArray> &stored, bool fixed, int compressLevel,
                                  const QList<int> &order, const QStringList &edits)
{
    OFDFileDefinition ofd = TestLayouts::ofd(kMovedFields);
    FIXEDFileDefinition fixedLayout = TestLayouts::fixed(kMovedFields);
    fixedLayout.setRowLengthHash({{20, 3}, {24, 4}});
    QList<QByteArray> records = stored;
    ExportTable table = fixed ? ExportColumns::forFixed(fixedLayout) : ExportColumns::forOfd(ofd);
    table.values = [&](int row) {
        const int i = order.at(row);
        QStringList values =
            i < 0 ? QStringList{"S00009", "新", "7", ""}
            : fixed ? Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &fixedLayout, compressLevel, i)
                    : Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &ofd, compressLevel, i);
        for (const QString &edit : edits) {
            const QStringList parts = edit.split(QLatin1Char(','));
            if (parts.at(0).toInt() == row || parts.at(0).toInt() == -1)
                values[parts.at(1).toInt()] = parts.at(2);
        }
        return values;
    };
    XlsxWorkbookWriter writer;
    QVERIFY2(writer.begin(path, table), qPrintable(writer.errorText()));
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(order.size(), 0, 100)), XlsxExport::Outcome::Filled);
    QVERIFY2(writer.save(), qPrintable(writer.errorText()));
}

namespace {
// What the import's question says of records deleted and of bytes that go.
const QString kAsk = QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
const QString kDeleted = QStringLiteral("不在Excel中,导入后将被删除");
const QString kUnsure = QStringLiteral("在Excel中无法分辨,只有%1行可能是它们,导入后将只保留%1条");

// A record of the moved layout: code, name (GB18030 hex, 10 bytes), amount, memo.
QByteArray codeNameRecord(const QByteArray &code, const char *nameHex, int amount, const QByteArray &memo = "    ")
{
    return code + QByteArray::fromHex(nameHex) + QByteArray::number(amount).rightJustified(4, '0') + memo;
}
const char kNameBlank[] = "d6d0cec4a1a120202020"; // 中文 and a full-width blank
const char kNamePlain[] = "d6d0cec4202020202020"; // 中文
} // namespace

void TestXlsxImport::movedRowsKeepTheirRecordsBytes_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("compressLevel");
    QTest::addColumn<QList<QByteArray>>("file"); // the open file's records; empty: the six moved records
    QTest::addColumn<QList<int>>("order");       // workbook rows: record numbers, -1 a new row
    QTest::addColumn<QStringList>("edits");      // "row,column,value"; row -1: every row
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("question");

    const QString ask = kAsk;
    const QList<QByteArray> six;
    const QList<int> all{0, 1, 2, 3, 4, 5};
    const QList<int> byAmount{1, 0, 3, 2, 4, 5};
    QTest::newRow("sorted by amount") << false << 0 << six << byAmount << QStringList() << movedRecords(byAmount, false)
                                      << QStringList() << QString();
    const QList<int> descending{4, 5, 2, 3, 0, 1};
    QTest::newRow("sorted descending, FIXED, compressed")
        << true << 6 << six << descending << QStringList() << movedRecords(descending, true) << QStringList() << QString();
    // Nothing tells the two S00005 rows apart, and both are given back: they take
    // their records in file order.
    QTest::newRow("rows that look alike swapped")
        << false << 6 << six << QList<int>{0, 1, 2, 3, 5, 4} << QStringList() << movedRecords(all, false) << QStringList()
        << QString();
    QList<QByteArray> inserted = movedRecords(all, false);
    inserted.insert(1, "S00009" + gb("新") + "        0007    ");
    QTest::newRow("a row inserted") << false << 0 << six << QList<int>{0, -1, 1, 2, 3, 4, 5} << QStringList() << inserted
                                    << QStringList() << QStringLiteral("当前文件有6条记录,导入后将有7条记录") + ask;
    // The deleted record goes with its bytes: it is named.
    QTest::newRow("the first row deleted, FIXED")
        << true << 0 << six << QList<int>{1, 2, 3, 4, 5} << QStringList() << movedRecords({1, 2, 3, 4, 5}, true)
        << QStringList() << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第1行") + kDeleted + ask;
    // An edited row that was moved shows the code of its record, which no other
    // record shows: it keeps the record's cut character.
    QList<QByteArray> movedEdited = movedRecords(byAmount, false);
    movedEdited[2].replace(16, 4, "0009");
    QTest::newRow("sorted, a moved row edited")
        << false << 0 << six << byAmount << QStringList{"2,2,9"} << movedEdited << QStringList() << QString();
    // After an inserted row, likewise.
    QList<QByteArray> insertedEdited = movedRecords({0, 1, 2, 3, 4, 5}, true);
    insertedEdited.insert(1, "S00009" + gb("新") + "        0007");
    insertedEdited[3].replace(16, 4, "0008");
    QTest::newRow("edited after an inserted row, FIXED, compressed")
        << true << 6 << six << QList<int>{0, -1, 1, 2, 3, 4, 5} << QStringList{"3,2,8"} << insertedEdited
        << QStringList() << QStringLiteral("当前文件有6条记录,导入后将有7条记录") + ask;
    // A row that gives back a record shown alike with another takes the first of
    // them in file order; the deleted record is named.
    QTest::newRow("a row moved into a deleted row's place")
        << false << 0 << six << QList<int>{5, 1, 2, 3, 4} << QStringList() << movedRecords({4, 1, 2, 3, 5}, false)
        << QStringList() << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第1行") + kDeleted + ask;
    QTest::newRow("rows deleted before the last row, FIXED")
        << true << 0 << six << QList<int>{0, 1, 3} << QStringList() << movedRecords({0, 1, 3}, true) << QStringList()
        << QStringLiteral("当前文件有6条记录,导入后将有3条记录;\r\n当前文件第3行、第5行、第6行") + kDeleted + ask;
    // A record copied over a deleted record whose name it shows: fewer changes read
    // it as that record edited (code, amount and memo changed, the name kept with
    // its bytes) than as a new row, and nothing is deleted.
    QList<QByteArray> copiedOverFirst = movedRecords({1, 1, 2, 3, 4, 5}, false);
    copiedOverFirst[0] = "S00002" + QByteArray::fromHex(kNameBlank) + "0001memo";
    QTest::newRow("a record copied over the deleted first row")
        << false << 0 << six << QList<int>{1, 1, 2, 3, 4, 5} << QStringList() << copiedOverFirst << QStringList()
        << QString();
    // The same with the cut character of the deleted record's name, which is kept.
    QList<QByteArray> copiedOverCut = movedRecords({0, 1, 3, 3, 4, 5}, true);
    copiedOverCut[2] = "S00004" + movedRecord(2, true).mid(6, 10) + "0003";
    QTest::newRow("a record copied over a deleted row with a cut character, FIXED, compressed")
        << true << 6 << six << QList<int>{0, 1, 3, 3, 4, 5} << QStringList() << copiedOverCut << QStringList()
        << QString();
    // The copy of S00002 after rows moved is S00005 with its full-width blank (of the
    // two S00005 records, the one whose row stands after it in the file's order),
    // edited; S00003 goes.
    QList<QByteArray> copiedAfterMoves = movedRecords({0, 1, 3, 1, 5}, true);
    copiedAfterMoves[3] = "S00002" + QByteArray::fromHex(kNameBlank) + "0001memo";
    QTest::newRow("a record copied after rows moved, FIXED")
        << true << 0 << six << QList<int>{0, 1, 3, 1, 5} << QStringList() << copiedAfterMoves << QStringList()
        << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第3行") + kDeleted + ask;
    // Two rows swapped and both edited: each shows the code of its own record, which
    // no other record shows, and keeps that record's bytes.
    QList<QByteArray> swappedEdited = movedRecords({1, 0, 2, 3, 4, 5}, false);
    swappedEdited[0].replace(16, 4, "0009");
    swappedEdited[1].replace(16, 4, "0008");
    QTest::newRow("two rows swapped and both edited")
        << false << 0 << six << QList<int>{1, 0, 2, 3, 4, 5} << QStringList{"0,2,9", "1,2,8"} << swappedEdited
        << QStringList() << QString();
    // The same with three records (S00001 中文 and its blank, S00002, S00003).
    const QList<QByteArray> three{movedRecord(0, false), movedRecord(1, false), movedRecord(2, false)};
    QTest::newRow("three records, the first two swapped and edited")
        << false << 0 << three << QList<int>{1, 0, 2} << QStringList{"0,2,9", "1,2,8"} << swappedEdited.mid(0, 3)
        << QStringList() << QString();
    // Edited in place, the two S00005 shown alike among them: their rows cost as
    // much either way, and in the file's order each keeps its own record's bytes.
    QList<QByteArray> threeEdited = movedRecords(all, false);
    threeEdited[0].replace(16, 4, "0007");
    threeEdited[5].replace(16, 4, "0006");
    threeEdited[4].replace(16, 4, "0008");
    QTest::newRow("rows edited in place, among them records shown alike")
        << false << 6 << six << all << QStringList{"0,2,7", "4,2,8", "5,2,6"} << threeEdited << QStringList()
        << QString();
    // Two rows edited in place whose records hold other bytes in a name: each keeps
    // its own, the cut character too.
    QList<QByteArray> twoEdited = movedRecords(all, false);
    twoEdited[0].replace(16, 4, "0007");
    twoEdited[2].replace(16, 4, "0009");
    QTest::newRow("two rows edited in place, names of other bytes")
        << false << 6 << six << all << QStringList{"0,2,7", "2,2,9"} << twoEdited << QStringList() << QString();
    QList<QByteArray> oneEdited = movedRecords(all, false);
    oneEdited[0].replace(16, 4, "0007");
    QTest::newRow("a row edited in place keeps the bytes it shows")
        << false << 6 << six << all << QStringList{"0,2,7"} << oneEdited << QStringList() << QString();

    // A new row typed where a deleted record stood, every value it shows other than
    // the record's: as few changes as that record edited in all of them, which would
    // keep the memo of full-width blanks that shows as empty. Nothing tells the two
    // apart: the memo is written as shown, and its blanks are named.
    const QList<QByteArray> blankMemo{movedRecord(1, false), codeNameRecord("S00006", kNamePlain, 6, "\xa1\xa1\xa1\xa1"),
                                      movedRecord(2, false)};
    QTest::newRow("a new row where a record of full-width blanks stood")
        << false << 0 << blankMemo << QList<int>{0, -1, 2} << QStringList()
        << QList<QByteArray>{blankMemo.at(0), "S00009" + gb("新") + "        0007    ", blankMemo.at(2)} << QStringList()
        << QStringLiteral("当前文件第2行[备注]末尾的全角空格将不保留") + ask;
    // Records shown alike whose bytes differ, one of them edited: the rows cost as
    // much either way; in the file's order the edited row is the first of them and
    // keeps its blank.
    const QList<QByteArray> alike{codeNameRecord("D00001", kNameBlank, 2), movedRecord(1, false),
                                  codeNameRecord("D00001", kNamePlain, 2)};
    const QByteArray editedAlike = "D00001" + QByteArray::fromHex(kNameBlank) + "0002memo";
    QTest::newRow("records shown alike, one edited, sorted by code descending")
        << false << 0 << alike << QList<int>{1, 0, 2} << QStringList{"1,3,memo"}
        << QList<QByteArray>{alike.at(1), editedAlike, alike.at(2)} << QStringList() << QString();
    QTest::newRow("records shown alike, one edited, an unrelated row deleted")
        << false << 0 << alike << QList<int>{0, 2} << QStringList{"0,3,memo"}
        << QList<QByteArray>{editedAlike, alike.at(2)} << QStringList()
        << QStringLiteral("当前文件有3条记录,导入后将有2条记录;\r\n当前文件第2行") + kDeleted + ask;
    // A blank record left out by the spreadsheet program while a row was inserted:
    // the count is the same, the blank record is named.
    const QList<QByteArray> withBlank{movedRecord(0, false), movedRecord(1, false), movedRecord(2, false),
                                      movedRecord(3, false), QByteArray(24, ' ')};
    QList<QByteArray> blankGone = withBlank.mid(0, 4);
    blankGone.insert(1, "S00009" + gb("新") + "        0007    ");
    QTest::newRow("a blank record dropped while a row is inserted")
        << false << 0 << withBlank << QList<int>{0, -1, 1, 2, 3} << QStringList() << blankGone << QStringList()
        << QStringLiteral("当前文件第5行(空白记录)") + kDeleted + ask;

    // Past every size where the matching once changed its way: 514 records, every
    // second with a full-width blank, sorted by amount descending and every row
    // edited; 5,000 records edited in every row, the first two exchanged. Each row
    // shows the code of its record and keeps its bytes.
    QList<QByteArray> many;
    QList<int> reversed;
    QList<QByteArray> manyEdited;
    for (int i = 0; i < 514; ++i) {
        const QByteArray code = "S" + QByteArray::number(i).rightJustified(5, '0');
        many << codeNameRecord(code, i % 2 ? kNamePlain : kNameBlank, i + 1);
        reversed.prepend(i);
    }
    for (int i : qAsConst(reversed))
        manyEdited << codeNameRecord("S" + QByteArray::number(i).rightJustified(5, '0'), i % 2 ? kNamePlain : kNameBlank,
                                     9999);
    QTest::newRow("514 records sorted descending, every row edited")
        << false << 0 << many << reversed << QStringList{"-1,2,9999"} << manyEdited << QStringList() << QString();
    QList<QByteArray> thousands;
    QList<int> exchanged;
    QList<QByteArray> thousandsEdited;
    for (int i = 0; i < 5000; ++i) {
        thousands << codeNameRecord("S" + QByteArray::number(i).rightJustified(5, '0'), i % 2 ? kNamePlain : kNameBlank,
                                    i % 9000 + 1);
        exchanged << (i < 2 ? 1 - i : i);
    }
    for (int i : qAsConst(exchanged))
        thousandsEdited << codeNameRecord("S" + QByteArray::number(i).rightJustified(5, '0'),
                                          i % 2 ? kNamePlain : kNameBlank, 9999);
    QTest::newRow("5,000 records, every row edited, the first two exchanged, compressed")
        << false << 6 << thousands << exchanged << QStringList{"-1,2,9999"} << thousandsEdited << QStringList()
        << QString();
    // Two codes exchanged in place: each row shows three of its own record's four
    // values and two of the other's, and keeps its own record's bytes (a code proves
    // nothing on its own, but the other values do).
    const QList<QByteArray> okMemos{codeNameRecord("K00001", kNameBlank, 1, "ok  "),
                                    "K00002" + gb("x").leftJustified(10, ' ') + "0002ok\xa1\xa1",
                                    "K00003" + gb("y").leftJustified(10, ' ') + "0003zz  "};
    QTest::newRow("two codes exchanged in place")
        << false << 0 << okMemos << QList<int>{0, 1, 2} << QStringList{"0,0,K00002", "1,0,K00001"}
        << QList<QByteArray>{"K00002" + okMemos.at(0).mid(6), "K00001" + okMemos.at(1).mid(6), okMemos.at(2)}
        << QStringList() << QString();
    // Records 2 and 4 shown alike with other cut characters, every row at its place,
    // only row 4 edited: nothing changes but its amount, nothing is asked.
    const QList<QByteArray> cutAlike{codeNameRecord("S00002", kNameBlank, 1),
                                     "S00001" + QByteArray::fromHex("d6d0cec4d7d6b2e26181") + "0001 ok ",
                                     "S00002" + QByteArray::fromHex("d6d0cec4d7d6b2e26182") + "0001    ",
                                     "S00001" + QByteArray::fromHex("d6d0cec4d7d6b2e26182") + "0001 ok "};
    QList<QByteArray> cutAlikeEdited = cutAlike;
    cutAlikeEdited[3].replace(16, 4, "0009");
    QTest::newRow("records shown alike at their places, one edited")
        << false << 0 << cutAlike << QList<int>{0, 1, 2, 3} << QStringList{"3,2,9"} << cutAlikeEdited << QStringList()
        << QString();
    // Half of a record's values edited in place (name and amount; code and memo
    // kept): that record edited, which keeps the cut character of its memo.
    const QList<QByteArray> tie{"K00001" + gb("中文").leftJustified(10, ' ') + "0001abc\x81",
                                "K00002" + gb("x").leftJustified(10, ' ') + "0002zz  "};
    QTest::newRow("a row keeping as much as it changes keeps a cut character")
        << false << 0 << tie << QList<int>{0, 1} << QStringList{"0,1,新", "0,2,9"}
        << QList<QByteArray>{"K00001" + gb("新").leftJustified(10, ' ') + "0009abc\x81", tie.at(1)} << QStringList()
        << QString();
    // FIXED records of three or four fields. A record whose last field is blank,
    // edited in another, keeps its length (the record built from the row's values
    // would be the shorter shape).
    const QList<QByteArray> blankMemo24{codeNameRecord("S00001", kNamePlain, 2), movedRecord(1, true),
                                        movedRecord(2, true)};
    QList<QByteArray> blankMemoEdited = blankMemo24;
    blankMemoEdited[0].replace(16, 4, "0009");
    QTest::newRow("an edited record keeps its blank last field, FIXED")
        << true << 0 << blankMemo24 << QList<int>{0, 1, 2} << QStringList{"0,2,9"} << blankMemoEdited << QStringList()
        << QString();
    // Two blank records of three and four fields shown alike; the one row that shows
    // them stands elsewhere: which of them stays is in doubt, and the question says
    // that the record of four fields would lose its last (the row is written in the
    // shorter shape).
    const QList<QByteArray> blanks{movedRecord(0, true), QByteArray(20, ' '), QByteArray(24, ' '),
                                   movedRecord(2, true)};
    QTest::newRow("blank records of two lengths, one row for them, FIXED")
        << true << 0 << blanks << QList<int>{3, 1, 0} << QStringList()
        << QList<QByteArray>{blanks.at(3), QByteArray(20, ' '), blanks.at(0)} << QStringList()
        << QStringLiteral("当前文件有4条记录,导入后将有3条记录;\r\n当前文件第2行、第3行") + kUnsure.arg(1)
               + QStringLiteral(",第3行[备注]这个末尾的空白字段将不保留") + ask;
    // Both rows given back whole, out of their places: each keeps its length.
    QTest::newRow("blank records of two lengths, rows for both out of place, FIXED")
        << true << 0 << blanks << QList<int>{3, 1, 2, 0} << QStringList()
        << QList<QByteArray>{blanks.at(3), blanks.at(1), blanks.at(2), blanks.at(0)} << QStringList() << QString();
    // Two rows that cost as much as either record (the memo of both typed over): in
    // the file's order each keeps its own record's cut character.
    const QList<QByteArray> cutDoubt{"A00001" + QByteArray::fromHex("d6d0cec4d7d6b2e26181") + "0001m   ",
                                     "A00001" + QByteArray::fromHex("d6d0cec4d7d6b2e26182") + "0001n   "};
    QTest::newRow("cut characters of records shown alike, both memos typed over")
        << false << 0 << cutDoubt << QList<int>{0, 1} << QStringList{"-1,3,x"}
        << QList<QByteArray>{cutDoubt.at(0).left(20) + "x   ", cutDoubt.at(1).left(20) + "x   "} << QStringList()
        << QString();
    // One row for both: nothing tells which it is. The cut characters, which differ,
    // are written as blanks in their place, as the question says.
    const QByteArray cutBlanked = "A00001" + QByteArray::fromHex("d6d0cec4d7d6b2e26120") + "0001x   ";
    QTest::newRow("a cut character in doubt is written as a blank")
        << false << 0 << cutDoubt << QList<int>{0} << QStringList{"-1,3,x"} << QList<QByteArray>{cutBlanked}
        << QStringList()
        << QStringLiteral("当前文件有2条记录,导入后将有1条记录;\r\n当前文件第1行、第2行") + kUnsure.arg(1)
               + QStringLiteral(",第1行[名称]末尾被截断的字符、第2行[名称]末尾被截断的字符将不保留") + ask;
    // 5,000 records, 4,500 of them deleted: each is named, the list shortened.
    QTest::newRow("4,500 of 5,000 records deleted")
        << false << 0 << thousands << exchanged.mid(2, 500) << QStringList() << thousands.mid(2, 500) << QStringList()
        << QStringLiteral("当前文件有5000条记录,导入后将有500条记录;\r\n当前文件第1行、第2行、第503行、第504行、第505行等共4500条记录")
               + kDeleted + ask;
    // 5,000 records alike but for their codes, every code typed over: which record
    // each row is would take comparing each with all of them, past the match's
    // bound: the rows are named, and keep none of the bytes the table does not show.
    QList<QByteArray> alikeButCodes;
    QList<QByteArray> codesTyped;
    for (int i = 0; i < 5000; ++i) {
        alikeButCodes << codeNameRecord("S" + QByteArray::number(i).rightJustified(5, '0'), kNameBlank, 7);
        codesTyped << codeNameRecord("X     ", kNamePlain, 7);
    }
    QList<int> inOrder;
    for (int i = 0; i < 5000; ++i)
        inOrder << i;
    QTest::newRow("5,000 records alike but for their codes, every code typed over")
        << false << 0 << alikeButCodes << inOrder << QStringList{"-1,0,X"} << codesTyped << QStringList()
        << QStringLiteral("Excel第2行、第3行、第4行、第5行、第6行等共5000行与当前文件中太多记录相似,无法确定各是哪一条记录,"
                          "其中表格显示不出的字节将不保留;\r\n当前文件第1行[名称]末尾的全角空格、第2行[名称]末尾的全角空格、"
                          "第3行[名称]末尾的全角空格、第4行[名称]末尾的全角空格、第5行[名称]末尾的全角空格等共5000处将不保留")
               + ask;
}

void TestXlsxImport::movedRowsKeepTheirRecordsBytes()
{
    QFETCH(bool, fixed);
    QFETCH(int, compressLevel);
    QFETCH(QList<QByteArray>, file);
    QFETCH(QList<int>, order);
    QFETCH(QStringList, edits);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QStringList, errors);
    QFETCH(QString, question);
    QList<QByteArray> stored;
    if (file.isEmpty()) {
        for (int i = 0; i < 6; ++i)
            file << movedRecord(i, fixed);
    }
    for (const QByteArray &record : qAsConst(file))
        stored << StoredRecord::compress(record, compressLevel);
    exportEdited(stored, fixed, compressLevel, order, edits);

    const Layout layout = movedLayout(stored, fixed, compressLevel);
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, errors);
    QList<QByteArray> imported;
    for (const QByteArray &record : result.records)
        imported << StoredRecord::plain(record, compressLevel);
    QCOMPARE(imported, expected);
    if (errors.isEmpty()) {
        const QString asked = XlsxImport::confirmationText(result, layout);
        QVERIFY2(asked == question, qPrintable(asked));
    }
}

namespace {
// Code C(6), name C(10), amount N(8,2), memo C(4), date C(8), currency C(3), return
// code C(4).
const QList<TestLayouts::Field> kSevenFields{{"C", 6, 0, "CODE", "代码"},   {"C", 10, 0, "NAME", "名称"},
                                             {"N", 8, 2, "AMOUNT", "金额"}, {"C", 4, 0, "MEMO", "备注"},
                                             {"C", 8, 0, "DATE", "日期"},   {"C", 3, 0, "CURRENCY", "币种"},
                                             {"C", 4, 0, "RETURN", "返回码"}};

QByteArray sevenRecord(const QByteArray &code, const QByteArray &name, const QByteArray &amount, const QByteArray &memo,
                       const QByteArray &date, const QByteArray &currency, const QByteArray &returnCode)
{
    return code.leftJustified(6) + name.leftJustified(10) + amount.rightJustified(8, '0') + memo.leftJustified(4)
           + date.leftJustified(8) + currency.leftJustified(3) + returnCode.leftJustified(4);
}

// A workbook row: a value after "#" is a number cell, any other a text cell; an
// empty value leaves its cell out.
QByteArray sheetRow(int row, const QStringList &values)
{
    QByteArray out = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 0; c < values.size(); ++c) {
        const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(row);
        if (values.at(c).startsWith(QLatin1Char('#')))
            out += TestXlsx::number(ref, values.at(c).mid(1).toLatin1());
        else if (!values.at(c).isEmpty())
            out += TestXlsx::text(ref, values.at(c));
    }
    return out + "</row>";
}
} // namespace

void TestXlsxImport::rowsShowingLittleOfARecord_data()
{
    QTest::addColumn<QList<QByteArray>>("file");
    QTest::addColumn<QList<QStringList>>("rows"); // from row 2
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("question");

    // Records 1 and 3 shown alike, the name of the first ending in a full-width
    // blank; the user inserts a row that shares the memo, the date, the currency
    // and the return code with them. The rows that show records 1 and 3 whole take
    // them (in file order) before the new row competes for them: it is a new
    // record, and nothing else changes.
    const QByteArray k1 = sevenRecord("K00001", gb("中文　"), "100", "ok", "20240102", "156", "0000");
    const QByteArray k2 = sevenRecord("K00002", gb("x"), "200", "ab", "20240102", "156", "0000");
    const QByteArray k3 = sevenRecord("K00001", gb("中文"), "100", "ok", "20240102", "156", "0000");
    const QStringList r1{"K00001", "中文", "#1", "ok", "20240102", "156", "0000"};
    const QStringList r2{"K00002", "x", "#2", "ab", "20240102", "156", "0000"};
    const QStringList fresh{"K00009", "新", "#9", "ok", "20240102", "156", "0000"};
    const QByteArray freshRecord = sevenRecord("K00009", gb("新"), "900", "ok", "20240102", "156", "0000");
    const QString fourOfThree = QStringLiteral("当前文件有3条记录,导入后将有4条记录") + kAsk;
    QTest::newRow("a row inserted above records shown alike")
        << QList<QByteArray>{k1, k2, k3} << QList<QStringList>{fresh, r1, r2, r1}
        << QList<QByteArray>{freshRecord, k1, k2, k3} << QStringList() << fourOfThree;
    QTest::newRow("a row inserted between records shown alike")
        << QList<QByteArray>{k1, k2, k3} << QList<QStringList>{r1, r2, fresh, r1}
        << QList<QByteArray>{k1, k2, freshRecord, k3} << QStringList() << fourOfThree;
    QStringList ownMemo = fresh;
    ownMemo[3] = QStringLiteral("zz");
    QTest::newRow("a row of its own memo inserted above records shown alike")
        << QList<QByteArray>{k1, k2, k3} << QList<QStringList>{ownMemo, r1, r2, r1}
        << QList<QByteArray>{sevenRecord("K00009", gb("新"), "900", "zz", "20240102", "156", "0000"), k1, k2, k3}
        << QStringList() << fourOfThree;
    // Amounts typed as text (a program that writes every cell as text): the rows
    // still show their records whole, at their places and elsewhere.
    QStringList r1Text = r1;
    r1Text[2] = QStringLiteral("1.00");
    QStringList r2Text = r2;
    r2Text[2] = QStringLiteral("2");
    QTest::newRow("an amount typed as text at its place among records shown alike")
        << QList<QByteArray>{k1, k2, k3} << QList<QStringList>{r1Text, r2, r1} << QList<QByteArray>{k1, k2, k3}
        << QStringList() << QString();
    QTest::newRow("amounts typed as text, a row inserted above records shown alike")
        << QList<QByteArray>{k1, k2, k3} << QList<QStringList>{fresh, r1Text, r2Text, r1Text}
        << QList<QByteArray>{freshRecord, k1, k2, k3} << QStringList() << fourOfThree;

    // A row that keeps three values of a record and changes three others (the
    // return code empty in both): the record edited in place, fewer changes than a
    // new row; it keeps its full-width blank, and nothing is asked.
    const QByteArray k4 = sevenRecord("K00001", gb("中文　"), "100", "ok", "20240102", "156", "");
    const QByteArray k5 = sevenRecord("K00002", gb("x"), "200", "zz", "20240103", "840", "0000");
    const QStringList r5{"K00002", "x", "#2", "zz", "20240103", "840", "0000"};
    QTest::newRow("three values kept, three changed: the record edited")
        << QList<QByteArray>{k4, k5} << QList<QStringList>{{"K00001", "中文", "#9", "ok", "20240109", "978", ""}, r5}
        << QList<QByteArray>{sevenRecord("K00001", gb("中文　"), "900", "ok", "20240109", "978", ""), k5}
        << QStringList() << QString();
    // Four kept and three changed: the record, edited, keeps its blank; nothing is
    // asked.
    QTest::newRow("four values kept, three changed: the record")
        << QList<QByteArray>{k1, k5} << QList<QStringList>{{"K00001", "中文", "#9", "ok", "20240109", "978", "0000"}, r5}
        << QList<QByteArray>{sevenRecord("K00001", gb("中文　"), "900", "ok", "20240109", "978", "0000"), k5}
        << QStringList() << QString();

    // Amount, date and currency edited in place; code, name and memo kept, the
    // return code empty: the record edited, whatever share of its values changed.
    // It keeps the bytes of its memo, a full-width blank or a cut character the user
    // never touched, also when its row is moved; nothing is asked.
    const QStringList edited{"K00001", "中文", "#9", "ok", "20240109", "978", ""};
    const QByteArray okBlank = sevenRecord("K00001", gb("中文"), "100", gb("ok　"), "20240102", "156", "");
    const QByteArray okBlankEdited = sevenRecord("K00001", gb("中文"), "900", gb("ok　"), "20240109", "978", "");
    QTest::newRow("an edit in place of half the values keeps the memo's blank")
        << QList<QByteArray>{okBlank, k5} << QList<QStringList>{edited, r5} << QList<QByteArray>{okBlankEdited, k5}
        << QStringList() << QString();
    QStringList editedCut = edited;
    editedCut[3] = QStringLiteral("abc\uFFFD");
    QTest::newRow("an edit in place of half the values keeps a cut character")
        << QList<QByteArray>{sevenRecord("K00001", gb("中文"), "100", "abc\x81", "20240102", "156", ""), k5}
        << QList<QStringList>{editedCut, r5}
        << QList<QByteArray>{sevenRecord("K00001", gb("中文"), "900", "abc\x81", "20240109", "978", ""), k5}
        << QStringList() << QString();
    QTest::newRow("an edit of half the values, the row moved to the end")
        << QList<QByteArray>{okBlank, k5} << QList<QStringList>{r5, edited} << QList<QByteArray>{k5, okBlankEdited}
        << QStringList() << QString();

    // Records whose bytes differ in a blank the workbook does not show; the user
    // sets the amount of one to that of another and edits a third value: the rows
    // cost as much read in place as exchanged, and in the file's order each keeps
    // its own record's bytes, silently.
    const QStringList one{"K00001", "中文", "#1", "ok", "20240102", "156", "0000"};
    QStringList oneMemo = one;
    oneMemo[3] = QStringLiteral("zz");
    QTest::newRow("an amount set to that of a look-alike, its memo edited")
        << QList<QByteArray>{k1, sevenRecord("K00001", gb("中文　"), "200", "ok", "20240102", "156", "0000"), k3}
        << QList<QStringList>{one, one, oneMemo}
        << QList<QByteArray>{k1, sevenRecord("K00001", gb("中文　"), "100", "ok", "20240102", "156", "0000"),
                             sevenRecord("K00001", gb("中文"), "100", "zz", "20240102", "156", "0000")}
        << QStringList() << QString();
    const QStringList three{"S00003", "x", "#3", "ok", "20240102", "156", "0000"};
    QStringList threeName = three;
    threeName[1] = QStringLiteral("y");
    QTest::newRow("three records whose memos differ in a blank")
        << QList<QByteArray>{sevenRecord("S00003", "x", "300", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("S00003", "x", "400", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("S00003", "x", "300", "ok", "20240102", "156", "0000")}
        << QList<QStringList>{three, three, threeName}
        << QList<QByteArray>{sevenRecord("S00003", "x", "300", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("S00003", "x", "300", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("S00003", "y", "300", "ok", "20240102", "156", "0000")}
        << QStringList() << QString();
    QTest::newRow("a name edited beside an amount set to it")
        << QList<QByteArray>{sevenRecord("K00001", "x", "100", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("K00001", "x", "200", "ok", "20240102", "156", "0000")}
        << QList<QStringList>{{"K00001", "y", "#1", "ok", "20240102", "156", "0000"},
                              {"K00001", "x", "#1", "ok", "20240102", "156", "0000"}}
        << QList<QByteArray>{sevenRecord("K00001", "y", "100", gb("ok　"), "20240102", "156", "0000"),
                             sevenRecord("K00001", "x", "100", "ok", "20240102", "156", "0000")}
        << QStringList() << QString();
}

void TestXlsxImport::rowsShowingLittleOfARecord()
{
    QFETCH(QList<QByteArray>, file);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QStringList, errors);
    QFETCH(QString, question);
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, {"代码", "名称", "金额", "备注", "日期", "币种", "返回码"});
    for (int r = 0; r < rows.size(); ++r)
        book.sheetData += sheetRow(r + 2, rows.at(r));
    QVERIFY(TestXlsx::write(path, book));
    const Layout layout = XlsxImport::layoutOf(TestLayouts::ofd(kSevenFields), gb18030(), 0, file);
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, errors);
    QCOMPARE(result.records, expected);
    if (errors.isEmpty()) {
        const QString asked = XlsxImport::confirmationText(result, layout);
        QVERIFY2(asked == question, qPrintable(asked));
    }
}

// Records of sixteen fields, as OFD records have many: a row that keeps one value
// of a record no other row is and changes fifteen is that record edited (fewer
// changes than a new row), with nothing to ask, though the rows taken whole beside
// it differ from it in more values than there are mixes worth trying; also among
// thousands of them.
void TestXlsxImport::rowsOfManyFields_data()
{
    QTest::addColumn<int>("others"); // records beside them, each shown whole
    QTest::newRow("a file of four") << 0;
    QTest::newRow("beside 6,000 records shown whole") << 6000;
}

void TestXlsxImport::rowsOfManyFields()
{
    QFETCH(int, others);
    constexpr int kMany = 16;
    QList<TestLayouts::Field> fields;
    QStringList titles;
    for (int f = 0; f < kMany; ++f) {
        const QString title = QStringLiteral("字段%1").arg(f + 1);
        fields << TestLayouts::Field{"C", 4, 0, QStringLiteral("F%1").arg(f + 1), title};
        titles << title;
    }
    const auto values = [](const QString &prefix, const QString &last) {
        QStringList out;
        for (int f = 0; f + 1 < kMany; ++f)
            out << prefix + QString::number(f, 36).toUpper();
        return out << last;
    };
    const auto record = [&](const QString &prefix, const QByteArray &last) {
        QByteArray out;
        for (const QString &v : values(prefix, QString()).mid(0, kMany - 1))
            out += v.toLatin1();
        return out + last.leftJustified(4, ' ');
    };
    const QByteArray okBlank = gb("ok　");
    QList<QByteArray> file{record("AA0", "ok"), record("BB0", "ok"), record("CC0", "ok"), record("DD0", okBlank)};
    QStringList typed = values("BB0", QStringLiteral("ok"));
    typed[0] = QStringLiteral("N000");
    QList<QStringList> rows{values("AA0", QStringLiteral("ok")), values("BB0", QStringLiteral("ok")), typed,
                            values("CC0", QStringLiteral("ok"))};
    for (int i = 0; i < others; ++i) {
        const QString prefix = QStringLiteral("%1").arg(i, 3, 36, QLatin1Char('0')).toUpper();
        file << record(prefix, "ok");
        rows << values(prefix, QStringLiteral("ok"));
    }
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, titles);
    for (int r = 0; r < rows.size(); ++r)
        book.sheetData += sheetRow(r + 2, rows.at(r));
    QVERIFY(TestXlsx::write(path, book));
    const Layout layout = XlsxImport::layoutOf(TestLayouts::ofd(fields), gb18030(), 0, file);
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, QStringList());
    QByteArray edited;
    for (const QString &v : typed.mid(0, kMany - 1))
        edited += v.toLatin1();
    edited += okBlank.leftJustified(4, ' ');
    QList<QByteArray> expected{file.at(0), file.at(1), edited, file.at(2)};
    expected += file.mid(4);
    QCOMPARE(result.records, expected);
    const QString asked = XlsxImport::confirmationText(result, layout);
    QVERIFY2(asked.isEmpty(), qPrintable(asked));
}

void TestXlsxImport::blankRecordsComeBack_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QList<int>>("blanks"); // which of six records are all blank

    QTest::newRow("first") << false << QList<int>{0};
    QTest::newRow("in the middle") << false << QList<int>{2};
    QTest::newRow("last") << false << QList<int>{5};
    QTest::newRow("several in a row, at the end, FIXED") << true << QList<int>{3, 4, 5};
    QTest::newRow("several in a row, in the middle, FIXED") << true << QList<int>{1, 2, 3};
    QTest::newRow("all") << false << QList<int>{0, 1, 2, 3, 4, 5};
}

void TestXlsxImport::blankRecordsComeBack()
{
    // A record whose values are all blank (as "新增行" makes it) goes out as a row
    // of empty texts and comes back as a record, wherever it stands.
    QFETCH(bool, fixed);
    QFETCH(QList<int>, blanks);
    QList<QByteArray> stored;
    for (int i = 0; i < 6; ++i)
        stored << (blanks.contains(i) ? QByteArray(fixed ? 20 : 24, ' ') : movedRecord(i, fixed));
    exportEdited(stored, fixed, 0, {0, 1, 2, 3, 4, 5});

    const Layout layout = movedLayout(stored, fixed, 0);
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records, stored);
    QCOMPARE(XlsxImport::confirmationText(result, layout), QString());
}

void TestXlsxImport::blankRecordsOfOtherPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("records"); // imported
    QTest::addColumn<QString>("question");

    // openpyxl keeps an empty text; LibreOffice saves it as a blank cell, which a
    // blank row in the middle still is, but not one at the end.
    QTest::newRow("openpyxl") << "openpyxl" << 6 << QString();
    QTest::newRow("LibreOffice's blank cells")
        << "blank cells" << 5
        << QStringLiteral("当前文件有6条记录,导入后将有5条记录;\r\n当前文件第6行(空白记录)") + kDeleted + kAsk;
}

void TestXlsxImport::blankRecordsOfOtherPrograms()
{
    QFETCH(QString, program);
    QFETCH(int, records);
    QFETCH(QString, question);
    // Blank records in the middle and at the end.
    QList<QByteArray> stored;
    for (int i = 0; i < 6; ++i)
        stored << (i == 2 || i == 5 ? QByteArray(24, ' ') : movedRecord(i, false));
    const Layout layout = movedLayout(stored, false, 0);
    if (program == QLatin1String("openpyxl")) {
        const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " (scripts/install-deps.sh installs python3-openpyxl)"));
        exportEdited(stored, false, 0, {0, 1, 2, 3, 4, 5});
        const ExternalTool::Result saved = ExternalTool::python(
            "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nwb.save(sys.argv[1])\n", {path});
        QVERIFY2(saved.ok(), saved.err.constData());
    } else {
        TestXlsx::Book book;
        const QString cut = QStringLiteral("中文字测a\uFFFD");
        book.sheetData = TestXlsx::textRow(1, {"代码", "名称", "金额", "备注"});
        const QList<QStringList> rows{{"S00001", "中文", "2"}, {"S00002", "中文", "1", "memo"}, {},
                                      {"S00004", cut, "3"}, {"S00005", "中文", "5"}, {}};
        for (int r = 0; r < rows.size(); ++r) {
            const QByteArray number = QByteArray::number(r + 2);
            book.sheetData += rows.at(r).isEmpty()
                                  ? "<row r=\"" + number + "\"><c r=\"A" + number + "\" s=\"1\"/><c r=\"B" + number
                                        + "\" s=\"1\"/></row>"
                                  : TestXlsx::textRow(r + 2, rows.at(r));
        }
        QVERIFY(TestXlsx::write(path, book));
    }
    const Result result = XlsxImport::run(path, layout);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records, stored.mid(0, records));
    QCOMPARE(XlsxImport::confirmationText(result, layout), question);
}

// The export's workbook of records whose bytes the table does not all show, opened
// and saved again by LibreOffice (shared strings, its own styles and attributes),
// sorted: every record comes back byte for byte, nothing is asked, and the
// worksheet's XML is scanned to its end.
void TestXlsxImport::workbookResavedByLibreOffice()
{
    if (!ExternalTool::available(QStringLiteral("soffice")))
        QSKIP("LibreOffice (soffice) is not installed");
    QList<QByteArray> stored;
    for (int i = 0; i < 6; ++i)
        stored << movedRecord(i, false);
    const QList<int> order{4, 5, 2, 3, 0, 1};
    exportEdited(stored, false, 0, order);
    const QString saved = dir.filePath(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(saved));
    const ExternalTool::Result converted = ExternalTool::run(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
         saved, path});
    const QString resaved = saved + QStringLiteral("/") + QFileInfo(path).fileName();
    QVERIFY2(converted.ok() && QFileInfo::exists(resaved), converted.err.constData());

    const Layout layout = movedLayout(stored, false, 0);
    const Result result = XlsxImport::run(resaved, layout);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.records, movedRecords(order, false));
    QCOMPARE(XlsxImport::confirmationText(result, layout), QString());
    XlsxReader reader(resaved);
    QVERIFY(reader.open());
    XlsxReader::Row row;
    while (reader.readRow(&row)) {
    }
    QCOMPARE(reader.status(), XlsxReader::Status::Ok);
    QVERIFY(reader.sheetScanned());
}

QTEST_GUILESS_MAIN(TestXlsxImport)
#include "tst_xlsximport.moc"
