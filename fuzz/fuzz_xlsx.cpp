// An xlsx workbook: every row of its first sheet and its merged ranges read by the
// xlsx reader within small size limits, and the import of the workbook into a
// small layout (titles, values of each field type, record shapes of a layout with
// several record lengths).

#include <QTextCodec>

#include "editing/xlsximport.h"
#include "fuzzsupport.h"
#include "loading/xlsxreader.h"

namespace {

XlsxImport::Layout layout(int compressLevel)
{
    // The titles of the seeds: 名称 C(10), 金额 N(8,2), 代码 A(3), 备注 TEXT(6).
    XlsxImport::Layout l;
    l.fields = {{QStringLiteral("C"), 10, 0, 0, QStringLiteral("NAME"), QStringLiteral("名称")},
                {QStringLiteral("N"), 8, 2, 10, QStringLiteral("AMOUNT"), QStringLiteral("金额")},
                {QStringLiteral("A"), 3, 0, 18, QStringLiteral("CODE"), QStringLiteral("代码")},
                {QStringLiteral("TEXT"), 6, 0, 21, QStringLiteral("MEMO"), QStringLiteral("备注")}};
    l.codec = QTextCodec::codecForName("GB18030");
    l.blankRecord = QByteArray(27, ' ');
    l.fieldCounts = {2, 4};
    l.compressLevel = compressLevel;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString path = FuzzSupport::writeFile(QStringLiteral("book.xlsx"), input);

    XlsxReader reader(path);
    reader.setColumnLimit(64);
    // Small bounds, so that the inputs reach them too.
    reader.setSizeLimits(qint64(1) << 20, qint64(1) << 18);
    FuzzSupport::GoOn progress;
    if (reader.open(&progress)) {
        XlsxReader::Row row;
        while (reader.readRow(&row)) {
        }
        for (const XlsxReader::MergedRange &range : reader.mergedRanges())
            XlsxReader::referenceOfRange(range);
    }
    reader.errorDetail();

    XlsxImport::run(path, layout(FuzzSupport::readSettings(input).compressLevel), &progress);
    return 0;
}
