#ifndef FILECHECKSUM_H
#define FILECHECKSUM_H

#include <QtGlobal>

class QString;
class TaskProgress;

// A checksum of a file's bytes taken as they are read, to tell later whether the
// file still holds them: when only a file's change time moved (its permissions,
// owner or links changed, or its bytes were rewritten with the modification time
// put back), the bytes are read again and their checksum compared.
//
// It is made to catch an accidental rewrite, not a forged one, at about the speed
// of copying memory: eight-byte words go round four independent multiply-and-rotate
// lanes. The value depends only on the bytes and their order, not on how they were
// split into add() calls; it is never stored, only compared within one run of the
// program.
class FileChecksum
{
public:
    FileChecksum();

    void add(const char *data, qint64 size);

    // The checksum of every byte added so far.
    quint64 value() const;
    // How many bytes were added.
    qint64 size() const { return m_size; }

    static FileChecksum of(const char *data, qint64 size);

    // Reads the file at `path` whole into *sum (which it starts anew), a progress
    // point after every read counting the bytes read so far. False when the file
    // cannot be opened or read, or when a progress point answered stop (then
    // *stopped, optional, is set).
    static bool ofFile(const QString &path, FileChecksum *sum, TaskProgress *progress = nullptr,
                       bool *stopped = nullptr);

    bool operator==(const FileChecksum &other) const { return m_size == other.m_size && value() == other.value(); }
    bool operator!=(const FileChecksum &other) const { return !(*this == other); }

private:
    static constexpr int Lanes = 4;
    static constexpr int StripeBytes = Lanes * 8;

    void addStripes(const uchar *data, qint64 stripes);

    quint64 m_lanes[Lanes];
    // The bytes of a stripe not yet whole.
    uchar m_pending[StripeBytes];
    int m_pendingSize = 0;
    qint64 m_size = 0;
};

#endif // FILECHECKSUM_H
