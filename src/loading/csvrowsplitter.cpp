/*
 * Splits decoded delimiter rows into cells, either plainly or only at separators outside
 * double-quoted parts, and measures the line terminator at the end of raw bytes. splitForLayout
 * picks between the two splits. The quote-aware split counts every quote once up front, so each
 * candidate separator is judged from running counts instead of a rescan of the rest of the row.
 */
#include "loading/csvrowsplitter.h"

QStringList CsvRowSplitter::splitOutsideQuotes(const QString &row, const QString &separator)
{
    if (separator.isEmpty())
        return QStringList(row);
    const QChar quote = QLatin1Char('"');
    const QChar *d = row.constData();
    const int n = row.size();
    const int sepLen = separator.size();
    // quotesFrom(i) = quotes in row[i..n); kept as total - quotes before i.
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += d[i] == quote;
    QStringList cells;
    int before = 0; // quotes in row[0..i)
    int start = 0;
    int i = 0;
    while (i < n) {
        if (i + sepLen <= n && QStringView(d + i, sepLen) == separator) {
            int quotesInSeparator = 0;
            for (int k = 0; k < sepLen; ++k)
                quotesInSeparator += d[i + k] == quote;
            // Quotes inside the separator itself count neither before nor after it.
            const int after = total - before - quotesInSeparator;
            if (after % 2 == 0) {
                cells.append(QString(d + start, i - start));
                before += quotesInSeparator;
                i += sepLen;
                start = i;
                continue;
            }
        }
        // A separator that does not split is passed one character at a time, so a match starting
        // inside it is still tried.
        before += d[i] == quote;
        ++i;
    }
    // The last cell is always appended, even when empty, so a trailing separator gives an empty
    // final cell.
    cells.append(QString(d + start, n - start));
    return cells;
}

QStringList CsvRowSplitter::splitPlain(const QString &row, const QString &separator)
{
    if (separator.isEmpty())
        return QStringList(row);
    return row.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList CsvRowSplitter::splitForLayout(const QString &row, const QString &separator, bool clearQuotes)
{
    if (clearQuotes && separator.size() == 1)
        return splitOutsideQuotes(row, separator);
    return splitPlain(row, separator);
}

int CsvRowSplitter::terminatorLength(const char *data, int size)
{
    // The pair is tested first so "\r\n" counts as one two-byte terminator; only the length is
    // returned, the bytes are left as they are.
    if (size >= 2 && data[size - 2] == '\r' && data[size - 1] == '\n')
        return 2;
    if (size >= 1 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        return 1;
    return 0;
}
