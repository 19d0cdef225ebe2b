#ifndef OFDRECORDCOMPRESSOR_H
#define OFDRECORDCOMPRESSOR_H

#include <QByteArray>

#include <vector>

#include <zlib.h>

// Compresses many small records one after another with one reused zlib stream.
// The output is byte for byte what qCompress(record, level) gives (a 4-byte
// big-endian length, then the zlib stream), so every reader can qUncompress it,
// without qCompress's per-call stream set-up and over-sized allocation.
class OFDRecordCompressor
{
public:
    explicit OFDRecordCompressor(int level);
    ~OFDRecordCompressor();
    OFDRecordCompressor(const OFDRecordCompressor &) = delete;
    OFDRecordCompressor &operator=(const OFDRecordCompressor &) = delete;

    QByteArray compress(const char *data, int size);
    QByteArray compress(const QByteArray &data) { return compress(data.constData(), data.size()); }
    int level() const { return m_level; }

private:
    int m_level;
    bool m_ready = false;
    z_stream m_stream;
    std::vector<unsigned char> m_buffer;
};

#endif // OFDRECORDCOMPRESSOR_H
