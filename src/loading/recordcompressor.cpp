#include "loading/recordcompressor.h"

#include <cstring>

#include <QtConcurrent>
#include <QtEndian>

#include <zlib.h>

#include "loading/recordarena.h"
#include "model/storedrecord.h"

namespace {

const size_t BatchBytes = 1 << 20;

// ---- deflate of one short record -------------------------------------------------
//
// zlib spends most of its time on a short record building the Huffman trees of its
// one block (and throws them away: a record of a few hundred bytes is best sent
// with the fixed codes). Records up to ShortRecord bytes are therefore encoded here
// as zlib streams of one block of fixed Huffman codes (RFC 1950 and 1951), with
// greedy LZ77 matching over hash chains whose length follows the level; longer ones
// go to zlib. Either is what qUncompress reads.

const int ShortRecord = 32768 - 262; // every distance fits zlib's largest window
const int MinMatch = 3;
const int MaxMatch = 258;
const int ShortMatchInserted = 16;

const int LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                              193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Code
{
    quint32 bits;  // bit-reversed, as deflate sends Huffman codes
    quint32 count;
};

quint32 reversed(quint32 code, int count)
{
    quint32 r = 0;
    for (int i = 0; i < count; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// The fixed codes of RFC 1951, 3.2.6.
struct FixedCodes
{
    Code symbol[288];      // literal/length symbols
    Code length[259];      // a match length: its symbol and extra bits together
    quint8 distance[512];  // distance - 1 below 256 at [d], above at [256 + (d >> 7)]
    Code distanceCode[30]; // the 5-bit code of each distance symbol

    FixedCodes()
    {
        for (int v = 0; v < 288; ++v) {
            if (v < 144)
                symbol[v] = {reversed(0x30 + v, 8), 8};
            else if (v < 256)
                symbol[v] = {reversed(0x190 + v - 144, 9), 9};
            else if (v < 280)
                symbol[v] = {reversed(v - 256, 7), 7};
            else
                symbol[v] = {reversed(0xc0 + v - 280, 8), 8};
        }
        for (int len = MinMatch; len <= MaxMatch; ++len) {
            int c = 28;
            while (LengthBase[c] > len)
                --c;
            const Code s = symbol[257 + c];
            length[len] = {s.bits | (quint32(len - LengthBase[c]) << s.count), s.count + quint32(LengthExtra[c])};
        }
        for (int d = 0; d < 512; ++d) {
            const int dist = d < 256 ? d + 1 : ((d - 256) << 7) + 1;
            int c = 29;
            while (DistanceBase[c] > dist)
                --c;
            distance[d] = quint8(c);
        }
        for (int c = 0; c < 30; ++c)
            distanceCode[c] = {reversed(quint32(c), 5), 5};
    }
};

const FixedCodes &fixedCodes()
{
    static const FixedCodes codes;
    return codes;
}

// Sends bits from the least significant end, as deflate packs them.
class BitWriter
{
public:
    BitWriter(unsigned char *out, long capacity)
        : m_at(out)
        , m_end(out + capacity)
    {
    }
    void put(quint32 bits, quint32 count)
    {
        m_bits |= quint64(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            if (m_end - m_at < 4) {
                m_full = true;
                m_count = 0;
                return;
            }
            const quint32 word = quint32(m_bits);
            unsigned char bytes[4] = {uchar(word), uchar(word >> 8), uchar(word >> 16), uchar(word >> 24)};
            std::memcpy(m_at, bytes, 4);
            m_at += 4;
            m_bits >>= 32;
            m_count -= 32;
        }
    }
    // Pads to a whole byte; the written length, or -1 when the output was too small.
    long finish(const unsigned char *begin)
    {
        while (!m_full && m_count > 0) {
            if (m_at >= m_end)
                m_full = true;
            else
                *m_at++ = uchar(m_bits);
            m_bits >>= 8;
            m_count = m_count > 8 ? m_count - 8 : 0;
        }
        return m_full ? -1 : long(m_at - begin);
    }
    bool full() const { return m_full; }

private:
    unsigned char *m_at;
    unsigned char *m_end;
    quint64 m_bits = 0;
    quint32 m_count = 0;
    bool m_full = false;
};

// Length of the common start of a and b, at most `limit` bytes.
int commonLength(const uchar *a, const uchar *b, int limit)
{
    int n = 0;
    while (n + 8 <= limit) {
        const quint64 x = qFromLittleEndian<quint64>(a + n); // the first byte is the lowest
        const quint64 y = qFromLittleEndian<quint64>(b + n);
        if (x != y)
            return n + int(qCountTrailingZeroBits(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

int probesForLevel(int level)
{
    static const int probes[10] = {1, 1, 2, 4, 4, 8, 8, 16, 32, 64};
    return probes[level < 0 || level > 9 ? 6 : level];
}


int normalisedLevel(int level)
{
    return (level < -1 || level > 9) ? -1 : level; // qCompress takes other levels as the default
}

int bitsFor(int n)
{
    int bits = 0;
    while (bits < 31 && (1 << bits) < n)
        ++bits;
    return bits;
}

void putLength(unsigned char *out, int size)
{
    out[0] = uchar((uint(size) >> 24) & 0xff);
    out[1] = uchar((uint(size) >> 16) & 0xff);
    out[2] = uchar((uint(size) >> 8) & 0xff);
    out[3] = uchar(uint(size) & 0xff);
}

} // namespace

struct RecordCompressor::Stream
{
    int windowBits = 0;
    int memLevel = 0;
    bool ready = false;
    z_stream z;
};

// A raw deflate stream of `size` bytes (at most ShortRecord) in one block of fixed
// codes; its length, or -1 when it does not fit in `capacity`.
long RecordCompressor::deflateShort(const char *data, int size, unsigned char *out, long capacity)
{
    const FixedCodes &codes = fixedCodes();
    const auto *in = reinterpret_cast<const uchar *>(data);
    int hashBits = 8;
    while (hashBits < 15 && (1 << hashBits) < size)
        ++hashBits;
    const size_t hashSize = size_t(1) << hashBits;
    if (m_head.size() < hashSize)
        m_head.resize(hashSize);
    std::memset(m_head.data(), 0, hashSize * sizeof(quint16)); // as small as the record
    if (m_previous.size() < size_t(size))
        m_previous.resize(size_t(size));
    quint16 *head = m_head.data();
    quint16 *previous = m_previous.data();
    const int probes = probesForLevel(m_level);
    // Chains hold positions + 1 (0 ends a chain).
    auto hashAt = [&](int i) {
        const quint32 v = quint32(in[i]) | (quint32(in[i + 1]) << 8) | (quint32(in[i + 2]) << 16);
        return (v * 2654435761u) >> (32 - hashBits);
    };
    auto insert = [&](int i) {
        const quint32 h = hashAt(i);
        previous[i] = head[h];
        head[h] = quint16(i + 1);
    };

    BitWriter w(out, capacity);
    w.put(3, 3); // the last block, fixed codes
    const int lastStart = size - MinMatch;
    int i = 0;
    while (i < size && !w.full()) {
        int bestLength = 0;
        int bestDistance = 0;
        if (i <= lastStart) {
            int candidate = int(head[hashAt(i)]) - 1;
            insert(i);
            const int longest = qMin(size - i, MaxMatch);
            for (int p = 0; p < probes && candidate >= 0; ++p) {
                if (in[candidate + bestLength] == in[i + bestLength]) {
                    const int length = commonLength(in + candidate, in + i, longest);
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = i - candidate;
                        if (length == longest)
                            break;
                    }
                }
                candidate = int(previous[candidate]) - 1;
            }
        }
        if (bestLength >= MinMatch) {
            const Code &length = codes.length[bestLength];
            w.put(length.bits, length.count);
            const int d = bestDistance - 1;
            const int c = d < 256 ? codes.distance[d] : codes.distance[256 + (d >> 7)];
            w.put(codes.distanceCode[c].bits | (quint32(bestDistance - DistanceBase[c]) << 5),
                  5 + quint32(DistanceExtra[c]));
            const int next = i + bestLength;
            // The places inside a short match go into the chains; those inside a long
            // one (a run of blanks or zeros) would only make the chains long.
            if (bestLength <= ShortMatchInserted) {
                for (int j = i + 1; j < next && j <= lastStart; ++j)
                    insert(j);
            }
            i = next;
        } else {
            const Code &literal = codes.symbol[in[i]];
            w.put(literal.bits, literal.count);
            ++i;
        }
    }
    w.put(codes.symbol[256].bits, codes.symbol[256].count); // end of block
    return w.finish(out);
}

// The zlib form of a short record into `out`: header, deflate stream, checksum. Its
// length, or -1 when it does not fit in `capacity`.
long RecordCompressor::zlibShort(const char *data, int size, unsigned char *out, long capacity)
{
    if (capacity < 2 + 4 + 1)
        return -1;
    // Window as large as the record needs (the header tells inflate), fastest-level flag.
    const int cmf = 0x08 | ((windowBitsFor(size) - 8) << 4);
    int flg = 0;
    flg += 31 - (cmf * 256 + flg) % 31;
    if (flg == 31)
        flg = 0;
    out[0] = uchar(cmf);
    out[1] = uchar(flg);
    const long stream = deflateShort(data, size, out + 2, capacity - 6);
    if (stream < 0)
        return -1;
    const uLong sum = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), uInt(size));
    unsigned char *tail = out + 2 + stream;
    tail[0] = uchar((sum >> 24) & 0xff);
    tail[1] = uchar((sum >> 16) & 0xff);
    tail[2] = uchar((sum >> 8) & 0xff);
    tail[3] = uchar(sum & 0xff);
    return 2 + stream + 4;
}

RecordCompressor::RecordCompressor(int level)
    : m_level(normalisedLevel(level))
{
}

RecordCompressor::~RecordCompressor()
{
    for (const std::unique_ptr<Stream> &s : m_streams) {
        if (s->ready)
            deflateEnd(&s->z);
    }
}

int RecordCompressor::windowBitsFor(int size)
{
    // deflate looks back at most 2^bits - 262 bytes; zlib's smallest window is 2^9.
    return qBound(9, bitsFor(size + 262), 15);
}

int RecordCompressor::memLevelFor(int size)
{
    // A symbol buffer of 2^(level + 6) holds a whole record (one block), and the
    // hash table of 2^(level + 7) entries is cleared for every record.
    return qBound(1, bitsFor(size) - 6, 9);
}

RecordCompressor::Stream *RecordCompressor::streamFor(int size)
{
    const int bits = windowBitsFor(size);
    const int mem = memLevelFor(size);
    for (const std::unique_ptr<Stream> &s : m_streams) {
        if (s->windowBits == bits && s->memLevel == mem)
            return s->ready ? s.get() : nullptr;
    }
    std::unique_ptr<Stream> s(new Stream);
    s->windowBits = bits;
    s->memLevel = mem;
    std::memset(&s->z, 0, sizeof(s->z));
    s->ready = deflateInit2(&s->z, m_level, Z_DEFLATED, bits, mem, Z_DEFAULT_STRATEGY) == Z_OK;
    m_streams.push_back(std::move(s));
    return m_streams.back()->ready ? m_streams.back().get() : nullptr;
}

long RecordCompressor::deflateInto(const char *data, int size, unsigned char *out, unsigned long capacity)
{
    Stream *s = streamFor(size);
    if (!s)
        return -1;
    s->z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    s->z.avail_in = uInt(size);
    s->z.next_out = out;
    s->z.avail_out = uInt(capacity);
    const int rc = deflate(&s->z, Z_FINISH);
    const long produced = long(s->z.total_out);
    deflateReset(&s->z);
    return rc == Z_STREAM_END ? produced : -1;
}

void RecordCompressor::store(const char *data, int size, std::vector<char> *out)
{
    if (size <= 0)
        return; // an empty record is stored empty
    const size_t at = out->size();
    if (size > 5) {
        // Room for a form shorter than the record only: compression stops when it is full.
        out->resize(at + size_t(size) - 1);
        auto *p = reinterpret_cast<unsigned char *>(out->data() + at);
        const long produced = size <= ShortRecord ? zlibShort(data, size, p + 4, long(size - 5))
                                                  : deflateInto(data, size, p + 4, uLong(size - 5));
        if (produced >= 0) {
            putLength(p, size);
            out->resize(at + 4 + size_t(produced));
            return;
        }
        out->resize(at);
    }
    if (!StoredRecord::hasCompressedShape(data, size)) {
        out->insert(out->end(), data, data + size);
        return;
    }
    // Looks like a compressed record, so it must be stored compressed, even larger.
    const QByteArray packed = qCompress(reinterpret_cast<const uchar *>(data), size, m_level);
    out->insert(out->end(), packed.constData(), packed.constData() + packed.size());
}

QByteArray RecordCompressor::store(const QByteArray &record)
{
    std::vector<char> out;
    store(record.constData(), record.size(), &out);
    return QByteArray(out.data(), int(out.size()));
}

ParallelRecordCompressor::ParallelRecordCompressor(int level, QList<QByteArray> *out, RecordArena *arena,
                                                   int threads)
    : m_level(normalisedLevel(level))
    , m_out(out)
    , m_arena(arena)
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

void ParallelRecordCompressor::append(const char *data, int size)
{
    m_out->append(m_arena ? m_arena->copy(data, size) : QByteArray(data, size));
}

void ParallelRecordCompressor::add(const char *data, int size)
{
    if (m_inline) {
        m_inlineStored.clear();
        m_inline->store(data, size, &m_inlineStored);
        append(m_inlineStored.data(), int(m_inlineStored.size()));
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
        // One compressor per worker thread, reused for every batch it takes.
        thread_local std::unique_ptr<RecordCompressor> compressor;
        if (!compressor || compressor->level() != level)
            compressor.reset(new RecordCompressor(level));
        batch->stored.clear();
        batch->storedEnds.clear();
        batch->stored.reserve(batch->raw.size());
        int begin = 0;
        for (int end : batch->ends) {
            compressor->store(batch->raw.data() + begin, end - begin, &batch->stored);
            batch->storedEnds.push_back(int(batch->stored.size()));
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
    Batch &batch = *pending.batch;
    int begin = 0;
    for (int end : batch.storedEnds) {
        append(batch.stored.data() + begin, end - begin);
        begin = end;
    }
    batch.raw.clear();
    batch.ends.clear();
    batch.stored.clear();
    batch.storedEnds.clear();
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
