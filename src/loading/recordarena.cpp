#include "loading/recordarena.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

const size_t MapThreshold = size_t(2) * 1024 * 1024; // smaller blocks (tests) come from the heap
const size_t PackBlock = size_t(4) * 1024 * 1024;    // the headers of some 170,000 records

} // namespace

RecordArena::RecordArena(qint64 blockSize)
    : m_blockSize(qMax<qint64>(blockSize, 1))
{
}

RecordArena::~RecordArena()
{
    for (const Block &block : m_blocks)
        release(block);
    for (const Block &block : m_packed)
        release(block);
}

RecordArena::Block RecordArena::allocate(size_t bytes, bool populate)
{
    Block block{nullptr, bytes, false};
#if defined(Q_OS_UNIX)
    // A mapping of its own, given back whole when the arena goes. Its pages are
    // made present at once: every block is filled (the last one is sized to the
    // rest of the file), and faulting them in one by one costs more.
    if (bytes >= MapThreshold) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0),
                       -1, 0);
        if (p != MAP_FAILED) {
            block.data = static_cast<char *>(p);
            block.mapped = true;
        }
    }
#endif
    if (!block.data) {
        block.data = static_cast<char *>(std::malloc(bytes));
        if (!block.data)
            throw std::bad_alloc();
    }
    return block;
}

void RecordArena::release(const Block &block)
{
#if defined(Q_OS_UNIX)
    if (block.mapped) {
        munmap(block.data, block.size);
        return;
    }
#endif
    std::free(block.data);
}

char *RecordArena::newBlock(qint64 minimum, qint64 *size, qint64 enough, bool populate)
{
    const qint64 wanted = enough > 0 ? qMin(m_blockSize, enough) : m_blockSize;
    const size_t bytes = size_t(qMax(wanted, qMax<qint64>(minimum, 1)));
    m_blocks.reserve(m_blocks.size() + 1);
    const Block block = allocate(bytes, populate);
    m_blocks.push_back(block);
    *size = qint64(block.size);
    return block.data;
}

char *RecordArena::packInNewBlock(size_t bytes, size_t align)
{
    m_packed.reserve(m_packed.size() + 1);
    const Block block = allocate(qMax(PackBlock, bytes + align));
    m_packed.push_back(block);
    m_packAt = block.data;
    m_packLeft = block.size;
    return pack(bytes, align);
}

QByteArray RecordArena::copy(const char *data, int size)
{
    if (size <= 0)
        return QByteArray();
    char *bytes = pack(size_t(size), 1);
    std::memcpy(bytes, data, size_t(size));
    return view(bytes, size);
}

qint64 RecordArena::reservedBytes() const
{
    qint64 total = 0;
    for (const Block &block : m_blocks)
        total += qint64(block.size);
    for (const Block &block : m_packed)
        total += qint64(block.size);
    return total;
}

bool RecordArena::contains(const char *p) const
{
    for (const std::vector<Block> *blocks : {&m_blocks, &m_packed}) {
        for (const Block &block : *blocks) {
            if (p >= block.data && p < block.data + block.size)
                return true;
        }
    }
    return false;
}
