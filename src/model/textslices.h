#ifndef TEXTSLICES_H
#define TEXTSLICES_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// Decoding and encoding of many short texts (fields, records) one after another
// with the same codec, each on its own: the result is always exactly that of
// codec->toUnicode(bytes, n) or codec->fromUnicode(text) without a conversion
// state, but for a text that ends inside a character of several bytes (cut at a
// byte limit), which the codec's own call drops without a word and which is
// decoded with U+FFFD at its end, as other bytes that are no text are. Those calls open and close a converter every time (ICU for GB18030 and
// the other Chinese codecs, about a microsecond, more than decoding a field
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

// codec->toUnicode(p, n) (a cut character at the end as U+FFFD), an ASCII-only
// slice straight as Latin-1 where the codec reads ASCII as ASCII. n <= 0 gives the
// empty text.
QString decode(QTextCodec *codec, const char *p, int n);
inline QString decode(QTextCodec *codec, const QByteArray &bytes)
{
    return decode(codec, bytes.constData(), bytes.size());
}

// codec->fromUnicode(text).
QByteArray encode(QTextCodec *codec, const QString &text);

// Whether the codec reads a slice of bytes 0x00-0x7F as those ASCII characters, so
// that such a slice can be taken as Latin-1 (the answer is kept per codec).
bool readsAsciiAsAscii(const QTextCodec *codec);

// codec->mibEnum(), kept for the last codec asked on this thread (an ICU codec
// looks its name up for every call).
int mibOf(const QTextCodec *codec);

} // namespace TextSlices

#endif // TEXTSLICES_H
