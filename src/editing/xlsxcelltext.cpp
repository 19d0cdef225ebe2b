#include "editing/xlsxcelltext.h"

#include <algorithm>
#include <cmath>

#include "editing/xlsxexport.h"
#include "model/plaindecimal.h"

namespace XlsxImport
{
using Cell = XlsxReader::Cell;

QString plainNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // d.dddddddddddddde±x: the 15 significant digits Excel keeps and shows.
    const QString scientific = QString::number(value, 'e', 14);
    const int e = scientific.indexOf(QLatin1Char('e'));
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    QString digits = scientific.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int pointAt = scientific.midRef(e + 1).toInt() + 1; // digits before the point
    QString text;
    if (pointAt <= 0)
        text = QStringLiteral("0.") + QString(-pointAt, QLatin1Char('0')) + digits;
    else if (pointAt >= digits.size())
        text = digits + QString(pointAt - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(pointAt) + QLatin1Char('.') + digits.mid(pointAt);
    return negative ? QLatin1Char('-') + text : text;
}

namespace
{
// plainNumberText of the number a cell's text was written as, when that text is a
// plain decimal of at most 15 significant digits (as nearly every number cell's
// is): such a decimal comes back unchanged from the double it reads as, so its
// digits are taken as they stand, without the round trip through the double.
// False for anything else.
bool plainDecimalText(const QString &written, QString *text)
{
    PlainDecimal parts;
    if (!PlainDecimal::read(written, &parts))
        return false;
    const QChar *t = written.constData();
    const bool negative = parts.negative;
    const int intStart = parts.intStart;
    const int intEnd = parts.intEnd;
    const int fracStart = parts.fracStart;
    const int fracEnd = parts.fracEnd;
    // The digits without the point: from the first that is not a zero to the last
    // that is not one. pointAt: how many of them stand before the point.
    QString digits;
    digits.reserve(intEnd - intStart + fracEnd - fracStart);
    int pointAt = 0;
    for (int k = intStart; k < intEnd; ++k) {
        if (!digits.isEmpty() || t[k] != QLatin1Char('0'))
            digits += t[k];
    }
    pointAt = digits.size();
    for (int k = fracStart; k < fracEnd; ++k) {
        if (digits.isEmpty() && t[k] == QLatin1Char('0'))
            --pointAt;
        else
            digits += t[k];
    }
    while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.isEmpty()) {
        *text = QStringLiteral("0");
        return true;
    }
    // Beyond 15 digits, or near the ends of the double's range, the double decides.
    if (digits.size() > 15 || pointAt > 300 || pointAt < -300)
        return false;
    QString out;
    if (negative)
        out += QLatin1Char('-');
    if (pointAt <= 0)
        out += QStringLiteral("0.") + QString(-pointAt, QLatin1Char('0')) + digits;
    else if (pointAt >= digits.size())
        out += digits + QString(pointAt - digits.size(), QLatin1Char('0'));
    else
        out += digits.leftRef(pointAt) + QLatin1Char('.') + digits.midRef(pointAt);
    *text = out;
    return true;
}

// The text of a number cell in an "N" field of `decimals`, straight from the
// digits written where they are a plain decimal of at most 15 significant digits:
// what roundedDecimalText makes of plainDecimalText's, in one pass. False for
// anything else.
bool roundedNumberCellText(const QString &written, int decimals, QString *text)
{
    PlainDecimal parts;
    if (!PlainDecimal::read(written, &parts))
        return false;
    const QChar *t = written.constData();
    const bool negative = parts.negative;
    const int intStart = parts.intStart;
    const int intEnd = parts.intEnd;
    const int fracStart = parts.fracStart;
    const int fracEnd = parts.fracEnd;
    if (decimals < 0 || decimals > 64)
        return false;
    // Significant digits: from the first that is not a zero to the last that is not.
    int first = -1;
    int last = -1;
    for (int k = intStart; k < fracEnd; ++k) {
        if (k == intEnd && k < fracStart)
            continue; // the point
        if (t[k].unicode() != '0') {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first >= 0) {
        const int significant = last - first + 1 - (first < intEnd && last >= fracStart ? 1 : 0);
        if (significant > 15 || intEnd - first > 300)
            return false;
    }
    // The integer digits without their leading zeros, the decimals kept, and the
    // first decimal dropped, which rounds half away from zero.
    int intFrom = intStart;
    while (intFrom < intEnd - 1 && t[intFrom] == QLatin1Char('0'))
        ++intFrom;
    const int intDigits = intEnd > intStart ? intEnd - intFrom : 1;
    char buffer[400];
    char *digits = buffer + 1; // room for a carry
    int count = 0;
    if (intEnd > intStart) {
        for (int k = intFrom; k < intEnd; ++k)
            digits[count++] = char(t[k].unicode());
    } else {
        digits[count++] = '0';
    }
    const int fraction = fracEnd - fracStart;
    for (int k = 0; k < decimals; ++k)
        digits[count++] = k < fraction ? char(t[fracStart + k].unicode()) : '0';
    bool up = fraction > decimals && t[fracStart + decimals].unicode() >= '5';
    for (int k = count - 1; up && k >= 0; --k) {
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            up = false;
        }
    }
    int whole = intDigits;
    if (up) {
        --digits;
        digits[0] = '1';
        ++count;
        ++whole;
    }
    const bool zero = std::all_of(digits, digits + count, [](char c) { return c == '0'; });
    QString out;
    out.reserve(count + 2);
    if (negative && !zero)
        out += QLatin1Char('-');
    out += QLatin1String(digits, whole);
    if (decimals > 0)
        out += QLatin1Char('.') + QLatin1String(digits + whole, decimals);
    *text = out;
    return true;
}

QString numberCellText(const XlsxReader::Cell &cell)
{
    QString text;
    if (plainDecimalText(cell.text, &text))
        return text;
    return plainNumberText(cell.number);
}
} // namespace

QString roundedDecimalText(const QString &plainDecimal, int decimals)
{
    decimals = qMax(0, decimals);
    const bool negative = plainDecimal.startsWith(QLatin1Char('-'));
    const QString unsignedText = negative ? plainDecimal.mid(1) : plainDecimal;
    const int point = unsignedText.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? unsignedText : unsignedText.left(point);
    QString fraction = point < 0 ? QString() : unsignedText.mid(point + 1);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    bool up = fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = integer + fraction;
    for (int i = digits.size() - 1; up && i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            up = false;
        }
    }
    if (up)
        digits.prepend(QLatin1Char('1'));
    QString text = digits.left(digits.size() - decimals);
    if (decimals > 0)
        text += QLatin1Char('.') + digits.right(decimals);
    // A value that rounds to zero has no sign.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    return negative && !zero ? QLatin1Char('-') + text : text;
}

QString cellText(const XlsxReader::Cell &cell, const fieldType &field)
{
    using Type = XlsxReader::Cell::Type;
    if (field.type != QLatin1String("N"))
        return cell.type == Type::Number ? numberCellText(cell) : cell.text;
    if (cell.type == Type::Number) {
        QString text;
        if (roundedNumberCellText(cell.text, field.decimals, &text))
            return text;
        return roundedDecimalText(numberCellText(cell), field.decimals);
    }
    // A text that reads as a number is rounded the same way: digit by digit when
    // it is a plain decimal, else through the number it reads as.
    if (PlainDecimal::read(cell.text))
        return roundedDecimalText(cell.text, field.decimals);
    bool ok = false;
    const double number = cell.text.toDouble(&ok);
    if (ok && std::isfinite(number))
        return roundedDecimalText(plainNumberText(number), field.decimals);
    return cell.text;
}

namespace
{
// Whether an "N" value comes back from its cell as it stands: a plain decimal with
// exactly the field's decimals, no leading zero, at most 15 significant digits and
// no sign on a zero (most values a file shows).
bool givenBackAsIs(const QString &value, int decimals)
{
    const QChar *t = value.constData();
    const int n = value.size();
    PlainDecimal d;
    if (!PlainDecimal::read(value, &d))
        return false;
    const int intStart = d.intStart;
    const int intLength = d.intDigits();
    if (intLength == 0 || intLength > 300 || (intLength > 1 && t[intStart] == QLatin1Char('0')))
        return false;
    if (decimals > 0 ? !d.point || d.fracDigits() != decimals : d.point)
        return false;
    int first = -1;
    int last = -1;
    for (int k = intStart; k < n; ++k) {
        if (t[k].unicode() >= '1' && t[k].unicode() <= '9') {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first < 0)
        return intStart == 0; // a zero, and no sign
    const int point = decimals > 0 ? intStart + intLength : n;
    const int significant = last - first + 1 - (first < point && last > point ? 1 : 0);
    return significant <= 15;
}
} // namespace

QString exportedCellText(const QString &value, const fieldType &field)
{
    if (value.isEmpty())
        return QString();
    // A text cell of a field that is no number gives its text back.
    if (field.type != QLatin1String("N"))
        return value;
    if (givenBackAsIs(value, field.decimals))
        return value;
    XlsxReader::Cell cell;
    double number = 0;
    if (field.type == QLatin1String("N") && XlsxExport::numberOf(value, &number)) {
        // The number's own digits: they are what the workbook's text of it gives
        // (a plain decimal is read digit by digit, the same digits the number has).
        cell.type = XlsxReader::Cell::Type::Number;
        cell.number = number;
        cell.text = value;
    } else {
        cell.type = XlsxReader::Cell::Type::Text;
        cell.text = value;
    }
    return cellText(cell, field);
}

bool isNumberField(const fieldType &field)
{
    return field.type == QLatin1String("N");
}

bool cellMatches(const Cell *cell, const QString &value, const fieldType &field)
{
    if (value.isEmpty())
        return !cell || cell->type == Cell::Type::EmptyText;
    if (!cell || cell->type == Cell::Type::EmptyText)
        return false;
    const bool number = isNumberField(field);
    if (number && cell->type == Cell::Type::Number) {
        double exported = 0;
        if (XlsxExport::numberOf(value, &exported) && cell->number == exported)
            return true;
    } else if (!number && cell->type == Cell::Type::Text) {
        return cell->text == value;
    }
    return cellText(*cell, field) == exportedCellText(value, field);
}
} // namespace XlsxImport
