/*
 * Sends each record of a pass to one of three places, chosen once in the constructor: a view into
 * the arena, a heap copy in the list, or a ParallelRecordCompressor that packs stored forms into
 * the arena. The view path needs an arena and no compression. With compression, finish() must run
 * before the list is read.
 */
#include "loading/recordsink.h"

#include <QThread>

#include "loading/recordarena.h"
#include "loading/recordcompressor.h"

RecordSink::RecordSink(QList<QByteArray> *records, std::shared_ptr<RecordArena> *arena, int compressLevel,
                       qint64 arenaBlockSize, int threads)
    : m_records(records)
{
    if (arenaBlockSize > 0)
        *arena = std::make_shared<RecordArena>(arenaBlockSize);
    m_arena = *arena;
    if (compressLevel != 0)
        m_compressor.reset(new ParallelRecordCompressor(compressLevel, records, m_arena.get(),
                                                        threads > 0 ? threads : QThread::idealThreadCount()));
    m_viewsOnly = !m_compressor && m_arena;
}

RecordSink::~RecordSink() = default;

std::shared_ptr<RecordArena> RecordSink::readInto() const
{
    // While compressing, the arena holds stored forms, so the file is not read into it.
    return m_compressor ? nullptr : m_arena;
}

void RecordSink::addOther(const char *data, int size)
{
    if (m_compressor)
        m_compressor->add(data, size);
    else
        m_records->append(QByteArray(data, size));
}

void RecordSink::addOwned(const QByteArray &record)
{
    if (m_compressor)
        m_compressor->add(record.constData(), record.size());
    else
        m_records->append(record);
}

void RecordSink::finish()
{
    if (m_compressor)
        m_compressor->finish();
}
