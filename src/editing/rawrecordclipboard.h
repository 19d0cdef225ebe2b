#ifndef RAWRECORDCLIPBOARD_H
#define RAWRECORDCLIPBOARD_H

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class PositionedFieldDefinition;
class QTextCodec;

// The clipboard text that carries whole records from one open file to another
// of the same layout, free of widgets. Lines are joined by "\r\n":
//
//   1  layout INI file name + "|Author:" + kContact
//   2  the layout's section, "[" + group + "]"
//   3… one record per line, its bytes decoded with the file's codec
//
// with no line break after the last record. Pasting accepts only a text whose
// first two lines are those of the open file, and only record lines that encode
// back into a record length the layout allows.
namespace RawRecordClipboard
{
// The fixed contact text of line 1, the same in every copy and paste.
extern const char *const kContact;

// Line 1 for a layout INI file name.
QString firstLine(const QString &layoutFile);

// The whole text for the given record lines.
QString build(const QString &layoutFile, const QString &section, const QStringList &recordLines);

// The text of one stored record (uncompressed bytes) for the clipboard; false
// when its bytes are no valid text in the codec (a paste could not give them back).
bool recordLine(QTextCodec *codec, const QByteArray &record, QString *line);

enum class Status {
    Ok,
    NoData,       // fewer than 3 lines, or "Author" missing from line 1
    OtherLayout,  // line 2 is another section
    OtherVersion, // line 1 names another layout file or contact
    BadLength,    // a record line's encoded length is not allowed
    Unencodable,  // a record line holds characters the codec cannot hold
    Unstorable,   // a record line's bytes hold a NUL (or a line break), which would not read back
};

struct Parsed
{
    Status status = Status::NoData;
    // OtherLayout: line 2 as found.
    QString section;
    // BadLength, Unencodable, Unstorable: 1-based line number of the line in the
    // text (record lines start at 3); the last failing line, as the lines are
    // checked from the end.
    int lineNumber = 0;
    // Unstorable: the encoded line and the offset of the first such byte in it.
    QByteArray unstorableRecord;
    int unstorableOffset = -1;
    // Ok: the encoded records, in the text's order.
    QList<QByteArray> records;
};

// Reads a clipboard text for a file of the given layout. "\r\n" and "\r" count
// as "\n"; one empty line at the very end (a text ending with a line break) is
// no record. lengthAllowed says whether an encoded record length fits the layout.
Parsed parse(const QString &text, const QString &layoutFile, const QString &section, QTextCodec *codec,
             const std::function<bool(int length)> &lengthAllowed);

// Where in an Unstorable record its NUL or line-break byte lies and what it is,
// for the message after "剪切板上第3行数据": "的字段[名称]含有空字符(第2个字符),…"
// when one of the fields holds it, else the place in the whole record.
QString unstorablePlace(const Parsed &parsed, const QList<PositionedFieldDefinition> &fields, QTextCodec *codec);
} // namespace RawRecordClipboard

#endif // RAWRECORDCLIPBOARD_H
