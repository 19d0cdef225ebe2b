/*
 * Reads an index file one line at a time, decodes each line, and files it by position. The first
 * six lines go into the header map under fixed keys and the rest into entries. A trailing end line
 * is then moved from entries into the header under "fileend". The message functions give the
 * status texts for the failures read reports.
 */
#include "loading/ofdindexreader.h"

#include <QFile>
#include <QTextCodec>

#include "loading/loadmessages.h"

OFDIndexReader::Result OFDIndexReader::read(const QString &path, QTextCodec *codec)
{
    static const char *const Keys[] = {"filebegin", "version", "sendcode", "recivecode", "filedate", "count"};
    Result result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Result::OpenFailed;
        return result;
    }
    if (!codec)
        codec = QTextCodec::codecForName("GB18030");
    int lines = 0;
    while (!file.atEnd()) {
        // Never more than the limit of one line in memory: a file of one endless
        // line is refused after reading little more than that.
        const QByteArray raw = file.readLine(qint64(MaxLineBytes) + 1);
        if (raw.isEmpty() && file.atEnd())
            break;
        // A line of more than MaxLineBytes bytes, or a chunk that stops short of a line feed while
        // data remains, fails the whole read. A fresh Result is returned, so no header or entries
        // gathered so far reach the caller. Only the file's last line may lack its line feed.
        if (raw.size() > MaxLineBytes || (!raw.endsWith('\n') && !file.atEnd())) {
            Result tooLong;
            tooLong.status = Result::LineTooLong;
            return tooLong;
        }
        QString text = codec->toUnicode(raw);
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        if (lines < 6)
            result.header.insert(QString::fromLatin1(Keys[lines]), text);
        else
            result.entries.append(text);
        ++lines;
    }
    file.close();
    // An empty file or a single line gives Invalid; two to six lines fill only part of the header
    // and leave entries empty.
    if (lines < 2) {
        result.status = Result::Invalid;
        return result;
    }
    if (!result.entries.isEmpty() && result.entries.last().startsWith(QLatin1String("OFDCFEND"))) {
        result.header.insert(QStringLiteral("fileend"), result.entries.takeLast());
    }
    return result;
}

QString OFDIndexReader::invalidMessage()
{
    return QStringLiteral("无效的文件,请检查文件是否满足索引文件规范...");
}

QString OFDIndexReader::lineTooLongMessage()
{
    return LoadMessages::lineTooLongMessage();
}

QString OFDIndexReader::openFailedMessage(const QString &path)
{
    return LoadMessages::openFailedMessage(path);
}
