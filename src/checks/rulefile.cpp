#include "checks/rulefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <algorithm>

#include "model/filewrites.h"
#include "model/inisettings.h"
#include "model/replacedfile.h"
#include "model/utils.h"

namespace RuleFile
{
namespace
{
const QString kRulePrefix = QStringLiteral("fieldcheck_");
const QString kPrimaryKey = QStringLiteral("fieldprimarylist");

// One line of the file: its bytes and its line end ("\r\n", "\n", "\r" or none for a
// last line without one).
struct Line
{
    QByteArray content;
    QByteArray end;
};

enum class LineKind { Blank, Comment, Header, Key, Other };

// A line as the INI reader sees it.
struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QString name;     // the group of a header ("" for the reader's general section), the key of a key line
    int valueAt = -1; // key line: offset of what follows its "=" in the line's content
};

QList<Line> splitLines(const QByteArray &data)
{
    QList<Line> lines;
    int start = 0;
    while (start < data.size()) {
        int end = start;
        while (end < data.size() && data.at(end) != '\n' && data.at(end) != '\r')
            ++end;
        Line line;
        line.content = data.mid(start, end - start);
        int next = end;
        if (next < data.size()) {
            next += (data.at(next) == '\r' && next + 1 < data.size() && data.at(next + 1) == '\n') ? 2 : 1;
            line.end = data.mid(end, next - end);
        }
        lines.append(line);
        start = next;
    }
    return lines;
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

// A group name or key as the reader unescapes it ("%XX" and "%UXXXX" escapes, "\"
// for "/"), then as IniSettings hands it out (UTF-8 read back from the reader's Latin-1).
QString readerName(const QByteArray &bytes)
{
    QString result;
    int i = 0;
    const int to = bytes.size();
    while (i < to) {
        const uchar ch = static_cast<uchar>(bytes.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(static_cast<char>(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (bytes.at(i + 1) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const int code = first + digits <= to ? bytes.mid(first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return IniSettings::decodeReaderName(result);
}

// Where the reader's view of a line ends: at a ";" outside double quotes (a comment),
// else at the end. *equals is set to the first "=" outside quotes before that, or -1.
// *openQuotes tells whether the quotes are still open at the end of the line.
int logicalEnd(const QByteArray &content, int from, int *equals, bool *openQuotes)
{
    bool inQuotes = false;
    *equals = -1;
    int i = from;
    for (; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\\') {
            ++i; // the escaped character
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            break;
        } else if (c == '=' && !inQuotes && *equals < 0) {
            *equals = i;
        }
    }
    *openQuotes = inQuotes;
    return qMin(i, content.size());
}

ParsedLine parseLine(QByteArray content)
{
    ParsedLine parsed;
    int start = 0;
    while (start < content.size() && isBlankByte(content.at(start)))
        ++start;
    if (start == content.size()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (content.at(start) == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    int equals = -1;
    bool openQuotes = false;
    int end = logicalEnd(content, start, &equals, &openQuotes);
    if (content.at(start) == '[') {
        if (openQuotes) {
            // The reader would run on into the next line; IniSettings reads the header
            // without its quotes instead.
            content.replace('"', QByteArray());
            end = logicalEnd(content, start, &equals, &openQuotes);
        }
        const int close = content.indexOf(']', start);
        const QByteArray inner = (close < 0 || close >= end) ? content.mid(start + 1, end - start - 1)
                                                              : content.mid(start + 1, close - start - 1);
        const QByteArray section = inner.trimmed();
        parsed.kind = LineKind::Header;
        if (qstricmp(section.constData(), "general") == 0)
            parsed.name = QString();
        else if (qstricmp(section.constData(), "%general") == 0)
            parsed.name = QString::fromLatin1(section.mid(1));
        else
            parsed.name = readerName(section);
        return parsed;
    }
    if (equals < 0)
        return parsed;
    int keyEnd = equals;
    while (keyEnd > start && isBlankByte(content.at(keyEnd - 1)))
        --keyEnd;
    parsed.kind = LineKind::Key;
    parsed.name = readerName(content.mid(start, keyEnd - start));
    parsed.valueAt = equals + 1;
    return parsed;
}

// The file taken apart: lines, what each is, and the group each line belongs to
// (empty for the lines before the first header and in the general section).
struct ParsedFile
{
    QList<Line> lines;
    QList<ParsedLine> parsed;
    QStringList groupOf;
};

ParsedFile parseFile(const QByteArray &data)
{
    ParsedFile file;
    file.lines = splitLines(data);
    QString group;
    for (int i = 0; i < file.lines.size(); ++i) {
        QByteArray content = file.lines.at(i).content;
        if (i == 0 && content.startsWith("\xEF\xBB\xBF"))
            content.remove(0, 3); // the reader skips a byte-order mark
        const ParsedLine parsed = parseLine(content);
        if (parsed.kind == LineKind::Header)
            group = parsed.name;
        file.parsed.append(parsed);
        file.groupOf.append(group);
    }
    return file;
}

bool isRuleLine(const ParsedFile &file, int i, const QString &group)
{
    const ParsedLine &p = file.parsed.at(i);
    return p.kind == LineKind::Key && file.groupOf.at(i) == group && p.name.startsWith(kRulePrefix);
}

bool isPrimaryLine(const ParsedFile &file, int i, const QString &group)
{
    const ParsedLine &p = file.parsed.at(i);
    return p.kind == LineKind::Key && file.groupOf.at(i) == group && p.name == kPrimaryKey;
}

bool isHeaderOf(const ParsedFile &file, int i, const QString &group)
{
    return file.parsed.at(i).kind == LineKind::Header && file.parsed.at(i).name == group;
}

QByteArray valueBytesOf(const ParsedFile &file, int i)
{
    return file.lines.at(i).content.mid(file.parsed.at(i).valueAt);
}

// The values of the given lines as the INI reader returns them: each line's value is
// read by the reader itself, under a key of its own, so that lines sharing a key (of
// which the reader keeps only one) are read too.
QStringList readerValues(const QList<QByteArray> &valueBytes)
{
    QStringList values;
    if (valueBytes.isEmpty())
        return values;
    QByteArray text = "[v]\n";
    for (int i = 0; i < valueBytes.size(); ++i)
        text += "r" + QByteArray::number(i) + '=' + valueBytes.at(i) + '\n';
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tavrello-rules-XXXXXX.ini"));
    if (!temp.open() || temp.write(text) != text.size() || !temp.flush()) {
        for (int i = 0; i < valueBytes.size(); ++i)
            values.append(QString::fromUtf8(valueBytes.at(i)).trimmed());
        return values;
    }
    temp.close();
    const IniSettings ini(temp.fileName());
    for (int i = 0; i < valueBytes.size(); ++i)
        values.append(ini.joinedText(QStringLiteral("v"), QStringLiteral("r") + QString::number(i)));
    return values;
}

QString pathMessage(const QString &path, const QString &tail)
{
    return QStringLiteral("配置文件[") + path + tail;
}

QString escapedValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

QByteArray primaryLine(const QList<unsigned int> &keys)
{
    QStringList numbers;
    for (unsigned int key : keys)
        numbers.append(QString::number(key));
    return (kPrimaryKey + QStringLiteral("=\"") + numbers.join(QLatin1Char(',')) + QLatin1Char('"')).toUtf8();
}
} // namespace

bool readSection(const QString &path, const QString &group, Section *section, bool *found, QString *error)
{
    *section = Section();
    *found = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = pathMessage(path, QStringLiteral("]读取失败,请重试..."));
        return false;
    }
    const ParsedFile parsed = parseFile(file.readAll());
    file.close();

    QList<int> ruleLines;
    int primary = -1;
    for (int i = 0; i < parsed.lines.size(); ++i) {
        if (isHeaderOf(parsed, i, group))
            *found = true;
        else if (isRuleLine(parsed, i, group))
            ruleLines.append(i);
        else if (isPrimaryLine(parsed, i, group))
            primary = i;
    }
    if (group.isEmpty())
        *found = false;
    if (!*found)
        return true;

    QList<QByteArray> bytes;
    for (int i : ruleLines)
        bytes.append(valueBytesOf(parsed, i));
    if (primary >= 0)
        bytes.append(valueBytesOf(parsed, primary));
    const QStringList values = readerValues(bytes);
    for (int n = 0; n < ruleLines.size(); ++n) {
        StoredRule rule;
        rule.key = parsed.parsed.at(ruleLines.at(n)).name;
        rule.value = values.at(n);
        rule.line = parsed.lines.at(ruleLines.at(n)).content;
        rule.valueBytes = bytes.at(n);
        section->rules.append(rule);
    }
    std::stable_sort(section->rules.begin(), section->rules.end(),
                     [](const StoredRule &a, const StoredRule &b) { return a.key < b.key; });
    if (primary >= 0) {
        section->hasPrimaryLine = true;
        section->primaryValue = values.last();
    }
    return true;
}

bool editableRule(const QString &value, int fieldRows, fieldcheckitem *rule)
{
    *rule = fieldcheckitem();
    const QStringList halves = value.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (halves.size() != 2 || halves.at(0).isEmpty() || halves.at(1).isEmpty())
        return false;
    const auto fieldNumber = [fieldRows](const QString &text, int *index) {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok, 10);
        *index = number - 1;
        return ok && number >= 1 && number <= fieldRows;
    };
    QList<QList<CheckCondition>> groups;
    if (halves.at(0).toUpper() == QLatin1String("ALL")) {
        CheckCondition every;
        every.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
        groups.append({every});
    } else {
        const QStringList groupTexts = halves.at(0).split(QLatin1Char(';'), Qt::KeepEmptyParts);
        for (const QString &groupText : groupTexts) {
            QList<CheckCondition> group;
            const QStringList terms = groupText.split(QLatin1Char('&'), Qt::KeepEmptyParts);
            for (const QString &term : terms) {
                const QStringList parts = term.split(QLatin1Char('='), Qt::KeepEmptyParts);
                CheckCondition condition;
                if (parts.size() != 2 || !fieldNumber(parts.at(0), &condition.fieldIndex))
                    return false;
                condition.value = parts.at(1);
                group.append(condition);
            }
            groups.append(group);
        }
    }
    QList<int> required;
    const QStringList numbers = halves.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &number : numbers) {
        int index = 0;
        if (!fieldNumber(number, &index))
            return false;
        required.append(index);
    }
    rule->setCheckConditions(groups);
    rule->setRequiredFields(required);
    return true;
}

QList<WorkingRule> workingRules(const Section &section, int fieldRows)
{
    QList<WorkingRule> rules;
    for (const StoredRule &stored : section.rules) {
        WorkingRule rule;
        rule.fromFile = true;
        rule.stored = stored;
        rule.editable = editableRule(stored.value, fieldRows, &rule.rule);
        rules.append(rule);
    }
    return rules;
}

bool conditionValueIsWritable(const QString &value)
{
    for (const QChar c : value) {
        switch (c.unicode()) {
        case ';':
        case '&':
        case '=':
        case ',':
        case '|':
        case '"':
        case '\r':
        case '\n':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString ruleKey(int number)
{
    return kRulePrefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool ruleValue(const fieldcheckitem &rule, QString *value, QString *error)
{
    const QString noGroup = QStringLiteral("解析规则异常,找不到有效的条件分组,请重试...");
    const QList<QList<CheckCondition>> &groups = rule.getCheckConditionsListOverList();
    if (groups.isEmpty()) {
        *error = noGroup;
        return false;
    }
    QStringList groupTexts;
    for (const QList<CheckCondition> &group : groups) {
        if (!group.isEmpty() && group.first().fieldIndex == fieldcheckitem::allRecordsFieldIndex) {
            groupTexts.append(QStringLiteral("ALL"));
            continue;
        }
        QStringList terms;
        for (const CheckCondition &condition : group) {
            if (!conditionValueIsWritable(condition.value)) {
                *error = QStringLiteral("条件值[") + condition.value
                         + QStringLiteral("]不能含有分号(;)and符号(&)等号(=)逗号(,)竖线(|)双引号(\")或换行符,"
                                          "无法写入配置文件...");
                return false;
            }
            terms.append(QString::number(condition.fieldIndex + 1) + QLatin1Char('=') + escapedValue(condition.value));
        }
        groupTexts.append(terms.join(QLatin1Char('&')));
    }
    const QString conditions = groupTexts.join(QLatin1Char(';'));
    // A rule whose groups are all empty would be written without its "|", which the
    // loaders do not read as a rule at all.
    if (conditions.isEmpty()) {
        *error = noGroup;
        return false;
    }
    const QList<int> required = rule.getRequiredFields();
    if (required.isEmpty()) {
        *error = QStringLiteral("解析规则异常,存在空的必填字段列表,请重试...");
        return false;
    }
    QStringList numbers;
    for (int field : required)
        numbers.append(QString::number(field + 1));
    *value = conditions + QLatin1Char('|') + numbers.join(QLatin1Char(','));
    return true;
}

WriteResult writeSection(const QString &path, const QString &group, const QList<WorkingRule> &rules,
                         const QList<unsigned int> *primaryKeys)
{
    WriteResult result;
    if (!Utils::isFileExist(path)) {
        result.message = pathMessage(path, QStringLiteral("]不存在,请重试..."));
        return result;
    }
    QByteArray original;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.message = pathMessage(path, QStringLiteral("]读取失败,请重试..."));
            return result;
        }
        original = file.readAll();
    }
    const ParsedFile parsed = parseFile(original);
    const int lineCount = parsed.lines.size();

    int header = -1;
    for (int i = 0; i < lineCount && header < 0 && !group.isEmpty(); ++i) {
        if (isHeaderOf(parsed, i, group))
            header = i;
    }
    if (header < 0) {
        result.message = pathMessage(path, QStringLiteral("]中未找到该配置的定义,请重试..."));
        return result;
    }
    if (header == lineCount - 1) {
        result.message = pathMessage(path, QStringLiteral("]中更新必填字段配置异常,请重试..."));
        return result;
    }

    // The rule lines and the primary-key line of the section, in every place the
    // group stands in the file.
    QList<int> ruleLines;
    QList<bool> ruleLine;
    int primary = -1;
    for (int i = 0; i < lineCount; ++i) {
        const bool rule = isRuleLine(parsed, i, group);
        ruleLine.append(rule);
        if (rule)
            ruleLines.append(i);
        if (isPrimaryLine(parsed, i, group))
            primary = i;
    }
    int insertAt = -1;
    if (ruleLines.isEmpty()) {
        // No rule line yet: at the end of the section's keys, before the first blank
        // line or the next header, or at the end of the file.
        insertAt = lineCount;
        for (int i = header + 1; i < lineCount; ++i) {
            const LineKind kind = parsed.parsed.at(i).kind;
            if (kind == LineKind::Blank || kind == LineKind::Header) {
                insertAt = i;
                break;
            }
        }
    }

    QByteArray defaultEnd = "\r\n";
    for (const Line &line : parsed.lines) {
        if (!line.end.isEmpty()) {
            defaultEnd = line.end;
            break;
        }
    }

    // Only rule lines change: a rule read from the file, kept or edited, takes the
    // place of the line it was read from, so that comments, other keys and blank
    // lines around it stay where they stand; the line of a deleted rule goes; new
    // rules follow the last rule line.
    QHash<int, QByteArray> lineOfSlot;
    QList<Line> added;
    for (int n = 0; n < rules.size(); ++n) {
        const WorkingRule &rule = rules.at(n);
        const QString key = ruleKey(n + 1);
        StoredRule written;
        written.key = key;
        if (rule.fromFile) {
            // Written back as it stands; only a key out of sequence is renumbered.
            written.value = rule.stored.value;
            written.valueBytes = rule.stored.valueBytes;
            written.line = rule.stored.key == key ? rule.stored.line : key.toUtf8() + '=' + rule.stored.valueBytes;
        } else {
            QString value;
            QString error;
            if (!ruleValue(rule.rule, &value, &error)) {
                result.message = error;
                return result;
            }
            written.valueBytes = (QLatin1Char('"') + value + QLatin1Char('"')).toUtf8();
            written.line = key.toUtf8() + '=' + written.valueBytes;
            written.value = value;
            written.value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        int slot = -1;
        for (int i = 0; i < ruleLines.size() && slot < 0 && !rule.stored.line.isEmpty(); ++i) {
            const int at = ruleLines.at(i);
            if (!lineOfSlot.contains(at) && parsed.lines.at(at).content == rule.stored.line)
                slot = at;
        }
        if (slot >= 0)
            lineOfSlot.insert(slot, written.line);
        else
            added.append({written.line, defaultEnd});
        result.written.append(written);
    }

    // A new primary-key line stands right before the first rule line.
    bool primaryPending = primaryKeys && primary < 0 && !primaryKeys->isEmpty();
    QList<Line> out;
    const auto placePrimary = [&]() {
        if (primaryPending)
            out.append({primaryLine(*primaryKeys), defaultEnd});
        primaryPending = false;
    };
    const int lastRuleLine = ruleLines.isEmpty() ? -1 : ruleLines.last();
    for (int i = 0; i < lineCount; ++i) {
        if (i == insertAt) {
            placePrimary();
            out.append(added);
        }
        if (ruleLine.at(i)) {
            if (lineOfSlot.contains(i)) {
                placePrimary();
                out.append({lineOfSlot.value(i), parsed.lines.at(i).end});
            }
            if (i == lastRuleLine) {
                placePrimary();
                out.append(added);
            }
            continue;
        }
        if (i == primary && primaryKeys) {
            out.append({primaryLine(*primaryKeys), parsed.lines.at(i).end});
            continue;
        }
        out.append(parsed.lines.at(i));
    }
    if (insertAt == lineCount) {
        placePrimary();
        out.append(added);
    }

    // Every line but the last ends with a line break; the file ends with one exactly
    // when it did before.
    const bool endedWithBreak = !parsed.lines.last().end.isEmpty();
    QByteArray data;
    for (int i = 0; i < out.size(); ++i) {
        QByteArray end = out.at(i).end;
        if (i + 1 < out.size() && end.isEmpty())
            end = defaultEnd;
        if (i + 1 == out.size())
            end = endedWithBreak ? (end.isEmpty() ? defaultEnd : end) : QByteArray();
        data += out.at(i).content + end;
    }

    // The given text, and why, as a failed save says it.
    const auto writeFailed = [&](const QString &reason) {
        result.message = pathMessage(path, QStringLiteral("]写入失败,请重试..."));
        if (!reason.isEmpty())
            result.message += QStringLiteral("(") + reason + QStringLiteral(")");
        return result;
    };
    if (!QFileInfo(path).isWritable())
        return writeFailed(FileWrites::openFailureReason(path, QString()));
    // Written beside the file and put in its place when whole and on the disk (or
    // into it in place where it is another user's); a link stays a link.
    FileWrites::NewFileAt file(FileWrites::followLinks(path));
    if (!file.open() || !file.write(data) || !file.commit())
        return writeFailed(file.reason());
    result.ok = true;
    result.message = pathMessage(path, QStringLiteral("]更新完毕...")) + ReplacedFile::notice(file.accessNote());
    return result;
}
} // namespace RuleFile
