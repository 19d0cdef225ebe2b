#include "editing/textexport.h"

#include <QIODevice>
#include <QTextCodec>

#include "checks/reportwriter.h"
#include "model/filewrites.h"
#include "model/taskprogress.h"
#include "model/utils.h"

namespace TextExport
{
namespace
{
QByteArray encoded(QTextCodec *codec, const QString &text)
{
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}

// The common loop of the writers: the head, then the records of the range with a
// write and a progress point after every batch and after the last record, then
// the foot. appendRecord(index, buffer) adds one record's text or bytes, which
// encode() turns into the bytes written.
template <typename Buffer, typename Encode, typename AppendRecord>
Outcome writeBatches(QIODevice *device, Encode encode, const Buffer &head, const ExportRange &range,
                     AppendRecord appendRecord, const Buffer &foot, TaskProgress *progress)
{
    if (!FileWrites::writeAll(device, encode(head)))
        return Outcome::WriteFailed;
    Buffer buffer;
    int done = 0;
    for (int record = range.begin; record < range.end; ++record) {
        appendRecord(record, buffer);
        ++done;
        if (done % kBatch == 0 || record + 1 == range.end) {
            if (!FileWrites::writeAll(device, encode(buffer)))
                return Outcome::WriteFailed;
            buffer.resize(0);
            if (progress && !progress->step(done))
                return Outcome::Cancelled;
        }
    }
    if (!foot.isEmpty() && !FileWrites::writeAll(device, encode(foot)))
        return Outcome::WriteFailed;
    return Outcome::Finished;
}

bool needsQuotes(const QString &value, QChar separator)
{
    for (const QChar c : value) {
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}
} // namespace

QString csvField(const QString &value, QChar separator)
{
    if (!needsQuotes(value, separator))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &values, int columns, QChar separator)
{
    QString line;
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += separator;
        if (i < values.size())
            line += csvField(values.at(i), separator);
    }
    line += QLatin1String("\r\n");
    return line;
}

QString htmlTitle(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".html")))
        name.chop(5);
    return name;
}

Outcome writeCsv(QIODevice *device, QTextCodec *codec, const ExportTable &table, const ExportRange &range,
                 QChar separator, TaskProgress *progress)
{
    const int columns = table.columnCount();
    auto appendRecord = [&](int record, QString &buffer) {
        buffer += csvLine(table.values(record), columns, separator);
    };
    auto encode = [codec](const QString &text) { return encoded(codec, text); };
    return writeBatches(device, encode, csvLine(table.titles, columns, separator), range, appendRecord, QString(),
                        progress);
}

Outcome writeCsvLines(QIODevice *device, const QByteArray &head, const ExportRange &range,
                      const std::function<void(int record, QByteArray &out)> &appendLine, TaskProgress *progress)
{
    auto asIs = [](const QByteArray &bytes) -> const QByteArray & { return bytes; };
    return writeBatches(device, asIs, head, range, appendLine, QByteArray(), progress);
}

Outcome writeHtml(QIODevice *device, QTextCodec *codec, const QString &charset, const QString &title,
                  const ExportTable &table, const ExportRange &range, TaskProgress *progress)
{
    const int columns = table.columnCount();
    auto appendRecord = [&](int record, QString &buffer) {
        const QStringList values = table.values(record);
        buffer += QLatin1String("<tr>");
        for (int c = 0; c < columns; ++c) {
            if (c >= values.size()) {
                buffer += QLatin1String("<td></td>");
                continue;
            }
            const QString &value = values.at(c);
            if (table.isNumberCell(c, value)) {
                buffer += QLatin1String("<td class=\"number\">");
                buffer += ReportSkeleton::escapeHtml(Utils::CovertDoubleQStringWithThousandSplit(value));
            } else {
                buffer += QLatin1String("<td>");
                buffer += ReportSkeleton::escapeHtml(value);
            }
            buffer += QLatin1String("</td>");
        }
        buffer += QLatin1String("</tr>\r\n");
    };
    const QString head = ReportSkeleton::htmlHead(title, charset) + ReportSkeleton::htmlTableHead(table.titles);
    auto encode = [codec](const QString &text) { return encoded(codec, text); };
    return writeBatches(device, encode, head, range, appendRecord, ReportSkeleton::htmlTail(), progress);
}
} // namespace TextExport
