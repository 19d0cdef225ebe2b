/*
 * Builds the text a QR code carries for the first selected table range and draws that text as a
 * symbol image. build picks the shape of the text from the range size: one cell, one row, one
 * column, or a block. Each shared value that holds U+FFFD is noted by record and column. The
 * finished text is refused when it is blank, when it has too many cells, or when its UTF-8 size is
 * too large. refusalMessage and undecodableNotice turn the resulting Text into messages.
 * symbolImage works on any string, apart from build.
 */
#include "editing/qrsharetext.h"

#include <algorithm>
#include <vector>

#include <qrcodegen.hpp>

#include "model/utils.h"

namespace QrShareText
{
namespace
{
// The Extended Channel Interpretation that names UTF-8.
constexpr long kUtf8Eci = 26;

// Thousands separators are added only when isNumeric is set and says yes for the column; an unset
// std::function tests false, so the check guards the call.
QString formatted(const Source &source, int column, const QString &value)
{
    return source.isNumeric && source.isNumeric(column) ? Utils::CovertDoubleQStringWithThousandSplit(value) : value;
}

// Notes the value of a cell when it holds bytes that are no text.
void noteValue(Text &result, const Source &source, int row, int column, const QString &value)
{
    // The record index comes from recordOf when the source gives it, else the table row stands for
    // the record.
    if (value.contains(QChar(QChar::ReplacementCharacter)))
        result.undecodable.note(source.recordOf ? source.recordOf(row) : row, column);
}
} // namespace

Text build(const QList<Range> &ranges, const Source &source)
{
    Text result;
    if (!ranges.isEmpty()) {
        const Range &r = ranges.first();
        // Bounds are inclusive, so top 3 and bottom 5 give 3 rows.
        const int rows = r.bottom - r.top + 1;
        const int columns = r.right - r.left + 1;
        QString &text = result.text;
        // A single cell is never refused for cell count; a cell with no item leaves the text
        // empty, which ends as Blank.
        if (rows == 1 && columns == 1) {
            source.cellText(r.top, r.left, &text);
            noteValue(result, source, r.top, r.left, text);
        } else if (rows == 1) {
            // This is checked before the general count, so a 1×121 row is refused here.
            if (columns > kMaxCells) {
                result.refusal = Refusal::TooManyCells;
                return result;
            }
            QStringList lines;
            for (int c = r.left; c <= r.right; ++c) {
                QString line = source.headerText(c);
                QString value;
                // A cell with no item still gives its header line, without a value.
                if (source.cellText(r.top, c, &value)) {
                    line += QLatin1Char(' ') + value;
                    noteValue(result, source, r.top, c, value);
                }
                lines << line;
            }
            text = lines.join(QStringLiteral("\r\n"));
        } else if (qint64(rows) * columns > kMaxCells) {
            result.refusal = Refusal::TooManyCells;
            return result;
        } else if (columns == 1) {
            // Values come from the record store, not from the table's shown text. An empty value
            // adds no line break, so "a", "", "b" give "a\r\nb".
            for (int row = r.top; row <= r.bottom; ++row) {
                const QString value = formatted(source, r.left, source.fieldValue(row, r.left));
                noteValue(result, source, row, r.left, value);
                text += value;
                if (row != r.bottom && !value.isEmpty())
                    text += QStringLiteral("\r\n");
            }
        } else {
            QStringList titles;
            for (int c = r.left; c <= r.right; ++c)
                titles << source.headerText(c);
            // The title line is always followed by a break, even when no record value follows.
            text = titles.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
            for (int row = r.top; row <= r.bottom; ++row) {
                const QStringList values = source.recordValues(row);
                // A record with fewer values than the range's right column stops at its own last
                // value.
                for (int c = r.left; c <= r.right && c < values.size(); ++c) {
                    noteValue(result, source, row, c, values.at(c));
                    text += formatted(source, c, values.at(c));
                    // A space goes between values. A break follows either the range's last column
                    // or the record's last value, unless the row is the last one. For example,
                    // with columns 1..3 and a record of 2 values, the break comes after column 1.
                    if (c < r.right && c != values.size() - 1)
                        text += QLatin1Char(' ');
                    else if (row != r.bottom)
                        text += QStringLiteral("\r\n");
                }
            }
        }
    }
    // Spaces and breaks alone count as blank, so empty headers with empty values are refused. An
    // empty range list also ends here with empty text.
    QString blank = result.text;
    blank.remove(QStringLiteral("\r\n")).remove(QLatin1Char(' '));
    if (blank.isEmpty()) {
        result.refusal = Refusal::Blank;
        return result;
    }
    // Size is counted in UTF-8 bytes, so 767 three-byte Chinese characters make 2301 bytes and are
    // refused.
    result.bytes = result.text.toUtf8().size();
    if (result.bytes > kMaxBytes)
        result.refusal = Refusal::TooManyBytes;
    return result;
}

// None gives an empty string; only TooManyBytes puts the byte count into its message.
QString refusalMessage(const Text &text)
{
    switch (text.refusal) {
    case Refusal::None:
        break;
    case Refusal::TooManyCells:
        return QStringLiteral("数据太多了,生成二维码的数据限制最多120个单元格且不大于2300字节");
    case Refusal::Blank:
        return QStringLiteral("没有有效数据可供生成二维码,数据为空或者全是空格!!!");
    case Refusal::TooManyBytes:
        return QStringLiteral("数据太多了,生成二维码的数据限制最多120个单元格且不大于2300字节,当前%1字节").arg(text.bytes);
    }
    return QString();
}

QString undecodableNotice(const Text &text, const QStringList &titles)
{
    // Delegates to the ReplacementCells notice, with the QR-specific phrase as the prefix.
    return text.undecodable.notice(titles, QStringLiteral("二维码中为"));
}

QImage symbolImage(const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    // A UTF-8 byte at or above 0x80 belongs only to a non-ASCII character, so checking bytes is
    // enough.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    try {
        // The library picks the mode (numeric, alphanumeric or bytes) of an ASCII
        // text; one holding a NUL character goes as bytes whole. Other text goes as
        // bytes marked UTF-8 (ECI 26) ahead of them: without the mark a reader
        // guesses the encoding of the bytes, and reads "café" in some other one.
        const std::vector<std::uint8_t> data(bytes.cbegin(), bytes.cend());
        const qrcodegen::QrCode code =
            !ascii ? qrcodegen::QrCode::encodeSegments(
                         {qrcodegen::QrSegment::makeEci(kUtf8Eci), qrcodegen::QrSegment::makeBytes(data)},
                         qrcodegen::QrCode::Ecc::MEDIUM)
            : bytes.contains('\0') ? qrcodegen::QrCode::encodeBinary(data, qrcodegen::QrCode::Ecc::MEDIUM)
                                   : qrcodegen::QrCode::encodeText(bytes.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        // The image is exactly size×size modules, with no light border added around them.
        const int n = code.getSize();
        QImage image(n, n, QImage::Format_RGB32);
        for (int y = 0; y < n; ++y) {
            // Format_RGB32 stores one 32-bit QRgb per pixel, which lets the scan line be written
            // as QRgb values.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < n; ++x)
                line[x] = code.getModule(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
        }
        // The message is cleared on success, so a reused error string keeps no earlier failure.
        if (error)
            error->clear();
        return image;
    } catch (const qrcodegen::data_too_long &) {
        if (error)
            *error = QStringLiteral("数据太多了,无法生成二维码");
    }
    // Only data_too_long is caught; that case yields the null image.
    return QImage();
}
} // namespace QrShareText
