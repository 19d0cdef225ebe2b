// Record decoders and encoders: stored records of OFD, FIXED, CSV files and DBF
// tables turned into the texts the program shows, and edited values back into
// the bytes of a fixed-width field.
//
// These run for every rendered row and for every pass of a search, check or
// export over millions of records: codecs are resolved once (per program for
// GB18030, per layout for FIXED and CSV), slices are decoded straight from the
// record bytes, and numbers are handled as decimal text so no digit of a long
// amount is ever changed by a trip through double.

#include "model/utils.h"

#include <QDate>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <vector>
#include <type_traits>
#include <utility>

#include "model/asciibytes.h"
#include "model/dbfrowmap.h"
#include "model/dbftable.h"
#include "model/fixedrecordtext.h"
#include "model/plaindecimal.h"
#include "model/selectedfieldsdecoder.h"
#include "model/storedrecord.h"
#include "model/textslices.h"

namespace {

QTextCodec *gb18030Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GB18030");
    return codec;
}

bool asciiCompatible(const QTextCodec *codec)
{
    return TextSlices::readsAsciiAsAscii(codec);
}

// Decodes `n` bytes; `ascii` says the whole record is known to be plain ASCII.
inline QString decodeBytes(QTextCodec *codec, bool ascii, const char *p, int n)
{
    if (n <= 0)
        return QString();
    if (ascii)
        return QString::fromLatin1(p, n);
    return TextSlices::decode(codec, p, n);
}

// Appends a value made for the list without copying it: a copy of a QString
// counts its references up and the temporary's end counts them down again, two
// atomic operations per value of every decoded row. The empty text that is
// appended instead is static and counts nothing.
inline void appendTaken(QStringList &list, QString &&value)
{
    list.append(QString());
    list.last().swap(value);
}

inline QByteArray recordBytes(const QList<QByteArray> *records, int row, int compressLevel)
{
    return StoredRecord::plain(records->at(row), compressLevel);
}

// The characters of a slice, as decoded text or as ASCII bytes (which read as
// Latin-1): the number format below works on either without decoding first.
inline ushort unit(QChar c) { return c.unicode(); }
inline ushort unit(char c) { return uchar(c); }
inline bool isSpaceUnit(QChar c) { return c.isSpace(); }
// QChar::isSpace for the ASCII range.
inline bool isSpaceUnit(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The shown number from its pieces: the sign, the integer digits, the point and
// the decimals. Made at its final size; ASCII pieces are put together as bytes
// and widened at once.
QString assembleNumber(const QChar *sign, int signLength, const QChar *digits, int digitCount, bool point,
                       const QChar *decimals, int decimalCount, int total)
{
    QString out(total, Qt::Uninitialized);
    QChar *o = out.data();
    std::copy(sign, sign + signLength, o);
    o += signLength;
    std::copy(digits, digits + digitCount, o);
    o += digitCount;
    if (point) {
        *o++ = QLatin1Char('.');
        std::copy(decimals, decimals + decimalCount, o);
    }
    return out;
}

QString assembleNumber(const char *sign, int signLength, const char *digits, int digitCount, bool point,
                       const char *decimals, int decimalCount, int total)
{
    char stack[128];
    std::vector<char> heap;
    char *buffer = stack;
    if (total > int(sizeof stack)) {
        heap.resize(size_t(total));
        buffer = heap.data();
    }
    char *o = buffer;
    std::memcpy(o, sign, size_t(signLength));
    o += signLength;
    std::memcpy(o, digits, size_t(digitCount));
    o += digitCount;
    if (point) {
        *o++ = '.';
        std::memcpy(o, decimals, size_t(decimalCount));
    }
    return QString::fromLatin1(buffer, total);
}

// Shown value of an "N" field: leading zeros dropped (one digit of the integer
// part always stays) and the implied decimal point put in. The text is made in
// one piece, at its final size.
template <typename Char>
QString formatNumberUnits(const Char *t, int size, int length, int decLength)
{
    int first = 0;
    int last = size - 1;
    while (first <= last && isSpaceUnit(t[first]))
        ++first;
    if (first > last)
        return QString();
    while (isSpaceUnit(t[last]))
        --last;
    if (first == last && unit(t[first]) == '0')
        return QStringLiteral("0");
    const int width = qMax(0, length - decLength);
    const int sign = size > 0 && unit(t[0]) == '-' ? 1 : 0;
    const int limit = width - sign - 1;
    int zeros = 0;
    while (zeros < limit && sign + zeros < size && unit(t[sign + zeros]) == '0')
        ++zeros;
    const int intEnd = qMin(width, size);
    const int intLength = sign + zeros < intEnd ? intEnd - sign - zeros : 0;
    const int from = qMax(0, size - decLength);
    const int total = sign + intLength + (decLength > 0 ? 1 + size - from : 0);
    return assembleNumber(t, sign, t + sign + zeros, intLength, decLength > 0, t + from, size - from, total);
}

QString formatNumberText(const QString &t, int length, int decLength)
{
    return formatNumberUnits(t.constData(), t.size(), length, decLength);
}

// How a fixed-width field type is shown.
enum class Shown { Trimmed, Number, AsStored };

// "C", "A" and "TEXT" are trimmed, "N" is a number, any other type (letter case
// counts) is shown as stored. Asked for every field of every row decoded: the
// letters are compared here rather than through text comparisons.
Shown shownOf(const QString &type)
{
    const QChar *d = type.constData();
    switch (type.size()) {
    case 1: {
        const ushort c = d[0].unicode();
        if (c == 'C' || c == 'A')
            return Shown::Trimmed;
        return c == 'N' ? Shown::Number : Shown::AsStored;
    }
    case 4:
        return d[0] == QLatin1Char('T') && d[1] == QLatin1Char('E') && d[2] == QLatin1Char('X') && d[3] == QLatin1Char('T')
                   ? Shown::Trimmed
                   : Shown::AsStored;
    default:
        return Shown::AsStored;
    }
}

// Applies the shown format of a fixed-width field kind to a decoded slice.
QString formatDecoded(Shown shown, QString slice, int length, int decLength)
{
    switch (shown) {
    case Shown::Trimmed:
        TextSlices::chopTrailingSpace(slice, false);
        return slice;
    case Shown::Number:
        return formatNumberText(slice, length, decLength);
    case Shown::AsStored:
        break;
    }
    return slice;
}

QString formatByType(const QString &slice, const QString &type, int length, int decLength)
{
    return formatDecoded(shownOf(type), slice, length, decLength);
}

// The shown value of the `n` bytes of a field, as formatDecoded gives it for the
// decoded slice; an ASCII slice is formatted straight from its bytes (one text
// made instead of two).
QString formatBytes(QTextCodec *codec, bool ascii, const char *p, int n, Shown shown, int length, int decLength)
{
    if (n > 0 && !ascii && shown == Shown::Trimmed) {
        int cutBytes = 0;
        QString text = TextSlices::decode(codec, p, n, &cutBytes);
        TextSlices::chopTrailingSpace(text, cutBytes > 0);
        return text;
    }
    if (n <= 0 || !ascii)
        return formatDecoded(shown, decodeBytes(codec, false, p, n), length, decLength);
    switch (shown) {
    case Shown::Trimmed: {
        int size = n;
        // Padding blanks eight at a time, then the rest of the white space.
        quint64 word;
        while (size >= 8 && (std::memcpy(&word, p + size - 8, 8), word == Q_UINT64_C(0x2020202020202020)))
            size -= 8;
        while (size > 0 && isSpaceUnit(p[size - 1]))
            --size;
        // Blanks only: the empty text, as trimming the decoded slice leaves it.
        return size > 0 ? QString::fromLatin1(p, size) : QString(QLatin1String(""));
    }
    case Shown::Number:
        return formatNumberUnits(p, n, length, decLength);
    case Shown::AsStored:
        break;
    }
    return QString::fromLatin1(p, n);
}

// The sign and the digits of a plain decimal, as texts.
struct DecimalDigits {
    bool negative = false;
    QString intDigits;
    QString fracDigits;
};

bool parsePlainDecimal(const QString &text, DecimalDigits *out, bool allowPlus)
{
    PlainDecimal d;
    if (!PlainDecimal::read(text, &d, allowPlus ? PlainDecimal::Signs::PlusOrMinus : PlainDecimal::Signs::Minus))
        return false;
    out->negative = d.negative;
    out->intDigits = text.mid(d.intStart, d.intDigits());
    out->fracDigits = text.mid(d.fracStart, d.fracDigits());
    return true;
}

bool allZeros(const QString &digits)
{
    for (const QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// Builds "[-]int.frac" from a digit string with the point after `pointPos`
// digits; the integer part keeps one digit, the fraction gets `decimals` digits
// (padded with zeros; never cut here).
QString joinDecimal(bool negative, QString digits, int pointPos, int decimals)
{
    if (pointPos <= 0) {
        digits.prepend(QString(1 - pointPos, QLatin1Char('0')));
        pointPos = 1;
    }
    int lead = 0;
    while (lead < pointPos - 1 && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    QString intPart = digits.mid(lead, pointPos - lead);
    QString frac = digits.mid(pointPos);
    if (frac.size() < decimals)
        frac.append(QString(decimals - frac.size(), QLatin1Char('0')));
    QString out;
    if (negative && !(allZeros(intPart) && allZeros(frac)))
        out.append(QLatin1Char('-'));
    out.append(intPart);
    if (!frac.isEmpty()) {
        out.append(QLatin1Char('.'));
        out.append(frac);
    }
    return out;
}

// Decimal text rounded (half away from zero) to `decimals` places, exactly.
QString fixedDecimal(const QString &text, int decimals)
{
    decimals = qMax(0, decimals);
    DecimalDigits num;
    if (!parsePlainDecimal(text, &num, true)) {
        bool ok = false;
        const double x = text.toDouble(&ok);
        // Text that is no number at all (an overflow "****") is shown as stored.
        return ok ? QString::number(x, 'f', decimals) : text;
    }
    QString digits = num.intDigits + num.fracDigits;
    int pointPos = num.intDigits.size();
    if (num.fracDigits.size() > decimals) {
        const bool roundUp = num.fracDigits.at(decimals) >= QLatin1Char('5');
        digits.truncate(pointPos + decimals);
        if (roundUp) {
            int i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++pointPos;
            }
        }
    }
    return joinDecimal(num.negative, digits, pointPos, decimals);
}

// A CSV number column's stored value divided by 10^shift, written with
// shift + (characters after the first "." of the value) decimals.
QString shiftCsvNumber(const QString &value, int shift)
{
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok)
        return value;
    const int dot = value.indexOf(QLatin1Char('.'));
    const int decimals = shift + (dot >= 0 ? value.size() - dot - 1 : 0);
    DecimalDigits num;
    if (!parsePlainDecimal(value.trimmed(), &num, true)) {
        // Exponent forms and the like: what the double gives.
        double divisor = 1;
        for (int i = 0; i < shift; ++i)
            divisor *= 10;
        return QString::number(x / divisor, 'f', decimals);
    }
    return joinDecimal(num.negative, num.intDigits + num.fracDigits, num.intDigits.size() - shift, decimals);
}

// Splits at a one-character separator that is followed, up to the end of the
// line, by an even number of double quotes (so separators inside a quoted part
// do not split). One pass: the quote count after each position comes from the
// total.
QStringList splitOutsideQuotes(const QString &line, QChar separator)
{
    const QChar quote = QLatin1Char('"');
    const QChar *d = line.constData();
    const int n = line.size();
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += d[i] == quote;
    QStringList parts;
    int seen = 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const bool isQuote = d[i] == quote;
        if (d[i] == separator && ((total - seen - (isQuote ? 1 : 0)) % 2) == 0) {
            parts.append(QString(d + start, i - start));
            start = i + 1;
        }
        seen += isQuote;
    }
    parts.append(QString(d + start, n - start));
    return parts;
}

// Whether the ASCII character c, as a byte of the codec's encoding, always stands
// for itself and is never a byte of a longer character.
bool standsAlone(const QTextCodec *codec, char c)
{
    if (uchar(c) >= 0x80 || !asciiCompatible(codec))
        return false;
    switch (TextSlices::mibOf(codec)) {
    case 113:  // GBK
    case 114:  // GB18030
    case 2025: // GB2312
    case 2026: // Big5
        // Second bytes of double-byte characters start at 0x40; GB18030's four-byte
        // characters hold digits.
        return uchar(c) < 0x40 && !(c >= '0' && c <= '9');
    default:
        return true;
    }
}

// Bytes [*begin, *end) of value `column` of a record, split as splitCsvRecord
// splits the decoded text (the separator is ASCII and stands alone in the codec, so
// bytes and characters split alike). False when the record has fewer values.
bool csvValueBounds(const char *p, int n, const QByteArray &separator, bool quoteAware, int column, int *begin,
                    int *end)
{
    int start = 0;
    int value = 0;
    if (quoteAware) {
        const char sep = separator.at(0);
        int total = 0;
        for (int i = 0; i < n; ++i)
            total += p[i] == '"';
        int seen = 0;
        for (int i = 0; i < n; ++i) {
            const bool isQuote = p[i] == '"';
            if (p[i] == sep && ((total - seen - (isQuote ? 1 : 0)) % 2) == 0) {
                if (value == column) {
                    *begin = start;
                    *end = i;
                    return true;
                }
                ++value;
                start = i + 1;
            }
            seen += isQuote;
        }
    } else {
        const int m = separator.size();
        int at = start;
        while (at + m <= n) {
            const char *hit = static_cast<const char *>(std::memchr(p + at, separator.at(0), size_t(n - m + 1 - at)));
            if (!hit)
                break;
            const int i = int(hit - p);
            if (std::memcmp(hit, separator.constData(), size_t(m)) != 0) {
                at = i + 1;
                continue;
            }
            if (value == column) {
                *begin = start;
                *end = i;
                return true;
            }
            ++value;
            start = i + m;
            at = start;
        }
    }
    if (value != column)
        return false;
    *begin = start;
    *end = n;
    return true;
}

// The decimal shift of column `index`: that of a numeric column shifted by 1 to 4
// places, 0 for every other column (and for one the layout does not list).
int csvDecimalShift(const QList<CsvFieldDefinition> &fields, int index)
{
    if (index < 0 || index >= fields.size())
        return 0;
    const CsvFieldDefinition &f = fields.at(index);
    const int shift = f.getDecimalPointShift();
    return f.getIsNumber() == 1 && shift >= 1 && shift <= 4 ? shift : 0;
}

// The last steps of the full CSV decoder for one value, whose column has the
// decimal shift `shift` (csvDecimalShift).
QString finishCsvValue(QString v, bool unquote, bool trim, int shift)
{
    if (unquote)
        v = Utils::clearQuotes(v);
    if (trim)
        v = std::move(v).trimmed(); // in place when the text is not shared
    if (shift > 0 && !v.isEmpty())
        v = shiftCsvNumber(v, shift);
    return v;
}

// The columns of one line of a CSV file (bytes without the line end), as stored.
QStringList splitCsvLine(const QByteArray &bytes, const CsvFileDefinition *layout)
{
    QTextCodec *codec = layout->getCodec();
    if (!codec)
        return QStringList();
    const QString line = TextSlices::decode(codec, bytes);
    const QString split = layout->getSplit();
    if (split.isEmpty())
        return QStringList(line);
    if (layout->getClearQuotes() && split.size() == 1)
        return splitOutsideQuotes(line, split.at(0));
    return line.split(split, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList splitCsvRecord(QList<QByteArray> *records, CsvFileDefinition *layout, int compressLevel, int row)
{
    if (!records || !layout || row < 0 || row >= records->size())
        return QStringList();
    return splitCsvLine(recordBytes(records, row, compressLevel), layout);
}

// What differs between the OFD and the FIXED layouts.
int fieldLimit(const OFDFileDefinition *layout) { return layout->getFieldCount(); }
int fieldLimit(const FIXEDFileDefinition *layout) { return layout->getFieldCountMax(); }
QTextCodec *codecOf(const OFDFileDefinition *) { return gb18030Codec(); }
QTextCodec *codecOf(const FIXEDFileDefinition *layout) { return layout->getCodec(); }
bool countsCharacters(const OFDFileDefinition *) { return false; }
bool countsCharacters(const FIXEDFileDefinition *layout) { return layout->getFieldlengthtype() == 1; }

// One field of a fixed-width record; `formatted` applies the type's shown format.
template <typename FileDef>
QString fixedWidthField(QList<QByteArray> *records, FileDef *layout, int compressLevel, int row, int field,
                        bool formatted)
{
    constexpr bool ofd = std::is_same<FileDef, OFDFileDefinition>::value;
    if (!records || !layout || row < 0 || row >= records->size() || field < 0)
        return QString();
    const auto fields = layout->getFieldList();
    if (field >= fieldLimit(layout) || field >= fields.size())
        return QString();
    QTextCodec *codec = codecOf(layout);
    if (!codec)
        return QString();
    const auto &def = fields.at(field);
    const int begin = def.getRowBeginIndex();
    const int length = def.getLength();
    if (begin < 0 || length < 0)
        return QString();
    const QByteArray rec = recordBytes(records, row, compressLevel);

    const Shown shown = formatted ? shownOf(def.getFieldType()) : Shown::AsStored;
    if (countsCharacters(layout)) {
        const QString text = FixedRecordText::characters(codec, rec);
        if (text.size() < begin + length)
            return QString();
        return formatDecoded(shown, text.mid(begin, length), length, def.getDecLength());
    }
    int n = length;
    if (!ofd) {
        if (rec.size() < begin + length)
            return QString();
    } else {
        // OFD: the part of the field that the record holds.
        n = qMin(length, rec.size() - begin);
        if (n <= 0)
            return QString();
    }
    const char *p = rec.constData() + begin;
    return formatBytes(codec, asciiCompatible(codec) && isAsciiBytes(p, n), p, n, shown, length, def.getDecLength());
}

template <typename FileDef>
QStringList fixedWidthRow(QList<QByteArray> *records, FileDef *layout, int compressLevel, int row)
{
    if (!records || !layout || row < 0 || row >= records->size())
        return QStringList();
    QTextCodec *codec = codecOf(layout);
    if (!codec)
        return QStringList();
    const auto fields = layout->getFieldList();
    const int count = qMin(fieldLimit(layout), fields.size());
    const QByteArray rec = recordBytes(records, row, compressLevel);
    QStringList values;
    values.reserve(count);

    if (countsCharacters(layout)) {
        const QString text = FixedRecordText::characters(codec, rec);
        for (int i = 0; i < count; ++i) {
            const auto &def = fields.at(i);
            if (def.getRowBeginIndex() < 0 || text.size() < def.getRowBeginIndex() + def.getLength())
                break;
            appendTaken(values, formatByType(text.mid(def.getRowBeginIndex(), def.getLength()), def.getFieldType(),
                                       def.getLength(), def.getDecLength()));
        }
        return values;
    }
    // One test for the whole record; a record with other text is tested per field,
    // so only the fields that hold it go through the codec.
    const bool latin1Safe = asciiCompatible(codec);
    const bool asciiRecord = latin1Safe && isAsciiBytes(rec.constData(), rec.size());
    for (int i = 0; i < count; ++i) {
        const auto &def = fields.at(i);
        const int begin = def.getRowBeginIndex();
        const int length = def.getLength();
        if (begin < 0 || length < 0 || rec.size() < begin + length)
            break;
        const char *p = rec.constData() + begin;
        const bool ascii = asciiRecord || (latin1Safe && isAsciiBytes(p, length));
        appendTaken(values, formatBytes(codec, ascii, p, length, shownOf(def.getFieldType()), length, def.getDecLength()));
    }
    return values;
}

// The text of a DBF value; a date as "YYYY-MM-DD" (what QVariant gives, the ISO
// form) made from its digits: QDate::toString costs more than the rest of a
// record's values together.
QString dbfValueText(const QVariant &value)
{
    if (value.userType() == QMetaType::QDate) {
        const QDate date = value.toDate();
        const int year = date.year();
        if (date.isValid() && year >= 0 && year <= 9999) {
            const int month = date.month();
            const int day = date.day();
            const char text[10] = {char('0' + year / 1000),      char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                                   char('0' + year % 10),        '-',
                                   char('0' + month / 10),       char('0' + month % 10),      '-',
                                   char('0' + day / 10),         char('0' + day % 10)};
            return QString::fromLatin1(text, 10);
        }
    }
    return value.toString();
}

// Text of a DBF value by the layout's type code; null values give empty text.
QString formatDbfValue(const QVariant &value, int typeCode, int decLength, int trimMode)
{
    if (!value.isValid())
        return QString();
    switch (typeCode) {
    case DbfField::Character: {
        const QString text = dbfValueText(value);
        switch (trimMode) {
        case 0: return text.trimmed();
        case 1: return Utils::qStringTrimLeft(text);
        case 2: return Utils::qStringTrimRight(text);
        default: return text;
        }
    }
    case DbfField::FloatingPoint:
    case DbfField::Number:
    case DbfField::Currency:
        return fixedDecimal(value.toString().trimmed(), decLength);
    case DbfField::Logical:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return dbfValueText(value).trimmed();
    }
}

// Positions the table on the record of a view row; false when the row has no record.
bool seekDbfRow(DbfTable *table, int row, const DbfRowMap *rowMap)
{
    if (!table || !table->isOpen())
        return false;
    int recordIndex = row;
    if (rowMap) {
        if (!rowMap->contains(row))
            return false;
        recordIndex = rowMap->value(row);
    }
    return table->seek(recordIndex);
}

} // namespace

QString Utils::qStringTrimRight(const QString &text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return n == text.size() ? text : text.left(n);
}

QString Utils::qStringTrimLeft(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i == 0 ? text : text.mid(i);
}

QString Utils::getFormatValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records, OFDFileDefinition *layout,
                                                              int compressLevel, int row, int field)
{
    return fixedWidthField(records, layout, compressLevel, row, field, true);
}

QString Utils::getOriginalValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records,
                                                                OFDFileDefinition *layout, int compressLevel,
                                                                int row, int field)
{
    return fixedWidthField(records, layout, compressLevel, row, field, false);
}

QStringList Utils::getFormatRowValuesFromofdFileContentQByteArrayList(QList<QByteArray> *records,
                                                                     OFDFileDefinition *layout, int compressLevel,
                                                                     int row)
{
    return fixedWidthRow(records, layout, compressLevel, row);
}

QString Utils::getFormatValuesFromfixedFileContentQStringList(QList<QByteArray> *records, FIXEDFileDefinition *layout,
                                                             int compressLevel, int row, int field)
{
    return fixedWidthField(records, layout, compressLevel, row, field, true);
}

QString Utils::getOriginalValuesFromfixedFileContentQStringList(QList<QByteArray> *records,
                                                               FIXEDFileDefinition *layout, int compressLevel,
                                                               int row, int field)
{
    return fixedWidthField(records, layout, compressLevel, row, field, false);
}

QStringList Utils::getFormatRowValuesFromfixedFileContentQStringList(QList<QByteArray> *records,
                                                                    FIXEDFileDefinition *layout, int compressLevel,
                                                                    int row)
{
    return fixedWidthRow(records, layout, compressLevel, row);
}

bool Utils::updateOFDOrFixedFieldValue(const QString &type, int length, int decLength, int lengthType,
                                       QTextCodec *codec, const QString &value, QByteArray &out)
{
    if (lengthType == 1)
        return false;
    out.clear();
    if (!codec || length < 0)
        return false;

    if (type == QLatin1String("N")) {
        if (value.isEmpty()) {
            out = QByteArray(length, ' ');
            return true;
        }
        // Only a plain decimal number can be laid out as digits; anything else
        // (text, exponents, blanks, a leading "+") would corrupt the field.
        DecimalDigits num;
        if (!parsePlainDecimal(value, &num, false))
            return false;
        const int width = length - decLength;
        QString intPart = (num.negative ? QStringLiteral("-") : QString()) + num.intDigits;
        if (intPart.size() > width || num.fracDigits.size() > decLength)
            return false;
        intPart.insert(num.negative ? 1 : 0, QString(width - intPart.size(), QLatin1Char('0')));
        const QString frac = num.fracDigits + QString(decLength - num.fracDigits.size(), QLatin1Char('0'));
        out = TextSlices::encode(codec, intPart + frac);
        if (out.size() != length) {
            out.clear();
            return false;
        }
        return true;
    }

    // A character the codec cannot hold would be written as a substitute: refuse.
    QByteArray bytes;
    if (!encodeWithoutSubstitutes(codec, value, &bytes))
        return false;
    if (bytes.size() > length)
        return false;
    // A line break would split the record in two when the file is read again, and a
    // NUL is no text of a line.
    if (bytes.contains('\n') || bytes.contains('\r') || bytes.contains('\0'))
        return false;
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), ' '));
    out = bytes;
    return true;
}

bool Utils::encodeWithoutSubstitutes(QTextCodec *codec, const QString &text, QByteArray *bytes)
{
    if (!codec)
        return false;
    // What the codec cannot hold it writes as a substitute, which the way back
    // does not give as the text.
    *bytes = TextSlices::encode(codec, text);
    return TextSlices::decode(codec, *bytes) == text;
}

bool Utils::decodeWithoutLoss(QTextCodec *codec, const QByteArray &bytes, QString *text)
{
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0 || TextSlices::readsUndefinedBytes(codec, *text))
        return false;
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text->constData(), text->size(), &back) == bytes && back.invalidChars == 0;
}

bool Utils::updateOFDOrFixedFieldValueFromRow(const QString &type, int length, int decLength, int rowBeginIndex,
                                              int lengthType, QTextCodec *codec, const QString &value,
                                              QByteArray &row)
{
    if (lengthType == 1 || rowBeginIndex < 0 || length < 0 || rowBeginIndex + length > row.size())
        return false;
    QByteArray bytes;
    if (!updateOFDOrFixedFieldValue(type, length, decLength, lengthType, codec, value, bytes))
        return false;
    row.replace(rowBeginIndex, bytes.size(), bytes);
    return true;
}

QStringList Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(QList<QByteArray> *records,
                                                                       CsvFileDefinition *layout, int compressLevel,
                                                                       int row)
{
    return splitCsvRecord(records, layout, compressLevel, row);
}

QStringList Utils::getRowCsvValuesFromcsvFileContentQStringList(QList<QByteArray> *records, CsvFileDefinition *layout,
                                                               int compressLevel, int row)
{
    QStringList values = splitCsvRecord(records, layout, compressLevel, row);
    if (values.isEmpty())
        return values;
    const bool unquote = layout->getClearQuotes();
    const bool trim = layout->getTrim();
    const QList<CsvFieldDefinition> fields = layout->getFieldList();
    for (int i = 0; i < values.size(); ++i)
        values[i] = finishCsvValue(values.at(i), unquote, trim, csvDecimalShift(fields, i));
    return values;
}

QString Utils::getRowCsvValueFromcsvFileContentQStringList(QList<QByteArray> *records, CsvFileDefinition *layout,
                                                          int compressLevel, int row, int column)
{
    if (!records || !layout || row < 0 || row >= records->size() || column < 0)
        return QString();
    QTextCodec *codec = layout->getCodec();
    const QString split = layout->getSplit();
    bool bytewise = codec && !split.isEmpty();
    for (int i = 0; bytewise && i < split.size(); ++i)
        bytewise = split.at(i).unicode() < 0x80 && standsAlone(codec, char(split.at(i).unicode()));
    if (!bytewise)
        return getRowCsvValuesFromcsvFileContentQStringList(records, layout, compressLevel, row).value(column);

    const QByteArray bytes = recordBytes(records, row, compressLevel);
    const bool quoteAware = layout->getClearQuotes() && split.size() == 1;
    int begin = 0;
    int end = 0;
    if (!csvValueBounds(bytes.constData(), bytes.size(), split.toLatin1(), quoteAware, column, &begin, &end))
        return QString();
    const char *p = bytes.constData() + begin;
    const int n = end - begin;
    const QString value = TextSlices::decode(codec, p, n);
    return finishCsvValue(value, layout->getClearQuotes(), layout->getTrim(),
                          csvDecimalShift(layout->getFieldList(), column));
}

QString Utils::clearQuotes(const QString &value)
{
    if (value.size() <= 1)
        return value;
    QString v = value;
    // The enclosing quotes go as a pair: a value quoted on one side only (such as
    // a quoted value followed by a blank) keeps its quotes rather than losing half.
    if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        v.chop(1);
        v.remove(0, 1);
    }
    v.replace(QLatin1String("\"\""), QLatin1String("\""));
    return v;
}

QStringList Utils::getFormatRowValuesFromdbfTableFile(DbfTable *table, DbfFileDefinition *layout, int row,
                                                     const DbfRowMap *rowMap, bool withDeletedFlag, int trimMode)
{
    if (!layout || !seekDbfRow(table, row, rowMap))
        return QStringList();
    const DbfRecord record = table->record();
    const QList<DbfFieldDefinition> fields = layout->getFieldList();
    const int count = layout->getFieldCount();
    QStringList values;
    values.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        if (i < fields.size() && i < record.count())
            appendTaken(values, formatDbfValue(record.value(i), fields.at(i).getFieldType(), fields.at(i).getDecLength(),
                                         trimMode));
        else
            values.append(QString());
    }
    if (withDeletedFlag)
        values.append(record.isDeleted() ? QStringLiteral("1") : QStringLiteral("0"));
    // A memo read found the memo file changed: the record is not the one opened.
    if (table->fileChanged())
        return QStringList();
    return values;
}

QString Utils::getFormatValuesFromdbfTableFile(DbfTable *table, DbfFileDefinition *layout, int row, int field,
                                              const DbfRowMap *rowMap, int trimMode)
{
    if (!layout || field < 0 || field >= layout->getFieldCount())
        return QString();
    const QList<DbfFieldDefinition> fields = layout->getFieldList();
    if (field >= fields.size() || !seekDbfRow(table, row, rowMap))
        return QString();
    const DbfRecord record = table->record();
    if (field >= record.count())
        return QString();
    const QString value = formatDbfValue(record.value(field), fields.at(field).getFieldType(),
                                         fields.at(field).getDecLength(), trimMode);
    return table->fileChanged() ? QString() : value;
}

// ---- chosen fields of a record (selectedfieldsdecoder.h) ----
// The rules are those of fixedWidthRow and getRowCsvValuesFromcsvFileContentQStringList
// above: a field is given only when the record holds it and every field before it.

SelectedFieldsDecoder::SelectedFieldsDecoder() = default;
SelectedFieldsDecoder::~SelectedFieldsDecoder() = default;

template <typename FileDef>
void SelectedFieldsDecoder::chooseFixedWidth(const FileDef &layout, int fieldLimit, const QList<int> &fields)
{
    const auto list = layout.getFieldList();
    const int count = qMin(fieldLimit, list.size());
    // What the record must hold for the row decoder to reach field i.
    std::vector<int> needed(size_t(qMax(0, count)), -1);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const auto &def = list.at(i);
        const bool reachable = def.getRowBeginIndex() >= 0 && (kind == Kind::FixedCharacters || def.getLength() >= 0);
        if (!reachable)
            break;
        end = qMax(end, def.getRowBeginIndex() + def.getLength());
        needed[size_t(i)] = end;
    }
    chosen.reserve(size_t(fields.size()));
    for (const int field : fields) {
        Chosen c;
        if (field >= 0 && field < count) {
            const auto &def = list.at(field);
            c.needed = needed[size_t(field)];
            c.begin = def.getRowBeginIndex();
            c.length = def.getLength();
            c.decimals = def.getDecLength();
            c.type = def.getFieldType();
        }
        chosen.push_back(c);
    }
}

SelectedFieldsDecoder::SelectedFieldsDecoder(const OFDFileDefinition &layout, const QList<int> &fields)
    : kind(Kind::FixedBytes), codec(gb18030Codec())
{
    chooseFixedWidth(layout, fieldLimit(&layout), fields);
}

SelectedFieldsDecoder::SelectedFieldsDecoder(const FIXEDFileDefinition &layout, const QList<int> &fields)
    : kind(countsCharacters(&layout) ? Kind::FixedCharacters : Kind::FixedBytes), codec(layout.getCodec())
{
    chooseFixedWidth(layout, fieldLimit(&layout), fields);
}

SelectedFieldsDecoder::SelectedFieldsDecoder(const CsvFileDefinition &layout, const QList<int> &fields)
    : kind(Kind::Csv), codec(layout.getCodec()), csvLayout(layout)
{
    const QList<CsvFieldDefinition> list = layout.getFieldList();
    chosen.reserve(size_t(fields.size()));
    for (const int field : fields) {
        Chosen c;
        c.column = field;
        c.shift = csvDecimalShift(list, field);
        chosen.push_back(c);
    }
}

bool SelectedFieldsDecoder::decode(const QList<QByteArray> &records, int compressLevel, int row,
                                   QStringList &values) const
{
    const int n = int(chosen.size());
    if (values.size() != n) {
        values.clear();
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(QString());
    }
    auto clearAll = [&values]() {
        for (QString &v : values)
            v.clear();
    };
    if (kind == Kind::None || !codec || row < 0 || row >= records.size()) {
        clearAll();
        return false;
    }
    const QByteArray rec = recordBytes(&records, row, compressLevel);

    if (kind == Kind::Csv) {
        const QStringList columns = splitCsvLine(rec, &csvLayout);
        const bool unquote = csvLayout.getClearQuotes();
        const bool trim = csvLayout.getTrim();
        for (int i = 0; i < n; ++i) {
            const Chosen &c = chosen[size_t(i)];
            if (c.column < 0 || c.column >= columns.size()) {
                values[i].clear();
                continue;
            }
            values[i] = finishCsvValue(columns.at(c.column), unquote, trim, c.shift);
        }
        return true;
    }

    if (kind == Kind::FixedCharacters) {
        const QString text = FixedRecordText::characters(codec, rec);
        for (int i = 0; i < n; ++i) {
            const Chosen &c = chosen[size_t(i)];
            if (c.needed < 0 || text.size() < c.needed)
                values[i].clear();
            else
                values[i] = formatByType(text.mid(c.begin, c.length), c.type, c.length, c.decimals);
        }
        return true;
    }

    const bool latin1Safe = asciiCompatible(codec);
    for (int i = 0; i < n; ++i) {
        const Chosen &c = chosen[size_t(i)];
        if (c.needed < 0 || rec.size() < c.needed) {
            values[i].clear();
            continue;
        }
        const char *p = rec.constData() + c.begin;
        values[i] = formatBytes(codec, latin1Safe && isAsciiBytes(p, c.length), p, c.length, shownOf(c.type), c.length,
                                c.decimals);
    }
    return true;
}
