#ifndef FILEWRITES_H
#define FILEWRITES_H

#include <QByteArray>

class QIODevice;

namespace FileWrites
{
// Writes every byte and flushes a file. A write may take only part of what it was
// given (the disk filled up in the middle of it); the rest is written again, so that
// a write that fails does so with the system's reason in the device's error.
bool writeAll(QIODevice *device, const QByteArray &bytes);
} // namespace FileWrites

#endif // FILEWRITES_H
