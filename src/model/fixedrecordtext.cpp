/*
 * Measures and cuts FIXED records in the layout's length unit. Every path defers to TextSlices
 * except for records in which each byte is ASCII under a codec that reads ASCII as itself. There,
 * characters and bytes coincide, so no decoding is done.
 */
#include "model/fixedrecordtext.h"

#include "model/asciibytes.h"
#include "model/textslices.h"

#include <numeric>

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
    // The number of QChar units that TextSlices::decode yields, with each undecodable run counting
    // as one U+FFFD.
    return characters(codec, p, n).size();
}

QVector<int> characterStarts(QTextCodec *codec, const QByteArray &record)
{
    if (!codec)
        return QVector<int>();
    // For the all-ASCII case, the starts are just 0 through size. For example, "AB" gives {0, 1,
    // 2}, the last entry marking the end.
    if (TextSlices::readsAsciiAsAscii(codec) && isAsciiBytes(record.constData(), record.size())) {
        QVector<int> starts(record.size() + 1);
        std::iota(starts.begin(), starts.end(), 0);
        return starts;
    }
    return TextSlices::characterStarts(codec, record, characters(codec, record));
}

QByteArray fieldBytes(const QByteArray &record, const QVector<int> &starts, int begin, int length)
{
    // The starts hold one more entry than the record has characters, so begin + length may be at
    // most the character count. With {0, 1, 2}, begin 1 and length 1 give "B", while begin 1 and
    // length 2 reach index 3 and give null. The 64-bit sum keeps a huge length from wrapping. An
    // empty `starts` makes every call null.
    if (begin < 0 || length < 0 || qint64(begin) + length >= starts.size())
        return QByteArray();
    const int from = starts.at(begin);
    const int to = starts.at(begin + length);
    // A negative start marks a place where the bytes cannot be cut.
    if (from < 0 || to < 0)
        return QByteArray();
    return record.mid(from, to - from);
}
} // namespace FixedRecordText
