/*
 * Turns the state the loader left in an Input into a titled summary. build picks the text by file
 * type: OFD index, OFD, CSV or FIXED. Any other type gives an empty Nothing result. An OFD index
 * file with an empty header map, or an OFD file with no header lines, gets a tip instead of a
 * report. The CSV and FIXED reports share their opening lines and add counts of records and footer
 * rows. Every line ends with CRLF, and the last-line flag and the line-ending code add fixed lines
 * at the end.
 */
#include "checks/filecheckreport.h"

#include "model/datatext.h"

namespace FileCheckReport
{
namespace
{
const QString kEol = QStringLiteral("\r\n");

Result makeResult(Result::Kind kind, const QString &title, const QString &text)
{
    Result r;
    r.kind = kind;
    r.title = title;
    r.text = text;
    return r;
}

Result tip(const QString &text) { return makeResult(Result::Tip, QStringLiteral("提示"), text); }

Result report(const QString &text) { return makeResult(Result::Report, QStringLiteral("文件检查结果"), text); }

// 1-based header line; empty when the header does not reach it.
QString headerLine(const QStringList &header, int line)
{
    return line >= 1 && line <= header.size() ? header.at(line - 1) : QString();
}

// A header line as the report quotes it.
QString quotedHeaderLine(const QStringList &header, int line)
{
    return DataText::shown(headerLine(header, line));
}

bool needsCrlfAdvice(int newLineType)
{
    // LF (0) and CR (2) get the CRLF advice. CRLF (1) and "not determined" (3) get none.
    return newLineType == 0 || newLineType == 2;
}

QString lineEndingStyle(int newLineType)
{
    if (newLineType == 1)
        return QStringLiteral("换行符:CRLF风格换行符") + kEol;
    if (newLineType == 0)
        return QStringLiteral("换行符:LF风格换行符") + kEol;
    // CR and "not determined" add no style line, while LF and CRLF do.
    return QString();
}

QString lastLinePiece(bool hasNewLine)
{
    return (hasNewLine ? QStringLiteral("文件尾特征:文件最后一行有换行符~~") : QStringLiteral("文件尾特征:文件最后一行没有换行符!!"))
           + kEol;
}

// A whole decimal integer (an optional sign, digits, nothing else).
bool readInteger(const QString &text, qlonglong *value)
{
    // Parses in base 10 only, so "12a", "0x1F" and "" are refused. The value is written only when
    // parsing succeeds and a pointer was given. Passing null just tests the text.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (ok && value)
        *value = v;
    return ok;
}

Result indexFile(const Input &in)
{
    // An index file is reported from its parsed header values, not from header lines.
    if (in.indexHeader.isEmpty())
        return tip(QStringLiteral("目前未打开任何有效的接口文件"));
    QString text = QStringLiteral("文件解析情况如下:") + kEol;
    text += QStringLiteral("文件发送者代码:") + in.indexHeader.value(QStringLiteral("sendcode")) + kEol;
    text += QStringLiteral("文件接收者代码:") + in.indexHeader.value(QStringLiteral("recivecode")) + kEol;
    text += QStringLiteral("文件传递日期:") + in.indexHeader.value(QStringLiteral("filedate")) + kEol;
    text += QStringLiteral("文件内标识的总记录数:") + in.indexHeader.value(QStringLiteral("count"))
            + QStringLiteral("成功加载记录数:") + QString::number(in.indexEntryCount) + kEol;
    if (needsCrlfAdvice(in.newLineType))
        text += QStringLiteral("一般情况下OFD类文件的换行符应该为\\r\\n(CRLF),但目前不是~") + kEol;
    return report(text);
}

Result ofdFile(const Input &in)
{
    const QStringList &h = in.headerLines;
    if (h.isEmpty())
        return tip(QStringLiteral("目前未打开任何有效的接口文件"));
    QString text = QStringLiteral("文件解析情况如下:") + kEol;
    text += QStringLiteral("文件发送者代码:") + quotedHeaderLine(h, 3) + kEol;
    text += QStringLiteral("文件接收者代码:") + quotedHeaderLine(h, 4) + kEol;
    text += QStringLiteral("文件传递日期:") + quotedHeaderLine(h, 5) + kEol;
    qlonglong fields = 0;
    if (!readInteger(headerLine(h, 10).trimmed(), &fields)) {
        text += QStringLiteral("读取文件字段数错误");
    } else {
        const qlonglong countLine = fields + 11;
        if (fields >= 0 && countLine <= h.size()) {
            text += QStringLiteral("文件内标识的总记录数:") + quotedHeaderLine(h, int(countLine))
                    + QStringLiteral(",成功加载记录数:") + QString::number(in.recordCount) + kEol;
        } else {
            text += QStringLiteral("从原文件读取记录数标志失败,") + QStringLiteral("成功加载记录数:")
                    + QString::number(in.recordCount) + kEol;
        }
    }
    // OFD reports show the line-ending style and, for LF or CR, add the CRLF advice as well.
    text += lineEndingStyle(in.newLineType);
    if (needsCrlfAdvice(in.newLineType))
        text += QStringLiteral("一般情况下OFD类文件的换行符应该为CRLF,但目前不是~") + kEol;
    text += lastLinePiece(in.lastLineHasNewLine);
    return report(text);
}

QString layoutPieces(const Input &in)
{
    QString text = QStringLiteral("文件解析情况如下:") + kEol;
    text += QStringLiteral("使用的配置文件:") + in.iniFileName + kEol;
    text += QStringLiteral("使用的解析器配置:[") + in.iniGroupName + QStringLiteral("]") + kEol;
    text += QStringLiteral("加载的文件头行数:") + QString::number(in.headerLines.size()) + kEol;
    return text;
}

Result csvFile(const Input &in)
{
    QString text = layoutPieces(in);
    text += QStringLiteral("加载的数据行数:") + QString::number(in.recordCount) + kEol;
    text += QStringLiteral("配置的文件尾行数:") + QString::number(in.configuredFooterRows)
            + QStringLiteral(",实际加载的文件尾行数") + QString::number(in.footerCount) + kEol;
    text += lineEndingStyle(in.newLineType);
    text += lastLinePiece(in.lastLineHasNewLine);
    return report(text);
}

Result fixedFile(const Input &in)
{
    QString text = layoutPieces(in);
    // A value of 0 (no count line) or a line beyond the header shows the plain loaded count
    // instead.
    const int line = in.rowCountLine;
    if (line > 0 && line <= in.headerLines.size()) {
        const QString declared = in.headerLines.at(line - 1);
        // The trimmed line is only tested for being an integer. The report then quotes the line as
        // it stands, untrimmed.
        if (readInteger(declared.trimmed(), nullptr)) {
            text += QStringLiteral("文件内标识的总记录数") + DataText::shown(declared);
        } else {
            text += QStringLiteral("从文件头加载记录数失败(文件记录数所在行不是有效的数字)");
        }
        text += QStringLiteral(",实际加载的数据行数:") + QString::number(in.recordCount) + kEol;
    } else {
        text += QStringLiteral("加载的数据行数:") + QString::number(in.recordCount) + kEol;
    }
    text += QStringLiteral("配置的文件尾行数:") + QString::number(in.configuredFooterRows)
            + QStringLiteral(",实际加载的文件尾行数:") + QString::number(in.footerCount) + kEol;
    text += lineEndingStyle(in.newLineType);
    text += lastLinePiece(in.lastLineHasNewLine);
    return report(text);
}
} // namespace

Result build(const Input &input)
{
    switch (input.fileType) {
    case FileType::OfdIndexFile:
        return indexFile(input);
    case FileType::OfdFile:
        return ofdFile(input);
    case FileType::CsvFile:
        return csvFile(input);
    case FileType::FixedFile:
        return fixedFile(input);
    default:
        // An unknown type or NoFile gives a Nothing result with an empty title and text.
        return Result();
    }
}
} // namespace FileCheckReport
