#include "view/recordwalk.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <climits>
#include <memory>
#include <vector>

#include "model/dbftable.h"
#include "model/storedrecord.h"

namespace
{
// Records read into memory one after another are scanned together in runs of
// about this many bytes (each pattern over the same bytes, still in the cache),
// where at most kMaxGap bytes (line ends) lie between two records.
constexpr int kRunBytes = 256 * 1024;
constexpr int kMaxGap = 8;
// A call's first run is short and each next one twice as long: where most
// records are candidates, a call ends in its first few records and must not pay
// for gathering a long run first.
constexpr int kFirstRunBytes = 4096;

// Where a call has at least kSharedPieces pieces of this many bytes left, they
// are shared out among several threads (at most kScanThreads, the caller's among
// them): one thread tells records at well under the speed at which memory gives
// their bytes to several (more threads than four were no faster).
constexpr qint64 kSharedPieceBytes = 1024 * 1024;
constexpr qint64 kSharedPieces = 2;
constexpr int kScanThreads = 4;

std::atomic<const RecordWalk::SharingSeam *> sharingSeam{nullptr};

// Records from `first` to `last` (in walk order) that lie one after another in
// memory; first == last: one record, scanned alone.
struct MemoryRun
{
    qint64 first;
    qint64 last;
    const char *begin;
    const char *end;
};

// The run of records from r on (r in range) of about runBytes bytes that lie one
// after another, as a file's records are read, up to `to`.
MemoryRun memoryRunFrom(const QList<QByteArray> &records, qint64 r, qint64 to, int runBytes, bool downwards)
{
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    const QByteArray &first = records.at(int(r));
    const char *begin = first.constData();
    const char *end = begin + first.size();
    qint64 e = r;
    while (!first.isEmpty() && (downwards ? e < to && e + 1 < count : e > to && e > 0) && end - begin < runBytes) {
        const QByteArray &next = records.at(int(e + step));
        const char *nextBegin = next.constData();
        const char *nextEnd = nextBegin + next.size();
        if (next.isEmpty()
            || (downwards ? nextBegin < end || nextBegin - end > kMaxGap : nextEnd > begin || begin - nextEnd > kMaxGap))
            break;
        if (downwards)
            end = nextEnd;
        else
            begin = nextBegin;
        e += step;
    }
    return MemoryRun{r, e, begin, end};
}

// The first candidate of a run (-1: none).
qint64 scanMemoryRun(const QList<QByteArray> &records, const MemoryRun &run, bool downwards,
                     const RecordWalk::RunScan &scan, const RecordWalk::RecordTest &test)
{
    if (run.first == run.last) {
        const QByteArray &record = records.at(int(run.first));
        return test(record.constData(), record.size()) ? run.first : -1;
    }
    RecordWalk::RunRecords list =
        RecordWalk::RunRecords::ofList(records, run.begin, qMin(run.first, run.last), qMax(run.first, run.last));
    return scan(run.begin, int(run.end - run.begin), list, downwards);
}
} // namespace

namespace RecordWalk
{
void setSharingSeam(const SharingSeam *seam)
{
    sharingSeam.store(seam);
}

RunRecords RunRecords::ofList(const QList<QByteArray> &list, const char *bytes, qint64 low, qint64 high)
{
    RunRecords run;
    run.m_list = &list;
    run.m_bytes = bytes;
    run.m_low = low;
    run.m_high = high;
    return run;
}

RunRecords RunRecords::ofBlock(const DbfRowMap &rows, int firstRecord, int length, qint64 lowRow, qint64 highRow)
{
    RunRecords run;
    run.m_rows = &rows;
    run.m_firstRecord = firstRecord;
    run.m_length = length;
    run.m_low = lowRow;
    run.m_high = highRow;
    return run;
}

qint64 firstInMemory(const QList<QByteArray> &records, qint64 from, qint64 to, bool downwards, const RunScan &scan,
                     const RecordTest &test)
{
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    auto inRange = [&](qint64 r) { return downwards ? r <= to : r >= to; };
    // The first runs on this thread, short and each twice as long as the one
    // before: where most records are candidates, a call ends in its first few
    // records.
    qint64 r = from;
    for (int runBytes = kFirstRunBytes; inRange(r) && runBytes < kRunBytes; runBytes *= 2) {
        if (r < 0 || r >= count)
            return r; // (the caller tells what a row without a record holds)
        const MemoryRun run = memoryRunFrom(records, r, to, runBytes, downwards);
        const qint64 found = scanMemoryRun(records, run, downwards, scan, test);
        if (found >= 0)
            return found;
        r = run.last + step;
    }
    if (!inRange(r) || r < 0 || r >= count)
        return r;
    // The rest in long runs, up to the last record in range (a row without a
    // record after it is the answer where no record before it is a candidate).
    const qint64 limit = downwards ? qMin(to, count - 1) : qMax(to, qint64(0));
    const qint64 past = limit + step;
    // The first candidate from `first` to `last`; -1 where there is none, or
    // once stop() says that the rest no longer matters.
    auto scanFrom = [&](qint64 first, qint64 last, auto stop) {
        for (qint64 at = first; downwards ? at <= last : at >= last;) {
            if (stop())
                break;
            const MemoryRun run = memoryRunFrom(records, at, last, kRunBytes, downwards);
            const qint64 found = scanMemoryRun(records, run, downwards, scan, test);
            if (found >= 0)
                return found;
            at = run.last + step;
        }
        return qint64(-1);
    };
    const qint64 left = (limit - r) * step + 1;
    const qint64 pieceRecords = qMax<qint64>(1, kSharedPieceBytes / qMax(1, records.at(int(r)).size()));
    const qint64 pieces = (left + pieceRecords - 1) / pieceRecords;
    const SharingSeam *seam = sharingSeam.load();
    int helpers =
        pieces < kSharedPieces ? 0 : int(qMin<qint64>(pieces, qMin(kScanThreads, QThread::idealThreadCount()))) - 1;
    if (seam && seam->helpers >= 0)
        helpers = int(qMin<qint64>(seam->helpers, pieces - 1));
    if (helpers <= 0) {
        const qint64 found = scanFrom(r, limit, []() { return false; });
        return found >= 0 ? found : past;
    }
    // Pieces of about kSharedPieceBytes taken in walk order by this thread and
    // the helpers, whichever is free. A piece is scanned to its first candidate,
    // and not (or no further) once a piece before it has one: the answer is the
    // candidate of the first piece that has any, all pieces before it scanned.
    std::vector<qint64> found(size_t(pieces), -1);
    std::atomic<qint64> next{0};
    std::atomic<qint64> firstWithCandidate{pieces};
    auto work = [&]() {
        for (;;) {
            const qint64 piece = next.fetch_add(1, std::memory_order_relaxed);
            if (piece >= pieces || piece > firstWithCandidate.load(std::memory_order_relaxed))
                return;
            const qint64 first = r + step * piece * pieceRecords;
            const qint64 last = r + step * (qMin(left, (piece + 1) * pieceRecords) - 1);
            const qint64 candidate = scanFrom(first, last, [&]() {
                return firstWithCandidate.load(std::memory_order_relaxed) < piece;
            });
            if (seam && seam->scanned)
                seam->scanned(candidate);
            if (candidate >= 0) {
                found[size_t(piece)] = candidate;
                qint64 current = firstWithCandidate.load(std::memory_order_relaxed);
                while (piece < current
                       && !firstWithCandidate.compare_exchange_weak(current, piece, std::memory_order_relaxed)) {
                }
            }
            if (seam && seam->told)
                seam->told(candidate);
        }
    };
    // Helpers only from idle threads of the pool: the search never waits for
    // other work to end. (The semaphore is the helpers' own as well: the last
    // one may still be inside release() when this call has returned.)
    const auto done = std::make_shared<QSemaphore>();
    int started = 0;
    for (int k = 0; k < helpers; ++k) {
        if (!QThreadPool::globalInstance()->tryStart([&work, done]() {
                work();
                done->release();
            }))
            break;
        ++started;
    }
    work();
    done->acquire(started);
    for (qint64 candidate : found) {
        if (candidate >= 0)
            return candidate;
    }
    return past;
}

qint64 firstStored(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to, bool downwards,
                   const RecordTest &test)
{
    const qint64 count = records.size();
    const qint64 step = downwards ? 1 : -1;
    for (qint64 r = from; downwards ? r <= to : r >= to; r += step) {
        if (r < 0 || r >= count)
            return r;
        const QByteArray plain = StoredRecord::plain(records.at(int(r)), compressLevel);
        if (test(plain.constData(), plain.size()))
            return r;
    }
    return to + step;
}

qint64 firstInTable(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to, bool downwards,
                    const RunScan &scan)
{
    const qint64 step = downwards ? 1 : -1;
    const int length = table.recordLength();
    qint64 runRows = qMax(1, kFirstRunBytes / length);
    for (qint64 r = from; downwards ? r <= to : r >= to; runRows = qMin<qint64>(2 * runRows, INT_MAX)) {
        if (!rowRecords.contains(int(r)))
            return r;
        // The rows from r on whose records are in the block of r's record (at
        // most runRows of them).
        int first = 0;
        int count = 0;
        const char *block = table.peekBlock(rowRecords.value(int(r)), &first, &count);
        if (!block)
            return r;
        qint64 e = r;
        if (rowRecords.isIdentity()) {
            e = downwards ? qMin(qMin(to, qint64(first) + count - 1), r + runRows - 1)
                          : qMax(qMax(to, qint64(first)), r - runRows + 1);
        } else {
            while (qAbs(e - r) + 1 < runRows
                   && (downwards ? e < to && rowRecords.contains(int(e + 1)) && rowRecords.value(int(e + 1)) < first + count
                                 : e > to && e > 0 && rowRecords.value(int(e - 1)) >= first))
                e += step;
        }
        const qint64 lowRow = qMin(r, e);
        const qint64 highRow = qMax(r, e);
        const int lowRecord = rowRecords.value(int(lowRow));
        const int highRecord = rowRecords.value(int(highRow));
        const char *bytes = block + qint64(lowRecord - first) * length;
        RunRecords run = RunRecords::ofBlock(rowRecords, lowRecord, length, lowRow, highRow);
        const qint64 found = scan(bytes, (highRecord - lowRecord + 1) * length, run, downwards);
        if (found >= 0)
            return found;
        r = e + step;
    }
    return to + step;
}
} // namespace RecordWalk
