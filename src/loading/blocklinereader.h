#ifndef BLOCKLINEREADER_H
#define BLOCKLINEREADER_H

#include <QtGlobal>

#include <cstddef>
#include <vector>

class QFile;
class RecordArena;

// Reads a file in large blocks and hands out its lines (split at line feeds) as
// pointers into the block, without decoding them. Without an arena a line is
// valid until the next call. With an arena the file is read straight into the
// arena's blocks and every line stays where it is for the arena's life; a line
// cut by the end of a block is moved to the start of the next one.
class BlockLineReader
{
public:
    BlockLineReader(QFile &file, int blockSize, RecordArena *arena);

    bool atEnd();

    // One line without its terminator; terminator is 2 ("\r\n"), 1 ("\n", or a "\r"
    // that ends the file) or 0 (the file ends without one).
    bool next(const char **data, qint64 *size, int *terminator);

    // Everything not handed out as a line yet, to the end of the file, into *rest as
    // it stands. False, *rest empty, when it is more than `limit` bytes or a read
    // fails (see failed()).
    bool readRest(QByteArray *rest, qint64 limit);

    // Reading stopped on an error rather than at the end of the file.
    bool failed() const { return m_failed; }

private:
    void fill();

    QFile &m_file;
    RecordArena *m_arena;
    size_t m_readSize;
    std::vector<char> m_own;
    char *m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

#endif // BLOCKLINEREADER_H
