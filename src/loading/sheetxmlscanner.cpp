/*
 * A pull parser for a narrow subset of XML in UTF-8, read from a QIODevice in 32 KB chunks into a
 * buffer that m_pos walks through. readNext dispatches to startTag, endTag or character data. Its
 * stack of elements is reused across depths and records how many namespace prefixes each element
 * pushed onto m_prefixes, which closeTop pops again. An empty-element tag gives StartElement and
 * then, on the next call, EndElement. Anything outside the subset (comments, CDATA, a document
 * type, other encodings) ends the scan through giveUp, which marks the token Invalid with a
 * reason.
 */
#include "loading/sheetxmlscanner.h"

#include <cstring>

#include <QIODevice>

namespace
{
// Bytes read from the device at a time.
constexpr int kChunk = 32 << 10;

// Only the four white-space bytes XML allows; a form feed or vertical tab is not white space here.
bool isSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are ASCII only, so a name with any byte above 0x7F fails readName.
bool isNameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// ':' is left to readName, which allows it once between a prefix and a local name.
bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// A character XML allows.
bool isXmlChar(uint c)
{
    // Surrogates (D800–DFFF) and FFFE/FFFF are excluded; both references and decoded UTF-8 are
    // checked against this.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character a UTF-8 sequence at p stands for, and its length; false for a
// sequence that is no UTF-8 (overlong, a surrogate, past U+10FFFF, cut short).
bool decodeUtf8(const uchar *p, const uchar *end, uint *code, int *length)
{
    const uchar c = p[0];
    int n = 0;
    uint value = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // C0 and C1 would only give overlong two-byte forms and are refused by falling to the else
    // branch, as are F5 and above.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        value = c & 0x0F;
        // E0 needs a second byte of at least A0, refusing three-byte forms of code points below
        // 0x800; ED stops at 9F, refusing surrogates.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        value = c & 0x07;
        // F0 needs a second byte of at least 90 (no overlong four-byte form); F4 stops at 8F
        // (nothing past U+10FFFF).
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    // The lead byte and its n continuation bytes must all lie before end.
    if (end - p <= n)
        return false;
    // E2 82 AC: value 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    for (int k = 1; k <= n; ++k) {
        const uchar b = p[k];
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return false;
        value = (value << 6) | (b & 0x3F);
    }
    *code = value;
    *length = n + 1;
    return true;
}

void appendCode(QString *text, uint code)
{
    // U+1F600: 0x1F600 - 0x10000 = 0xF600; the high half is 0xD800 + 0x3D = 0xD83D, and the low
    // half is 0xDC00 + 0x200 = 0xDE00.
    if (code > 0xFFFF) {
        text->append(QChar(ushort(0xD800 + ((code - 0x10000) >> 10))));
        text->append(QChar(ushort(0xDC00 + ((code - 0x10000) & 0x3FF))));
    } else {
        text->append(QChar(ushort(code)));
    }
}
} // namespace

void SheetXmlScanner::raiseError(const QString &message)
{
    // Only the first error is kept; a later call changes nothing.
    if (m_type == QXmlStreamReader::Invalid)
        return;
    m_type = QXmlStreamReader::Invalid;
    m_errorText = message;
}

SheetXmlScanner::TokenType SheetXmlScanner::giveUp(const char *why)
{
    // Set only here, so it separates this scanner's own refusals from other ways m_type can be
    // Invalid.
    m_gaveUp = true;
    raiseError(QString::fromLatin1(why));
    return m_type;
}

bool SheetXmlScanner::fillMore(int atLeast)
{
    // Loops because one read may return fewer bytes than asked. The buffer grows by a chunk and
    // then shrinks to what was actually read. A read of 0 or an error sets m_eof, after which too
    // little data gives false.
    while (available() < atLeast) {
        if (m_eof || !m_device)
            return false;
        const int before = m_buffer.size();
        m_buffer.resize(before + kChunk);
        const qint64 read = m_device->read(m_buffer.data() + before, kChunk);
        m_buffer.resize(before + int(qMax<qint64>(0, read)));
        if (read <= 0)
            m_eof = true;
    }
    return true;
}

SheetXmlScanner::TokenType SheetXmlScanner::readNext()
{
    if (atEnd())
        return m_type;
    // The tag that set this was already consumed, so its EndElement comes without reading.
    if (m_closePending) {
        // The end of an empty-element tag.
        m_closePending = false;
        return closeTop();
    }
    // Only on the first call: an optional UTF-8 byte-order mark is skipped, and an optional XML
    // declaration is read.
    if (m_place == Place::Start) {
        m_place = Place::Prolog;
        fill(6);
        const char *p = m_buffer.constData();
        if (available() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            m_pos += 3;
            p += 3;
        } else if (available() >= 2 && (uchar(p[0]) == 0xFE || uchar(p[0]) == 0xFF || p[0] == 0 || p[1] == 0)) {
            return giveUp("not UTF-8");
        }
        if (available() >= 2 && p[0] == '<' && p[1] == '?' && !xmlDeclaration())
            return giveUp("an XML declaration it does not read");
    }
    for (;;) {
        // What was taken goes between two tokens, never inside one (whose places are
        // kept as offsets from its start).
        if (m_pos > (kChunk >> 1)) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        // Running out of data is a normal end only after the root element has closed.
        if (!fill(1)) {
            if (m_place == Place::Epilog)
                return m_type = QXmlStreamReader::EndDocument;
            return giveUp("the data ends before the document");
        }
        const char *data = m_buffer.constData() + m_pos;
        if (*data != '<') {
            // Character data up to the next tag (or the end of the data).
            const char *lt = static_cast<const char *>(std::memchr(data, '<', size_t(available())));
            // Searches only the newly read bytes from `seen`. data is taken again after fill
            // because the buffer may have moved.
            while (!lt && !m_eof) {
                if (available() > kMaxItem)
                    return giveUp("a text too long");
                const int seen = available();
                fill(seen + 1);
                data = m_buffer.constData() + m_pos;
                lt = static_cast<const char *>(std::memchr(data + seen, '<', size_t(available() - seen)));
            }
            // Without a '<' before the end of the data, the text runs to the end.
            const int length = lt ? int(lt - data) : available();
            if (length > kMaxItem)
                return giveUp("a text too long");
            // In the prolog and epilog, white space is skipped without giving a token.
            if (m_place != Place::Inside) {
                // Outside the root only white space.
                for (int i = 0; i < length; ++i) {
                    if (!isSpace(uchar(data[i])))
                        return giveUp("text outside the root element");
                }
                m_pos += length;
                continue;
            }
            // m_text is reused from token to token, so a caller must copy it before the next
            // readNext.
            if (!readText(length, &m_text))
                return giveUp("character data it does not read");
            m_pos += length;
            return m_type = QXmlStreamReader::Characters;
        }
        if (!fill(2))
            return giveUp("the data ends in a tag");
        const char next = m_buffer.at(m_pos + 1);
        if (next == '/')
            return endTag();
        if (next == '?' || next == '!')
            return giveUp("a comment, processing instruction, CDATA or document type");
        return startTag();
    }
}

// `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` at the start: only
// version 1.0, only UTF-8.
bool SheetXmlScanner::xmlDeclaration()
{
    // The declaration's '>' must lie within 512 bytes of the start, or the declaration is refused.
    fill(512);
    const char *start = m_buffer.constData() + m_pos;
    const char *end = static_cast<const char *>(std::memchr(start, '>', size_t(available())));
    if (!end || end - start < 7 || end[-1] != '?' || std::memcmp(start, "<?xml", 5) != 0 || !isSpace(uchar(start[5])))
        return false;
    const char *p = start + 5;
    const char *close = end - 1; // the '?'
    // The order is enforced: version must come first, encoding may follow, and standalone may come
    // last; each appears at most once.
    int stage = 0; // version, then encoding, then standalone
    while (true) {
        const char *before = p;
        while (p < close && isSpace(uchar(*p)))
            ++p;
        if (p == close)
            break;
        // In `version="1.0"encoding="UTF-8"`, the second name follows the quote with no white
        // space and fails here.
        if (p == before)
            return false; // pseudo-attributes are parted by white space
        const char *nameStart = p;
        while (p < close && *p >= 'a' && *p <= 'z')
            ++p;
        const QByteArray name(nameStart, int(p - nameStart));
        while (p < close && isSpace(uchar(*p)))
            ++p;
        if (p == close || *p != '=')
            return false;
        ++p;
        while (p < close && isSpace(uchar(*p)))
            ++p;
        if (p == close || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        const char *valueStart = p;
        while (p < close && *p != quote)
            ++p;
        if (p == close)
            return false;
        const QByteArray value(valueStart, int(p - valueStart));
        ++p;
        // The encoding is compared in lower case, so "UTF-8" and "utf-8" both pass.
        if (stage == 0 && name == "version" && value == "1.0")
            stage = 1;
        else if (stage == 1 && name == "encoding" && value.toLower() == "utf-8")
            stage = 2;
        else if (stage >= 1 && stage <= 2 && name == "standalone" && (value == "yes" || value == "no"))
            stage = 3;
        else
            return false;
    }
    // Only "<?xml ?>" with no pseudo-attributes gets here at stage 0.
    if (stage == 0)
        return false;
    m_pos += int(end - start) + 1;
    return true;
}

// A name of ASCII letters, digits, "_", "-" and ".", with at most one ":" between a
// prefix and the local name.
bool SheetXmlScanner::readName(QByteArray *name, int *localFrom)
{
    // Bytes are examined at m_pos + i without being consumed until the whole name is known,
    // filling the buffer as needed.
    int i = 0;
    int colon = -1;
    for (;;) {
        if (available() <= i && !fill(i + 1))
            return false;
        const uchar c = uchar(m_buffer.constData()[m_pos + i]);
        // The first byte, and the first byte after the colon, must be a name start; the rest may
        // be any name byte.
        if (i == 0 || i == colon + 1 ? isNameStart(c) : isNameChar(c)) {
            ++i;
        } else if (c == ':' && colon < 0 && i > 0) {
            colon = i++;
        } else {
            break;
        }
        if (i > 1024)
            return false;
    }
    // An empty name, or one ending in its colon such as "x:", is refused.
    if (i == 0 || i == colon + 1)
        return false;
    // Reserved, so that the buffer is kept (Qt frees it on a resize to 0 otherwise).
    name->reserve(qMax(i, 32));
    name->resize(0);
    name->append(m_buffer.constData() + m_pos, i);
    *localFrom = colon + 1;
    m_pos += i;
    return true;
}

// A character or entity reference at p ('&'): its length and the character.
bool SheetXmlScanner::reference(const char *p, const char *end, int *length, uint *code)
{
    // The ';' must lie within 12 bytes of '&' and before end, so longer references are refused.
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(qMin<qint64>(end - p, 12))));
    if (!semicolon)
        return false;
    const QLatin1String name(p + 1, int(semicolon - p - 1));
    *length = int(semicolon - p) + 1;
    if (name == QLatin1String("lt"))
        *code = '<';
    else if (name == QLatin1String("gt"))
        *code = '>';
    else if (name == QLatin1String("amp"))
        *code = '&';
    else if (name == QLatin1String("quot"))
        *code = '"';
    else if (name == QLatin1String("apos"))
        *code = '\'';
    else if (name.size() >= 2 && name.at(0) == QLatin1Char('#')) {
        // "&#x41;": name "#x41", from 2, value 0x41 ('A'), length 6. "&#x;" and "&#;" fail the
        // size check below.
        const bool hex = name.at(1) == QLatin1Char('x');
        uint value = 0;
        const int from = hex ? 2 : 1;
        if (name.size() == from)
            return false;
        for (int k = from; k < name.size(); ++k) {
            const char c = name.at(k).toLatin1();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + uint(digit);
            // Checked after every digit, so a long run of digits cannot overflow uint.
            if (value > 0x10FFFF)
                return false;
        }
        // "&#0;" or "&#xFFFE;" parse but are refused here.
        if (!isXmlChar(value))
            return false;
        *code = value;
    } else {
        return false;
    }
    return true;
}

// Character data of `length` bytes at m_pos: references resolved, line ends read
// as LF; false for anything that is no character data XML allows.
bool SheetXmlScanner::readText(int length, QString *text)
{
    // Reserved, so that the buffer is kept (Qt frees it on a resize to 0 otherwise);
    // the characters are at most the bytes.
    text->reserve(qMax(length, 16));
    // length counts bytes; the characters never outnumber them, so the reservation suffices.
    text->resize(0);
    const char *p = m_buffer.constData() + m_pos;
    const char *end = p + length;
    while (p < end) {
        // A run of plain ASCII.
        const char *run = p;
        while (p < end) {
            const uchar c = uchar(*p);
            // The fast run stops at a control byte other than tab or LF (CR included), a non-ASCII
            // byte, '&' or ']'.
            if (c < 0x20 ? c != '\t' && c != '\n' : c >= 0x80 || c == '&' || c == ']')
                break;
            ++p;
        }
        if (p > run)
            text->append(QLatin1String(run, int(p - run)));
        if (p == end)
            break;
        const uchar c = uchar(*p);
        if (c == '&') {
            int n = 0;
            uint code = 0;
            if (!reference(p, end, &n, &code))
                return false;
            appendCode(text, code);
            p += n;
        } else if (c == ']') {
            // "]]>" may not appear in character data.
            if (end - p >= 3 && p[1] == ']' && p[2] == '>')
                return false;
            text->append(QLatin1Char(']'));
            ++p;
        } else if (c == '\r') {
            // CR LF and a CR alone are line ends.
            text->append(QLatin1Char('\n'));
            // CR LF becomes one LF; a CR that is the last byte of the text becomes LF alone.
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else if (c >= 0x80) {
            uint code = 0;
            int n = 0;
            if (!decodeUtf8(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(end), &code, &n)
                || !isXmlChar(code))
                return false;
            appendCode(text, code);
            p += n;
        } else {
            return false; // a control character
        }
    }
    return true;
}

// An attribute value from m_pos (after its opening quote) to `quote`, m_pos left
// after the closing quote.
bool SheetXmlScanner::readValue(char quote, QString *value)
{
    int seen = 0;
    const char *close = nullptr;
    for (;;) {
        const char *data = m_buffer.constData() + m_pos;
        // Only bytes after `seen` are searched. Any character up to the first matching quote
        // belongs to the value, so the other quote character may appear inside it.
        close = static_cast<const char *>(std::memchr(data + seen, quote, size_t(available() - seen)));
        if (close)
            break;
        seen = available();
        // Gives up when the value exceeds kMaxItem or the data ends before its closing quote.
        if (seen > kMaxItem || !fill(seen + 1))
            return false;
    }
    const char *p = m_buffer.constData() + m_pos;
    const int length = int(close - p);
    // White space other than a blank would be normalized; "<" is no value.
    for (int i = 0; i < length; ++i) {
        const char c = p[i];
        // XML would turn tab, LF and CR in a value into blanks; refusing them means the value read
        // is the value written.
        if (c == '<' || c == '\t' || c == '\n' || c == '\r')
            return false;
    }
    if (!readText(length, value))
        return false;
    // The value plus its closing quote.
    m_pos += length + 1;
    return true;
}

bool SheetXmlScanner::prefixDeclared(const QByteArray &name, int localFrom) const
{
    // An unprefixed name needs no declaration.
    if (localFrom == 0)
        return true;
    const QByteArray prefix = name.left(localFrom - 1);
    // m_prefixes holds the prefixes of every open element, including those of the tag being read,
    // so a tag may use a prefix it declares itself.
    for (const QByteArray &declared : m_prefixes) {
        if (declared == prefix)
            return true;
    }
    return false;
}

SheetXmlScanner::TokenType SheetXmlScanner::startTag()
{
    // After the root has closed, no further element may start.
    if (m_place == Place::Epilog)
        return giveUp("a second root element");
    if (m_depth >= kMaxDepth)
        return giveUp("elements nested too deep");
    const int tagStart = m_pos;
    ++m_pos; // '<'
    // The stack only grows; entries are reused, so their name buffers keep their capacity.
    if (size_t(m_depth) == m_stack.size())
        m_stack.emplace_back();
    Element &element = m_stack[size_t(m_depth)];
    if (!readName(&element.qualifiedName, &element.localFrom))
        return giveUp("an element name it does not read");
    // A reused entry may carry the count from an earlier element at this depth.
    element.prefixes = 0;
    m_attributeCount = 0;
    bool empty = false;
    for (;;) {
        // Measured from '<' and checked before each attribute.
        if (m_pos - tagStart > kMaxItem)
            return giveUp("a tag too long");
        bool space = false;
        for (;;) {
            if (!fill(1))
                return giveUp("the data ends in a tag");
            const uchar c = uchar(m_buffer.at(m_pos));
            if (!isSpace(c))
                break;
            space = true;
            ++m_pos;
        }
        const char c = m_buffer.at(m_pos);
        if (c == '>') {
            ++m_pos;
            break;
        }
        if (c == '/') {
            if (!fill(2) || m_buffer.at(m_pos + 1) != '>')
                return giveUp("a stray / in a tag");
            m_pos += 2;
            empty = true;
            break;
        }
        // `a="1"b="2"` fails here.
        if (!space)
            return giveUp("attributes not parted by white space");
        // Attribute slots are reused too; a namespace declaration does not advance
        // m_attributeCount, so the next attribute overwrites its slot.
        if (size_t(m_attributeCount) == m_attributes.size())
            m_attributes.emplace_back();
        Attribute &attribute = m_attributes[size_t(m_attributeCount)];
        if (!readName(&attribute.qualifiedName, &attribute.localFrom))
            return giveUp("an attribute name it does not read");
        while (fill(1) && isSpace(uchar(m_buffer.at(m_pos))))
            ++m_pos;
        if (!fill(1) || m_buffer.at(m_pos) != '=')
            return giveUp("an attribute without its value");
        ++m_pos;
        while (fill(1) && isSpace(uchar(m_buffer.at(m_pos))))
            ++m_pos;
        if (!fill(1) || (m_buffer.at(m_pos) != '"' && m_buffer.at(m_pos) != '\''))
            return giveUp("an attribute value without quotes");
        const char quote = m_buffer.at(m_pos++);
        if (!readValue(quote, &attribute.value))
            return giveUp("an attribute value it does not read");
        const QByteArray &name = attribute.qualifiedName;
        if (name == "xmlns") {
            continue; // the default namespace: no prefix to declare
        }
        if (attribute.localFrom > 0 && name.startsWith("xmlns:")) {
            const QByteArray prefix = name.mid(attribute.localFrom);
            // An empty value (undeclaring a prefix) and the reserved prefixes are refused.
            if (attribute.value.isEmpty() || prefix == "xml" || prefix == "xmlns")
                return giveUp("a namespace declaration it does not read");
            m_prefixes.push_back(prefix);
            ++element.prefixes;
            continue;
        }
        // Catches names such as "xmlnsx" that are neither "xmlns" nor "xmlns:…".
        if (name.startsWith("xmlns"))
            return giveUp("a name beginning with xmlns");
        ++m_attributeCount;
    }
    // Names whose prefix is declared, no attribute named twice (by its local name,
    // so that two prefixes of one namespace cannot name one attribute twice).
    if (element.localFrom > 0 && (element.qualifiedName.startsWith("xml:") || element.qualifiedName.startsWith("xmlns:")))
        return giveUp("an element of a reserved prefix");
    if (!prefixDeclared(element.qualifiedName, element.localFrom))
        return giveUp("an undeclared prefix");
    for (int a = 0; a < m_attributeCount; ++a) {
        const Attribute &attribute = m_attributes[size_t(a)];
        // "xml:" attributes such as xml:space need no declaration.
        if (!attribute.qualifiedName.startsWith("xml:") && !prefixDeclared(attribute.qualifiedName, attribute.localFrom))
            return giveUp("an undeclared prefix");
        const QLatin1String local(attribute.qualifiedName.constData() + attribute.localFrom,
                                  attribute.qualifiedName.size() - attribute.localFrom);
        // a:r and b:r clash here because both have the local name "r".
        for (int b = 0; b < a; ++b) {
            const Attribute &other = m_attributes[size_t(b)];
            if (local == QLatin1String(other.qualifiedName.constData() + other.localFrom,
                                       other.qualifiedName.size() - other.localFrom))
                return giveUp("an attribute named twice");
        }
    }
    m_nameSlot = m_depth;
    ++m_depth;
    m_place = Place::Inside;
    // For `<c/>`, the next readNext returns EndElement without reading.
    m_closePending = empty;
    return m_type = QXmlStreamReader::StartElement;
}

// Closes the innermost open element: its name is the one the end element gives,
// the prefixes it declared go.
SheetXmlScanner::TokenType SheetXmlScanner::closeTop()
{
    const Element &top = m_stack[size_t(m_depth - 1)];
    // Stack entries are not cleared, so the closed element's name is still in this slot.
    m_nameSlot = m_depth - 1;
    // This element's declarations were pushed last, so they are at the end.
    m_prefixes.resize(m_prefixes.size() - size_t(top.prefixes));
    --m_depth;
    // The root has closed; only white space may follow.
    if (m_depth == 0)
        m_place = Place::Epilog;
    return m_type = QXmlStreamReader::EndElement;
}

SheetXmlScanner::TokenType SheetXmlScanner::endTag()
{
    m_pos += 2; // "</"
    if (m_depth == 0)
        return giveUp("an end tag without its element");
    int localFrom = 0;
    if (!readName(&m_endName, &localFrom))
        return giveUp("an element name it does not read");
    while (fill(1) && isSpace(uchar(m_buffer.at(m_pos))))
        ++m_pos;
    if (!fill(1) || m_buffer.at(m_pos) != '>')
        return giveUp("an end tag it does not read");
    ++m_pos;
    // The qualified names are compared exactly as written, so the prefix must match too.
    if (m_endName != m_stack[size_t(m_depth - 1)].qualifiedName)
        return giveUp("an end tag of another element");
    return closeTop();
}

QStringRef SheetXmlScanner::Attributes::value(QLatin1String name) const
{
    // Matches by qualified name; the first match wins. Without a match, a null QStringRef is
    // returned. The reference points into the scanner's attribute slot, which the next start tag
    // may overwrite.
    for (int a = 0; a < m_scanner->m_attributeCount; ++a) {
        const Attribute &attribute = m_scanner->m_attributes[size_t(a)];
        if (QLatin1String(attribute.qualifiedName.constData(), attribute.qualifiedName.size()) == name)
            return QStringRef(&attribute.value);
    }
    return QStringRef();
}

QString SheetXmlScanner::readElementText(QXmlStreamReader::ReadElementTextBehaviour)
{
    // The behaviour argument is ignored: child elements are skipped whole, and their text is
    // dropped.
    QString result;
    if (m_type != QXmlStreamReader::StartElement)
        return result;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            // Assigning the first piece shares m_text instead of appending to an empty string.
            if (result.isEmpty())
                result = m_text;
            else
                result += m_text;
            break;
        case QXmlStreamReader::StartElement:
            skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            return result;
        default:
            // On an error or the end of the data, what was gathered so far is returned.
            if (atEnd())
                return result;
            break;
        }
    }
}

void SheetXmlScanner::skipCurrentElement()
{
    // Counts the current start element as depth 1, so it returns after the matching EndElement, or
    // earlier on an error.
    int depth = 1;
    while (depth > 0 && !atEnd()) {
        const TokenType t = readNext();
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement)
            --depth;
    }
}
