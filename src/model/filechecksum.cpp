#include "model/filechecksum.h"

#include <cstring>
#include <vector>

#include <QFile>

#include "model/taskprogress.h"

namespace {

// Odd constants with their bits well spread (from the golden ratio and other
// irrational numbers), so that a multiplication moves every bit of a word into
// the ones above it; the rotation brings the high bits down for the next word.
const quint64 LaneFactor = 0x9E3779B97F4A7C15ULL;
const quint64 MixFactor1 = 0xBF58476D1CE4E5B9ULL;
const quint64 MixFactor2 = 0x94D049BB133111EBULL;

inline quint64 rotateLeft(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

inline quint64 word(const uchar *at)
{
    quint64 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline quint64 stir(quint64 lane, quint64 input)
{
    return rotateLeft((lane ^ input) * LaneFactor, 31);
}

// Every bit of the input changes about half the bits of the result.
inline quint64 finish(quint64 value)
{
    value ^= value >> 30;
    value *= MixFactor1;
    value ^= value >> 27;
    value *= MixFactor2;
    value ^= value >> 31;
    return value;
}

} // namespace

FileChecksum::FileChecksum()
{
    for (int i = 0; i < Lanes; ++i)
        m_lanes[i] = LaneFactor * quint64(i + 1);
}

void FileChecksum::addStripes(const uchar *data, qint64 stripes)
{
    quint64 a = m_lanes[0];
    quint64 b = m_lanes[1];
    quint64 c = m_lanes[2];
    quint64 d = m_lanes[3];
    for (qint64 i = 0; i < stripes; ++i, data += StripeBytes) {
        a = stir(a, word(data));
        b = stir(b, word(data + 8));
        c = stir(c, word(data + 16));
        d = stir(d, word(data + 24));
    }
    m_lanes[0] = a;
    m_lanes[1] = b;
    m_lanes[2] = c;
    m_lanes[3] = d;
}

void FileChecksum::add(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    const uchar *from = reinterpret_cast<const uchar *>(data);
    m_size += size;
    if (m_pendingSize > 0) {
        const int take = int(qMin<qint64>(StripeBytes - m_pendingSize, size));
        std::memcpy(m_pending + m_pendingSize, from, size_t(take));
        m_pendingSize += take;
        from += take;
        size -= take;
        if (m_pendingSize < StripeBytes)
            return;
        addStripes(m_pending, 1);
        m_pendingSize = 0;
    }
    const qint64 stripes = size / StripeBytes;
    addStripes(from, stripes);
    from += stripes * StripeBytes;
    size -= stripes * StripeBytes;
    std::memcpy(m_pending, from, size_t(size));
    m_pendingSize = int(size);
}

quint64 FileChecksum::value() const
{
    quint64 value = quint64(m_size) * MixFactor1;
    for (int i = 0; i < Lanes; ++i)
        value = rotateLeft(value ^ finish(m_lanes[i]), 27) * LaneFactor;
    // The last bytes of a stripe not whole, zero-padded (the size tells them apart).
    uchar tail[StripeBytes] = {};
    std::memcpy(tail, m_pending, size_t(m_pendingSize));
    for (int at = 0; at < m_pendingSize; at += 8)
        value = stir(value, word(tail + at));
    return finish(value);
}

FileChecksum FileChecksum::of(const char *data, qint64 size)
{
    FileChecksum sum;
    sum.add(data, size);
    return sum;
}

bool FileChecksum::ofFile(const QString &path, FileChecksum *sum, TaskProgress *progress, bool *stopped)
{
    *sum = FileChecksum();
    if (stopped)
        *stopped = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    std::vector<char> buffer(size_t(1) << 20);
    while (true) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        sum->add(buffer.data(), got);
        if (progress && !progress->step(sum->size())) {
            if (stopped)
                *stopped = true;
            return false;
        }
    }
}
