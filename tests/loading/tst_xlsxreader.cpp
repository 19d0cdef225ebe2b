// The xlsx reader without a window: the cells of the first worksheet as the
// package's parts hold them, and workbooks that are damaged or hostile.
#include <limits>
#include <random>

#include <QTemporaryDir>
#include <QtTest>

#include "fixtures/xlsx/xlsxbuilder.h"
#include "loading/xlsxreader.h"
#include "support/recordingprogress.h"

using TestXlsx::Book;

Q_DECLARE_METATYPE(TestXlsx::Book)
Q_DECLARE_METATYPE(XlsxReader::DateKind)

namespace {

QString typeLetter(XlsxReader::Cell::Type type)
{
    switch (type) {
    case XlsxReader::Cell::Type::Empty:
        return QStringLiteral("-");
    case XlsxReader::Cell::Type::Number:
        return QStringLiteral("N");
    case XlsxReader::Cell::Type::Text:
        return QStringLiteral("T");
    case XlsxReader::Cell::Type::EmptyText:
        return QStringLiteral("0");
    case XlsxReader::Cell::Type::Boolean:
        return QStringLiteral("B");
    case XlsxReader::Cell::Type::Error:
        return QStringLiteral("E");
    case XlsxReader::Cell::Type::Date:
        return QStringLiteral("D");
    case XlsxReader::Cell::Type::FormulaWithoutValue:
        return QStringLiteral("F");
    }
    return QString();
}

// Every row as "number: column=type:text, ...", rows joined by " | "; the reader's
// status follows when it is not Ok. Size limits of -1 are left as they are.
// `scanning`: the worksheet scanned from its bytes first (as the import reads it),
// or read by the XML reader alone.
// `detail`, where given, takes the reader's words for the log.
QString readOneWay(const QString &path, bool scanning, int columnLimit, qint64 partBytes, qint64 sharedChars,
                   QString *detail = nullptr)
{
    XlsxReader reader(path);
    reader.setSheetScanning(scanning);
    reader.setColumnLimit(columnLimit);
    if (partBytes >= 0 || sharedChars >= 0)
        reader.setSizeLimits(partBytes >= 0 ? partBytes : std::numeric_limits<qint64>::max(),
                             sharedChars >= 0 ? sharedChars : XlsxReader::MaxSharedStringsSize);
    QStringList rows;
    if (reader.open()) {
        XlsxReader::Row row;
        while (reader.readRow(&row)) {
            QStringList cells;
            for (const XlsxReader::Cell &cell : qAsConst(row.cells))
                cells << QStringLiteral("%1=%2:%3").arg(cell.column).arg(typeLetter(cell.type), cell.text);
            rows << QString::number(row.number) + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
        }
    }
    if (reader.status() != XlsxReader::Status::Ok)
        rows << QStringLiteral("status %1").arg(int(reader.status()));
    if (detail)
        *detail = reader.errorDetail();
    QStringList merged;
    for (const XlsxReader::MergedRange &range : reader.mergedRanges())
        merged << XlsxReader::referenceOfRange(range);
    if (!merged.isEmpty())
        rows << QStringLiteral("merged ") + merged.join(QLatin1Char(' '));
    return rows.join(QStringLiteral(" | "));
}

// What a reading comes to: every row and merged range where it ends well, else
// the status alone (the rows given before a fault are nothing: an import of them
// fails, and the XML reader meets a fault as soon as its read-ahead decodes it).
QString outcomeOf(const QString &reading)
{
    const int status = reading.indexOf(QLatin1String("status "));
    return status < 0 ? reading : reading.mid(status);
}

// The workbook read both ways, which must come to the same; the rows as readOneWay
// gives them.
QString readAll(const QString &path, int columnLimit = XlsxReader::MaxColumns, qint64 partBytes = -1,
                qint64 sharedChars = -1)
{
    const QString scanned = readOneWay(path, true, columnLimit, partBytes, sharedChars);
    const QString xml = readOneWay(path, false, columnLimit, partBytes, sharedChars);
    if (outcomeOf(scanned) != outcomeOf(xml))
        return QStringLiteral("scanned: ") + scanned + QStringLiteral(" // XML reader: ") + xml;
    return scanned;
}

const QString kDamaged = QStringLiteral("status %1").arg(int(XlsxReader::Status::Damaged));
const QString kTooLarge = QStringLiteral("status %1").arg(int(XlsxReader::Status::TooLarge));

// A workbook whose worksheet (or, with `sharedStrings`, whose shared strings part)
// inflates to head + chunk x repeats + tail.
QByteArray inflatingBook(const QByteArray &head, const QByteArray &chunk, int repeats, const QByteArray &tail,
                         bool sharedStrings = false)
{
    Book book;
    book.withSharedStrings = sharedStrings;
    book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    QList<TestZip::Entry> entries = TestXlsx::entries(book);
    const int part = sharedStrings ? 5 : 4;
    entries[part] = TestZip::repeated(entries.at(part).name, head, chunk, repeats, tail);
    return TestZip::build(entries);
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cellsOfTheFirstSheet_data();
    void cellsOfTheFirstSheet();
    void packageFollowsItsRelationships();
    void everyPartIsReadOnce();
    void damagedWorkbooks_data();
    void damagedWorkbooks();
    void damagedArchives_data();
    void damagedArchives();
    void sharedStringsCanBeStopped();
    void inflatedBeyondTheLimits_data();
    void inflatedBeyondTheLimits();
    void mergedRanges();
    void scannedAsTheXmlReaderReadsIt();
    void faultsAndEncodingsLeftToTheXmlReader_data();
    void faultsAndEncodingsLeftToTheXmlReader();
    void writersSheetsAreScanned();
    void dateKindOfFormat_data();
    void dateKindOfFormat();
    void dateText_data();
    void dateText();

private:
    QTemporaryDir dir;
    QString path;
};

void TestXlsxReader::init()
{
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("book.xlsx"));
}

void TestXlsxReader::cellsOfTheFirstSheet_data()
{
    QTest::addColumn<Book>("book");
    QTest::addColumn<QString>("rows");

    Book types;
    types.withSharedStrings = true;
    // A plain string, a string of two formatted runs with a phonetic run (not part
    // of the text), and a carriage return written as the format escapes it.
    types.sharedStrings = "<si><t>基金代码</t></si>"
                          "<si><r><rPr><b/></rPr><t>富</t></r><r><t xml:space=\"preserve\">文本 </t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>fu</t></rPh><phoneticPr fontId=\"1\"/></si>"
                          "<si><t>a_x000D_b_x005F_x</t></si>";
    types.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
                      "<c r=\"B2\"><v>12.7</v></c><c r=\"C2\" t=\"n\"><v>-1.5E-3</v></c>"
                      "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"b\"><v>0</v></c>"
                      "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c>"
                      "<c r=\"G2\" t=\"str\"><f>A2&amp;\"x\"</f><v>inlinex</v></c>"
                      "<c r=\"H2\"><f>B2*2</f><v>25.4</v></c>"
                      "<c r=\"I2\"><f>B2*3</f></c>"
                      "<c r=\"J2\" t=\"d\"><v>2024-03-05</v></c>"
                      "<c r=\"K2\" s=\"0\"/><c r=\"L2\" t=\"inlineStr\"><is><t></t></is></c></row>";
    QTest::newRow("every cell type") << types
                                     << "1: 0=T:基金代码, 1=T:富文本 , 2=T:a\rb_x | "
                                        "2: 0=T:inline, 1=N:12.7, 2=N:-1.5E-3, 3=B:TRUE, 4=B:FALSE, 5=E:#DIV/0!, "
                                        "6=T:inlinex, 7=N:25.4, 8=F:, 9=D:2024-03-05, 11=0:";

    // An empty text is a value, a blank cell (styled, or an empty formula result)
    // is none: a row of empty texts is there, a row of blank cells is not.
    Book emptyTexts;
    emptyTexts.withSharedStrings = true;
    emptyTexts.sharedStrings = "<si><t/></si>";
    emptyTexts.sheetData = "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"inlineStr\"/></row>"
                           "<row r=\"3\"><c r=\"A3\" s=\"1\"/><c r=\"B3\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                           "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t></t></is></c></row>";
    QTest::newRow("empty texts and blank cells") << emptyTexts << "2: 0=0:, 1=0: | 4: 2=0:";

    Book sparse;
    // Rows the file leaves out are not returned; a row or cell without its
    // reference follows the one before it.
    sparse.sheetData = "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c><c r=\"E2\"><v>3</v></c><c><v>4</v></c></row>"
                       "<row><c><v>5</v></c></row>"
                       "<row r=\"9\" spans=\"1:3\"/>"
                       "<row r=\"10\"><c r=\"aa10\"><v>6</v></c></row>";
    QTest::newRow("sparse rows, cells without references")
        << sparse << "2: 1=N:1, 2=N:2, 4=N:3, 5=N:4 | 3: 0=N:5 | 10: 26=N:6";

    Book dates;
    dates.withStyles = true;
    dates.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                    "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;元&quot;\"/>";
    dates.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                    "<xf numFmtId=\"20\"/><xf numFmtId=\"22\"/>";
    dates.sheetData = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c><c r=\"B1\" s=\"2\"><v>45351</v></c>"
                      "<c r=\"C1\" s=\"3\"><v>45292</v></c><c r=\"D1\" s=\"4\"><v>0.5</v></c>"
                      "<c r=\"E1\" s=\"5\"><v>45292.75</v></c><c r=\"F1\" s=\"0\"><v>45292</v></c>"
                      "<c r=\"G1\" s=\"9\"><v>7</v></c></row>";
    QTest::newRow("dates through the styles")
        << dates << "1: 0=D:2024-01-01, 1=D:2024-02-29, 2=N:45292, 3=D:12:00:00, 4=D:2024-01-01 18:00:00, "
                    "5=N:45292, 6=N:7";
    Book dates1904 = dates;
    dates1904.dates1904 = true;
    dates1904.sheetData = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>43830</v></c></row>";
    QTest::newRow("dates of the 1904 system") << dates1904 << "1: 0=D:1904-01-01, 1=D:2024-01-01";

    Book stored;
    stored.stored = true;
    stored.sheetData = TestXlsx::textRow(1, {"a", "", "c"});
    QTest::newRow("stored parts") << stored << "1: 0=T:a, 2=T:c";
}

void TestXlsxReader::cellsOfTheFirstSheet()
{
    QFETCH(Book, book);
    QFETCH(QString, rows);
    QVERIFY(TestXlsx::write(path, book));
    QCOMPARE(readAll(path), rows);
}

void TestXlsxReader::packageFollowsItsRelationships()
{
    // The workbook at another place, its first sheet a chart sheet, the first
    // worksheet in the workbook's order not the first part of its kind, part names
    // in another letter case, and cells beyond the column limit left out.
    QList<TestZip::Entry> e;
    e << TestZip::Entry::file("_rels/.rels",
                              TestXlsx::relationships(TestXlsx::relationship("r1", "officeDocument", "/Book/Main.xml")));
    e << TestZip::Entry::file("book/_rels/main.xml.rels",
                              TestXlsx::relationships(TestXlsx::relationship("c", "chartsheet", "charts/c1.xml")
                                                      + TestXlsx::relationship("s1", "worksheet", "../Sheets/one.xml")
                                                      + TestXlsx::relationship("s2", "worksheet", "../Sheets/two.xml")));
    e << TestZip::Entry::file("book/main.xml",
                              TestXlsx::xmlHead() + "<x:workbook xmlns:x=\"" + TestXlsx::mainNs() + "\" xmlns:rel=\""
                                  + TestXlsx::relNs()
                                  + "\"><x:sheets><x:sheet name=\"c\" sheetId=\"3\" rel:id=\"c\"/>"
                                    "<x:sheet name=\"2\" sheetId=\"2\" rel:id=\"s2\"/>"
                                    "<x:sheet name=\"1\" sheetId=\"1\" rel:id=\"s1\"/></x:sheets></x:workbook>");
    e << TestZip::Entry::file("book/charts/c1.xml", "<chartsheet/>");
    e << TestZip::Entry::file("sheets/one.xml", TestXlsx::worksheet(TestXlsx::textRow(1, {"one"})));
    e << TestZip::Entry::file("sheets/two.xml", TestXlsx::worksheet(TestXlsx::textRow(1, {"two", "b", "c"})));
    QVERIFY(TestZip::write(path, e));
    QCOMPARE(readAll(path, 2), QStringLiteral("1: 0=T:two, 1=T:b"));
}

// A workbook that names its shared strings and styles parts thousands of times,
// and lists thousands of sheets and relationships before the one that is a
// worksheet: each part is read once, and the sheet is found by its id (a fuzzed
// file of a few kilobytes once took minutes here).
void TestXlsxReader::everyPartIsReadOnce()
{
    QByteArray rels;
    for (int i = 0; i < 20000; ++i)
        rels += TestXlsx::relationship("other", "worksheet", "worksheets/missing.xml");
    for (int i = 0; i < 5000; ++i) {
        rels += TestXlsx::relationship("s", "sharedStrings", "sharedStrings.xml")
                + TestXlsx::relationship("st", "styles", "styles.xml");
    }
    rels += TestXlsx::relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    QByteArray sheets;
    for (int i = 0; i < 20000; ++i)
        sheets += "<sheet name=\"x\" sheetId=\"2\" r:id=\"none\"/>";
    sheets += "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>";

    Book book;
    book.withSharedStrings = true;
    book.sharedStrings = "<si><t>shared</t></si>";
    book.withStyles = true;
    book.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
    book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>45322</v></c></row>";
    QList<TestZip::Entry> entries = TestXlsx::entries(book);
    for (TestZip::Entry &entry : entries) {
        if (entry.name == "xl/_rels/workbook.xml.rels")
            entry = TestZip::Entry::file(entry.name, TestXlsx::relationships(rels));
        else if (entry.name == "xl/workbook.xml")
            entry = TestZip::Entry::file(entry.name, TestXlsx::xmlHead() + "<workbook xmlns=\"" + TestXlsx::mainNs()
                                                         + "\" xmlns:r=\"" + TestXlsx::relNs() + "\"><sheets>"
                                                         + sheets + "</sheets></workbook>");
    }
    QVERIFY(TestZip::write(path, entries));
    QCOMPARE(readAll(path), QStringLiteral("1: 0=T:shared, 1=D:2024-01-31"));
    XlsxReader reader(path);
    QVERIFY(reader.open());
    XlsxReader::Row row;
    QVERIFY(reader.readRow(&row));
    QVERIFY(!reader.readRow(&row));
    QCOMPARE(reader.status(), XlsxReader::Status::Ok);
    QCOMPARE(reader.partsRead(), XlsxReader::MaxPartsRead);
}

void TestXlsxReader::damagedWorkbooks_data()
{
    QTest::addColumn<Book>("book");
    QTest::addColumn<QString>("rows");

    Book broken;
    broken.sheetData = TestXlsx::textRow(1, {"a"}) + "<row r=\"2\"><c r=\"A2\"><v>1</v></c";
    QTest::newRow("XML broken after the first row") << broken << "1: 0=T:a | " + kDamaged;
    Book order;
    order.sheetData = TestXlsx::textRow(3, {"a"}) + TestXlsx::textRow(2, {"b"});
    QTest::newRow("rows out of order") << order << "3: 0=T:a | " + kDamaged;
    Book beyond;
    beyond.sheetData = "<row r=\"1048577\"><c><v>1</v></c></row>";
    QTest::newRow("row beyond the sheet") << beyond << kDamaged;
    Book wide;
    wide.sheetData = "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>";
    QTest::newRow("column beyond XFD") << wide << kDamaged;
    Book string;
    string.withSharedStrings = true;
    string.sharedStrings = "<si><t>a</t></si>";
    string.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>";
    QTest::newRow("shared string beyond the table") << string << kDamaged;
    Book noStrings = string;
    noStrings.withSharedStrings = false;
    QTest::newRow("shared string without a table") << noStrings << kDamaged;
    Book letters;
    letters.sheetData = "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>";
    QTest::newRow("number that is none") << letters << kDamaged;
    Book entity;
    // Entities that would grow to gigabytes: the document type is refused.
    entity.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol9;</t></is></c></row>";
    QTest::newRow("document type with entities") << entity << kDamaged;
    // Cells stand in the order of their columns: a row cannot hold more cells than
    // a sheet has columns (a flood of cells of one column would fill the memory).
    Book again;
    again.sheetData = "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>";
    QTest::newRow("a column twice in a row") << again << kDamaged;
    Book left;
    left.sheetData = "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>";
    QTest::newRow("a cell left of the one before") << left << kDamaged;
}

void TestXlsxReader::damagedWorkbooks()
{
    QFETCH(Book, book);
    QFETCH(QString, rows);
    QList<TestZip::Entry> entries = TestXlsx::entries(book);
    if (QByteArray(QTest::currentDataTag()).startsWith("document type")) {
        QByteArray lol = "<!DOCTYPE worksheet [<!ENTITY lol \"lol\">";
        for (int i = 1; i <= 9; ++i)
            lol += "<!ENTITY lol" + QByteArray::number(i) + " \"" + QByteArray("&lol" + QByteArray::number(i - 1) + ";").repeated(10)
                   + "\">";
        lol.replace("&lol0;", "&lol;");
        QByteArray &sheet = entries[4].data;
        sheet.insert(sheet.indexOf("<worksheet"), lol + "]>");
    }
    QVERIFY(TestZip::write(path, entries));
    QCOMPARE(readAll(path), rows);
}

void TestXlsxReader::damagedArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rows");

    Book book;
    book.sheetData = TestXlsx::textRow(1, {"a"});
    const QList<TestZip::Entry> good = TestXlsx::entries(book);

    QTest::newRow("no zip archive") << QByteArray("PK\3\4 not really") << kDamaged;
    QTest::newRow("empty file") << QByteArray() << kDamaged;
    QList<TestZip::Entry> noWorkbook = good;
    noWorkbook.removeAt(3);
    QTest::newRow("no workbook part") << TestZip::build(noWorkbook) << kDamaged;
    QList<TestZip::Entry> noSheet = good;
    noSheet.removeAt(4);
    QTest::newRow("no worksheet part") << TestZip::build(noSheet) << kDamaged;
    QList<TestZip::Entry> crc = good;
    crc[4].wrongCrc = true;
    QTest::newRow("worksheet with a wrong CRC") << TestZip::build(crc) << kDamaged;
    QList<TestZip::Entry> method = good;
    method[4].methodOverride = 12;
    QTest::newRow("worksheet packed with bzip2") << TestZip::build(method) << kDamaged;
    QList<TestZip::Entry> lie = good;
    lie[4].claimedSize = 40;
    QTest::newRow("worksheet longer than its directory claims") << TestZip::build(lie) << kDamaged;
    QByteArray cut = TestZip::build(good);
    cut.remove(cut.indexOf("PK\1\2") - 20, 10);
    QTest::newRow("archive with bytes missing") << cut << kDamaged;
}

void TestXlsxReader::damagedArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rows);
    QVERIFY(TestZip::write(path, bytes));
    QCOMPARE(readAll(path), rows);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("missing.xlsx"))),
             QStringLiteral("status %1").arg(int(XlsxReader::Status::CannotOpen)));
}

void TestXlsxReader::sharedStringsCanBeStopped()
{
    Book book;
    book.withSharedStrings = true;
    for (int i = 0; i < 10000; ++i)
        book.sharedStrings += "<si><t>" + QByteArray::number(i) + "</t></si>";
    book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9999</v></c></row>";
    QVERIFY(TestXlsx::write(path, book));

    RecordingProgress progress;
    progress.stopAfter = 1;
    XlsxReader reader(path);
    QVERIFY(!reader.open(&progress));
    QCOMPARE(reader.status(), XlsxReader::Status::Cancelled);
    QCOMPARE(progress.polls, 2);
    QCOMPARE(readAll(path), QStringLiteral("1: 0=T:9999"));
}

void TestXlsxReader::inflatedBeyondTheLimits_data()
{
    // Workbooks of a few hundred kilobytes that inflate to tens of megabytes: no
    // item of their XML is taken whole, and no part beyond the limits set.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("partBytes");
    QTest::addColumn<qint64>("sharedChars");
    QTest::addColumn<QString>("rows");

    const QByteArray mib(1 << 20, 'a');
    const QByteArray sheetEnd = "</sheetData></worksheet>";
    QTest::newRow("a shared string of 64 MiB")
        << inflatingBook(TestXlsx::sharedStringsHead() + "<si><t>", mib, 64, "</t></si></sst>", true) << qint64(-1)
        << qint64(-1) << kTooLarge;
    QTest::newRow("an inline string of 64 MiB")
        << inflatingBook(TestXlsx::worksheetHead() + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>", mib, 64,
                         "</t></is></c></row>" + sheetEnd)
        << qint64(-1) << qint64(-1) << kTooLarge;
    QTest::newRow("64 MiB of white space between two cells")
        << inflatingBook(TestXlsx::worksheetHead() + "<row r=\"1\"><c r=\"A1\"><v>1</v></c>", QByteArray(1 << 20, ' '),
                         64, "<c r=\"B1\"><v>2</v></c></row>" + sheetEnd)
        << qint64(-1) << qint64(-1) << kTooLarge;
    QTest::newRow("a tag of 64 MiB")
        << inflatingBook(TestXlsx::worksheetHead() + "<row r=\"1\"><c r=\"A1\" x=\"", mib, 64,
                         "\"><v>1</v></c></row>" + sheetEnd)
        << qint64(-1) << qint64(-1) << kTooLarge;
    // 5,000 runs of 1,000 characters: no run is large, the text they make is.
    QByteArray runs;
    for (int i = 0; i < 1000; ++i)
        runs += "<r><t>" + QByteArray(1000, 'r') + "</t></r>";
    QTest::newRow("a text of 5 million characters in runs")
        << inflatingBook(TestXlsx::worksheetHead() + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>", runs, 5,
                         "</is></c></row>" + sheetEnd)
        << qint64(-1) << qint64(-1) << kTooLarge;
    // Small items, many of them: the limits set by the caller.
    QByteArray skipped;
    for (int i = 0; i < (1 << 18); ++i)
        skipped += "<x/>";
    const QByteArray firstRow = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    QTest::newRow("a worksheet of 8 MiB against a limit of 4 MiB")
        << inflatingBook(TestXlsx::worksheetHead() + firstRow, skipped, 8, sheetEnd) << qint64(4 << 20)
        << qint64(-1) << "1: 0=N:1 | " + kTooLarge;
    QTest::newRow("a worksheet of 8 MiB within a limit of 16 MiB")
        << inflatingBook(TestXlsx::worksheetHead() + firstRow, skipped, 8, sheetEnd) << qint64(16 << 20)
        << qint64(-1) << "1: 0=N:1";
    QByteArray strings;
    for (int i = 0; i < 10000; ++i)
        strings += "<si><t>" + QByteArray(90, 's') + "</t></si>";
    QTest::newRow("1.8 million characters of shared strings against a limit of 1 million")
        << inflatingBook(TestXlsx::sharedStringsHead(), strings, 2, "</sst>", true) << qint64(-1)
        << qint64(1000000) << kTooLarge;
    QTest::newRow("1.8 million characters of shared strings within a limit of 2 million")
        << inflatingBook(TestXlsx::sharedStringsHead(), strings, 2, "</sst>", true) << qint64(-1)
        << qint64(2000000) << "1: 0=T:" + QString(90, QLatin1Char('s'));
    QTest::newRow("shared strings of 8 MiB against a part limit of 4 MiB")
        << inflatingBook(TestXlsx::sharedStringsHead(), strings, 8, "</sst>", true) << qint64(4 << 20)
        << qint64(-1) << kTooLarge;
}

void TestXlsxReader::inflatedBeyondTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, partBytes);
    QFETCH(qint64, sharedChars);
    QFETCH(QString, rows);
    QVERIFY(bytes.size() < 1 << 20);
    QVERIFY(TestZip::write(path, bytes));
    QCOMPARE(readAll(path, XlsxReader::MaxColumns, partBytes, sharedChars), rows);
}

void TestXlsxReader::mergedRanges()
{
    // Ranges of more than one cell that begin left of the column limit (3), in
    // the order of the file, corners in any order.
    Book book;
    book.sheetData = TestXlsx::textRow(1, {"a", "b", "c", "d"});
    book.afterSheetData = "<mergeCells count=\"5\"><mergeCell ref=\"A2:B3\"/><mergeCell ref=\"C4\"/>"
                          "<mergeCell ref=\"D2:E5\"/><mergeCell ref=\"C9:B7\"/><mergeCell ref=\"c10:c11\"/>"
                          "</mergeCells><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                          "header=\"0.3\" footer=\"0.3\"/>";
    QVERIFY(TestXlsx::write(path, book));
    XlsxReader reader(path);
    reader.setColumnLimit(3);
    QVERIFY(reader.open());
    XlsxReader::Row row;
    QVERIFY(reader.readRow(&row));
    QVERIFY(!reader.readRow(&row));
    QCOMPARE(reader.status(), XlsxReader::Status::Ok);
    QStringList ranges;
    for (const XlsxReader::MergedRange &range : reader.mergedRanges())
        ranges << XlsxReader::referenceOfRange(range);
    QCOMPARE(ranges, (QStringList{"A2:B3", "B7:C9", "C10:C11"}));
    QCOMPARE(reader.mergedRangeCount(), 3);

    // Only the first of many are kept; all are counted.
    book.afterSheetData = "<mergeCells>";
    for (int i = 0; i < 1500; ++i)
        book.afterSheetData += "<mergeCell ref=\"A" + QByteArray::number(2 * i + 2) + ":A" + QByteArray::number(2 * i + 3) + "\"/>";
    book.afterSheetData += "</mergeCells>";
    QVERIFY(TestXlsx::write(path, book));
    XlsxReader many(path);
    QVERIFY(many.open());
    while (many.readRow(&row)) {
    }
    QCOMPARE(many.status(), XlsxReader::Status::Ok);
    QCOMPARE(many.mergedRanges().size(), XlsxReader::MaxMergedRanges);
    QCOMPARE(many.mergedRangeCount(), 1500);

    // A range that is none.
    book.afterSheetData = "<mergeCells><mergeCell ref=\"A0:B2\"/></mergeCells>";
    QVERIFY(TestXlsx::write(path, book));
    QCOMPARE(readAll(path), "1: 0=T:a, 1=T:b, 2=T:c, 3=T:d | " + kDamaged);
}

// Worksheets of random rows and cells in the forms writers save (prefixes or none,
// XML declarations of either quote, line ends and white space between tags, texts
// with references, runs, formulas, every cell type, merged ranges and elements
// after the data), with now and then what the scanner does not read (a comment,
// CDATA, a processing instruction) or a fault (a byte dropped, doubled or changed,
// the document cut short): read by the scanner first, as the import reads them, they
// give what the XML reader alone gives, rows, status and merged ranges. A run
// takes 600 sheets (each a workbook written and read three times);
// TAV_XLSXSCAN_ROUNDS=N runs N sheets, TAV_XLSXSCAN_SEED=S those of another seed.
void TestXlsxReader::scannedAsTheXmlReaderReadsIt()
{
    const int roundCount = qEnvironmentVariableIsSet("TAV_XLSXSCAN_ROUNDS") ? qEnvironmentVariableIntValue("TAV_XLSXSCAN_ROUNDS") : 600;
    std::mt19937 random(qEnvironmentVariableIsSet("TAV_XLSXSCAN_SEED") ? quint32(qEnvironmentVariableIntValue("TAV_XLSXSCAN_SEED"))
                                                                        : 20240115u);
    const auto pick = [&random](int n) { return int(random() % quint32(n)); };
    const QList<QByteArray> texts{"a",        "中文",          "a&amp;b",     "&lt;x&gt; &quot;q&quot; &apos;",
                                  "&#10;line", "&#x4E2D;&#20013;", "x_x000D_y", " spaced ",
                                  "tab\tin",  "cr\r\nlf\rcr",   "]]",          "𠀀 four bytes",
                                  "",         "a > b"};
    const QList<QByteArray> numbers{"1", "-12.5", " 3 ", "1E+3", "0.000123", "12345678901234567890"};
    int scanned = 0;
    int rounds = 0;
    for (int round = 0; round < roundCount; ++round) {
        const bool prefixed = pick(4) == 0;
        const QByteArray x = prefixed ? "x:" : "";
        const QByteArray space = pick(3) == 0 ? "\r\n  " : "";
        QByteArray xml;
        const int declaration = pick(4);
        if (declaration == 1)
            xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        else if (declaration == 2)
            xml += "<?xml version='1.0' encoding='utf-8'?>";
        else if (declaration == 3)
            xml += "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n";
        xml += "<" + x + "worksheet " + (prefixed ? "xmlns:x" : "xmlns") + "=\"" + TestXlsx::mainNs()
               + "\" xmlns:r=\"" + TestXlsx::relNs() + "\"" + (pick(2) ? " xmlns:mc=\"urn:mc\" mc:Ignorable=\"x14ac\"" : "")
               + ">" + space;
        if (pick(2))
            xml += "<" + x + "dimension ref=\"A1:D9\"/>" + space;
        xml += "<" + x + "sheetData>" + space;
        int rowNumber = 0;
        for (int r = pick(7); r > 0; --r) {
            rowNumber += 1 + pick(3);
            const QByteArray rowAttributes = (pick(5) ? " r=\"" + QByteArray::number(rowNumber) + "\"" : QByteArray())
                                             + (pick(3) == 0 ? " spans=\"1:4\" ht=\"15\"" : "");
            if (!rowAttributes.contains(" r=\""))
                rowNumber = rowNumber; // a row without its number follows the one before
            xml += "<" + x + "row" + rowAttributes + ">";
            int column = 0;
            for (int c = pick(5); c > 0; --c) {
                column += 1 + pick(2);
                const QByteArray ref = pick(6) ? " r=\"" + QByteArray(1, char('A' + column - 1)) + QByteArray::number(rowNumber) + "\""
                                               : QByteArray();
                const QByteArray style = pick(3) == 0 ? " s=\"" + QByteArray::number(pick(3)) + "\"" : QByteArray();
                const QByteArray text = texts.at(pick(texts.size()));
                const QByteArray t = pick(4) == 0 ? " xml:space=\"preserve\"" : QByteArray();
                switch (pick(9)) {
                case 0:
                    xml += "<" + x + "c" + ref + style + "><" + x + "v>" + numbers.at(pick(numbers.size())) + "</" + x + "v></" + x + "c>";
                    break;
                case 1:
                    xml += "<" + x + "c" + ref + " t=\"inlineStr\"" + style + "><" + x + "is><" + x + "t" + t + ">" + text + "</" + x + "t></"
                           + x + "is></" + x + "c>";
                    break;
                case 2:
                    xml += "<" + x + "c" + ref + " t='inlineStr'><" + x + "is><" + x + "r><" + x + "rPr><" + x + "b/></" + x + "rPr><" + x
                           + "t>" + text + "</" + x + "t></" + x + "r><" + x + "r><" + x + "t>" + texts.at(pick(texts.size())) + "</" + x
                           + "t></" + x + "r><" + x + "rPh sb=\"0\" eb=\"1\"><" + x + "t>phonetic</" + x + "t></" + x + "rPh></" + x + "is></"
                           + x + "c>";
                    break;
                case 3:
                    xml += "<" + x + "c" + ref + " t=\"str\"><" + x + "f>A1&amp;B1</" + x + "f><" + x + "v>" + text + "</" + x + "v></" + x + "c>";
                    break;
                case 4:
                    xml += "<" + x + "c" + ref + " t=\"s\"><" + x + "v>" + QByteArray::number(pick(3)) + "</" + x + "v></" + x + "c>";
                    break;
                case 5:
                    xml += "<" + x + "c" + ref + " t=\"b\"><" + x + "v>" + (pick(2) ? "1" : "false") + "</" + x + "v></" + x + "c>";
                    break;
                case 6:
                    xml += "<" + x + "c" + ref + " t=\"d\"><" + x + "v>2024-01-31T12:30:00</" + x + "v></" + x + "c>";
                    break;
                case 7:
                    xml += "<" + x + "c" + ref + style + "><" + x + "f>SUM(A1:A2)</" + x + "f></" + x + "c>";
                    break;
                default:
                    xml += "<" + x + "c" + ref + style + "/>";
                    break;
                }
                xml += space;
            }
            xml += "</" + x + "row>" + space;
        }
        xml += "</" + x + "sheetData>";
        if (pick(2))
            xml += "<" + x + "mergeCells count=\"1\"><" + x + "mergeCell ref=\"A1:B" + QByteArray::number(1 + pick(3)) + "\"/></" + x + "mergeCells>";
        if (pick(2))
            xml += "<" + x + "pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                   "<" + x + "extLst><" + x + "ext uri=\"{x}\"><x14:slicer xmlns:x14=\"urn:x14\" r:id=\"rId1\"/></" + x + "ext></" + x + "extLst>";
        xml += "</" + x + "worksheet>" + (pick(4) == 0 ? "\r\n" : "");
        // What the scanner does not read, and faults.
        const auto somewhere = [&](const QByteArray &what) {
            const int at = xml.indexOf('>', pick(xml.size())) + 1;
            if (at > 0)
                xml.insert(at, what);
        };
        switch (pick(12)) {
        case 0:
            somewhere("<!-- a note -->");
            break;
        case 1:
            somewhere("<?pi here?>");
            break;
        case 2:
            xml.replace("<" + x + "t>", "<" + x + "t><![CDATA[<cdata>]]>");
            break;
        case 3:
            xml.remove(pick(xml.size()), 1);
            break;
        case 4: {
            const int at = pick(xml.size());
            xml.insert(at, xml.at(at));
            break;
        }
        case 5:
            xml[pick(xml.size())] = "<>&\"'\x01\xff /a"[pick(11)];
            break;
        case 6:
            xml.truncate(pick(xml.size()));
            break;
        case 7:
            xml.replace("xmlns:x=", "xmlns:y=");
            break;
        default:
            break;
        }
        Book book;
        book.withSharedStrings = true;
        book.sharedStrings = "<si><t>one</t></si><si><r><t>t</t></r><r><t>wo</t></r></si><si><t/></si>";
        QList<TestZip::Entry> entries = TestXlsx::entries(book);
        entries[4] = TestZip::Entry::file(entries.at(4).name, xml);
        QVERIFY(TestZip::write(path, entries));
        const QString byScanner = readOneWay(path, true, XlsxReader::MaxColumns, -1, -1);
        const QString byXmlReader = readOneWay(path, false, XlsxReader::MaxColumns, -1, -1);
        if (outcomeOf(byScanner) != outcomeOf(byXmlReader))
            QFAIL(qPrintable(QStringLiteral("round %1\n%2\nscanned: %3\nXML reader: %4")
                                 .arg(round)
                                 .arg(QString::fromUtf8(xml), byScanner, byXmlReader)));
        XlsxReader reader(path);
        XlsxReader::Row row;
        if (reader.open()) {
            while (reader.readRow(&row)) {
            }
        }
        scanned += reader.sheetScanned() ? 1 : 0;
        ++rounds;
    }
    // Most of them the scanner read to their end.
    qDebug("%d of %d sheets scanned to their end", scanned, rounds);
    QVERIFY2(scanned > rounds / 3, qPrintable(QStringLiteral("%1 of %2 scanned").arg(scanned).arg(rounds)));
}

// Worksheets whose XML is faulty, or whose bytes are no UTF-8 text, are read by the
// XML reader, never by the scanner alone: it refuses them (the same status, so the
// same message to the user, and the same words in the log) or reads them in their
// own encoding. Each row is a fault the scanner must not let through: taken as it
// is, it gives cells the XML reader does not give, so the row fails where the
// scanner's check of it is taken out. (UTF-8 of a surrogate or beyond U+10FFFF is
// checked twice, as UTF-8 and as a character XML allows; UTF-16 cannot pass as
// UTF-8 at all, its NUL bytes being no XML, and its rows show the hand-over.)
void TestXlsxReader::faultsAndEncodingsLeftToTheXmlReader_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("rows");

    const QByteArray root = "<worksheet xmlns=\"" + QByteArray(TestXlsx::mainNs()) + "\"><sheetData>";
    const QByteArray end = "</sheetData></worksheet>";
    const auto text = [&](const QByteArray &t) {
        return TestXlsx::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + t + "</t></is></c></row>");
    };
    const auto cell = [&](const QByteArray &start) { return TestXlsx::worksheet("<row r=\"1\">" + start + "<v>1</v></c></row>"); };
    const QByteArray oneRow = TestXlsx::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");

    // Character data: "]]>" closes no CDATA section here.
    QTest::newRow("]]> in a text") << text("a]]>b") << kDamaged;
    QTest::newRow("]]> after a third ]") << text("a]]]>b") << kDamaged;
    // Characters XML forbids, referred to or written out.
    QTest::newRow("&#1;") << text("a&#1;b") << kDamaged;
    QTest::newRow("&#xFFFE;") << text("a&#xFFFE;b") << kDamaged;
    QTest::newRow("&#xD800; (a surrogate)") << text("a&#xD800;b") << kDamaged;
    QTest::newRow("&#1; in an attribute value") << cell("<c r=\"A1\" s=\"&#1;\">") << kDamaged;
    QTest::newRow("a control character written out") << text("a\x01" "b") << kDamaged;
    QTest::newRow("U+FFFE written out") << text("a\xEF\xBF\xBE" "b") << kDamaged;
    // UTF-8 that is none: overlong forms of "/" in two, three and four bytes, a
    // surrogate, a character beyond U+10FFFF, a lone continuation byte, a
    // sequence cut short, and an overlong form in an attribute value.
    QTest::newRow("overlong in two bytes") << text("a\xC0\xAF" "b") << kDamaged;
    QTest::newRow("overlong in three bytes") << text("a\xE0\x80\xAF" "b") << kDamaged;
    QTest::newRow("overlong in four bytes") << text("a\xF0\x80\x80\xAF" "b") << kDamaged;
    QTest::newRow("UTF-8 of a surrogate") << text("a\xED\xA0\x80" "b") << kDamaged;
    QTest::newRow("UTF-8 beyond U+10FFFF") << text("a\xF4\x90\x80\x80" "b") << kDamaged;
    QTest::newRow("a lone continuation byte") << text("a\x80" "b") << kDamaged;
    QTest::newRow("a sequence cut short") << text("a\xE4\xB8") << kDamaged;
    QTest::newRow("overlong in an attribute value") << cell("<c r=\"A1\" s=\"\xC0\xB1\">") << kDamaged;
    // An attribute given twice: by its name, or through two prefixes of one
    // namespace, also on an element the reader passes over.
    QTest::newRow("an attribute twice") << cell("<c r=\"A1\" r=\"A1\">") << kDamaged;
    QTest::newRow("an attribute twice through two prefixes")
        << cell("<c xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" r=\"A1\" p:a=\"1\" q:a=\"2\">") << kDamaged;
    QTest::newRow("an attribute twice on a skipped element")
        << TestXlsx::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                               "<pageMargins left=\"0.7\" left=\"0.7\"/>")
        << kDamaged;
    // Namespace prefixes that are not declared where they are used.
    QTest::newRow("an undeclared prefix of an element") << cell("<p:c r=\"A1\">").replace("</c>", "</p:c>") << kDamaged;
    QTest::newRow("an undeclared prefix of an attribute") << cell("<c r=\"A1\" p:a=\"1\">") << kDamaged;
    QTest::newRow("a prefix used after its element ended")
        << TestXlsx::worksheet("<row r=\"1\"><c r=\"A1\" xmlns:p=\"urn:p\" p:a=\"1\"><v>1</v></c>"
                               "<c r=\"B1\" p:a=\"1\"><v>2</v></c></row>")
        << kDamaged;
    QTest::newRow("an undeclared prefix on a skipped element")
        << TestXlsx::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "<extLst><p:ext/></extLst>") << kDamaged;
    // Outside the root element only white space (and no reference, not even to a blank).
    QTest::newRow("text after the root element") << oneRow + "x" << kDamaged;
    QTest::newRow("a reference after the root element") << oneRow + "&#32;" << kDamaged;
    QTest::newRow("a second root element") << oneRow + "<worksheet/>" << kDamaged;
    QTest::newRow("text before the root element")
        << TestXlsx::xmlHead() + "x" + oneRow.mid(TestXlsx::xmlHead().size()) << kDamaged;

    // Encodings other than UTF-8: the bytes C3 A9 are "é" in UTF-8, so that a
    // sheet read as UTF-8 shows what it does not hold.
    const QByteArray latin = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC3\xA9</t></is></c></row>";
    const auto declared = [&](const QByteArray &encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + root + latin + end;
    };
    QTest::newRow("ISO-8859-1") << declared("ISO-8859-1") << QStringLiteral("1: 0=T:\u00C3\u00A9");
    QTest::newRow("GB18030") << declared("GB18030") << QStringLiteral("1: 0=T:\u8305");
    QTest::newRow("an encoding no codec reads") << declared("x-none") << kDamaged;
    QTest::newRow("UTF-16 declared over single bytes") << declared("UTF-16") << kDamaged;
    QTest::newRow("UTF-8 byte order mark, ISO-8859-1 declared") << "\xEF\xBB\xBF" + declared("ISO-8859-1") << kDamaged;
    QTest::newRow("UTF-8 byte order mark, UTF-16 declared") << "\xEF\xBB\xBF" + declared("UTF-16") << kDamaged;
    // UTF-16, with its byte order mark or without, and with a declaration that
    // contradicts its mark.
    const auto utf16 = [&](const QByteArray &encoding, const QByteArray &mark, bool bigEndian) {
        const QString xml = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + root
                                              + TestXlsx::textRow(1, {QStringLiteral("中文"), QStringLiteral("é")}) + end);
        QByteArray bytes = mark;
        for (const QChar c : xml) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    const QString utf16Rows = QStringLiteral("1: 0=T:中文, 1=T:é");
    QTest::newRow("UTF-16LE with its mark") << utf16("UTF-16", "\xFF\xFE", false) << utf16Rows;
    QTest::newRow("UTF-16BE with its mark") << utf16("UTF-16", "\xFE\xFF", true) << utf16Rows;
    QTest::newRow("UTF-16LE without a mark") << utf16("UTF-16", QByteArray(), false) << utf16Rows;
    QTest::newRow("UTF-16 mark, UTF-8 declared") << utf16("UTF-8", "\xFF\xFE", false) << kDamaged;
    QTest::newRow("UTF-16 mark, ISO-8859-1 declared") << utf16("ISO-8859-1", "\xFF\xFE", false) << kDamaged;
}

void TestXlsxReader::faultsAndEncodingsLeftToTheXmlReader()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, rows);
    QList<TestZip::Entry> entries = TestXlsx::entries(Book());
    entries[4] = TestZip::Entry::file(entries.at(4).name, sheet);
    QVERIFY(TestZip::write(path, entries));
    QString scannerDetail;
    QString xmlDetail;
    const QString byScanner = readOneWay(path, true, XlsxReader::MaxColumns, -1, -1, &scannerDetail);
    const QString byXmlReader = readOneWay(path, false, XlsxReader::MaxColumns, -1, -1, &xmlDetail);
    // What the XML reader makes of it, and the same from the scanner: the same
    // cells, or the same refusal in the same words.
    QCOMPARE(outcomeOf(byXmlReader), rows);
    QCOMPARE(outcomeOf(byScanner), rows);
    QCOMPARE(scannerDetail, xmlDetail);
}

// Worksheets as writers save them are scanned to their end, not read again.
void TestXlsxReader::writersSheetsAreScanned()
{
    Book book;
    book.withSharedStrings = true;
    book.sharedStrings = "<si><t>基金代码</t></si>";
    book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"
                     "<c r=\"C1\" s=\"1\"><v>12.5</v></c></row>";
    book.afterSheetData = "<mergeCells count=\"1\"><mergeCell ref=\"A2:B3\"/></mergeCells>";
    QVERIFY(TestXlsx::write(path, book));
    XlsxReader reader(path);
    QVERIFY(reader.open());
    XlsxReader::Row row;
    QVERIFY(reader.readRow(&row));
    QCOMPARE(row.cells.size(), 3);
    QVERIFY(!reader.readRow(&row));
    QCOMPARE(reader.status(), XlsxReader::Status::Ok);
    QVERIFY(reader.sheetScanned());
}

void TestXlsxReader::dateKindOfFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<XlsxReader::DateKind>("kind");
    using K = XlsxReader::DateKind;
    QTest::newRow("General") << "General" << K::None;
    QTest::newRow("thousands") << "#,##0.00" << K::None;
    QTest::newRow("scientific") << "0.00E+00" << K::None;
    QTest::newRow("quoted letters") << "0.00\"days\"" << K::None;
    QTest::newRow("escaped letters") << "0\\d\\a\\y" << K::None;
    QTest::newRow("colour and condition") << "[Red][<=100]0;[Blue]0" << K::None;
    QTest::newRow("Chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << K::Date;
    QTest::newRow("month and year") << "mmm-yy" << K::Date;
    QTest::newRow("date with locale") << "[$-804]yyyy/m/d;@" << K::Date;
    QTest::newRow("minutes and seconds") << "mm:ss" << K::Time;
    QTest::newRow("elapsed hours") << "[h]:mm" << K::Time;
    QTest::newRow("12-hour clock") << "h:mm AM/PM" << K::Time;
    QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << K::DateTime;
}

void TestXlsxReader::dateKindOfFormat()
{
    QFETCH(QString, format);
    QFETCH(XlsxReader::DateKind, kind);
    QCOMPARE(XlsxReader::dateKindOfFormat(format), kind);
}

void TestXlsxReader::dateText_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("system1904");
    QTest::addColumn<XlsxReader::DateKind>("kind");
    QTest::addColumn<QString>("text");
    using K = XlsxReader::DateKind;
    QTest::newRow("day 1") << 1.0 << false << K::Date << "1900-01-01";
    QTest::newRow("day 59") << 59.0 << false << K::Date << "1900-02-28";
    QTest::newRow("day 60, the day that never was") << 60.0 << false << K::Date << "1900-02-29";
    QTest::newRow("day 61") << 61.0 << false << K::Date << "1900-03-01";
    QTest::newRow("last day") << 2958465.0 << false << K::Date << "9999-12-31";
    QTest::newRow("after the last day") << 2958466.0 << false << K::Date << "";
    QTest::newRow("negative") << -1.0 << false << K::Date << "";
    QTest::newRow("rounded to the second") << 45292.0 + 86399.6 / 86400 << false << K::DateTime
                                           << "2024-01-02 00:00:00";
    QTest::newRow("time") << 0.25 << false << K::Time << "06:00:00";
    QTest::newRow("1904 system") << 1.0 << true << K::Date << "1904-01-02";
}

void TestXlsxReader::dateText()
{
    QFETCH(double, serial);
    QFETCH(bool, system1904);
    QFETCH(XlsxReader::DateKind, kind);
    QFETCH(QString, text);
    QCOMPARE(XlsxReader::dateText(serial, system1904, kind), text);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
