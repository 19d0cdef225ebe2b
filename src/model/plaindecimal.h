#ifndef PLAINDECIMAL_H
#define PLAINDECIMAL_H

#include <QChar>
#include <QString>

// A plain decimal: an optional sign, digits, and optionally a point and more
// digits; nothing else (no blanks, no exponent, no group separators). An "N"
// field stores its value so, the table shows a number so, and a workbook's
// number cell is written so; every reader of such a text reads it here.
struct PlainDecimal
{
    // Which signs may stand in front: "-" alone (a value written into a field,
    // a workbook's number), or "+" as well (a number a file stores).
    enum class Signs { Minus, PlusOrMinus };

    bool negative = false;
    bool sign = false;  // a sign stands in front
    bool point = false; // a point stands after the integer digits
    // The integer digits [intStart, intEnd) and the decimals [fracStart,
    // fracEnd) of the text (without a point, fracStart == fracEnd == intEnd).
    int intStart = 0;
    int intEnd = 0;
    int fracStart = 0;
    int fracEnd = 0;

    int intDigits() const { return intEnd - intStart; }
    int fracDigits() const { return fracEnd - fracStart; }

    // Reads the n characters (or bytes) at t as [sign] digits [. digits], where
    // either run of digits may be empty (a piece of a number, such as "-", "."
    // or "5."); false where anything else stands in them.
    template <typename Char>
    static bool readShape(const Char *t, int n, PlainDecimal *parts, Signs signs = Signs::Minus)
    {
        PlainDecimal d;
        int i = 0;
        if (i < n && (code(t[i]) == '-' || (signs == Signs::PlusOrMinus && code(t[i]) == '+'))) {
            d.sign = true;
            d.negative = code(t[i]) == '-';
            ++i;
        }
        d.intStart = i;
        while (i < n && isDigit(t[i]))
            ++i;
        d.intEnd = d.fracStart = d.fracEnd = i;
        if (i < n && code(t[i]) == '.') {
            d.point = true;
            d.fracStart = ++i;
            while (i < n && isDigit(t[i]))
                ++i;
            d.fracEnd = i;
        }
        if (i != n)
            return false;
        if (parts)
            *parts = d;
        return true;
    }

    // A plain decimal: the shape above with at least one digit.
    template <typename Char>
    static bool read(const Char *t, int n, PlainDecimal *parts = nullptr, Signs signs = Signs::Minus)
    {
        PlainDecimal d;
        if (!readShape(t, n, &d, signs) || d.intDigits() + d.fracDigits() == 0)
            return false;
        if (parts)
            *parts = d;
        return true;
    }
    static bool read(const QString &text, PlainDecimal *parts = nullptr, Signs signs = Signs::Minus)
    {
        return read(text.constData(), text.size(), parts, signs);
    }

private:
    static ushort code(QChar c) { return c.unicode(); }
    static ushort code(char c) { return uchar(c); }
    template <typename Char>
    static bool isDigit(Char c)
    {
        return code(c) >= '0' && code(c) <= '9';
    }
};

#endif // PLAINDECIMAL_H
