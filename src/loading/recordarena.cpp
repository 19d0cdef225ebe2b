#include "loading/recordarena.h"

#include <cstdlib>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

const size_t MapThreshold = size_t(2) * 1024 * 1024; // smaller blocks (tests) come from the heap
const size_t WorkPiece = size_t(2) * 1024 * 1024;    // one huge page

} // namespace

RecordArena::RecordArena(qint64 blockSize)
    : m_blockSize(qMax<qint64>(blockSize, 1))
{
}

RecordArena::~RecordArena()
{
    finishPreparing();
    for (const Block &block : m_blocks)
        release(block);
}

RecordArena::Block RecordArena::allocate(size_t bytes)
{
    Block block{nullptr, bytes, false};
#if defined(Q_OS_UNIX)
    if (bytes >= MapThreshold) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#if defined(MADV_HUGEPAGE)
            madvise(p, bytes, MADV_HUGEPAGE); // a hint; without it the block still works
#endif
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

void RecordArena::prepare(qint64 bytes, int threads)
{
    finishPreparing();
    if (bytes <= 0)
        return;
    const size_t blockBytes = size_t(m_blockSize);
    size_t left = size_t(bytes);
    m_ready.reserve(m_ready.size() + left / blockBytes + 1);
    while (left > 0) {
        const Block block = allocate(blockBytes);
        m_ready.push_back(block);
        const size_t used = qMin(left, block.size);
        left -= used;
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
        if (block.mapped) {
            for (size_t at = 0; at < used; at += WorkPiece)
                m_work.push_back(Range{block.data + at, qMin(WorkPiece, block.size - at)});
        }
#endif
    }
    if (m_work.empty())
        return;
    m_stop = false;
    m_nextWork = 0;
    const int count = qBound(1, threads, 64);
    for (int i = 0; i < count; ++i) {
        m_workers.emplace_back([this]() {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
            while (!m_stop.load(std::memory_order_relaxed)) {
                const size_t i = m_nextWork.fetch_add(1);
                if (i >= m_work.size())
                    break;
                // Faults the pages in as a write would, without writing to them.
                if (madvise(m_work[i].data, m_work[i].size, MADV_POPULATE_WRITE) != 0)
                    m_stop = true; // not supported here: the reader faults pages in itself
            }
#endif
        });
    }
}

void RecordArena::finishPreparing()
{
    m_stop = true;
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    m_work.clear();
    for (size_t i = m_nextReady; i < m_ready.size(); ++i)
        release(m_ready[i]);
    m_ready.clear();
    m_nextReady = 0;
}

char *RecordArena::newBlock(qint64 minimum, qint64 *size)
{
    const size_t bytes = size_t(qMax(m_blockSize, qMax<qint64>(minimum, 1)));
    m_blocks.reserve(m_blocks.size() + 1);
    Block block{nullptr, 0, false};
    if (m_nextReady < m_ready.size() && m_ready[m_nextReady].size >= bytes) {
        block = m_ready[m_nextReady++];
    } else {
        // Not what was prepared (a line longer than a block, or more than planned):
        // later prepared blocks are still handed out after this one.
        block = allocate(bytes);
    }
    m_blocks.push_back(block);
    *size = qint64(block.size);
    return block.data;
}

qint64 RecordArena::reservedBytes() const
{
    qint64 total = 0;
    for (const Block &block : m_blocks)
        total += qint64(block.size);
    return total;
}

bool RecordArena::contains(const char *p) const
{
    for (const Block &block : m_blocks) {
        if (p >= block.data && p < block.data + block.size)
            return true;
    }
    return false;
}
