#ifndef DBFTABLES_H
#define DBFTABLES_H

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// dBase III tables of any size for the tests of reading records from a file that
// changes while it is open: fields ID N(8,0) and NAME C(12) (record length 21),
// record i holding ID i + 1 and NAME "rec" + (i + 1), no record deleted,
// language driver 0x4D (GB18030).
namespace DbfTables
{
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 8 + 12;

// The table's bytes; `claimed` is the record count the header states (the real
// count when negative).
inline QByteArray table(int records, qint64 claimed = -1)
{
    QByteArray out(32, '\0');
    out[0] = '\x03';
    out[1] = char(124);
    out[2] = 1;
    out[3] = 2;
    const quint32 count = quint32(claimed < 0 ? records : claimed);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((count >> (8 * i)) & 0xFF);
    out[8] = char(kHeaderLength & 0xFF);
    out[9] = char(kHeaderLength >> 8);
    out[10] = char(kRecordLength & 0xFF);
    out[11] = char(kRecordLength >> 8);
    out[29] = '\x4D';
    auto field = [&out](const char *name, char type, int length, int decimals) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(name)), name);
        d[11] = type;
        d[16] = char(length);
        d[17] = char(decimals);
        out += d;
    };
    field("ID", 'N', 8, 0);
    field("NAME", 'C', 12, 0);
    out += '\x0D';
    out.reserve(out.size() + records * kRecordLength + 1);
    for (int i = 0; i < records; ++i) {
        out += ' ';
        out += QByteArray::number(i + 1).rightJustified(8, ' ');
        out += ("rec" + QByteArray::number(i + 1)).leftJustified(12, ' ');
    }
    out += '\x1A';
    return out;
}

// Byte offset of record `index` in such a table.
inline qint64 recordOffset(int index)
{
    return kHeaderLength + qint64(index) * kRecordLength;
}

// Moves the file's modification time `seconds` on, as a later write would.
inline bool touch(const QString &path, int seconds = 10)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.setFileTime(modified.addSecs(seconds), QFileDevice::FileModificationTime);
}

// Cuts the file to `size` bytes.
inline bool cut(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

// Writes `bytes` at `offset` in place (the size stays) and moves the modification time on.
inline bool rewrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return touch(path);
}
} // namespace DbfTables

#endif // DBFTABLES_H
