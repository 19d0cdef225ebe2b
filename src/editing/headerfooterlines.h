#ifndef HEADERFOOTERLINES_H
#define HEADERFOOTERLINES_H

#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// The header and end lines of an OFD file as the header editor shows them, and
// the take-over of the edited lines, free of widgets.
namespace HeaderFooterLines
{
// One row of the editor: [1-based line number in the file, the line's text, its meaning].
using Row = QStringList;

// Rows 1 to 10 always (their text empty when the header has fewer than 10
// lines), then one row per further header line: the description of field k for
// line 11 + k, and "文件记录数" for the last line.
QList<Row> headerRows(const QStringList &header, const QStringList &fieldDescribes);

// The one end-line row at line `lineNumber`. Without an end line the row offers "OFDCFEND".
Row footerRow(const QString &footerLine, int lineNumber);

enum class Outcome {
    Changed,
    Unchanged,
    WrongLineCount, // the edited header has another number of lines
    Unencodable,    // a changed line holds characters the codec cannot hold
    Unstorable,     // a changed line holds a line break, a NUL or U+FFFD (see FieldValidation)
};

struct TakeOver
{
    Outcome outcome = Outcome::Unchanged;
    // Changed: the new header lines and end line.
    QStringList header;
    QString footer;
    // Unencodable, Unstorable: 1-based line number in the file of the first such line.
    int lineNumber = 0;
    // Unstorable: what the line holds, "含有换行符(第5个字符),…".
    QString reason;
};

// What the edited lines change. Lines are compared exactly; an empty footer list
// keeps the end line. footerLineNumber is the line number the editor showed for
// the end line. A refused take-over changes nothing.
TakeOver takeOver(const QStringList &header, const QString &footerLine, int footerLineNumber,
                  const QStringList &editedHeader, const QStringList &editedFooter, QTextCodec *codec);

// The status-bar text of an outcome; codecName names the file's encoding.
QString message(const TakeOver &result, const QString &codecName);
} // namespace HeaderFooterLines

#endif // HEADERFOOTERLINES_H
