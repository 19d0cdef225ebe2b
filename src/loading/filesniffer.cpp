/*
 * Guesses a file's text encoding and line-ending style from at most SampleLimit bytes read from
 * its start. sniffFile opens the file, sniffDevice reads the sample, and sniffSample asks the
 * LibUcd detector, maps its answer onto the supported codec names and checks for UTF-16 or UTF-32.
 * It then decodes the sample with the chosen codec and counts the line breaks. lastLineHasNewLine,
 * used separately, looks only at the file's final byte.
 */
#include "loading/filesniffer.h"

#include <QFile>
#include <QTextCodec>

QStringList FileSniffer::defaultSupportCodecList()
{
    return { QStringLiteral("GBK"),      QStringLiteral("GB2312"),    QStringLiteral("GB18030"),
             QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-8"),   QStringLiteral("UTF-16"),
             QStringLiteral("UTF-16BE"), QStringLiteral("UTF-16LE"),  QStringLiteral("BIG5"),
             QStringLiteral("EUC-JP"),   QStringLiteral("EUC-KR"),    QStringLiteral("X-EUC-TW"),
             QStringLiteral("SHIFT_JIS") };
}

QString FileSniffer::normaliseCharset(const QString &answer, const QStringList &supportCodecList)
{
    // The answer is returned unchanged when its uppercase form is in the list, so "utf-8" comes
    // back as "utf-8". The list entries must therefore be uppercase to match.
    const QString upper = answer.toUpper();
    if (!upper.isEmpty() && supportCodecList.contains(upper))
        return answer;
    // These three single-byte answers map to GB18030; any other answer, including an empty one,
    // maps to UTF-8.
    if (upper == QLatin1String("WINDOWS-1252") || upper == QLatin1String("WINDOWS-1251")
        || upper == QLatin1String("KOI8-R"))
        return QStringLiteral("GB18030");
    return QStringLiteral("UTF-8");
}

QTextCodec *FileSniffer::codecForCharset(const QString &charset, bool *fellBack)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    // fellBack reports an empty or unknown name, in which case UTF-8 is used.
    if (fellBack)
        *fellBack = (codec == nullptr);
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    return codec;
}

int FileSniffer::lineEndingOfText(const QString &text)
{
    int crlf = 0, lf = 0, cr = 0;
    const QChar *p = text.constData();
    const int n = text.size();
    // A CR followed by LF counts once as CRLF and skips the LF. For "a\r\nb\nc", crlf is 1 and lf
    // is 1.
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c == '\r') {
            if (i + 1 < n && p[i + 1].unicode() == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (c == '\n') {
            ++lf;
        }
    }
    // Any CRLF wins outright. Otherwise the more frequent of LF and CR wins, and a tie, including
    // text with no breaks, is Undetermined.
    if (crlf > 0)
        return CRLF;
    if (lf > cr)
        return LF;
    if (cr > lf)
        return CR;
    return Undetermined;
}

bool FileSniffer::looksLikeWideUnicode(const QByteArray &sample, const QString &detectorAnswer)
{
    const QString upper = detectorAnswer.toUpper();
    if (upper.startsWith(QLatin1String("UTF-16")) || upper.startsWith(QLatin1String("UTF-32"))
        || upper.startsWith(QLatin1String("X-ISO-10646-UCS-4")))
        return true;
    if (sample.startsWith("\xFF\xFE") || sample.startsWith("\xFE\xFF")
        || sample.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return true;
    // Wide text without a byte-order mark: in ASCII-range UTF-16 every other byte is
    // zero while the bytes between are not.
    const int n = qMin(sample.size(), 4096) & ~1;
    if (n < 4)
        return false;
    int zeroEven = 0, zeroOdd = 0;
    for (int i = 0; i < n; i += 2) {
        if (sample.at(i) == '\0')
            ++zeroEven;
        if (sample.at(i + 1) == '\0')
            ++zeroOdd;
    }
    const int pairs = n / 2;
    // At least 90% of the byte pairs must carry the zero on one side and none on the other. With
    // 100 pairs, 90 zero odd bytes and no zero even bytes, 900 >= 900 reads as little-endian.
    const bool le = zeroOdd * 10 >= pairs * 9 && zeroEven == 0;
    const bool be = zeroEven * 10 >= pairs * 9 && zeroOdd == 0;
    return le || be;
}

SniffResult FileSniffer::sniffSample(LibUcd::Handle detector, const QByteArray &sample, bool truncated,
                                     const QStringList &supportCodecList)
{
    SniffResult result;
    result.sampleSize = sample.size();
    // An empty sample returns a default result with sampleSize 0 and no detector call.
    if (sample.isEmpty())
        return result;

    result.detectedCharset = LibUcd::CharsetDetect(detector, sample);
    result.charset = normaliseCharset(result.detectedCharset, supportCodecList);
    result.wideUnicode = looksLikeWideUnicode(sample, result.detectedCharset);

    QByteArray bytes = sample;
    // A sample cut inside "\r\n" must not count a lone CR.
    if (truncated && bytes.endsWith('\r'))
        bytes.chop(1);

    QTextCodec *codec = nullptr;
    if (result.wideUnicode) {
        // Chooses UTF-16 or UTF-32 from a byte-order mark; with no mark it returns the null
        // default given here.
        codec = QTextCodec::codecForUtfText(bytes, nullptr);
        if (!codec) {
            // No byte-order mark: the zero bytes tell the byte order.
            const bool bigEndian = bytes.size() >= 2 && bytes.at(0) == '\0';
            codec = QTextCodec::codecForName(bigEndian ? "UTF-16BE" : "UTF-16LE");
        }
    } else {
        codec = codecForCharset(result.charset, &result.codecFallback);
    }
    // Line breaks are counted on decoded text, so UTF-16 zero bytes do not hide CR or LF.
    result.newLineType = lineEndingOfText(codec->toUnicode(bytes));
    return result;
}

SniffResult FileSniffer::sniffDevice(LibUcd::Handle detector, QIODevice *device,
                                     const QStringList &supportCodecList)
{
    QByteArray sample = device->read(SampleLimit);
    if (sample.isEmpty())
        return SniffResult(); // empty file or failed read: not determined
    // Counts as truncated only when the read filled the limit and more bytes remain, so a file
    // exactly SampleLimit long is whole.
    const bool truncated = sample.size() == SampleLimit && !device->atEnd();
    return sniffSample(detector, sample, truncated, supportCodecList);
}

bool FileSniffer::sniffFile(LibUcd::Handle detector, const QString &path, const QStringList &supportCodecList,
                            SniffResult *result)
{
    QFile file(path);
    // Returns false only when the file cannot be opened, and then result is left untouched.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const SniffResult sniffed = sniffDevice(detector, &file, supportCodecList);
    file.close();
    if (result)
        *result = sniffed;
    return true;
}

bool FileSniffer::lastLineHasNewLine(const QString &path)
{
    QFile file(path);
    // Returns true when the file cannot be opened, read or seeked and when it is empty. Otherwise
    // the answer is true only if the last byte is LF or CR.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = file.size();
    if (size <= 0)
        return true;
    if (!file.seek(size - 1))
        return true;
    char last = 0;
    if (!file.getChar(&last))
        return true;
    return last == '\n' || last == '\r';
}
