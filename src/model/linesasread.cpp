/*
 * Builds the as-read copies of header and trailer lines and counts the line endings of records.
 * With these, a save can write untouched lines back byte for byte, and can choose one ending when
 * every record agrees.
 */
#include "model/linesasread.h"

#include <climits>

LineAsRead LineAsRead::fromRead(const QString &text, const char *data, qint64 size, int terminatorSize)
{
    LineAsRead line;
    line.text = text;
    // A QByteArray holds at most INT_MAX bytes. A longer line is cut to INT_MAX bytes, and the
    // check below then leaves its terminator empty.
    line.bytes = QByteArray(data, int(qMin<qint64>(size, INT_MAX)));
    if (size <= INT_MAX)
        line.terminator = QByteArray(data + size, terminatorSize);
    return line;
}

void LineEndingCount::add(const char *terminator, int size)
{
    // Any two-byte terminator counts as CRLF without its bytes being checked. Size 0, or any other
    // single byte, is not counted.
    if (size == 2)
        ++crlf;
    else if (size == 1 && terminator[0] == '\n')
        ++lf;
    else if (size == 1 && terminator[0] == '\r')
        ++cr;
}

void LineEndingCount::remove(const QByteArray &terminator)
{
    if (terminator == "\r\n")
        --crlf;
    else if (terminator == "\n")
        --lf;
    else if (terminator == "\r")
        --cr;
}

bool LineEndingCount::mixed() const
{
    // Adds the three tests as 0 or 1. For example, crlf=3, lf=1, cr=0 gives 2, so the endings are
    // mixed.
    return (crlf > 0) + (lf > 0) + (cr > 0) > 1;
}

QByteArray LineEndingCount::uniform() const
{
    if (mixed())
        return QByteArray();
    if (crlf > 0)
        return QByteArrayLiteral("\r\n");
    if (lf > 0)
        return QByteArrayLiteral("\n");
    if (cr > 0)
        return QByteArrayLiteral("\r");
    return QByteArray();
}

const LineAsRead *LinesAsRead::untouched(const QString &text, const QList<LineAsRead> &lines, int index)
{
    // Matches on text alone. An index out of range gives null, and so does a changed text.
    if (index >= 0 && index < lines.size() && lines.at(index).text == text)
        return &lines.at(index);
    return nullptr;
}

QByteArray LinesAsRead::terminatorOf(const QList<LineAsRead> &lines, int index)
{
    return index >= 0 && index < lines.size() ? lines.at(index).terminator : QByteArray();
}
