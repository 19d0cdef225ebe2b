#ifndef TEXTEXPORT_H
#define TEXTEXPORT_H

#include <functional>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include "editing/exporttable.h"
#include "editing/xlsxexport.h"

class QIODevice;
class QTextCodec;
class TaskProgress;

// The CSV and HTML exports: the records of a range written in batches of 1000,
// each batch encoded with the output codec in one go and written at once; every
// write is checked.
//
// CSV values are quoted as RFC 4180 does: a value that holds the separator, a
// double quote or a line break is put in double quotes with its quotes doubled,
// so every reader sees the columns that were written. HTML titles and values are
// escaped.
namespace TextExport
{
enum class Outcome { Finished, Cancelled, WriteFailed };

// Records between two writes (and two progress points).
constexpr int kBatch = 1000;

// Values that did not go into the file as they are, each named with its cause:
// those holding U+FFFD (bytes that are no text in the file's encoding) and those
// with a character the output encoding cannot hold, which its codec writes as "?".
struct ChangedValues
{
    // Noted for an export in the given output encoding (UTF-8 when null).
    static ChangedValues forOutput(QTextCodec *codec);

    // Bytes that are no text, written as U+FFFD (as "?" where the output cannot
    // hold it either).
    XlsxExport::ReplacementCells undecodable;
    // Bytes that are no text, written as those bytes (a CSV in the file's own
    // encoding).
    XlsxExport::ReplacementCells undecodableKept;
    // Characters the output cannot hold, written as "?".
    XlsxExport::ReplacementCells unencodable;
    // The column titles held such a character.
    bool titlesLost = false;
    QString encodingName = QStringLiteral("UTF-8"); // of the output, for the notice
    // What the output holds in place of U+FFFD.
    QString replacementWritten = QString(QChar(QChar::ReplacementCharacter));

    // "" when every value went out as it is; else where they are and why, for the
    // export's last message.
    QString notice(const QStringList &titles) const;
};

// Whether the codec (UTF-8 when null) writes every character of the text (no "?"
// put in the place of one).
bool encodesWhole(QTextCodec *codec, const QString &text);

// The text without its U+FFFD characters (noted as undecodable bytes, not as
// characters the output cannot hold).
QString withoutReplacements(const QString &text);

// One CSV value, quoted when it needs to be.
QString csvField(const QString &value, QChar separator);
// `columns` values (missing ones empty) joined by the separator, ended by "\r\n".
QString csvLine(const QStringList &values, int columns, QChar separator);

// The title of an HTML export: the file name of its path without ".html".
QString htmlTitle(const QString &path);

// The codec an HTML export asked for in `codec` is written in: that codec when
// browsers read its encoding as it does (WebEncodings), else UTF-8 (null).
QTextCodec *htmlCodec(QTextCodec *codec);

// The charset an HTML export in the codec's encoding declares (UTF-8 when null, or
// when browsers do not know the encoding): the standard's name of the encoding
// ("windows-1252", "Shift_JIS", "EUC-KR"), whatever name the layout, the code page
// menu or the codec gives it ("Windows1252", "Shift-JIS", "windows-949").
QString htmlCharset(QTextCodec *codec);

// Writes the title line, then one line per record of the range. After every 1000th
// record and the last one the batch is written and progress steps with the number
// of records written; a step that answers stop ends the export (Cancelled). The
// device is not closed. A null codec writes UTF-8. `changed` (optional) learns the
// values that did not go out as they are.
Outcome writeCsv(QIODevice *device, QTextCodec *codec, const ExportTable &table, const ExportRange &range,
                 QChar separator, TaskProgress *progress = nullptr, ChangedValues *changed = nullptr);

// Writes the head (encoded title line), then the lines that appendLine adds for the
// records of the range (encoded, each ended by "\r\n"), batched and reported like
// writeCsv.
Outcome writeCsvLines(QIODevice *device, const QByteArray &head, const ExportRange &range,
                      const std::function<void(int record, QByteArray &out)> &appendLine,
                      TaskProgress *progress = nullptr);

// Writes the head of the report skeleton (with the codec's charset named and the
// title), the header row, one table row per record and the closing tags, batched
// and reported like writeCsv, `changed` too. The page is written in
// htmlCodec(codec).
Outcome writeHtml(QIODevice *device, QTextCodec *codec, const QString &title, const ExportTable &table,
                  const ExportRange &range, TaskProgress *progress = nullptr, ChangedValues *changed = nullptr);
} // namespace TextExport

#endif // TEXTEXPORT_H
