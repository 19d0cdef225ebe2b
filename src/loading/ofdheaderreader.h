#ifndef OFDHEADERREADER_H
#define OFDHEADERREADER_H

#include <QString>
#include <QStringList>

class QTextCodec;

// What the header lines of an OFD or OFD-like data file say.
struct OFDHeaderInfo
{
    QString version;          // line 2, trimmed
    QString type;             // working file type: the name's, or line 7's when that differs and is not empty
    bool typeFromFile = false; // line 7 replaced the type taken from the file name
    int fieldCount = 0;       // line 10
    QStringList fieldNames;   // lines 11 .. 10 + fieldCount, trimmed
    int firstRecordLength = -1; // bytes of the first record line; -1 when there is none
    int linesRead = 0;
};

// First pass over an OFD file: reads the header lines (the first record line at
// most) and checks what the layout matching needs from them.
class OFDHeaderReader
{
public:
    enum Status {
        Ok,
        OpenFailed,
        NoVersion,
        NoFileType,
        BadFieldCount,
        BadRecordCount,
        TooFewLines
    };

    struct Result
    {
        Status status = Ok;
        QString message; // status-bar text of a failure; empty when Ok
        OFDHeaderInfo header;
    };

    // typeFromName is the type taken from the file name, or "@@" when the name has none.
    static Result read(const QString &path, const QString &typeFromName, QTextCodec *codec);
};

#endif // OFDHEADERREADER_H
