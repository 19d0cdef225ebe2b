#include "model/dbfrowmap.h"

#include <limits>
#include <new>

#include "model/systemmemory.h"

namespace {

qint64 (*memoryProbe)() = nullptr;

// What is left to the rest of the program (the pages shown, a search, an export)
// when the map takes a chunk.
const qint64 kHeadroom = qint64(64) * 1024 * 1024;

} // namespace

DbfRowMap DbfRowMap::identity(int count)
{
    DbfRowMap map;
    map.m_count = qMax(0, count);
    return map;
}

int DbfRowMap::value(int row, int defaultValue) const
{
    if (!contains(row))
        return defaultValue;
    if (m_identity)
        return row;
    return int(m_chunks[size_t(row >> ChunkBits)][size_t(row & (ChunkSize - 1))]);
}

void DbfRowMap::clear()
{
    m_count = 0;
    m_identity = true;
    std::vector<std::vector<quint32>>().swap(m_chunks);
}

bool DbfRowMap::append(int record)
{
    if (m_identity) {
        if (m_count != 0)
            return false; // an identity map of records is not appended to
        m_identity = false;
    }
    if (m_count == std::numeric_limits<int>::max())
        return false;
    if (m_chunks.empty() || m_chunks.back().size() == size_t(ChunkSize)) {
        const qint64 bytes = qint64(ChunkSize) * qint64(sizeof(quint32));
        if (availableMemory() < bytes + kHeadroom)
            return false;
        try {
            m_chunks.reserve(m_chunks.size() + 1);
            std::vector<quint32> chunk;
            chunk.reserve(ChunkSize);
            m_chunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    m_chunks.back().push_back(quint32(record));
    ++m_count;
    return true;
}

qint64 DbfRowMap::heldBytes() const
{
    qint64 bytes = 0;
    for (const std::vector<quint32> &chunk : m_chunks)
        bytes += qint64(chunk.capacity()) * qint64(sizeof(quint32));
    return bytes;
}

bool DbfRowMap::operator==(const DbfRowMap &other) const
{
    if (m_count != other.m_count)
        return false;
    if (m_identity && other.m_identity)
        return true;
    for (int row = 0; row < m_count; ++row) {
        if (value(row) != other.value(row))
            return false;
    }
    return true;
}

qint64 DbfRowMap::availableMemory()
{
    // A limit on the address space (ulimit -v) makes the allocation itself fail,
    // which append catches.
    return memoryProbe ? memoryProbe() : SystemMemory::available();
}

void DbfRowMap::setMemoryProbe(qint64 (*probe)())
{
    memoryProbe = probe;
}
