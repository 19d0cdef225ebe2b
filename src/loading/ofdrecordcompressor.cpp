/*
 * Keeps one deflate stream alive across calls and resets it after each record. Output is written
 * into a reused buffer behind a 4-byte big-endian length prefix. It falls back to qCompress when
 * the stream could not be set up or a record fails to finish.
 */
#include "loading/ofdrecordcompressor.h"

#include <cstring>

OFDRecordCompressor::OFDRecordCompressor(int level)
    : m_level((level < -1 || level > 9) ? -1 : level) // qCompress treats other levels as the default
{
    std::memset(&m_stream, 0, sizeof(m_stream));
    m_ready = deflateInit(&m_stream, m_level) == Z_OK;
}

OFDRecordCompressor::~OFDRecordCompressor()
{
    if (m_ready)
        deflateEnd(&m_stream);
}

QByteArray OFDRecordCompressor::compress(const char *data, int size)
{
    // An empty or negative-size record gives four zero bytes: a zero length and no stream.
    if (size <= 0)
        return QByteArray(4, '\0');
    if (!m_ready)
        return qCompress(reinterpret_cast<const uchar *>(data), size, m_level);

    // deflateBound is the largest output size bytes can produce, so one Z_FINISH call can end the
    // stream. The buffer only ever grows.
    const uLong bound = deflateBound(&m_stream, uLong(size));
    if (m_buffer.size() < bound + 4)
        m_buffer.resize(bound + 4);
    unsigned char *out = m_buffer.data();
    out[0] = uchar((uint(size) >> 24) & 0xff);
    out[1] = uchar((uint(size) >> 16) & 0xff);
    out[2] = uchar((uint(size) >> 8) & 0xff);
    out[3] = uchar(uint(size) & 0xff);

    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = uInt(size);
    m_stream.next_out = out + 4;
    m_stream.avail_out = uInt(bound);
    const int rc = deflate(&m_stream, Z_FINISH);
    // total_out must be read before deflateReset clears it.
    const uLong produced = m_stream.total_out;
    deflateReset(&m_stream);
    if (rc != Z_STREAM_END)
        return qCompress(reinterpret_cast<const uchar *>(data), size, m_level);
    return QByteArray(reinterpret_cast<const char *>(out), int(produced + 4));
}
