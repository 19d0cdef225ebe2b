#ifndef LIBUCD_H
#define LIBUCD_H

#include <QByteArray>
#include <QString>

struct uchardet;

// A thin layer over the universal charset detector (uchardet). One detector is
// created at start-up, fed the sample bytes of each opened file, asked for one
// charset name and reset after every detection.
class LibUcd
{
public:
    using Handle = struct uchardet *;

    // A new detector; null when the library could not create one.
    static Handle init();
    // Feeds bytes; false when the detector refused them (or the handle is null).
    static bool parse(Handle handle, const QByteArray &bytes);
    // Tells the detector that the sample is complete.
    static void end(Handle handle);
    // The detected charset name (at most 127 characters), "" when nothing was recognised.
    static QString results(Handle handle);
    // Forgets everything fed so far, ready for the next file.
    static void reset(Handle handle);
    // Releases the detector; the handle is set to null.
    static void clear(Handle &handle);

    // One full detection: parse, end, read the answer and reset. An empty answer
    // means the bytes could not be parsed; a sample the detector recognises nothing
    // in answers "ISO-8859-1".
    static QString CharsetDetect(Handle handle, const QByteArray &bytes);
};

#endif // LIBUCD_H
