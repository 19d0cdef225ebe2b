#include "loading/recordcompressor.h"

#include <cstring>

#include <QtConcurrent>

namespace {

const size_t BatchBytes = 1 << 20;

int normalisedLevel(int level)
{
    return (level < -1 || level > 9) ? -1 : level;
}

} // namespace

RecordCompressor::RecordCompressor(int level)
    : m_level(normalisedLevel(level)) // qCompress treats other levels as the default
{
    std::memset(&m_stream, 0, sizeof(m_stream));
    m_ready = deflateInit(&m_stream, m_level) == Z_OK;
}

RecordCompressor::~RecordCompressor()
{
    if (m_ready)
        deflateEnd(&m_stream);
}

QByteArray RecordCompressor::compress(const char *data, int size)
{
    if (size <= 0)
        return QByteArray(4, '\0');
    if (!m_ready)
        return qCompress(reinterpret_cast<const uchar *>(data), size, m_level);

    const uLong bound = deflateBound(&m_stream, uLong(size));
    if (m_buffer.size() < bound + 4)
        m_buffer.resize(bound + 4);
    unsigned char *out = m_buffer.data();
    out[0] = uchar((uint(size) >> 24) & 0xff);
    out[1] = uchar((uint(size) >> 16) & 0xff);
    out[2] = uchar((uint(size) >> 8) & 0xff);
    out[3] = uchar(uint(size) & 0xff);

    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = uInt(size);
    m_stream.next_out = out + 4;
    m_stream.avail_out = uInt(bound);
    const int rc = deflate(&m_stream, Z_FINISH);
    const uLong produced = m_stream.total_out;
    deflateReset(&m_stream);
    if (rc != Z_STREAM_END)
        return qCompress(reinterpret_cast<const uchar *>(data), size, m_level);
    return QByteArray(reinterpret_cast<const char *>(out), int(produced + 4));
}

ParallelRecordCompressor::ParallelRecordCompressor(int level, QList<QByteArray> *out, int threads)
    : m_level(normalisedLevel(level))
    , m_out(out)
    , m_maxPending(qMax(2, threads * 2))
{
    if (threads <= 1)
        m_inline.reset(new RecordCompressor(m_level));
    else
        m_pool.setMaxThreadCount(threads);
}

ParallelRecordCompressor::~ParallelRecordCompressor()
{
    for (Pending &p : m_pending)
        p.done.waitForFinished();
}

void ParallelRecordCompressor::add(const char *data, int size)
{
    if (m_inline) {
        m_out->append(m_inline->compress(data, size));
        return;
    }
    if (!m_current)
        m_current = takeFreeBatch();
    m_current->raw.insert(m_current->raw.end(), data, data + size);
    m_current->ends.push_back(int(m_current->raw.size()));
    if (m_current->raw.size() >= BatchBytes)
        submit();
}

void ParallelRecordCompressor::finish()
{
    if (m_current && !m_current->ends.empty())
        submit();
    while (!m_pending.empty())
        collectOldest();
}

void ParallelRecordCompressor::submit()
{
    if (m_pending.size() >= size_t(m_maxPending))
        collectOldest();
    Batch *batch = m_current.get();
    const int level = m_level;
    Pending pending;
    pending.done = QtConcurrent::run(&m_pool, [batch, level]() {
        // One stream per worker thread, reused for every batch it takes.
        thread_local std::unique_ptr<RecordCompressor> compressor;
        if (!compressor || compressor->level() != level)
            compressor.reset(new RecordCompressor(level));
        batch->compressed.clear();
        batch->compressed.reserve(int(batch->ends.size()));
        int begin = 0;
        for (int end : batch->ends) {
            batch->compressed.append(compressor->compress(batch->raw.data() + begin, end - begin));
            begin = end;
        }
    });
    pending.batch = std::move(m_current);
    m_pending.push_back(std::move(pending));
}

void ParallelRecordCompressor::collectOldest()
{
    Pending pending = std::move(m_pending.front());
    m_pending.pop_front();
    pending.done.waitForFinished();
    m_out->append(pending.batch->compressed);
    pending.batch->compressed.clear();
    pending.batch->raw.clear();
    pending.batch->ends.clear();
    m_free.push_back(std::move(pending.batch));
}

std::unique_ptr<ParallelRecordCompressor::Batch> ParallelRecordCompressor::takeFreeBatch()
{
    if (!m_free.empty()) {
        std::unique_ptr<Batch> batch = std::move(m_free.back());
        m_free.pop_back();
        return batch;
    }
    std::unique_ptr<Batch> batch(new Batch);
    batch->raw.reserve(BatchBytes + 64 * 1024);
    return batch;
}
