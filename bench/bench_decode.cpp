// Decoding speed of the OFD record decoder, the hot path of rendering, search,
// checks and export.
//
//   bench_decode [--records N]
//
// Builds N (default 1000000) OFD-like records of 500 bytes in memory (C, A and N
// fields; every third record holds GB18030 Chinese text), then decodes every
// record with Utils::getFormatRowValuesFromofdFileContentQByteArrayList, once
// with records stored as they are (compresslevel 0) and once qCompress-ed at
// level 6, and prints records per second. Building and compressing the records
// is not timed.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCodec>

#include "model/utils.h"

namespace {

struct FieldShape {
    const char *type;
    int length;
    int dec;
};

// A realistic trade-confirmation-like layout: 38 fields, 500 bytes.
const FieldShape kFields[] = {
    {"C", 9, 0},  {"C", 9, 0},   {"A", 8, 0},  {"A", 6, 0},   {"C", 6, 0},  {"A", 3, 0},  {"C", 24, 0},
    {"C", 17, 0}, {"N", 16, 2},  {"N", 16, 2}, {"N", 16, 2},  {"N", 16, 4}, {"N", 7, 4},  {"A", 1, 0},
    {"A", 1, 0},  {"C", 120, 0}, {"C", 40, 0}, {"A", 8, 0},   {"A", 8, 0},  {"N", 16, 2}, {"N", 16, 2},
    {"N", 10, 8}, {"C", 20, 0},  {"C", 12, 0}, {"A", 2, 0},   {"A", 3, 0},  {"N", 5, 0},  {"C", 9, 0},
    {"C", 9, 0},  {"N", 16, 2},  {"A", 1, 0},  {"C", 30, 0},  {"A", 4, 0},  {"A", 8, 0},  {"C", 6, 0},
    {"N", 9, 0},  {"C", 3, 0},   {"C", 5, 0},
};

OFDFileDefinition makeLayout(int *rowLength)
{
    QList<OFDFieldDefinition> fields;
    int begin = 0;
    for (const FieldShape &s : kFields) {
        OFDFieldDefinition f;
        f.setFieldType(QString::fromLatin1(s.type));
        f.setLength(s.length);
        f.setDecLength(s.dec);
        f.setRowBeginIndex(begin);
        begin += s.length;
        fields.append(f);
    }
    OFDFileDefinition layout;
    layout.setFieldList(fields);
    layout.setFieldCount(fields.size());
    layout.setRowLength(begin);
    *rowLength = begin;
    return layout;
}

QByteArray makeRecord(int index, QTextCodec *gb)
{
    static const QStringList names = {QStringLiteral("华夏成长混合"), QStringLiteral("易方达稳健收益债券A"),
                                      QStringLiteral("招商中证白酒指数")};
    QByteArray record;
    record.reserve(512);
    unsigned seed = unsigned(index) * 2654435761u + 12345u;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const FieldShape &s : kFields) {
        QByteArray value;
        if (qstrcmp(s.type, "N") == 0) {
            value = QByteArray::number(qulonglong(next()) * 7919u % 100000000000ull);
            value = QByteArray(qMax(0, s.length - value.size()), '0') + value.right(s.length);
        } else if (qstrcmp(s.type, "A") == 0) {
            value = QByteArray::number(next() % 100000000u).rightJustified(s.length, '0', true);
        } else if (s.length >= 40 && index % 3 == 0) {
            value = gb->fromUnicode(names.at(int(next() % 3)));
        } else {
            value = QByteArray("ACCT") + QByteArray::number(next() % 1000000u);
        }
        value.truncate(s.length);
        record += value;
        record += QByteArray(s.length - value.size(), ' ');
    }
    return record;
}

double decodeAll(QList<QByteArray> *records, OFDFileDefinition *layout, int level, qint64 *checksum)
{
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (int row = 0; row < records->size(); ++row) {
        const QStringList values = Utils::getFormatRowValuesFromofdFileContentQByteArrayList(records, layout, level, row);
        sum += values.size() + values.constFirst().size();
    }
    *checksum = sum;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int count = 1000000;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--records"));
    if (at >= 0 && at + 1 < args.size())
        count = qMax(1, args.at(at + 1).toInt());

    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    int rowLength = 0;
    OFDFileDefinition layout = makeLayout(&rowLength);
    std::printf("bench_decode: %d records of %d bytes, %d fields\n", count, rowLength, layout.getFieldCount());

    for (int level : {0, 6}) {
        QList<QByteArray> records;
        records.reserve(count);
        qint64 storedBytes = 0;
        for (int i = 0; i < count; ++i) {
            const QByteArray record = makeRecord(i, gb);
            records.append(level != 0 ? qCompress(record, level) : record);
            storedBytes += records.constLast().size();
        }
        qint64 checksum = 0;
        const double seconds = decodeAll(&records, &layout, level, &checksum);
        std::printf("compresslevel %d: stored %.1f MB, decoded all rows in %.2f s = %.0f records/s "
                    "(%.2f us per record, checksum %lld)\n",
                    level, storedBytes / 1048576.0, seconds, count / seconds, seconds * 1e6 / count,
                    static_cast<long long>(checksum));
        std::fflush(stdout);
    }
    return 0;
}
