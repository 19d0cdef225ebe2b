/*
 * Picks which configured FIXED layout fits a file. match checks the candidate positions, then
 * preRead reads the first lines of the file once as raw bytes, sized by preReadLineCount to the
 * largest window any candidate needs. test then runs each candidate in turn over those shared
 * lines, decoding them with that candidate's codec through testLines. The first candidate that
 * passes is copied into the result and later ones are not tried; each candidate that fails before
 * it adds a fault with its cause. The refusal texts are built here as finished status-bar and
 * fault strings.
 */
#include "loading/fixedlayoutmatcher.h"

#include <cstring>
#include <vector>

#include <QFile>
#include <QTextCodec>

#include "model/datatext.h"
#include "model/fixedrecordtext.h"

namespace {

// Bytes of the terminator at the end of a raw line: "\r\n" 2, "\n" or "\r" 1.
int terminatorSize(const QByteArray &line)
{
    // Checked before the one-byte endings, so a CRLF line counts 2 and not 1 for its final '\n'.
    if (line.endsWith("\r\n"))
        return 2;
    if (line.endsWith('\n') || line.endsWith('\r'))
        return 1;
    return 0;
}

qint64 testWindow(const FIXEDFileDefinition &definition)
{
    return qint64(definition.getDataRowBeginIndex()) + definition.getEndIgnoreRow() + 10;
}

// A decimal integer, optionally signed, blanks already trimmed; leading zeros allowed.
bool readDecimal(const QString &text, qint64 *value)
{
    if (text.isEmpty())
        return false;
    int i = 0;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))
        i = 1;
    // A lone sign such as "-" has no digits and is refused.
    if (i == text.size())
        return false;
    // Every character after the sign must be an ASCII digit, so "12a" or "1 2" is refused, while
    // "007" passes and reads as 7.
    for (int k = i; k < text.size(); ++k)
        if (text.at(k) < QLatin1Char('0') || text.at(k) > QLatin1Char('9'))
            return false;
    // toLongLong can still fail on digits beyond the qint64 range, which ok reports.
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

int FixedLayoutMatcher::preReadLineCount(const QList<FIXEDFileDefinition> &candidates)
{
    // 50 lines is the floor, even with no candidates or only small windows; for two candidates
    // needing 15 and 70 lines the count is 70.
    qint64 count = 50;
    for (const FIXEDFileDefinition &definition : candidates)
        count = qMax(count, testWindow(definition));
    // Capped at INT_MAX because testWindow works in qint64.
    return int(qMin<qint64>(count, INT_MAX));
}

FixedLayoutMatcher::PreRead FixedLayoutMatcher::preRead(const QString &path, int maxLines)
{
    PreRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = PreRead::OpenFailed;
        return result;
    }
    // Read in blocks; a line is never held beyond the size limit, so one endless
    // line is refused after reading little more than the limit.
    std::vector<char> block(64 * 1024);
    // Gathers one line across block boundaries until its '\n' turns up.
    QByteArray current;
    while (result.lines.size() < maxLines) {
        const qint64 got = file.read(block.data(), qint64(block.size()));
        if (got <= 0)
            break;
        const char *p = block.data();
        const char *end = p + got;
        while (p < end && result.lines.size() < maxLines) {
            // Searches only the rest of this block; a line with no '\n' here goes on in the next
            // block.
            const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *stop = lf ? lf + 1 : end;
            current.append(p, int(stop - p));
            // Checked after each append, so a line spanning blocks is measured whole; on refusal
            // the lines already read are dropped as well.
            if (current.size() > MaxLineBytes) {
                result.status = PreRead::LineTooLong;
                result.lines.clear();
                return result;
            }
            if (lf) {
                result.lines.append(current);
                current.clear();
            }
            p = stop;
        }
    }
    // A last line without a terminator is kept, unless the line quota is already full.
    if (!current.isEmpty() && result.lines.size() < maxLines)
        result.lines.append(current);
    // A file of zero bytes, or a read that fails at once, gives no lines.
    if (result.lines.isEmpty())
        result.status = PreRead::Empty;
    return result;
}

QStringList FixedLayoutMatcher::testLines(const FIXEDFileDefinition &definition, const QList<QByteArray> &lines)
{
    QStringList texts;
    QTextCodec *codec = definition.getCodec();
    // No codec gives an empty list; test checks the codec before it calls this.
    if (!codec)
        return texts;
    // With fewer pre-read lines than the window, all of them are decoded.
    const int count = int(qMin<qint64>(testWindow(definition), lines.size()));
    for (int i = 0; i < count; ++i) {
        const QByteArray &line = lines.at(i);
        // Only the terminator is cut before decoding; blanks stay, so the exact comparisons in
        // test see them.
        texts.append(codec->toUnicode(line.constData(), line.size() - terminatorSize(line)));
    }
    return texts;
}

bool FixedLayoutMatcher::test(const FIXEDFileDefinition &definition, const QList<QByteArray> &lines,
                              QString *cause, bool *emptyFile)
{
    QString ignored;
    // cause may be null; messages then go to a local string so every branch can write why the same
    // way.
    QString &why = cause ? *cause : ignored;
    why.clear();
    if (emptyFile)
        *emptyFile = false;

    if (!definition.getUseAble()) {
        why = unusableCause();
        return false;
    }
    // Without a codec no line of the file can be read the way the layout means.
    if (!definition.getCodec()) {
        why = unknownEncodingCause(definition.getEcoding());
        return false;
    }

    const QStringList texts = testLines(definition, lines);
    const int lineCount = texts.size();
    const int dr = definition.getDataRowBeginIndex();
    const int eir = definition.getEndIgnoreRow();
    const int max = definition.getFieldCountMax();
    // Layout values that would index before the first line are refused as unusable.
    if (dr < 1 || eir < 0) {
        why = unusableCause();
        return false;
    }

    const QString &first = definition.getFirstrowcheck();
    // An empty firstrowcheck skips the check; otherwise the first line must match exactly, blanks
    // included.
    if (!first.isEmpty() && (lineCount < 1 || texts.at(0) != first)) {
        why = QStringLiteral("配置文件中标注文件第1行内容应该是[%1]，但是打开的文件第1行是[%2],无法确认该文件符合本解析规则")
                  .arg(first, lineCount > 0 ? DataText::shown(texts.at(0)) : QString());
        return false;
    }

    const int v = definition.getVersioncheckrow();
    // The version row is checked only when the decoded lines reach it; a shorter file skips this
    // check.
    if (v > 0 && lineCount >= v) {
        const QString &version = definition.getVersion();
        const QString line = texts.at(v - 1);
        const QString trimmed = line.trimmed();
        // Mode 0 wants the trimmed line equal to the version; any other mode wants the version
        // contained in it, case-sensitively.
        if (definition.getVersioncheckmode() == 0) {
            if (trimmed != version) {
                why = QStringLiteral("配置文件中标注文件第%1行内容应该是版本号[%2]，但是打开的文件第%1行是[%3],"
                                     "无法确认该文件符合本解析规则")
                          .arg(QString::number(v), version, DataText::shown(line));
                return false;
            }
        } else if (!trimmed.contains(version, Qt::CaseSensitive)) {
            why = QStringLiteral("配置文件中标注文件第%1行内容应该包含版本号[%2]，但是打开的文件第%1行是[%3],"
                                 "无法确认该文件符合本解析规则")
                      .arg(QString::number(v), version, DataText::shown(line));
            return false;
        }
    }

    const int c = definition.getFieldcountcheckrow();
    if (c > 0 && lineCount >= c) {
        const QString line = texts.at(c - 1);
        qint64 count = 0;
        // The row must be a plain decimal after trimming; " 0012 " reads as 12, which must then
        // equal getFieldCountMax.
        if (!readDecimal(line.trimmed(), &count)) {
            why = QStringLiteral("配置文件中标注文件第%1行内容应该是字段数，但是打开的文件第%1行是[%2],"
                                 "该内容不是一个有效的数值,无法确认该文件符合本解析规则")
                      .arg(QString::number(c), DataText::shown(line));
            return false;
        }
        if (count != max) {
            why = QStringLiteral("配置文件中标注文件第%1行内容应该是字段数[%2]，但是打开的文件第%1行是[%3]"
                                 "(数值已清除空格和前缀0),文件实际字段数和该解析规则定义的不一致,"
                                 "无法确认该文件符合本解析规则")
                      .arg(QString::number(c), QString::number(max), QString::number(count));
            return false;
        }
    }

    const int d = definition.getFielddetailcheckbeginrow();
    if (d > 0) {
        if (qint64(lineCount) < qint64(d) + max - 1) {
            why = QStringLiteral("配置文件中标注文件从第%1行开始的共计%2行是文件内字段明细列表,"
                                 "但是打开的文件总行数小于字段明细结束行,无法进行字段明细检查,"
                                 "无法确认该文件符合本解析规则")
                      .arg(QString::number(d), QString::number(max));
            return false;
        }
        const QList<FixedFieldDefinition> fields = definition.getFieldList();
        for (int k = 0; k < max; ++k) {
            const QString line = texts.at(d + k - 1);
            // When the layout holds fewer field names than max, an empty name is compared, so any
            // non-empty line there fails.
            const QString name = k < fields.size() ? fields.at(k).getFieldName() : QString();
            // Names are compared case-insensitively but untrimmed.
            if (line.toUpper() != name.toUpper()) {
                why = QStringLiteral("配置文件中标注文件第%1行内容应该是字段描述[%2]，但是打开的文件第%1行是[%3],"
                                     "实际文件的字段描述和该解析规则定义的不一致,无法确认该文件符合本解析规则")
                          .arg(QString::number(d + k), name, DataText::shown(line));
                return false;
            }
        }
        // With the field list confirmed, fewer lines than dr + eir leaves no room for one record
        // between header and trailer (dr 6, eir 2: 7 lines are 5 header and 2 trailer lines), so
        // the file is taken as empty and the length test is skipped.
        if (qint64(lineCount) < qint64(dr) + eir) {
            if (emptyFile)
                *emptyFile = true;
            return true;
        }
    } else {
        // Without a field-list check the file must at least reach its first data line.
        if (lineCount < dr) {
            why = QStringLiteral("配置文件中标注文件第") + QString::number(dr)
                + QStringLiteral("行开始是数据行了，但是打开的文件只有[") + QString::number(lineCount)
                + QStringLiteral("]行哟，无有效数据,无法确认该文件符合本解析规则");
            return false;
        }
        // Nor may it be a file without records here, since the length test below needs a data
        // line.
        if (qint64(lineCount) < qint64(dr) + eir) {
            why = QStringLiteral("基于该配置文件解析当前文件得出的结论是:当前文件应该是一个不含数据记录的空文件,"
                                 "请确认是否1行数据记录都没有(定长文件解析不支持在未配置字段明细检查的情况下进行"
                                 "空文件解析,工具需要根据首行数据内容识别文件类别)....");
            return false;
        }
    }

    // The first data line must have one of the lengths the layout allows, measured
    // as the record reading measures every record.
    const bool characters = definition.getFieldlengthtype() == 1;
    // Index dr - 1 exists: the branches above ensured at least dr decoded lines, and each came
    // from a raw line.
    const QByteArray &raw = lines.at(dr - 1);
    // Measured in characters or bytes as getFieldlengthtype says, after cutting the terminator; a
    // 100-byte line plus "\r\n" measures 100 in bytes.
    const int length = FixedRecordText::length(definition.getCodec(), characters, raw.constData(),
                                               raw.size() - terminatorSize(raw));
    // Only the keys of getRowLengthHash count as allowed lengths.
    if (!definition.getRowLengthHash().contains(length)) {
        why = QStringLiteral("在文件第") + QString::number(dr) + QStringLiteral("行找到的数据行长度为[")
            + QString::number(length) + (characters ? QStringLiteral("]字符,") : QStringLiteral("]字节,"))
            + QStringLiteral("配置文件无法识别，可能不是本版本的文件,无法解析,如果这是一个新增字段的新版本,请先配置后再解析");
        return false;
    }
    return true;
}

FixedLayoutMatcher::Result FixedLayoutMatcher::match(const QList<ConfigFile<FIXEDFileDefinition>> &configs,
                                                     const QList<matchIndex> &matches, const QString &path)
{
    Result result;
    // No candidate leaves the outcome NothingToDo with no message.
    if (matches.isEmpty())
        return result;
    if (configs.isEmpty()) {
        result.outcome = NoConfig;
        result.message = noConfigMessage();
        return result;
    }

    // The candidates; a position outside the configuration (it changed since the
    // names were matched) counts as an unusable layout.
    QList<FIXEDFileDefinition> candidates;
    // present keeps candidates and matches aligned index by index, so a bad position still gets
    // its own fault entry.
    QList<bool> present;
    for (const matchIndex &m : matches) {
        const bool ok = m.configIndex >= 0 && m.configIndex < configs.size() && m.definitionIndex >= 0
            && m.definitionIndex < configs.at(m.configIndex).definitions.size();
        present << ok;
        // A bad position gets a default layout as placeholder; it is never tested.
        candidates << (ok ? configs.at(m.configIndex).definitions.at(m.definitionIndex) : FIXEDFileDefinition());
    }

    // One pre-read, long enough for the widest candidate, is shared by every test.
    const PreRead read = preRead(path, preReadLineCount(candidates));
    // When refusedAtPreRead reports the pre-read as refused, result is returned as it left it and
    // no candidate is tested.
    if (refusedAtPreRead<FixedLayoutMatcher>(read.status, path, result))
        return result;

    for (int i = 0; i < matches.size(); ++i) {
        result.logs << QStringLiteral("开始预加载文件内容判断是否符合本规则");
        QString cause;
        bool emptyFile = false;
        // A candidate at a bad position fails without being tested.
        const bool fits = present.at(i) && test(candidates.at(i), read.lines, &cause, &emptyFile);
        if (fits) {
            // The first candidate that fits wins, even if later ones would fit too.
            if (emptyFile)
                result.logs << QStringLiteral("空文件解析");
            result.outcome = Taken;
            result.taken = matches.at(i);
            result.definition = candidates.at(i);
            return result;
        }
        FaultCause fault;
        fault.setConfigIndex2(matches.at(i));
        // A bad position is reported as an unusable layout, not with the test's cause.
        fault.setCause(present.at(i) ? cause : unusableCause());
        result.faults << fault;
    }
    // Reached only when every candidate failed; faults then holds one entry per candidate, in
    // match order.
    result.outcome = NoLayout;
    result.message = noLayoutMessage();
    return result;
}

QString FixedLayoutMatcher::noConfigMessage()
{
    return QStringLiteral("配置目录中，无任何关于定长文件的配置，请配置后再使用");
}

QString FixedLayoutMatcher::unusableCause()
{
    return QStringLiteral("配置文件不可用");
}

QString FixedLayoutMatcher::unknownEncodingCause(const QString &encoding)
{
    // The encoding name goes into the text exactly as the configuration gives it.
    return QStringLiteral("配置文件中的文件编码[") + encoding
        + QStringLiteral("]不是本机支持的编码,无法按此解析规则读取文件,请修正encoding配置");
}
