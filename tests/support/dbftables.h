#ifndef DBFTABLES_H
#define DBFTABLES_H

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

// dBase III tables of any size for the tests of reading records from a file that
// changes while it is open: fields ID N(8,0) and NAME C(12) (record length 21),
// record i holding ID i + 1 and NAME "rec" + (i + 1), no record deleted,
// language driver 0x4D (GB18030).
namespace DbfTables
{
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 8 + 12;

// The first 32 bytes of a dBase III table of `count` records (language driver
// 0x4D, GB18030).
inline QByteArray head(quint32 count, int headerLength, int recordLength)
{
    QByteArray out(32, '\0');
    out[0] = '\x03';
    out[1] = char(124);
    out[2] = 1;
    out[3] = 2;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((count >> (8 * i)) & 0xFF);
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xFF);
    out[11] = char(recordLength >> 8);
    out[29] = '\x4D';
    return out;
}

// The table's bytes; `claimed` is the record count the header states (the real
// count when negative).
inline QByteArray table(int records, qint64 claimed = -1)
{
    QByteArray out = head(quint32(claimed < 0 ? records : claimed), kHeaderLength, kRecordLength);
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

// A field of a table made by fieldsTable.
struct Field
{
    const char *name;
    char type;
    int length;
    int decimals;
};

// A dBase III table of the given fields holding `records` as stored (each with its
// deleted flag first), in the code page of `languageDriver`.
inline QByteArray fieldsTable(const QList<Field> &fields, const QList<QByteArray> &records, char languageDriver)
{
    int recordLength = 1;
    for (const Field &f : fields)
        recordLength += f.length;
    QByteArray out = head(quint32(records.size()), 32 + 32 * fields.size() + 1, recordLength);
    out[29] = languageDriver;
    for (const Field &f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        out += d;
    }
    out += '\x0D';
    for (const QByteArray &r : records)
        out += r;
    out += '\x1A';
    return out;
}

// A dBase III table of ID N(8,0) and NAME C(92) (record length 101: blocks of
// reads of 10381 records), record i holding ID i + 1 and the name `names` gives
// it, else "rec" + (i + 1).
inline QByteArray wideTable(int records, const QHash<int, QByteArray> &names = {})
{
    QList<QByteArray> rows;
    rows.reserve(records);
    for (int i = 0; i < records; ++i)
        rows << ' ' + QByteArray::number(i + 1).rightJustified(8, ' ')
                    + names.value(i, "rec" + QByteArray::number(i + 1)).leftJustified(92, ' ', true);
    return fieldsTable({{"ID", 'N', 8, 0}, {"NAME", 'C', 92, 0}}, rows, '\x4D');
}

// A table of one memo field MEMO M(10) (the block number in decimal digits),
// record i pointing at texts[i] in a memo file of its own; an empty text points
// at no memo. Kind "dbt": a dBase III table and memo file (512-byte blocks, each
// text ended by 1A 1A); "dbt4": dBase IV (512-byte blocks, each memo a head of
// FF FF 08 00 and its length with the head, little-endian, before its text);
// "fpt": a FoxPro 2 table and memo file (64-byte blocks, each memo a head of its
// type and length, big-endian, before its text).
struct MemoTable
{
    QByteArray table;
    QByteArray memo;
};

inline MemoTable memoTable(const QString &kind, const QList<QByteArray> &texts)
{
    const bool foxPro = kind == QLatin1String("fpt");
    const bool dBase4 = kind == QLatin1String("dbt4");
    const int blockSize = foxPro ? 64 : 512;
    auto le32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (8 * i)) & 0xFF);
        return out;
    };
    auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (8 * (3 - i))) & 0xFF);
        return out;
    };
    QByteArray memo(512, '\0');
    QList<QByteArray> records;
    for (const QByteArray &text : texts) {
        if (text.isEmpty()) {
            records << QByteArray(11, ' ');
            continue;
        }
        const int block = memo.size() / blockSize;
        records << ' ' + QByteArray::number(block).rightJustified(10, ' ');
        if (foxPro)
            memo += be32(1) + be32(quint32(text.size())) + text;
        else if (dBase4)
            memo += QByteArray("\xFF\xFF\x08\x00", 4) + le32(quint32(text.size() + 8)) + text;
        else
            memo += text + "\x1A\x1A";
        memo += QByteArray((blockSize - memo.size() % blockSize) % blockSize, '\0');
    }
    const quint32 next = quint32(memo.size() / blockSize);
    if (foxPro) {
        memo.replace(0, 4, be32(next));
        memo[6] = char(blockSize >> 8);
        memo[7] = char(blockSize & 0xFF);
    } else {
        memo.replace(0, 4, le32(next));
        memo[16] = dBase4 ? '\0' : '\x03';
        memo[20] = char(blockSize & 0xFF);
        memo[21] = char(blockSize >> 8);
    }
    QByteArray table = fieldsTable({{"MEMO", 'M', 10, 0}}, records, '\x4D');
    table[0] = foxPro ? '\xF5' : dBase4 ? '\x8B' : '\x83';
    return {table, memo};
}

// Byte offset of record `index` in such a table.
inline qint64 recordOffset(int index)
{
    return kHeaderLength + qint64(index) * kRecordLength;
}

// A dBase III table of one field (`type`, `length` bytes) holding `values` as
// stored, one record each (shorter ones padded with blanks).
inline QByteArray oneFieldTable(char type, int length, const QList<QByteArray> &values)
{
    QByteArray out = head(quint32(values.size()), 32 + 32 + 1, 1 + length);
    QByteArray field(32, '\0');
    field.replace(0, 5, "VALUE");
    field[11] = type;
    field[16] = char(length);
    out += field;
    out += '\x0D';
    for (const QByteArray &value : values)
        out += ' ' + value.left(length).leftJustified(length, ' ');
    out += '\x1A';
    return out;
}

// `table` with its header stating `count` records.
inline QByteArray claiming(QByteArray table, quint32 count)
{
    for (int i = 0; i < 4; ++i)
        table[4 + i] = char((count >> (8 * i)) & 0xFF);
    return table;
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
// A table of `count` two-byte records (one field C(1)) whose records are a hole
// of the file (a sparse file: it takes no disk space), no record deleted.
inline bool writeSparse(const QString &path, quint32 count)
{
    QByteArray out = head(count, 32 + 32 + 1, 2);
    QByteArray field(32, '\0');
    field.replace(0, 1, "V");
    field[11] = 'C';
    field[16] = 1;
    out += field;
    out += '\x0D';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
        return false;
    file.close();
    return QFile::resize(path, out.size() + qint64(count) * 2);
}
} // namespace DbfTables

#endif // DBFTABLES_H
