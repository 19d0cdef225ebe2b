#ifndef HEXSTRING_H
#define HEXSTRING_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// Per-character byte views of a text in a file's encoding: the rows of the
// character code view and the hexadecimal texts of the field analysis.
namespace HexString
{
// One character of a text: a high/low surrogate pair counts as one character,
// any other UTF-16 unit (a lone surrogate included) stands alone.
struct Character
{
    QString text;
    uint codePoint = 0;
    bool pair = false;
};

// The characters of text in order.
QList<Character> splitCharacters(const QString &text);

// Upper-case hexadecimal of the text encoded with codec. perCharacter false:
// the bytes separated by one blank ("E4 B8 AD"); true: "[" + character + ":" +
// its bytes + "]" per character, joined by "-". A null codec encodes as UTF-8.
QString encode(const QString &text, QTextCodec *codec, bool perCharacter);

// Rows of the character code view, one per character: the character, the byte
// count, the bytes in upper-case hexadecimal, the code point in upper-case
// hexadecimal and the note. The note of a pair comes from specialNames only;
// a single unit falls back to puaNotes. A null codec encodes as UTF-8.
QList<QStringList> characterRows(const QString &text, QTextCodec *codec, const QHash<uint, QString> &specialNames,
                                 const QHash<uint, QString> &puaNotes);

// Codec of an encoding name as a layout or a DBF table records it; null when
// the name is empty or no codec of that name is available.
QTextCodec *codecForEncodingName(const QString &name);
} // namespace HexString

#endif // HEXSTRING_H
