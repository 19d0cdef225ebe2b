#ifndef FIXEDWIDTHCSV_H
#define FIXEDWIDTHCSV_H

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QTextCodec>

class OFDFileDefinition;
class FIXEDFileDefinition;
namespace TextExport
{
struct ChangedValues;
}

// CSV lines of fixed-width records (OFD files, and FIXED files whose layout counts
// lengths in bytes) made straight from the record bytes: the CSV export of a large
// file would otherwise spend nearly all its time turning every field into text and
// back. A field of plain ASCII bytes is trimmed, formatted and quoted as bytes; a
// field with other bytes is decoded, formatted and encoded on its own. The values
// are exactly those of the record decoders (Utils::getFormatRowValuesFrom...), and
// they are quoted as TextExport::csvField quotes them.
//
// A text field holding bytes that are no text in the file's encoding goes out as
// those bytes, unchanged, when the output is in the file's own encoding; otherwise
// it is written as decoded (with U+FFFD, or "?" where the output cannot hold it).
// Both are noted.
class FixedWidthCsvLines
{
public:
    FixedWidthCsvLines(const OFDFileDefinition &layout, QTextCodec *outputCodec, QChar separator);
    FixedWidthCsvLines(const FIXEDFileDefinition &layout, QTextCodec *outputCodec, QChar separator);
    ~FixedWidthCsvLines();
    FixedWidthCsvLines(const FixedWidthCsvLines &) = delete;
    FixedWidthCsvLines &operator=(const FixedWidthCsvLines &) = delete;

    // False when the bytes cannot be copied as they are: the layout counts lengths
    // in characters, a codec does not keep ASCII as ASCII, or the separator is not
    // ASCII. The generic export is used then.
    bool isUsable() const { return m_usable; }
    int columnCount() const { return m_fields.size(); }

    // Appends the encoded line of one record (plain bytes, not compressed), ended by
    // "\r\n". Fields the record is too short for are empty, as are those after them.
    // `changed` (optional) learns the values of record `index` that did not go out
    // as they are.
    void append(const QByteArray &record, QByteArray &out, int index = -1,
                TextExport::ChangedValues *changed = nullptr) const;

private:
    enum class Format { Trimmed, Number, AsIs };
    struct Field
    {
        Format format = Format::AsIs;
        int begin = 0;
        int length = 0;
        int decimals = 0;
    };

    template <typename Layout>
    void setUp(const Layout &layout, QTextCodec *recordCodec, QTextCodec *outputCodec, QChar separator);
    void appendDecoded(const Field &field, const char *bytes, QByteArray &out, int index, int column,
                       TextExport::ChangedValues *changed) const;
    void appendOriginal(const Field &field, const QString &text, int cutBytes, const char *bytes,
                        QByteArray &out) const;
    QByteArray encode(const QString &text) const;

    QList<Field> m_fields;
    QTextCodec *m_recordCodec = nullptr;
    QTextCodec *m_outputCodec = nullptr;
    QChar m_separator;
    char m_separatorByte = ',';
    bool m_usable = false;
    // The output is in the records' own encoding.
    bool m_sameEncoding = false;
};

#endif // FIXEDWIDTHCSV_H
