/*
 * Builds the texts a workbook import shows: fixed fault messages, the question asked before
 * imported records replace the open file's, a short name for field bytes the table cannot show,
 * and a cap on listed faults. confirmationText assembles one part per kind of change from a
 * Result, using the Layout's field titles. It returns empty when there is nothing to confirm.
 * whatGoes supplies the per-value names stored in LostBytes::what and Unsure::what, and capErrors
 * trims an error list in place while adding to a running count.
 */
#include "editing/importmessages.h"

#include <algorithm>

#include <QTextCodec>

#include "editing/xlsxcelltext.h"

namespace XlsxImport
{
QString messageTooLarge()
{
    return QStringLiteral("Excel文件中的数据远多于导入1,000,000行当前格式的数据所需,文件可能已损坏或者被恶意构造,导入取消...");
}

QString messageOutOfMemory()
{
    return QStringLiteral("内存不足,导入失败,请关闭其他程序释放内存后重试...");
}

QString messageMergedCells(const QString &range)
{
    return QStringLiteral("Excel中[%1]是合并单元格,合并区域内除左上角以外的单元格读出来都是空值,请取消合并并补全数据后再导入...")
        .arg(range);
}

QString messageMoreErrors(int unlisted)
{
    return QStringLiteral("另有%1处错误未列出,请先修正以上错误后再导入...").arg(unlisted);
}

QString messageCannotLoad()
{
    return QStringLiteral("加载Excel失败,请尝试重试或者确认文件是可读取的...");
}

QString messageTooManyRows()
{
    return QStringLiteral("最多可以导入1,000,000行的Excel,看起来目前Excel数据太多了...");
}

QString confirmationText(const Result &result, const Layout &layout)
{
    // Titles are indexed by field, so titles.value(field) yields an empty title for a field out of
    // range instead of failing.
    QStringList titles;
    for (const fieldType &field : layout.fields)
        titles << field.describe;
    // "第9行、第11行" and, past the listed ones, "等共12条记录".
    const auto recordList = [](const QVector<int> &records, int count, const QVector<bool> &blank = {}) {
        // The blank marker goes once after the whole list when every listed record is blank, else
        // after each blank one: records {8,10} with blank {true,true} give the marker once after
        // "第11行", and with {true,false} only after "第9行".
        const bool allBlank = !blank.isEmpty() && !blank.contains(false);
        QStringList texts;
        for (int i = 0; i < records.size(); ++i)
            texts << QStringLiteral("第%1行").arg(qint64(records.at(i)) + 1)
                         + (!allBlank && i < blank.size() && blank.at(i) ? QStringLiteral("(空白记录)") : QString());
        QString where = texts.join(QStringLiteral("、"));
        if (allBlank)
            where += QStringLiteral("(空白记录)");
        // Records are 0-based and shown +1; with two listed and count 12, the total 12 is
        // appended.
        if (count > records.size())
            where += QStringLiteral("等共%1条记录").arg(count);
        return where;
    };
    QStringList parts;
    // This part appears only when the import changes the record count.
    if (result.records.size() != result.recordsBefore)
        parts << QStringLiteral("当前文件有%1条记录,导入后将有%2条记录").arg(result.recordsBefore).arg(result.records.size());
    const Deleted &deleted = result.deleted;
    if (deleted.count > 0)
        parts << QStringLiteral("当前文件") + recordList(deleted.listed, deleted.count, deleted.blank)
                     + QStringLiteral("不在Excel中,导入后将被删除");
    // "第1行[名称]末尾的全角空格、第3行[金额]的负号" and, past the listed ones, "等共7处".
    const auto placeList = [&titles](const QVector<QPair<int, int>> &places, const QStringList &what, int count) {
        QStringList texts;
        for (int i = 0; i < places.size(); ++i)
            texts << QStringLiteral("第%1行[%2]").arg(qint64(places.at(i).first) + 1).arg(titles.value(places.at(i).second))
                         + what.value(i);
        QString where = texts.join(QStringLiteral("、"));
        if (count > places.size())
            where += QStringLiteral("等共%1处").arg(count);
        return where;
    };
    for (const Unsure &unsure : result.unsure) {
        QString part = QStringLiteral("当前文件") + recordList(unsure.records, unsure.count)
                       + QStringLiteral("在Excel中无法分辨,只有%1行可能是它们,导入后将只保留%1条").arg(unsure.rows);
        if (unsure.lostCount > 0)
            part += QLatin1Char(',') + placeList(unsure.lost, unsure.what, unsure.lostCount) + QStringLiteral("将不保留");
        parts << part;
    }
    // unsureCount counts every set, while `unsure` holds only the listed ones, so the difference
    // is the sets not shown.
    if (result.unsureCount > result.unsure.size())
        parts << QStringLiteral("另有%1组记录同样无法分辨").arg(result.unsureCount - result.unsure.size());
    const UnprovenRows &unproven = result.unproven;
    if (unproven.count > 0) {
        QStringList texts;
        for (const int row : unproven.listed)
            texts << QStringLiteral("第%1行").arg(qint64(row) + 2);
        QString where = texts.join(QStringLiteral("、"));
        if (unproven.count > unproven.listed.size())
            where += QStringLiteral("等共%1行").arg(unproven.count);
        parts << QStringLiteral("Excel") + where
                     + QStringLiteral("与当前文件中太多记录相似,无法确定各是哪一条记录,其中表格显示不出的字节将不保留");
    }
    const LostBytes &lost = result.lostBytes;
    if (lost.count > 0)
        parts << QStringLiteral("当前文件") + placeList(lost.listed, lost.what, lost.count) + QStringLiteral("将不保留");
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(";\r\n")) + QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
}

QString whatGoes(const fieldType &field, QTextCodec *codec, const QByteArray &bytes, const QString &shown)
{
    // Blanks that show as an empty value go only where the record gets shorter.
    if (shown.isEmpty() && !bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return b == ' '; }))
        return QStringLiteral("这个末尾的空白字段");
    const QChar replacement(QChar::ReplacementCharacter);
    if (shown.contains(replacement))
        return shown.endsWith(replacement) ? QStringLiteral("末尾被截断的字符") : QStringLiteral("中文件编码无法识别的字节");
    if (field.type == QLatin1String("N")) {
        // "-0" shows as "-0.00" but comes back from the workbook as 0.
        if (bytes.trimmed().startsWith('-') && !exportedCellText(shown, field).startsWith(QLatin1Char('-')))
            return QStringLiteral("的负号");
        if (bytes.startsWith(' '))
            return QStringLiteral("开头的空格");
    } else if (codec) {
        const QString text = codec->toUnicode(bytes);
        // The decoded bytes must begin with the shown text. The rest counts only if it is all
        // whitespace, and U+3000 is tested first so it wins: "abc" plus U+3000 against shown "abc"
        // names the full-width blank.
        if (text.startsWith(shown)) {
            const QString tail = text.mid(shown.size());
            const bool blanks = std::all_of(tail.cbegin(), tail.cend(), [](QChar c) { return c.isSpace(); });
            if (blanks && tail.contains(QChar(0x3000)))
                return QStringLiteral("末尾的全角空格");
            if (blanks && !tail.isEmpty())
                return QStringLiteral("末尾的空白字符");
        }
    }
    // Fallback when no specific cause is found.
    return QStringLiteral("中表格显示不出的字节");
}


void capErrors(QStringList *errors, int *unlisted)
{
    // Repeated calls accumulate: 1003 errors with a limit of 1000 add 3 to *unlisted and erase the
    // last 3, leaving exactly the limit for the next call.
    if (errors->size() <= kMaxListedErrors)
        return;
    *unlisted += errors->size() - kMaxListedErrors;
    errors->erase(errors->begin() + kMaxListedErrors, errors->end());
}
} // namespace XlsxImport
