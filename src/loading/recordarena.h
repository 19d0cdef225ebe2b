#ifndef RECORDARENA_H
#define RECORDARENA_H

#include <cstddef>
#include <new>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

// Large blocks of memory that a file's records are read into, so that each record
// is a view of its bytes there instead of a copy of its own. A view's QByteArray
// header lives in the arena too (a static header, as a QByteArrayLiteral has: no
// reference counting and no heap block of its own per record). So every record
// of an arena, and every copy of one, must be gone before the arena is released:
// keep the arena declared before the list of records it backs. A record that is
// written to detaches (copies itself onto the heap) first, so edits never touch
// the arena.
//
// What storing records costs is mostly the first touch of fresh memory, which the
// system hands out zeroed. So an arena asks for no more than the file needs, in
// few large anonymous mappings of ordinary pages, populated when mapped (one pass
// of the kernel over the block instead of a fault per page), or chunk by chunk by
// the one thread that reads the file into them ahead of the records (see
// BlockLineReader): a load then does the work of reading the file into one fresh
// buffer, plus the record headers. (Huge pages and several worker threads that
// fault pages in ahead of the reader were tried: on shared machines a huge page is
// at times many times slower to get than the small pages it replaces, and the
// workers compete with the reader for the cores.)
class RecordArena
{
public:
    static constexpr qint64 DefaultBlockSize = qint64(64) * 1024 * 1024;

    explicit RecordArena(qint64 blockSize = DefaultBlockSize);
    ~RecordArena();
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;

    qint64 blockSize() const { return m_blockSize; }

    // A block of blockSize() bytes, or of `enough` bytes when that is less (the
    // rest of a file: no page is mapped that the file cannot fill), or of `minimum`
    // bytes when that is more. The blocks handed out before stay where they are.
    // Its pages are present at once unless `populate` is false (for a reader that
    // makes them present chunk by chunk). Throws std::bad_alloc when no memory is left.
    char *newBlock(qint64 minimum, qint64 *size, qint64 enough = 0, bool populate = true);

    // A record of `size` bytes at `data`, which must lie in this arena's blocks (or
    // elsewhere for at least as long as the arena lives). Runs once for every record
    // of a file: the header goes behind the last one while there is room.
    QByteArray view(const char *data, int size)
    {
        if (size <= 0)
            return QByteArray();
        void *slot = pack(sizeof(QByteArrayData), alignof(QByteArrayData));
        // What QByteArrayLiteral builds at compile time: a header that is never counted
        // nor freed, whose offset leads to the bytes.
        auto *header = new (slot) QByteArrayData{Q_REFCOUNT_INITIALIZE_STATIC, size, 0, 0,
                                                 data - static_cast<const char *>(slot)};
        return QByteArray(QByteArrayDataPtr{header});
    }
    // A record holding a copy of `size` bytes at `data`, packed into the arena's own
    // smaller blocks (for records that were not read into the arena).
    QByteArray copy(const char *data, int size);

    int blockCount() const { return int(m_blocks.size()); }
    // Bytes of every block, the packed ones included.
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

    static Block allocate(size_t bytes, bool populate = true);
    static void release(const Block &block);
    // Bump allocation out of the packed blocks (this runs once for every record of
    // a file). align is a power of two: the bytes up to its next multiple are found
    // without a division.
    char *pack(size_t bytes, size_t align)
    {
        const size_t skip = size_t(-reinterpret_cast<quintptr>(m_packAt)) & (align - 1);
        if (!m_packAt || skip + bytes > m_packLeft)
            return packInNewBlock(bytes, align);
        char *p = m_packAt + skip;
        m_packAt = p + bytes;
        m_packLeft -= skip + bytes;
        return p;
    }
    char *packInNewBlock(size_t bytes, size_t align);

    qint64 m_blockSize;
    std::vector<Block> m_blocks;  // handed out by newBlock, in order
    std::vector<Block> m_packed;  // record headers and copied records
    char *m_packAt = nullptr;
    size_t m_packLeft = 0;
};

// Base of a result that holds records of an arena next to the arena itself: it
// can be copied and moved into a new object, but not assigned over, because an
// assignment replaces the members in their order and would release the old arena
// before the old records that still point into it.
struct HoldsArenaRecords
{
    HoldsArenaRecords() = default;
    HoldsArenaRecords(const HoldsArenaRecords &) = default;
    HoldsArenaRecords(HoldsArenaRecords &&) = default;
    HoldsArenaRecords &operator=(const HoldsArenaRecords &) = delete;
    HoldsArenaRecords &operator=(HoldsArenaRecords &&) = delete;
};

#endif // RECORDARENA_H
