#ifndef REPORTWRITER_H
#define REPORTWRITER_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QIODevice;
class TaskProgress;

// The common frame of the check reports and the HTML export: the HTML head with
// its style block, the table, the closing tags, and the tab-separated text lines.
// Every text that comes from data or from a file name is HTML-escaped.
namespace ReportSkeleton
{
// "&", "<", ">", '"' and "'" as entities; everything else unchanged.
QString escapeHtml(const QString &text);
// The style block, every line ended by "\n" alone.
QString styleBlock();
// Doctype, credit comment, head with the charset and the title, body opening and
// the style block.
QString htmlHead(const QString &title, const QString &charset = QStringLiteral("UTF-8"));
// "<table>" and the header row of the titles.
QString htmlTableHead(const QStringList &titles);
// One table row; cells whose column is marked in numberColumns get class "number".
QString htmlRow(const QStringList &cells, const QVector<bool> &numberColumns);
// "</table>\r\n</body>\r\n</html>", no line end after it.
QString htmlTail();
// Cells joined by tabs, ended by "\r\n".
QString textLine(const QStringList &cells);

// Report type of the options map: 0 HTML, anything else text.
bool isHtmlType(int type);
// Folder of the open file (up to its last "/", "./" without one), its name
// without the last extension, then the suffix.
QString defaultReportPath(const QString &openFilePath, const QString &suffix);
// The part of a path after its last "/".
QString fileNameOf(const QString &path);
// "HTML文件(*.html)" or "TXT文件(*.txt)".
QString reportFilter(int type);
// Appends ".html" or ".txt" unless the path already ends so (case-sensitive).
QString withReportExtension(const QString &path, int type);
} // namespace ReportSkeleton

// Writes a report in batches: rows are collected in a buffer that flush() writes
// to the device as UTF-8 without byte-order mark. A failed write is remembered;
// nothing is written after it.
class ReportWriter
{
public:
    ReportWriter(QIODevice *device, int type, const QVector<bool> &numberColumns = {});

    bool isHtml() const { return html; }
    // HTML: head, style block and the table's header row; text: the title line.
    void writeHead(const QString &title, const QStringList &columnTitles);
    void addRow(const QStringList &cells);
    // HTML: the closing tags; text: nothing.
    void finish();
    // The end of a report stopped before its last row: a last line saying so
    // (`notice`), then, in HTML, the closing tags; the page stays whole.
    void finishUnfinished(const QString &notice);
    // Writes and empties the buffer; false once any write has failed.
    bool flush();
    bool failed() const { return writeFailed; }

private:
    QIODevice *device;
    bool html;
    QVector<bool> numberColumns;
    QString buffer;
    bool writeFailed = false;
};

// The required-field report: one line per failing column of a record.
namespace FieldCheckReport
{
enum class Outcome { Finished, Cancelled, WriteFailed };

// Records between two writes of the buffer.
constexpr int kBatch = 1000;

QStringList columnTitles();
// Result, record and column numbers are numbers; the message is text.
QVector<bool> numberColumns();
// Title of the report and the last part of its proposed path.
QString titleFor(const QString &openFilePath);

// The last line of a report stopped after `checked` of `recordCount` records.
QString unfinishedNotice(qint64 checked, qint64 recordCount);

// Writes head, one row per entry of each record's failure map (record numbers
// from 1, columns 0-based, ascending) and the end. evaluate(record, failures)
// fills the empty map of the 0-based record. After record 1, every 1000th record
// after it and the last, the buffer is written and the progress steps with the
// number of records checked. A stop there (Cancelled) ends the report with the
// line of unfinishedNotice and, in HTML, the closing tags: a stopped report that
// is kept says so. The device is not closed.
Outcome write(ReportWriter &writer, const QString &title, int recordCount,
              const std::function<void(int record, QMap<int, QString> &failures)> &evaluate,
              TaskProgress *progress = nullptr);
} // namespace FieldCheckReport

#endif // REPORTWRITER_H
