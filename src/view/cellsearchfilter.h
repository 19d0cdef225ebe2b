#ifndef CELLSEARCHFILTER_H
#define CELLSEARCHFILTER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include "model/dbfrowmap.h"
#include "view/characterstarts.h"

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
    // Bytes to find, each either exact or an ASCII letter of either case.
    struct Needle
    {
        QByteArray bytes;      // letters in lower case where eitherCase is set
        QByteArray eitherCase; // 1 where the byte is an ASCII letter of either case
        bool anyCase = false;  // some byte is
        int anchor1 = 0;       // the two rarest places, searched for first
        int anchor2 = 0;
        QByteArray starts;     // 1 where a character of the text starts
    };
    using Needles = QVector<Needle>;
    // The bytes of one field in a record, a DBF record's deletion mark counted
    // (its characters, where the layout counts field lengths in characters).
    struct Span
    {
        int begin = 0;
        int end = 0;
        // The field's characters are read with the codec from its first byte on,
        // so that a place inside one of them is no hit (see CharacterStarts).
        bool characters = false;
    };
    // A way a cell can show the text: every needle is there, inside the bytes of
    // one field of `within` (anywhere in the record when it names none). A cell
    // shows the bytes of its own field only, so a needle that runs across the
    // edge of two fields is no hit.
    struct Road
    {
        Needles needles;
        QVector<Span> within;
        QVector<int> reach; // reach[p]: the farthest end of a field of `within` that holds byte p (0: none)
        // A road tested before this one whose needles this one's hold: where one of
        // its needles is nowhere in the record, neither are this one's.
        int holds = -1;
        // Where a scan over many records looks for the first needle: in this road's
        // fields and in those of the roads that hold it, which are not scanned for
        // (scanReach as reach; anywhere with scanAnywhere).
        QVector<int> scanReach;
        bool scanAnywhere = false;
        // walkFrom[p]: the first byte of the field of `within` that holds byte p,
        // from which the field's characters are read (-1: none is stepped over,
        // such as a number's or a date's bytes read as Latin-1, or two fields
        // hold the byte).
        QVector<int> walkFrom;
        // The record's characters are read from its first byte (a CSV record, or
        // fields counted in characters): a place of the first needle inside one
        // is no hit.
        bool walkRecord = false;
        // A CSV text that holds the separator: the record must hold a quote, and
        // the separator (separatorSize bytes, separatorAt into the first needle;
        // -1: the needle holds none) must have an odd number of quotes after it.
        bool needsQuote = false;
        int separatorAt = -1;
        int separatorSize = 0;
        // One needle, and no other road's scan goes through this one's: a place of
        // it tells by itself whether the record is let through (hitAt).
        bool alone = false;
    };
    // What a place of a road's first needle, inside a field of the road, tells.
    enum class Hit { Counts, NotHere, NotInRecord };

    // A DBF number field whose shown text is made from its bytes only when they
    // hold a plain decimal of at most `decimals` places; other bytes make the
    // record pass.
    struct PlainNumber
    {
        int offset = 0; // in the record, deletion mark included
        int length = 0;
        int decimals = 0;
        // Its bytes tested all at once: the 16 (with `wide`, 32) bytes of the
        // record read from `window` on, and the field's bits among them; no bits:
        // byte by byte.
        int window = 0;
        quint32 bits = 0;
        bool wide = false;
    };

    enum class Cut { Text, Csv };
    // The needle of the text's longest piece under the cut; false (no road) when
    // no piece stands for its bytes.
    static bool longestPiece(const QString &text, QTextCodec *codec, Cut cut, Needles *road);
    // Every piece of `piece` that stands for its bytes, as needles of the road.
    static void everyPiece(const QString &piece, QTextCodec *codec, Needles *road);
    // The road of a number shown as [-]digits[.digits], from its bytes' digits
    // (leading zeros dropped; with `padded`, trailing decimal zeros made up).
    // False when no such number can hold the text.
    static bool numberRoad(const QString &text, QTextCodec *codec, bool padded, Needles *road);
    static bool dateRoad(const QString &text, Needles *road);
    // `starts`: 1 where a character starts (empty: at every byte).
    static Needle makeNeedle(const QByteArray &bytes, const QByteArray &eitherCase, const QByteArray &starts = {});

    // Adds a road whose needles must all be inside one of the fields `within`
    // (anywhere when it names none); a road with no needle (nothing to look for)
    // lets every record through.
    void addRoad(const Needles &needles, const QVector<Span> &within);
    // The road of a value shown as its bytes read as Latin-1; false when the
    // text has no piece to look for there.
    bool addLatin1Road(const QString &text, const QVector<Span> &within);
    void finish();

    template <typename Layout>
    static void fieldSpans(const Layout &layout, int fieldLimit, QVector<Span> *texts, QVector<Span> *numbers);
    static CellSearchFilter fixedWidth(const QString &text, QTextCodec *codec, const QVector<Span> &texts,
                                       const QVector<Span> &numbers, bool inCharacters);
    // Where the needle first starts at or after `from`; -1 when nowhere.
    static int find(const Needle &needle, const char *data, int size, int from = 0);
    // Whether a road's needles are in the record inside one of its fields; with
    // *absent set where one of them is nowhere in it.
    // Where the needle last starts at or before `last`; -1 when nowhere.
    static int findBack(const Needle &needle, const char *data, int size, int last);
    bool roadMatches(const Road &road, const char *data, int size, int *asciiPrefix, bool *absent) const;
    // Whether the place `at` of the road's first needle (whole in the record, and
    // inside a field of the road where it names fields) is one where the road's
    // cell can show the text: not inside a character, and for a text with the
    // CSV separator, inside quotes.
    Hit hitAt(const Road &road, const char *data, int size, int at) const;
    // Whether a place of the road's first needle, `at` bytes into a record, can
    // be one where the road matches: inside one of its fields.
    bool mayCountAt(const Road &road, int at) const;
    bool anyPlainNumberBroken(const char *data, int size) const;
    // Whether a field of the plain numbers holds a letter (or any byte above
    // "@"): a text that is no plain decimal is read as a double only then.
    bool anyPlainNumberLettered(const char *data, int size) const;
    // Whether a plain number field of the record can show the text otherwise
    // than stored: with the gate, only a record that holds its digits can show
    // it rounded; any other only read as a double.
    bool plainNumbersPass(const char *data, int size) const;
    static bool plainNumberBroken(const char *data, const PlainNumber &n);
    // Places the windows of the plain numbers in records of this length.
    void placeWindows(int recordLength);

    // Bytes of records one after another in memory (with a few bytes at most
    // between two, such as line ends), each needle looked for across all of them
    // at once. `Records` tells the record of a place in the bytes.
    template <typename Records>
    qint64 scanRun(const char *bytes, int size, Records &records, bool downwards) const;
    qint64 firstCandidateInMemory(const QList<QByteArray> &records, qint64 from, qint64 to, bool downwards) const;
    // The records from `first` to `last` (walk order) lying from begin to end.
    qint64 scanMemoryRun(const QList<QByteArray> &records, qint64 first, qint64 last, const char *begin,
                         const char *end, bool downwards) const;

    bool m_all = true;
    // How the codec's characters lie in the bytes of the text fields.
    CharacterStarts::Reading m_reading = CharacterStarts::Reading::Unknown;
    // The fields are counted in characters: their bytes are known only where the
    // record's bytes before them are ASCII.
    bool m_inCharacters = false;
    QVector<Road> m_roads;
    QVector<PlainNumber> m_plainNumbers;
    // A text with a point and a decimal other than 0 after it is shown by a
    // rounded number only where the carry stopped before the point: the number's
    // stored integer digits end with the text's (unless they are "0", which may
    // be made up). Set where the text has such digits.
    bool m_plainGated = false;
    Needle m_plainGate;
    // The road scanned for whose first needle is the gate's digits (-1: none); it
    // is looked for in every number field.
    int m_gateRoad = -1;
};

#endif // CELLSEARCHFILTER_H
