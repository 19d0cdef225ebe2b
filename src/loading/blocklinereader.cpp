#include "loading/blocklinereader.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <QFile>

#include "loading/recordarena.h"

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Chunks read ahead are no larger than this: the first lines wait for no more.
const size_t AheadChunk = size_t(2) * 1024 * 1024;

// Reads up to `size` bytes at `offset` of the file `fd`: the bytes read (fewer only
// at its end), or -1 when reading failed before any byte came.
qint64 readAt(int fd, char *to, qint64 size, qint64 offset)
{
#if defined(Q_OS_UNIX)
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, to + done, size_t(size - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
#else
    Q_UNUSED(fd) Q_UNUSED(to) Q_UNUSED(size) Q_UNUSED(offset)
    return -1;
#endif
}

// Makes the whole pages of [from, from + size) present and writable at once, the
// way a mapping made with MAP_POPULATE is, instead of a fault for each page as it
// is read into. Where the system cannot, the read faults them in itself.
void makePresent(char *from, qint64 size)
{
#if defined(Q_OS_LINUX)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    static std::atomic<bool> unsupported(false);
    static const quintptr page = quintptr(qMax(4096L, sysconf(_SC_PAGESIZE)));
    const quintptr begin = (reinterpret_cast<quintptr>(from) + page - 1) & ~(page - 1);
    const quintptr end = (reinterpret_cast<quintptr>(from) + quintptr(size)) & ~(page - 1);
    if (end <= begin || unsupported.load(std::memory_order_relaxed))
        return;
    if (madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        unsupported.store(true, std::memory_order_relaxed);
#else
    Q_UNUSED(from) Q_UNUSED(size)
#endif
}

} // namespace

// The thread that reads one chunk of the file at a time, as asked.
class BlockLineReader::ReadAhead
{
public:
    explicit ReadAhead(int fd)
        : m_fd(fd)
        , m_thread([this]() { run(); })
    {
    }

    ~ReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Reads `size` bytes at `offset` to `to`; take the result with wait().
    void start(char *to, qint64 size, qint64 offset)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_to = to;
            m_size = size;
            m_offset = offset;
            m_state = Asked;
        }
        m_changed.notify_all();
    }

    // The bytes the chunk asked for last brought (-1: reading failed).
    qint64 wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this]() { return m_state == Done; });
        m_state = Idle;
        return m_got;
    }

private:
    enum State { Idle, Asked, Done };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [this]() { return m_quit || m_state == Asked; });
            if (m_state != Asked)
                return;
            char *to = m_to;
            const qint64 size = m_size;
            const qint64 offset = m_offset;
            lock.unlock();
            makePresent(to, size);
            const qint64 got = readAt(m_fd, to, size, offset);
            lock.lock();
            m_got = got;
            m_state = Done;
            m_changed.notify_all();
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = Idle;
    bool m_quit = false;
    char *m_to = nullptr;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    qint64 m_got = 0;
    std::thread m_thread; // last: it starts once everything above is set
};

BlockLineReader::BlockLineReader(QFile &file, int blockSize, std::shared_ptr<RecordArena> arena)
    : m_file(file)
    , m_arena(std::move(arena))
    , m_readSize(size_t(qMax(blockSize, 16)))
{
    if (!m_arena) {
        m_own.resize(m_readSize);
        m_data = m_own.data();
        m_capacity = m_own.size();
    }
}

BlockLineReader::~BlockLineReader()
{
    // Nothing is written into the arena once the reader is gone.
    if (m_pending)
        m_ahead->wait();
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
    if (lf) {
        handOut(lf, data, size, terminator);
        return true;
    }
    // The last line of a file that does not end in a line feed.
    const char *start = m_data + m_begin;
    qint64 length = qint64(m_end - m_begin);
    m_begin = m_end;
    int cut = 0;
    if (length > 0 && start[length - 1] == '\r') {
        --length;
        cut = 1;
    }
    *data = start;
    *size = length;
    *terminator = cut;
    return true;
}

bool BlockLineReader::readRest(QByteArray *rest, qint64 limit)
{
    const size_t arrived = m_end;
    takeReadAhead();
    m_checksum.add(m_data + arrived, qint64(m_end - arrived));
    rest->clear();
    const qint64 buffered = qint64(m_end - m_begin);
    const qint64 unread = m_eof ? 0 : qMax<qint64>(0, m_file.size() - position());
    if (buffered + unread > limit)
        return false;
    rest->reserve(int(buffered + unread));
    rest->append(m_data + m_begin, int(buffered));
    m_begin = m_end;
    // To the end of the file as it is now, even when it grew since its size was taken.
    while (!m_eof) {
        // One byte more than may be kept tells a file that grew past the limit.
        const int chunk = int(qMin<qint64>(qint64(m_readSize), limit - rest->size() + 1));
        const int had = rest->size();
        rest->resize(had + chunk);
        const qint64 got = readNow(rest->data() + had, chunk);
        rest->resize(had + int(qMax<qint64>(got, 0)));
        m_checksum.add(rest->constData() + had, got);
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

qint64 BlockLineReader::readNow(char *to, qint64 size)
{
    if (m_fd < 0)
        return m_file.read(to, size);
    const qint64 got = readAt(m_fd, to, size, m_offset);
    if (got > 0)
        m_offset += got;
    return got;
}

qint64 BlockLineReader::position() const
{
    return m_fd >= 0 ? m_offset : m_file.pos();
}

size_t BlockLineReader::aheadSize() const
{
    return qMin(m_readSize, AheadChunk);
}

void BlockLineReader::applyRead(qint64 got)
{
    if (got <= 0) {
        m_eof = true;
        m_failed = got < 0;
    } else {
        m_end += size_t(got);
    }
}

void BlockLineReader::takeReadAhead()
{
    if (!m_pending)
        return;
    m_pending = false;
    const qint64 got = m_ahead->wait();
    if (got > 0)
        m_offset += got;
    applyRead(got);
}

// Makes room behind the unread rest and reads more into it. Without an arena the
// rest moves to the front of the one buffer, which grows when one line fills all
// of it; with an arena the rest is copied to a new block once the current block
// is full, and the lines before it stay untouched.
void BlockLineReader::fill()
{
    if (m_eof)
        return;
    if (m_arena) {
        fillArena();
        return;
    }
    const size_t rest = m_end - m_begin;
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
    const size_t arrived = m_end;
    applyRead(readNow(m_data + m_end, qint64(qMin(m_capacity - m_end, m_readSize))));
    m_checksum.add(m_data + arrived, qint64(m_end - arrived));
}

void BlockLineReader::fillArena()
{
    if (!m_started) {
        m_started = true;
#if defined(Q_OS_UNIX)
        m_fd = m_file.handle();
#endif
        m_offset = m_file.pos();
        // A file of a few reads is read at once; a larger one ahead, on a thread.
        if (m_fd >= 0 && m_file.size() - m_offset > qint64(4 * aheadSize())) {
            try {
                m_ahead.reset(new ReadAhead(m_fd));
            } catch (const std::system_error &) {
                m_ahead.reset(); // no thread to be had: read as it comes
            }
        }
    }
    // Where the bytes this call brings begin.
    size_t arrived = m_end;
    if (m_pending) {
        takeReadAhead();
    } else {
        if (m_end == m_capacity) {
            const size_t rest = m_end - m_begin;
            qint64 size = 0;
            // No larger than the rest of the file needs, with room to see its end.
            const qint64 left = m_file.size() - position();
            // Read ahead, the pages are made present chunk by chunk as they are read into.
            char *block = m_arena->newBlock(qint64(rest) * 2 + 1, &size, left > 0 ? qint64(rest) + left + 1 : 0,
                                            !m_ahead);
            if (rest > 0)
                std::memcpy(block, m_data + m_begin, rest);
            m_data = block;
            m_capacity = size_t(size);
            m_begin = 0;
            m_end = rest;
            arrived = rest;
        }
        const size_t want = qMin(m_capacity - m_end, m_ahead ? aheadSize() : m_readSize);
        if (m_ahead)
            makePresent(m_data + m_end, qint64(want));
        applyRead(readNow(m_data + m_end, qint64(want)));
    }
    // The next chunk is read while the lines of this one are handed out.
    if (m_ahead && !m_eof && m_end < m_capacity) {
        m_ahead->start(m_data + m_end, qint64(qMin(m_capacity - m_end, aheadSize())), m_offset);
        m_pending = true;
    }
    // Once the next chunk is on its way: the first look at these bytes brings them
    // into the cache for the line ends that are searched next.
    m_checksum.add(m_data + arrived, qint64(m_end - arrived));
}
