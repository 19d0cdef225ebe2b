#ifndef FIXEDLAYOUTMATCHER_H
#define FIXEDLAYOUTMATCHER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/faultcause.h"
#include "loading/loadmessages.h"
#include "model/configfile.h"
#include "model/fixedfiledefinition.h"

class QTextCodec;

// Chooses the FIXED layout of an opened file among the layouts whose file-name
// pattern fits it: the first lines of the file are read once, then every candidate
// is tested against them in order (first row, version row, field-count row, the
// field list written in the file, the length of the first data line) and the
// first one that fits is taken.
class FixedLayoutMatcher : public LoadMessages
{
public:
    // A line longer than this, its terminator included, refuses the file.
    static const int MaxLineBytes = CheckedLayoutDefinition::MaxLineBytes;

    struct PreRead
    {
        enum Status {
            Ok,
            OpenFailed,
            LineTooLong,
            Empty // the file holds no line at all
        };
        Status status = Ok;
        QList<QByteArray> lines; // raw, each with its terminator
    };

    enum Outcome {
        NothingToDo, // no candidate was given
        NoConfig,    // no FIXED layout is configured at all
        OpenFailed,
        LineTooLong,
        EmptyFile,
        Taken,       // definition holds a copy of the layout at `taken`
        NoLayout     // nothing fits; faults says why, one entry per candidate
    };

    struct Result
    {
        Outcome outcome = NothingToDo;
        QString message;          // status-bar text for every outcome but Taken
        matchIndex taken;
        FIXEDFileDefinition definition;
        QList<FaultCause> faults;
        QStringList logs;         // debug lines of the tests
    };

    // The whole choice for the file at path.
    static Result match(const QList<ConfigFile<FIXEDFileDefinition>> &configs, const QList<matchIndex> &matches,
                        const QString &path);

    // How many lines the tests of these layouts need: the larger of 50 and
    // dataRowBeginIndex + endIgnoreRow + 10 of every layout.
    static int preReadLineCount(const QList<FIXEDFileDefinition> &candidates);
    // Reads up to maxLines lines (split at line feeds, terminators kept).
    static PreRead preRead(const QString &path, int maxLines);

    // The lines a layout is tested on: the first dataRowBeginIndex + endIgnoreRow + 10
    // pre-read lines, decoded, one terminator removed.
    static QStringList testLines(const FIXEDFileDefinition &definition, const QList<QByteArray> &lines);

    // Tests one layout. True when it fits; otherwise cause says why. emptyFile is
    // set when the layout takes the file as one without records.
    static bool test(const FIXEDFileDefinition &definition, const QList<QByteArray> &lines, QString *cause,
                     bool *emptyFile = nullptr);

    // Status-bar texts.
    static QString noConfigMessage();
    static QString unusableCause();
    static QString unknownEncodingCause(const QString &encoding);
};

#endif // FIXEDLAYOUTMATCHER_H
