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
#include "editing/importmatch.h"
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

// The fields of the shortest record shape that holds `fields` of them.
int shapeHolding(const Layout &layout, int fields)
{
    const int n = layout.fields.size();
    if (layout.fieldCounts.size() < 2)
        return n;
    const auto fit = std::lower_bound(layout.fieldCounts.cbegin(), layout.fieldCounts.cend(), fields);
    return fit == layout.fieldCounts.cend() ? n : qMin(n, *fit);
}

// The bytes of a record of the layout whose first `fields` fields it holds.
int shapeLength(const Layout &layout, int fields)
{
    return fields < layout.fields.size() ? layout.fields.at(fields).rowBeginIndex : layout.blankRecord.size();
}

// The fields a record built from values holds: the shortest shape that holds the
// last value that is not empty.
template <typename Text>
int fieldsBuilt(const Layout &layout, int n, Text text)
{
    int last = n;
    while (last > 1 && text(last - 1).isEmpty())
        --last;
    return shapeHolding(layout, last);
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
    QStringList titles;
    for (const fieldType &field : layout.fields)
        titles << field.describe;
    // "第9行、第11行" and, past the listed ones, "等共12条记录".
    const auto recordList = [](const QVector<int> &records, int count, const QVector<bool> &blank = {}) {
        const bool allBlank = !blank.isEmpty() && !blank.contains(false);
        QStringList texts;
        for (int i = 0; i < records.size(); ++i)
            texts << QStringLiteral("第%1行").arg(qint64(records.at(i)) + 1)
                         + (!allBlank && i < blank.size() && blank.at(i) ? QStringLiteral("(空白记录)") : QString());
        QString where = texts.join(QStringLiteral("、"));
        if (allBlank)
            where += QStringLiteral("(空白记录)");
        if (count > records.size())
            where += QStringLiteral("等共%1条记录").arg(count);
        return where;
    };
    QStringList parts;
    if (result.records.size() != result.recordsBefore)
        parts << QStringLiteral("当前文件有%1条记录,导入后将有%2条记录").arg(result.recordsBefore).arg(result.records.size());
    const Deleted &deleted = result.deleted;
    if (deleted.count > 0)
        parts << QStringLiteral("当前文件") + recordList(deleted.listed, deleted.count, deleted.blank)
                     + QStringLiteral("不在Excel中,导入后将被删除");
    // "第1行[名称]末尾的全角空格、第3行[金额]的负号" and, past the listed ones, "等共7处".
    const auto placeList = [&titles](const QVector<QPair<int, int>> &places, const QStringList &what, int count) {
        QStringList texts;
        for (int i = 0; i < places.size(); ++i)
            texts << QStringLiteral("第%1行[%2]").arg(qint64(places.at(i).first) + 1).arg(titles.value(places.at(i).second))
                         + what.value(i);
        QString where = texts.join(QStringLiteral("、"));
        if (count > places.size())
            where += QStringLiteral("等共%1处").arg(count);
        return where;
    };
    for (const Unsure &unsure : result.unsure) {
        QString part = QStringLiteral("当前文件") + recordList(unsure.records, unsure.count)
                       + QStringLiteral("在Excel中无法分辨,只有%1行可能是它们,导入后将只保留%1条").arg(unsure.rows);
        if (unsure.lostCount > 0)
            part += QLatin1Char(',') + placeList(unsure.lost, unsure.what, unsure.lostCount) + QStringLiteral("将不保留");
        parts << part;
    }
    if (result.unsureCount > result.unsure.size())
        parts << QStringLiteral("另有%1组记录同样无法分辨").arg(result.unsureCount - result.unsure.size());
    const UnprovenRows &unproven = result.unproven;
    if (unproven.count > 0) {
        QStringList texts;
        for (const int row : unproven.listed)
            texts << QStringLiteral("第%1行").arg(qint64(row) + 2);
        QString where = texts.join(QStringLiteral("、"));
        if (unproven.count > unproven.listed.size())
            where += QStringLiteral("等共%1行").arg(unproven.count);
        parts << QStringLiteral("Excel") + where
                     + QStringLiteral("与当前文件中太多记录相似,无法确定各是哪一条记录,其中表格显示不出的字节将不保留");
    }
    const LostBytes &lost = result.lostBytes;
    if (lost.count > 0)
        parts << QStringLiteral("当前文件") + placeList(lost.listed, lost.what, lost.count) + QStringLiteral("将不保留");
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(";\r\n")) + QStringLiteral("。\r\n是否继续导入?选择\"否\"则当前文件保持不变");
}

namespace
{
// The readers of the open file's records for the match: all values of a record,
// of a record of a list, and one value, through the layout's decoders.
template <typename Definition>
void readRecordsWith(Layout *layout, const QList<QByteArray> &records, const Definition &definition,
                     int compressLevel,
                     QStringList (*rowValues)(QList<QByteArray> *, Definition *, int, int),
                     QString (*value)(QList<QByteArray> *, Definition *, int, int, int))
{
    if (records.isEmpty())
        return;
    layout->records = records;
    layout->recordValues = [records = QList<QByteArray>(records), definition = Definition(definition), compressLevel,
                            rowValues](int record) mutable {
        return rowValues(&records, &definition, compressLevel, record);
    };
    layout->valuesIn = [definition = Definition(definition), compressLevel, rowValues](const QList<QByteArray> &list,
                                                                                      int index) mutable {
        return rowValues(const_cast<QList<QByteArray> *>(&list), &definition, compressLevel, index);
    };
    layout->valueIn = [definition = Definition(definition), compressLevel, value](const QList<QByteArray> &list,
                                                                                 int index, int field) mutable {
        return value(const_cast<QList<QByteArray> *>(&list), &definition, compressLevel, index, field);
    };
}
} // namespace

Layout layoutOf(const OFDFileDefinition &definition, QTextCodec *codec, int compressLevel,
                const QList<QByteArray> &records)
{
    Layout layout;
    readRecordsWith<OFDFileDefinition>(&layout, records, definition, compressLevel,
                                       &Utils::getFormatRowValuesFromofdFileContentQByteArrayList,
                                       &Utils::getFormatValuesFromofdFileContentQByteArrayList);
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
    readRecordsWith<FIXEDFileDefinition>(&layout, records, definition, compressLevel,
                                         &Utils::getFormatRowValuesFromfixedFileContentQStringList,
                                         &Utils::getFormatValuesFromfixedFileContentQStringList);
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

namespace
{
// Whether an "N" value comes back from its cell as it stands: a plain decimal with
// exactly the field's decimals, no leading zero, at most 15 significant digits and
// no sign on a zero (most values a file shows).
bool givenBackAsIs(const QString &value, int decimals)
{
    const QChar *t = value.constData();
    const int n = value.size();
    int i = t[0] == QLatin1Char('-') ? 1 : 0;
    const int intStart = i;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
        ++i;
    const int intLength = i - intStart;
    if (intLength == 0 || intLength > 300 || (intLength > 1 && t[intStart] == QLatin1Char('0')))
        return false;
    if (decimals > 0) {
        if (i == n || t[i] != QLatin1Char('.'))
            return false;
        const int fracStart = ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i;
        if (i - fracStart != decimals)
            return false;
    }
    if (i != n)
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

// A value whose bytes are in doubt, as written: a character that is no text becomes
// a blank.
QString withBlanks(QString value)
{
    for (int at = FieldValidation::unstorableCharacterAt(value); at >= 0;
         at = FieldValidation::unstorableCharacterAt(value))
        value[at] = QLatin1Char(' ');
    return value;
}

// What the table does not show of a field's bytes, as the question names it after
// the field: "末尾的全角空格", "末尾被截断的字符", "的负号", ...
QString whatGoes(const fieldType &field, QTextCodec *codec, const QByteArray &bytes, const QString &shown)
{
    // Blanks that show as an empty value go only where the record gets shorter.
    if (shown.isEmpty() && !bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return b == ' '; }))
        return QStringLiteral("这个末尾的空白字段");
    const QChar replacement(QChar::ReplacementCharacter);
    if (shown.contains(replacement))
        return shown.endsWith(replacement) ? QStringLiteral("末尾被截断的字符") : QStringLiteral("中文件编码无法识别的字节");
    if (field.type == QLatin1String("N")) {
        // "-0" shows as "-0.00" but comes back from the workbook as 0.
        if (bytes.trimmed().startsWith('-') && !exportedCellText(shown, field).startsWith(QLatin1Char('-')))
            return QStringLiteral("的负号");
        if (bytes.startsWith(' '))
            return QStringLiteral("开头的空格");
    } else if (codec) {
        const QString text = codec->toUnicode(bytes);
        if (text.startsWith(shown)) {
            const QString tail = text.mid(shown.size());
            const bool blanks = std::all_of(tail.cbegin(), tail.cend(), [](QChar c) { return c.isSpace(); });
            if (blanks && tail.contains(QChar(0x3000)))
                return QStringLiteral("末尾的全角空格");
            if (blanks && !tail.isEmpty())
                return QStringLiteral("末尾的空白字符");
        }
    }
    return QStringLiteral("中表格显示不出的字节");
}

// Matches the workbook's rows with the open file's records (ImportMatch) and builds
// the new records: a row that is a record keeps its bytes whole, any other row is
// encoded from its values, and once every row was read the rows in step keep the
// bytes the match gives them, while rows of records that nothing tells apart are
// encoded from their values after all.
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
        , m_values(m_n)
        , m_cellOf(m_n)
    {
        const int count = layout.recordValues && layout.valuesIn && layout.valueIn ? layout.records.size() : 0;
        if (count == 0)
            return;
        ImportMatch::Records records;
        records.count = count;
        records.fields = m_n;
        records.values = [this](int record) { return m_layout.recordValues(record); };
        records.comparedValues = [this](int record) { return comparedValues(m_layout.recordValues(record)); };
        records.value = [this](int record, int field) {
            return exportedCellText(m_layout.valueIn(m_layout.records, record, field), m_layout.fields.at(field));
        };
        records.key = [this](const QStringList &values) { return recordKey(values); };
        records.fieldBytes = [this](int record) { return fieldBytesOf(record); };
        records.encoded = [this](int field, const QString &value) { return encodedValue(field, value); };
        records.builtFields = [this](const QStringList &values) { return builtFieldsOf(values); };
        if (m_layout.fieldCounts.size() >= 2)
            records.fieldCounts.assign(m_layout.fieldCounts.cbegin(), m_layout.fieldCounts.cend());
        records.rowValues = [this](int row) { return rowValues(row); };
        records.rowValue = [this](int row, int field) { return rowValue(row, field); };
        records.rowBytes = [this](int row) { return rowFieldBytes(row); };
        records.recordBytes = [this](int record) { return plainRecord(record); };
        records.rowRecordBytes = [this](int row) { return rowRecordBytes(row); };
        for (const fieldType &field : m_layout.fields)
            records.fieldSpans.emplace_back(qMax(0, field.rowBeginIndex), qMax(0, field.length));
        records.stopped = [this]() { return stopped(); };
        m_match = std::make_unique<ImportMatch>(std::move(records));
    }

    // The next data row of the workbook (a row without cells: a blank row between
    // rows of data). False when the import was stopped.
    bool addRow(const XlsxReader::Row &row)
    {
        ++m_rowsAdded;
        placeCells(row, &m_cellOf);
        m_textsMade = false;
        const int record = m_match ? m_match->addRow(CellsRow(*this)) : -1;
        if (record == -2)
            return false;
        if (record >= 0) {
            // The open file's record itself, not a copy of its bytes: a view into the
            // memory the file was read into costs no more than its place in the list.
            m_result->records << m_layout.records.at(record);
            m_result->sharesOpenRecords = true;
            return true;
        }
        makeTexts();
        // A value with a character that is no text may be one a record shows: which
        // bytes it takes is settled after the last row. Until then its fault waits,
        // and the record holds blanks there. Records are built past a fault too, so
        // that the match sees every row; the import gives none of them.
        const int dataIndex = m_rowsAdded - 1;
        QStringList errors;
        for (int c = 0; c < m_n; ++c) {
            const fieldType &field = m_layout.fields.at(c);
            const Cell *cell = m_cellOf.at(c);
            if (cell && cell->type == Cell::Type::FormulaWithoutValue)
                errors << QStringLiteral("Excel第[%1]行,字段[%2]是公式,但是文件中没有保存它的计算结果,请在Excel中打开并保存后再导入...")
                              .arg(row.number)
                              .arg(field.describe);
            if (!m_match || FieldValidation::unstorableCharacterAt(m_values[c].text) < 0) {
                checkValue(field, row.number, m_encoder, &m_values[c], &errors);
                continue;
            }
            QStringList waiting;
            checkValue(field, row.number, m_encoder, &m_values[c], &waiting);
            m_waiting.push_back({dataIndex, c, waiting, m_values[c].text});
            m_values[c].bytes = QByteArray(qMax(0, field.length), ' ');
            m_values[c].kept = true;
        }
        QByteArray built;
        if (errors.isEmpty() && !buildRecord(m_layout, m_encoder, m_values, row.number, &built, &errors))
            built.clear();
        if (m_match || m_result->errors.isEmpty())
            m_result->records << (m_compressor && !built.isEmpty() ? m_compressor->store(built) : built);
        m_result->errors << errors;
        capErrors(&m_result->errors, &m_unlisted);
        return true;
    }

    // After the last row: settles the match, gives the rows the bytes they keep,
    // encodes anew the rows of records nothing tells apart, and notes what the
    // question names. False when stopped.
    bool finish()
    {
        m_result->recordsBefore = m_layout.records.size();
        if (!m_match)
            return true;
        if (!m_match->finish())
            return false;
        // A waiting fault of a value that keeps no bytes, nor is written with blanks
        // in place of what is no text, is the row's.
        const ImportMatch::KeptFields &kept = m_match->keptFields();
        const std::vector<std::pair<int, int>> &blanked = m_match->blankedFields();
        const auto before = [](const ImportMatch::KeptField &a, const ImportMatch::KeptField &b) {
            return a.row != b.row ? a.row < b.row : a.field < b.field;
        };
        for (const Waiting &waiting : m_waiting) {
            ImportMatch::KeptField field;
            field.row = waiting.row;
            field.field = waiting.field;
            if (!std::binary_search(kept.cbegin(), kept.cend(), field, before)
                && !std::binary_search(blanked.cbegin(), blanked.cend(), std::make_pair(waiting.row, waiting.field)))
                m_result->errors << waiting.errors;
        }
        capErrors(&m_result->errors, &m_unlisted);
        if (!m_result->errors.isEmpty())
            return true;
        const std::vector<int> &rebuilt = m_match->rowsRebuilt();
        for (const int row : rebuilt) {
            const int record = m_match->recordOfRow(row);
            if (record >= 0) {
                m_result->records[row] = m_layout.records.at(record);
                continue;
            }
            const QStringList values = m_layout.recordValues(m_match->shownRecordOfRow(row));
            for (int c = 0; c < m_n; ++c) {
                FieldValue &value = m_values[c];
                value.text = exportedCellText(values.value(c), m_layout.fields.at(c));
                value.encoded = false;
                value.kept = false;
            }
            // Blank rows between rows of data are rows: data row i is workbook row i + 2.
            const int rowNumber = row + 2;
            QStringList errors;
            for (int c = 0; c < m_n; ++c) {
                FieldValue &value = m_values[c];
                // A value that cannot be stored keeps the bytes the match gives it, or
                // is written with blanks.
                if (FieldValidation::unstorableCharacterAt(value.text) >= 0) {
                    value.bytes = QByteArray(qMax(0, m_layout.fields.at(c).length), ' ');
                    value.kept = true;
                    continue;
                }
                checkValue(m_layout.fields.at(c), rowNumber, m_encoder, &value, &errors);
            }
            QByteArray built;
            if (errors.isEmpty() && buildRecord(m_layout, m_encoder, m_values, rowNumber, &built, &errors))
                m_result->records[row] = m_compressor ? m_compressor->store(built) : built;
            m_result->errors << errors;
        }
        capErrors(&m_result->errors, &m_unlisted);
        if (!m_result->errors.isEmpty())
            return true;
        // The bytes kept and the values written with blanks, row by row.
        size_t k = 0;
        size_t b = 0;
        while (k < kept.size() || b < blanked.size()) {
            const int row = b == blanked.size() || (k < kept.size() && kept[k].row < blanked[b].first) ? kept[k].row
                                                                                                      : blanked[b].first;
            QByteArray record = StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel);
            for (; k < kept.size() && kept[k].row == row; ++k) {
                const fieldType &field = m_layout.fields.at(kept[k].field);
                const QByteArray bytes = fieldBytesOf(kept[k].record).value(kept[k].field);
                if (bytes.size() != field.length)
                    continue;
                // Bytes kept past the end of the record built lengthen it to the
                // shortest shape that holds them, the fields between blank.
                const int end = shapeLength(m_layout, shapeHolding(m_layout, kept[k].field + 1));
                if (!holdsField(record, field) && end <= m_layout.blankRecord.size() && record.size() < end)
                    record += m_layout.blankRecord.mid(record.size(), end - record.size());
                if (holdsField(record, field))
                    std::memcpy(record.data() + field.rowBeginIndex, bytes.constData(), size_t(bytes.size()));
            }
            const int shownRecord = std::binary_search(rebuilt.cbegin(), rebuilt.cend(), row)
                                        ? m_match->shownRecordOfRow(row)
                                        : -1;
            for (; b < blanked.size() && blanked[b].first == row; ++b) {
                const int c = blanked[b].second;
                const fieldType &field = m_layout.fields.at(c);
                const QString text = shownRecord >= 0 ? m_layout.valueIn(m_layout.records, shownRecord, c)
                                                      : rowValue(row, c);
                const QByteArray bytes = encodedValue(c, withBlanks(text));
                if (!holdsField(record, field) || bytes.size() != field.length) {
                    m_result->errors << QStringLiteral("Excel第[%1]行数据导入时生成行数据异常,请重试...").arg(row + 2);
                    continue;
                }
                std::memcpy(record.data() + field.rowBeginIndex, bytes.constData(), size_t(bytes.size()));
            }
            m_result->records[row] = m_compressor ? m_compressor->store(record) : record;
        }
        if (!m_result->errors.isEmpty())
            return true;
        LostBytes &lost = m_result->lostBytes;
        lost.count = int(m_match->lostFields().size());
        for (const auto &field : m_match->lostFields()) {
            if (lost.listed.size() >= LostBytes::kListed)
                break;
            lost.listed << qMakePair(field.first, field.second);
            lost.what << whatGoes(field.first, field.second);
        }
        m_result->unsureCount = int(m_match->unsure().size());
        for (const ImportMatch::Unsure &set : m_match->unsure()) {
            if (m_result->unsure.size() >= Unsure::kListed)
                break;
            Unsure unsure;
            unsure.count = int(set.records.size());
            for (size_t i = 0; i < set.records.size() && i < size_t(Unsure::kListed); ++i)
                unsure.records << set.records[i];
            unsure.rows = set.rows;
            unsure.lostCount = int(set.lost.size());
            for (size_t i = 0; i < set.lost.size() && i < size_t(Unsure::kListed); ++i) {
                unsure.lost << qMakePair(set.lost[i].first, set.lost[i].second);
                unsure.what << whatGoes(set.lost[i].first, set.lost[i].second);
            }
            m_result->unsure << unsure;
        }
        UnprovenRows &unproven = m_result->unproven;
        unproven.count = int(m_match->unprovenRows().size());
        for (const int row : m_match->unprovenRows()) {
            if (unproven.listed.size() >= UnprovenRows::kListed)
                break;
            unproven.listed << row;
        }
        Deleted &deleted = m_result->deleted;
        deleted.count = int(m_match->deletedRecords().size());
        for (const int record : m_match->deletedRecords()) {
            if (deleted.listed.size() >= Deleted::kListed)
                break;
            deleted.listed << record;
            deleted.blank << m_match->isBlank(record);
        }
        return true;
    }

    int *unlisted() { return &m_unlisted; }

private:
    // The row in hand, as the match sees it.
    class CellsRow : public ImportMatch::Row
    {
    public:
        explicit CellsRow(ImportRun &run)
            : m_run(run)
        {
        }
        quint64 key() const override { return m_run.rowKey(); }
        bool keyTells() const override { return m_run.rowKeyTells(); }
        bool shows(int field, const QString &value) const override
        {
            return cellMatches(m_run.m_cellOf.at(field), value, m_run.m_layout.fields.at(field));
        }

    private:
        ImportRun &m_run;
    };

    bool stopped()
    {
        return m_progress && !m_progress->poll();
    }

    QByteArray plainRecord(int record) const
    {
        return StoredRecord::plain(m_layout.records.at(record), m_layout.compressLevel);
    }

    bool holdsField(const QByteArray &record, const fieldType &field) const
    {
        return field.rowBeginIndex >= 0 && field.length >= 0 && field.rowBeginIndex + field.length <= record.size();
    }

    // The bytes of each field of an open record; null beyond its end.
    QList<QByteArray> fieldBytesOf(int record) const
    {
        return fieldsOf(plainRecord(record));
    }

    // The bytes of each field of a record's bytes; null beyond its end.
    QList<QByteArray> fieldsOf(const QByteArray &bytes) const
    {
        QList<QByteArray> fields;
        for (const fieldType &field : m_layout.fields)
            fields << (holdsField(bytes, field) ? bytes.mid(field.rowBeginIndex, field.length) : QByteArray());
        return fields;
    }

    // The place of a row's field among the waiting faults, or -1.
    int waitingIndex(int row, int field) const
    {
        const auto it = std::lower_bound(m_waiting.cbegin(), m_waiting.cend(), std::make_pair(row, field),
                                         [](const Waiting &w, const std::pair<int, int> &key) {
                                             return std::make_pair(w.row, w.field) < key;
                                         });
        return it != m_waiting.cend() && it->row == row && it->field == field ? int(it - m_waiting.cbegin()) : -1;
    }

    // The bytes of each field of a new record built from a row; null where its value
    // cannot be stored (and where the row built none).
    QList<QByteArray> rowFieldBytes(int row) const
    {
        QList<QByteArray> fields;
        if (row >= 0 && row < m_result->records.size() && !m_result->records.at(row).isEmpty())
            fields = fieldsOf(StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel));
        while (fields.size() < m_n)
            fields << QByteArray();
        for (int c = 0; c < m_n; ++c) {
            if (waitingIndex(row, c) >= 0)
                fields[c] = QByteArray();
        }
        return fields;
    }

    // The bytes of the record built from a row; null where a value the row shows is
    // not in them (one that waits for the bytes the match gives it) or none was built.
    QByteArray rowRecordBytes(int row) const
    {
        if (row < 0 || row >= m_result->records.size() || m_result->records.at(row).isEmpty())
            return QByteArray();
        const auto waiting = std::lower_bound(m_waiting.cbegin(), m_waiting.cend(), row,
                                              [](const Waiting &w, int r) { return w.row < r; });
        if (waiting != m_waiting.cend() && waiting->row == row)
            return QByteArray();
        return StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel);
    }

    // The values a row that keeps no record whole shows, as a record would show them.
    QStringList rowValues(int row) const
    {
        QStringList values;
        if (row >= 0 && row < m_result->records.size() && !m_result->records.at(row).isEmpty())
            values = comparedValues(m_layout.valuesIn(m_result->records, row));
        while (values.size() < m_n)
            values << QString();
        for (int c = 0; c < m_n; ++c) {
            const int waiting = waitingIndex(row, c);
            if (waiting >= 0)
                values[c] = m_waiting[size_t(waiting)].text;
        }
        return values;
    }

    QString rowValue(int row, int field) const
    {
        const int waiting = waitingIndex(row, field);
        if (waiting >= 0)
            return m_waiting[size_t(waiting)].text;
        if (row < 0 || row >= m_result->records.size() || m_result->records.at(row).isEmpty())
            return QString();
        return exportedCellText(m_layout.valueIn(m_result->records, row, field), m_layout.fields.at(field));
    }

    // Values as the workbook gives them back, one per field (a field past a short
    // record's end shows empty).
    QStringList comparedValues(QStringList values) const
    {
        for (int c = 0; c < m_n && c < values.size(); ++c)
            values[c] = exportedCellText(values.at(c), m_layout.fields.at(c));
        while (values.size() < m_n)
            values << QString();
        return values;
    }

    // What the table does not show of a record's field: "末尾的全角空格", ...
    QString whatGoes(int record, int field) const
    {
        const QByteArray bytes = fieldBytesOf(record).value(field);
        const QString shown = m_layout.valueIn(m_layout.records, record, field);
        return XlsxImport::whatGoes(m_layout.fields.at(field), m_encoder.codec(), bytes, shown);
    }

    // The bytes a value the table shows is encoded to; null when it cannot be.
    QByteArray encodedValue(int c, const QString &shownValue)
    {
        const fieldType &field = m_layout.fields.at(c);
        FieldValue value;
        value.text = exportedCellText(shownValue, field);
        QStringList errors;
        const int before = errors.size();
        checkValue(field, 0, m_encoder, &value, &errors);
        if (errors.size() > before)
            return QByteArray();
        fieldType alone = field;
        alone.rowBeginIndex = 0;
        QByteArray bytes(qMax(0, field.length), ' ');
        value.encoded = false;
        if (!placeValue(alone, m_encoder, value, &bytes))
            return QByteArray();
        return bytes;
    }

    // The bytes of each field of the record built from shown values; null past its
    // end and where a value cannot be stored.
    QList<QByteArray> builtFieldsOf(const QStringList &values)
    {
        const int count = fieldsBuilt(m_layout, m_n, [&values](int c) { return values.value(c); });
        QList<QByteArray> fields;
        for (int c = 0; c < m_n; ++c)
            fields << (c < count ? encodedValue(c, values.value(c)) : QByteArray());
        return fields;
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
        if (m_textsMade)
            return;
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            FieldValue &value = m_values[c];
            value.text = cell ? cellText(*cell, m_layout.fields.at(c)) : QString();
            value.encoded = false;
            value.kept = false;
        }
        m_textsMade = true;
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
                key.addText(isNumberField(field) ? exportedCellText(value, field) : value);
        }
        return key.value();
    }

    // The key of the row in hand. A text cell of a field that is no number is its
    // own text; the others are read as their field reads them, and a number field's
    // text that is a number (typed as text) is keyed as that number, as a record's.
    quint64 rowKey() const
    {
        ValuesKey key;
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            const fieldType &field = m_layout.fields.at(c);
            if (!cell || cell->type == Cell::Type::EmptyText) {
                key.addEmpty();
            } else if (isNumberField(field) && cell->type == Cell::Type::Number) {
                key.addNumber(cell->number);
            } else if (!isNumberField(field) && cell->type != Cell::Type::Number) {
                key.addText(cell->text);
            } else {
                const QString text = m_textsMade ? m_values.at(c).text : cellText(*cell, field);
                double number = 0;
                if (isNumberField(field) && XlsxExport::numberOf(text, &number))
                    key.addNumber(number);
                else
                    key.addText(text);
            }
        }
        return key.value();
    }

    // Whether a record of another key cannot be what the row in hand shows: not
    // where a number field holds a text, which the key takes as a text and the
    // record's as a number.
    bool rowKeyTells() const
    {
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            if (cell && isNumberField(m_layout.fields.at(c)) && cell->type != Cell::Type::Number
                && cell->type != Cell::Type::EmptyText)
                return false;
        }
        return true;
    }

    const Layout &m_layout;
    FieldEncoder &m_encoder;
    RecordCompressor *m_compressor;
    TaskProgress *m_progress;
    Result *m_result;
    const int m_n;
    QVector<FieldValue> m_values;
    QVector<const Cell *> m_cellOf;
    bool m_textsMade = false;
    int m_rowsAdded = 0;
    // Faults of values that may keep a record's bytes: (data row, field, texts, the
    // value), by row and field.
    struct Waiting
    {
        int row = 0;
        int field = 0;
        QStringList errors;
        QString text;
    };
    std::vector<Waiting> m_waiting;
    std::unique_ptr<ImportMatch> m_match;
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
        result.lostBytes = LostBytes();
        result.unsure.clear();
        result.unsureCount = 0;
        result.deleted = Deleted();
        result.unproven = UnprovenRows();
    }
    result.outcome = result.errors.isEmpty() ? TaskResult::Success : TaskResult::Error;
    return result;
}
} // namespace
} // namespace XlsxImport
