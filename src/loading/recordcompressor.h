#ifndef RECORDCOMPRESSOR_H
#define RECORDCOMPRESSOR_H

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <vector>

class RecordArena;

// Turns records, one after another, into their stored form in a compressed record
// store (see StoredRecord): the form qUncompress reads (a 4-byte big-endian length,
// then a zlib stream), or the record as it is when that form would not be smaller.
// Every state is sized to the record (a window and a hash table no larger than a
// record of that length can use), so that starting a record costs little; a
// record of up to 32 KB is encoded here in one block of deflate's fixed codes,
// a longer one by zlib. qUncompress reads any window size.
class RecordCompressor
{
public:
    explicit RecordCompressor(int level);
    ~RecordCompressor();
    RecordCompressor(const RecordCompressor &) = delete;
    RecordCompressor &operator=(const RecordCompressor &) = delete;

    // Appends the stored form of `size` bytes at `data` to `out`.
    void store(const char *data, int size, std::vector<char> *out);
    QByteArray store(const QByteArray &record);
    int level() const { return m_level; }

    // zlib's window and memory level for records of `size` bytes.
    static int windowBitsFor(int size);
    static int memLevelFor(int size);

private:
    struct Stream;
    Stream *streamFor(int size);
    // zlib's stream into `out` of `capacity` bytes; the produced length, or -1 when
    // the stream does not fit.
    long deflateInto(const char *data, int size, unsigned char *out, unsigned long capacity);
    long zlibShort(const char *data, int size, unsigned char *out, long capacity);
    long deflateShort(const char *data, int size, unsigned char *out, long capacity);

    int m_level;
    std::vector<std::unique_ptr<Stream>> m_streams;
    std::vector<quint16> m_head;     // hash chains of deflateShort
    std::vector<quint16> m_previous;
};

// Compresses a stream of records on worker threads, in batches, and appends the
// stored records to a list in the order they came, packed into an arena (or each
// in a heap block of its own without one). The records are copied into reused
// batch buffers, so the caller's buffer may change after add().
class ParallelRecordCompressor
{
public:
    // threads <= 1 compresses on the calling thread.
    ParallelRecordCompressor(int level, QList<QByteArray> *out, RecordArena *arena, int threads);
    ~ParallelRecordCompressor();
    ParallelRecordCompressor(const ParallelRecordCompressor &) = delete;
    ParallelRecordCompressor &operator=(const ParallelRecordCompressor &) = delete;

    void add(const char *data, int size);
    // Waits for every batch and appends what is left; the list is complete afterwards.
    void finish();

private:
    struct Batch
    {
        std::vector<char> raw;
        std::vector<int> ends;
        std::vector<char> stored;
        std::vector<int> storedEnds;
    };
    struct Pending
    {
        std::unique_ptr<Batch> batch;
        QFuture<void> done;
    };

    void submit();
    void collectOldest();
    void append(const char *data, int size);
    std::unique_ptr<Batch> takeFreeBatch();

    int m_level;
    QList<QByteArray> *m_out;
    RecordArena *m_arena;
    int m_maxPending;
    std::unique_ptr<RecordCompressor> m_inline;
    std::vector<char> m_inlineStored;
    QThreadPool m_pool;
    std::unique_ptr<Batch> m_current;
    std::deque<Pending> m_pending;
    std::vector<std::unique_ptr<Batch>> m_free;
};

#endif // RECORDCOMPRESSOR_H
