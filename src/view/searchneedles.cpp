#include "view/searchneedles.h"

#include <QTextCodec>

#include <cstring>

#include "model/plaindecimal.h"
#include "model/textslices.h"
#include "view/encodingbytes.h"

namespace
{
QTextCodec *latin1Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("ISO-8859-1");
    return codec;
}
} // namespace

namespace SearchNeedles
{
Needle make(const QByteArray &bytes, const QByteArray &eitherCase, const QByteArray &starts)
{
    Needle n;
    static_cast<ByteScan::Pattern &>(n) = ByteScan::pattern(bytes, eitherCase);
    n.starts = starts.isEmpty() ? QByteArray(bytes.size(), '\1') : starts;
    return n;
}

bool longestPiece(const QString &text, QTextCodec *codec, Cut cut, Needles *road)
{
    QByteArray bestBytes;
    QByteArray bestCase;
    QByteArray bestStarts;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || (cut == Cut::Csv && text.at(i) == QLatin1Char('"'))
                         || !EncodingBytes::standsForItsBytes(codec, text.at(i));
        if (!end)
            continue;
        if (i > start) {
            QByteArray bytes;
            QByteArray eitherCase;
            QByteArray starts;
            for (int j = start; j < i; ++j) {
                const ushort u = text.at(j).unicode();
                if (EncodingBytes::isAsciiLetter(u)) {
                    bytes.append(char(u | 0x20));
                    eitherCase.append('\1');
                    starts.append('\1');
                } else if (u < 0x80) {
                    bytes.append(char(u));
                    eitherCase.append('\0');
                    starts.append('\1');
                } else {
                    const QByteArray b = TextSlices::encode(codec, QString(text.at(j)));
                    bytes.append(b);
                    eitherCase.append(QByteArray(b.size(), '\0'));
                    starts.append('\1');
                    starts.append(QByteArray(b.size() - 1, '\0'));
                }
            }
            if (bytes.size() > bestBytes.size()) {
                bestBytes = bytes;
                bestCase = eitherCase;
                bestStarts = starts;
            }
        }
        start = i + 1;
    }
    if (bestBytes.isEmpty())
        return false;
    road->append(make(bestBytes, bestCase, bestStarts));
    return true;
}

void everyPiece(const QString &piece, QTextCodec *codec, Needles *road)
{
    int start = 0;
    for (int i = 0; i <= piece.size(); ++i) {
        if (i < piece.size() && EncodingBytes::standsForItsBytes(codec, piece.at(i)))
            continue;
        if (i > start)
            longestPiece(piece.mid(start, i - start), codec, Cut::Text, road);
        start = i + 1;
    }
}

bool numberRoad(const QString &text, QTextCodec *codec, bool padded, Needles *road)
{
    if (!padded) {
        // The point put in and the zeros dropped after the sign: every piece
        // between points and minus signs is in the bytes as it is shown.
        int start = 0;
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text.at(i) != QLatin1Char('.') && text.at(i) != QLatin1Char('-'))
                continue;
            if (i > start)
                everyPiece(text.mid(start, i - start), codec, road);
            start = i + 1;
        }
        return true;
    }
    // A number made from a plain decimal: [-]digits[.digits], its integer digits
    // without leading zeros ("0" when there are none), its decimals padded with
    // zeros. Any other text cannot be part of it (a part of one may lack digits).
    PlainDecimal shape;
    if (!PlainDecimal::readShape(text.constData(), text.size(), &shape))
        return false;
    const bool sign = shape.sign;
    const bool point = shape.point;
    const QString intDigits = text.mid(shape.intStart, shape.intDigits());
    const QString fracDigits = text.mid(shape.fracStart, shape.fracDigits());
    auto chopZeros = [](QString digits) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        return digits;
    };
    auto need = [&](const QString &digits) {
        if (!digits.isEmpty())
            road->append(make(digits.toLatin1(), QByteArray(digits.size(), '\0')));
    };
    if (point) {
        // Before the point: integer digits, or the "0" of a number below one.
        if (intDigits != QLatin1String("0"))
            need(intDigits);
        // After it: decimals, then the zeros of the padding.
        need(chopZeros(fracDigits));
    } else if (sign) {
        if (intDigits != QLatin1String("0"))
            need(intDigits);
    } else {
        need(chopZeros(intDigits));
    }
    return true;
}

bool dateRoad(const QString &text, Needles *road)
{
    // "YYYY-MM-DD" is made from the stored "YYYYMMDD": the text's digits without
    // its dashes are next to each other in the bytes.
    QByteArray digits;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '-')
            continue;
        if (u < '0' || u > '9')
            return false;
        digits.append(char(u));
    }
    if (!digits.isEmpty())
        road->append(make(digits, QByteArray(digits.size(), '\0')));
    return true;
}

bool latin1Road(const QString &text, Needles *road, bool *nowhere)
{
    // Text read as Latin-1 has no character above U+00FF: no such value holds a
    // text with one that no Latin-1 character folds like (the Kelvin sign is
    // found as "k", the micro sign as "μ").
    *nowhere = false;
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff && !EncodingBytes::foldsLikeLatin1(ch.unicode())) {
            *nowhere = true;
            return true;
        }
    }
    return longestPiece(text, latin1Codec(), Cut::Text, road);
}

bool contains(const Needle &outer, const Needle &inner)
{
    const int m = inner.bytes.size();
    for (int at = 0; at + m <= outer.bytes.size(); ++at) {
        if (outer.starts.at(at) && std::memcmp(outer.bytes.constData() + at, inner.bytes.constData(), size_t(m)) == 0
            && std::memcmp(outer.eitherCase.constData() + at, inner.eitherCase.constData(), size_t(m)) == 0)
            return true;
    }
    return false;
}
} // namespace SearchNeedles
