#ifndef WEBENCODINGS_H
#define WEBENCODINGS_H

#include <QString>
#include <QStringList>

class QTextCodec;

// The encodings web browsers decode: the encodings of the WHATWG Encoding
// Standard with their labels (the names a page may declare for them). An HTML
// export declares its charset by one of these names, or is written in UTF-8.
namespace WebEncodings
{
// The encoding names of the standard, as it writes them ("UTF-8", "windows-1252",
// "Shift_JIS", ...).
QStringList names();

// The name of the encoding a label stands for (letter case and surrounding blanks
// ignored, as browsers do); empty when the standard knows no such label.
QString encodingOfLabel(const QString &label);

// The encoding a browser reads a page in exactly as the codec decodes it, found by
// the codec's name and aliases; empty when there is none: a code page the
// standard does not have (IBM437, IBM850), one whose labels the standard hands to
// another encoding (ISO-8859-1 and US-ASCII are read as windows-1252, ISO-8859-9
// as windows-1254, TIS-620 as windows-874), UTF-16, which a page cannot declare (a
// declared UTF-16 is read as UTF-8), and a codec that reads some bytes otherwise
// than browsers read that encoding (KOI8-U, windows-1253, IBM866, Shift_JIS,
// EUC-JP, Windows' Big5). Characters of the private-use area aside, which the
// Chinese and Korean codecs read from the user-defined areas of their encodings
// and browsers each their own way: a page names them by reference.
QString encodingOfCodec(QTextCodec *codec);

// Whether a character is one of the private-use area (U+E000-U+F8FF, planes 15
// and 16).
bool isPrivateUse(uint ucs4);

// The private-use characters of an HTML text written as character references
// ("&#xE78D;"), which a browser reads as those characters in every encoding.
void privateUseAsReferences(QString &text);
} // namespace WebEncodings

#endif // WEBENCODINGS_H
