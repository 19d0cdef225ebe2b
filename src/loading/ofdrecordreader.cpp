/*
 * Reads an OFD data file in one pass. The first fieldCount + 11 lines are kept as decoded header
 * text. Each later line of exactly rowLength bytes goes to the record sink. The end word, a wrong
 * last line and a broken record are each handled on their own path. Every line's raw form is also
 * kept in asRead, so the file can be written back as it was read. After the sink exists, each
 * return passes through finishRecords, which waits for the compression workers.
 */
#include "loading/ofdrecordreader.h"

#include <cstring>
#include <memory>
#include <vector>

#include <QFile>
#include <QTextCodec>

#include "loading/blocklinereader.h"
#include "loading/ofdloadquestions.h"
#include "loading/recordarena.h"
#include "loading/recordsink.h"
#include "model/datatext.h"
#include "model/taskprogress.h"

namespace {

const char EndWord[] = "OFDCFEND";

// Exactly eight bytes, compared case-insensitively: "ofdcfend" ends the data, but "OFDCFEND " with
// a trailing space does not.
bool isEndWord(const char *data, qint64 size)
{
    return size == 8 && qstrnicmp(data, EndWord, 8) == 0;
}

} // namespace

OFDRecordReadResult OFDRecordReader::read(const Options &options)
{
    OFDRecordReadResult result;
    QFile file(options.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = OFDRecordReadResult::OpenFailed;
        return result;
    }

    QTextCodec *codec = options.codec ? options.codec : QTextCodec::codecForName("GB18030");
    // The header is ten fixed lines, then fieldCount name lines, then the record-count line; for
    // example, 5 fields give 16 header lines.
    const int headerLines = options.fieldCount + 11;
    const int rowLength = options.rowLength;
    // The list is complete once finish() returns (compression runs on workers).
    RecordSink sink(&result.records, &result.arena, options.compressLevel, options.arenaBlockSize,
                    options.compressThreads);
    const BlockLineReader *lineReader = nullptr;
    // A pass that failed hands back none of the lines it read.
    auto dropLines = [&]() {
        result.headerLines.clear();
        result.records.clear();
        result.arena.reset();
        result.footerLine.clear();
        result.footerLineNumber = 0;
        result.asRead = LinesAsRead();
    };
    auto finishRecords = [&]() -> OFDRecordReadResult & {
        sink.finish();
        if (lineReader)
            result.asRead.wholeFile = lineReader->wholeFileChecksum();
        // A read error ends the lines early; what came before it is no whole file.
        if (lineReader && lineReader->failed()) {
            result.status = OFDRecordReadResult::OpenFailed;
            dropLines();
        }
        return result;
    };
    // RepairFailed is set after finishRecords, so it overrides an OpenFailed set there by a read
    // error. The failed line is linesRead + 1 because c counts only the lines already handled.
    auto failRepair = [&](int lineLength) {
        finishRecords();
        result.status = OFDRecordReadResult::RepairFailed;
        result.failedLineNumber = result.linesRead + 1;
        result.failedLineLength = lineLength;
        dropLines();
        result.endLine = OFDRecordReadResult::EndMissing;
        return result;
    };

    // One allocation of the record list instead of many growing copies.
    if (rowLength > 0)
        result.records.reserve(int(qMin<qint64>(file.size() / (rowLength + 1) + 16, 200000000)));
    BlockLineReader reader(file, options.blockSize, sink.readInto());
    lineReader = &reader;
    bool asked = false;
    int &c = result.linesRead;
    const char *data = nullptr;
    qint64 size = 0;
    int terminator = 0;
    while (reader.next(&data, &size, &terminator)) {
        if (terminator == 0 && reader.atEnd())
            result.lastLineHasNewLine = false;
        if (c < headerLines) {
            const QString text = codec->toUnicode(data, int(qMin<qint64>(size, INT_MAX)));
            result.headerLines.append(text);
            result.asRead.header.append(LineAsRead::fromRead(text, data, size, terminator));
        } else if (isEndWord(data, size)) {
            result.footerLine = QStringLiteral("OFDCFEND");
            result.asRead.footer = { LineAsRead::fromRead(result.footerLine, data, size, terminator) };
            result.footerLineNumber = c + 1;
            // An end word before the file's last line gives EndEarly. The bytes after it are
            // copied up to afterEndLimit. A false from readRest that is not a read failure marks
            // those bytes as too large to keep.
            result.endLine = reader.atEnd() ? OFDRecordReadResult::EndNormal : OFDRecordReadResult::EndEarly;
            // What follows is no part of the data, but it is the user's: it goes back
            // into the file as it stands when the file is saved.
            if (result.endLine == OFDRecordReadResult::EndEarly
                && !reader.readRest(&result.asRead.afterEnd, options.afterEndLimit) && !reader.failed())
                result.asRead.afterEndTooLarge = true;
            return finishRecords();
        } else if (size == rowLength && !std::memchr(data, '\r', size_t(size))) {
            sink.add(data, int(size));
            result.asRead.recordEndings.add(data + size, terminator);
        } else if (reader.atEnd()) {
            // A last line that is no record is taken as the (wrong) end line.
            result.footerLine = codec->toUnicode(data, int(qMin<qint64>(size, INT_MAX)));
            result.asRead.footer = { LineAsRead::fromRead(result.footerLine, data, size, terminator) };
            result.footerLineNumber = c + 1;
            result.endLine = OFDRecordReadResult::EndMissing;
            return finishRecords();
        } else {
            const int lineLength = int(qMin<qint64>(size, INT_MAX));
            const QByteArray line(data, lineLength);
            QByteArray first;
            QByteArray second;
            const int cr = line.indexOf('\r');
            if (cr >= 0) {
                first = line.left(cr);
                second = line.mid(cr + 1);
            } else {
                first = line;
                reader.next(&data, &size, &terminator);
                if (terminator == 0 && reader.atEnd())
                    result.lastLineHasNewLine = false;
                second = QByteArray(data, int(qMin<qint64>(size, INT_MAX)));
            }
            // The joined record ends where the line holding its second part ended.
            const QByteArray ending(data + size, terminator);
            // When the second part is the end word, the file ends inside the broken record and no
            // repair is tried.
            if (isEndWord(second.constData(), second.size()))
                return failRepair(lineLength);
            // The user is asked only once. After a yes, every later broken record is joined
            // silently; a no or a missing questions object fails the read.
            if (!asked) {
                if (!options.questions || !options.questions->confirmRepair())
                    return failRepair(lineLength);
                asked = true;
            }
            QByteArray record;
            if (!joinBrokenRecord(first, second, options.fields, rowLength, &record))
                return failRepair(lineLength);
            sink.addOwned(record);
            result.asRead.recordEndings.add(ending);
            ++result.repairedCount;
        }
        ++c;
        // A false from step stops the read as Cancelled, and the records read so far are kept.
        if (c % ProgressInterval == 0 && options.progress && !options.progress->step(c)) {
            result.status = OFDRecordReadResult::Cancelled;
            return finishRecords();
        }
    }
    // The lines ran out with no end word; for example, the last line was itself a valid record.
    result.endLine = OFDRecordReadResult::EndMissing;
    return finishRecords();
}

bool OFDRecordReader::joinBrokenRecord(const QByteArray &first, const QByteArray &second,
                                       const QList<OFDFieldDefinition> &fields, int rowLength, QByteArray *record)
{
    const int joined = first.size() + second.size();
    const int lost = rowLength - joined;
    // The two parts together must come to rowLength minus 0, 1 or 2 bytes. The missing bytes are
    // filled with spaces in the field where the break fell.
    if (lost < 0 || lost > 2)
        return false;
    QByteArray out;
    if (lost == 0) {
        out = first + second;
    } else {
        const QByteArray pad(lost, ' ');
        const int a = first.size();
        bool placed = false;
        // The pad goes to the end of the field in which the break happened: the field
        // that begins at the break, or the last one that begins before it.
        for (int j = 1; j < fields.size() && !placed; ++j) {
            const int begin = fields.at(j).getRowBeginIndex();
            if (begin == a) {
                QByteArray tail = second;
                const int pos = fields.at(j).getLength() - lost;
                if (pos < 0 || pos > tail.size())
                    return false;
                tail.insert(pos, pad);
                out = first + tail;
                placed = true;
            } else if (begin > a) {
                out = first + second;
                const int pos = begin - lost;
                if (pos < 0 || pos > out.size())
                    return false;
                out.insert(pos, pad);
                placed = true;
            }
        }
        // No field begins at or after the break, so the pad goes to the end of the record.
        if (!placed)
            out = first + second + pad;
    }
    if (out.size() != rowLength)
        return false;
    *record = out;
    return true;
}

QString OFDRecordReader::openFailedMessage()
{
    return QStringLiteral("解析失败:文件读取失败,请重试...");
}

QString OFDRecordReader::progressMessage(int lines)
{
    return QStringLiteral("文件读取中,已读取数据记录%1行").arg(lines);
}

QString OFDRecordReader::repairFailedStatus(const QString &iniPath, int line)
{
    return iniPath + QStringLiteral("文件中第[") + QString::number(line) + QStringLiteral("]行数据解析失败...");
}

QString OFDRecordReader::repairFailedInformation(const QString &iniPath, const QString &type, int rowLength, int line,
                                                 int lineLength)
{
    return QStringLiteral("重要提示\r\n\r\n") + iniPath + QStringLiteral("中定义的记录长度和文件中不一致,解析失败\r\n") + iniPath
        + QStringLiteral("中") + type + QStringLiteral("文件定义的数据行长度为[") + QString::number(rowLength)
        + QStringLiteral("]\r\n实际打开的文件中第[") + QString::number(line) + QStringLiteral("]行长度为[")
        + QString::number(lineLength) + QStringLiteral("]\r\n请检查是否是文件错误,或者定义错误");
}

QString OFDRecordReader::earlyEndWarning()
{
    return QStringLiteral("\r\n\r\n当前打开的OFD/类OFD文件还没读取到最后一行就遇到了\"OFDCFEND\"行,所以提前结束了数据读取,"
                          "\"OFDCFEND\"正常应该出现在最后一行作为文件结束行!!!\r\n\r\n");
}

QString OFDRecordReader::missingEndWarning(const QString &footerLine)
{
    return QStringLiteral("\r\n\r\n当前打开的OFD/类OFD文件最后一行内容是\"%1\"不是\"OFDCFEND\",正常来说OFD/类OFD文件应该以"
                          "\"OFDCFEND\"为结束行!!!\r\n\r\n")
        .arg(DataText::shown(footerLine));
}
