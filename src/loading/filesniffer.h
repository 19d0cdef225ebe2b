#ifndef FILESNIFFER_H
#define FILESNIFFER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "loading/libucd.h"

class QIODevice;
class QTextCodec;

// What the start of a file tells before any loader runs.
struct SniffResult
{
    // 0 LF, 1 CRLF, 2 CR, 3 not determined.
    int newLineType = 3;
    // The detector's answer as given ("" when it failed).
    QString detectedCharset;
    // The charset name after normalisation; the sample was decoded with it (or with
    // UTF-8 when the codec library lacks it, see codecFallback).
    QString charset;
    // The normalised name named a codec that Qt does not have.
    bool codecFallback = false;
    // The file is UTF-16 or UTF-32 (byte-order mark, detector answer or the zero-byte
    // pattern of wide ASCII text). No loader reads such files.
    bool wideUnicode = false;
    // Number of bytes sampled.
    int sampleSize = 0;
};

// Line-ending and charset sniffing of an opened file, on at most the first 100 KiB.
class FileSniffer
{
public:
    enum NewLineType { LF = 0, CRLF = 1, CR = 2, Undetermined = 3 };
    static const int SampleLimit = 102400;

    // The accepted detector answers, upper case, in order.
    static QStringList defaultSupportCodecList();
    // The charset to use for a detector answer: accepted answers stand as given,
    // windows-1252, windows-1251 and KOI8-R become GB18030, anything else UTF-8.
    static QString normaliseCharset(const QString &answer, const QStringList &supportCodecList);
    // A codec for a normalised name; never null (UTF-8 when Qt lacks the named one).
    static QTextCodec *codecForCharset(const QString &charset, bool *fellBack = nullptr);

    // Line-ending code of a decoded sample.
    static int lineEndingOfText(const QString &text);
    // True for UTF-16/UTF-32 byte-order marks or wide ASCII text without one.
    static bool looksLikeWideUnicode(const QByteArray &sample, const QString &detectorAnswer);

    // Sniffs a sample already read from the start of a file. truncated is true when
    // the file goes on beyond the sample.
    static SniffResult sniffSample(LibUcd::Handle detector, const QByteArray &sample, bool truncated,
                                   const QStringList &supportCodecList);
    // Reads the sample from an open device (from its current position) and sniffs it;
    // an empty file or a failed read gives code 3.
    static SniffResult sniffDevice(LibUcd::Handle detector, QIODevice *device,
                                   const QStringList &supportCodecList);
    // Opens the file and sniffs it; false (and nothing changed) when it cannot be opened.
    static bool sniffFile(LibUcd::Handle detector, const QString &path, const QStringList &supportCodecList,
                          SniffResult *result);

    // Whether the file's last byte is a line terminator ("\n" or "\r"). An empty or
    // unreadable file answers true, the state of a file with nothing to append to.
    static bool lastLineHasNewLine(const QString &path);
};

#endif // FILESNIFFER_H
