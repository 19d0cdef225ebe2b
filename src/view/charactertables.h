#ifndef CHARACTERTABLES_H
#define CHARACTERTABLES_H

#include <QHash>
#include <QString>

// Constant tables the character code view prints beside each character.
namespace CharacterTables {

// Names of the ASCII control characters, the space and DEL, and of the spaces
// and invisible format characters of the General Punctuation block (75 entries).
QHash<uint, QString> specialCharacterHash();

// Notes for GB18030 private-use code points (85 entries): where a standard
// character exists, its Unicode and GB18030 codes; otherwise "PUA码字符".
QHash<uint, QString> gb18030PUAHash();

} // namespace CharacterTables

#endif // CHARACTERTABLES_H
