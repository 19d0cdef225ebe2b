/*
 * Finds records whose primary-key values repeat those of an earlier record, and writes the
 * conflicts as a report. run reads each record's key values, hashes them and asks the
 * open-addressing index; on equal hashes the earlier record is read again and compared value by
 * value, so a hash collision between different keys is never counted. Each conflict pairs a record
 * with the first record of its key, in store order. writeReport then streams these conflicts
 * through ReportWriter, flushing per batch and stepping the progress; a refused step returns
 * Cancelled.
 */
#include "checks/primarykeycheck.h"

#include <cstring>

#include "checks/reportwriter.h"
#include "model/taskprogress.h"

namespace
{
constexpr quint64 kMultiplier = Q_UINT64_C(0x9E3779B97F4A7C15);

inline quint64 mixIn(quint64 h, quint64 word)
{
    // Xor in the word, multiply, then fold the high bits down by 29.
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

// The table index uses only the low bits (hash & mask), so the bits are spread until every input
// bit reaches them.
inline quint64 finalMix(quint64 k)
{
    k ^= k >> 33;
    k *= Q_UINT64_C(0xff51afd7ed558ccd);
    k ^= k >> 33;
    k *= Q_UINT64_C(0xc4ceb9fe1a85ec53);
    k ^= k >> 33;
    return k;
}

// The smallest power of two that is at least n, never below 16: n = 22 gives 32. A power of two
// lets `& mask` act as the modulo.
size_t powerOfTwoAtLeast(size_t n)
{
    size_t p = 16;
    while (p < n)
        p *= 2;
    return p;
}
} // namespace

void PrimaryKeyIndex::clear()
{
    // Swapping with an empty vector gives the memory back, which clear() on the vector would not.
    std::vector<Slot>().swap(table);
    count = 0;
}

void PrimaryKeyIndex::reserve(int records)
{
    // Twice the records plus two keeps the table at most half full: 1000 records give 2002, which
    // rounds up to 2048. A negative count counts as 0, giving 16.
    const size_t wanted = powerOfTwoAtLeast(size_t(qMax(records, 0)) * 2 + 2);
    if (wanted > table.size())
        grow(wanted);
}

// The stored hashes are reused, so no key is read again; each used slot is placed by linear
// probing, and count stays as it was.
void PrimaryKeyIndex::grow(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(table);
    table.assign(capacity, Slot{0, -1});
    const size_t mask = capacity - 1;
    for (const Slot &slot : old) {
        if (slot.record < 0)
            continue;
        size_t i = size_t(slot.hash) & mask;
        while (table[i].record >= 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
}

namespace PrimaryKeyCheck
{
QString keyText(const QStringList &values)
{
    QString text;
    for (const QString &value : values) {
        if (!text.isEmpty())
            text += QLatin1Char('-');
        // {"A", "", "7"} shows as "A-NULL-7".
        text += value.isEmpty() ? QStringLiteral("NULL") : value;
    }
    return text;
}

quint64 keyHash(const QStringList &values)
{
    // The +1 here and on each length matters because mixIn(0, 0) returns 0, so an empty list or an
    // empty value still changes the state.
    quint64 h = mixIn(0, quint64(values.size()) + 1);
    for (const QString &value : values) {
        // The length first, so that where one value ends is part of the hash.
        const size_t bytes = size_t(value.size()) * sizeof(QChar);
        h = mixIn(h, quint64(bytes) + 1);
        const char *p = reinterpret_cast<const char *>(value.constData());
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            quint64 word;
            memcpy(&word, p + i, 8);
            h = mixIn(h, word);
        }
        // A tail shorter than 8 bytes is zero-padded: a 5-character value is 10 bytes, one full
        // word plus a 2-byte tail.
        if (i < bytes) {
            quint64 word = 0;
            memcpy(&word, p + i, bytes - i);
            h = mixIn(h, word);
        }
    }
    return finalMix(h);
}

Outcome run(int recordCount, const KeyReader &read, PrimaryKeyIndex &index, QList<primaryItem> &conflicts,
            TaskProgress *progress)
{
    index.reserve(recordCount);
    QStringList values;
    // A separate buffer, so reading the candidate does not overwrite the current record's values.
    QStringList earlier;
    for (int r = 0; r < recordCount; ++r) {
        read(r, values);
        const int first = index.findOrInsert(keyHash(values), r, [&](int candidate) {
            read(candidate, earlier);
            return earlier == values;
        });
        // Duplicates pair with the first record of the key: records 0, 4 and 9 with one key give
        // (4, 0) and (9, 0).
        if (first >= 0)
            conflicts.append(primaryItem{keyText(values), r, first});
        // For 2500 records the progress steps with 1, 1001, 2001 and 2500.
        if ((r % kBatch == 0 || r == recordCount - 1) && progress && !progress->step(r + 1))
            return Outcome::Cancelled;
    }
    return Outcome::Finished;
}

QStringList reportColumnTitles()
{
    return {QStringLiteral("主键键值"), QStringLiteral("数据行号"), QStringLiteral("冲突行号")};
}

QVector<bool> reportNumberColumns()
{
    return {false, true, true};
}

QString unfinishedNotice(qint64 written, qint64 total)
{
    return QStringLiteral("报告未完成:写入第%1条冲突记录后任务被终止(共%2条),之后的冲突记录没有写入").arg(written).arg(total);
}

Outcome writeReport(ReportWriter &writer, const QString &title, const QList<primaryItem> &conflicts,
                    TaskProgress *progress)
{
    // The head is flushed before any row, so a failing device is found before any conflict line is
    // written.
    writer.writeHead(title, reportColumnTitles());
    if (!writer.flush())
        return Outcome::WriteFailed;
    const int total = conflicts.size();
    for (int i = 0; i < total; ++i) {
        const primaryItem &item = conflicts.at(i);
        // Widened to qint64 before adding 1, so the largest int index still prints correctly.
        writer.addRow({item.key, QString::number(qint64(item.row) + 1), QString::number(qint64(item.conflictRow) + 1)});
        if (i % kBatch == 0 || i == total - 1) {
            if (!writer.flush())
                return Outcome::WriteFailed;
            if (progress && !progress->step(i + 1)) {
                writer.finishUnfinished(unfinishedNotice(i + 1, total));
                // If the unfinished notice cannot be written out, the result is WriteFailed rather
                // than Cancelled.
                return writer.flush() ? Outcome::Cancelled : Outcome::WriteFailed;
            }
        }
    }
    writer.finish();
    return writer.flush() ? Outcome::Finished : Outcome::WriteFailed;
}
} // namespace PrimaryKeyCheck
