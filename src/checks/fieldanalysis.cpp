/*
 * Builds the rows of the legality analysis window for one value of a fixed-width field, and judges
 * the raw value by its field type. C and TEXT always pass. For A, the trailing blank padding is
 * dropped and what is left must be ASCII letters and digits. N must be a finite plain number with
 * no blank in it, and any other type gets a fixed unknown-type text. rows() puts the definition,
 * the values passed in and the verdict into nine label/value pairs, in a fixed order.
 */
#include "checks/fieldanalysis.h"

#include <QtGlobal>

#include "model/utils.h"

namespace FieldAnalysis
{
const char *const kRawValueLabel = "字段原始值";
const char *const kParsedValueLabel = "字段解析值";

namespace
{
// Only U+0020 counts as padding, so a tab or a full-width blank is treated as content by every
// check below.
const QChar kBlank(0x20);

bool isAsciiLetterOrDigit(QChar ch)
{
    const ushort u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Only the characters of a plain decimal number in C notation may reach the
// number parser: this keeps out white space it would skip and "inf"/"nan".
bool hasOnlyNumberCharacters(const QString &text)
{
    // Example: "-1.5E3" passes, while " 12", "0x1A" and "inf" fail on their first character
    // outside the set. The set alone does not make a valid number: "+-." passes here and is
    // rejected later by the parser.
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (!((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E'))
            return false;
    }
    return true;
}

QString chopTrailingBlanks(const QString &text)
{
    // Walks back from the end while the last character is a blank, so "12  " gives "12" and "   "
    // gives an empty string.
    int n = text.size();
    while (n > 0 && text.at(n - 1) == kBlank)
        --n;
    return text.left(n);
}

const QString kLegal = QStringLiteral("字段值符合接口约束");
} // namespace

QString typeText(const QString &type)
{
    if (type == QLatin1String("C"))
        return type + QStringLiteral("(字符型)");
    if (type == QLatin1String("A"))
        return type + QStringLiteral("(数字字符型)");
    if (type == QLatin1String("N"))
        return type + QStringLiteral("(数值型)");
    if (type == QLatin1String("TEXT"))
        return type + QStringLiteral("(不定长文本)");
    // Any other type, including an empty one, gives an empty text, so the type row of the window
    // stays blank.
    return QString();
}

QString verdict(const QString &type, const QString &raw)
{
    if (type == QLatin1String("C") || type == QLatin1String("TEXT"))
        return kLegal;

    if (type == QLatin1String("A")) {
        // Trailing blanks are the field's padding; a leading blank is not.
        const QString content = chopTrailingBlanks(raw);
        // A value made only of blanks is pure padding and counts as legal.
        if (content.isEmpty())
            return kLegal;
        // Example: " 12  " is chopped to " 12", which starts with a blank and is rejected before
        // the character test.
        if (content.at(0) == kBlank)
            return QStringLiteral("数字字符型字段不建议以空格开头");
        for (const QChar ch : content) {
            if (!isAsciiLetterOrDigit(ch))
                return QStringLiteral("数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符");
        }
        return kLegal;
    }

    if (type == QLatin1String("N")) {
        // trimmed() strips all white space, so an empty value, all blanks, or a value of only tabs
        // gets the empty-value message. This test comes before the blank test below so that such
        // values get their own message.
        if (raw.trimmed().isEmpty())
            return QStringLiteral("数值型字段不建议使用空格填充,部分厂商系统不支持,空值建议填充0");
        // Any blank left after that, leading, inner or trailing (as in "12 " or " 12"), gets the
        // length-padding message.
        if (raw.contains(kBlank))
            return QStringLiteral("数值型字段不建议使用空格填充,部分厂商系统不支持,长度补位建议填充0");
        bool ok = false;
        // The parser runs only on text made of number characters. Otherwise `ok` stays false and
        // the value falls through to the content-error message.
        const double value = hasOnlyNumberCharacters(raw) ? raw.toDouble(&ok) : 0.0;
        // Both conditions are needed: "1.5e3" gives 1500 with ok true and passes, but a result
        // that parses and is not finite is still refused.
        if (ok && qIsFinite(value))
            return kLegal;
        return QStringLiteral("字段内容错误,本字段不应该包含数值外的字符");
    }

    return QStringLiteral("未知类型字段,无法分析");
}

QString shownParsedValue(const QString &type, const QString &formatted)
{
    if (type == QLatin1String("N"))
        return Utils::CovertDoubleQStringWithThousandSplit(formatted);
    return formatted;
}

QString hexLabel(const QString &encodingName)
{
    return QStringLiteral("逐字符16进制(%1编码)").arg(encodingName);
}

// Example: with recordBytes 10, begin 6 and length 4 the field fits, since 10 >= 6 + 4. begin 7
// does not fit, and a negative begin or length never fits.
bool recordHoldsField(int recordBytes, int begin, int length)
{
    // 64-bit sum: offsets from a broken layout must not wrap around.
    return begin >= 0 && length >= 0 && qint64(recordBytes) >= qint64(begin) + qint64(length);
}

QList<QStringList> rows(const Field &field, const QString &raw, const QString &parsed, const QString &hexLabelText,
                        const QString &hex)
{
    // The raw and parsed rows take their labels from kRawValueLabel and kParsedValueLabel, so the
    // window can find them by text. The verdict row is always judged on `raw`, never on the parsed
    // value.
    return {
        {QStringLiteral("字段定义中文名"), field.describe},
        {QStringLiteral("字段定义英文名"), field.name},
        {QStringLiteral("字段定义类型"), typeText(field.type)},
        {QStringLiteral("字段定义总长度"), QString::number(field.length)},
        {QStringLiteral("字段定义小数长度"), QString::number(field.decimals)},
        {QString::fromUtf8(kRawValueLabel), raw},
        {QString::fromUtf8(kParsedValueLabel), parsed},
        {hexLabelText, hex},
        {QStringLiteral("字段值合法性"), verdict(field.type, raw)},
    };
}
} // namespace FieldAnalysis
