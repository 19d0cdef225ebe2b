// What the export command proposes and offers, which records an export covers and
// how the columns of each kind are titled and typed.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "editing/exportformats.h"
#include "editing/exporttable.h"
#include "model/dbffiledefinition.h"
#include "model/filetype.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

class TestExportFormats : public QObject
{
    Q_OBJECT

private slots:
    void proposedPath_data();
    void proposedPath();
    void chooserOffersCsvTypesOnlyForOtherKinds();
    void spreadsheetBesideTheOpenFile_data();
    void spreadsheetBesideTheOpenFile();
    void sameFile();
    void range_data();
    void range();
    void columnsOfEachKind();
};

// The last extension is replaced by the export type's, so "fund.2024.txt" keeps its inner dot and
// "FILE" just gains one. In these rows "_UTF-8" appears only for an OFD file exported to CSV in
// UTF-8, not for FIXED, DBF or HTML. The current-page scope adds "_Page" and the page number, and
// a bare name gets "./" as its folder.
void TestExportFormats::proposedPath_data()
{
    QTest::addColumn<QString>("openPath");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("expected");

    QTest::newRow("OFD page as UTF-8 CSV") << "/data/OFD_X.TXT" << int(FileType::OfdFile)
                                           << int(ExportFileType::CsvVerticalBar) << true
                                           << int(ExportType::CurrentPage) << "/data/OFD_X_UTF-8_Page3.csv";
    QTest::newRow("FIXED page as UTF-8 CSV") << "/data/FUND_X.TXT" << int(FileType::FixedFile)
                                             << int(ExportFileType::CsvTab) << true << int(ExportType::CurrentPage)
                                             << "/data/FUND_X_Page3.csv";
    QTest::newRow("HTML never says UTF-8") << "/data/OFD_X.TXT" << int(FileType::OfdFile) << int(ExportFileType::Html)
                                           << true << int(ExportType::AllData) << "/data/OFD_X.html";
    QTest::newRow("OFD as ANSI CSV") << "/data/OFD_X.TXT" << int(FileType::OfdFile) << int(ExportFileType::CsvComma)
                                     << false << int(ExportType::AllData) << "/data/OFD_X.csv";
    QTest::newRow("name without a dot") << "/data/FILE" << int(FileType::FixedFile) << int(ExportFileType::Xlsx)
                                        << false << int(ExportType::AllData) << "/data/FILE.xlsx";
    QTest::newRow("path without a folder") << "OFD_X.TXT" << int(FileType::OfdFile) << int(ExportFileType::Xlsx)
                                           << false << int(ExportType::AllData) << "./OFD_X.xlsx";
    QTest::newRow("dots inside the name") << "/d/fund.2024.txt" << int(FileType::DbfFile)
                                          << int(ExportFileType::CsvComma) << true << int(ExportType::AllData)
                                          << "/d/fund.2024.csv";
}

void TestExportFormats::proposedPath()
{
    QFETCH(QString, openPath);
    QFETCH(int, kind);
    QFETCH(int, fileType);
    QFETCH(bool, utf8);
    QFETCH(int, scope);
    QFETCH(QString, expected);
    // The last argument, 3, is the current page number, which is why each CurrentPage row ends in
    // "_Page3".
    QCOMPARE(ExportFormats::proposedPath(openPath, kind, fileType, utf8, scope, 3), expected);
}

// An open CSV file is offered only Excel and HTML, while OFD, FIXED and DBF files get all five
// types in a fixed order. The filter texts follow that same order, and csvSeparator falls back to
// a tab for a type it does not know, such as 99.
void TestExportFormats::chooserOffersCsvTypesOnlyForOtherKinds()
{
    QCOMPARE(ExportFormats::chooserFileTypes(FileType::CsvFile),
             (QList<int>{ExportFileType::Xlsx, ExportFileType::Html}));
    const QList<int> all{ExportFileType::Xlsx, ExportFileType::Html, ExportFileType::CsvVerticalBar,
                         ExportFileType::CsvTab, ExportFileType::CsvComma};
    for (const int kind : {int(FileType::OfdFile), int(FileType::FixedFile), int(FileType::DbfFile)})
        QCOMPARE(ExportFormats::chooserFileTypes(kind), all);
    QStringList filters;
    for (const int type : all)
        filters << ExportFormats::filterText(type);
    QCOMPARE(filters, (QStringList{"Excel文件(*.xlsx)", "Html文件(*.html)", "Csv文件-竖线分割(*.csv)",
                                   "Csv文件-制表符分割(*.csv)", "Csv文件-逗号分割(*.csv)"}));
    QCOMPARE(ExportFormats::csvSeparator(ExportFileType::CsvVerticalBar), QChar('|'));
    QCOMPARE(ExportFormats::csvSeparator(ExportFileType::CsvTab), QChar('\t'));
    QCOMPARE(ExportFormats::csvSeparator(ExportFileType::CsvComma), QChar(','));
    QCOMPARE(ExportFormats::csvSeparator(99), QChar('\t'));
}

void TestExportFormats::spreadsheetBesideTheOpenFile_data()
{
    QTest::addColumn<QString>("openPath");
    QTest::addColumn<QString>("expected");
    // spreadsheetPathBeside keeps the folder and base name and sets the extension to .xlsx, adding
    // one when the name has none.
    QTest::newRow("extension replaced") << "/data/OFD_X.TXT" << "/data/OFD_X.xlsx";
    QTest::newRow("no extension") << "/data/FILE" << "/data/FILE.xlsx";
}

void TestExportFormats::spreadsheetBesideTheOpenFile()
{
    QFETCH(QString, openPath);
    QFETCH(QString, expected);
    QCOMPARE(ExportFormats::spreadsheetPathBeside(openPath), expected);
}

// The export target counts as the open file when it is a symbolic link to it, or a path that
// reaches it through a ".." segment; a different name in the same folder or an empty path does
// not.
void TestExportFormats::sameFile()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("OFD_X.TXT"));
    QFile file(data);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // The link must exist before isSameFile is called, so a failed QFile::link stops the test here
    // rather than giving a misleading result.
    QVERIFY(QFile::link(data, link));

    QVERIFY(ExportFormats::isSameFile(link, data));
    QVERIFY(ExportFormats::isSameFile(dir.path() + QStringLiteral("/sub/../OFD_X.TXT"), data));
    QVERIFY(!ExportFormats::isSameFile(dir.filePath(QStringLiteral("OFD_X.csv")), data));
    QVERIFY(!ExportFormats::isSameFile(QString(), data));
}

// Page 0 means every record. Otherwise page n covers [(n-1)*size, n*size) clipped to the total,
// with 100000 as the size in range(). For the last page of 250000 records, begin is 200000 and end
// is min(300000, 250000) = 250000. Page 2 of 5 records clips both ends to 5, giving an empty
// range.
void TestExportFormats::range_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::newRow("all records") << 250000 << 0 << 0 << 250000;
    QTest::newRow("a full page") << 250000 << 2 << 100000 << 200000;
    QTest::newRow("the last page") << 250000 << 3 << 200000 << 250000;
    QTest::newRow("an empty file") << 0 << 0 << 0 << 0;
    QTest::newRow("a page past the end") << 5 << 2 << 5 << 5;
}

void TestExportFormats::range()
{
    QFETCH(int, total);
    QFETCH(int, page);
    QFETCH(int, begin);
    QFETCH(int, end);
    const ExportRange range = ExportRange::of(total, page, 100000);
    QCOMPARE(range.begin, begin);
    QCOMPARE(range.end, end);
}

void TestExportFormats::columnsOfEachKind()
{
    // The lambda takes the definition by value and returns the filled copy, so the same helper
    // serves the OFD and FIXED field types.
    auto field = [](auto def, const char *type, int length, int decimals, const QString &describe) {
        def.setFieldType(QString::fromLatin1(type));
        def.setLength(length);
        def.setDecLength(decimals);
        def.setFieldDescribe(describe);
        return def;
    };
    OFDFileDefinition ofd;
    ofd.setFieldList({field(OFDFieldDefinition(), "C", 9, 0, "账号"), field(OFDFieldDefinition(), "N", 16, 2, "金额")});
    ofd.setFieldCount(2);
    ExportTable table = ExportColumns::forOfd(ofd);
    QCOMPARE(table.titles, (QStringList{"账号", "金额"}));
    QCOMPARE(table.numberColumns, (QVector<bool>{false, true}));
    QCOMPARE(table.decimals, (QVector<int>{0, 2}));
    // An OFD column's type alone decides: a cell of the N column counts as a number even when its
    // text is "abc".
    QVERIFY(table.isNumberCell(1, QStringLiteral("abc")));

    // A FIXED layout of several record shapes: the fields of the longest one.
    FIXEDFileDefinition fixed;
    fixed.setFieldList({field(FixedFieldDefinition(), "C", 3, 0, "甲"), field(FixedFieldDefinition(), "N", 5, 0, "乙"),
                        field(FixedFieldDefinition(), "C", 2, 0, "丙")});
    // With a maximum field count of 2, only the first two of the three fields become columns.
    fixed.setFieldCountMax(2);
    QCOMPARE(ExportColumns::forFixed(fixed).titles, (QStringList{"甲", "乙"}));

    QHash<int, FieldIsNumber> numbers;
    FieldIsNumber number;
    number.setIsNumber(true);
    number.setDecimalLength(4);
    numbers.insert(1, number);
    // The hash is keyed by column index; column 0 has no entry, so it is text with 0 decimals.
    table = ExportColumns::forCsv({QStringLiteral("代码"), QStringLiteral("净值")}, numbers);
    QCOMPARE(table.numberColumns, (QVector<bool>{false, true}));
    QCOMPARE(table.decimals, (QVector<int>{0, 4}));
    // A CSV value is a number only when it reads as one.
    QVERIFY(table.isNumberCell(1, QStringLiteral("1.2345")));
    QVERIFY(!table.isNumberCell(1, QStringLiteral("暂停")));

    DbfFieldDefinition name;
    name.setFieldName(QStringLiteral("S1"));
    name.setFieldDescribe(QStringLiteral("证券代码"));
    name.setFieldType(0);
    DbfFieldDefinition price;
    price.setFieldName(QStringLiteral("S5"));
    price.setFieldType(5);
    price.setDecLength(3);
    DbfFileDefinition dbf;
    dbf.setFieldList({name, price});
    dbf.setFieldCount(2);
    // DBF field types are given as numbers. With {2, 5, 6, 8} as the second argument, the type-5
    // field comes out numeric with its 3 decimals and the type-0 field as text.
    table = ExportColumns::forDbf(dbf, {2, 5, 6, 8});
    // A DBF title joins the field name and description with "-" when there is a description, and
    // is the bare name otherwise.
    QCOMPARE(table.titles, (QStringList{"S1-证券代码", "S5"}));
    QCOMPARE(table.numberColumns, (QVector<bool>{false, true}));
    QCOMPARE(table.decimals, (QVector<int>{0, 3}));
}

QTEST_GUILESS_MAIN(TestExportFormats)
#include "tst_exportformats.moc"
