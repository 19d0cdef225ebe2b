#ifndef SHAREDMAPWRITER_H
#define SHAREDMAPWRITER_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Another program that changes a file through a shared memory map, as quote
// feeds rewrite their tables every few seconds: it maps the whole file and writes
// every page once with the bytes it holds (the system takes the file's times when
// a clean page is first written), before the program under test opens the file.
// Its later writes then go to pages already dirty and move neither the
// modification time nor the change time: nothing but the bytes tells them.
class SharedMapWriter
{
public:
    explicit SharedMapWriter(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size <= 0)
            return;
        void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (map == MAP_FAILED)
            return;
        m_map = static_cast<char *>(map);
        m_size = st.st_size;
        const long page = ::sysconf(_SC_PAGESIZE);
        for (qint64 at = 0; at < m_size; at += page) {
            volatile char *byte = m_map + at;
            *byte = *byte;
        }
        m_times = timesNow();
    }
    ~SharedMapWriter()
    {
        if (m_map)
            ::munmap(m_map, size_t(m_size));
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SharedMapWriter(const SharedMapWriter &) = delete;
    SharedMapWriter &operator=(const SharedMapWriter &) = delete;

    bool isMapped() const { return m_map != nullptr; }

    // Writes `bytes` at `offset` through the map (false past the file's end).
    bool write(qint64 offset, const QByteArray &bytes)
    {
        if (!m_map || offset < 0 || offset + bytes.size() > m_size)
            return false;
        std::memcpy(m_map + offset, bytes.constData(), size_t(bytes.size()));
        return true;
    }
    // Writes the bytes where `theirs` (as long as the file) differs from the map.
    bool writeWhole(const QByteArray &theirs)
    {
        if (!m_map || theirs.size() != m_size)
            return false;
        for (qint64 i = 0; i < m_size; ++i) {
            if (m_map[i] != theirs.at(int(i)))
                m_map[i] = theirs.at(int(i));
        }
        return true;
    }

    // Whether the file's modification and change times are still those it had
    // once its pages were dirty. The system may write dirty pages back at any
    // time (a sync of another program does), and the next write then moves them:
    // a test that finds them moved has still tested the change, but not the case
    // of times that do not move.
    bool timesKept() const { return m_map && timesNow() == m_times; }

private:
    struct Times
    {
        timespec modified{};
        timespec changed{};
        bool operator==(const Times &o) const
        {
            return modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
                   && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    Times timesNow() const
    {
        struct stat st;
        Times t;
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
            t.modified = st.st_mtim;
            t.changed = st.st_ctim;
        }
        return t;
    }

    int m_fd = -1;
    char *m_map = nullptr;
    qint64 m_size = 0;
    Times m_times;
};

#endif // SHAREDMAPWRITER_H
