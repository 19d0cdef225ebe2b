#ifndef RECORDSINK_H
#define RECORDSINK_H

#include <memory>

#include <QByteArray>
#include <QList>

#include "loading/recordarena.h"

class ParallelRecordCompressor;

// Where a record pass puts the records it reads. At compresslevel 0 the file is
// read straight into an arena (readInto()) and every record is a view of its bytes
// there. At any other level the records are compressed on worker threads and their
// stored forms (see StoredRecord) are packed into the arena. Without an arena
// (block size 0) every record gets a heap block of its own.
class RecordSink
{
public:
    // `records` and `arena` belong to the pass's result; threads <= 0: one per core.
    RecordSink(QList<QByteArray> *records, std::shared_ptr<RecordArena> *arena, int compressLevel,
               qint64 arenaBlockSize, int threads);
    ~RecordSink();
    RecordSink(const RecordSink &) = delete;
    RecordSink &operator=(const RecordSink &) = delete;

    // The arena to read the file into, or null when lines are read elsewhere.
    std::shared_ptr<RecordArena> readInto() const;
    // A record as read: in readInto()'s memory when there is one.
    void add(const char *data, int size)
    {
        if (m_viewsOnly)
            m_records->append(m_arena->view(data, size));
        else
            addOther(data, size);
    }
    // A record made by the pass itself (a repaired one).
    void addOwned(const QByteArray &record);
    // Waits for the compression; the records are complete afterwards.
    void finish();

private:
    void addOther(const char *data, int size);

    QList<QByteArray> *m_records;
    std::shared_ptr<RecordArena> m_arena; // also the result's; null without one
    bool m_viewsOnly = false; // every record is a view of the arena
    std::unique_ptr<ParallelRecordCompressor> m_compressor;
};

#endif // RECORDSINK_H
