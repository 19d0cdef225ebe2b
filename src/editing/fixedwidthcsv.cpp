#include "editing/fixedwidthcsv.h"

#include <cstring>

#include <QTextCodec>

#include "editing/textexport.h"
#include "model/asciibytes.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/textslices.h"

namespace
{
// The white space the decoders trim (QChar::isSpace), for bytes and characters.
inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isSpace(QChar c)
{
    return c.isSpace();
}

inline void appendRange(QByteArray &out, const char *p, int n)
{
    out.append(p, n);
}
inline void appendRange(QString &out, const QChar *p, int n)
{
    out.append(p, n);
}

// The shown text of a field, as the record decoders make it: "C", "A" and "TEXT"
// without trailing white space; "N" without leading zeros (one digit of the
// integer part stays) and with the implied decimal point; other types as stored.
template <typename Char, typename Out>
void appendFormatted(int format, const Char *t, int size, int length, int decimals, Out &out)
{
    if (format == 0) { // trimmed
        while (size > 0 && isSpace(t[size - 1]))
            --size;
        appendRange(out, t, size);
        return;
    }
    if (format == 2) { // as stored
        appendRange(out, t, size);
        return;
    }
    int first = 0;
    int last = size - 1;
    while (first <= last && isSpace(t[first]))
        ++first;
    if (first > last)
        return;
    while (isSpace(t[last]))
        --last;
    if (first == last && t[first] == Char('0')) {
        appendRange(out, t + first, 1);
        return;
    }
    const int width = qMax(0, length - decimals);
    const int sign = size > 0 && t[0] == Char('-') ? 1 : 0;
    const int limit = width - sign - 1;
    int zeros = 0;
    while (zeros < limit && sign + zeros < size && t[sign + zeros] == Char('0'))
        ++zeros;
    const int intEnd = qMin(width, size);
    appendRange(out, t, sign);
    if (sign + zeros < intEnd)
        appendRange(out, t + sign + zeros, intEnd - sign - zeros);
    if (decimals > 0) {
        const Char point('.');
        appendRange(out, &point, 1);
        const int from = qMax(0, size - decimals);
        appendRange(out, t + from, size - from);
    }
}

int fieldLimit(const OFDFileDefinition &layout)
{
    return layout.getFieldCount();
}
int fieldLimit(const FIXEDFileDefinition &layout)
{
    return layout.getFieldCountMax();
}
} // namespace

FixedWidthCsvLines::FixedWidthCsvLines(const OFDFileDefinition &layout, QTextCodec *outputCodec, QChar separator)
{
    setUp(layout, QTextCodec::codecForName("GB18030"), outputCodec, separator);
}

FixedWidthCsvLines::FixedWidthCsvLines(const FIXEDFileDefinition &layout, QTextCodec *outputCodec, QChar separator)
{
    setUp(layout, layout.getCodec(), outputCodec, separator);
    if (layout.getFieldlengthtype() == 1)
        m_usable = false;
}

template <typename Layout>
void FixedWidthCsvLines::setUp(const Layout &layout, QTextCodec *recordCodec, QTextCodec *outputCodec,
                               QChar separator)
{
    m_recordCodec = recordCodec;
    m_outputCodec = outputCodec;
    m_separator = separator;
    m_separatorByte = char(separator.unicode());
    const auto fields = layout.getFieldList();
    const int count = qMin(fieldLimit(layout), fields.size());
    for (int i = 0; i < count; ++i) {
        const auto &def = fields.at(i);
        Field field;
        const QString type = def.getFieldType();
        if (type == QLatin1String("C") || type == QLatin1String("A") || type == QLatin1String("TEXT"))
            field.format = Format::Trimmed;
        else if (type == QLatin1String("N"))
            field.format = Format::Number;
        field.begin = def.getRowBeginIndex();
        field.length = def.getLength();
        field.decimals = def.getDecLength();
        m_fields.append(field);
    }
    m_usable = separator.unicode() < 0x80 && TextSlices::readsAsciiAsAscii(recordCodec)
               && TextSlices::readsAsciiAsAscii(outputCodec);
    m_sameEncoding = recordCodec && outputCodec && TextSlices::mibOf(recordCodec) == TextSlices::mibOf(outputCodec);
}

FixedWidthCsvLines::~FixedWidthCsvLines() = default;

QByteArray FixedWidthCsvLines::encode(const QString &text) const
{
    return TextSlices::encode(m_outputCodec, text);
}

void FixedWidthCsvLines::appendDecoded(const Field &field, const char *bytes, QByteArray &out, int index, int column,
                                       TextExport::ChangedValues *changed) const
{
    int cutBytes = 0;
    QString text = TextSlices::decode(m_recordCodec, bytes, field.length, &cutBytes);
    const bool undecodable = text.contains(QChar(QChar::ReplacementCharacter));
    if (undecodable && m_sameEncoding && field.format != Format::Number) {
        appendOriginal(field, text, cutBytes, bytes, out);
        if (changed)
            changed->undecodableKept.note(index, column);
        return;
    }
    if (undecodable && changed)
        changed->undecodable.note(index, column);
    if (field.format == Format::Trimmed)
        TextSlices::chopTrailingSpace(text, cutBytes > 0);
    QString value;
    appendFormatted(int(field.format), text.constData(), text.size(), field.length, field.decimals, value);
    const QString quoted = TextExport::csvField(value, m_separator);
    const QByteArray encoded = encode(quoted);
    // The codec writes "?" for a character it cannot hold (U+FFFD among them, noted
    // above): only more of them than the text has asks for the slower exact test.
    if (changed && encoded.count('?') > quoted.count(QLatin1Char('?'))
        && !TextExport::encodesWhole(m_outputCodec, TextExport::withoutReplacements(quoted)))
        changed->unencodable.note(index, column);
    out += encoded;
}

void FixedWidthCsvLines::appendOriginal(const Field &field, const QString &text, int cutBytes, const char *bytes,
                                        QByteArray &out) const
{
    // The bytes as stored; a text field loses the white space at its end as its
    // decoded value does (blanks beyond ASCII, such as U+3000, as their bytes),
    // also before a character cut at its end, whose bytes stay last.
    const QByteArray stored(bytes, field.length);
    QByteArray value = stored;
    if (field.format == Format::Trimmed) {
        const QString body = cutBytes > 0 ? text.left(text.size() - 1) : text;
        value.chop(cutBytes);
        int kept = body.size();
        while (kept > 0 && body.at(kept - 1).isSpace())
            --kept;
        const QByteArray trailing = encode(body.mid(kept));
        if (value.endsWith(trailing)) {
            value.chop(trailing.size());
        } else {
            while (!value.isEmpty() && isSpace(value.at(value.size() - 1)))
                value.chop(1);
        }
        value += stored.right(cutBytes);
    }
    // Always quoted: the bytes that do not decode may be the first ones of a cut
    // character, which a reader in this encoding would join with a separator such
    // as "|" that follows, but never with the closing quote.
    value.replace('"', "\"\"");
    out += '"';
    out += value;
    out += '"';
}

void FixedWidthCsvLines::append(const QByteArray &record, QByteArray &out, int index,
                                TextExport::ChangedValues *changed) const
{
    const char *rec = record.constData();
    const int size = record.size();
    const int count = m_fields.size();
    int i = 0;
    for (; i < count; ++i) {
        const Field &field = m_fields.at(i);
        if (field.begin < 0 || field.length < 0 || size < field.begin + field.length)
            break;
        if (i > 0)
            out += m_separatorByte;
        const char *p = rec + field.begin;
        if (!isAsciiBytes(p, field.length)) {
            appendDecoded(field, p, out, index, i, changed);
            continue;
        }
        const int start = out.size();
        appendFormatted(int(field.format), p, field.length, field.length, field.decimals, out);
        // Quoted as csvField quotes: only when the value holds the separator, a
        // quote or a line break (rare: the value is redone then).
        const char *v = out.constData() + start;
        const int n = out.size() - start;
        for (int k = 0; k < n; ++k) {
            const char c = v[k];
            if (c == m_separatorByte || c == '"' || c == '\n' || c == '\r') {
                const QString quoted = TextExport::csvField(QString::fromLatin1(v, n), m_separator);
                out.truncate(start);
                out += quoted.toLatin1();
                break;
            }
        }
    }
    // The columns of the fields not reached stay empty.
    for (int k = qMax(i, 1); k < count; ++k)
        out += m_separatorByte;
    out += "\r\n";
}
