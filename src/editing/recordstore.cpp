/*
 * Changes the list of record bytes held in memory and works out the header's record-count line.
 * Insertion and removal each build one new list in a single pass and swap it into the store; a
 * cancelled removal leaves the store as it was. selectedRows merges the selected spans and counts
 * them before listing any row, so TooMany costs no per-row work. The count-line helpers give the
 * header's number for a record count.
 */
#include "editing/recordstore.h"

#include <algorithm>

#include <QPair>

namespace RecordStore
{
QByteArray blankOfdRecord(int rowLength)
{
    // A negative length gives an empty record.
    return QByteArray(qMax(0, rowLength), ' ');
}

QByteArray blankFixedRecord(const QHash<int, int> &allowedLengths)
{
    // Zero means no key found yet; keys below 1 are skipped. For example, keys {0, 80, 120} give
    // 80 blanks.
    int shortest = 0;
    for (auto it = allowedLengths.cbegin(); it != allowedLengths.cend(); ++it) {
        if (it.key() >= 1 && (shortest == 0 || it.key() < shortest))
            shortest = it.key();
    }
    return QByteArray(shortest, ' ');
}

void insertRecords(QList<QByteArray> &store, int at, const QList<QByteArray> &records)
{
    if (records.isEmpty())
        return;
    // Out-of-range positions clamp, so -3 becomes 0 and anything past the end becomes size.
    at = qBound(0, at, store.size());
    // Appending at the end needs no rebuilt list.
    if (at == store.size()) {
        store.append(records);
        return;
    }
    // One new list: inserting one record at a time would move the tail each time.
    QList<QByteArray> merged;
    merged.reserve(store.size() + records.size());
    for (int i = 0; i < at; ++i)
        merged.append(store.at(i));
    merged.append(records);
    for (int i = at; i < store.size(); ++i)
        merged.append(store.at(i));
    store.swap(merged);
}

TaskResult removeRecords(QList<QByteArray> &store, const QVector<int> &indexes, TaskProgress *progress,
                         int *removed)
{
    if (removed)
        *removed = 0;
    // The records that stay, in one pass; the store changes only at the end.
    QList<QByteArray> kept;
    kept.reserve(store.size());
    // An index below next, which is a repeat or out of order, or one past the end, is skipped and
    // not counted. For example, store size 5 with indexes {1, 1, 3, 9} keeps 0, 2, 4 and removes
    // 2.
    int next = 0; // next store index not yet taken over
    int count = 0;
    for (int listed = 0; listed < indexes.size(); ++listed) {
        // Cancelling returns before the swap, so the store is untouched and *removed stays 0.
        if (progress && !progress->step(count))
            return TaskResult::Cancelled;
        const int index = indexes.at(listed);
        if (index < next || index >= store.size())
            continue;
        for (; next < index; ++next)
            kept.append(store.at(next));
        next = index + 1;
        ++count;
    }
    for (; next < store.size(); ++next)
        kept.append(store.at(next));
    store.swap(kept);
    if (removed)
        *removed = count;
    return TaskResult::Success;
}

RowsResult selectedRows(const QList<FieldValidation::Range> &ranges, int limit, TaskProgress *progress,
                        QVector<int> *rows)
{
    rows->clear();
    // The ranges' rows as sorted, merged spans: each row once, without a set.
    QVector<QPair<int, int>> spans;
    spans.reserve(ranges.size());
    for (const FieldValidation::Range &range : ranges) {
        // Ranges with top above bottom are dropped.
        if (range.top <= range.bottom)
            spans.append(qMakePair(range.top, range.bottom));
    }
    std::sort(spans.begin(), spans.end());
    QVector<QPair<int, int>> merged;
    qint64 total = 0;
    for (const QPair<int, int> &span : qAsConst(spans)) {
        // Overlapping or touching spans merge; qint64 keeps bottom + 1 from overflowing. For
        // example, [2,5], [4,8], [9,9] become [2,9], and total runs 4, 7, 8.
        if (!merged.isEmpty() && qint64(span.first) <= qint64(merged.last().second) + 1) {
            if (span.second > merged.last().second) {
                total += span.second - merged.last().second;
                merged.last().second = span.second;
            }
        } else {
            merged.append(span);
            total += qint64(span.second) - span.first + 1;
        }
    }
    // The count is known before any row is listed, so rows stays empty here.
    if (total > limit)
        return RowsResult::TooMany;

    rows->reserve(int(total));
    for (const QPair<int, int> &span : qAsConst(merged)) {
        for (int row = span.first; row <= span.second; ++row) {
            // A cancel clears any rows already listed.
            if (progress && !progress->step(rows->size())) {
                rows->clear();
                return RowsResult::Cancelled;
            }
            rows->append(row);
        }
    }
    return RowsResult::Ok;
}

QString ofdCountLine(qint64 count, int width)
{
    // A negative width acts as 0. For example, 42 at width 6 gives "000042", while 1234567 is
    // written whole.
    return QString::number(count).rightJustified(qMax(0, width), QLatin1Char('0'));
}

bool fixedCountLine(const QString &line, qint64 count, QString *out)
{
    bool number = false;
    // Any line that parses as a double counts as a number, decimals included.
    line.toDouble(&number);
    if (!number)
        return false;
    const QString digits = QString::number(count);
    // A zero-padded field keeps its width, whatever that width is.
    if (line.size() > 1 && line.startsWith(QLatin1Char('0')))
        *out = digits.rightJustified(line.size(), QLatin1Char('0'));
    else
        *out = digits;
    return true;
}
} // namespace RecordStore
