#include "model/fixedrecordtext.h"

#include "model/asciibytes.h"
#include "model/textslices.h"

namespace FixedRecordText
{
QString characters(QTextCodec *codec, const char *p, int n)
{
    return TextSlices::decode(codec, p, n);
}

int length(QTextCodec *codec, bool countsCharacters, const char *p, int n)
{
    if (n <= 0)
        return 0;
    // Where the codec reads ASCII bytes as themselves, an all-ASCII record has as
    // many characters as bytes.
    if (!countsCharacters || (TextSlices::readsAsciiAsAscii(codec) && isAsciiBytes(p, n)))
        return n;
    return characters(codec, p, n).size();
}

QByteArray fieldBytes(QTextCodec *codec, const QByteArray &record, int begin, int length)
{
    if (!codec || begin < 0 || length < 0)
        return QByteArray();
    if (TextSlices::readsAsciiAsAscii(codec) && isAsciiBytes(record.constData(), record.size()))
        return qint64(begin) + length <= record.size() ? record.mid(begin, length) : QByteArray();
    const QString text = characters(codec, record);
    if (qint64(begin) + length > text.size())
        return QByteArray();
    const QVector<int> starts = TextSlices::characterStarts(codec, record, text);
    if (starts.isEmpty() || starts.at(begin) < 0 || starts.at(begin + length) < 0)
        return QByteArray();
    return record.mid(starts.at(begin), starts.at(begin + length) - starts.at(begin));
}
} // namespace FixedRecordText
