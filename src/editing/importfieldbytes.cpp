#include "editing/importfieldbytes.h"

#include <cstring>

#include <QTextCodec>

#include "editing/fieldvalidation.h"
#include "model/plaindecimal.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace XlsxImport
{
namespace
{
bool isTextType(const QString &type)
{
    return type == QLatin1String("C") || type == QLatin1String("TEXT") || type == QLatin1String("A");
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Whether a text is digits, after an optional "-", and optionally a "." and more
// digits: a number that QString::toDouble reads too.
bool isDigitsNumber(const QString &text)
{
    PlainDecimal d;
    return PlainDecimal::read(text, &d) && d.intDigits() > 0 && (!d.point || d.fracDigits() > 0)
           && text.size() - d.intStart <= 300;
}

// Writes an "N" value as Utils::updateOFDOrFixedFieldValue lays it out in a codec
// that keeps ASCII: the sign, zeros, the integer digits and the decimals (padded
// with zeros) in `length` bytes, with the point implied; an empty value as blanks.
// False for anything but a plain decimal ("-", digits, an optional "." and
// digits), and for one that does not fit.
bool placeNumber(const fieldType &f, const QString &text, char *out)
{
    if (text.isEmpty()) {
        std::memset(out, ' ', size_t(f.length));
        return true;
    }
    const QChar *t = text.constData();
    PlainDecimal d;
    if (!PlainDecimal::read(text, &d))
        return false;
    const bool negative = d.negative;
    const int intStart = d.intStart;
    const int intLength = d.intDigits();
    const int fracStart = d.fracStart;
    const int fracLength = d.fracDigits();
    const int width = f.length - f.decimals;
    const int signedLength = (negative ? 1 : 0) + intLength;
    if (signedLength > width || fracLength > f.decimals)
        return false;
    char *p = out;
    if (negative)
        *p++ = '-';
    for (int k = signedLength; k < width; ++k)
        *p++ = '0';
    for (int k = 0; k < intLength; ++k)
        *p++ = char(t[intStart + k].unicode());
    for (int k = 0; k < fracLength; ++k)
        *p++ = char(t[fracStart + k].unicode());
    for (int k = fracLength; k < f.decimals; ++k)
        *p++ = '0';
    return true;
}

// Length of a value in bytes of the codec; the value keeps its bytes for the record
// (none are made for a text whose characters are its bytes).
int encodedLength(FieldEncoder &encoder, FieldValue *v)
{
    v->encoded = true;
    v->ownBytes = encoder.ownBytes(v->text);
    if (v->ownBytes) {
        v->encodable = true;
        return v->text.size();
    }
    v->encodable = encoder.encode(v->text, &v->bytes);
    return v->bytes.size();
}
} // namespace

FieldEncoder::FieldEncoder(QTextCodec *codec)
    : m_codec(codec ? codec : QTextCodec::codecForName("UTF-8"))
    , m_keepsAscii(TextSlices::readsAsciiAsAscii(m_codec))
    , m_hasCodec(codec != nullptr)
{
}

bool FieldEncoder::ownBytes(const QString &text) const
{
    return m_keepsAscii && m_hasCodec && isAscii(text);
}

bool FieldEncoder::encode(const QString &text, QByteArray *bytes)
{
    if (m_keepsAscii && isAscii(text)) {
        *bytes = text.toLatin1();
        return true;
    }
    return Utils::encodeWithoutSubstitutes(m_codec, text, bytes);
}

// Checks the text v of a field at workbook row `row`; adds a message per fault to
// `errors`. An "N" value with more decimals than the field holds is cut to them.
void checkValue(const fieldType &field, int row, FieldEncoder &encoder, FieldValue *value, QStringList *errors)
{
    QString *v = &value->text;
    // Made only for a message: most values pass.
    const auto rowText = [row]() { return QString::number(row); };
    const int unstorable = FieldValidation::unstorableCharacterAt(*v);
    if (unstorable >= 0) {
        *errors << QStringLiteral("Excel第[%1]行,字段[%2]").arg(rowText(), field.describe)
                       + FieldValidation::unstorableText(*v, unstorable) + QStringLiteral(",请修正");
        return;
    }
    if (isTextType(field.type)) {
        if (encodedLength(encoder, value) > field.length)
            *errors << QStringLiteral("Excel第[%1]行,字段[%2]长度不应当大于[%3]")
                           .arg(rowText(), field.describe, QString::number(field.length));
        return;
    }
    if (field.type != QLatin1String("N")) {
        if (encodedLength(encoder, value) > field.length)
            *errors << QStringLiteral("Excel第[%1]行,字段[%2]的长度不应当大于[%3]")
                           .arg(rowText(), field.describe, QString::number(field.length));
        return;
    }
    if (v->isEmpty())
        return;
    // Digits with a sign and decimals (as a number cell gives) are a number without
    // being read as one.
    bool number = isDigitsNumber(*v);
    if (!number)
        v->toDouble(&number);
    if (!number) {
        *errors << QStringLiteral("Excel第[%1]行,字段[%2]应当是一个数值或者为空,但是现在看起来并不是").arg(rowText(), field.describe);
        return;
    }
    const int integerDigits = field.length - field.decimals;
    const int point = v->indexOf(QLatin1Char('.'));
    if (point < 0) {
        if (encodedLength(encoder, value) > integerDigits)
            *errors << QStringLiteral("Excel第[%1]行,字段[%2]整数部分长度不能超过[%3]")
                           .arg(rowText(), field.describe, QString::number(integerDigits));
        return;
    }
    if (point > integerDigits) {
        *errors << QStringLiteral("Excel第[%1]行,字段[%2]的整数部分长度不能超过[%3]")
                       .arg(rowText(), field.describe, QString::number(integerDigits));
        return;
    }
    if (v->size() - point - 1 > field.decimals)
        v->truncate(point + 1 + qMax(0, field.decimals));
}

// Writes one field's value into the record, as Utils::updateOFDOrFixedFieldValueFromRow
// does, from the bytes the check already made where it made them.
bool placeValue(const fieldType &f, FieldEncoder &encoder, FieldValue &value, QByteArray *record)
{
    const bool inRecord = f.rowBeginIndex >= 0 && f.length >= 0 && f.rowBeginIndex + f.length <= record->size();
    if (value.kept) {
        if (!inRecord || value.bytes.size() != f.length)
            return false;
        std::memcpy(record->data() + f.rowBeginIndex, value.bytes.constData(), size_t(f.length));
        return true;
    }
    const bool number = f.type == QLatin1String("N");
    if (!inRecord || (number && !encoder.numbersAsLatin1()))
        return Utils::updateOFDOrFixedFieldValueFromRow(f.type, f.length, f.decimals, f.rowBeginIndex, 0,
                                                        encoder.codec(), value.text, *record);
    if (!encoder.hasCodec())
        return false;
    if (number)
        return placeNumber(f, value.text, record->data() + f.rowBeginIndex);
    if (!value.encoded)
        encodedLength(encoder, &value);
    char *out = record->data() + f.rowBeginIndex;
    if (value.ownBytes) {
        const int size = value.text.size();
        if (size > f.length)
            return false;
        const QChar *text = value.text.constData();
        for (int i = 0; i < size; ++i)
            out[i] = char(text[i].unicode());
        std::memset(out + size, ' ', size_t(f.length - size));
        return true;
    }
    if (!value.encodable || value.bytes.size() > f.length)
        return false;
    std::memcpy(out, value.bytes.constData(), size_t(value.bytes.size()));
    std::memset(out + value.bytes.size(), ' ', size_t(f.length - value.bytes.size()));
    return true;
}

// Builds the record of one row's values, or adds the message of a failed encoding.
bool buildRecord(const Layout &layout, FieldEncoder &encoder, QVector<FieldValue> &values, int row, QByteArray *record,
                 QStringList *errors)
{
    const int n = layout.fields.size();
    const int used = fieldsBuilt(layout, n, [&values](int c) { return values.at(c).text; });
    *record = layout.blankRecord;
    if (used < n)
        record->truncate(shapeLength(layout, used));
    for (int j = 0; j < used; ++j) {
        if (!placeValue(layout.fields.at(j), encoder, values[j], record)) {
            *errors << QStringLiteral("Excel第[%1]行数据导入时生成行数据异常,请重试...").arg(row);
            return false;
        }
    }
    return true;
}

// A value whose bytes are in doubt, as written: a character that is no text becomes
// a blank.
QString withBlanks(QString value)
{
    for (int at = FieldValidation::unstorableCharacterAt(value); at >= 0;
         at = FieldValidation::unstorableCharacterAt(value))
        value[at] = QLatin1Char(' ');
    return value;
}
} // namespace XlsxImport
