#include "model/filewrites.h"

#include <QFileDevice>
#include <QIODevice>

namespace FileWrites
{
bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = device->write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    if (auto *file = qobject_cast<QFileDevice *>(device))
        return file->flush();
    return true;
}
} // namespace FileWrites
