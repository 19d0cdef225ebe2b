#ifndef FIXEDRECORDTEXT_H
#define FIXEDRECORDTEXT_H

#include <QByteArray>
#include <QString>
#include <QVector>

class QTextCodec;

// The one reading of a FIXED record whose lengths count characters: the layout
// matcher measures the first data line with it, the record reading every record,
// and the decoders slice fields out of it, so a record that one of them accepts
// is one the others read alike. Bytes that are no text count as the decoder for
// fields shows them: one U+FFFD for each run that starts no character (a
// character cut at a field's or a record's end is one), never dropped
// (TextSlices::decode).
namespace FixedRecordText
{
// The record's characters.
QString characters(QTextCodec *codec, const char *p, int n);
inline QString characters(QTextCodec *codec, const QByteArray &record)
{
    return characters(codec, record.constData(), record.size());
}

// The record's length in the layout's unit: characters() counted, or its bytes.
int length(QTextCodec *codec, bool countsCharacters, const char *p, int n);
inline int length(QTextCodec *codec, bool countsCharacters, const QByteArray &record)
{
    return length(codec, countsCharacters, record.constData(), record.size());
}

// Where each of the record's characters() starts in its bytes, and its size after
// the last (TextSlices::characterStarts): a character cut short is all the bytes
// its U+FFFD stands for. Empty when the bytes cannot be cut so.
QVector<int> characterStarts(QTextCodec *codec, const QByteArray &record);

// The bytes of the characters [begin, begin + length) of the record whose
// characterStarts() are `starts`: a field's own bytes. Null when the record is
// shorter, or cannot be cut there.
QByteArray fieldBytes(const QByteArray &record, const QVector<int> &starts, int begin, int length);
} // namespace FixedRecordText

#endif // FIXEDRECORDTEXT_H
