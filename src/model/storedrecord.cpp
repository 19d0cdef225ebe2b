#include "model/storedrecord.h"

#include <zlib.h>

namespace {

// No deflate stream inflates to more than about 1032 times its own size.
const qint64 MaxInflation = 1032;

quint32 namedLength(const char *data)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

bool StoredRecord::hasCompressedShape(const char *data, int size)
{
    if (size == 4)
        return namedLength(data) == 0; // what qCompress makes of an empty record
    if (size < 6)
        return false;
    const quint32 length = namedLength(data);
    if (length == 0 || qint64(length) > MaxInflation * (size - 4))
        return false;
    // zlib header: deflate with a window of at most 32 KB, no preset dictionary, and
    // the check bits that make the two bytes a multiple of 31.
    const auto cmf = uchar(data[4]);
    const auto flg = uchar(data[5]);
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && !(flg & 0x20) && ((cmf << 8) | flg) % 31 == 0;
}

bool StoredRecord::plain(const QByteArray &stored, int compressLevel, QByteArray *bytes)
{
    if (compressLevel == 0 || !hasCompressedShape(stored)) {
        *bytes = stored;
        return true;
    }
    const quint32 length = namedLength(stored.constData());
    if (length == 0) {
        *bytes = QByteArray();
        return true;
    }
    QByteArray out(int(length), Qt::Uninitialized);
    uLongf produced = length;
    const int rc = ::uncompress(reinterpret_cast<Bytef *>(out.data()), &produced,
                                reinterpret_cast<const Bytef *>(stored.constData()) + 4, uLong(stored.size() - 4));
    if (rc != Z_OK || produced != length) {
        *bytes = QByteArray();
        return false;
    }
    *bytes = out;
    return true;
}

QByteArray StoredRecord::plain(const QByteArray &stored, int compressLevel)
{
    QByteArray bytes;
    plain(stored, compressLevel, &bytes);
    return bytes;
}

QByteArray StoredRecord::compress(const QByteArray &record, int compressLevel)
{
    const QByteArray packed = qCompress(record, compressLevel);
    if (packed.size() < record.size() || hasCompressedShape(record))
        return packed;
    return QByteArray(record.constData(), record.size()); // a copy of its own
}
