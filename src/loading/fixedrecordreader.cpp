/*
 * Reads a whole FIXED file in one pass. forLayout copies what read needs out of a chosen layout;
 * read walks the file line by line through BlockLineReader, decoding lines before the first data
 * line as header lines and handing every later line raw to a RecordSink that fills result.records
 * and result.arena. While reading, each record's length is checked against the allowed set,
 * keeping only the first bad one, along with the endings of the last endIgnoreRow records. After
 * the pass trailer lines are split off the end, and a length fault among the remaining records
 * drops every line read. The remaining methods build the texts shown for progress and outcomes.
 */
#include "loading/fixedrecordreader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include <QFile>
#include <QTextCodec>

#include "loading/blocklinereader.h"
#include "loading/recordsink.h"
#include "model/datatext.h"
#include "model/fixedfiledefinition.h"
#include "model/fixedrecordtext.h"
#include "model/storedrecord.h"
#include "model/taskprogress.h"

namespace {

// A line ending in one byte, for the few kept while reading: "\r\n" is 'R', a
// one-byte ending is itself, none is 0.
char endingCode(const char *terminator, int size)
{
    // Packs an ending into one char for the deque of last endings: "\r\n" gives 'R', and
    // endingOfCode turns 'R' back into "\r\n"; "\n" stays '\n'.
    return size == 2 ? 'R' : size == 1 ? terminator[0] : '\0';
}

QByteArray endingOfCode(char code)
{
    // The inverse of endingCode; code 0 gives an empty ending, for a last line without one.
    if (code == 'R')
        return QByteArrayLiteral("\r\n");
    return code ? QByteArray(1, code) : QByteArray();
}

} // namespace

FixedRecordReader::Options FixedRecordReader::Options::forLayout(const QString &path,
                                                                 const FIXEDFileDefinition &definition,
                                                                 int compressLevel)
{
    Options o;
    o.path = path;
    // May be null; read then falls back to GB18030.
    o.codec = definition.getCodec();
    o.dataRowBeginIndex = definition.getDataRowBeginIndex();
    o.endIgnoreRow = definition.getEndIgnoreRow();
    o.countCharacters = definition.getFieldlengthtype() == 1;
    o.rowLengthHash = definition.getRowLengthHash();
    o.compressLevel = compressLevel;
    return o;
}

FixedRecordReadResult FixedRecordReader::read(const Options &options)
{
    FixedRecordReadResult result;
    QFile file(options.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = FixedRecordReadResult::OpenFailed;
        return result;
    }
    // The fallback codec decodes header and trailer lines and measures character lengths.
    QTextCodec *codec = options.codec ? options.codec : QTextCodec::codecForName("GB18030");
    const QHash<int, int> &allowed = options.rowLengthHash;
    // The allowed lengths as a table, asked for every record (a hash look-up was a
    // good part of a record's work).
    int longestAllowed = -1;
    // Stays -1 when no length is allowed, which gives a one-entry table.
    for (auto it = allowed.keyBegin(); it != allowed.keyEnd(); ++it)
        longestAllowed = qMax(longestAllowed, *it);
    // Capped at (1 << 20) + 1 entries so one huge allowed length cannot blow up the table; longer
    // lengths are asked of the hash in isAllowed. Allowed {80, 120} gives 121 entries with 80 and
    // 120 set.
    std::vector<char> allowedLength(size_t(qBound(0, longestAllowed, 1 << 20) + 1), 0);
    for (auto it = allowed.keyBegin(); it != allowed.keyEnd(); ++it) {
        if (*it >= 0 && size_t(*it) < allowedLength.size())
            allowedLength[size_t(*it)] = 1;
    }
    auto isAllowed = [&](int length) {
        if (length >= 0 && size_t(length) < allowedLength.size())
            return allowedLength[size_t(length)] != 0;
        return allowed.contains(length);
    };
    // dataRowBeginIndex 3 means two header lines; values below 1 mean none.
    const int headerCount = qMax(0, options.dataRowBeginIndex - 1);

    RecordSink sink(&result.records, &result.arena, options.compressLevel, options.arenaBlockSize,
                    options.compressThreads);

    // One allocation of the record list instead of many growing copies.
    if (!allowed.isEmpty()) {
        // Guesses one record per shortest length plus one terminator byte: a 1,000,000-byte file
        // with shortest length 99 reserves 10,016 entries, capped at 200 million.
        const int shortest = *std::min_element(allowed.keyBegin(), allowed.keyEnd());
        result.records.reserve(int(qMin<qint64>(file.size() / (qMax(shortest, 0) + 1) + 16, 200000000)));
    }

    // Lengths are checked as the records come; only the first record of a length
    // the layout does not allow and the last record matter afterwards.
    int recordCount = 0;
    // The endings of the last records, as many as may turn out to be trailer lines.
    const int eir = options.endIgnoreRow;
    std::deque<char> lastEndings;
    // 0-based index among records (header excluded) of the first record of a disallowed length; -1
    // while there is none.
    int firstBad = -1;
    int firstBadLength = 0;
    // Whether the latest record had an allowed length; decides below whether trailer lines are
    // split off.
    bool lastAllowed = true;

    BlockLineReader reader(file, options.blockSize, sink.readInto());
    const char *data = nullptr;
    qint64 lineSize = 0;
    int terminator = 0;
    // Counts header and record lines alike and is kept on a cancel.
    int &lines = result.linesRead;
    while (reader.next(&data, &lineSize, &terminator)) {
        // Line sizes over INT_MAX are clipped for the sink and the length measure.
        const int size = int(qMin<qint64>(lineSize, INT_MAX));
        // Only the file's last line can end without a terminator; otherwise lastLineHasNewLine
        // stays true, also for an empty file.
        if (terminator == 0 && reader.atEnd())
            result.lastLineHasNewLine = false;
        if (lines < headerCount) {
            const QString text = codec->toUnicode(data, size);
            result.headerLines.append(text);
            result.asRead.header.append(LineAsRead::fromRead(text, data, lineSize, terminator));
        } else {
            // Every record is measured before it is known whether it will turn out to be a trailer
            // line; a bad trailer length is forgiven later by the firstBad < recordCount test.
            const int length = FixedRecordText::length(codec, options.countCharacters, data, size);
            lastAllowed = isAllowed(length);
            if (!lastAllowed && firstBad < 0) {
                firstBad = recordCount;
                firstBadLength = length;
            }
            sink.add(data, size);
            // The ending starts at data + lineSize, right after the record bytes handed to the
            // sink.
            result.asRead.recordEndings.add(data + lineSize, terminator);
            // Keeps only the last eir endings: for eir 2 the deque holds the endings of the two
            // latest records.
            if (eir > 0) {
                lastEndings.push_back(endingCode(data + lineSize, terminator));
                if (int(lastEndings.size()) > eir)
                    lastEndings.pop_front();
            }
            ++recordCount;
        }
        ++lines;
        // A false step cancels: what was read is kept, but trailer lines are not split off and
        // lengths are not judged.
        if (lines % ProgressInterval == 0 && options.progress && !options.progress->step(lines)) {
            sink.finish();
            result.status = FixedRecordReadResult::Cancelled;
            return result;
        }
    }
    // The sink is finished before the records are read back for the trailer below.
    sink.finish();
    result.asRead.wholeFile = reader.wholeFileChecksum();
    file.close();
    // A pass that failed hands back none of the lines it read.
    auto dropLines = [&result]() {
        result.headerLines.clear();
        result.records.clear();
        result.arena.reset(); // after the records that pointed into it
        result.footerLines.clear();
        result.asRead = LinesAsRead();
    };
    if (reader.failed()) {
        // A read error ends the lines early; what came before it is no whole file.
        result.status = FixedRecordReadResult::OpenFailed;
        dropLines();
        return result;
    }

    // Trailer lines: split off only when the last line is no record.
    if (eir > 0 && recordCount > 0 && !lastAllowed && recordCount >= eir) {
        for (int i = recordCount - eir; i < recordCount; ++i) {
            // StoredRecord::plain gives the bytes back uncompressed for the level the sink stored
            // them with.
            const QByteArray raw = StoredRecord::plain(result.records.at(i), options.compressLevel);
            const QString text = codec->toUnicode(raw);
            LineAsRead line;
            line.text = text;
            line.bytes = QByteArray(raw.constData(), raw.size()); // its own copy: it outlives the arena
            // i - (recordCount - eir) runs from 0 to eir - 1, the deque's positions in file order.
            line.terminator = endingOfCode(lastEndings.at(size_t(i - (recordCount - eir))));
            result.footerLines.append(text);
            result.asRead.footer.append(line);
            // The ending counted for this line as a record is taken back now that it belongs to
            // the footer.
            result.asRead.recordEndings.remove(line.terminator);
        }
        result.records.erase(result.records.end() - eir, result.records.end());
        recordCount -= eir;
    }

    // Bad lengths that fell among the trailer lines no longer count. With dataRowBeginIndex 3 (two
    // header lines) and firstBad 0, failedLineNumber is 3.
    if (firstBad >= 0 && firstBad < recordCount) {
        result.status = FixedRecordReadResult::LengthMismatch;
        result.failedLineNumber = firstBad + int(result.headerLines.size()) + 1;
        result.failedLength = firstBadLength;
        dropLines();
    }
    return result;
}

QString FixedRecordReader::progressMessage(int lines)
{
    return QStringLiteral("文件读取中,已读取数据记录%1行").arg(lines);
}

QString FixedRecordReader::lengthMismatchStatus()
{
    return QStringLiteral("文件解析失败!");
}

QString FixedRecordReader::lengthMismatchInformation(const QString &group, const QHash<int, int> &rowLengthHash,
                                                     bool countCharacters, int line, int length)
{
    // Keys are sorted ascending so the allowed lengths are listed in order, each followed by its
    // field count in parentheses and joined by '/'.
    QList<int> lengths = rowLengthHash.keys();
    std::sort(lengths.begin(), lengths.end());
    QStringList allowed;
    for (int l : lengths)
        allowed << QString::number(l) + QStringLiteral("(") + QString::number(rowLengthHash.value(l))
                + QStringLiteral("个字段)");
    return QStringLiteral("重要提示\r\n\r\n[") + group + QStringLiteral("]中定义的记录长度和打开的文件中不一致,解析失败\r\n[")
        + group + QStringLiteral("]中文件定义的数据行长度可以为[") + allowed.join(QLatin1Char('/'))
        + (countCharacters ? QStringLiteral("]字符\r\n实际打开的文件中第[") : QStringLiteral("]字节\r\n实际打开的文件中第["))
        + QString::number(line) + QStringLiteral("]行长度为[") + QString::number(length)
        + QStringLiteral("]\r\n请检查是否是文件错误,或者配置定义错误,或者你打开的是别的版本的文件(如果是请先配置!)");
}

QString FixedRecordReader::endLineWarning(const QString &lastrowcheck, const QStringList &footerLines)
{
    // With no lastrowcheck configured there is nothing to warn about.
    if (lastrowcheck.isEmpty())
        return QString();
    // No trailer lines were split off, so the warning says the end line looks missing.
    if (footerLines.isEmpty())
        return QStringLiteral("\r\n\r\n根据配置的解析规则,正常来说此文件应该以\"%1\"为结束行,当前打开的文件疑似缺少此结束标志!!!\r\n\r\n")
            .arg(lastrowcheck);
    // Only the last trailer line is compared, exactly and untrimmed.
    if (footerLines.last() == lastrowcheck)
        return QString();
    return QStringLiteral("\r\n\r\n当前打开的文件最后一行内容是\"%1\"不是\"%2\",根据配置的解析规则,正常来说此文件应该以\"%2\"为结束行!!!\r\n\r\n")
        .arg(DataText::shown(footerLines.last()), lastrowcheck);
}
