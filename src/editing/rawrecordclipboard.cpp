/*
 * Builds and reads the clipboard text that moves raw records between open files of one layout. On
 * copy, recordLine decodes each record with the file's codec without loss, and build joins the
 * contact line, the section and the record lines. On paste, parse normalizes line breaks and
 * checks the two header lines. It then encodes every record line back, checking each for
 * encodability, allowed length and NUL or break bytes. Records are returned only when every line
 * passes. After an Unstorable result, unstorablePlace names the field that holds the bad byte.
 */
#include "editing/rawrecordclipboard.h"

#include <QTextCodec>

#include "editing/fieldvalidation.h"
#include "model/positionedfielddefinition.h"
#include "model/utils.h"

namespace RawRecordClipboard
{
const char *const kContact = "tavrello.com";

namespace
{
const QString kLineBreak = QStringLiteral("\r\n");

// The overloads let firstUnstorable scan both bytes and characters; going through uchar keeps
// bytes above 0x7F from turning negative.
inline ushort codeOf(char c)
{
    return uchar(c);
}
inline ushort codeOf(QChar c)
{
    return c.unicode();
}

// A NUL, a line feed or a carriage return among the bytes of a record or the
// characters of a text; -1 when none.
template <typename Text>
int firstUnstorable(const Text &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = codeOf(text.at(i));
        if (c == 0 || c == '\n' || c == '\r')
            return i;
    }
    return -1;
}
} // namespace

QString firstLine(const QString &layoutFile)
{
    return layoutFile + QStringLiteral("|Author:") + QLatin1String(kContact);
}

QString build(const QString &layoutFile, const QString &section, const QStringList &recordLines)
{
    return firstLine(layoutFile) + kLineBreak + section + kLineBreak + recordLines.join(kLineBreak);
}

bool recordLine(QTextCodec *codec, const QByteArray &record, QString *line)
{
    return Utils::decodeWithoutLoss(codec, record, line);
}

Parsed parse(const QString &text, const QString &layoutFile, const QString &section, QTextCodec *codec,
             const std::function<bool(int length)> &lengthAllowed)
{
    Parsed result;
    QString normalized = text;
    // "\r\n" is replaced first so it becomes one break. Replacing lone '\r' first would turn
    // "a\r\nb" into "a\n\nb", with an empty record between.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A text ending with a line break: the empty part after it is no record.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    if (lines.size() < 3 || !lines.at(0).contains(QLatin1String("Author"))) {
        result.status = Status::NoData;
        return result;
    }
    if (lines.at(1) != section) {
        result.status = Status::OtherLayout;
        result.section = lines.at(1);
        return result;
    }
    if (lines.at(0) != firstLine(layoutFile)) {
        result.status = Status::OtherVersion;
        return result;
    }

    // Every line is checked before anything is inserted, from the last one back.
    QList<QByteArray> records;
    // Slots are made up front so the backward check can fill each line's bytes at index i - 2.
    records.reserve(lines.size() - 2);
    for (int i = 2; i < lines.size(); ++i)
        records.append(QByteArray());
    // Walking from the end makes lineNumber the last failing line. Any failure returns before
    // records reach the result.
    for (int i = lines.size() - 1; i >= 2; --i) {
        QByteArray &bytes = records[i - 2];
        if (!Utils::encodeWithoutSubstitutes(codec, lines.at(i), &bytes)) {
            result.status = Status::Unencodable;
            result.lineNumber = i + 1;
            return result;
        }
        // A missing lengthAllowed rejects every line as BadLength.
        if (!lengthAllowed || !lengthAllowed(bytes.size())) {
            result.status = Status::BadLength;
            result.lineNumber = i + 1;
            return result;
        }
        const int unstorable = firstUnstorable(bytes);
        if (unstorable >= 0) {
            result.status = Status::Unstorable;
            result.lineNumber = i + 1;
            result.unstorableRecord = bytes;
            result.unstorableOffset = unstorable;
            return result;
        }
    }
    result.status = Status::Ok;
    // Records are handed over only here, so every failed parse returns an empty list.
    result.records.swap(records);
    return result;
}

QString unstorablePlace(const Parsed &parsed, const QList<PositionedFieldDefinition> &fields, QTextCodec *codec)
{
    // The bytes are decoded with the codec, or as Latin-1 without one. When the text holds no NUL
    // or break, the whole length is passed as the place.
    auto described = [codec](const QByteArray &bytes) {
        const QString text = codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
        const int at = firstUnstorable(text);
        return FieldValidation::unstorableText(text, at < 0 ? text.size() : at);
    };
    const QByteArray &record = parsed.unstorableRecord;
    const int offset = parsed.unstorableOffset;
    // A field covers byte offsets begin..begin+length-1, so begin 10 and length 5 cover 10..14.
    // Only that field's bytes are described.
    for (const PositionedFieldDefinition &f : fields) {
        const int begin = f.getRowBeginIndex();
        if (offset >= begin && offset < begin + f.getLength())
            return QStringLiteral("的字段[%1]").arg(f.getFieldDescribe()) + described(record.mid(begin, f.getLength()));
    }
    // When no field covers the offset, the whole record is described.
    return described(record);
}
} // namespace RawRecordClipboard
