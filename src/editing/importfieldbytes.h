#ifndef IMPORTFIELDBYTES_H
#define IMPORTFIELDBYTES_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "editing/fieldtype.h"
#include "editing/importlayout.h"

class QTextCodec;

// A value of a workbook checked against its field and placed in a record's bytes:
// value in, bytes or the causes of its faults out.
namespace XlsxImport
{
// Field texts in the layout's encoding, as the record encoder writes them
// (Utils::encodeWithoutSubstitutes, through the kept converters of TextSlices),
// each text encoded once. Texts of ASCII characters are their own bytes in every
// codec that keeps ASCII.
class FieldEncoder
{
public:
    explicit FieldEncoder(QTextCodec *codec);

    // Without the layout's codec lengths are counted in UTF-8, and no record is built.
    bool hasCodec() const { return m_hasCodec; }

    // Whether the text's characters are its bytes (ASCII in a codec that keeps it).
    bool ownBytes(const QString &text) const;
    // The bytes of the text (with the codec's substitutes for characters it cannot
    // hold); false when there were such characters, or the bytes do not read back
    // as the text.
    bool encode(const QString &text, QByteArray *bytes);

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
    bool encoded = false;   // bytes hold the text's encoding (or ownBytes)
    bool encodable = false; // ... without substitutes
    bool ownBytes = false;  // the text's characters are its bytes: none are made
    bool kept = false;      // bytes hold the field's bytes of the open file's record, which give the text
};

// Checks the text v of a field at workbook row `row`; adds a message per fault to
// `errors`. An "N" value with more decimals than the field holds is cut to them.
void checkValue(const fieldType &field, int row, FieldEncoder &encoder, FieldValue *value, QStringList *errors);

// Writes one field's value into the record, as Utils::updateOFDOrFixedFieldValueFromRow
// does, from the bytes the check already made where it made them.
bool placeValue(const fieldType &f, FieldEncoder &encoder, FieldValue &value, QByteArray *record);

// Builds the record of one row's values, or adds the message of a failed encoding.
bool buildRecord(const Layout &layout, FieldEncoder &encoder, QVector<FieldValue> &values, int row, QByteArray *record,
                 QStringList *errors);

// A value whose bytes are in doubt, as written: a character that is no text becomes
// a blank.
QString withBlanks(QString value);

} // namespace XlsxImport

#endif // IMPORTFIELDBYTES_H
