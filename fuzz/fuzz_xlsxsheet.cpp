// A worksheet's XML, the input's bytes as they are, in a small workbook of stored
// parts (so that every byte the fuzzer changes reaches the worksheet's reader, not
// a deflate stream it would break): read once with the worksheet's rows scanned
// straight from its bytes, and once by the XML reader alone. Both must come to the
// same rows and merged ranges where the reading ends well, and to the same status
// where it does not; anything else aborts.

#include <cstdlib>

#include <QStringList>

#include "fuzzsupport.h"
#include "loading/fixtures/xlsx/xlsxbuilder.h"
#include "loading/xlsxreader.h"

namespace {

QString readOneWay(const QString &path, bool scanning)
{
    XlsxReader reader(path);
    reader.setSheetScanning(scanning);
    reader.setColumnLimit(64);
    // Small bounds, so that the inputs reach them too.
    reader.setSizeLimits(qint64(1) << 20, qint64(1) << 18);
    FuzzSupport::GoOn progress;
    QStringList rows;
    if (reader.open(&progress)) {
        XlsxReader::Row row;
        while (reader.readRow(&row)) {
            QStringList cells;
            for (const XlsxReader::Cell &cell : qAsConst(row.cells))
                cells << QStringLiteral("%1=%2:%3").arg(cell.column).arg(int(cell.type)).arg(cell.text);
            rows << QString::number(row.number) + QLatin1Char(':') + cells.join(QLatin1Char(','));
        }
    }
    if (reader.status() != XlsxReader::Status::Ok)
        return QStringLiteral("status %1").arg(int(reader.status()));
    for (const XlsxReader::MergedRange &range : reader.mergedRanges())
        rows << QStringLiteral("merged ") + XlsxReader::referenceOfRange(range);
    return rows.join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TestXlsx::Book book;
    book.stored = true;
    book.withSharedStrings = true;
    book.sharedStrings = "<si><t>a</t></si><si><r><t>b</t></r><r><t xml:space=\"preserve\"> c</t></r></si>";
    book.withStyles = true;
    book.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>";
    book.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"10\"/>";
    QList<TestZip::Entry> entries = TestXlsx::entries(book);
    for (TestZip::Entry &entry : entries) {
        if (entry.name == "xl/worksheets/sheet1.xml")
            entry.data = FuzzSupport::bytes(data, size);
    }
    const QString path = FuzzSupport::writeFile(QStringLiteral("sheet.xlsx"), TestZip::build(entries));

    if (readOneWay(path, true) != readOneWay(path, false))
        std::abort();
    return 0;
}
