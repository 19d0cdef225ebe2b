#ifndef LINESASREAD_H
#define LINESASREAD_H

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/filechecksum.h"

// One header or trailer line of a record file as the file held it. The window
// shows and edits such lines as decoded text (fileHeaderList, fileFooterList,
// ofdFooterLine); beside each it keeps the line as read, so that a save writes a
// line nobody edited back as its own bytes, whatever the codec makes of them
// (broken bytes, bytes without a round trip, the letter case of the end word),
// and with its own line ending.
struct LineAsRead
{
    // The text the line was loaded as: while the window's text of the line is still
    // this, the line is untouched.
    QString text;
    // Its bytes in the file, terminator cut.
    QByteArray bytes;
    // "\r\n", "\n", "\r", or empty when it was the file's last line and had none.
    QByteArray terminator;

    // A line handed out by a line reader: `size` bytes at `data`, followed there by
    // its `terminatorSize` terminator bytes.
    static LineAsRead fromRead(const QString &text, const char *data, qint64 size, int terminatorSize);
};

// The line endings the records of a file ended with, counted as they are read.
struct LineEndingCount
{
    qint64 crlf = 0;
    qint64 lf = 0;
    qint64 cr = 0;

    // Counts (or takes back) one terminator; an empty one is not counted.
    void add(const char *terminator, int size);
    void add(const QByteArray &terminator) { add(terminator.constData(), terminator.size()); }
    void remove(const QByteArray &terminator);

    // More than one kind of ending was counted.
    bool mixed() const;
    // The one ending every counted line had; empty when none was counted or they differ.
    QByteArray uniform() const;
};

// What a record pass keeps of a file's lines beside the decoded header and
// trailer texts: each of those lines as read, in file order (for an OFD file the
// end line is the one trailer line), the endings of the records, whatever an OFD
// file holds after an end line that came too early, and the checksum of the file.
struct LinesAsRead
{
    QList<LineAsRead> header;
    QList<LineAsRead> footer;
    LineEndingCount recordEndings;
    // The bytes after an early OFD end line, to the end of the file: never read as
    // lines, never shown, written back as they are.
    QByteArray afterEnd;
    // Those bytes were too many to keep: the file cannot be saved without losing them.
    bool afterEndTooLarge = false;
    // Of every byte of the file as the pass read it (of none when the pass did not
    // read the file to its end): whether the file still holds them (FileStamp).
    FileChecksum wholeFile;

    // Line `index` of `lines` when it was read with exactly `text` (the line is
    // untouched and goes back as its own bytes); null for an edited line, or one
    // no line was read for.
    static const LineAsRead *untouched(const QString &text, const QList<LineAsRead> &lines, int index);
    // The ending of line `index` of `lines` as read; empty when it had none or no
    // line was read for it.
    static QByteArray terminatorOf(const QList<LineAsRead> &lines, int index);
};

#endif // LINESASREAD_H
