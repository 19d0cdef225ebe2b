#ifndef RECORDCOMPRESSOR_H
#define RECORDCOMPRESSOR_H

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <vector>

#include <zlib.h>

// Compresses many small records one after another with one reused zlib stream.
// The output is byte for byte what qCompress(record, level) gives (a 4-byte
// big-endian length, then the zlib stream), so every reader can qUncompress it,
// without qCompress's per-call stream set-up and over-sized allocation.
class RecordCompressor
{
public:
    explicit RecordCompressor(int level);
    ~RecordCompressor();
    RecordCompressor(const RecordCompressor &) = delete;
    RecordCompressor &operator=(const RecordCompressor &) = delete;

    QByteArray compress(const char *data, int size);
    QByteArray compress(const QByteArray &data) { return compress(data.constData(), data.size()); }
    int level() const { return m_level; }

private:
    int m_level;
    bool m_ready = false;
    z_stream m_stream;
    std::vector<unsigned char> m_buffer;
};

// Compresses a stream of records on worker threads, in batches, and appends the
// results to a list in the order the records came. The records are copied into
// reused batch buffers, so the caller's buffer may change after add().
class ParallelRecordCompressor
{
public:
    // threads <= 1 compresses on the calling thread.
    ParallelRecordCompressor(int level, QList<QByteArray> *out, int threads);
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
        QList<QByteArray> compressed;
    };
    struct Pending
    {
        std::unique_ptr<Batch> batch;
        QFuture<void> done;
    };

    void submit();
    void collectOldest();
    std::unique_ptr<Batch> takeFreeBatch();

    int m_level;
    QList<QByteArray> *m_out;
    int m_maxPending;
    std::unique_ptr<RecordCompressor> m_inline;
    QThreadPool m_pool;
    std::unique_ptr<Batch> m_current;
    std::deque<Pending> m_pending;
    std::vector<std::unique_ptr<Batch>> m_free;
};

#endif // RECORDCOMPRESSOR_H
