#include "view/recordwalk.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

#include "model/dbftable.h"
#include "model/sharedwork.h"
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

// Whether the rest of a piece no longer matters (a piece before it has a candidate).
using StopAsked = std::function<bool()>;
// The first candidate of a piece (-1: none, or given up once stop() says so),
// scanned by the worker of this number (0: the caller).
using PieceScan = std::function<qint64(qint64 piece, const StopAsked &stop, int worker)>;

// The first candidate of pieces 0 .. pieces - 1 (in walk order), -1 where none
// has any. Where there are enough of them, they are taken in walk order by this
// thread and idle threads of the pool, whichever is free. A piece is scanned to
// its first candidate, and not (or no further) once a piece before it has one:
// the answer is the candidate of the first piece that has any, every piece
// before it scanned.
qint64 firstOfPieces(qint64 pieces, int threads, const PieceScan &scanPiece)
{
    const RecordWalk::SharingSeam *seam = sharingSeam.load();
    int helpers = pieces < kSharedPieces ? 0 : SharedWork::helpersFor(pieces, threads);
    if (seam && seam->helpers >= 0)
        helpers = int(std::min<qint64>({qint64(seam->helpers), pieces - 1, qint64(threads - 1)}));
    if (helpers <= 0) {
        const StopAsked never = []() { return false; };
        for (qint64 piece = 0; piece < pieces; ++piece) {
            const qint64 candidate = scanPiece(piece, never, 0);
            if (candidate >= 0)
                return candidate;
        }
        return -1;
    }
    std::vector<qint64> found(size_t(pieces), -1);
    std::atomic<qint64> next{0};
    std::atomic<qint64> firstWithCandidate{pieces};
    SharedWork::run(helpers, [&](int worker) {
        for (;;) {
            const qint64 piece = next.fetch_add(1, std::memory_order_relaxed);
            if (piece >= pieces || piece > firstWithCandidate.load(std::memory_order_relaxed))
                return;
            const qint64 candidate = scanPiece(
                piece, [&]() { return firstWithCandidate.load(std::memory_order_relaxed) < piece; }, worker);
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
    });
    for (qint64 candidate : found) {
        if (candidate >= 0)
            return candidate;
    }
    return -1;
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
    const qint64 found = firstOfPieces(pieces, kScanThreads, [&](qint64 piece, const StopAsked &stop, int) {
        const qint64 first = r + step * piece * pieceRecords;
        const qint64 last = r + step * (qMin(left, (piece + 1) * pieceRecords) - 1);
        return scanFrom(first, last, stop);
    });
    return found >= 0 ? found : past;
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

void prepareSharing(const DbfTable *table)
{
    // (Once: the pool keeps the threads it has made.)
    static std::once_flag threadsReadied;
    std::call_once(threadsReadied, []() { SharedWork::prepare(SharedWork::helpersFor(kScanThreads, kScanThreads)); });
    if (table)
        table->prepareSharedReading();
}

qint64 firstInTable(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to, bool downwards,
                    const RunScan &scan)
{
    const qint64 step = downwards ? 1 : -1;
    const int length = table.recordLength();
    auto inRange = [&](qint64 r) { return downwards ? r <= to : r >= to; };
    // The first runs on this thread from the block in hand, short and each twice
    // as long as the one before (where most records are candidates, a call ends in
    // its first few records), then the rest in whole blocks, shared out where
    // there are several.
    qint64 runRows = qMax(1, kFirstRunBytes / length);
    qint64 r = from;
    auto walkBlockInHand = [&]() {
        // The rows from r on whose records are in the block of r's record (at
        // most runRows of them); false where the block cannot be read.
        int first = 0;
        int count = 0;
        const char *block = table.peekBlock(rowRecords.value(int(r)), &first, &count);
        if (!block)
            return qint64(-2);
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
        r = e + step;
        return found;
    };
    if (!rowRecords.contains(int(r)))
        return r;
    // The last row in range that shows a record (a row without a record after it
    // is the answer where no record before it is a candidate), and the number of
    // blocks from a row's record to its record.
    const qint64 limit = downwards ? qMin<qint64>(to, rowRecords.size() - 1) : qMax<qint64>(to, 0);
    const qint64 past = limit + step;
    const qint64 perBlock = table.blockRecords();
    auto blocksFrom = [&](qint64 row) {
        return qAbs(rowRecords.value(int(limit)) / perBlock - rowRecords.value(int(row)) / perBlock) + 1;
    };
    // The first runs from the block in hand; past them, or at a block not in hand,
    // the rest block by block, shared out where enough blocks are left (else from
    // the block in hand, in runs that grow).
    for (; inRange(r); runRows = qMin<qint64>(2 * runRows, INT_MAX)) {
        if (!rowRecords.contains(int(r)))
            return r;
        if ((runRows * length >= kRunBytes || !table.holdsRecord(rowRecords.value(int(r))))
            && blocksFrom(r) >= kSharedPieces)
            break;
        const qint64 at = r;
        const qint64 found = walkBlockInHand();
        if (found == -2)
            return at;
        if (found >= 0)
            return found;
    }
    if (!inRange(r))
        return to + step;
    const qint64 pieces = blocksFrom(r);
    // The rest block by block, shared out.
    const qint64 lowRow = qMin(r, limit);
    const qint64 highRow = qMax(r, limit);
    const qint64 firstBlock = rowRecords.value(int(r)) / perBlock;
    // The first row of [lowRow, highRow] whose record is `record` or above
    // (highRow + 1 for none): rows show records in ascending order.
    auto firstRowFrom = [&](qint64 record) {
        if (rowRecords.isIdentity())
            return qBound(lowRow, record, highRow + 1);
        qint64 lo = lowRow;
        qint64 hi = highRow + 1;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (rowRecords.value(int(mid)) < record)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    if (!table.startSharedReading())
        return r;
    std::atomic<bool> unread{false};
    const SharingSeam *seam = sharingSeam.load();
    const int threads = qMin(kScanThreads, DbfTable::sharedReaders());
    const qint64 found = firstOfPieces(pieces, threads, [&](qint64 piece, const StopAsked &stop, int worker) {
        const qint64 block = firstBlock + step * piece;
        const qint64 blockFirst = block * perBlock;
        const qint64 rowLow = firstRowFrom(blockFirst);
        const qint64 rowHigh = firstRowFrom(blockFirst + perBlock) - 1;
        if (rowLow > rowHigh)
            return qint64(-1);
        if (seam && seam->tableRows)
            seam->tableRows(rowLow, rowHigh);
        // The block is read in runs of records, in file order, each tested while it
        // is in the cache: downwards, up to the first candidate (the rest is read
        // only to be checked); upwards, every run, a later candidate being nearer.
        qint64 candidate = -1;
        const bool read = table.readSharedBlock(int(block), worker, [&](const char *bytes, int firstRecord, int count) {
            if (downwards && candidate >= 0)
                return true;
            if (stop())
                return false;
            const qint64 low = qMax(rowLow, firstRowFrom(firstRecord));
            const qint64 high = qMin(rowHigh, firstRowFrom(qint64(firstRecord) + count) - 1);
            if (low > high)
                return true;
            const int lowRecord = rowRecords.value(int(low));
            const int highRecord = rowRecords.value(int(high));
            RunRecords run = RunRecords::ofBlock(rowRecords, lowRecord, length, low, high);
            const qint64 found = scan(bytes + qint64(lowRecord - firstRecord) * length,
                                      (highRecord - lowRecord + 1) * length, run, downwards);
            if (found >= 0)
                candidate = found;
            return true;
        });
        if (!read) {
            // The row is the answer: its record cannot be read as it was.
            unread.store(true, std::memory_order_relaxed);
            return downwards ? rowLow : rowHigh;
        }
        return stop() ? qint64(-1) : candidate;
    });
    table.endSharedReading(!unread.load());
    return found >= 0 ? found : past;
}
} // namespace RecordWalk
