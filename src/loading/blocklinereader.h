#ifndef BLOCKLINEREADER_H
#define BLOCKLINEREADER_H

#include <QtGlobal>

#include "model/filechecksum.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

class QFile;
class RecordArena;

// Reads a file in large blocks and hands out its lines (split at line feeds) as
// pointers into the block, without decoding them. Without an arena a line is
// valid until the next call. With an arena the file is read straight into the
// arena's blocks and every line stays where it is for the arena's life; a line
// cut by the end of a block is moved to the start of the next one.
//
// With an arena, a file of more than a few reads is read ahead on a thread of the
// reader's own: while the lines of what was read are handed out, the next chunk
// of the file is read behind them into the same block (the thread makes the
// block's fresh pages present first). Reading and handing out lines then cost
// about what the longer of the two costs, not their sum. The thread writes only
// behind the last byte handed over, and is done before the reader is.
//
// Every byte read goes into a checksum as it arrives (on the loading thread, once
// the next chunk is on its way), so that the window can tell later whether the
// file still holds what was loaded.
class BlockLineReader
{
public:
    // `arena` (may be null) stays alive at least as long as the reader: a chunk read
    // ahead may be on its way into it until the reader is gone.
    BlockLineReader(QFile &file, int blockSize, std::shared_ptr<RecordArena> arena);
    ~BlockLineReader();
    BlockLineReader(const BlockLineReader &) = delete;
    BlockLineReader &operator=(const BlockLineReader &) = delete;

    bool atEnd();

    // One line without its terminator; terminator is 2 ("\r\n"), 1 ("\n", or a "\r"
    // that ends the file) or 0 (the file ends without one). A line that lies whole in
    // the buffer is handed out here; the rest (reading more, the end of the file)
    // takes the longer road.
    bool next(const char **data, qint64 *size, int *terminator)
    {
        if (m_begin < m_end) {
            const char *start = m_data + m_begin;
            const auto *lf = static_cast<const char *>(std::memchr(start, '\n', m_end - m_begin));
            if (lf) {
                handOut(lf, data, size, terminator);
                return true;
            }
        }
        return nextAfterRead(data, size, terminator);
    }

    // Everything not handed out as a line yet, to the end of the file, into *rest as
    // it stands. False, *rest empty, when it is more than `limit` bytes or a read
    // fails (see failed()).
    bool readRest(QByteArray *rest, qint64 limit);

    // Reading stopped on an error rather than at the end of the file.
    bool failed() const { return m_failed; }

    // The checksum of the whole file as read, once the reader has read it to its end
    // without an error; before that an empty one (of no bytes).
    FileChecksum wholeFileChecksum() const
    {
        return m_eof && !m_failed && !m_pending ? m_checksum : FileChecksum();
    }

    // Whether the file is read ahead on a thread (known after the first read).
    bool readsAhead() const { return bool(m_ahead); }

private:
    // Hands out the line from the first byte not handed out to the line feed at `lf`.
    void handOut(const char *lf, const char **data, qint64 *size, int *terminator)
    {
        const char *start = m_data + m_begin;
        qint64 length = lf - start;
        m_begin += size_t(length) + 1;
        int cut = 1;
        if (length > 0 && start[length - 1] == '\r') {
            --length;
            cut = 2;
        }
        *data = start;
        *size = length;
        *terminator = cut;
    }
    class ReadAhead;

    bool nextAfterRead(const char **data, qint64 *size, int *terminator);
    void fill();
    void fillArena();
    // Reads up to `size` bytes at the reading position; the bytes read, -1 on an error.
    qint64 readNow(char *to, qint64 size);
    // Takes the chunk read ahead, when one is on its way, into the buffer.
    void takeReadAhead();
    void applyRead(qint64 got);
    size_t aheadSize() const;
    // Where the next read starts in the file.
    qint64 position() const;

    QFile &m_file;
    std::shared_ptr<RecordArena> m_arena;
    size_t m_readSize;
    std::vector<char> m_own;
    char *m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    // With an arena the file is read at positions of the reader's own (the file's
    // descriptor, -1 when it has none; then through the QFile).
    int m_fd = -1;
    qint64 m_offset = 0;
    bool m_started = false;
    std::unique_ptr<ReadAhead> m_ahead;
    bool m_pending = false; // a chunk is being read ahead to m_data + m_end
    // Of the bytes read so far (not of a chunk on its way).
    FileChecksum m_checksum;
};

#endif // BLOCKLINEREADER_H
