/*
 * Checks a value typed into the cell editor or the record editor against one field of a
 * fixed-width layout, and picks the edit command a table selection asks for. A check runs in a
 * fixed order. First, a changed value with an unstorable character is refused. Then an "N" value
 * loses its commas and is judged as a number by characters, while any other type is judged by
 * encodability, by encoded byte length and, for "A", by which characters it holds. The character
 * finders return UTF-16 indices, which the text builders turn into 1-based positions as the user
 * sees them.
 */
#include "editing/fieldvalidation.h"

#include <QTextCodec>

#include "checks/fieldanalysis.h"
#include "model/plaindecimal.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace FieldValidation
{
namespace
{
int encodedLength(const QString &text, QTextCodec *codec)
{
    // Counts bytes in the given codec. With no codec it counts the UTF-8 size, which is what
    // checkRowValue measures when its caller passes no codec.
    return codec ? TextSlices::encode(codec, text).size() : text.toUtf8().size();
}

QTextCodec *gb18030()
{
    // Looked up once per process. It stays null if the platform has no such codec, and then length
    // checks fall back to UTF-8 and the encodability check lets every value pass.
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec;
}

Result refuse(const QString &message, const QString &value)
{
    Result r;
    r.ok = false;
    r.message = message;
    r.value = value;
    return r;
}

Result accept(const QString &value)
{
    Result r;
    r.value = value;
    return r;
}

// Where an "N" value breaks its field: 0 fits, 1 integer part too long, 2 fraction too long.
enum class NumberFit { Fits, IntegerTooLong, FractionTooLong };

NumberFit fitNumber(const QString &text, int length, int decLength, bool *hasPoint)
{
    // Digits allowed before the point, with a leading minus sign counted among them: length 10
    // with 2 decimals gives 8, so "12345678" fits and "-12345678" is too long.
    const int width = length - decLength;
    const int point = text.indexOf(QLatin1Char('.'));
    *hasPoint = point >= 0;
    if (point < 0)
        return text.size() > width ? NumberFit::IntegerTooLong : NumberFit::Fits;
    if (point > width)
        return NumberFit::IntegerTooLong;
    // Counts the digits after the point: "12.345" has its point at 2 and size 6, so it has 3
    // fraction digits, too many for decLength 2. A trailing point, as in "12.", counts 0.
    if (text.size() - point - 1 > decLength)
        return NumberFit::FractionTooLong;
    return NumberFit::Fits;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && PlainDecimal::read(text);
}

bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The position of a character among those shown (1-based): a pair of surrogates is one.
int shownPosition(const QString &value, int at)
{
    int position = 1;
    for (int i = 0; i < at && i < value.size(); ++i) {
        // Only the low half of a surrogate pair is skipped, so a pair counts once: for "a😀b",
        // index 3 ("b") gives position 3.
        if (!value.at(i).isLowSurrogate())
            ++position;
    }
    return position;
}

// The character at `at`, both halves of a surrogate pair.
QString characterAt(const QString &value, int at)
{
    if (at < 0 || at >= value.size())
        return QString();
    // A lone or reversed surrogate comes back as a single code unit.
    const int size = value.at(at).isHighSurrogate() && at + 1 < value.size() && value.at(at + 1).isLowSurrogate() ? 2 : 1;
    return value.mid(at, size);
}
} // namespace

int unstorableCharacterAt(const QString &value)
{
    const QChar *d = value.constData();
    for (int i = 0, n = value.size(); i < n; ++i) {
        const ushort u = d[i].unicode();
        // Indices are UTF-16 code units, the same ones unstorableText and characterAt take.
        if (u == '\n' || u == '\r' || u == 0 || u == QChar::ReplacementCharacter)
            return i;
    }
    return -1;
}

QString unstorableText(const QString &value, int at)
{
    const int position = shownPosition(value, at);
    // An index out of range reads as 0, so it is named as the NUL character.
    const ushort u = at >= 0 && at < value.size() ? value.at(at).unicode() : 0;
    if (u == QChar::ReplacementCharacter)
        return QStringLiteral("含有\"\uFFFD\"(第%1个字符),它代表文件编码无法识别的字节,保存会改变这些字节")
            .arg(position);
    const QString name = u == '\n' ? QStringLiteral("换行符") : u == '\r' ? QStringLiteral("回车符") : QStringLiteral("空字符");
    return QStringLiteral("含有%1(第%2个字符),保存后的文件将无法读回同样的记录").arg(name).arg(position);
}

int unencodableCharacterAt(const QString &value, QTextCodec *codec)
{
    QByteArray bytes;
    // Encoding the whole value first keeps the common case to one pass; only a failure pays for
    // the search one character at a time. The search returns -1 if every character encodes on its
    // own.
    if (!codec || Utils::encodeWithoutSubstitutes(codec, value, &bytes))
        return -1;
    // Steps by whole characters so a surrogate pair is tried as one and never split into halves.
    for (int i = 0; i < value.size();) {
        const QString character = characterAt(value, i);
        if (!Utils::encodeWithoutSubstitutes(codec, character, &bytes))
            return i;
        i += character.size();
    }
    return -1;
}

QString unencodableText(const QString &value, int at, QTextCodec *codec)
{
    const QString encoding = codec ? QString::fromLatin1(codec->name()) : QString();
    return QStringLiteral("含有\"%1\"(第%2个字符),文件编码%3无法表示这个字符")
        .arg(characterAt(value, at), QString::number(shownPosition(value, at)), encoding);
}

namespace
{
// Refuses a changed value that holds an unstorable character, naming the place.
bool refusedAsUnstorable(const QString &text, const QString &original, const QString &place, Result *result)
{
    // A value equal to the original is not written again, so it passes even when it holds such a
    // character, as a loaded field showing U+FFFD may.
    const int at = text == original ? -1 : unstorableCharacterAt(text);
    if (at < 0)
        return false;
    result->ok = false;
    result->message = place + unstorableText(text, at) + QStringLiteral(",请修正");
    result->value = text;
    return true;
}

// Refuses a changed value with a character the codec cannot hold, naming the place.
bool refusedAsUnencodable(const QString &text, const QString &original, QTextCodec *codec, const QString &place,
                          Result *result)
{
    const int at = text == original ? -1 : unencodableCharacterAt(text, codec);
    if (at < 0)
        return false;
    result->ok = false;
    result->message = place + unencodableText(text, at, codec) + QStringLiteral(",请修正");
    result->value = text;
    return true;
}
} // namespace

Result checkCellValue(const QString &type, int length, int decLength, const QString &text, const QString &original,
                      QTextCodec *codec)
{
    // Only the cell editor defaults to GB18030; checkRowValue measures with the codec exactly as
    // given.
    if (!codec)
        codec = gb18030();
    Result unstorable;
    if (refusedAsUnstorable(text, original, QStringLiteral("数据内容"), &unstorable))
        return unstorable;
    const QString tooLong = QStringLiteral("长度不能超过%1,请检查").arg(length);
    if (type == QLatin1String("N")) {
        QString v = text;
        // Thousands separators are dropped before any test. The Result carries this stripped text,
        // whether the value is accepted or refused.
        v.remove(QLatin1Char(','));
        if (v.isEmpty())
            return accept(v);
        if (!isNumber(v))
            return refuse(QStringLiteral("输入的内容不是一个有效的数值"), v);
        bool hasPoint = false;
        // "N" values are measured in characters, not encoded bytes, and skip the encodability and
        // byte-length tests below.
        switch (fitNumber(v, length, decLength, &hasPoint)) {
        case NumberFit::IntegerTooLong:
            return refuse(QStringLiteral("数值的整数部分长度不能超过%1").arg(length - decLength), v);
        case NumberFit::FractionTooLong:
            return refuse(QStringLiteral("数值的小数部分长度不能超过%1").arg(decLength), v);
        case NumberFit::Fits:
            break;
        }
        return accept(v);
    }
    Result unencodable;
    if (refusedAsUnencodable(text, original, codec, QStringLiteral("数据内容"), &unencodable))
        return unencodable;
    if (encodedLength(text, codec) > length)
        return refuse(tooLong, text);
    // Types other than "A", and an empty "A" value, need nothing beyond the byte-length test.
    if (type != QLatin1String("A") || text.isEmpty())
        return accept(text);
    // A leading blank is refused before the characters are scanned.
    if (text.at(0) == QLatin1Char(' '))
        return refuse(QStringLiteral("数字字符型字段不建议以空格开头请修正"), text);
    // Trailing blanks pass, since only the trimmed text must consist of ASCII letters and digits.
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        if (!isAsciiAlnum(c))
            return refuse(QStringLiteral("数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符"), text);
    }
    return accept(text);
}

Result checkRowValue(const fieldType &field, const QString &describe, const QString &text, QTextCodec *codec,
                     const QString &original)
{
    // Runs the same order as checkCellValue, with the field's description in every message. Unlike
    // checkCellValue, it does not replace a null codec.
    Result unstorable;
    if (refusedAsUnstorable(text, original, QStringLiteral("字段[%1]").arg(describe), &unstorable))
        return unstorable;
    const QString length = QString::number(field.length);
    if (field.type == QLatin1String("N")) {
        QString v = text;
        v.remove(QLatin1Char(','));
        if (v.isEmpty())
            return accept(v);
        if (!isNumber(v))
            return refuse(QStringLiteral("字段[%1]应当是一个数值或者为空,但是现在不是,请修正").arg(describe), v);
        const QString width = QString::number(field.length - field.decimals);
        bool hasPoint = false;
        switch (fitNumber(v, field.length, field.decimals, &hasPoint)) {
        case NumberFit::IntegerTooLong:
            // The wording depends on whether the value had a decimal point; both messages give
            // length minus decimals as the limit.
            return refuse(hasPoint ? QStringLiteral("字段[%1]的整数部分长度不能超过%2").arg(describe, width)
                                   : QStringLiteral("字段[%1]整数部分长度不能超过%2").arg(describe, width),
                          v);
        case NumberFit::FractionTooLong:
            return refuse(QStringLiteral("字段[%1]的小数部分长度不能超过%2").arg(describe, QString::number(field.decimals)),
                          v);
        case NumberFit::Fits:
            break;
        }
        return accept(v);
    }
    Result unencodable;
    if (refusedAsUnencodable(text, original, codec, QStringLiteral("字段[%1]").arg(describe), &unencodable))
        return unencodable;
    if (encodedLength(text, codec) <= field.length)
        return accept(text);
    // Every type is held to the byte length; whether the type is "C", "TEXT" or "A" only changes
    // the message wording.
    const bool known = field.type == QLatin1String("C") || field.type == QLatin1String("TEXT")
                       || field.type == QLatin1String("A");
    return refuse(known ? QStringLiteral("字段[%1]长度不应当大于[%2],请修正").arg(describe, length)
                        : QStringLiteral("字段[%1]的长度不应当大于[%2],请修正").arg(describe, length),
                  text);
}

CellEdit chooseCellEdit(const QList<Range> &ranges)
{
    if (ranges.isEmpty())
        return CellEdit::Nothing;
    const Range &first = ranges.first();
    // The first range alone decides a multi-column selection, before the other ranges are looked
    // at.
    if (first.right > first.left)
        return CellEdit::SeveralColumns;
    // A single one-column range means a batch edit when it spans several rows, and a single edit
    // when it covers one cell.
    if (ranges.size() == 1)
        return first.bottom > first.top ? CellEdit::Batch : CellEdit::Single;
    int column = first.left;
    // Several ranges form a batch only when each is one column wide and in the first range's
    // column. Column 2 rows 0–3 plus column 2 row 7 gives Batch; column 2 plus column 3 gives
    // SeveralRangeColumns.
    for (const Range &r : ranges) {
        if (r.right > r.left || r.left != column)
            return CellEdit::SeveralRangeColumns;
        column = r.left;
    }
    return CellEdit::Batch;
}

RecordEdit chooseRecordEdit(const QList<Range> &ranges)
{
    if (ranges.isEmpty())
        return RecordEdit::Nothing;
    const int row = ranges.first().top;
    for (const Range &r : ranges) {
        // Columns do not matter: every range must lie exactly on the first range's row.
        if (r.top != row || r.bottom != row)
            return RecordEdit::SeveralRows;
    }
    return RecordEdit::Record;
}

bool padFixedRecord(QByteArray &record, const QHash<int, int> &allowedLengths, int needEnd)
{
    // The record is never shortened. An 80-byte record with needEnd 95 and allowed lengths 80, 100
    // and 120 has floor 95, so it grows to 100 with 20 blanks.
    const int floor = qMax(needEnd, record.size());
    int target = -1;
    for (auto it = allowedLengths.constBegin(); it != allowedLengths.constEnd(); ++it) {
        // Only the keys are read; the smallest key at or above floor wins.
        if (it.key() >= floor && (target < 0 || it.key() < target))
            target = it.key();
    }
    if (target < 0)
        return false;
    // A target equal to the record's size leaves the record untouched but still returns true.
    if (target > record.size())
        record.append(QByteArray(target - record.size(), ' '));
    return true;
}

QString rowTypeDisplay(const QString &type)
{
    const QString named = FieldAnalysis::typeText(type);
    // A type that FieldAnalysis gives no name for is shown as its bare type text.
    return named.isEmpty() ? type : named;
}

QString cellTypeDisplay(const QString &type)
{
    // "TEXT" gets its own label here, before falling back to the record editor's naming.
    if (type == QLatin1String("TEXT"))
        return QStringLiteral("TEXT(文本型)");
    return rowTypeDisplay(type);
}
} // namespace FieldValidation
