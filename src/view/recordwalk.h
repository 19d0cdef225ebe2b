#ifndef RECORDWALK_H
#define RECORDWALK_H

#include <QByteArray>
#include <QList>

#include <functional>

#include "model/dbfrowmap.h"

class DbfTable;

// Walking records to the first candidate of a test on their bytes: records of a
// file held in memory (one after another as they were read, so that a run of
// them is scanned as one stretch of bytes, and long walks shared out in pieces
// among threads), records stored compressed (one at a time), and the rows of a
// DBF table's view (a block of the table at a time). It knows nothing of what is
// looked for: the caller tells a record, or a run of records, from its bytes.
namespace RecordWalk
{
// The records of one run of bytes, met in the order of their places: the
// records [low, high] of a list that lie one after another in memory (with a
// few bytes at most between two, such as line ends), or the fixed-length
// records of a DBF block shown by the view's rows [low, high].
class RunRecords
{
public:
    // Records [low, high] of the list, the first byte of record low at `bytes`.
    static RunRecords ofList(const QList<QByteArray> &list, const char *bytes, qint64 low, qint64 high);
    // The records of a block from record `firstRecord` on, `length` bytes each,
    // shown by the rows [lowRow, highRow] (ascending).
    static RunRecords ofBlock(const DbfRowMap &rows, int firstRecord, int length, qint64 lowRow, qint64 highRow);

    // Readies the run for places met in this direction.
    void rewind(bool downwards)
    {
        if (m_list) {
            m_at = downwards ? m_low : m_high;
            hold();
        }
    }
    // The record of place `at` of the bytes: its key (the record, or the view's
    // row) and where its bytes lie. False for a place in no record of the run (or
    // of no row of the view).
    bool locate(int place, qint64 *key, int *begin, int *length)
    {
        if (m_list) {
            while (m_at < m_high && place >= m_atEnd && place >= int(m_list->at(int(m_at + 1)).constData() - m_bytes)) {
                ++m_at;
                hold();
            }
            while (m_at > m_low && place < m_atBegin) {
                --m_at;
                hold();
            }
            *key = m_at;
            *begin = m_atBegin;
            *length = m_atEnd - m_atBegin;
            return place < m_atEnd; // else between it and the next
        }
        // The record in hand, or the one the place lies in.
        if (place < m_atBegin || place >= m_atBegin + m_length) {
            m_at = place / m_length;
            m_atBegin = int(m_at) * m_length;
        }
        const int record = m_firstRecord + int(m_at);
        *begin = m_atBegin;
        *length = m_length;
        if (m_rows->isIdentity()) {
            *key = record;
            return true;
        }
        // The row that shows the record, if any: rows show records in ascending order.
        qint64 lo = m_low;
        qint64 hi = m_high;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (m_rows->value(int(mid)) < record)
                lo = mid + 1;
            else
                hi = mid;
        }
        *key = lo;
        return m_rows->value(int(lo)) == record;
    }
    // The first and the last key of the run.
    qint64 low() const { return m_low; }
    qint64 high() const { return m_high; }
    // Where the record of a row of a DBF block lies in the run's bytes.
    qint64 offsetOfRow(qint64 row) const { return qint64(m_rows->value(int(row)) - m_firstRecord) * m_length; }
    // Where the bytes of the record of a key of the run lie.
    void bytesOf(qint64 key, int *begin, int *length) const
    {
        if (m_list) {
            const QByteArray &record = m_list->at(int(key));
            *begin = int(record.constData() - m_bytes);
            *length = record.size();
        } else {
            *begin = int(offsetOfRow(key));
            *length = m_length;
        }
    }

private:
    void hold()
    {
        const QByteArray &record = m_list->at(int(m_at));
        m_atBegin = int(record.constData() - m_bytes);
        m_atEnd = m_atBegin + record.size();
    }

    const QList<QByteArray> *m_list = nullptr;
    const char *m_bytes = nullptr;
    const DbfRowMap *m_rows = nullptr;
    int m_firstRecord = 0;
    int m_length = 1;
    qint64 m_low = 0;
    qint64 m_high = 0;
    // The list's record in hand, and where its bytes lie.
    qint64 m_at = 0;
    int m_atBegin = 0;
    int m_atEnd = 0;
};

// The key of the first candidate of a run in the direction, or -1 when the run
// has none. Called from several threads at once.
using RunScan = std::function<qint64(const char *bytes, int size, RunRecords &records, bool downwards)>;
// Whether the record of these bytes is a candidate.
using RecordTest = std::function<bool(const char *data, int size)>;

// The first record from `from` to `to` (both included; `to` is not above `from`
// upwards) that is a candidate, or the record after `to` in the direction when
// none is; a place outside the list is the answer when no record before it is a
// candidate. Records as read (not compressed): runs of records that lie one
// after another go to `scan`, a record alone to `test`.
qint64 firstInMemory(const QList<QByteArray> &records, qint64 from, qint64 to, bool downwards, const RunScan &scan,
                     const RecordTest &test);
// For tests: how a long walk over records in memory, or over a DBF table's
// blocks, is shared out among threads (none set: as the machine and the call say).
struct SharingSeam
{
    // Helpers started beside the caller (-1: as many as the call would).
    int helpers = -1;
    // Called on the thread that scanned a piece, with the piece's first
    // candidate (-1: none), before it tells the others and after.
    std::function<void(qint64 candidate)> scanned;
    std::function<void(qint64 candidate)> told;
    // Called on the thread about to read a block of a DBF table shared out, with
    // the first and the last of its rows walked (ascending).
    std::function<void(qint64 lowRow, qint64 highRow)> tableRows;
};
void setSharingSeam(const SharingSeam *seam);

// The same over records stored compressed at the level, each made plain and
// tested alone.
qint64 firstStored(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to, bool downwards,
                   const RecordTest &test);
// The same over the rows of a DBF table's view (`rowRecords` tells the record of
// each row; a row without a record is the answer), a block of the table's
// records at a time, as runs that grow.
qint64 firstInTable(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to, bool downwards,
                    const RunScan &scan);

// Readies the threads the walks share their work with (made once, without waiting
// for them) and a table's memory for them, so that a walk finds them ready once
// its first short runs are done: called as a search starts. `table` may be null.
void prepareSharing(const DbfTable *table);
} // namespace RecordWalk

#endif // RECORDWALK_H
