#ifndef RECORDARENA_H
#define RECORDARENA_H

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include <QtGlobal>

// Large blocks of memory that a file's records are read into, so that each record
// can be a QByteArray::fromRawData view of its bytes instead of a copy of its own.
// Every such view points into the arena: the arena must be released only after
// the last record that points into it is gone. A record that is written to
// detaches (copies itself) first, so edits never touch the arena.
//
// Most of what storing records costs is the first touch of fresh memory (the
// system hands out pages zeroed, and on a virtual machine the host may have to
// back them first). So blocks come from anonymous mappings that ask for
// transparent huge pages, and prepare() can map the blocks a file will need and
// have worker threads fault their pages in ahead of the reader. Without mappings
// (or when they fail) blocks come from the ordinary heap.
class RecordArena
{
public:
    static constexpr qint64 DefaultBlockSize = qint64(64) * 1024 * 1024;

    explicit RecordArena(qint64 blockSize = DefaultBlockSize);
    ~RecordArena(); // stops the workers before the memory goes
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;

    qint64 blockSize() const { return m_blockSize; }

    // Maps the blocks that about `bytes` bytes need and starts up to `threads`
    // workers that fault in their first `bytes` bytes, in order, while the caller
    // goes on. newBlock() hands these blocks out first. The memory's contents are
    // never touched by the workers, so writing to a block while they work is safe.
    void prepare(qint64 bytes, int threads);
    // Stops and joins the workers; prepared blocks never handed out are released.
    void finishPreparing();

    // A block of blockSize() bytes, or of `minimum` bytes when that is more. The
    // blocks handed out before stay where they are. Throws std::bad_alloc when no
    // memory is left.
    char *newBlock(qint64 minimum, qint64 *size);

    int blockCount() const { return int(m_blocks.size()); }
    qint64 reservedBytes() const;
    // Whether p lies in one of the blocks.
    bool contains(const char *p) const;

private:
    struct Block
    {
        char *data;
        size_t size;
        bool mapped;
    };
    struct Range
    {
        char *data;
        size_t size;
    };

    Block allocate(size_t bytes);
    static void release(const Block &block);

    qint64 m_blockSize;
    std::vector<Block> m_blocks;  // handed out, in order
    std::vector<Block> m_ready;   // prepared, not handed out yet (front first)
    size_t m_nextReady = 0;
    std::vector<Range> m_work;    // pieces of the prepared blocks to fault in, in order
    std::atomic<size_t> m_nextWork{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

#endif // RECORDARENA_H
