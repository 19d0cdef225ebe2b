#ifndef OFDINDEXREADER_H
#define OFDINDEXREADER_H

#include <QHash>
#include <QString>
#include <QStringList>

#include "model/checkedlayoutdefinition.h"

class QTextCodec;

// Reads an OFD index file: six header lines (begin marker, interface version,
// sender code, receiver code, date, count), one line per data file of the
// delivery, and the end line "OFDCFEND".
class OFDIndexReader
{
public:
    struct Result
    {
        enum Status {
            Ok,
            OpenFailed,
            Invalid,    // fewer than two lines
            LineTooLong // a line (with its terminator) longer than MaxLineBytes
        };
        Status status = Ok;
        // "filebegin", "version", "sendcode", "recivecode", "filedate", "count" for
        // lines 1 to 6, and "fileend" for a last line that starts with "OFDCFEND".
        QHash<QString, QString> header;
        QStringList entries; // line 7 and following, without the end line
    };

    // Longest line read, as the readers of data files allow.
    static const int MaxLineBytes = CheckedLayoutDefinition::MaxLineBytes;

    // Every line is decoded with codec (GB18030 when null) and loses every "\r"
    // and "\n" it holds; values are kept untrimmed. A line longer than MaxLineBytes
    // ends the reading as soon as that much of it is read (LineTooLong, nothing kept).
    static Result read(const QString &path, QTextCodec *codec);

    static QString invalidMessage();
    static QString lineTooLongMessage();
    static QString openFailedMessage(const QString &path);
};

#endif // OFDINDEXREADER_H
