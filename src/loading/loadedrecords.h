#ifndef LOADEDRECORDS_H
#define LOADEDRECORDS_H

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class RecordArena;

// The lines of one file as a finished record pass hands them to the window
// (MainWindow::adoptOfdFile and its siblings): header lines, records and footer lines.
struct LoadedRecords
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
};

#endif // LOADEDRECORDS_H
