#include "loading/ofdheaderreader.h"

#include <QFile>
#include <QTextCodec>

#include "model/datatext.h"
#include "model/logcategories.h"

namespace {

// Header lines are short; a longer line (a file that is no OFD file at all) is
// measured in full but only its start is kept for decoding.
const qint64 KeepPerLine = 1 << 20;
const qint64 ReadChunk = 64 * 1024;

struct RawLine
{
    QByteArray head;      // the first KeepPerLine bytes of the line, terminator cut
    qint64 length = 0;    // byte length of the whole line without terminator
};

// Reads one line up to and including its line feed. The terminator is "\r\n",
// "\n", or a "\r" that ends the file.
RawLine readLine(QFile &file)
{
    RawLine line;
    bool endedWithLf = false;
    char beforeLf = 0; // the byte before the final line feed
    char last = 0;     // the last byte read so far
    qint64 total = 0;
    while (true) {
        const QByteArray chunk = file.readLine(ReadChunk);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (line.head.size() < KeepPerLine + 2)
            line.head.append(chunk.constData(), int(qMin<qint64>(chunk.size(), KeepPerLine + 2 - line.head.size())));
        beforeLf = chunk.size() >= 2 ? chunk.at(chunk.size() - 2) : last;
        last = chunk.at(chunk.size() - 1);
        if (last == '\n') {
            endedWithLf = true;
            break;
        }
    }
    int cut = 0;
    if (endedWithLf)
        cut = (total >= 2 && beforeLf == '\r') ? 2 : 1;
    else if (last == '\r')
        cut = 1;
    line.length = total - cut;
    if (line.head.size() > line.length)
        line.head.truncate(int(line.length));
    return line;
}

bool isDecimalInteger(const QString &text, qlonglong *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

OFDHeaderReader::Result OFDHeaderReader::read(const QString &path, const QString &typeFromName, QTextCodec *codec)
{
    Result result;
    OFDHeaderInfo &h = result.header;
    h.type = typeFromName;
    auto fail = [&result](Status status, const QString &message) {
        result.status = status;
        result.message = message;
        return result;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenFailed, QStringLiteral("解析失败,文件打开失败..."));

    int limit = 9;
    for (int i = 0; i <= limit; ++i) {
        if (file.atEnd())
            break;
        const RawLine raw = readLine(file);
        ++h.linesRead;
        const bool firstRecordLine = (i == limit && i != 9);
        if (firstRecordLine) {
            // Measured untrimmed; only the exact end word means "no record".
            if (raw.head != QByteArrayLiteral("OFDCFEND"))
                h.firstRecordLength = int(qMin<qint64>(raw.length, INT_MAX));
            break;
        }
        const QString text = codec->toUnicode(raw.head).trimmed();
        if (i == 1) {
            h.version = text;
            if (h.version.isEmpty())
                return fail(NoVersion, QStringLiteral("解析失败,未从文件第2行读取到OFD/类OFD文件的版本号信息"));
        } else if (i == 6) {
            if (text != h.type) {
                qCDebug(lcLoading) << "文件内的文件类型和文件名里的不一致,尝试取文件里的";
                if (!text.isEmpty()) {
                    h.type = text;
                    h.typeFromFile = true;
                } else if (h.type == QLatin1String("@@")) {
                    return fail(NoFileType,
                                QStringLiteral("解析失败,文件名中没有文件类型,文件第7行也没有读取到文件类型,无法确定该文件的类型,请检查文件"));
                } else {
                    qCDebug(lcLoading) << "依然使用文件名里的文件类型";
                }
            }
        } else if (i == 9) {
            qlonglong n = 0;
            if (!isDecimalInteger(text, &n) || n < INT_MIN + 11 || n > INT_MAX - 11)
                return fail(BadFieldCount, QStringLiteral("解析失败,从文件第10行读取该文件接口字段总数失败,请检查文件"));
            h.fieldCount = int(n);
            limit = limit + h.fieldCount + 2;
            if (limit < 10)
                break;
        } else if (i > 9 && i < limit - 1) {
            h.fieldNames.append(text);
        } else if (i > 9 && i == limit - 1) {
            qlonglong count = 0;
            if (!isDecimalInteger(text, &count))
                return fail(BadRecordCount, QStringLiteral("解析失败,文件数据记录数[") + DataText::shown(text)
                                                + QStringLiteral("]不是有效的数值,请检查文件是否合法"));
            if (count < 1)
                break;
        }
    }
    file.close();

    if (h.linesRead < 10)
        return fail(TooFewLines, QStringLiteral("无效的文件,请检查文件是否满足OFD/类OFD文件规范..."));
    return result;
}
