#ifndef OFDINDEXREADER_H
#define OFDINDEXREADER_H

#include <QHash>
#include <QString>
#include <QStringList>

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
            Invalid // fewer than two lines
        };
        Status status = Ok;
        // "filebegin", "version", "sendcode", "recivecode", "filedate", "count" for
        // lines 1 to 6, and "fileend" for a last line that starts with "OFDCFEND".
        QHash<QString, QString> header;
        QStringList entries; // line 7 and following, without the end line
    };

    // Every line is decoded with codec (GB18030 when null) and loses every "\r"
    // and "\n" it holds; values are kept untrimmed.
    static Result read(const QString &path, QTextCodec *codec);

    static QString invalidMessage();
    static QString openFailedMessage(const QString &path);
};

#endif // OFDINDEXREADER_H
