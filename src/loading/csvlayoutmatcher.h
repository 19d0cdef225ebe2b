#ifndef CSVLAYOUTMATCHER_H
#define CSVLAYOUTMATCHER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/faultcause.h"
#include "loading/libucd.h"
#include "loading/loadmessages.h"
#include "model/configfile.h"
#include "model/csvfiledefinition.h"

// Chooses the CSV layout of an opened file among the layouts whose file-name
// pattern fits it: the start of the file is read once, then the layouts are tried
// in list order (usability, encoding, first and last line, title row, column count,
// version row). The first layout that passes every test is taken.
class CsvLayoutMatcher : public LoadMessages
{
public:
    // A line longer than this (terminator included) cannot be read.
    static const int MaxLineBytes = CsvFileDefinition::MaxLineBytes;

    // The first lines of a file, raw, each with its terminator.
    struct PreRead
    {
        enum Status { Ok, OpenFailed, LineTooLong, Empty };
        Status status = Ok;
        QList<QByteArray> lines;
        QByteArray joined; // the lines as one array, for charset detection
    };

    enum Outcome {
        NothingListed, // no position given: nothing to do
        NoConfig,      // no CSV layout is configured at all
        OpenFailed,
        LineTooLong,
        EmptyFile,
        Taken,         // definition, titles and takenIndex are set
        NoLayout       // faults holds one reason per listed layout
    };

    struct Input
    {
        QString path;
        const QList<ConfigFile<CsvFileDefinition>> *configs = nullptr;
        QList<matchIndex> list;
        LibUcd::Handle detector = nullptr;
        QStringList supportCodecList;
    };

    struct Result
    {
        Outcome outcome = NothingListed;
        QString message;              // status text for every outcome but Taken
        CsvFileDefinition definition; // the taken layout, encoding resolved
        QStringList titles;           // column titles for the table header
        matchIndex takenIndex;
        QList<FaultCause> faults;
        QStringList logs;             // debug lines
    };

    static Result match(const Input &input);

    // Reads up to maxLines lines (each up to and including its line feed).
    static PreRead preRead(const QString &path, int maxLines);

    // Tries one layout against the pre-read lines. autoCharset is the normalised
    // detector answer used for an "AUTO" encoding. On success *taken holds the
    // layout as it will be used and *titles the column titles; otherwise *cause says
    // why it does not fit.
    static bool tryLayout(const CsvFileDefinition &layout, const QList<QByteArray> &lines,
                          const QString &autoCharset, CsvFileDefinition *taken, QStringList *titles,
                          QString *cause, QStringList *logs = nullptr);

    // The version-row test: true without a version check (versioncheckrow <= 0);
    // mode 0: trimmed line equals the version; above 0: trimmed line contains it;
    // below 0: false.
    static bool checkCSVVersion(const CsvFileDefinition &def, const QString &line);

    // The normalised detector answer for an "AUTO" encoding ("GB18030" written in
    // upper case; a name the codec library lacks gives "UTF-8").
    static QString autoCharsetName(const QString &detectorAnswer, const QStringList &supportCodecList);

    static QString noConfigMessage();
};

#endif // CSVLAYOUTMATCHER_H
