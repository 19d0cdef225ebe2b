#ifndef TEXTSLICES_H
#define TEXTSLICES_H

#include <QByteArray>
#include <QString>
#include <QVector>

class QTextCodec;

// Decoding and encoding of many short texts (fields, records) one after another
// with the same codec, each on its own: the result is always exactly that of
// codec->toUnicode(bytes, n) or codec->fromUnicode(text) without a conversion
// state, but for bytes that are no text, which are decoded as U+FFFD as the
// codec's other invalid bytes are: a text that ends inside a character of several
// bytes (cut at a byte limit), which the codec's own call drops without a word,
// and a byte the encoding's table does not define, which the codec reads as a
// control or private-use character of its own choosing (Big5 0x80 and 0xFF as
// U+0080 and U+F8F8, GBK 0xFF as U+F8F5, the holes of the Windows code pages as C1
// controls). UTF-8 that is not well formed gives one U+FFFD for each maximal
// subpart of an ill-formed sequence, as the Unicode standard recommends (a cut
// "E4 B8" one, where the codec's own call gives one for each byte). Those calls open and close a converter every time (ICU for GB18030
// and the other Chinese codecs, about a microsecond, more than decoding a field
// costs); these keep one converter per codec and thread, open between calls.
//
// A converter carries what ends in the middle of a character over to the next
// call, which a call of its own does not. So every slice is converted with a
// line feed behind it: a slice that ends cleanly gives its text and the line
// feed, and nothing is left waiting. Whatever is not clean (an incomplete or
// invalid sequence, a substitute, a byte-order mark in front, a surrogate in
// the text) goes through the codec's own call instead, and the converter starts
// afresh. Codecs other than the few known to convert character by character
// (the Chinese ones, the Windows and DOS code pages) always take the codec's own
// call.
namespace TextSlices {

// codec->toUnicode(p, n) (a cut character at the end and each undefined byte as
// U+FFFD, one character each), an ASCII-only slice straight as Latin-1 where the
// codec reads ASCII as ASCII. n <= 0 gives the empty text. cutBytes (optional)
// gets the number of bytes of a character cut at the end that the codec's own call
// would drop (its U+FFFD ends the text), else 0.
QString decode(QTextCodec *codec, const char *p, int n, int *cutBytes = nullptr);
inline QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    return decode(codec, bytes.constData(), bytes.size());
}

// codec->fromUnicode(text).
QByteArray encode(QTextCodec *codec, const QString &text);

// Removes the white space at the end of a decoded text, as a text field shows;
// with cutAtEnd the text ends with the U+FFFD of a character cut at the end, which
// stays where it is, and the white space before it goes.
void chopTrailingSpace(QString &text, bool cutAtEnd);

// The bytes of `stored` that a shown value stands for: `shown` is the decoded
// text of `stored` (decode()) with white space taken from its start, its end or
// both, as a value is trimmed for display. The white space goes from the bytes as
// its characters encode, so bytes that are no text stay as they are. Empty when
// `shown` is no such text of `stored`, or its bytes would not decode to it.
QByteArray shownBytes(QTextCodec *codec, const QByteArray &stored, const QString &shown);

// Where each character of `decoded` (decode() of all of `bytes`) starts in
// `bytes`: decoded.size() + 1 offsets, the last one bytes.size(); -1 for the
// second half of a surrogate pair, which starts no character. Empty when the
// bytes cannot be cut into pieces that decode to the characters one by one.
// For slicing a record whose fields are counted in characters back into its
// bytes. A U+FFFD stands for as many bytes as the whole text gives it: a
// character cut inside the text ("E4 B8" before "A" in UTF-8) is all its bytes,
// though its first byte alone decodes to U+FFFD too.
QVector<int> characterStarts(QTextCodec *codec, const QByteArray &bytes, const QString &decoded);

// Whether a text that the codec's own call decoded holds a character the codec
// gives for a byte its encoding does not define (which decode() gives as U+FFFD).
bool readsUndefinedBytes(const QTextCodec *codec, const QString &decoded);

// Whether the codec reads a slice of bytes 0x00-0x7F as those ASCII characters, so
// that such a slice can be taken as Latin-1 (the answer is kept per codec).
bool readsAsciiAsAscii(const QTextCodec *codec);

// codec->mibEnum(), kept for the last codec asked on this thread (an ICU codec
// looks its name up for every call).
int mibOf(const QTextCodec *codec);

} // namespace TextSlices

#endif // TEXTSLICES_H
