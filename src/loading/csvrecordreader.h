#ifndef CSVRECORDREADER_H
#define CSVRECORDREADER_H

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/recordarena.h"
#include "model/linesasread.h"

class QTextCodec;
class TaskProgress;

// What the record pass over a delimiter file produced.
struct CsvRecordReadResult : HoldsArenaRecords
{
    enum Status {
        Ok,
        OpenFailed, // the file could not be opened; nothing stored
        ReadFailed, // reading stopped with an error; nothing stored
        Cancelled   // stopped at a progress point; what was read so far is kept
    };
    Status status = Ok;
    QStringList headerLines;   // lines before the data start, decoded, terminator cut
    // Uncompressed records are views of this arena; declared before the records so
    // that it outlives them.
    std::shared_ptr<RecordArena> arena;
    QList<QByteArray> records; // raw bytes without terminator (compressed when asked)
    QStringList footerLines;   // trailing non-data lines, decoded, in file order
    // CSV files are never saved, so their lines as read are not kept: always empty.
    LinesAsRead asRead;
    bool lastLineHasNewLine = true;
    int linesRead = 0;
    // Number of trailing lines moved to the footer.
    int movedToFooter = 0;
};

// Reads a delimiter file whose layout is decided: lines before the data start go
// to the header, every later line is stored as the raw bytes of one record, and
// the trailing non-data lines are moved to the footer. Records are never decoded
// while reading.
class CsvRecordReader
{
public:
    struct Options
    {
        QString path;
        QTextCodec *codec = nullptr; // decodes header and footer lines only
        int dataBeginRow = 1;        // 1-based first data line
        // Trailing lines that are not data; -1 finds them from the end (records with
        // fewer than fieldCount cells).
        int endIgnoreRow = 0;
        int fieldCount = 0;
        QString split;
        QString lastRowCheck;
        int compressLevel = 0;
        int compressThreads = 0; // 0: one per core
        // Steps every ProgressInterval lines with the line count, and polls every
        // ProgressInterval records of the trailing-line search (nothing new to show).
        TaskProgress *progress = nullptr;
        int blockSize = 8 * 1024 * 1024;
        // Uncompressed records are read into an arena of blocks of this size and stored
        // as views of it; 0 stores a copy of each record instead.
        qint64 arenaBlockSize = RecordArena::DefaultBlockSize;
    };

    static const int ProgressInterval = 1000;

    static CsvRecordReadResult read(const Options &options);

    static QString progressMessage(int lines);
    // Warning when the last footer line is not the configured last line.
    static QString lastLineWarning(const QString &lastLine, const QString &expected);
};

#endif // CSVRECORDREADER_H
