#ifndef CELLSEARCHFILTER_H
#define CELLSEARCHFILTER_H

#include <QByteArray>
#include <QString>
#include <QVector>

class CsvFileDefinition;
class DbfFileDefinition;
class DbfTable;
class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// A quick test on the stored bytes of a record that tells the records the cell
// search must decode from those it may pass over. The search finds a cell whose
// shown value contains the search text, letter case ignored; that needs every
// value of a record decoded and formatted, where this test looks at the bytes
// only. It is a necessary condition: a record it turns down has no cell whose
// value holds the text, so the search gives exactly what decoding every record
// gives. A record it lets through is decoded and tested as before.
//
// How: a value shows characters of the record's bytes, trimmed at its ends, and
// the formats join characters that are not neighbours in the bytes only at known
// places (an "N" field drops leading zeros after its sign and puts in a decimal
// point; a CSV value loses the doubled and enclosing quotes). So a piece of the
// search text that none of those places can cut, and whose characters each come
// from one byte sequence only in the codec, must be there in the bytes, encoded.
// The longest such piece is searched for, ASCII letters in either case. Where the
// formats make up characters from other bytes (scaled CSV numbers, DBF numbers,
// dates and logicals, memo texts kept elsewhere) and the search text could be
// such a value, or where the codec gives no such guarantee, every record passes.
class CellSearchFilter
{
public:
    // Lets every record through.
    CellSearchFilter() = default;

    static CellSearchFilter forOfd(const QString &text, const OFDFileDefinition &layout);
    static CellSearchFilter forFixed(const QString &text, const FIXEDFileDefinition &layout);
    static CellSearchFilter forCsv(const QString &text, const CsvFileDefinition &layout);
    // The table's field types and codec are read from its header.
    static CellSearchFilter forDbf(const QString &text, const DbfFileDefinition &layout, const DbfTable &table);

    // True when every record passes (no test is made).
    bool passesAll() const { return m_all; }

    // False only when the record of these bytes (uncompressed, as read from the
    // file; a DBF record with its deletion mark) has no cell that holds the text.
    bool mayMatch(const char *data, int size) const;
    bool mayMatch(const QByteArray &bytes) const { return mayMatch(bytes.constData(), bytes.size()); }

private:
    // Bytes to find, each either exact or an ASCII letter of either case.
    struct Needle
    {
        QByteArray bytes;   // letters in lower case where eitherCase is set
        QByteArray eitherCase; // 1 where the byte is an ASCII letter of either case
    };

    enum class Cut { Text, Number, Csv };
    // Adds the needle of the text's longest piece under the cut; with no piece
    // (or a codec without the guarantee) every record passes.
    void addPiece(const QString &text, QTextCodec *codec, Cut cut);

    static CellSearchFilter fixedWidth(const QString &text, QTextCodec *codec, bool texts, bool numbers);
    static bool find(const Needle &needle, const char *data, int size);

    bool m_all = true;
    QVector<Needle> m_needles;
};

#endif // CELLSEARCHFILTER_H
