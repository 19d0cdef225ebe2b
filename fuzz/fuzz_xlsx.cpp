// An xlsx workbook, read once per input: either every row of its first sheet and
// its merged ranges by the xlsx reader within small size limits, or the import of
// the workbook into a small layout (titles, values of each field type, record
// shapes of a layout with several record lengths) over a few open records whose
// bytes the table does not all show, so that the rows are matched with them. A bit
// of the input's checksum chooses, so that one input always takes the same road and
// both roads are fuzzed.

#include <cstdlib>

#include <QTextCodec>

#include "editing/xlsximport.h"
#include "model/filechecksum.h"
#include "model/storedrecord.h"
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
    // 中文 and a full-width blank, a cut character, "-0", records shown alike.
    const QList<QByteArray> plain{QByteArray::fromHex("d6d0cec4a1a120202020") + "-0000000" + "A1 " + "memo  ",
                                  QByteArray::fromHex("d6d0cec4202020202020") + "00001250" + "A2 " + "      ",
                                  QByteArray::fromHex("d6d0cec4d7d6b2e26181") + "00000000" + "A3 " + "\xa1\xa1    ",
                                  QByteArray::fromHex("d6d0cec4202020202020") + "00001250" + "A2 " + "      ",
                                  QByteArray(27, ' ')};
    for (const QByteArray &r : plain)
        l.records << StoredRecord::compress(r, compressLevel);
    QTextCodec *codec = l.codec;
    const QList<fieldType> fields = l.fields;
    l.recordValues = [plain, codec, fields](int record) {
        // Values as a decoder shows them: trailing blanks of either width dropped.
        QStringList values;
        for (const fieldType &f : fields) {
            QString v = codec->toUnicode(plain.at(record).mid(f.rowBeginIndex, f.length));
            while (!v.isEmpty() && (v.endsWith(QLatin1Char(' ')) || v.endsWith(QChar(0x3000))))
                v.chop(1);
            values << v;
        }
        return values;
    };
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

    FuzzSupport::GoOn progress;
    if (FileChecksum::of(input.constData(), input.size()).value() & 1) {
        XlsxImport::run(path, layout(FuzzSupport::readSettings(input).compressLevel), &progress);
        return 0;
    }

    XlsxReader reader(path);
    reader.setColumnLimit(64);
    // Small bounds, so that the inputs reach them too.
    reader.setSizeLimits(qint64(1) << 20, qint64(1) << 18);
    if (reader.open(&progress)) {
        XlsxReader::Row row;
        while (reader.readRow(&row)) {
        }
        for (const XlsxReader::MergedRange &range : reader.mergedRanges())
            XlsxReader::referenceOfRange(range);
    }
    reader.errorDetail();
    // However often the workbook names a part, it is read once.
    if (reader.partsRead() > XlsxReader::MaxPartsRead)
        std::abort();
    return 0;
}
