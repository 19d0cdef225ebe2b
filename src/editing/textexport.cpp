#include "editing/textexport.h"

#include <QIODevice>
#include <QTextCodec>

#include "checks/reportwriter.h"
#include "editing/webencodings.h"
#include "model/filewrites.h"
#include "model/taskprogress.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace TextExport
{
namespace
{
const int kUtf8Mib = 106;

// Encodes the text of one export piece by piece with one converter state (a UTF-8
// file gets no byte-order mark), and tells whether the last piece held characters
// the codec could not hold. A null codec writes UTF-8.
class PieceEncoder
{
public:
    explicit PieceEncoder(QTextCodec *codec)
        : m_codec(codec),
          m_state(codec && codec->mibEnum() == kUtf8Mib ? QTextCodec::IgnoreHeader : QTextCodec::DefaultConversion)
    {
    }

    QByteArray operator()(const QString &text)
    {
        if (!m_codec)
            return text.toUtf8();
        const int before = m_state.invalidChars;
        QByteArray bytes = m_codec->fromUnicode(text.constData(), text.size(), &m_state);
        m_lastLost = m_state.invalidChars != before;
        m_anyLost = m_anyLost || m_lastLost;
        return bytes;
    }
    bool lastPieceLost() const { return m_lastLost; }
    // Whether a piece since the last call held characters the codec could not hold.
    bool takeLost()
    {
        const bool lost = m_anyLost;
        m_anyLost = false;
        return lost;
    }

private:
    QTextCodec *m_codec;
    QTextCodec::ConverterState m_state;
    bool m_lastLost = false;
    bool m_anyLost = false;
};

// The common loop of the writers: the head, then the records of the range with a
// write and a progress point after every batch and after the last record, then
// the foot. appendRecord(index, buffer) adds one record's text or bytes, which
// encode() turns into the bytes written; afterBatch(first, end) follows the write
// of the records [first, end).
template <typename Buffer, typename Encode, typename AppendRecord, typename AfterBatch>
Outcome writeBatches(QIODevice *device, Encode &encode, const Buffer &head, const ExportRange &range,
                     AppendRecord appendRecord, AfterBatch afterBatch, const Buffer &foot, TaskProgress *progress)
{
    if (!FileWrites::writeAll(device, encode(head)))
        return Outcome::WriteFailed;
    Buffer buffer;
    int done = 0;
    int first = range.begin;
    for (int record = range.begin; record < range.end; ++record) {
        appendRecord(record, buffer);
        ++done;
        if (done % kBatch == 0 || record + 1 == range.end) {
            if (!FileWrites::writeAll(device, encode(buffer)))
                return Outcome::WriteFailed;
            buffer.resize(0);
            afterBatch(first, record + 1);
            first = record + 1;
            if (progress && !progress->step(done))
                return Outcome::Cancelled;
        }
    }
    if (!foot.isEmpty() && !FileWrites::writeAll(device, encode(foot)))
        return Outcome::WriteFailed;
    return Outcome::Finished;
}

// What a writer of decoded values notes of the values of a record: those holding
// U+FFFD as they are decoded, and, after a batch in which the codec put "?" for
// characters it could not hold, the values of the batch that hold one other than
// U+FFFD.
class ChangeNotes
{
public:
    // privateUseByReference: the output names private-use characters by reference
    // (an HTML page), which are then never lost.
    ChangeNotes(QTextCodec *codec, const ExportTable &table, ChangedValues *changed, bool privateUseByReference = false)
        : m_codec(codec), m_table(table), m_changed(changed), m_privateUseByReference(privateUseByReference)
    {
    }

    void record(int index, const QStringList &values) const
    {
        if (m_changed)
            m_changed->undecodable.noteValues(index, values);
    }

    void batch(int first, int end, bool lost) const
    {
        if (!m_changed || !lost)
            return;
        for (int r = first; r < end; ++r) {
            const QStringList values = m_table.values(r);
            for (int c = 0; c < values.size(); ++c) {
                if (!encodesWhole(m_codec, written(values.at(c))))
                    m_changed->unencodable.note(r, c);
            }
        }
    }

private:
    // What of a value goes through the codec.
    QString written(const QString &value) const
    {
        QString rest = withoutReplacements(value);
        if (m_privateUseByReference)
            WebEncodings::privateUseAsReferences(rest);
        return rest;
    }

    QTextCodec *m_codec;
    const ExportTable &m_table;
    ChangedValues *m_changed;
    bool m_privateUseByReference;
};

bool needsQuotes(const QString &value, QChar separator)
{
    for (const QChar c : value) {
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}
} // namespace

ChangedValues ChangedValues::forOutput(QTextCodec *codec)
{
    ChangedValues changed;
    if (codec)
        changed.encodingName = QString::fromLatin1(codec->name());
    // The codecs write "?" for what they cannot hold.
    if (!encodesWhole(codec, QString(QChar(QChar::ReplacementCharacter))))
        changed.replacementWritten = QStringLiteral("?");
    return changed;
}

QString ChangedValues::notice(const QStringList &titles) const
{
    // A text export is not read back: only where the bytes went is said.
    const QString attention = QStringLiteral(",注意:");
    const QString undecodableBytes = QStringLiteral("含有文件编码无法识别的字节,");
    QString text;
    if (undecodable.count > 0)
        text += attention + undecodable.places(titles) + undecodableBytes
                + QStringLiteral("已导出为\"%1\"").arg(replacementWritten);
    if (undecodableKept.count > 0)
        text += attention + undecodableKept.places(titles) + undecodableBytes + QStringLiteral("已按原字节写出");
    const QString lost = QStringLiteral("含有导出编码%1无法表示的字符,已导出为\"?\"").arg(encodingName);
    if (unencodable.count > 0)
        text += attention + unencodable.places(titles) + lost;
    if (titlesLost)
        text += attention + QStringLiteral("标题行") + lost;
    return text;
}

bool encodesWhole(QTextCodec *codec, const QString &text)
{
    if (!codec)
        return true;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    codec->fromUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0;
}

QString withoutReplacements(const QString &text)
{
    QString rest = text;
    rest.remove(QChar(QChar::ReplacementCharacter));
    return rest;
}

QString csvField(const QString &value, QChar separator)
{
    if (!needsQuotes(value, separator))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &values, int columns, QChar separator)
{
    QString line;
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += separator;
        if (i < values.size())
            line += csvField(values.at(i), separator);
    }
    line += QLatin1String("\r\n");
    return line;
}

QString htmlTitle(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".html")))
        name.chop(5);
    return name;
}

namespace
{
// The text of a CSV export still to be encoded behind the bytes made so far (a
// value written as its stored bytes ends the text before it).
struct CsvBuffer
{
    QByteArray bytes;
    QString text;
    bool isEmpty() const { return bytes.isEmpty() && text.isEmpty(); }
    void resize(int) // emptied after every batch
    {
        bytes.resize(0);
        text.resize(0);
    }
};

// Whether an output in `codec` is in the encoding of a file read with `stored`.
bool sameEncoding(QTextCodec *codec, QTextCodec *stored)
{
    if (!codec || !stored)
        return false;
    if (codec == stored)
        return true;
    const int mib = TextSlices::mibOf(codec);
    return mib > 0 && mib == TextSlices::mibOf(stored);
}
} // namespace

Outcome writeCsv(QIODevice *device, QTextCodec *codec, const ExportTable &table, const ExportRange &range,
                 QChar separator, TaskProgress *progress, ChangedValues *changed)
{
    const int columns = table.columnCount();
    const ChangeNotes notes(codec, table, changed);
    PieceEncoder encode(codec);
    const bool keepStored = table.storedBytes && sameEncoding(codec, table.storedCodec);
    const QChar replacement(QChar::ReplacementCharacter);
    QVector<QByteArray> stored;
    auto appendRecord = [&](int record, CsvBuffer &buffer) {
        const QStringList values = table.values(record);
        // Values with bytes that are no text go out as those bytes when the output
        // is in the file's encoding and the file tells them.
        bool anyStored = false;
        if (keepStored) {
            stored.fill(QByteArray(), columns);
            for (int c = 0; c < columns && c < values.size(); ++c) {
                if (values.at(c).contains(replacement)) {
                    stored[c] = table.storedBytes(record, c, values.at(c));
                    anyStored = anyStored || !stored.at(c).isEmpty();
                }
            }
        }
        if (!anyStored) {
            notes.record(record, values);
            buffer.text += csvLine(values, columns, separator);
            return;
        }
        QString pending;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                pending += separator;
            if (c >= values.size())
                continue;
            if (stored.at(c).isEmpty()) {
                if (changed && values.at(c).contains(replacement))
                    changed->undecodable.note(record, c);
                pending += csvField(values.at(c), separator);
                continue;
            }
            if (changed)
                changed->undecodableKept.note(record, c);
            // Always quoted: bytes that do not decode may be the first ones of a
            // character, which a reader in this encoding would join with a
            // separator that follows, but never with the closing quote.
            buffer.bytes += encode(buffer.text + pending);
            buffer.text.resize(0);
            pending.resize(0);
            QByteArray bytes = stored.at(c);
            bytes.replace('"', "\"\"");
            buffer.bytes += '"';
            buffer.bytes += bytes;
            buffer.bytes += '"';
        }
        buffer.text += pending;
        buffer.text += QLatin1String("\r\n");
    };
    auto encodeBuffer = [&](const CsvBuffer &buffer) {
        return buffer.text.isEmpty() ? buffer.bytes : buffer.bytes + encode(buffer.text);
    };
    auto afterBatch = [&](int first, int end) { notes.batch(first, end, encode.takeLost()); };
    CsvBuffer head;
    head.text = csvLine(table.titles, columns, separator);
    if (changed)
        changed->titlesLost = !encodesWhole(codec, head.text);
    const Outcome outcome = writeBatches(device, encodeBuffer, head, range, appendRecord, afterBatch, CsvBuffer(),
                                         progress);
    return outcome;
}

Outcome writeCsvLines(QIODevice *device, const QByteArray &head, const ExportRange &range,
                      const std::function<void(int record, QByteArray &out)> &appendLine, TaskProgress *progress)
{
    auto asIs = [](const QByteArray &bytes) -> const QByteArray & { return bytes; };
    auto nothingAfter = [](int, int) {};
    return writeBatches(device, asIs, head, range, appendLine, nothingAfter, QByteArray(), progress);
}

QTextCodec *htmlCodec(QTextCodec *codec)
{
    return WebEncodings::encodingOfCodec(codec).isEmpty() ? nullptr : codec;
}

QString htmlCharset(QTextCodec *codec)
{
    const QString name = WebEncodings::encodingOfCodec(codec);
    if (name.isEmpty())
        return QStringLiteral("UTF-8");
    // The codec's own spelling of the same name stands ("GB18030").
    const QString own = QString::fromLatin1(codec->name());
    return own.compare(name, Qt::CaseInsensitive) == 0 ? own : name;
}

Outcome writeHtml(QIODevice *device, QTextCodec *asked, const QString &title, const ExportTable &table,
                  const ExportRange &range, TaskProgress *progress, ChangedValues *changed)
{
    QTextCodec *codec = htmlCodec(asked);
    const int columns = table.columnCount();
    // A page in an encoding other than UTF-8 names the private-use characters by
    // reference: the codecs read the user-defined areas of the Chinese and Korean
    // encodings as such characters, and browsers read those bytes each their own way.
    const bool references = codec && codec->mibEnum() != kUtf8Mib;
    const ChangeNotes notes(codec, table, changed, references);
    PieceEncoder encodePiece(codec);
    auto encode = [&](QString text) {
        if (references)
            WebEncodings::privateUseAsReferences(text);
        return encodePiece(text);
    };
    auto appendRecord = [&](int record, QString &buffer) {
        const QStringList values = table.values(record);
        notes.record(record, values);
        buffer += QLatin1String("<tr>");
        for (int c = 0; c < columns; ++c) {
            if (c >= values.size()) {
                buffer += QLatin1String("<td></td>");
                continue;
            }
            const QString &value = values.at(c);
            if (table.isNumberCell(c, value)) {
                buffer += QLatin1String("<td class=\"number\">");
                buffer += ReportSkeleton::escapeHtml(Utils::CovertDoubleQStringWithThousandSplit(value));
            } else {
                buffer += QLatin1String("<td>");
                buffer += ReportSkeleton::escapeHtml(value);
            }
            buffer += QLatin1String("</td>");
        }
        buffer += QLatin1String("</tr>\r\n");
    };
    const QString head = ReportSkeleton::htmlHead(title, htmlCharset(codec)) + ReportSkeleton::htmlTableHead(table.titles);
    if (changed) {
        QString written = head;
        if (references)
            WebEncodings::privateUseAsReferences(written);
        changed->titlesLost = !encodesWhole(codec, written);
    }
    auto afterBatch = [&](int first, int end) { notes.batch(first, end, encodePiece.lastPieceLost()); };
    return writeBatches(device, encode, head, range, appendRecord, afterBatch, ReportSkeleton::htmlTail(), progress);
}
} // namespace TextExport
