#ifndef FULLDISK_H
#define FULLDISK_H

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

#include <QBuffer>

// A device whose writes fail once `limit` bytes have been taken, as a full disk's do.
class FullDisk : public QBuffer
{
public:
    explicit FullDisk(qint64 limit) : limit(limit) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (size() + len > limit)
            return -1;
        return QBuffer::writeData(data, len);
    }

private:
    qint64 limit;
};

// A disk that fills up, for real files: while the object lives no file of this
// process may grow beyond `bytes` (RLIMIT_FSIZE). A write that would pass the limit
// writes what fits and then fails with EFBIG ("File too large"), as a write to a
// full disk fails with ENOSPC; the signal such a write raises is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (m_active) {
            rlimit limit = m_saved;
            limit.rlim_cur = m_saved.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, m_saved.rlim_max);
            m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

#endif // FULLDISK_H
