#ifndef FULLDISK_H
#define FULLDISK_H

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

#endif // FULLDISK_H
