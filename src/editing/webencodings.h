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
// as windows-1254, TIS-620 as windows-874), and UTF-16, which a page cannot
// declare (a declared UTF-16 is read as UTF-8).
QString encodingOfCodec(QTextCodec *codec);
} // namespace WebEncodings

#endif // WEBENCODINGS_H
