/*
 * Shows text as bytes in a codec. splitCharacters turns a pair of surrogates into one character.
 * encode and characterRows build on that and encode with a fresh encoder that writes no byte-order
 * mark, and they fall back to UTF-8 where no codec is given. codecForEncodingName finds the codec
 * for a name that a layout records.
 */
#include "view/hexstring.h"

#include <QTextCodec>

#include "model/logcategories.h"

namespace
{
QTextCodec *codecOrUtf8(QTextCodec *codec)
{
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

// Encodes without a byte-order mark and with a fresh state per call, so that a
// character encodes the same alone as inside a text (UTF-16 would otherwise
// put a BOM before every character).
QByteArray encodeBytes(QTextCodec *codec, const QString &text)
{
    QTextEncoder encoder(codec, QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(text);
}
} // namespace

namespace HexString
{
QList<Character> splitCharacters(const QString &text)
{
    QList<Character> characters;
    characters.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort unit = text.at(i).unicode();
        Character character;
        // A pair is taken only when a high surrogate is directly followed by a low one. For
        // example, D83D DE00 becomes code point 1F600 with pair set, and i also steps past the low
        // unit. A lone surrogate keeps its own unit as its code point.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const ushort low = text.at(i + 1).unicode();
            character.text = text.mid(i, 2);
            character.codePoint = QChar::surrogateToUcs4(unit, low);
            character.pair = true;
            ++i;
        } else {
            character.text = QString(text.at(i));
            character.codePoint = unit;
        }
        characters << character;
    }
    return characters;
}

QString encode(const QString &text, QTextCodec *codec, bool perCharacter)
{
    codec = codecOrUtf8(codec);
    if (!perCharacter) {
        const QByteArray bytes = encodeBytes(codec, text);
        // The whole text goes through one encoder here, while the per-character form gives each
        // character an encoder of its own.
        return QString::fromLatin1(bytes.toHex(' ').toUpper());
    }
    QStringList items;
    const QList<Character> characters = splitCharacters(text);
    items.reserve(characters.size());
    for (const Character &character : characters) {
        // Each character's bytes are written with no blank between them, for example "[中:E4B8AD]".
        const QByteArray hex = encodeBytes(codec, character.text).toHex().toUpper();
        items << QLatin1Char('[') + character.text + QLatin1Char(':') + QString::fromLatin1(hex) + QLatin1Char(']');
    }
    return items.join(QLatin1Char('-'));
}

QList<QStringList> characterRows(const QString &text, QTextCodec *codec, const QHash<uint, QString> &specialNames,
                                 const QHash<uint, QString> &puaNotes)
{
    codec = codecOrUtf8(codec);
    QList<QStringList> rows;
    const QList<Character> characters = splitCharacters(text);
    rows.reserve(characters.size());
    for (const Character &character : characters) {
        // The lookup uses the full code point, so the note of a pair is looked up under a value
        // above FFFF.
        QString note = specialNames.value(character.codePoint);
        if (!character.pair) {
            qCDebug(lcView) << "字符编码:" << character.codePoint;
            if (note.isEmpty())
                note = puaNotes.value(character.codePoint);
        }
        const QString hex = QString::fromLatin1(encodeBytes(codec, character.text).toHex().toUpper());
        // Two hex digits make one byte, so six digits give a count of "3". The code point is
        // written without padding, so U+0041 shows as "41".
        rows << QStringList{character.text, QString::number(hex.size() / 2), hex,
                            QString::number(character.codePoint, 16).toUpper(), note};
    }
    return rows;
}

QTextCodec *codecForEncodingName(const QString &name)
{
    // A name made only of blanks gives null. Any other name is passed on untrimmed, in the local
    // 8-bit encoding.
    if (name.trimmed().isEmpty())
        return nullptr;
    return QTextCodec::codecForName(name.toLocal8Bit());
}
} // namespace HexString
