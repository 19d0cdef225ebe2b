#ifndef OFDRECORDREADER_H
#define OFDRECORDREADER_H

#include <limits>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/recordarena.h"
#include "model/linesasread.h"
#include "model/ofdfielddefinition.h"

class QTextCodec;
class OFDLoadQuestions;
class TaskProgress;

// What the record pass over an OFD file produced.
struct OFDRecordReadResult : HoldsArenaRecords
{
    enum Status {
        Ok,
        OpenFailed,   // the file could not be opened; nothing stored
        RepairFailed, // a broken record could not be joined (or the user declined); nothing stored
        Cancelled     // stopped at a progress point; what was read so far is kept
    };
    enum EndLine {
        EndNormal,  // "OFDCFEND" is the last line
        EndEarly,   // lines follow "OFDCFEND" (they are not read as lines, but kept in asRead.afterEnd)
        EndMissing  // the file ends without "OFDCFEND"
    };

    Status status = Ok;
    EndLine endLine = EndMissing;
    QStringList headerLines;        // decoded, terminator cut, untrimmed
    // The memory that records read as they are point into (null when every record
    // owns its bytes). Declared before the records so that it outlives them; whoever
    // takes the records takes this too and keeps it until the records are gone.
    std::shared_ptr<RecordArena> arena;
    QList<QByteArray> records;      // raw bytes of exactly the record length (compressed when asked)
    QString footerLine;             // "OFDCFEND", the last non-record line, or empty
    // The header lines and the end line as the file held them, the records' endings,
    // and the bytes after an early end line.
    LinesAsRead asRead;
    int footerLineNumber = 0;       // 1-based, counting a joined record as one line; 0 when there is none
    bool lastLineHasNewLine = true;
    int repairedCount = 0;          // records joined from two lines
    int linesRead = 0;              // lines counted so far (continuation lines not counted)
    int failedLineNumber = 0;       // RepairFailed: the line that could not be joined
    int failedLineLength = 0;       // RepairFailed: its byte length without terminator
};

// Second pass over an OFD file whose layout is chosen: header lines, records stored
// as raw bytes without decoding, the end line, and records cut in two by a stray
// line break joined again (after asking once).
class OFDRecordReader
{
public:
    struct Options
    {
        QString path;
        QTextCodec *codec = nullptr;        // decodes header and end lines only
        int fieldCount = 0;                 // the header is fieldCount + 11 lines
        int rowLength = 0;                  // every stored record has this many bytes
        QList<OFDFieldDefinition> fields;   // offsets and lengths used by the repair
        int compressLevel = 0;              // 0 stores records as read; else as StoredRecord says
        int compressThreads = 0;            // worker threads of the compression; 0: one per core
        TaskProgress *progress = nullptr;       // steps every ProgressInterval lines
        OFDLoadQuestions *questions = nullptr; // null: broken records are not joined
        int blockSize = 8 * 1024 * 1024;   // bytes read at a time
        // Uncompressed records are read into an arena of blocks of this size and stored
        // as views of it (see RecordArena); 0 stores every record as its own copy.
        qint64 arenaBlockSize = RecordArena::DefaultBlockSize;
        // The most bytes after an early end line that are kept (more set
        // asRead.afterEndTooLarge); no more than one byte array holds.
        qint64 afterEndLimit = std::numeric_limits<int>::max() - 64;
    };

    static const int ProgressInterval = 5000;

    static OFDRecordReadResult read(const Options &options);

    // Joins the two parts of a broken record (raw bytes, never re-encoded) and pads
    // it back to rowLength where the lost line-break bytes stood. False when the
    // parts cannot make a record of exactly rowLength bytes.
    static bool joinBrokenRecord(const QByteArray &first, const QByteArray &second,
                                 const QList<OFDFieldDefinition> &fields, int rowLength, QByteArray *record);

    // Texts shown for the outcomes of the record pass.
    static QString openFailedMessage();
    static QString progressMessage(int lines);
    static QString repairFailedStatus(const QString &iniPath, int line);
    static QString repairFailedInformation(const QString &iniPath, const QString &type, int rowLength, int line,
                                           int lineLength);
    static QString earlyEndWarning();
    static QString missingEndWarning(const QString &footerLine);
};

#endif // OFDRECORDREADER_H
