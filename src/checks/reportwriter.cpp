/*
 * Builds check reports as HTML tables or tab-separated text. The ReportSkeleton helpers produce
 * each piece of markup or text line, ReportWriter gathers them in a QString buffer and writes it
 * as UTF-8 on flush, and FieldCheckReport::write drives one writer across all records. Calls run
 * writeHead, any number of addRow, then finish or finishUnfinished, with a flush after each. A
 * failed write stays recorded in the writer, so later flushes return false without writing. In
 * HTML the title, charset and cell texts are escaped; text lines carry the cells as they are.
 */
#include "checks/reportwriter.h"

#include "model/filewrites.h"
#include "model/taskprogress.h"

namespace ReportSkeleton
{
namespace
{
// The style block, kept as one base64 text.
const char kStyleBase64[] =
    "PHN0eWxlIHR5cGU9InRleHQvY3NzIj4KLnRhYmxlCnsKcGFkZGluZzogMDsKbWFyZ2luOiAwOwp9"
    "CnRoIHsKZm9udDogYm9sZCAxMnB4ICJUcmVidWNoZXQgTVMiLCBWZXJkYW5hLCBBcmlhbCwgSGVs"
    "dmV0aWNhLCBzYW5zLXNlcmlmOwpjb2xvcjogIzRmNmI3MjsKYm9yZGVyLXJpZ2h0OiAxcHggc29s"
    "aWQgI0MxREFENzsKYm9yZGVyLWJvdHRvbTogMXB4IHNvbGlkICNDMURBRDc7CmJvcmRlci10b3A6"
    "IDFweCBzb2xpZCAjQzFEQUQ3OwpsZXR0ZXItc3BhY2luZzogMnB4Owp0ZXh0LXRyYW5zZm9ybTog"
    "dXBwZXJjYXNlOwp0ZXh0LWFsaWduOiBsZWZ0OwpwYWRkaW5nOiA2cHggNnB4IDZweCAxMnB4Owpi"
    "YWNrZ3JvdW5kOiAjQ0FFOEVBIG5vLXJlcGVhdDsKd29yZC1icmVhazoga2VlcC1hbGw7CndoaXRl"
    "LXNwYWNlOm5vd3JhcDsKfQp0ciB7CndvcmQtYnJlYWs6IGtlZXAtYWxsOwp3aGl0ZS1zcGFjZTpu"
    "b3dyYXA7Cn0KdGQgewpib3JkZXItcmlnaHQ6IDFweCBzb2xpZCAjQzFEQUQ3Owpib3JkZXItYm90"
    "dG9tOiAxcHggc29saWQgI0MxREFENzsKZm9udC1zaXplOjE0cHg7CnBhZGRpbmc6IDJweCA2cHgg"
    "MnB4IDZweDsKY29sb3I6ICM0ZjZiNzI7Cn0KLm51bWJlcnsKdGV4dC1hbGlnbjogcmlnaHQ7Cn0K"
    "PC9zdHlsZT4K";

const char kCredit[] = "Tavrello check report";
} // namespace

QString escapeHtml(const QString &text)
{
    QString out;
    // Leaves one eighth extra room for entities, so a text of 80 characters reserves 90 before any
    // replacement.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString styleBlock()
{
    // Decoded once, on the first call; the function-local static is initialised only once even
    // when threads race to it.
    static const QString style = QString::fromUtf8(QByteArray::fromBase64(QByteArray(kStyleBase64)));
    return style;
}

QString htmlHead(const QString &title, const QString &charset)
{
    return QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<!--Design By Orvane(") + QLatin1String(kCredit)
           + QStringLiteral(")-->\r\n<head>\r\n<meta charset=\"") + escapeHtml(charset)
           + QStringLiteral("\">\r\n<title>") + escapeHtml(title) + QStringLiteral("</title>\r\n</head>\r\n<body>\r\n")
           + styleBlock();
}

QString htmlTableHead(const QStringList &titles)
{
    QString out = QStringLiteral("<table>\r\n<tr>");
    for (const QString &title : titles)
        out += QStringLiteral("<th>") + escapeHtml(title) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\r\n");
    return out;
}

QString htmlRow(const QStringList &cells, const QVector<bool> &numberColumns)
{
    QString out = QStringLiteral("<tr>");
    for (int i = 0; i < cells.size(); ++i) {
        // QVector::value returns false past the vector's end, so cells beyond numberColumns, or
        // every cell when it is empty, get a plain cell.
        out += numberColumns.value(i) ? QStringLiteral("<td class=\"number\">") : QStringLiteral("<td>");
        out += escapeHtml(cells.at(i));
        out += QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr>\r\n");
    return out;
}

QString htmlTail()
{
    return QStringLiteral("</table>\r\n</body>\r\n</html>");
}

QString textLine(const QStringList &cells)
{
    return cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

bool isHtmlType(int type)
{
    return type == 0;
}

QString fileNameOf(const QString &path)
{
    // With no slash, lastIndexOf gives -1 and mid(0) returns the whole path; a path ending in "/"
    // gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString defaultReportPath(const QString &openFilePath, const QString &suffix)
{
    const int slash = openFilePath.lastIndexOf(QLatin1Char('/'));
    // Example: "/data/in.dat" with suffix "_r" gives folder "/data/", name "in" and the result
    // "/data/in_r"; "in.dat" alone gives "./in_r".
    const QString folder = slash >= 0 ? openFilePath.left(slash + 1) : QStringLiteral("./");
    QString name = fileNameOf(openFilePath);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folder + name + suffix;
}

QString reportFilter(int type)
{
    return isHtmlType(type) ? QStringLiteral("HTML文件(*.html)") : QStringLiteral("TXT文件(*.txt)");
}

QString withReportExtension(const QString &path, int type)
{
    const QString extension = isHtmlType(type) ? QStringLiteral(".html") : QStringLiteral(".txt");
    // The check is case-sensitive: "a.HTML" of the HTML type becomes "a.HTML.html".
    return path.endsWith(extension) ? path : path + extension;
}
} // namespace ReportSkeleton

ReportWriter::ReportWriter(QIODevice *device, int type, const QVector<bool> &numberColumns)
    : device(device), html(ReportSkeleton::isHtmlType(type)), numberColumns(numberColumns)
{
}

void ReportWriter::writeHead(const QString &title, const QStringList &columnTitles)
{
    if (html)
        buffer += ReportSkeleton::htmlHead(title) + ReportSkeleton::htmlTableHead(columnTitles);
    else
        buffer += ReportSkeleton::textLine(columnTitles);
}

void ReportWriter::addRow(const QStringList &cells)
{
    buffer += html ? ReportSkeleton::htmlRow(cells, numberColumns) : ReportSkeleton::textLine(cells);
}

void ReportWriter::finish()
{
    if (html)
        buffer += ReportSkeleton::htmlTail();
}

void ReportWriter::finishUnfinished(const QString &notice)
{
    // The notice is escaped in HTML and written raw in text mode, and the page is closed just as
    // finish would close it.
    if (html)
        buffer += QStringLiteral("</table>\r\n<p>") + ReportSkeleton::escapeHtml(notice)
                  + QStringLiteral("</p>\r\n</body>\r\n</html>");
    else
        buffer += notice + QStringLiteral("\r\n");
}

bool ReportWriter::flush()
{
    if (writeFailed || !device)
        return false;
    // The buffer is emptied before the write, so its content is dropped when the write fails and
    // is not retried.
    const QByteArray bytes = buffer.toUtf8();
    buffer.clear();
    // Once this is set, every later flush returns false at once without touching the device.
    writeFailed = !FileWrites::writeAll(device, bytes);
    return !writeFailed;
}

namespace FieldCheckReport
{
QStringList columnTitles()
{
    return {QStringLiteral("结果编号"), QStringLiteral("数据行号"), QStringLiteral("命中列号"),
            QStringLiteral("校验结果")};
}

QVector<bool> numberColumns()
{
    return {true, true, true, false};
}

QString titleFor(const QString &openFilePath)
{
    // Only the file name is kept, so "/d/in.dat" gives "in" followed by the suffix.
    return ReportSkeleton::fileNameOf(ReportSkeleton::defaultReportPath(openFilePath, QStringLiteral("_字段必填检查报告")));
}

QString unfinishedNotice(qint64 checked, qint64 recordCount)
{
    return QStringLiteral("报告未完成:检查完第%1行后任务被终止(共%2行),之后的数据行没有检查").arg(checked).arg(recordCount);
}

Outcome write(ReportWriter &writer, const QString &title, int recordCount,
              const std::function<void(int record, QMap<int, QString> &failures)> &evaluate,
              TaskProgress *progress)
{
    writer.writeHead(title, columnTitles());
    // The head is written before any record is evaluated, so a device that cannot be written stops
    // the run at once.
    if (!writer.flush())
        return Outcome::WriteFailed;
    qint64 result = 0;
    QMap<int, QString> failures;
    // i is the 1-based record number shown in the report, while evaluate receives the 0-based
    // index i - 1.
    for (int i = 1; i <= recordCount; ++i) {
        failures.clear();
        evaluate(i - 1, failures);
        // QMap iterates in ascending key order, so each record's rows list its columns from lowest
        // to highest.
        for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
            // result numbers the failure rows from 1 across all records, not within each record.
            ++result;
            writer.addRow({QString::number(result), QString::number(i), QString::number(it.key()), it.value()});
        }
        // True at i = 1, 1001, 2001 and so on, and at the last record; with 2500 records the
        // buffer is written at 1, 1001, 2001 and 2500.
        if ((i - 1) % kBatch == 0 || i == recordCount) {
            if (!writer.flush())
                return Outcome::WriteFailed;
            // The buffer is flushed before the progress is asked, so every row up to record i is
            // already on the device when a stop is taken.
            if (progress && !progress->step(i)) {
                writer.finishUnfinished(unfinishedNotice(i, recordCount));
                // The result is Cancelled only when the closing text reaches the device.
                return writer.flush() ? Outcome::Cancelled : Outcome::WriteFailed;
            }
        }
    }
    // With recordCount 0 the loop is skipped: there is no progress step, and only the head and the
    // end are written.
    writer.finish();
    return writer.flush() ? Outcome::Finished : Outcome::WriteFailed;
}
} // namespace FieldCheckReport
