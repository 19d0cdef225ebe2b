#ifndef JUMPS_H
#define JUMPS_H

#include <QList>
#include <QString>
#include <QStringList>

// Record, source-line and column jumps of the tool row: reading the typed
// number, turning a line of the source file into a record, and finding a column
// by its title.
namespace Jumps
{
// A record or line number typed by the user.
struct TypedNumber
{
    enum Status { Empty, NotNumber, BelowOne, Ok };
    Status status = Empty;
    int value = 0;
};
TypedNumber parseTypedNumber(const QString &text);
// Refusal for NotNumber and BelowOne; empty otherwise.
QString typedNumberMessage(const TypedNumber &number, const QString &text);

// What a line of the source file holds.
struct SourceLine
{
    enum Kind { Record, Header, Title, OfdEnd, Footer, Beyond };
    Kind kind = Beyond;
    // Record: 0-based record index; Header and Footer: 0-based index in the
    // header or trailer lines.
    int index = 0;
};

enum class SourceKind { Ofd, Csv, Fixed };

// line: the 1-based line number typed; headerLines: lines before the first
// record; titleRow: 1-based title line of a CSV layout (0: none); records and
// footerLines: the records and the trailer lines after them (FIXED only).
SourceLine locateSourceLine(SourceKind kind, int line, int headerLines, int titleRow, int records,
                            int footerLines);
// The status-bar text of a line that is no record (empty for a record).
QString sourceLineMessage(const SourceLine &where, const QStringList &headerLines, const QStringList &footerLines);

// Column search by title. columnTexts[c] holds the texts a column is known by
// (description and name, or its header text).
struct ColumnSearch
{
    enum Result { AtEdge, NotFound, Found };
    Result result = NotFound;
    int column = -1;
};
ColumnSearch findColumn(const QList<QStringList> &columnTexts, int start, const QString &text, bool rightwards);
// Text of AtEdge and NotFound in the given direction.
QString columnSearchMessage(const ColumnSearch &search, bool rightwards);
} // namespace Jumps

#endif // JUMPS_H
