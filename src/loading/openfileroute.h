#ifndef OPENFILEROUTE_H
#define OPENFILEROUTE_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "loading/faultcause.h"
#include "model/filetype.h"

// Positions of CSV and FIXED layouts whose file-name pattern fits an opened file.
using NameMatch = matchIndex;

// The pieces of a file name the open-file road works with.
struct FileNameParts
{
    QString fileName;   // last path component
    QString baseName;   // up to the last ".", leading dots removed, "未知文件名" when nothing is left
    QString stem;       // up to the first "."
    QStringList parts;  // the stem split at "_", empty parts kept

    static FileNameParts fromPath(const QString &path);
    QString part(int i) const { return i >= 0 && i < parts.size() ? parts.at(i) : QString(); }
};

// What the info frame of the main window shows for an OFD road.
struct OfdInfoFrame
{
    enum Kind { None, DataFile, IndexFile };
    Kind kind = None;
    QString senderCode;
    QString receiverCode;
    QString transferDate;
    QString fileType;
    // Index files only: the description of "OFD_IndexFile.ini" for part 0 (empty when none).
    QString indexDescribe;
};

// Everything the road needs to choose the loader for one file.
struct OpenFileRouteInput
{
    QString path;
    // From the sniff (0 LF, 1 CRLF, 2 CR, 3 not determined) and whether the file is UTF-16/32.
    int newLineType = 1;
    bool wideUnicode = false;
    // Configuration.
    QHash<QString, QString> ofdIndexFileDefinition;
    QHash<QString, QString> likeOFDDataFilePrefix;
    QHash<QString, QString> likeOFDIndexFilePrefix;
    // File-name patterns of the CSV and FIXED layouts: one list per ConfigFile, one
    // pattern per definition, both in configuration-list order.
    QList<QStringList> csvFileNamePatterns;
    QList<QStringList> fixedFileNamePatterns;
};

// The decision of the open-file road for one file.
struct OpenFileRoute
{
    enum Action {
        Refuse,         // message says why; nothing is loaded
        OpenZip,        // hand the archive to the entry chooser
        LoadDbf,
        LoadOfdData,    // ofdType, sender, receiver
        LoadOfdIndex,
        LoadCsv,        // csvMatches
        LoadFixed,      // fixedMatches
        AskCsvOrFixed,  // both lists; the user chooses the kind
        AutoDelimiter   // nothing claims the file by its name
    };
    Action action = AutoDelimiter;
    QString message;
    OfdInfoFrame info;
    QString ofdType;
    QString sender;
    QString receiver;
    // Set when an "OFD_Like.ini" pattern matched (also when the match was ambiguous).
    bool likeDescribeSet = false;
    QString likeOFDFileDescribe;
    QList<matchIndex> csvMatches;
    QList<matchIndex> fixedMatches;
    // Debug log lines of the decision.
    QStringList logs;

    // Steps before the sniff: the extension refusals and zip archives. Action is
    // Refuse or OpenZip when the road ends here, AutoDelimiter to go on.
    static OpenFileRoute beforeSniff(const QString &fileName);
    // The whole decision, the sniff results included.
    static OpenFileRoute decide(const OpenFileRouteInput &input);

    // Refusal message for the file name's extension, "" when none applies.
    static QString extensionRefusal(const QString &fileName);
    // Whether the wildcard pattern matches the whole file name, both upper-cased.
    static bool wildcardMatches(const QString &pattern, const QString &fileName);
    // Positions of the patterns matching the file name, in list order.
    static QList<matchIndex> matchFileNamePatterns(const QList<QStringList> &patterns, const QString &fileName);

    // Refusal of a path that exists but is no regular file (a FIFO, a socket, a
    // device, a folder): opening or reading such a file can block for ever. "" for a
    // regular file, and for a path that does not exist (the loader reports that).
    // Symbolic links are followed.
    static QString notRegularFileRefusal(const QString &path);
    static QString refusalCrLineEnding();
    static QString refusalWideUnicode();
    static QString messageNotRecognised();
};

// What to do with a drop on the main window.
struct DropDecision
{
    enum Action {
        Ignore,       // nothing dropped; no message
        Refuse,       // message says why
        NewInstance,  // start a second program instance with path
        OpenHere      // close the open file here and make path the pending file (may be empty)
    };
    Action action = Ignore;
    QString message;
    QString path;

    // configLoadFinished, newFileMode (0 here, 1 new instance for another file,
    // 2 new instance whenever a file is open), and the open file (path, FileType).
    static DropDecision decide(const QList<QUrl> &urls, bool configLoadFinished, int newFileMode,
                               const QString &currentOpenFilePath, int currentOpenFileType);
};

#endif // OPENFILEROUTE_H
