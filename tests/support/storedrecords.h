#ifndef STOREDRECORDS_H
#define STOREDRECORDS_H

#include <QByteArray>
#include <QList>

#include "model/storedrecord.h"

// The records of a record store as every reader gets them back at the store's
// compresslevel. A record of a compressed store is kept as read when compressing
// would not make it smaller, so a test compares what comes back, never the bytes.
inline QList<QByteArray> plainRecords(const QList<QByteArray> &stored, int compressLevel)
{
    QList<QByteArray> out;
    for (const QByteArray &record : stored)
        out << StoredRecord::plain(record, compressLevel);
    return out;
}

// Whether no stored record takes more bytes than the record itself.
inline bool noneLargerThanRead(const QList<QByteArray> &stored, const QList<QByteArray> &records)
{
    for (int i = 0; i < stored.size() && i < records.size(); ++i) {
        if (stored.at(i).size() > records.at(i).size())
            return false;
    }
    return stored.size() == records.size();
}

#endif // STOREDRECORDS_H
