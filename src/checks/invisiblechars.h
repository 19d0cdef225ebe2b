#ifndef INVISIBLECHARS_H
#define INVISIBLECHARS_H

#include <QString>

// The characters a table cell does not show, which the invisible-character
// searches look for in the cells of the open file.
namespace InvisibleChars
{
enum Mode {
    // Zero-width and other invisible format characters only.
    InvisibleOnly = 0,
    // Those, plus the ASCII control characters, the blank and DEL.
    WithAscii = 1
};

// True for a UTF-16 code unit of the invisible set: U+000C, U+2011, U+2000-U+200F,
// U+2028-U+202F, U+205F-U+2064 and U+2066-U+206F. U+00A0, U+3000, U+FEFF and
// U+2065 are not in it.
bool isInvisible(QChar c);

// True when the text holds a character of the mode's set.
bool contains(const QString &text, int mode);
} // namespace InvisibleChars

#endif // INVISIBLECHARS_H
