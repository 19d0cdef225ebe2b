#ifndef LOADEDRECORDS_H
#define LOADEDRECORDS_H

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/recordarena.h"
#include "model/linesasread.h"

// The lines of one file as a finished record pass hands them to the window
// (MainWindow::adoptOfdFile and its siblings): header lines, records and footer lines.
struct LoadedRecords : HoldsArenaRecords
{
    QStringList headerLines;
    // The memory records may point into (null when every record owns its bytes).
    // Declared before the records so that it outlives them.
    std::shared_ptr<RecordArena> arena;
    // Raw bytes of each record line without its terminator, compressed at the
    // window's level when that is not 0.
    QList<QByteArray> records;
    QStringList footerLines;
    // The end line of an OFD file ("OFDCFEND", or the last line that is no record)
    // and its 1-based line number; empty and 0 for the other kinds.
    QString ofdFooterLine;
    int ofdFooterLineNumber = 0;
    bool lastLineHasNewLine = true;
    // Header and footer lines (for an OFD file: the end line) as the file held
    // them, and the records' endings; empty when the lines were not read from a file.
    LinesAsRead asRead;
};

// What every record pass's result names alike (header lines, records and their
// arena, the last line's ending, the lines as read), taken out of it: the result
// keeps no records afterwards.
template <typename ReadResult>
LoadedRecords takeRecordLines(ReadResult &read)
{
    LoadedRecords lines;
    lines.headerLines = read.headerLines;
    lines.records.swap(read.records);
    lines.arena = std::move(read.arena);
    lines.lastLineHasNewLine = read.lastLineHasNewLine;
    lines.asRead = read.asRead;
    return lines;
}

// The lines taken out of the result of a CSV or FIXED record pass, footer lines
// included.
template <typename ReadResult>
LoadedRecords takeLinesWithFooterLines(ReadResult &read)
{
    LoadedRecords lines = takeRecordLines(read);
    lines.footerLines = read.footerLines;
    return lines;
}

#endif // LOADEDRECORDS_H
