#include "view/encodingbytes.h"

#include <QString>
#include <QTextCodec>

#include <vector>

#include "model/textslices.h"

namespace
{
// What a codec promises about the characters it decodes.
enum class Promise {
    None,  // nothing: every record passes
    Ascii, // a printable ASCII character comes only from its own byte
    Every  // every character comes only from the bytes that encode it
};

Promise promiseOf(QTextCodec *codec)
{
    if (!codec)
        return Promise::None;
    switch (TextSlices::mibOf(codec)) {
    case 4:    // ISO-8859-1: one byte, one character
    case 106:  // UTF-8: a character has one encoding (longer ones are refused)
    case 114:  // GB18030: the same, over all of Unicode
        return Promise::Every;
    default:
        // Codecs that read ASCII as ASCII and give no ASCII character for bytes of
        // their own characters (second bytes of the double-byte codecs are letters,
        // but such a pair reads as one other character).
        return TextSlices::readsAsciiAsAscii(codec) ? Promise::Ascii : Promise::None;
    }
}
} // namespace

namespace EncodingBytes
{
int foldClassSize(ushort c)
{
    static const std::vector<quint8> sizes = [] {
        std::vector<quint8> count(0x10000, 0);
        for (uint u = 0; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const uint f = QChar::toCaseFolded(u);
            if (f < 0x10000 && count[f] < 255)
                ++count[f];
        }
        std::vector<quint8> sizes(0x10000, 0);
        for (uint u = 0; u < 0x10000; ++u) {
            const uint f = QChar::toCaseFolded(u);
            sizes[u] = f < 0x10000 ? count[f] : 0;
        }
        return sizes;
    }();
    return sizes[c];
}

bool foldsLikeLatin1(ushort c)
{
    if (QChar::isSurrogate(c))
        return false;
    const uint folded = QChar::toCaseFolded(uint(c));
    for (uint u = 0; u <= 0xff; ++u) {
        if (QChar::toCaseFolded(u) == folded)
            return true;
    }
    return false;
}

bool standsForItsBytes(QTextCodec *codec, QChar ch)
{
    const Promise promise = promiseOf(codec);
    const ushort u = ch.unicode();
    if (promise == Promise::None || ch.isSurrogate() || u == 0xfffd || u == 0x1a)
        return false;
    if (u < 0x80) {
        if (u < 0x20 || u == 0x7f)
            return false;
        // A letter matches its other case only (not so k and s, which the Kelvin
        // sign and the long s fold to as well).
        return foldClassSize(u) == (isAsciiLetter(u) ? 2 : 1);
    }
    if (promise != Promise::Every || foldClassSize(u) != 1)
        return false;
    const QString one(ch);
    const QByteArray bytes = TextSlices::encode(codec, one);
    return !bytes.isEmpty() && TextSlices::decode(codec, bytes) == one;
}
} // namespace EncodingBytes
