#ifndef SHEETXMLSCANNER_H
#define SHEETXMLSCANNER_H

#include <vector>

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

class QIODevice;

// The tokens of a worksheet's XML read straight from its UTF-8 bytes, as the XML
// that spreadsheet writers save is made: an optional XML declaration (UTF-8),
// elements and attributes of ASCII names with their namespace prefixes declared,
// texts and attribute values with the predefined and numeric character references,
// white space. It gives the tokens QXmlStreamReader would give for that XML (start
// and end elements by their local names, character data, line ends read as LF) at a
// few instructions a byte, where QXmlStreamReader takes hundreds.
//
// Anything else it does not read: a comment, a processing instruction, CDATA, a
// document type, another encoding, a name or character outside that set, a tab or
// line end inside an attribute value, an item of more than kMaxItem bytes, an
// attribute named twice, bytes that are no XML (malformed UTF-8, a stray "<", a
// missing end tag), an end of the data before the document ends. It then stops
// with gaveUp(): the caller reads the part again with QXmlStreamReader, which
// reads it or says what is wrong with it. So what the scanner reads is always
// well-formed XML, read as QXmlStreamReader reads it.
//
// The subset of QXmlStreamReader's interface the worksheet reader uses.
class SheetXmlScanner
{
public:
    using TokenType = QXmlStreamReader::TokenType;
    // The longest tag or text taken whole; a longer one is given up on.
    static constexpr int kMaxItem = 1 << 20;
    // The deepest nesting read.
    static constexpr int kMaxDepth = 256;

    void setDevice(QIODevice *device) { m_device = device; }

    TokenType readNext();
    TokenType tokenType() const { return m_type; }
    bool atEnd() const { return m_type == QXmlStreamReader::EndDocument || m_type == QXmlStreamReader::Invalid; }
    bool hasError() const { return m_type == QXmlStreamReader::Invalid; }
    // Whether it stopped on XML it does not read (hasError() too).
    bool gaveUp() const { return m_gaveUp; }
    QString errorString() const { return m_errorText; }
    // Lines are not counted: what it reads has no fault to place.
    qint64 lineNumber() const { return 0; }
    void raiseError(const QString &message);

    // The local name of the current start or end element.
    QLatin1String name() const
    {
        const Element &element = m_stack[size_t(m_nameSlot)];
        return QLatin1String(element.qualifiedName.constData() + element.localFrom,
                             element.qualifiedName.size() - element.localFrom);
    }
    // The current character data.
    QStringRef text() const { return QStringRef(&m_text); }

    // The current start element's attributes, by local name; the values stay until
    // the next token.
    class Attributes
    {
    public:
        explicit Attributes(const SheetXmlScanner *scanner)
            : m_scanner(scanner)
        {
        }
        QStringRef value(QLatin1String name) const;

    private:
        const SheetXmlScanner *m_scanner;
    };
    Attributes attributes() const { return Attributes(this); }

    // As QXmlStreamReader's with SkipChildElements (the only behaviour taken): the
    // text of the current element, its children skipped, the scanner left on its
    // end.
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour);
    void skipCurrentElement();

private:
    struct Attribute
    {
        QByteArray qualifiedName;
        int localFrom = 0;
        QString value;
    };
    struct Element
    {
        QByteArray qualifiedName;
        int localFrom = 0;
        int prefixes = 0; // namespace prefixes it declares (on m_prefixes)
    };
    enum class Place { Start, Prolog, Inside, Epilog };

    TokenType giveUp(const char *why);
    // At least `atLeast` bytes from m_pos, reading more; false where the data ends
    // before.
    bool fill(int atLeast) { return available() >= atLeast || fillMore(atLeast); }
    bool fillMore(int atLeast);
    int available() const { return m_buffer.size() - m_pos; }
    TokenType startTag();
    TokenType endTag();
    TokenType closeTop();
    bool xmlDeclaration();
    bool readName(QByteArray *name, int *localFrom);
    bool readValue(char quote, QString *value);
    bool readText(int end, QString *text);
    bool reference(const char *p, const char *end, int *length, uint *code);
    bool prefixDeclared(const QByteArray &name, int localFrom) const;

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    int m_pos = 0;
    bool m_eof = false;

    TokenType m_type = QXmlStreamReader::NoToken;
    bool m_gaveUp = false;
    QString m_errorText;
    Place m_place = Place::Start;
    bool m_closePending = false; // an empty-element tag: its end comes next

    int m_nameSlot = 0; // the element on m_stack whose name is the current token's
    QByteArray m_endName;
    QString m_text;
    std::vector<Attribute> m_attributes;
    int m_attributeCount = 0;
    std::vector<Element> m_stack;
    int m_depth = 0;
    std::vector<QByteArray> m_prefixes;
};

#endif // SHEETXMLSCANNER_H
