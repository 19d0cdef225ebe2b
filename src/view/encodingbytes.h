#ifndef ENCODINGBYTES_H
#define ENCODINGBYTES_H

#include <QByteArray>
#include <QChar>

class QTextCodec;

// What bytes a character of a decoded value comes from, per encoding: where a
// character can only be shown from the bytes that encode it (and an ASCII letter
// from its own byte in either case), its bytes are in a record wherever a value
// of the record shows it, so that a record without them shows it nowhere.
namespace EncodingBytes
{
// How many characters of the Basic Multilingual Plane fold to the same character
// as c: the characters that QString's case-insensitive comparison takes for c.
int foldClassSize(ushort c);

// Whether a Latin-1 character folds to the same character as c: the search
// takes the one for the other.
bool foldsLikeLatin1(ushort c);

inline bool isAsciiLetter(ushort u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Whether a character of a search text, wherever it matches (letter case
// ignored) a character of a value the codec decoded, stands for the same bytes
// there: its encoding in the codec, for an ASCII letter its byte in either case.
bool standsForItsBytes(QTextCodec *codec, QChar ch);

// Where a character of a decoded value comes from, compared exactly (no letter
// case): from no byte sequence at all, from its own encoding only (*bytes), or
// not known (any other answer: it may come from bytes other than its own).
enum class Source { Nowhere, Own, Unknown };
Source sourceOf(QTextCodec *codec, QChar ch, QByteArray *bytes);
} // namespace EncodingBytes

#endif // ENCODINGBYTES_H
