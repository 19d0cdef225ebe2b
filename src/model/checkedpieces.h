#ifndef CHECKEDPIECES_H
#define CHECKEDPIECES_H

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "model/filechecksum.h"
#include "model/sharedwork.h"

// The proof that the bytes a DBF table handed out are still those of its file:
// the pieces of the file as first read, their checksums, and the memory their
// readers read into.

// Reads `size` bytes at `offset` of the open file into `to` as the file holds them
// now, past any buffer of the QFile; how many it read (fewer at its end), -1 on
// an error.
qint64 readNowInto(const QFile &file, qint64 offset, char *to, qint64 size);

// `size` bytes at `offset` of the open file as the file holds them now (fewer at
// its end, none on an error).
QByteArray readNow(const QFile &file, qint64 offset, qint64 size);

// Threads (the caller's among them) that compare the pieces a job used at its end,
// and that read a table's blocks for one walk at once; each reads in runs of at
// most kReaderRunBytes bytes (which stay in the cache while they are tested).
constexpr int kReaders = 4;
constexpr qint64 kReaderRunBytes = 256 * 1024;

// Memory taken the first time it is asked for and kept, with its pages made
// present at once: a page first touched costs a fault of its own, which on some
// virtual machines costs more than copying a page into it.
class PresentMemory
{
public:
    PresentMemory() = default;
    PresentMemory(const PresentMemory &) = delete;
    PresentMemory &operator=(const PresentMemory &) = delete;
    ~PresentMemory() { release(); }

    // `bytes` bytes (the memory held before is given back where it is of
    // another size); null where none can be had.
    char *take(size_t bytes)
    {
        if (m_base && m_size == bytes)
            return m_base;
        release();
        if (bytes == 0)
            return nullptr;
        void *mapped =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mapped != MAP_FAILED) {
            m_base = static_cast<char *>(mapped);
            m_mapped = true;
        } else {
            m_base = new (std::nothrow) char[bytes];
            m_mapped = false;
        }
        m_size = m_base ? bytes : 0;
        return m_base;
    }

private:
    void release()
    {
        if (m_mapped)
            ::munmap(m_base, m_size);
        else
            delete[] m_base;
        m_base = nullptr;
        m_size = 0;
        m_mapped = false;
    }

    char *m_base = nullptr;
    size_t m_size = 0;
    bool m_mapped = false;
};

// Memory for the threads that read beside each other, runs of the same size for
// each: taken by take() on one thread before they start, then handed to each by
// of().
class ReaderMemory
{
public:
    bool take(qint64 runBytes)
    {
        m_base = m_memory.take(size_t(kReaders) * size_t(runBytes));
        m_run = m_base ? runBytes : 0;
        return m_base != nullptr;
    }
    qint64 runBytes() const { return m_run; }
    // The memory of reader `reader` (0 .. kReaders - 1); null before take().
    char *of(int reader) const
    {
        return m_base && reader >= 0 && reader < kReaders ? m_base + reader * m_run : nullptr;
    }

private:
    PresentMemory m_memory;
    char *m_base = nullptr;
    qint64 m_run = 0;
};

// The checksum of a piece of a file as read; 0 stands for a piece not read yet.
quint64 pieceChecksum(const char *bytes, qint64 size);

// A file read in pieces of one size, one piece in hand at a time: the blocks of
// records of a table, the chunks of its memo file. The checksum of every piece is
// kept when it is first read. A piece read again must hold the bytes it held then:
// the file may have been rewritten with its modification time put back. And when
// the file's change time moves, which such a rewrite and a change of its
// permissions, owner or links all do, every piece read so far is read again and
// compared, the one in hand and those passed before alike: a job that went over
// them must not have handed out bytes the file no longer holds.
//
// A job that reports a result (an export, a filter) does not rely on the times at
// all: every piece is marked with the number of the last reading that used it
// (DbfTable::readingMark), and the job's end compares the pieces it used.
class CheckedPieces
{
public:
    // The bytes [begin, begin + size) of the file (as many as it held when it
    // was opened), in pieces of pieceSize bytes.
    void setUp(qint64 begin, qint64 size, qint64 pieceSize)
    {
        endComparing();
        m_begin = begin;
        m_size = size;
        m_pieceSize = qMax<qint64>(1, pieceSize);
        const size_t count = size_t((size + m_pieceSize - 1) / m_pieceSize);
        m_sums.assign(count, 0);
        m_usedBy.assign(count, 0);
        m_heldSize = 0;
        m_held = -1;
        m_reading = 0;
    }
    qint64 pieceSize() const { return m_pieceSize; }

    // The pieces handed out from now on are used by `reading` (numbers only grow);
    // so is the piece in hand, whose bytes a job may take without another read.
    void startReading(quint32 reading)
    {
        m_reading = reading;
        if (m_held >= 0)
            m_usedBy[size_t(m_held)] = reading;
    }
    // Counts piece `index` (read before) as used by the reading going on.
    void markUsed(qint64 index)
    {
        if (index >= 0 && size_t(index) < m_usedBy.size() && m_sums[size_t(index)] != 0)
            m_usedBy[size_t(index)] = m_reading;
    }

    // Reads piece `index` in runs of at most `runBytes` bytes (the last one may be
    // shorter) into `buffer`, in file order, handing each run to each(bytes,
    // offset in the piece, size), which answers whether to go on. Then the piece
    // is checked as hold() checks it and counted as used by the reading going on,
    // without becoming the one in hand: for a walk whose pieces several threads
    // read at once (never one piece by two threads at once, and nothing else
    // reading meanwhile). A piece left when each() answers false is neither
    // checked nor counted (true). False as for hold(): the runs handed out were
    // then not the bytes first read.
    template <typename Each>
    bool readInRuns(const QFile &file, qint64 index, char *buffer, qint64 runBytes, Each each)
    {
        const qint64 size = sizeOf(index);
        FileChecksum sum;
        for (qint64 at = 0; at < size; at += runBytes) {
            const qint64 run = qMin(runBytes, size - at);
            if (readNowInto(file, m_begin + index * m_pieceSize + at, buffer, run) < run)
                return false;
            sum.add(buffer, run);
            if (!each(static_cast<const char *>(buffer), at, run))
                return true;
        }
        quint64 &kept = m_sums[size_t(index)];
        const quint64 now = qMax<quint64>(1, sum.value());
        // (A piece read before is not written to: a comparison begun may be reading
        // its checksum.)
        if (kept == 0)
            kept = now;
        else if (kept != now)
            return false;
        m_usedBy[size_t(index)] = m_reading;
        return true;
    }

    // Makes piece `index` the one in hand. False when the file no longer holds it
    // whole (every byte counted at the open was there then: it was cut since) or
    // holds other bytes than when it was first read; no piece is in hand then.
    bool hold(const QFile &file, qint64 index)
    {
        if (index == m_held) {
            m_usedBy[size_t(index)] = m_reading;
            return true;
        }
        m_held = -1;
        m_heldSize = 0;
        // Read into the memory of the piece read before, in one call.
        const qint64 size = sizeOf(index);
        // (Memory for the largest piece the file has: a small file takes no more.)
        char *into = m_memory.take(size_t(largestPiece()));
        if (!into || readNowInto(file, m_begin + index * m_pieceSize, into, size) < size)
            return false;
        quint64 &sum = m_sums[size_t(index)];
        const quint64 now = pieceChecksum(into, size);
        if (sum == 0)
            sum = now;
        else if (sum != now)
            return false;
        m_usedBy[size_t(index)] = m_reading;
        m_held = index;
        m_heldSize = size;
        m_heldBytes = into;
        return true;
    }

    // The piece in hand (-1 for none), and its bytes: heldSize() of them (none
    // without a piece in hand).
    qint64 heldIndex() const { return m_held; }
    const char *heldBytes() const { return m_heldBytes; }
    int heldSize() const { return int(m_heldSize); }

    // Whether every piece read so far (used by reading `since` or a later one)
    // still holds on disk the bytes it held when it was read.
    // Many pieces are compared by this thread and idle threads of the pool at once,
    // each reading in runs into the memory kept for its number.
    bool readPiecesUnchanged(const QFile &file, quint32 since = 0) const
    {
        if (m_comparing) {
            // The comparison begun answers, if it is this one; else it ends first,
            // so that the readers' memory has one user.
            std::unique_ptr<Comparing> begun = std::move(m_comparing);
            begun->job->join();
            if (begun->since == since && &begun->file == &file)
                return !begun->differs.load();
        }
        std::unique_ptr<Comparing> comparing = comparingSince(file, since);
        if (!comparing)
            return true;
        if (!takeReaders())
            return false;
        SharedWork::run(SharedWork::helpersFor((long long)comparing->used.size(), kReaders),
                        [&](int reader) { compareShare(*comparing, reader); });
        return !comparing->differs.load();
    }

    // Begins the comparison readPiecesUnchanged(file, since) makes on idle threads
    // of the pool, and returns at once: that call, made later, takes the share left
    // and answers. Meanwhile this thread may read pieces (hold): a piece being
    // compared was read before and is not written to, and the readers' memory is
    // the comparison's until it ends. Without an idle thread it is all made then.
    void beginComparing(const QFile &file, quint32 since) const
    {
        endComparing();
        std::unique_ptr<Comparing> comparing = comparingSince(file, since);
        if (!comparing || !takeReaders())
            return;
        Comparing *c = comparing.get();
        const int helpers = SharedWork::helpersFor((long long)c->used.size(), kReaders);
        // The helpers take readers 1, 2, ...; the caller, when it joins, reader 0.
        c->job = std::make_unique<SharedWork::Begun>(helpers, [this, c](int reader) { compareShare(*c, reader); });
        m_comparing = std::move(comparing);
    }
    // Waits for a comparison begun and forgets its answer.
    void endComparing() const
    {
        if (m_comparing) {
            m_comparing->job->join();
            m_comparing.reset();
        }
    }
    ~CheckedPieces() { endComparing(); }

    // Memory for the threads that read pieces beside each other (a shared walk,
    // the end check), runs of at most kReaderRunBytes bytes and no more than the
    // largest piece each, taken on one thread before they start and kept.
    bool takeReaders() const
    {
        endComparing();
        return m_readers.take(qMax<qint64>(1, qMin(kReaderRunBytes, largestPiece())));
    }
    const ReaderMemory &readers() const { return m_readers; }

private:
    // A comparison of the pieces used by reading `since` or a later one with the
    // file: the pieces, taken in turn by the threads, and whether one differs.
    struct Comparing
    {
        Comparing(const QFile &f, quint32 s) : file(f), since(s) {}
        const QFile &file;
        const quint32 since;
        std::vector<qint64> used;
        std::atomic<size_t> next{0};
        std::atomic<bool> differs{false};
        std::unique_ptr<SharedWork::Begun> job;
    };
    // Null when no piece was used since.
    std::unique_ptr<Comparing> comparingSince(const QFile &file, quint32 since) const
    {
        auto comparing = std::make_unique<Comparing>(file, since);
        for (size_t index = 0; index < m_sums.size(); ++index) {
            if (m_sums[index] != 0 && m_usedBy[index] >= since)
                comparing->used.push_back(qint64(index));
        }
        return comparing->used.empty() ? nullptr : std::move(comparing);
    }
    // One thread's share of a comparison, read in runs into reader `reader`'s memory.
    void compareShare(Comparing &c, int reader) const
    {
        char *buffer = m_readers.of(reader);
        const qint64 runBytes = m_readers.runBytes();
        while (!c.differs.load(std::memory_order_relaxed)) {
            const size_t k = c.next.fetch_add(1, std::memory_order_relaxed);
            if (k >= c.used.size())
                return;
            const qint64 index = c.used[k];
            const qint64 size = sizeOf(index);
            FileChecksum sum;
            for (qint64 at = 0; at < size; at += runBytes) {
                const qint64 run = qMin(runBytes, size - at);
                if (readNowInto(c.file, m_begin + index * m_pieceSize + at, buffer, run) < run) {
                    c.differs.store(true, std::memory_order_relaxed);
                    return;
                }
                sum.add(buffer, run);
            }
            if (qMax<quint64>(1, sum.value()) != m_sums[size_t(index)])
                c.differs.store(true, std::memory_order_relaxed);
        }
    }

    qint64 sizeOf(qint64 index) const { return qMin(m_pieceSize, m_size - index * m_pieceSize); }
    qint64 largestPiece() const { return qMin(m_pieceSize, m_size); }

    qint64 m_begin = 0;
    qint64 m_size = 0;
    qint64 m_pieceSize = 1;
    // (Plain vectors: threads that read pieces at once write their own elements.)
    std::vector<quint64> m_sums;
    // The last reading that used each piece.
    std::vector<quint32> m_usedBy;
    PresentMemory m_memory;
    mutable ReaderMemory m_readers;
    const char *m_heldBytes = nullptr;
    qint64 m_heldSize = 0;
    qint64 m_held = -1;
    quint32 m_reading = 0;
    // A comparison begun and not yet answered (beginComparing).
    mutable std::unique_ptr<Comparing> m_comparing;
};

#endif // CHECKEDPIECES_H
