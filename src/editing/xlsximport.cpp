#include "editing/xlsximport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QHash>
#include <QTextCodec>

#include "editing/fieldvalidation.h"
#include "editing/xlsxexport.h"
#include "loading/recordcompressor.h"
#include "model/fixedfiledefinition.h"
#include "model/logcategories.h"
#include "model/ofdfiledefinition.h"
#include "model/storedrecord.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace XlsxImport
{
namespace
{
QString titleFold(QString text)
{
    text.replace(QStringLiteral("（"), QStringLiteral("("));
    text.replace(QStringLiteral("）"), QStringLiteral(")"));
    return text;
}

// The text of a title cell, as the spreadsheet shows it.
QString titleText(const XlsxReader::Cell &cell)
{
    return cell.type == XlsxReader::Cell::Type::Number ? plainNumberText(cell.number) : cell.text;
}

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

// Field texts in the layout's encoding, as the record encoder writes them
// (Utils::encodeWithoutSubstitutes, through the kept converters of TextSlices),
// each text encoded once. Texts of ASCII characters are their own bytes in every
// codec that keeps ASCII.
class FieldEncoder
{
public:
    explicit FieldEncoder(QTextCodec *codec)
        : m_codec(codec ? codec : QTextCodec::codecForName("UTF-8"))
        , m_keepsAscii(TextSlices::readsAsciiAsAscii(m_codec))
        , m_hasCodec(codec != nullptr)
    {
    }

    // Without the layout's codec lengths are counted in UTF-8, and no record is built.
    bool hasCodec() const { return m_hasCodec; }

    // The bytes of the text (with the codec's substitutes for characters it cannot
    // hold); false when there were such characters, or the bytes do not read back
    // as the text.
    bool encode(const QString &text, QByteArray *bytes)
    {
        if (m_keepsAscii && isAscii(text)) {
            *bytes = text.toLatin1();
            return true;
        }
        return Utils::encodeWithoutSubstitutes(m_codec, text, bytes);
    }

    // The layout's codec (null without one).
    QTextCodec *codec() const { return m_hasCodec ? m_codec : nullptr; }
    // Numbers are written as ASCII digits: in a codec that keeps ASCII, as their
    // own bytes (which needs no converter).
    bool numbersAsLatin1() const { return m_keepsAscii; }

private:
    QTextCodec *m_codec;
    bool m_keepsAscii;
    bool m_hasCodec;
};

// A field's text, and its bytes in the layout's encoding once they were needed.
struct FieldValue
{
    QString text;
    QByteArray bytes;
    bool encoded = false;   // bytes hold the text's encoding
    bool encodable = false; // ... without substitutes
    bool kept = false;      // bytes hold the field's bytes of the open file's record, which give the text
};

// Length of a value in bytes of the codec; the value keeps its bytes for the record.
int encodedLength(FieldEncoder &encoder, FieldValue *v)
{
    v->encodable = encoder.encode(v->text, &v->bytes);
    v->encoded = true;
    return v->bytes.size();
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
    bool number = false;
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
    const int n = text.size();
    int i = 0;
    const bool negative = t[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const int intStart = i;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
        ++i;
    const int intLength = i - intStart;
    int fracStart = i;
    int fracLength = 0;
    if (i < n && t[i] == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i;
        fracLength = i - fracStart;
    }
    if (i != n || intLength + fracLength == 0)
        return false;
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
    if (!value.encodable || value.bytes.size() > f.length)
        return false;
    char *out = record->data() + f.rowBeginIndex;
    std::memcpy(out, value.bytes.constData(), size_t(value.bytes.size()));
    std::memset(out + value.bytes.size(), ' ', size_t(f.length - value.bytes.size()));
    return true;
}

// Builds the record of one row's values, or adds the message of a failed encoding.
bool buildRecord(const Layout &layout, FieldEncoder &encoder, QVector<FieldValue> &values, int row, QByteArray *record,
                 QStringList *errors)
{
    const int n = layout.fields.size();
    int used = n;
    *record = layout.blankRecord;
    if (layout.fieldCounts.size() >= 2) {
        // The shortest record shape that holds every value given.
        int last = n;
        while (last > 1 && values.at(last - 1).text.isEmpty())
            --last;
        if (last < n) {
            const auto fit = std::lower_bound(layout.fieldCounts.cbegin(), layout.fieldCounts.cend(), last);
            const int k = fit == layout.fieldCounts.cend() ? n : *fit;
            if (k < n) {
                used = k;
                record->truncate(layout.fields.at(k).rowBeginIndex);
            }
        }
    }
    for (int j = 0; j < used; ++j) {
        if (!placeValue(layout.fields.at(j), encoder, values[j], record)) {
            *errors << QStringLiteral("Excel第[%1]行数据导入时生成行数据异常,请重试...").arg(row);
            return false;
        }
    }
    return true;
}

Result failed(const QString &message)
{
    Result result;
    result.outcome = TaskResult::Error;
    result.errors << message;
    return result;
}

Result fromReader(const XlsxReader &reader, const QString &path)
{
    if (reader.status() == XlsxReader::Status::Cancelled) {
        Result result;
        result.outcome = TaskResult::Cancelled;
        return result;
    }
    qCDebug(lcEditing) << "xlsx" << path << "cannot be read:" << reader.errorDetail();
    return failed(reader.status() == XlsxReader::Status::TooLarge ? messageTooLarge() : messageCannotLoad());
}

// The fault texts of an import, at most kMaxListedErrors of them; the rest are
// counted, and named by one last line.
void capErrors(QStringList *errors, int *unlisted)
{
    if (errors->size() <= kMaxListedErrors)
        return;
    *unlisted += errors->size() - kMaxListedErrors;
    errors->erase(errors->begin() + kMaxListedErrors, errors->end());
}

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress);
} // namespace

qint64 worksheetLimit(const Layout &layout)
{
    const qint64 perRow = 2 * qint64(layout.blankRecord.size()) + 128 * qint64(layout.fields.size()) + 128;
    return qMax(kMinWorksheetLimit, 2 * (kMaxDataRows + 1) * perRow);
}

qint64 sharedCharLimit(const Layout &layout)
{
    const qint64 perRow = qint64(layout.blankRecord.size()) + 2 * qint64(layout.fields.size());
    return kMinSharedChars + 2 * (kMaxDataRows + 1) * perRow;
}

QString messageTooLarge()
{
    return QStringLiteral("Excel文件中的数据远多于导入1,000,000行当前格式的数据所需,文件可能已损坏或者被恶意构造,导入取消...");
}

QString messageOutOfMemory()
{
    return QStringLiteral("内存不足,导入失败,请关闭其他程序释放内存后重试...");
}

QString messageMergedCells(const QString &range)
{
    return QStringLiteral("Excel中[%1]是合并单元格,合并区域内除左上角以外的单元格读出来都是空值,请取消合并并补全数据后再导入...")
        .arg(range);
}

QString messageMoreErrors(int unlisted)
{
    return QStringLiteral("另有%1处错误未列出,请先修正以上错误后再导入...").arg(unlisted);
}

QString messageCannotLoad()
{
    return QStringLiteral("加载Excel失败,请尝试重试或者确认文件是可读取的...");
}

QString messageTooManyRows()
{
    return QStringLiteral("最多可以导入1,000,000行的Excel,看起来目前Excel数据太多了...");
}

QString confirmationText(const Result &result, const Layout &layout)
{
    QStringList parts;
    if (result.records.size() != result.recordsBefore)
        parts << QStringLiteral("当前文件有%1条记录,导入后将有%2条记录").arg(result.recordsBefore).arg(result.records.size());
    if (result.lostBytes.count > 0) {
        QStringList titles;
        for (const fieldType &field : layout.fields)
            titles << field.describe;
        parts << QStringLiteral("当前文件") + result.lostBytes.places(titles)
                     + QStringLiteral("含有表格中显示不出的字节(如末尾的全角空格、被截断的字符),这些记录在Excel中被修改、删除或者移动后"
                                      "找不到对应的行,导入后这些字节将按显示的值重新生成");
    }
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(";\r\n")) + QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
}

Layout layoutOf(const OFDFileDefinition &definition, QTextCodec *codec, int compressLevel,
                const QList<QByteArray> &records)
{
    Layout layout;
    if (!records.isEmpty()) {
        layout.records = records;
        layout.recordValues = [records = QList<QByteArray>(records), definition = OFDFileDefinition(definition),
                                compressLevel](int record) mutable {
            return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &definition, compressLevel,
                                                                              record);
        };
    }
    for (const OFDFieldDefinition &f : definition.getFieldList())
        layout.fields << fieldTypeOf(f);
    layout.codec = codec;
    layout.blankRecord = QByteArray(qMax(0, definition.getRowLength()), ' ');
    layout.compressLevel = compressLevel;
    return layout;
}

Layout layoutOf(const FIXEDFileDefinition &definition, int compressLevel, const QList<QByteArray> &records)
{
    Layout layout;
    if (!records.isEmpty()) {
        layout.records = records;
        layout.recordValues = [records = QList<QByteArray>(records), definition = FIXEDFileDefinition(definition),
                                compressLevel](int record) mutable {
            return Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &definition, compressLevel,
                                                                           record);
        };
    }
    int length = 0;
    for (const FixedFieldDefinition &f : definition.getFieldList()) {
        layout.fields << fieldTypeOf(f);
        length += qMax(0, f.getLength());
    }
    layout.codec = definition.getCodec();
    layout.blankRecord = QByteArray(length, ' ');
    QList<int> counts = definition.getRowLengthHash().values();
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    layout.fieldCounts = counts;
    layout.compressLevel = compressLevel;
    return layout;
}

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
    const QChar *t = written.constData();
    const int n = written.size();
    int i = 0;
    const bool negative = n > 0 && t[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const int intStart = i;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
        ++i;
    const int intEnd = i;
    int fracStart = i;
    int fracEnd = i;
    if (i < n && t[i] == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i;
        fracEnd = i;
    }
    if (i != n || intEnd - intStart + fracEnd - fracStart == 0)
        return false;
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
    if (cell.type == Type::Number)
        return roundedDecimalText(numberCellText(cell), field.decimals);
    // A text that reads as a number is rounded the same way: digit by digit when
    // it is a plain decimal, else through the number it reads as.
    if (FieldValidation::isPlainDecimal(cell.text))
        return roundedDecimalText(cell.text, field.decimals);
    bool ok = false;
    const double number = cell.text.toDouble(&ok);
    if (ok && std::isfinite(number))
        return roundedDecimalText(plainNumberText(number), field.decimals);
    return cell.text;
}

QString exportedCellText(const QString &value, const fieldType &field)
{
    if (value.isEmpty())
        return QString();
    XlsxReader::Cell cell;
    double number = 0;
    if (field.type == QLatin1String("N") && XlsxExport::numberOf(value, &number)) {
        // The number's own digits: they are what the workbook's text of it gives.
        cell.type = XlsxReader::Cell::Type::Number;
        cell.number = number;
    } else {
        cell.type = XlsxReader::Cell::Type::Text;
        cell.text = value;
    }
    return cellText(cell, field);
}

Result run(const QString &path, const Layout &layout, TaskProgress *progress)
{
    // Memory may run out in a valid import of many records on a small machine; the
    // import then ends with a message like any other failure.
    try {
        return runUnguarded(path, layout, progress);
    } catch (const std::bad_alloc &) {
        qCWarning(lcEditing) << "xlsx import of" << path << "ran out of memory";
    }
    return failed(messageOutOfMemory());
}

namespace
{
using Cell = XlsxReader::Cell;

bool isNumberField(const fieldType &field)
{
    return field.type == QLatin1String("N");
}

// Whether a workbook cell (null: none) gives the field the text the export wrote
// for `value`. A number cell is compared with the number and a text cell with the
// text; only where those differ are the texts both give made and compared.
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

// A hash of the values of a row or of a record: a number by its value, any other
// value by its text. A row that gives a record's values back has the record's key
// (but for a number typed as text in a number field), so that a row moved in the
// workbook finds its record; a key found is checked value by value.
class ValuesKey
{
public:
    void addEmpty() { add(1); }
    void addNumber(double number)
    {
        if (number == 0)
            number = 0; // no negative zero
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        add(2);
        add(bits);
    }
    void addText(const QString &text)
    {
        add(3);
        add(qHash(text, 0));
        add(qHash(text, 0x9747b28cu));
        add(quint64(text.size()));
    }
    quint64 value() const { return m_hash; }

private:
    void add(quint64 v)
    {
        m_hash = (m_hash ^ v) * 0x100000001b3ULL;
        m_hash ^= m_hash >> 29;
    }
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

// One data row of the workbook, as it is matched with the open file's records and
// built.
struct RowOutcome
{
    int dataIndex = 0; // 0-based among the data rows
    int claimed = -1;  // the record the row gives back whole
    bool built = false;
    QByteArray record; // built (plain), when the row gives no record back and has no fault
    QStringList errors;
    // A changed row is taken for the record at its place in the sequence of the
    // rows around it (`guess`), and keeps for now that record's bytes in the fields
    // it shows as they were but whose bytes would not come back encoded anew
    // (trailing full-width blanks, a cut character, "-0"). Whether the rows around
    // it confirm the guess is known once every row was read.
    int guess = -1;
    quint64 key = 0; // of the values the row gives, where it has a guess
    QVector<int> keptFields;
    QVector<QByteArray> ownBytes; // those fields' values encoded anew, where they can be
    QStringList keptErrors;       // what those values fail when they are encoded anew
    XlsxReader::Row row;          // the row itself, where it keeps such bytes
};

// A changed row that holds bytes of the record it was taken for, until the rows
// around it confirm the guess.
struct PendingRow
{
    int dataIndex = 0;
    int resultIndex = -1; // its record in the result, plain until settled; -1: none built
    int guess = -1;
    quint64 key = 0;
    QVector<int> fields;
    QVector<QByteArray> ownBytes;
    QStringList errors;
    XlsxReader::Row row; // kept while few rows are pending: compared with other records
};

// Matches the workbook's rows with the open file's records and builds the new
// records. A row that gives back every value of a record takes that record's
// bytes whole, wherever the row stands: first the record that follows the last
// one given back (an unchanged or edited workbook is read at the pace of its
// rows), else any record of the same values not taken yet, the first in file
// order (so that records which look alike keep their order). A row that gives no
// record back is encoded from its values. Where the rows given back still stand
// in the records' order and it sits between two of them whose records are as
// many apart as the rows, it is the record between them edited, and the values
// it shows unchanged keep that record's bytes.
//
// Records are looked up among all the others only where rows do not come at the
// pace of the records: a row that does not is kept aside (a few of them at most)
// and looked up once the records are indexed, at the latest after the last row,
// when the index need hold only the records no row gave back.
class ImportRun
{
public:
    ImportRun(const Layout &layout, FieldEncoder &encoder, RecordCompressor *compressor, TaskProgress *progress,
              Result *result)
        : m_layout(layout)
        , m_encoder(encoder)
        , m_compressor(compressor)
        , m_progress(progress)
        , m_result(result)
        , m_n(layout.fields.size())
        , m_recordCount(layout.recordValues ? layout.records.size() : 0)
        , m_values(m_n)
        , m_cellOf(m_n)
        , m_claimed(size_t(m_recordCount), false)
        , m_taken(size_t(m_recordCount), false)
    {
    }

    // The next data row of the workbook (a row without cells: a blank row between
    // rows of data). False when the import was stopped.
    bool addRow(const XlsxReader::Row &row)
    {
        const int dataIndex = m_rowRecord.size();
        RowOutcome outcome = handle(row, dataIndex);
        const bool notLookedUp = outcome.claimed < 0 && !m_indexBuilt && m_recordCount > 0;
        // A row that does not give back the record that follows: an edit, or rows
        // moved, inserted or deleted. It may still give back another record whole.
        // A second such row in a row (rows moved), a row with a fault (which no
        // record's values have) or too many kept aside look every record up.
        if (notLookedUp
            && (m_lastNotLookedUp || !outcome.errors.isEmpty() || m_notLookedUp.size() >= kMaxNotLookedUp)) {
            if (!buildIndex() || !lookUpKeptAside())
                return false;
            outcome = handle(row, dataIndex);
        }
        const int resultIndex = commit(outcome);
        m_lastNotLookedUp = outcome.claimed < 0 && !m_indexBuilt && m_recordCount > 0;
        if (m_lastNotLookedUp)
            m_notLookedUp.push_back({dataIndex, resultIndex, row});
        return true;
    }

    // After the last row: looks up the rows kept aside, settles the changed rows
    // and notes the records whose bytes the table does not show and that no row
    // keeps. False when stopped.
    bool finish()
    {
        if (!m_notLookedUp.empty() && (!buildIndex() || !lookUpKeptAside()))
            return false;
        if (!settlePending())
            return false;
        compressPending();
        m_result->recordsBefore = m_layout.records.size();
        return m_result->errors.isEmpty() ? noteLostBytes() : true;
    }

    int *unlisted() { return &m_unlisted; }

private:
    bool stopped()
    {
        return m_progress && !m_progress->poll();
    }

    // Values of a record as the export writes them (the last one is kept).
    const QStringList &valuesOf(int record)
    {
        if (record != m_cachedRecord) {
            m_cachedValues = m_layout.recordValues(record);
            m_cachedRecord = record;
        }
        return m_cachedValues;
    }

    QByteArray plainRecord(int record) const
    {
        return StoredRecord::plain(m_layout.records.at(record), m_layout.compressLevel);
    }

    // The row's cells by column into `cells` (null where the row has none).
    void placeCells(const XlsxReader::Row &row, QVector<const Cell *> *cells) const
    {
        std::fill(cells->begin(), cells->end(), nullptr);
        for (const Cell &cell : row.cells)
            (*cells)[cell.column] = &cell;
    }

    // The text of every value of the row in hand, as its field reads it.
    void makeTexts()
    {
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            FieldValue &value = m_values[c];
            value.text = cell ? cellText(*cell, m_layout.fields.at(c)) : QString();
            value.encoded = false;
            value.kept = false;
        }
    }

    bool matchesRecord(int record)
    {
        const QStringList &values = valuesOf(record);
        for (int c = 0; c < m_n; ++c) {
            if (!cellMatches(m_cellOf.at(c), values.value(c), m_layout.fields.at(c)))
                return false;
        }
        return true;
    }

    quint64 recordKey(const QStringList &values) const
    {
        ValuesKey key;
        for (int c = 0; c < m_n; ++c) {
            const QString value = values.value(c);
            const fieldType &field = m_layout.fields.at(c);
            double number = 0;
            if (value.isEmpty())
                key.addEmpty();
            else if (isNumberField(field) && XlsxExport::numberOf(value, &number))
                key.addNumber(number);
            else
                key.addText(exportedCellText(value, field));
        }
        return key.value();
    }

    // The key of the row in hand, whose texts are made.
    quint64 rowKey() const
    {
        ValuesKey key;
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            if (!cell || cell->type == Cell::Type::EmptyText)
                key.addEmpty();
            else if (isNumberField(m_layout.fields.at(c)) && cell->type == Cell::Type::Number)
                key.addNumber(cell->number);
            else
                key.addText(m_values.at(c).text);
        }
        return key.value();
    }

    // The keys of the records no row gave back yet (once given back, a record is
    // never looked up again).
    bool buildIndex()
    {
        for (int r = 0; r < m_recordCount; ++r) {
            if ((r & 4095) == 4095 && stopped())
                return false;
            if (!m_claimed[size_t(r)])
                m_index.emplace_back(recordKey(m_layout.recordValues(r)), r);
        }
        std::sort(m_index.begin(), m_index.end());
        m_indexBuilt = true;
        return true;
    }

    // Looks up the rows kept aside, in their order: a row that gives back a record
    // whole takes it, in place of the record built from its values and of any
    // bytes it kept as an edit.
    bool lookUpKeptAside()
    {
        for (size_t k = 0; k < m_notLookedUp.size(); ++k) {
            if ((k & 255) == 255 && stopped())
                return false;
            const NotLookedUp &row = m_notLookedUp[k];
            placeCells(row.row, &m_cellOf);
            makeTexts();
            const int record = lookUp();
            if (record < 0)
                continue;
            m_rowRecord[row.dataIndex] = record;
            claim(record, row.dataIndex);
            if (m_result->errors.isEmpty() && row.resultIndex >= 0) {
                const QByteArray &stored = m_layout.records.at(record);
                m_result->records[row.resultIndex] = QByteArray(stored.constData(), stored.size());
            }
            const auto sameRow = [&row](int dataIndex) { return dataIndex == row.dataIndex; };
            m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                           [&](const PendingRow &pending) { return sameRow(pending.dataIndex); }),
                            m_pending.end());
            m_guessed.erase(std::remove_if(m_guessed.begin(), m_guessed.end(),
                                           [&](const QPair<int, int> &guessed) { return sameRow(guessed.first); }),
                            m_guessed.end());
        }
        m_notLookedUp.clear();
        m_lastNotLookedUp = false;
        return true;
    }

    // A record given back whole by the data row `dataIndex`; the rows after the
    // latest such row are expected to give back the records after it.
    void claim(int record, int dataIndex)
    {
        m_claimed[size_t(record)] = true;
        if (dataIndex > m_anchorIndex) {
            m_anchorRecord = record;
            m_anchorIndex = dataIndex;
        }
    }

    // The first record not taken yet whose values the row in hand gives back.
    int lookUp()
    {
        const quint64 key = rowKey();
        const auto begin = std::lower_bound(m_index.cbegin(), m_index.cend(), std::make_pair(key, -1));
        if (begin == m_index.cend() || begin->first != key)
            return -1;
        // Records of one key taken from the front are passed over once, not at every
        // row: many records alike must not make the import quadratic.
        int &firstFree = m_firstFree[key];
        size_t i = qMax(size_t(firstFree), size_t(begin - m_index.cbegin()));
        while (i < m_index.size() && m_index[i].first == key && m_claimed[size_t(m_index[i].second)])
            ++i;
        firstFree = int(i);
        for (; i < m_index.size() && m_index[i].first == key; ++i) {
            const int record = m_index[i].second;
            if (!m_claimed[size_t(record)] && matchesRecord(record))
                return record;
        }
        return -1;
    }

    // The record that follows the last one given back, at the pace of the rows.
    int expectedRecord(int dataIndex) const
    {
        return m_anchorRecord + (dataIndex - m_anchorIndex);
    }

    bool isFree(int record) const
    {
        return record >= 0 && record < m_recordCount && !m_claimed[size_t(record)];
    }

    bool holdsField(const QByteArray &record, const fieldType &field) const
    {
        return field.rowBeginIndex >= 0 && field.length >= 0 && field.rowBeginIndex + field.length <= record.size();
    }

    // The bytes of one value encoded anew, as the record builder writes them; false
    // when the value fails its checks (named in `errors`) or cannot be encoded.
    bool encodeField(const fieldType &field, int rowNumber, FieldValue value, QByteArray *bytes, QStringList *errors)
    {
        const int before = errors->size();
        value.encoded = false;
        value.kept = false;
        checkValue(field, rowNumber, m_encoder, &value, errors);
        if (errors->size() > before)
            return false;
        fieldType alone = field;
        alone.rowBeginIndex = 0;
        *bytes = QByteArray(qMax(0, field.length), ' ');
        return placeValue(alone, m_encoder, value, bytes);
    }

    RowOutcome handle(const XlsxReader::Row &row, int dataIndex)
    {
        RowOutcome out;
        out.dataIndex = dataIndex;
        placeCells(row, &m_cellOf);
        const int expected = expectedRecord(dataIndex);
        const bool expectedFree = isFree(expected);
        if (expectedFree && matchesRecord(expected)) {
            out.claimed = expected;
            return out;
        }
        makeTexts();
        if (m_indexBuilt) {
            out.claimed = lookUp();
            if (out.claimed >= 0)
                return out;
        }

        // A changed row, taken for the record at its place for now.
        QStringList guessValues;
        QByteArray guessBytes;
        if (expectedFree) {
            out.guess = expected;
            out.key = rowKey();
            guessValues = valuesOf(expected);
            guessBytes = plainRecord(expected);
        }
        for (int c = 0; c < m_n; ++c) {
            const fieldType &field = m_layout.fields.at(c);
            const Cell *cell = m_cellOf.at(c);
            FieldValue &value = m_values[c];
            if (cell && cell->type == Cell::Type::FormulaWithoutValue)
                out.errors << QStringLiteral("Excel第[%1]行,字段[%2]是公式,但是文件中没有保存它的计算结果,请在Excel中打开并保存后再导入...")
                                  .arg(row.number)
                                  .arg(field.describe);
            if (out.guess >= 0 && holdsField(guessBytes, field) && cellMatches(cell, guessValues.value(c), field)) {
                const QByteArray kept = guessBytes.mid(field.rowBeginIndex, field.length);
                QByteArray own;
                QStringList ownErrors;
                const bool encodable = encodeField(field, row.number, value, &own, &ownErrors);
                if (!encodable && ownErrors.isEmpty())
                    ownErrors << QStringLiteral("Excel第[%1]行数据导入时生成行数据异常,请重试...").arg(row.number);
                value.bytes = kept;
                value.kept = true;
                if (!encodable || own != kept) {
                    out.keptFields << c;
                    out.ownBytes << (encodable ? own : QByteArray());
                    out.keptErrors << ownErrors;
                }
                continue;
            }
            checkValue(field, row.number, m_encoder, &value, &out.errors);
        }
        if (!out.keptFields.isEmpty())
            out.row = row;
        if (out.errors.isEmpty() && m_result->errors.isEmpty())
            out.built = buildRecord(m_layout, m_encoder, m_values, row.number, &out.record, &out.errors);
        return out;
    }

    // Adds the row's record to the result; its place there, or -1 when none was
    // added.
    int commit(const RowOutcome &out)
    {
        m_rowRecord << out.claimed;
        const int resultIndex = m_result->records.size();
        if (out.claimed >= 0) {
            claim(out.claimed, out.dataIndex);
            if (!m_result->errors.isEmpty())
                return -1;
            // A copy: the open file's record may lie in memory that goes with it.
            const QByteArray &stored = m_layout.records.at(out.claimed);
            m_result->records << QByteArray(stored.constData(), stored.size());
            return resultIndex;
        }
        m_result->errors << out.errors;
        const bool keep = m_result->errors.isEmpty() && out.built;
        if (out.guess >= 0 && out.keptFields.isEmpty())
            m_guessed << qMakePair(out.dataIndex, out.guess);
        if (!out.keptFields.isEmpty()) {
            PendingRow pending;
            pending.dataIndex = out.dataIndex;
            pending.resultIndex = keep ? resultIndex : -1;
            pending.guess = out.guess;
            pending.key = out.key;
            pending.fields = out.keptFields;
            pending.ownBytes = out.ownBytes;
            pending.errors = out.keptErrors;
            if (m_pending.size() < int(kMaxCompared))
                pending.row = out.row;
            else
                m_pendingRowsKept = false;
            m_pending << pending;
            if (keep)
                m_result->records << out.record;
        } else if (keep) {
            m_result->records << (m_compressor ? m_compressor->store(out.record) : out.record);
        }
        capErrors(&m_result->errors, &m_unlisted);
        return keep ? resultIndex : -1;
    }

    // The records given back by the nearest rows before and after each data row of
    // `rows` (ascending), and those rows: -1 before the first row, the record count
    // after the last.
    struct Neighbours
    {
        int before = -1;
        int beforeIndex = -1;
        int after = 0;
        int afterIndex = 0;
    };
    QVector<Neighbours> neighboursOf(const QVector<int> &rows) const
    {
        QVector<Neighbours> found(rows.size());
        int record = -1;
        int index = -1;
        int p = 0;
        for (int i = 0; i < m_rowRecord.size() && p < rows.size(); ++i) {
            for (; p < rows.size() && rows.at(p) == i; ++p) {
                found[p].before = record;
                found[p].beforeIndex = index;
            }
            if (m_rowRecord.at(i) >= 0) {
                record = m_rowRecord.at(i);
                index = i;
            }
        }
        record = m_recordCount;
        index = m_rowRecord.size();
        p = rows.size() - 1;
        for (int i = m_rowRecord.size() - 1; i >= 0 && p >= 0; --i) {
            for (; p >= 0 && rows.at(p) == i; --p) {
                found[p].after = record;
                found[p].afterIndex = index;
            }
            if (m_rowRecord.at(i) >= 0) {
                record = m_rowRecord.at(i);
                index = i;
            }
        }
        return found;
    }

    // Whether a changed row is the record it was taken for: the rows given back
    // whole stand in the records' order (no row of a record was moved), those
    // before and after it are of records as many apart as the rows are (the
    // records between them are the rows between them, edited), and no row gave
    // that record back whole.
    bool confirmed(bool rowsInOrder, const Neighbours &around, int dataIndex, int guess) const
    {
        return rowsInOrder && around.after - around.before == around.afterIndex - around.beforeIndex
               && guess == around.before + (dataIndex - around.beforeIndex) && isFree(guess);
    }

    bool rowsInRecordOrder() const
    {
        int last = -1;
        for (const int record : m_rowRecord) {
            if (record < 0)
                continue;
            if (record < last)
                return false;
            last = record;
        }
        return true;
    }

    // A row whose values are those of a record another row gave back is a copy of
    // that record, no record edited (a record no row gave back would have been
    // found by the lookup). Drops such rows; the keys of the records given back are
    // made only where a row keeps bytes. False when stopped.
    bool dropCopies(std::vector<bool> *isRecord)
    {
        if (std::find(isRecord->cbegin(), isRecord->cend(), true) == isRecord->cend())
            return true;
        std::vector<quint64> keys;
        for (int r = 0; r < m_recordCount; ++r) {
            if ((r & 4095) == 4095 && stopped())
                return false;
            if (m_claimed[size_t(r)])
                keys.push_back(recordKey(m_layout.recordValues(r)));
        }
        std::sort(keys.begin(), keys.end());
        for (int p = 0; p < m_pending.size(); ++p) {
            if ((*isRecord)[size_t(p)] && std::binary_search(keys.cbegin(), keys.cend(), m_pending.at(p).key))
                (*isRecord)[size_t(p)] = false;
        }
        return true;
    }

    // The number of fields whose values the cells (by column) do not give back.
    int differences(const QVector<const Cell *> &cells, const QStringList &values) const
    {
        int count = 0;
        for (int c = 0; c < m_n; ++c)
            count += cellMatches(cells.at(c), values.value(c), m_layout.fields.at(c)) ? 0 : 1;
        return count;
    }

    // Rows edited and moved together (two rows swapped, say) stand in step with
    // the rows around them, each at another's place: a row that gives back more
    // values of another record no row gave back than of the record it was taken
    // for is that other record edited, and keeps no bytes of the first. Asked where
    // few rows keep bytes and few records are not given back; else the rows are
    // taken for the records at their places.
    bool dropRowsOfOtherRecords(std::vector<bool> *isRecord)
    {
        if (!m_pendingRowsKept)
            return true;
        QVector<int> others;
        for (int r = 0; r < m_recordCount; ++r) {
            if (m_claimed[size_t(r)])
                continue;
            if (others.size() >= kMaxOtherRecords)
                return true;
            others << r;
        }
        QVector<int> rows; // pending rows taken for their records so far
        QVector<QVector<const Cell *>> cells;
        QVector<int> own;
        for (int p = 0; p < m_pending.size(); ++p) {
            if (!(*isRecord)[size_t(p)])
                continue;
            QVector<const Cell *> byColumn(m_n, nullptr);
            placeCells(m_pending.at(p).row, &byColumn);
            rows << p;
            own << differences(byColumn, valuesOf(m_pending.at(p).guess));
            cells << byColumn;
        }
        if (rows.isEmpty())
            return true;
        for (int k = 0; k < others.size(); ++k) {
            if ((k & 255) == 255 && stopped())
                return false;
            const int other = others.at(k);
            const QStringList values = m_layout.recordValues(other);
            for (int i = 0; i < rows.size(); ++i) {
                const int p = rows.at(i);
                if (m_pending.at(p).guess != other && (*isRecord)[size_t(p)] && differences(cells.at(i), values) < own.at(i))
                    (*isRecord)[size_t(p)] = false;
            }
        }
        return true;
    }

    // A changed row confirmed for its record keeps that record's bytes where it
    // shows them unchanged. Otherwise its values are encoded anew, and a value that
    // cannot be (a character that is no text) is a fault of its row. False when
    // stopped.
    bool settlePending()
    {
        const bool rowsInOrder = rowsInRecordOrder();
        QVector<int> rows;
        rows.reserve(m_guessed.size());
        for (const auto &guessed : qAsConst(m_guessed))
            rows << guessed.first;
        QVector<Neighbours> around = neighboursOf(rows);
        for (int p = 0; p < m_guessed.size(); ++p) {
            if (confirmed(rowsInOrder, around.at(p), m_guessed.at(p).first, m_guessed.at(p).second))
                m_taken[size_t(m_guessed.at(p).second)] = true;
        }
        if (m_pending.isEmpty())
            return true;
        rows.clear();
        for (const PendingRow &pending : qAsConst(m_pending))
            rows << pending.dataIndex;
        around = neighboursOf(rows);
        std::vector<bool> isRecord(size_t(m_pending.size()), false);
        for (int p = 0; p < m_pending.size(); ++p) {
            const PendingRow &pending = m_pending.at(p);
            isRecord[size_t(p)] = confirmed(rowsInOrder, around.at(p), pending.dataIndex, pending.guess);
        }
        if (!dropCopies(&isRecord) || !dropRowsOfOtherRecords(&isRecord))
            return false;
        for (int p = 0; p < m_pending.size(); ++p) {
            const PendingRow &pending = m_pending.at(p);
            if (isRecord[size_t(p)]) {
                m_taken[size_t(pending.guess)] = true;
                continue;
            }
            m_result->errors << pending.errors;
            if (pending.resultIndex < 0)
                continue;
            QByteArray &built = m_result->records[pending.resultIndex];
            for (int k = 0; k < pending.fields.size(); ++k) {
                const fieldType &field = m_layout.fields.at(pending.fields.at(k));
                const QByteArray &own = pending.ownBytes.at(k);
                if (holdsField(built, field) && own.size() == field.length)
                    std::memcpy(built.data() + field.rowBeginIndex, own.constData(), size_t(own.size()));
            }
        }
        capErrors(&m_result->errors, &m_unlisted);
        return true;
    }

    void compressPending()
    {
        if (!m_compressor || !m_result->errors.isEmpty())
            return;
        for (const PendingRow &pending : qAsConst(m_pending)) {
            if (pending.resultIndex >= 0)
                m_result->records[pending.resultIndex] = m_compressor->store(m_result->records.at(pending.resultIndex));
        }
    }

    // Records that no row gave back and no changed row was confirmed for, whose
    // bytes the table does not all show: those bytes do not come back.
    bool noteLostBytes()
    {
        for (int r = 0; r < m_recordCount; ++r) {
            if (m_claimed[size_t(r)] || m_taken[size_t(r)])
                continue;
            if ((r & 1023) == 1023 && stopped())
                return false;
            const QStringList values = m_layout.recordValues(r);
            const QByteArray bytes = plainRecord(r);
            for (int c = 0; c < m_n; ++c) {
                const fieldType &field = m_layout.fields.at(c);
                if (!holdsField(bytes, field))
                    continue;
                FieldValue value;
                value.text = exportedCellText(values.value(c), field);
                QByteArray own;
                QStringList errors;
                if (!encodeField(field, 0, value, &own, &errors)
                    || own != QByteArray::fromRawData(bytes.constData() + field.rowBeginIndex, field.length))
                    m_result->lostBytes.note(r, c);
            }
        }
        return true;
    }

    const Layout &m_layout;
    FieldEncoder &m_encoder;
    RecordCompressor *m_compressor;
    TaskProgress *m_progress;
    Result *m_result;
    const int m_n;
    const int m_recordCount;
    QVector<FieldValue> m_values;
    QVector<const Cell *> m_cellOf;
    std::vector<bool> m_claimed; // given back whole by a row
    std::vector<bool> m_taken;   // edited in a row confirmed for it
    QVector<int> m_rowRecord;    // per data row: the record it gives back whole, or -1
    int m_anchorRecord = -1;     // the last record given back, and its data row
    int m_anchorIndex = -1;
    // Changed rows not looked up among all records yet: a record may yet be found
    // for them elsewhere.
    struct NotLookedUp
    {
        int dataIndex = 0;
        int resultIndex = -1;
        XlsxReader::Row row;
    };
    static constexpr size_t kMaxNotLookedUp = 1024;
    std::vector<NotLookedUp> m_notLookedUp;
    bool m_lastNotLookedUp = false;
    // Rows that keep bytes of the record they were taken for are compared with the
    // other records no row gave back while there are at most so many of each.
    static constexpr size_t kMaxCompared = 256;
    static constexpr int kMaxOtherRecords = 4096;
    bool m_pendingRowsKept = true;
    bool m_indexBuilt = false;
    std::vector<std::pair<quint64, int>> m_index; // record keys, sorted
    QHash<quint64, int> m_firstFree;              // per key: where in the index its records not taken may begin
    QVector<PendingRow> m_pending;
    QVector<QPair<int, int>> m_guessed; // changed rows without such bytes: (data row, record taken for)
    int m_cachedRecord = -1;
    QStringList m_cachedValues;
    int m_unlisted = 0;
};

Result cancelledResult()
{
    Result cancelled;
    cancelled.outcome = TaskResult::Cancelled;
    return cancelled;
}

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress)
{
    if (!Utils::isFileExist(path))
        return failed(messageCannotLoad());
    const int n = layout.fields.size();
    XlsxReader reader(path);
    reader.setColumnLimit(n);
    reader.setSizeLimits(worksheetLimit(layout), sharedCharLimit(layout));
    if (!reader.open(progress))
        return fromReader(reader, path);

    XlsxReader::Row row;
    bool more = reader.readRow(&row);
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);

    // Row 1: the field descriptions, parentheses of either width.
    QStringList titles;
    for (int c = 0; c < n; ++c)
        titles << QString();
    if (more && row.number == 1) {
        for (const XlsxReader::Cell &cell : qAsConst(row.cells))
            titles[cell.column] = titleText(cell);
        more = reader.readRow(&row);
    }
    for (int c = 0; c < n; ++c) {
        const QString describe = layout.fields.at(c).describe;
        if (titleFold(describe) != titleFold(titles.at(c)))
            return failed(QStringLiteral("选择的文件第") + Utils::CovertInt2ExcelCol(c) + QStringLiteral("列不是[") + describe
                          + QStringLiteral("],请确认你导入的文件第一行标题和当前打开的文件列名一致,你可以使用数据导出功能导出一份Excel文件后编辑导入！"));
    }

    Result result;
    std::unique_ptr<RecordCompressor> compressor;
    if (layout.compressLevel != 0)
        compressor = std::make_unique<RecordCompressor>(layout.compressLevel);
    FieldEncoder encoder(layout.codec);
    ImportRun import(layout, encoder, compressor.get(), progress, &result);
    // Every row the reader gives holds a value (an empty text too); a blank row
    // between two of them is a record whose values are all empty, as a spreadsheet
    // shows it. Blank rows after the last one are no records.
    int lastDataRow = 1;
    const auto addRow = [&](const XlsxReader::Row &dataRow) {
        if (!import.addRow(dataRow))
            return false;
        ++result.rowsRead;
        return result.rowsRead % kProgressRows != 0 || !progress || progress->step(result.rowsRead);
    };
    for (; more; more = reader.readRow(&row)) {
        // Data past the last row allowed: refused at once, nothing after it is read.
        if (row.number > kMaxDataRows + 1)
            return failed(messageTooManyRows());
        XlsxReader::Row blank;
        for (blank.number = lastDataRow + 1; blank.number < row.number; ++blank.number) {
            if (!addRow(blank))
                return cancelledResult();
        }
        lastDataRow = row.number;
        if (!addRow(row))
            return cancelledResult();
    }
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);
    if (!import.finish())
        return cancelledResult();

    // A merged range over the titles or the data: its cells but the first read as
    // empty, and the user would not know why.
    int &unlisted = *import.unlisted();
    const QVector<XlsxReader::MergedRange> merged = reader.mergedRanges();
    for (const XlsxReader::MergedRange &range : merged) {
        if (range.firstRow <= lastDataRow)
            result.errors << messageMergedCells(XlsxReader::referenceOfRange(range));
    }
    capErrors(&result.errors, &unlisted);
    // Ranges beyond those the reader keeps are counted with the faults not listed.
    unlisted += reader.mergedRangeCount() - merged.size();
    if (unlisted > 0)
        result.errors << messageMoreErrors(unlisted);
    if (!result.errors.isEmpty()) {
        result.records.clear();
        result.lostBytes = XlsxExport::ReplacementCells();
    }
    result.outcome = result.errors.isEmpty() ? TaskResult::Success : TaskResult::Error;
    return result;
}
} // namespace
} // namespace XlsxImport
