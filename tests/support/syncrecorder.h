#ifndef SYNCRECORDER_H
#define SYNCRECORDER_H

#include <memory>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVector>

#include <sys/stat.h>

#include "model/filewrites.h"

// Records every file synced through the write rule while it lives: which file it
// was, how large, and what stood at a watched name at that moment. A test then asks
// whether the file that now stands at that name reached the disk whole before it
// took the name (a rename seen from outside: QSaveFile renames in its commit).
class SyncRecorder
{
public:
    struct Sync
    {
        QString name;       // the synced file's name when it was synced
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        bool atWatchedName = false; // it already stood at the watched name
    };

    // Records on top of the operations in force.
    explicit SyncRecorder(const QString &watched) : m_watched(QFile::encodeName(watched))
    {
        FileWrites::Operations recording = FileWrites::operations();
        const FileWrites::Operations real = recording;
        recording.sync = [this, real](int fd) {
            Sync sync;
            sync.name = QFileInfo(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()).fileName();
            struct stat file;
            if (::fstat(fd, &file) == 0) {
                sync.device = file.st_dev;
                sync.inode = file.st_ino;
                sync.size = file.st_size;
                struct stat atName;
                sync.atWatchedName = ::stat(m_watched.constData(), &atName) == 0 && atName.st_dev == file.st_dev
                                     && atName.st_ino == file.st_ino;
            }
            syncs.append(sync);
            return real.sync(fd);
        };
        m_scope = std::make_unique<FileWrites::ScopedOperations>(recording);
    }

    // Empty when the file at the watched name was synced, at its present size,
    // while it did not stand at that name yet; else what was seen.
    QString notSyncedBeforeNamed() const
    {
        struct stat now;
        if (::stat(m_watched.constData(), &now) != 0)
            return QStringLiteral("no file at the name");
        for (const Sync &sync : syncs) {
            if (sync.device != now.st_dev || sync.inode != now.st_ino)
                continue;
            if (sync.atWatchedName)
                return QStringLiteral("synced only after it took its name");
            if (sync.size != now.st_size)
                return QStringLiteral("synced at %1 bytes of %2").arg(sync.size).arg(now.st_size);
            return QString();
        }
        return QStringLiteral("never synced; synced: ") + names().join(QLatin1Char(' '));
    }

    QStringList names() const
    {
        QStringList out;
        for (const Sync &sync : syncs)
            out << sync.name;
        return out;
    }

    QVector<Sync> syncs;

private:
    QByteArray m_watched;
    std::unique_ptr<FileWrites::ScopedOperations> m_scope;
};

#endif // SYNCRECORDER_H
