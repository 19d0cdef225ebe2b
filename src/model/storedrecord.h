#ifndef STOREDRECORD_H
#define STOREDRECORD_H

#include <QByteArray>

// How one record stands in the record store (MainWindow::fileContentList).
//
// With a compresslevel of 0 every record is stored as read. Otherwise a record is
// stored compressed, in the form qUncompress reads (its length as 4 big-endian
// bytes, then a zlib stream), unless that form would not be smaller: then the
// record is kept as read, so that compression never costs memory. The two are told
// apart by their shape: a compressed record always has the compressed shape (see
// hasCompressedShape), and a record is kept as read only when it has not (one that
// happens to look compressed is stored compressed even when that is larger). A
// record of the compressed shape that does not inflate to the length it names is
// broken.
class StoredRecord
{
public:
    // The record's own bytes. A broken compressed record gives an empty array, as
    // qUncompress does.
    static QByteArray plain(const QByteArray &stored, int compressLevel);
    // Like plain(), but tells a broken record (false) from an empty one.
    static bool plain(const QByteArray &stored, int compressLevel, QByteArray *bytes);
    // The stored form of a record for a store at `compressLevel` (not 0).
    static QByteArray compress(const QByteArray &record, int compressLevel);

    // Cheap test of the compressed form's outline: four zero bytes (an empty record),
    // or a length above 0 that the rest could inflate to, then a zlib header.
    static bool hasCompressedShape(const char *data, int size);
    static bool hasCompressedShape(const QByteArray &data)
    {
        return hasCompressedShape(data.constData(), data.size());
    }
};

#endif // STOREDRECORD_H
