// The xlsx export: which values become number cells, the widths of the columns,
// and workbooks that openpyxl reads with the right cell types, number formats,
// fonts, fills and widths; a failed or cancelled export leaves the folder as it was.
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "editing/xlsxexport.h"
#include "loading/xlsxreader.h"
#include "loading/ziparchive.h"
#include "support/externaltool.h"
#include "support/fulldisk.h"
#include "support/leftovers.h"
#include "support/recordingprogress.h"
#include "support/testfiles.h"

namespace
{
ExportTable tableOf(const QStringList &titles, const QVector<bool> &numbers, const QVector<int> &decimals,
                    const QList<QStringList> &rows)
{
    ExportTable table;
    table.titles = titles;
    table.numberColumns = numbers;
    table.decimals = decimals;
    table.values = [rows](int record) { return rows.value(record); };
    return table;
}

// Cells and column widths of the first sheet, as openpyxl reads them.
const char kDumpWorkbook[] = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def rgb(color):
    return color.rgb if color is not None and isinstance(color.rgb, str) else None
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        cells[c.coordinate] = {
            'type': c.data_type,
            'value': c.value if isinstance(c.value, str) else repr(c.value),
            'format': c.number_format,
            'font': c.font.name, 'bold': bool(c.font.b),
            'color': rgb(c.font.color),
            'fill': c.fill.fill_type, 'fillColor': rgb(c.fill.fgColor),
            'align': c.alignment.horizontal, 'border': c.border.left.style,
        }
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({'cells': cells, 'widths': widths, 'rows': ws.max_row}))
)";

QJsonObject readWorkbook(const QString &path)
{
    const ExternalTool::Result read = ExternalTool::python(kDumpWorkbook, {path});
    if (!read.ok())
        qWarning().noquote() << read.err;
    return QJsonDocument::fromJson(read.out).object();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void numberOf_data();
    void numberOf();
    void numberFormatCode();
    void columnWidths();
    void workbookReadsBackInOpenpyxl();
    void pageGoesToRowsFromTwo();
    void replacementCharactersAreNamed();
    void literalEscapesReadBackAsTyped_data();
    void literalEscapesReadBackAsTyped();
    void failureAndCancelLeaveTheFolderAsItWas();
    void fullDiskFailsTheExport_data();
    void fullDiskFailsTheExport();
    void replacedFileKeepsItsPermissions();
    void killedExportLeavesNothingForTheNext();
    void numbersIgnoreTheDecimalComma();
};

void TestXlsxExport::numberOf_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    QTest::newRow("decimal") << "1234567.89" << true << 1234567.89;
    QTest::newRow("negative") << "-0.50" << true << -0.5;
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("fraction without integer digits") << ".5" << true << 0.5;
    QTest::newRow("fifteen digits") << "123456789012345" << true << 123456789012345.0;
    QTest::newRow("fifteen digits with a point") << "1234567890123.45" << true << 1234567890123.45;
    QTest::newRow("zeros ending the fraction") << "1.50000000000000000" << true << 1.5;
    QTest::newRow("zeros after the point") << "0.000000000000001234" << true << 0.000000000000001234;
    QTest::newRow("sixteen digits") << "9999999999999999" << false << 0.0;
    QTest::newRow("sixteen significant digits") << "12345678901234.56" << false << 0.0;
    QTest::newRow("eighteen-digit account") << "123456789012345678" << false << 0.0;
    QTest::newRow("leading zeros") << "000123" << false << 0.0;
    QTest::newRow("leading zero before the point") << "00.5" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("plus sign") << "+5" << false << 0.0;
    QTest::newRow("blank inside") << " 12" << false << 0.0;
    QTest::newRow("thousands separator") << "1,234" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
}

void TestXlsxExport::numberOf()
{
    QFETCH(QString, value);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    double x = -1;
    QCOMPARE(XlsxExport::numberOf(value, &x), isNumber);
    if (isNumber) {
        QCOMPARE(x, number);
        QVERIFY(!std::signbit(x) || number < 0);
    }
    double negativeZero = -1;
    QVERIFY(XlsxExport::numberOf(QStringLiteral("-0.00"), &negativeZero));
    QVERIFY(!std::signbit(negativeZero));
}

void TestXlsxExport::numberFormatCode()
{
    QCOMPARE(XlsxExport::numberFormatCode(0), QStringLiteral("#,##0"));
    QCOMPARE(XlsxExport::numberFormatCode(-1), QStringLiteral("#,##0"));
    QCOMPARE(XlsxExport::numberFormatCode(2), QStringLiteral("#,##0.00"));
    QCOMPARE(XlsxExport::numberFormatCode(4), QStringLiteral("#,##0.0000"));
}

void TestXlsxExport::columnWidths()
{
    // Widths count bytes in the local encoding (UTF-8 here): 3 per Chinese character.
    QCOMPARE(XlsxExport::localByteLength(QStringLiteral("证券代码")), 12);
    QCOMPARE(XlsxExport::localByteLength(QStringLiteral("a\u00e9\U0001F600")), 1 + 2 + 4);

    QTemporaryDir dir;
    const QList<QStringList> rows{{QStringLiteral("000123"), QStringLiteral("1234567.89"), QStringLiteral("1.5")},
                                  {QStringLiteral("1"), QStringLiteral("12345678901234.56"), QStringLiteral("1234.5")}};
    ExportTable table = tableOf({QStringLiteral("证券代码"), QStringLiteral("金额"), QStringLiteral("价格")},
                                {false, true, true}, {0, 2, 1}, rows);
    XlsxWorkbookWriter writer;
    QVERIFY(writer.begin(dir.filePath(QStringLiteral("w.xlsx")), table));
    // Titles: bytes + 5.
    QCOMPARE(writer.columnWidths(), (QVector<int>{17, 11, 11}));
    QVERIFY(writer.addRecord(rows.at(0)));
    // A text value narrower than the title leaves the width; "1234567.89" is 15 wide,
    // a number column adds a third of its length; "1.5" (8) is narrower than 11.
    QCOMPARE(writer.columnWidths(), (QVector<int>{17, 15 + 3, 11}));
    QVERIFY(writer.addRecord(rows.at(1)));
    // A shorter value never narrows a column.
    QCOMPARE(writer.columnWidths(), (QVector<int>{17, 22 + 5, 11}));

    QCOMPARE(XlsxExport::numberWidth(ExportTable::NumberWidth::Csv, QStringLiteral("1234.56"), 12, 2),
             12 + 2 + 2 + 3);
    QCOMPARE(XlsxExport::numberWidth(ExportTable::NumberWidth::Dbf, QStringLiteral("12345.67"), 13, 2), 13 + 2);
    QCOMPARE(XlsxExport::numberWidth(ExportTable::NumberWidth::Dbf, QStringLiteral("12345"), 10, 0), 10);
}

void TestXlsxExport::workbookReadsBackInOpenpyxl()
{
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));

    const QString longText(300, QLatin1Char('x'));
    const QList<QStringList> rows{
        {QStringLiteral("000123"), QStringLiteral("1234567.89"), QStringLiteral("9999999999999999"),
         QStringLiteral("A&B <c> \"d\"")},
        {QString(), QStringLiteral("-0.50"), QStringLiteral("123456789012345"), QStringLiteral("中文名称")},
        {QStringLiteral("123456789012345678"), QStringLiteral("12345678901234.56"), QStringLiteral("007"),
         QStringLiteral("ctl\x01") + QChar(0x1f) + QStringLiteral("end")},
        {longText, QStringLiteral("0.10"), QStringLiteral("not a number")},
        {QString(), QString(), QString(), QString()},
    };
    const ExportTable table = tableOf({QStringLiteral("账号"), QStringLiteral("金额"), QStringLiteral("份额"),
                                       QStringLiteral("名称")},
                                      {false, true, true, false}, {0, 2, 0, 0}, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    XlsxWorkbookWriter writer;
    QVERIFY(writer.begin(path, table));
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 0, 100)), XlsxExport::Outcome::Filled);
    QVERIFY2(writer.save(), qPrintable(writer.errorText()));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});

    const QJsonObject book = readWorkbook(path);
    QVERIFY(!book.isEmpty());
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    QCOMPARE(book.value(QStringLiteral("rows")).toInt(), 6);

    // The title row: SimSun, bold, black on green, centred, thin borders.
    for (const char *ref : {"A1", "B1", "C1", "D1"}) {
        const QJsonObject title = cells.value(QLatin1String(ref)).toObject();
        QCOMPARE(title.value(QStringLiteral("font")).toString(), QStringLiteral("SimSun"));
        QVERIFY(title.value(QStringLiteral("bold")).toBool());
        QCOMPARE(title.value(QStringLiteral("color")).toString(), QStringLiteral("FF000000"));
        QCOMPARE(title.value(QStringLiteral("fill")).toString(), QStringLiteral("solid"));
        QCOMPARE(title.value(QStringLiteral("fillColor")).toString(), QStringLiteral("FF00B050"));
        QCOMPARE(title.value(QStringLiteral("align")).toString(), QStringLiteral("center"));
        QCOMPARE(title.value(QStringLiteral("border")).toString(), QStringLiteral("thin"));
    }
    QCOMPARE(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("账号"));

    struct Expected
    {
        const char *ref;
        const char *type;
        QString value;
        const char *format;
    };
    const Expected expected[] = {
        {"A2", "s", QStringLiteral("000123"), "@"},
        {"B2", "n", QStringLiteral("1234567.89"), "#,##0.00"},
        {"C2", "s", QStringLiteral("9999999999999999"), "@"},
        {"D2", "s", rows.at(0).at(3), "@"},
        {"B3", "n", QStringLiteral("-0.5"), "#,##0.00"},
        {"C3", "n", QStringLiteral("123456789012345"), "#,##0"},
        {"D3", "s", QStringLiteral("中文名称"), "@"},
        {"A4", "s", QStringLiteral("123456789012345678"), "@"},
        {"B4", "s", QStringLiteral("12345678901234.56"), "@"},
        {"C4", "s", QStringLiteral("007"), "@"},
        {"A5", "s", longText, "@"},
        {"B5", "n", QStringLiteral("0.1"), "#,##0.00"},
        {"C5", "s", QStringLiteral("not a number"), "@"},
        // A record without any value: empty texts, so that its row is there.
        {"A6", "s", QString(), "@"},
        {"B6", "s", QString(), "#,##0.00"},
        {"C6", "s", QString(), "#,##0"},
        {"D6", "s", QString(), "@"},
    };
    for (const Expected &e : expected) {
        const QJsonObject cell = cells.value(QLatin1String(e.ref)).toObject();
        QVERIFY2(!cell.isEmpty(), e.ref);
        QCOMPARE(cell.value(QStringLiteral("type")).toString(), QLatin1String(e.type));
        QCOMPARE(cell.value(QStringLiteral("value")).toString(), e.value);
        QCOMPARE(cell.value(QStringLiteral("format")).toString(), QLatin1String(e.format));
        QCOMPARE(cell.value(QStringLiteral("font")).toString(), QStringLiteral("SimSun"));
    }
    // An empty value writes no cell, and the control characters survive as text.
    QVERIFY(!cells.contains(QStringLiteral("A3")));
    QVERIFY(!cells.contains(QStringLiteral("D5")));
    QVERIFY(cells.value(QStringLiteral("D4")).toObject().value(QStringLiteral("value")).toString().startsWith(
        QStringLiteral("ctl")));

    // Widths as set: text 300 + 5 is cut to Excel's 255; openpyxl reads them with
    // the padding Excel adds to a width, under one character.
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    const QVector<int> set = {255, 27, 16 + 5 + 16 / 3, 17};
    const char *letters[] = {"A", "B", "C", "D"};
    for (int c = 0; c < 4; ++c) {
        const double width = widths.value(QLatin1String(letters[c])).toDouble();
        QVERIFY2(width >= set.at(c) && width < set.at(c) + 1,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(letters[c])).arg(width)));
    }
}

void TestXlsxExport::pageGoesToRowsFromTwo()
{
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QList<QStringList> rows;
    for (int i = 0; i < 25; ++i)
        rows << QStringList{QStringLiteral("rec%1").arg(i)};
    const ExportTable table = tableOf({QStringLiteral("记录")}, {false}, {0}, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.xlsx"));
    XlsxWorkbookWriter writer;
    // In the zip64 form of very large exports: it reads back alike.
    QVERIFY(writer.begin(path, table, true));
    // Page 2 of 10 records a page.
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 2, 10)), XlsxExport::Outcome::Filled);
    QCOMPARE(writer.recordCount(), 10);
    QVERIFY(writer.save());
    const QJsonObject book = readWorkbook(path);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    QCOMPARE(book.value(QStringLiteral("rows")).toInt(), 11);
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("rec10"));
    QCOMPARE(cells.value(QStringLiteral("A11")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("rec19"));
}

void TestXlsxExport::replacementCharactersAreNamed()
{
    // Records 3 to 10 of page 1 hold U+FFFD in their name; record 1 holds it in
    // its code too. The first five places are named, then how many there are.
    QList<QStringList> rows;
    for (int i = 0; i < 12; ++i)
        rows << QStringList{i == 0 ? QStringLiteral("A\uFFFD") : QStringLiteral("A"),
                            i >= 2 && i < 10 ? QStringLiteral("\uFFFD\uE4C6\uFFFD") : QStringLiteral("名称")};
    const ExportTable table = tableOf({QStringLiteral("代码"), QStringLiteral("名称")}, {false, false}, {0, 0}, rows);
    QTemporaryDir dir;
    XlsxWorkbookWriter writer;
    QVERIFY(writer.begin(dir.filePath(QStringLiteral("odd.xlsx")), table));
    XlsxExport::ReplacementCells replaced;
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 0, 100), nullptr, &replaced),
             XlsxExport::Outcome::Filled);
    QCOMPARE(replaced.count, 9);
    QCOMPARE(replaced.notice(table.titles),
             QStringLiteral(",注意:第1行[代码]、第3行[名称]、第4行[名称]、第5行[名称]、第6行[名称]等共9处"
                            "含有文件编码无法识别的字节,已导出为\"\uFFFD\",这些值只有不改动才能导入回文件"));
    // Without such values nothing is said.
    QCOMPARE(XlsxExport::ReplacementCells().notice(table.titles), QString());
}

void TestXlsxExport::literalEscapesReadBackAsTyped_data()
{
    // The workbook format writes a character as "_xHHHH_": a value that holds such
    // a text itself must come back as typed, not as the character.
    QTest::addColumn<QString>("value");
    QTest::newRow("a letter") << "_x0041_";
    QTest::newRow("carriage return") << "a_x000D_b";
    QTest::newRow("escaped underscore") << "_x005F_";
    QTest::newRow("two in a row") << "_x0041__x0042_";
    QTest::newRow("lower-case hex") << "_x00e9_";
    QTest::newRow("before a control character") << "_x0041\r";
    QTest::newRow("real control character") << "a\rb";
    QTest::newRow("no escape: capital X") << "_X0041_";
    QTest::newRow("no escape: not hex") << "_x00G1_";
    QTest::newRow("no escape: three digits") << "_x041_";
    QTest::newRow("no escape: blank, sign, 0x") << "_x 041_ _x+041_ _x0x41_";
    QTest::newRow("underscores alone") << "__x_";
}

void TestXlsxExport::literalEscapesReadBackAsTyped()
{
    QFETCH(QString, value);
    // As a title and as a value of a text and of a numeric column.
    const ExportTable table = tableOf({value, QStringLiteral("金额")}, {false, true}, {0, 2}, {{value, value}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("escapes.xlsx"));
    XlsxWorkbookWriter writer;
    QVERIFY(writer.begin(path, table));
    QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(1, 0, 100)), XlsxExport::Outcome::Filled);
    QVERIFY2(writer.save(), qPrintable(writer.errorText()));

    XlsxReader reader(path);
    QVERIFY(reader.open());
    QStringList read;
    XlsxReader::Row row;
    while (reader.readRow(&row)) {
        for (const XlsxReader::Cell &cell : qAsConst(row.cells))
            read << cell.text;
    }
    QCOMPARE(read, (QStringList{value, QStringLiteral("金额"), value, value}));

    // Another program that follows the format reads the same.
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const ExternalTool::Result other = ExternalTool::python(
        "import sys, json, openpyxl\n"
        "from openpyxl.utils.escape import unescape\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(json.dumps([unescape(ws[c].value) for c in ('A1', 'A2', 'B2')]))\n",
        {path});
    QVERIFY2(other.ok(), other.err.constData());
    const QJsonArray values = QJsonDocument::fromJson(other.out).array();
    QCOMPARE(values.size(), 3);
    for (const QJsonValue &v : values)
        QCOMPARE(v.toString(), value);
}

void TestXlsxExport::failureAndCancelLeaveTheFolderAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.xlsx"));
    QVERIFY(TestFiles::write(path, "the user's workbook"));

    // A cell beyond Excel's 32767 characters fails the export.
    QList<QStringList> rows{{QStringLiteral("ok")}, {QString(40000, QLatin1Char('x'))}};
    ExportTable table = tableOf({QStringLiteral("值")}, {false}, {0}, rows);
    {
        XlsxWorkbookWriter writer;
        QVERIFY(writer.begin(path, table));
        QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 0, 100)),
                 XlsxExport::Outcome::Failed);
        QVERIFY(writer.errorText().contains(QStringLiteral("第2条记录第1列")));
        writer.discard();
    }
    // A cancelled one (the window is closing) writes nothing either.
    rows.clear();
    for (int i = 0; i < 250; ++i)
        rows << QStringList{QString::number(i)};
    table = tableOf({QStringLiteral("值")}, {false}, {0}, rows);
    {
        XlsxWorkbookWriter writer;
        QVERIFY(writer.begin(path, table));
        RecordingProgress progress;
        progress.stopAfter = 1;
        QCOMPARE(XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 0, 100), &progress),
                 XlsxExport::Outcome::Cancelled);
        QCOMPARE(progress.steps, (QList<qint64>{100, 200}));
        // Destroyed unsaved: discarded.
    }
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("kept.xlsx")});
    QCOMPARE(TestFiles::read(path), QByteArray("the user's workbook"));

    // A folder that cannot be written to: refused at the start, with the reason.
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        XlsxWorkbookWriter writer;
        QVERIFY(!writer.begin(locked + QStringLiteral("/out.xlsx"), table));
        QVERIFY(!writer.errorText().isEmpty());
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(filesIn(locked).isEmpty());
    }
}

void TestXlsxExport::fullDiskFailsTheExport_data()
{
    // 20,000 records give about 4 MB of rows, packed into about 300 KB. The library
    // writes the rows to a temporary file without checking those writes: with room
    // for only part of them it used to pack a sheet cut short and report success.
    // Room is counted back from the size of the whole sheet when negative: the rows
    // fit, the sheet that the library puts together from them at the end does not,
    // and only reading the package back shows it. The failure names the reason where
    // the writes were ours to see, in the program's words (as a failed save gives
    // it); empty: the export succeeds.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<QString>("reason");
    const QString tooLarge = QStringLiteral("文件超过系统允许的大小");
    QTest::newRow("room for 256 KiB") << qint64(256 << 10) << tooLarge;
    QTest::newRow("room for 1 MiB") << qint64(1 << 20) << tooLarge;
    QTest::newRow("room for 3 MiB") << qint64(3 << 20) << tooLarge;
    QTest::newRow("room for all but the end of the sheet") << qint64(-20) << "写入的xlsx文件不完整:工作表的结尾缺失";
    QTest::newRow("room for all but the last rows of the sheet") << qint64(-600) << "写入的xlsx文件不完整:工作表应有20001行";
    QTest::newRow("room for 64 MiB") << qint64(64 << 20) << QString();
}

void TestXlsxExport::fullDiskFailsTheExport()
{
    QFETCH(qint64, room);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.xlsx"));
    QVERIFY(TestFiles::write(path, "the user's workbook"));

    QList<QStringList> rows;
    for (int i = 0; i < 20000; ++i)
        rows << QStringList{QStringLiteral("name%1").arg(i), QString::number(i * 7.25, 'f', 2),
                            QString::number(i).rightJustified(6, QLatin1Char('0'))};
    const ExportTable table = tableOf({QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("代码")},
                                      {false, true, false}, {0, 2, 0}, rows);
    if (room < 0) {
        XlsxWorkbookWriter full;
        const QString scratch = dir.filePath(QStringLiteral("scratch/full.xlsx"));
        QVERIFY(QDir().mkpath(QFileInfo(scratch).path()));
        QVERIFY(full.begin(scratch, table));
        QCOMPARE(XlsxExport::fill(full, table, ExportRange::of(rows.size(), 0, 100)), XlsxExport::Outcome::Filled);
        QVERIFY(full.save());
        const ZipArchive::Directory directory = ZipArchive::readDirectory(scratch);
        for (const ZipArchive::Entry &entry : directory.entries) {
            if (entry.rawName == "xl/worksheets/sheet1.xml")
                room += entry.info.size;
        }
        QVERIFY(room > 0);
        QVERIFY(QDir(QFileInfo(scratch).path()).removeRecursively());
    }
    XlsxWorkbookWriter writer;
    bool saved = false;
    XlsxExport::Outcome outcome = XlsxExport::Outcome::Failed;
    {
        FileSizeLimit disk{rlim_t(room)};
        QVERIFY(disk.isActive());
        QVERIFY(writer.begin(path, table));
        outcome = XlsxExport::fill(writer, table, ExportRange::of(rows.size(), 0, 100));
        if (outcome == XlsxExport::Outcome::Filled)
            saved = writer.save();
        else
            writer.discard();
    }
    if (reason.isEmpty()) {
        QVERIFY2(saved, qPrintable(writer.errorText()));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("kept.xlsx")});
        QVERIFY(QFileInfo(path).size() > 100000);
        return;
    }
    QVERIFY(!saved);
    QVERIFY2(writer.errorText().contains(reason), qPrintable(writer.errorText()));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("kept.xlsx")});
    QCOMPARE(TestFiles::read(path), QByteArray("the user's workbook"));
}

void TestXlsxExport::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const ExportTable table = tableOf({QStringLiteral("值")}, {false}, {0}, {{QStringLiteral("1")}});
    auto exportTo = [&](const QString &path) {
        XlsxWorkbookWriter writer;
        return writer.begin(path, table) && writer.addRecord(table.values(0)) && writer.save();
    };

    const QString replaced = dir.filePath(QStringLiteral("shared.xlsx"));
    QFile old(replaced);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                            | QFileDevice::WriteGroup;
    QVERIFY(QFile::setPermissions(replaced, shared));
    QVERIFY(exportTo(replaced));
    QCOMPARE(QFileInfo(replaced).permissions(), shared);
    QVERIFY(QFileInfo(replaced).size() > 1000);

    // A new file gets what any new file of this process gets, not the private
    // mode of a temporary file.
    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    QVERIFY(exportTo(fresh));
    QFile probe(dir.filePath(QStringLiteral("probe")));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.close();
    QCOMPARE(QFileInfo(fresh).permissions(), QFileInfo(probe.fileName()).permissions());

    // A link at the chosen name stays a link, as for a save and the text exports:
    // the file it leads to is replaced whole, never written in place.
    const QString link = dir.filePath(QStringLiteral("latest.xlsx"));
    QVERIFY(QFile::link(replaced, link));
    auto inodeOf = [](const QString &path) {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t before = inodeOf(replaced);
    QVERIFY(exportTo(link));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), replaced);
    QVERIFY(inodeOf(replaced) != before);
    QCOMPARE(QFileInfo(replaced).permissions(), shared);
}

// An export killed while its workbook is filled leaves the package's temporary
// file (a name of the program's temporary files); a later export into the folder
// takes it away once it is surely dead, and leaves it while it may be another's.
void TestXlsxExport::killedExportLeavesNothingForTheNext()
{
    QTemporaryDir dir;
    QList<QStringList> rows;
    for (int i = 0; i < 500; ++i)
        rows << QStringList{QString::number(i)};
    const ExportTable table = tableOf({QStringLiteral("值")}, {false}, {0}, rows);
    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    auto exportTo = [&](const QString &path, bool killed) {
        XlsxWorkbookWriter writer;
        if (!writer.begin(path, table))
            return false;
        for (int i = 0; i < rows.size(); ++i) {
            if (!writer.addRecord(table.values(i)))
                return false;
            if (killed && i == 300)
                ::raise(SIGKILL);
        }
        return writer.save();
    };
    QVERIFY(Leftovers::killedDuring([&]() { exportTo(target, true); }));
    const QStringList left = Leftovers::in(dir.path());
    QCOMPARE(left.size(), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), left);

    // Right after, it is not known to be dead: it stays.
    QVERIFY(exportTo(target, false));
    QCOMPARE(Leftovers::in(dir.path()), left);
    // Unchanged for long and held by no run: the next export takes it away.
    Leftovers::age(dir.path());
    const QString other = dir.filePath(QStringLiteral("other.xlsx"));
    QVERIFY(exportTo(other, false));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({QStringLiteral("other.xlsx"), QStringLiteral("out.xlsx")}));
}

void TestXlsxExport::numbersIgnoreTheDecimalComma()
{
    const QString missing = ExternalTool::missingPythonModule(QStringLiteral("openpyxl"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // The program's numeric locale as a user's may be, with a decimal comma:
    // installed, or compiled here.
    const QByteArray previous = setlocale(LC_NUMERIC, nullptr);
    bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    QTemporaryDir locales;
    if (!comma && ExternalTool::available(QStringLiteral("localedef"))
        && ExternalTool::run(QStringLiteral("localedef"),
                             {"-i", "de_DE", "-f", "UTF-8", locales.filePath(QStringLiteral("de_DE.UTF-8"))})
               .ok()) {
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        qunsetenv("LOCPATH");
    }
    if (!comma)
        QSKIP("no locale with a decimal comma is installed, and localedef cannot make one");

    const ExportTable table = tableOf({QStringLiteral("金额")}, {true}, {2}, {{QStringLiteral("1234.5")}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comma.xlsx"));
    XlsxWorkbookWriter writer;
    const bool written = writer.begin(path, table) && writer.addRecord(table.values(0)) && writer.save();
    setlocale(LC_NUMERIC, previous.constData());
    QVERIFY(written);
    const QJsonObject cells = readWorkbook(path).value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("1234.5"));
}

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
