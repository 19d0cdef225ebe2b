#ifndef FIXEDRECORDREADER_H
#define FIXEDRECORDREADER_H

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/recordarena.h"
#include "model/linesasread.h"

class QTextCodec;
class TaskProgress;
class FIXEDFileDefinition;

// What reading a FIXED file with its layout produced.
struct FixedRecordReadResult : HoldsArenaRecords
{
    enum Status {
        Ok,
        OpenFailed,     // nothing read
        Cancelled,      // stopped at a progress point; what was read so far is kept
        LengthMismatch  // a record of a length the layout does not allow; nothing kept
    };

    Status status = Ok;
    QStringList headerLines;       // decoded, terminator cut, untrimmed
    // The memory that records read as they are point into (null when every record
    // owns its bytes). Declared before the records so that it outlives them; whoever
    // takes the records takes this too and keeps it until the records are gone.
    std::shared_ptr<RecordArena> arena;
    QList<QByteArray> records;     // raw bytes without terminator (compressed when asked)
    QStringList footerLines;       // decoded trailer lines, in file order
    // Header and trailer lines as the file held them, and the records' endings.
    LinesAsRead asRead;
    bool lastLineHasNewLine = true;
    int linesRead = 0;
    int failedLineNumber = 0;      // LengthMismatch: 1-based line of the file
    int failedLength = 0;          // LengthMismatch: its length in the layout's unit
};

// Reads a whole FIXED file whose layout is chosen: the lines before the first data
// line become header lines, every other line a raw record (nothing decoded but
// header and trailer), trailer lines are split off the end, and every record's
// length must be one the layout allows.
class FixedRecordReader
{
public:
    struct Options
    {
        QString path;
        QTextCodec *codec = nullptr;   // the layout's codec
        int dataRowBeginIndex = 1;     // 1-based line of the first record
        int endIgnoreRow = 0;          // trailer lines at the end
        bool countCharacters = false;  // lengths in characters (else bytes)
        QHash<int, int> rowLengthHash; // allowed record length -> field count
        int compressLevel = 0;         // 0 stores records as read; else as StoredRecord says
        int compressThreads = 0;       // worker threads of the compression; 0: one per core
        TaskProgress *progress = nullptr; // steps every ProgressInterval lines
        int blockSize = 8 * 1024 * 1024;   // bytes read at a time
        // Uncompressed records are read into an arena of blocks of this size and stored
        // as views of it (see RecordArena); 0 stores every record as its own copy.
        qint64 arenaBlockSize = RecordArena::DefaultBlockSize;

        // The options for reading path with a layout.
        static Options forLayout(const QString &path, const FIXEDFileDefinition &definition, int compressLevel);
    };

    static const int ProgressInterval = 1000;

    static FixedRecordReadResult read(const Options &options);

    // Texts of the outcomes.
    static QString progressMessage(int lines);
    static QString lengthMismatchStatus();
    // The information box of a record of a wrong length (group = the layout's group name).
    static QString lengthMismatchInformation(const QString &group, const QHash<int, int> &rowLengthHash,
                                             bool countCharacters, int line, int length);
    // The warning about the end line; empty when there is nothing to warn about.
    static QString endLineWarning(const QString &lastrowcheck, const QStringList &footerLines);
};

#endif // FIXEDRECORDREADER_H
