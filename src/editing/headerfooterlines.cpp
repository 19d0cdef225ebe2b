/*
 * Builds the rows the header editor shows for an OFD file's header and end lines, and takes edited
 * lines back. headerRows and footerRow turn stored lines into rows of line number, text and
 * meaning. takeOver compares the edited lines with the stored ones and accepts them only when
 * every changed line can be stored in the file's codec. message turns takeOver's outcome into
 * status-bar text, and no state is kept between calls.
 */
#include "editing/headerfooterlines.h"

#include <QTextCodec>

#include "editing/fieldvalidation.h"
#include "model/utils.h"

namespace HeaderFooterLines
{
namespace
{
const char *const kFixedMeanings[] = {"文件标识", "文件版本号", "文件创建人", "文件接收人", "日期",
                                      "汇总表号", "文件类型码", "发送人",     "接收人",     "字段数"};
constexpr int kFixedLines = 10;
} // namespace

QList<Row> headerRows(const QStringList &header, const QStringList &fieldDescribes)
{
    QList<Row> rows;
    // A header shorter than ten lines shows all ten fixed rows with empty text and no further
    // rows; a 4-line header gives ten empty rows.
    const bool complete = header.size() >= kFixedLines;
    for (int i = 0; i < kFixedLines; ++i)
        rows << Row{QString::number(i + 1), complete ? header.at(i) : QString(), QString::fromUtf8(kFixedMeanings[i])};
    for (int i = kFixedLines; i < header.size(); ++i) {
        const bool last = i == header.size() - 1;
        const QString meaning = last ? QStringLiteral("文件记录数") : fieldDescribes.value(i - kFixedLines);
        rows << Row{QString::number(i + 1), header.at(i), meaning};
    }
    return rows;
}

Row footerRow(const QString &footerLine, int lineNumber)
{
    if (!footerLine.isEmpty())
        return Row{QString::number(lineNumber), footerLine, QStringLiteral("文件结束标识")};
    return Row{QString::number(lineNumber), QStringLiteral("OFDCFEND"),
               QStringLiteral("文件结束标识缺失,自动设置为OFDCFEND")};
}

TakeOver takeOver(const QStringList &header, const QString &footerLine, int footerLineNumber,
                  const QStringList &editedHeader, const QStringList &editedFooter, QTextCodec *codec)
{
    TakeOver result;
    // Lines are matched by position, so another count makes the comparison meaningless; only the
    // outcome is set.
    if (editedHeader.size() != header.size()) {
        result.outcome = Outcome::WrongLineCount;
        return result;
    }
    // A line that would not come back as typed (a substitute character, a line
    // break that splits it in two, a NUL, or U+FFFD in place of bytes that were no
    // text) refuses the whole change.
    auto refused = [&](const QString &line, int lineNumber) {
        QByteArray bytes;
        const int unstorable = FieldValidation::unstorableCharacterAt(line);
        if (unstorable >= 0) {
            result.outcome = Outcome::Unstorable;
            result.reason = FieldValidation::unstorableText(line, unstorable);
        } else if (!Utils::encodeWithoutSubstitutes(codec, line, &bytes))
            result.outcome = Outcome::Unencodable;
        else
            return false;
        result.lineNumber = lineNumber;
        return true;
    };

    bool changed = false;
    result.header = header;
    // Only lines that differ are checked, so an unchanged line the codec cannot hold never refuses
    // the change; the first refused line stops the take-over.
    for (int i = 0; i < header.size(); ++i) {
        if (editedHeader.at(i) == header.at(i))
            continue;
        if (refused(editedHeader.at(i), i + 1))
            return result;
        result.header[i] = editedHeader.at(i);
        changed = true;
    }
    result.footer = footerLine;
    // Only the first edited footer line is used.
    if (!editedFooter.isEmpty() && editedFooter.first() != footerLine) {
        if (refused(editedFooter.first(), footerLineNumber))
            return result;
        result.footer = editedFooter.first();
        changed = true;
    }
    result.outcome = changed ? Outcome::Changed : Outcome::Unchanged;
    return result;
}

QString message(const TakeOver &result, const QString &codecName)
{
    switch (result.outcome) {
    case Outcome::Changed:
        return QStringLiteral("已修改文件头文件尾,请保存文件!");
    case Outcome::Unchanged:
        return QStringLiteral("文件头文件尾未修改...");
    case Outcome::WrongLineCount:
        return QStringLiteral("文件头读取异常,跳过更新文件头文件尾");
    case Outcome::Unencodable:
        return QStringLiteral("第%1行的内容含有%2编码无法保存的字符,跳过更新文件头文件尾")
            .arg(result.lineNumber)
            .arg(codecName);
    case Outcome::Unstorable:
        return QStringLiteral("第%1行的内容").arg(result.lineNumber) + result.reason
               + QStringLiteral(",跳过更新文件头文件尾");
    }
    // Reached only for a value outside the enum.
    return QString();
}
} // namespace HeaderFooterLines
