/*
 * Reads a CSV file's records in one pass. BlockLineReader hands out lines, and Pass decodes those
 * before the data begin row as header text. Pass passes the rest, undecoded, to a RecordSink that
 * fills the result's records and arena at the configured compression level; readInto() gives the
 * arena the reader reads into. Progress is stepped every ProgressInterval lines and can cancel the
 * read. After a full read, moveTrailingLines takes footer lines off the end of the records.
 */
#include "loading/csvrecordreader.h"

#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include "loading/blocklinereader.h"
#include "loading/csvrowsplitter.h"
#include "loading/recordsink.h"
#include "model/datatext.h"
#include "model/storedrecord.h"
#include "model/taskprogress.h"

namespace {

class Pass
{
public:
    // Keeps a reference to options, so Pass must not outlive them.
    Pass(const CsvRecordReader::Options &options, CsvRecordReadResult *result)
        : m_options(options)
        , m_result(result)
        , m_sink(&result->records, &result->arena, options.compressLevel, options.arenaBlockSize,
                 options.compressThreads)
    {
    }

    std::shared_ptr<RecordArena> readInto() const { return m_sink.readInto(); }

    // One line without its terminator (of `terminator` bytes). False when the
    // reader must stop.
    bool line(const char *data, int length, int terminator)
    {
        const int index = m_result->linesRead;
        if (index < m_options.dataBeginRow - 1) {
            m_result->headerLines.append(decode(data, length));
        } else {
            m_sink.add(data, length);
            // The sample counts the terminator too, because the estimate is made against the
            // file's size in bytes.
            reserveFromFirstLines(length + terminator);
        }
        m_result->linesRead = index + 1;
        // Every ProgressInterval lines the progress object may refuse; the result is then marked
        // Cancelled and the reader stops.
        if (m_result->linesRead % CsvRecordReader::ProgressInterval == 0 && m_options.progress
            && !m_options.progress->step(m_result->linesRead)) {
            m_result->status = CsvRecordReadResult::Cancelled;
            return false;
        }
        return true;
    }

    void finish() { m_sink.finish(); }

    // The record list is reserved once, from the length of the first lines and the
    // size of the file, rather than grown a million times.
    void reserveFromFirstLines(int lineBytes)
    {
        if (m_sampled < 0)
            return;
        m_sampledBytes += lineBytes;
        if (++m_sampled < kSampleLines)
            return;
        m_sampled = -1;
        // After 4096 lines the rest of the file is divided by their mean length, with an eighth
        // and 16 added as slack, capped at 200 million. For example, 409600 sampled bytes of a
        // 100000000-byte file give an average of 100, so 995904 + 124488 + 16 more records are
        // reserved.
        const qint64 rest = m_fileSize - m_sampledBytes;
        const qint64 average = qMax<qint64>(1, m_sampledBytes / kSampleLines);
        const qint64 expected = m_result->records.size() + rest / average + rest / average / 8 + 16;
        m_result->records.reserve(int(qMin<qint64>(expected, 200000000)));
    }

    void setFileSize(qint64 size) { m_fileSize = size; }

    QString decode(const char *data, int length) const
    {
        // Without a codec the bytes are taken as UTF-8.
        return m_options.codec ? m_options.codec->toUnicode(data, length) : QString::fromUtf8(data, length);
    }

private:
    static constexpr int kSampleLines = 4096;
    const CsvRecordReader::Options &m_options;
    CsvRecordReadResult *m_result;
    RecordSink m_sink;
    qint64 m_fileSize = 0;
    qint64 m_sampledBytes = 0;
    int m_sampled = 0; // -1 once the list is reserved
};

QString recordText(const CsvRecordReader::Options &options, const QByteArray &stored)
{
    // plain() undoes the storage compression before decoding.
    const QByteArray bytes = StoredRecord::plain(stored, options.compressLevel);
    return options.codec ? options.codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

// Moves the trailing non-data lines from the records to the footer. False when
// the search was stopped.
bool moveTrailingLines(const CsvRecordReader::Options &options, CsvRecordReadResult *result)
{
    QList<QByteArray> &records = result->records;
    const int eir = options.endIgnoreRow;
    // With a positive endIgnoreRow, the last record is checked first: if it splits into exactly
    // the field count (at least 2), it is data and nothing moves.
    if (eir > 0 && !records.isEmpty()) {
        const QString last = recordText(options, records.last());
        const QStringList cells = CsvRowSplitter::splitOutsideQuotes(last, options.split);
        if (cells.size() == options.fieldCount && options.fieldCount >= 2)
            return true; // the last line is data
        // In a one-field layout, a last line that differs from the last-row check is also kept as
        // data.
        if (options.fieldCount == 1 && cells.size() == 1 && !options.lastRowCheck.isEmpty()
            && last != options.lastRowCheck)
            return true;
        // With fewer records than footer lines, nothing moves.
        if (records.size() < eir)
            return true;
        // Otherwise the last eir records move, in file order: with 10 records and eir 2, records 8
        // and 9 (0-based) move.
        const int first = records.size() - eir;
        for (int i = first; i < records.size(); ++i)
            result->footerLines.append(recordText(options, records.at(i)));
        records.erase(records.begin() + first, records.end());
        result->movedToFooter = eir;
        return true;
    }
    // With -1, records are taken off the end one by one while they split into fewer cells than
    // fieldCount; prepend keeps the footer in file order.
    if (eir == -1) {
        int moved = 0;
        while (!records.isEmpty()) {
            const int index = records.size() - 1;
            const QString text = recordText(options, records.last());
            if (CsvRowSplitter::splitOutsideQuotes(text, options.split).size() >= options.fieldCount)
                break;
            result->footerLines.prepend(text);
            records.removeLast();
            ++moved;
            // Polls only when the removed index is a multiple of ProgressInterval; on a cancel,
            // the lines already moved stay in the footer.
            if (index % CsvRecordReader::ProgressInterval == 0 && options.progress && !options.progress->poll()) {
                result->movedToFooter = moved;
                result->status = CsvRecordReadResult::Cancelled;
                return false;
            }
        }
        result->movedToFooter = moved;
    }
    return true;
}

} // namespace

QString CsvRecordReader::progressMessage(int lines)
{
    return QCoreApplication::translate("CsvRecordReader", "文件读取中,已读取数据记录%1行").arg(lines);
}

QString CsvRecordReader::lastLineWarning(const QString &lastLine, const QString &expected)
{
    return QCoreApplication::translate("CsvRecordReader",
                                       "\r\n\r\n当前打开的文件最后一行内容是\"%1\"不是\"%2\",根据配置的解析规则,"
                                       "正常来说此文件应该以\"%2\"为结束行!!!\r\n\r\n")
        .arg(DataText::shown(lastLine), expected);
}

CsvRecordReadResult CsvRecordReader::read(const Options &options)
{
    CsvRecordReadResult result;
    QFile file(options.path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = CsvRecordReadResult::OpenFailed;
        return result;
    }

    Pass pass(options, &result);
    pass.setFileSize(file.size());
    // Blocks are never smaller than 4096 bytes.
    BlockLineReader reader(file, qMax(options.blockSize, 4096), pass.readInto());
    bool stopped = false;
    const char *data = nullptr;
    qint64 size = 0;
    int terminator = 0;
    while (reader.next(&data, &size, &terminator)) {
        // The last line may end without a line feed; one ending in a lone "\r" still counts as ended.
        if (terminator == 0 && reader.atEnd())
            result.lastLineHasNewLine = false;
        // The line length is clamped to int for Pass.
        if (!pass.line(data, int(qMin<qint64>(size, INT_MAX)), terminator)) {
            stopped = true;
            break;
        }
    }
    // A read error returns a bare ReadFailed result, with nothing read kept; the sink is finished
    // first.
    if (reader.failed()) {
        pass.finish();
        CsvRecordReadResult failed;
        failed.status = CsvRecordReadResult::ReadFailed;
        return failed;
    }
    pass.finish();
    file.close();
    // A cancelled read returns the records as they stand, without footer lines moved.
    if (stopped)
        return result;
    moveTrailingLines(options, &result);
    return result;
}
