#ifndef SEARCHNEEDLES_H
#define SEARCHNEEDLES_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include "view/bytescan.h"

class QTextCodec;

// What bytes a search text must take in a record's bytes for a value to show it:
// the text in, pieces of bytes ("needles") out, per codec. A value shows
// characters of the record's bytes, trimmed at its ends, and the formats join
// characters that are not neighbours in the bytes only at known places; so a
// piece of the text that none of those places can cut, and whose characters
// each stand for their own bytes in the codec (EncodingBytes), must be there in
// the bytes, encoded.
namespace SearchNeedles
{
// Bytes to find, and where the text's characters start in them.
struct Needle : ByteScan::Pattern
{
    QByteArray starts; // 1 where a character of the text starts
};
using Needles = QVector<Needle>;

// `starts`: 1 where a character starts (empty: at every byte).
Needle make(const QByteArray &bytes, const QByteArray &eitherCase, const QByteArray &starts = {});

// Where the text is cut into pieces: by the characters that do not stand for
// their bytes, and in a CSV value whose quotes are cleared by its quotes as well.
enum class Cut { Text, Csv };

// The needle of the text's longest piece under the cut; false (no needle) when
// no piece stands for its bytes.
bool longestPiece(const QString &text, QTextCodec *codec, Cut cut, Needles *road);
// Every piece of `piece` that stands for its bytes, as needles of the road.
void everyPiece(const QString &piece, QTextCodec *codec, Needles *road);
// The needles of a number shown as [-]digits[.digits], from its bytes' digits
// (leading zeros dropped; with `padded`, trailing decimal zeros made up). False
// when no such number can hold the text.
bool numberRoad(const QString &text, QTextCodec *codec, bool padded, Needles *road);
// The needle of a date shown as "YYYY-MM-DD" and stored as "YYYYMMDD"; false
// when no such date can hold the text.
bool dateRoad(const QString &text, Needles *road);
// The needles of a value shown as its bytes read as Latin-1: false when the
// text has no piece to look for there; *nowhere set (and no needle) where no
// such value can hold the text at all.
bool latin1Road(const QString &text, Needles *road, bool *nowhere);

// Whether `inner` lies in `outer` where a character of it starts: where outer is
// found at the start of a character, so is inner.
bool contains(const Needle &outer, const Needle &inner);
} // namespace SearchNeedles

#endif // SEARCHNEEDLES_H
