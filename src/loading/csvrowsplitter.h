#ifndef CSVROWSPLITTER_H
#define CSVROWSPLITTER_H

#include <QString>
#include <QStringList>

// Splitting one decoded row of a delimiter file into cells, as the CSV matcher,
// the CSV record reader and the automatic delimiter engine need it. Cells are
// neither unquoted nor trimmed; empty cells count (n separators give n + 1 cells).
class CsvRowSplitter
{
public:
    // Splits at every occurrence of the separator text that is followed, up to the
    // end of the row, by an even number of double quotes: a separator inside a
    // quoted part of the row does not split it. The separator is literal text.
    static QStringList splitOutsideQuotes(const QString &row, const QString &separator);
    // Plain, case-sensitive split at the separator text.
    static QStringList splitPlain(const QString &row, const QString &separator);
    // The split a layout asks for: outside quotes when clearQuotes is set and the
    // separator is one character, plain otherwise. An empty separator gives the
    // row as one cell.
    static QStringList splitForLayout(const QString &row, const QString &separator, bool clearQuotes);
    // Cuts "\r\n", else one "\n" or "\r", from the end of the bytes.
    static int terminatorLength(const char *data, int size);
};

#endif // CSVROWSPLITTER_H
