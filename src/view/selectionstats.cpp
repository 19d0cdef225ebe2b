/*
 * Turns selected table cells into status-bar figures: it counts cells, checks whether a selection
 * is one column, and sums values exactly in decimal. ExactDecimalSum splits each value with
 * splitDecimal into a sign, digit strings and an exponent, then adds each nonzero digit into a
 * column kept per power of ten. toFixed and dividedToFixed first carry those columns into plain
 * digits (normalised) and then round them through roundDigits. ColumnCounter passes each cell to
 * the sum, tallies empty and invalid values, and builds the status text from its counts, while the
 * remaining functions map codes, stored text and shifts to fixed labels.
 */
#include "view/selectionstats.h"

#include <QLocale>
#include <QtMath>

#include "model/utils.h"

namespace SelectionStats
{
// Each range adds rows times columns, already widened to qint64 by CellRange; ranges are not
// merged, so two 3x2 ranges that share cells still give 12.
qint64 totalCells(const QList<CellRange> &ranges)
{
    qint64 total = 0;
    for (const CellRange &range : ranges)
        total += range.rows() * range.columns();
    return total;
}

// An empty list is no column; each range must be one column wide and share its left edge with the
// range before it, which is enough because equality carries along the list, so columns 2,2,2 pass
// and 2,3 fails.
bool isSingleColumnSelection(const QList<CellRange> &ranges)
{
    if (ranges.isEmpty())
        return false;
    for (int i = 0; i < ranges.size(); ++i) {
        if (ranges.at(i).left != ranges.at(i).right)
            return false;
        if (i > 0 && ranges.at(i).left != ranges.at(i - 1).left)
            return false;
    }
    return true;
}

QString countText(qint64 total)
{
    return QStringLiteral("计数:") + QString::number(total);
}

namespace
{
// The digits on each side of the point exactly as written, the sign, and the power of ten that
// scales them; "-1.25e2" gives negative, "1", "25" and 2.
struct DecimalParts
{
    bool negative = false;
    QString integerDigits;
    QString fractionDigits;
    int exponent = 0;
};

// Splits a plain decimal or exponent notation (blanks around it allowed) into its
// digits; false for any other form.
bool splitDecimal(const QString &text, DecimalParts *parts)
{
    const QChar *d = text.constData();
    int begin = 0;
    int end = text.size();
    while (begin < end && d[begin].isSpace())
        ++begin;
    while (end > begin && d[end - 1].isSpace())
        --end;
    // Only ASCII 0 to 9 count as digits here, not other Unicode digits.
    const auto isDigit = [d](int i) { return d[i].unicode() >= '0' && d[i].unicode() <= '9'; };
    int i = begin;
    bool negative = false;
    if (i < end && (d[i] == QLatin1Char('+') || d[i] == QLatin1Char('-'))) {
        negative = d[i] == QLatin1Char('-');
        ++i;
    }
    const int intStart = i;
    while (i < end && isDigit(i))
        ++i;
    const int intEnd = i;
    int fracStart = i;
    int fracEnd = i;
    if (i < end && d[i] == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < end && isDigit(i))
            ++i;
        fracEnd = i;
    }
    // At least one digit is needed on one side of the point: "5." and ".5" pass, "." and a bare
    // sign fail.
    if (intEnd - intStart + fracEnd - fracStart == 0)
        return false;
    int exponent = 0;
    if (i < end && (d[i] == QLatin1Char('e') || d[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < end && (d[i] == QLatin1Char('+') || d[i] == QLatin1Char('-'))) {
            expNegative = d[i] == QLatin1Char('-');
            ++i;
        }
        // An exponent marker needs at least one digit after its optional sign, so "1e" and "1e+"
        // fail.
        if (i >= end || !isDigit(i))
            return false;
        for (; i < end && isDigit(i); ++i) {
            exponent = exponent * 10 + (d[i].unicode() - '0');
            // Beyond this the value cannot be a finite double anyway; let the caller
            // fall back to the double's own digits.
            if (exponent > 100000)
                return false;
        }
        if (expNegative)
            exponent = -exponent;
    }
    // Any text left after the number, such as in "1.5x", makes it another form.
    if (i != end)
        return false;
    parts->negative = negative;
    parts->integerDigits = QString(d + intStart, intEnd - intStart);
    parts->fractionDigits = QString(d + fracStart, fracEnd - fracStart);
    parts->exponent = exponent;
    return true;
}
} // namespace

bool ExactDecimalSum::add(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !qIsFinite(number))
        return false;
    DecimalParts parts;
    if (!splitDecimal(value, &parts)) {
        // A form QString::toDouble accepts but that is no plain decimal: take the
        // shortest text that reads back as the same double.
        if (!splitDecimal(QString::number(number, 'g', QLocale::FloatingPointShortest), &parts))
            return false;
    }
    addDigits(parts.negative, parts.integerDigits, parts.fractionDigits, parts.exponent);
    return true;
}

void ExactDecimalSum::addDigits(bool negative, const QString &integerDigits, const QString &fractionDigits,
                                int exponent)
{
    // The integer digit at position i weighs 10^(exponent + integerLength - 1 - i) and fraction
    // digit j weighs 10^(exponent - j - 1); "12.5" with exponent 0 adds to powers 1, 0 and -1. A
    // negative value adds negated digits, so the columns hold signed counts.
    const int integerLength = integerDigits.size();
    for (int i = 0; i < integerLength; ++i) {
        const int digit = integerDigits.at(i).unicode() - '0';
        addDigit(exponent + (integerLength - 1 - i), negative ? -digit : digit);
    }
    for (int j = 0; j < fractionDigits.size(); ++j) {
        const int digit = fractionDigits.at(j).unicode() - '0';
        addDigit(exponent - (j + 1), negative ? -digit : digit);
    }
}

void ExactDecimalSum::addDigit(int exponent, int digit)
{
    // Zero digits add nothing, so leading and trailing zeros never widen the columns, and a sum of
    // zeros alone leaves the columns empty.
    if (digit == 0)
        return;
    // The columns span the lowest to the highest power seen so far: a lower power inserts zero
    // columns at the front and moves lowExponent down, and a higher one appends columns; with
    // lowExponent -1 and two columns, a digit at 10^-3 inserts two columns and sets lowExponent to
    // -3.
    if (columns.isEmpty()) {
        lowExponent = exponent;
        columns.append(0);
    } else if (exponent < lowExponent) {
        columns.insert(0, lowExponent - exponent, 0);
        lowExponent = exponent;
    } else if (exponent >= lowExponent + columns.size()) {
        columns.resize(exponent - lowExponent + 1);
    }
    columns[exponent - lowExponent] += digit;
}

void ExactDecimalSum::normalised(bool *negative, QByteArray *digits, int *scale) const
{
    *negative = false;
    // No nonzero digit was ever added, so the total is "0" with no places after the point.
    if (columns.isEmpty()) {
        *digits = QByteArray("0");
        *scale = 0;
        return;
    }
    // Carry into digits 0..9 (little-endian); a final carry of -1 means the total is
    // negative and the digits are its ten's complement.
    QVector<int> little;
    little.reserve(columns.size() + 20);
    // Each column plus the carry splits into a digit 0..9 and a floor-divided carry: a column of
    // 23 gives digit 3 and carry 2, and a column of -3 gives digit 7 and carry -1.
    qint64 carry = 0;
    for (qint64 column : columns) {
        const qint64 v = column + carry;
        qint64 digit = v % 10;
        if (digit < 0)
            digit += 10;
        carry = (v - digit) / 10;
        little.append(int(digit));
    }
    // A carry left past the highest column is spread over more digits until it is 0 or -1; with
    // floor division a negative carry settles at -1 and a positive one at 0.
    while (carry != 0 && carry != -1) {
        qint64 digit = carry % 10;
        if (digit < 0)
            digit += 10;
        carry = (carry - digit) / 10;
        little.append(int(digit));
    }
    // The ten's complement is turned back into a magnitude: the lowest nonzero digit becomes 10
    // minus itself and every digit above it becomes 9 minus itself, so -3 (digit 7, carry -1)
    // becomes 3.
    if (carry == -1) {
        *negative = true;
        int i = 0;
        while (i < little.size() && little.at(i) == 0)
            ++i;
        if (i < little.size()) {
            little[i] = 10 - little.at(i);
            for (++i; i < little.size(); ++i)
                little[i] = 9 - little.at(i);
        }
    }
    digits->clear();
    digits->reserve(little.size() + qMax(0, lowExponent));
    for (int i = little.size() - 1; i >= 0; --i)
        digits->append(char('0' + little.at(i)));
    // A positive lowExponent means a whole number whose low digits are zeros, which are appended
    // so that scale is 0; otherwise scale counts the digits after the point, so lowExponent -2
    // gives scale 2.
    if (lowExponent > 0) {
        digits->append(QByteArray(lowExponent, '0'));
        *scale = 0;
    } else {
        *scale = -lowExponent;
    }
}

QString roundDigits(bool negative, QByteArray digits, int scale, int decimals)
{
    // A negative count of decimals is treated as zero.
    decimals = qMax(0, decimals);
    // At least one digit before the point.
    if (digits.size() <= scale)
        digits.prepend(QByteArray(scale - digits.size() + 1, '0'));
    // Missing places are padded with zeros. Extra places are cut, and only the first dropped digit
    // decides the rounding; digits "1245" with scale 2 and decimals 1 are cut to "124", and the
    // dropped '5' rounds that up to "125", which reads as 12.5.
    if (scale < decimals) {
        digits.append(QByteArray(decimals - scale, '0'));
    } else if (scale > decimals) {
        const int cut = digits.size() - (scale - decimals);
        const bool roundUp = digits.at(cut) >= '5';
        digits.truncate(cut);
        // The increment carries through trailing 9s, and when every digit is 9 a leading 1 is
        // added, so "999" becomes "1000".
        if (roundUp) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == '9') {
                digits[i] = '0';
                --i;
            }
            if (i < 0)
                digits.prepend('1');
            else
                digits[i] = char(digits.at(i) + 1);
        }
    }
    // The last `decimals` digits form the fraction. The earlier padding and cutting leave at least
    // one digit before the point, and leading zeros are dropped down to that one digit, so "007"
    // prints as "7" and "000" as "0".
    QByteArray integerPart = digits.left(digits.size() - decimals);
    int firstNonZero = 0;
    while (firstNonZero < integerPart.size() - 1 && integerPart.at(firstNonZero) == '0')
        ++firstNonZero;
    integerPart = integerPart.mid(firstNonZero);
    const QByteArray fractionPart = digits.right(decimals);
    // The sign is kept only when some digit is nonzero after rounding, so -0.004 at two places
    // prints "0.00".
    bool zero = true;
    for (char c : qAsConst(digits)) {
        if (c != '0') {
            zero = false;
            break;
        }
    }
    QString text;
    if (negative && !zero)
        text += QLatin1Char('-');
    text += QLatin1String(integerPart);
    if (decimals > 0)
        text += QLatin1Char('.') + QLatin1String(fractionPart);
    return text;
}

QString ExactDecimalSum::toFixed(int decimals) const
{
    bool negative = false;
    QByteArray digits;
    int scale = 0;
    normalised(&negative, &digits, &scale);
    return roundDigits(negative, digits, scale, decimals);
}

QString ExactDecimalSum::dividedToFixed(qint64 divisor, int decimals) const
{
    // A divisor of zero or less gives zero with the requested places, such as "0.00" for two.
    if (divisor <= 0)
        return roundDigits(false, QByteArray("0"), 0, decimals);
    bool negative = false;
    QByteArray digits;
    int scale = 0;
    normalised(&negative, &digits, &scale);
    // One digit more than shown decides the rounding.
    const int target = qMax(scale, qMax(0, decimals) + 1);
    digits.append(QByteArray(target - scale, '0'));
    QByteArray quotient;
    quotient.reserve(digits.size());
    qint64 remainder = 0;
    for (char c : qAsConst(digits)) {
        remainder = remainder * 10 + (c - '0');
        quotient.append(char('0' + remainder / divisor));
        remainder %= divisor;
    }
    return roundDigits(negative, quotient, target, decimals);
}

// Empty text counts as empty, not invalid. Text the sum refuses counts as invalid, and only the
// first such record is kept, made 1-based, so record 0 is reported as 1.
ColumnCounter::ValueKind ColumnCounter::add(const QString &value, int record)
{
    if (value.isEmpty()) {
        ++emptyCount;
        return Empty;
    }
    if (sum.add(value)) {
        ++numberCount;
        return Number;
    }
    ++invalidCount;
    if (invalidCount == 1)
        firstInvalid = record + 1;
    return Invalid;
}

// The sum and the average are both rounded from the exact sum and then get thousand separators.
// The average divides by all selected cells, so cells holding 1, 2, an empty value and 3 give 6/4
// = 1.5. The invalid part names the line of the first invalid value and adds the count when there
// are several.
QString ColumnCounter::summary(qint64 total, int decimals) const
{
    const QString sumText = Utils::CovertDoubleQStringWithThousandSplit(sum.toFixed(decimals));
    const QString averageText = Utils::CovertDoubleQStringWithThousandSplit(sum.dividedToFixed(total, decimals));
    QString text = QStringLiteral("[所有:") + QString::number(total) + QStringLiteral("  计数:") +
                   QString::number(numberCount) + QStringLiteral("  平均值:") + averageText +
                   QStringLiteral("  求和:") + sumText + QStringLiteral("]  [空值:") + QString::number(emptyCount);
    if (invalidCount == 0)
        text += QStringLiteral("  非法数值:0]");
    else if (invalidCount == 1)
        text += QStringLiteral("  非法数值1个,在第") + QString::number(firstInvalid) + QStringLiteral("行]");
    else
        text += QStringLiteral("  非法数值") + QString::number(invalidCount) + QStringLiteral("个,第1个在第") +
                QString::number(firstInvalid) + QStringLiteral("行]");
    return text;
}

QString dbfTypeName(int typeCode)
{
    // Codes 0 to 8 map to fixed names, and any other code gives the undefined-type name.
    switch (typeCode) {
    case 0:
        return QStringLiteral("Character-字符型");
    case 1:
        return QStringLiteral("Date-日期型");
    case 2:
        return QStringLiteral("FloatingPoint浮点型");
    case 3:
        return QStringLiteral("Logical逻辑型");
    case 4:
        return QStringLiteral("Memo备注型");
    case 5:
        return QStringLiteral("Number数字型");
    case 6:
        return QStringLiteral("Integer整数型");
    case 7:
        return QStringLiteral("DateTime日期时间型");
    case 8:
        return QStringLiteral("Currency-货币型");
    default:
        return QStringLiteral("Undefined-未定义类型");
    }
}

QString ofdNumberWarning(const QString &stored, const QString &shown, const QString &formatted)
{
    const QLatin1Char space(' ');
    const QLatin1Char zero('0');
    if (stored.size() > 1 && stored.startsWith(space) && stored.endsWith(zero) && shown == QLatin1String("0"))
        return QStringLiteral("警告:发现字段左填充空格,数值型字段值为0时不建议右对齐左填充空格,建议全填充0!!!");
    if (stored.size() > 1 && stored.startsWith(zero) && stored.endsWith(space) && shown == QLatin1String("0"))
        return QStringLiteral("警告:发现字段右填充空格,数值型字段值为0时不建议左对齐右填充空格,建议全填充0!!!");
    if (stored.contains(space))
        return QStringLiteral("警告:发现字段含有空格,数值型字段非空时不建议填充或者含有空格,极易造成解析兼容问题!!!");
    bool ok = false;
    formatted.toDouble(&ok);
    if (!ok)
        return QStringLiteral("警告:这个字段的值好像不能解析为一个数值!!!");
    return QString();
}

QString csvShiftNote(int shift)
{
    // Entry 0 is never read: shifts 1 to 4 pick 10 to 10000, so shift 2 names 100, and any other
    // shift gives empty text.
    static const int kScale[] = {1, 10, 100, 1000, 10000};
    if (shift < 1 || shift > 4)
        return QString();
    return QStringLiteral("|缩小%1倍展示").arg(kScale[shift]);
}
} // namespace SelectionStats
