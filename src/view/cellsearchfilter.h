#ifndef CELLSEARCHFILTER_H
#define CELLSEARCHFILTER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include "model/dbfrowmap.h"
#include "view/placerules.h"
#include "view/recordwalk.h"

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
// places. So a piece of the search text that none of those places can cut, and
// whose characters each come from one byte sequence only in the codec, must be
// there in the bytes, encoded. Each way a cell can show the text (a "road": a
// text value, a number, a date) gives the pieces that must all be in the bytes
// for the text to be found on it; a record is let through when the pieces of one
// road are all there, inside the bytes of one field that can show the road's
// value where the record's fields lie at known places (fixed-width and DBF
// records; a CSV record anywhere): a cell shows its own field's bytes only, so a
// piece that runs across the edge of two fields is no hit. Where a layout counts
// its field lengths in characters, a field's bytes are known only while the
// record's bytes before them are ASCII; a piece past that counts wherever it is.
// The roads:
// - text values: the longest piece of the text (a CSV value loses its doubled and
//   enclosing quotes, so a quote cuts there);
// - numbers ("N" fields, DBF numbers): the digits before and after the point,
//   each a piece, as the point is put in and leading zeros dropped (and DBF
//   decimals padded with zeros, which are no bytes of the record);
// - DBF dates: the digits of the text without its dashes, as "YYYY-MM-DD" is
//   made from "YYYYMMDD"; a DBF date or number that is none, and a DBF number
//   shown as text, keeps its stored text, read as Latin-1 (a text road of its
//   own).
// A piece found where it starts in the middle of a character of its field (灰,
// "BB D2", inside 交易确认) is no hit there: where the codec's characters can be
// told from the bytes (GB18030, GBK, Big5), the field's characters are stepped
// over from its first byte (a CSV record's from the record's first byte, as the
// record is decoded whole) to the place, and a place inside one is passed over.
// Where the stepping meets bytes it cannot read for sure, the place counts.
// A CSV text that holds the separator is shown only by a value that was quoted
// (the quotes cleared, one separator of one character): a record without a quote
// character shows it nowhere, and in one with quotes a separator is inside a
// value only where an odd number of quotes follow it. Where the values are split
// at every separator, no value holds it.
// A DBF number that does not hold a plain decimal within its decimals (it is
// rounded, or shown from a double) makes its record pass when the text could be
// part of a number; for a text with a point and a decimal other than 0 after it,
// a rounded one only where the record holds the text's integer digits (the carry
// stopped before the point), one read as a double only where it holds a letter.
// Where the formats make
// up characters from other bytes (scaled CSV numbers, DBF integers, currency,
// date-times and logicals, memo texts kept elsewhere) and the search text could
// be such a value, or where the codec gives no such guarantee, every record
// passes.
//
// Pieces are looked for with the rarest two of their bytes (by a fixed guess of
// how often bytes come in such files) sixteen places at a time (32 with AVX2).
// Records that lie one after another in memory (a file's records as read, a DBF
// table's block) are scanned together, each road's first piece across all of
// them at once, in either direction; a place of a road's only piece inside one
// of its fields tells by itself whether the record is let through (that of a
// road of several pieces has the record tested whole). The numbers that make a
// DBF record pass are told apart from plain decimals sixteen bytes at a time.
//
// The parts, each in a file of its own: the bytes a text takes in an encoding
// (EncodingBytes, SearchNeedles, CharacterStarts), where the fields of a record
// lie (FieldPlaces), whether a place found is a hit (PlaceRules), the scan for
// bytes (ByteScan) and the walk over records, blocks and threads (RecordWalk).
// This class puts the roads of a text together and hands them to the walk.
class CellSearchFilter
{
public:
    // Lets every record through.
    CellSearchFilter() = default;

    // An OFD file's records are read with `codec` (the window's OFD codec).
    static CellSearchFilter forOfd(const QString &text, const OFDFileDefinition &layout, QTextCodec *codec);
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

    // The first record from `from` to `to` (both included; `to` is not above
    // `from` upwards) that mayMatch lets through, or the record after `to` in the
    // direction when none does. Records of stored bytes (compressed at the
    // level), and rows of a DBF table (the row's record through `rowRecords`,
    // which tells the rows of the table's view; a row without a record passes).
    qint64 firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to,
                          bool downwards = true) const;
    qint64 firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to,
                          bool downwards = true) const;

private:
    using Needles = SearchNeedles::Needles;
    using Span = FieldPlaces::Span;
    using Road = PlaceRules::Road;

    // Adds a road whose needles must all be inside one of the fields `within`
    // (anywhere when it names none); a road with no needle (nothing to look for)
    // lets every record through.
    void addRoad(const Needles &needles, const QVector<Span> &within);
    // The road of a value shown as its bytes read as Latin-1; false when the
    // text has no piece to look for there.
    bool addLatin1Road(const QString &text, const QVector<Span> &within);
    void finish();

    static CellSearchFilter fixedWidth(const QString &text, QTextCodec *codec, const QVector<Span> &texts,
                                       const QVector<Span> &numbers, bool inCharacters);

    // Bytes of records one after another in memory (with a few bytes at most
    // between two, such as line ends), each road's first needle looked for across
    // all of them at once: the key of the first record let through, or -1.
    qint64 scanRun(const char *bytes, int size, RecordWalk::RunRecords &records, bool downwards) const;

    bool m_all = true;
    PlaceRules::Rules m_rules;
};

#endif // CELLSEARCHFILTER_H
