#include "loading/blocklinereader.h"

#include <cstring>

#include <QFile>

#include "loading/recordarena.h"

BlockLineReader::BlockLineReader(QFile &file, int blockSize, RecordArena *arena)
    : m_file(file)
    , m_arena(arena)
    , m_readSize(size_t(qMax(blockSize, 16)))
{
    if (!m_arena) {
        m_own.resize(m_readSize);
        m_data = m_own.data();
        m_capacity = m_own.size();
    }
}

bool BlockLineReader::atEnd()
{
    if (m_begin < m_end)
        return false;
    if (m_eof)
        return true;
    fill();
    return m_begin >= m_end;
}

bool BlockLineReader::nextAfterRead(const char **data, qint64 *size, int *terminator)
{
    if (atEnd())
        return false;
    size_t scanned = m_begin;
    const char *lf = nullptr;
    while (true) {
        lf = static_cast<const char *>(std::memchr(m_data + scanned, '\n', m_end - scanned));
        if (lf || m_eof)
            break;
        // Go on where this scan stopped: a long line is searched once, not again
        // after every read.
        const size_t searched = m_end - m_begin;
        fill();
        scanned = m_begin + searched;
    }
    const char *start = m_data + m_begin;
    qint64 length;
    int cut;
    if (lf) {
        length = lf - start;
        m_begin += size_t(length) + 1;
        cut = 1;
        if (length > 0 && start[length - 1] == '\r') {
            --length;
            cut = 2;
        }
    } else {
        length = qint64(m_end - m_begin);
        m_begin = m_end;
        cut = 0;
        if (length > 0 && start[length - 1] == '\r') {
            --length;
            cut = 1;
        }
    }
    *data = start;
    *size = length;
    *terminator = cut;
    return true;
}

bool BlockLineReader::readRest(QByteArray *rest, qint64 limit)
{
    const qint64 buffered = qint64(m_end - m_begin);
    const qint64 unread = m_eof ? 0 : qMax<qint64>(0, m_file.size() - m_file.pos());
    if (buffered + unread > limit)
        return false;
    rest->clear();
    rest->reserve(int(buffered + unread));
    rest->append(m_data + m_begin, int(buffered));
    m_begin = m_end;
    // To the end of the file as it is now, even when it grew since its size was taken.
    while (!m_eof) {
        // One byte more than may be kept tells a file that grew past the limit.
        const int chunk = int(qMin<qint64>(qint64(m_readSize), limit - rest->size() + 1));
        const int had = rest->size();
        rest->resize(had + chunk);
        const qint64 got = m_file.read(rest->data() + had, chunk);
        rest->resize(had + int(qMax<qint64>(got, 0)));
        if (got < 0) {
            m_eof = true;
            m_failed = true;
            rest->clear();
            return false;
        }
        if (got == 0)
            m_eof = true;
        else if (rest->size() > limit) {
            rest->clear();
            return false;
        }
    }
    return true;
}

// Makes room behind the unread rest and reads more into it. Without an arena the
// rest moves to the front of the one buffer, which grows when one line fills all
// of it; with an arena the rest is copied to a new block once the current block
// is full, and the lines before it stay untouched.
void BlockLineReader::fill()
{
    if (m_eof)
        return;
    const size_t rest = m_end - m_begin;
    if (m_arena) {
        if (m_end == m_capacity) {
            qint64 size = 0;
            // No larger than the rest of the file needs, with room to see its end.
            const qint64 left = m_file.size() - m_file.pos();
            char *block = m_arena->newBlock(qint64(rest) * 2 + 1, &size, left > 0 ? qint64(rest) + left + 1 : 0);
            if (rest > 0)
                std::memcpy(block, m_data + m_begin, rest);
            m_data = block;
            m_capacity = size_t(size);
            m_begin = 0;
            m_end = rest;
        }
    } else {
        if (m_begin > 0) {
            if (rest > 0)
                std::memmove(m_data, m_data + m_begin, rest);
            m_begin = 0;
            m_end = rest;
        }
        if (m_end == m_capacity) {
            m_own.resize(m_own.size() * 2);
            m_data = m_own.data();
            m_capacity = m_own.size();
        }
    }
    const qint64 got = m_file.read(m_data + m_end, qint64(qMin(m_capacity - m_end, m_readSize)));
    if (got <= 0) {
        m_eof = true;
        m_failed = got < 0;
    }
    else
        m_end += size_t(got);
}
