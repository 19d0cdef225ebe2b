#include "model/dbfrowmap.h"

#include <QFile>

#include <limits>
#include <new>

#include <unistd.h>

namespace {

qint64 (*memoryProbe)() = nullptr;

// What is left to the rest of the program (the pages shown, a search, an export)
// when the map takes a chunk.
const qint64 kHeadroom = qint64(64) * 1024 * 1024;

// A "Name:   value kB" line of /proc/meminfo, in bytes; -1 when missing.
qint64 meminfoValue(const QByteArray &meminfo, const QByteArray &name)
{
    const int at = meminfo.indexOf("\n" + name + ':');
    const int from = meminfo.startsWith(name + ':') ? 0 : at < 0 ? -1 : at + 1;
    if (from < 0)
        return -1;
    const int end = meminfo.indexOf('\n', from);
    const QByteArray line = meminfo.mid(from + name.size() + 1, end < 0 ? -1 : end - from - name.size() - 1);
    bool ok = false;
    const qint64 kb = line.trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
}

// The first line of a small system file, as a number; -1 when it holds none ("max").
qint64 numberInFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 value = file.readLine(64).trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

qint64 systemAvailableMemory()
{
    qint64 available = std::numeric_limits<qint64>::max();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const qint64 free = meminfoValue(meminfo.readAll(), "MemAvailable");
        if (free >= 0)
            available = free;
    } else {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = qint64(pages) * pageSize;
    }
    // A memory limit of the program's control group (a container, a session slice).
    const qint64 limit = numberInFile("/sys/fs/cgroup/memory.max");
    const qint64 used = numberInFile("/sys/fs/cgroup/memory.current");
    if (limit >= 0 && used >= 0)
        available = qMin(available, qMax<qint64>(0, limit - used));
    // A limit on the address space (ulimit -v) makes the allocation itself fail,
    // which append catches.
    return available;
}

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
    return memoryProbe ? memoryProbe() : systemAvailableMemory();
}

void DbfRowMap::setMemoryProbe(qint64 (*probe)())
{
    memoryProbe = probe;
}
