#ifndef INVISIBLEFILTER_H
#define INVISIBLEFILTER_H

#include <QByteArray>
#include <QList>
#include <QVector>

#include <array>

#include "model/dbfrowmap.h"
#include "view/bytescan.h"
#include "view/characterstarts.h"
#include "view/fieldplaces.h"
#include "view/recordwalk.h"

class CsvFileDefinition;
class DbfFileDefinition;
class DbfTable;
class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// A quick test on the stored bytes of a record that tells the records the search
// for invisible characters must decode from those it may pass over: a record it
// turns down has no value that holds a character of the mode's set
// (InvisibleChars), so the search finds exactly what decoding every record
// finds. A record it lets through is decoded and tested as before.
//
// How: the characters of the set have fixed bytes in the record's encoding
// (EncodingBytes: where a character can come from other bytes as well, every
// record passes; where it comes from no bytes, it is never looked for). Those
// bytes are found with the byte scan, and the place found decides: a place
// inside a character, or outside the fields the table shows, is none; white
// space that the value loses when it is trimmed (trailing blanks of a "C" field,
// the blanks around a CSV value whose layout trims, a DBF value trimmed by the
// trim mode, an "N" field of blanks) is none; any other place makes the record
// pass. Bytes the place's rules cannot read for sure make it pass as well.
class InvisibleFilter
{
public:
    // Lets every record through.
    InvisibleFilter() = default;

    // `mode` as InvisibleChars: 0 the invisible set, 1 with the ASCII additions.
    // An OFD file's records are read with `codec` (the window's OFD codec).
    static InvisibleFilter forOfd(int mode, const OFDFileDefinition &layout, QTextCodec *codec);
    static InvisibleFilter forFixed(int mode, const FIXEDFileDefinition &layout);
    static InvisibleFilter forCsv(int mode, const CsvFileDefinition &layout);
    // The table's field types and codec are read from its header; `trimMode` is
    // the view's (as the values are shown).
    static InvisibleFilter forDbf(int mode, const DbfFileDefinition &layout, const DbfTable &table, int trimMode);

    // True when every record passes (no test is made).
    bool passesAll() const { return m_all; }

    // False only when no value of the record of these bytes (uncompressed, as
    // read; a DBF record with its deletion mark) holds a character of the set.
    bool mayHold(const char *data, int size) const;

    // The first record from `from` to `to` (both included; `to` is not above
    // `from` upwards) that mayHold lets through, or the record after `to` in the
    // direction when none does; as CellSearchFilter::firstCandidate.
    qint64 firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to,
                          bool downwards = true) const;
    qint64 firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from, qint64 to,
                          bool downwards = true) const;

private:
    // The characters of the set whose bytes start with one pattern (two bytes),
    // each with its bytes and whether it is white space.
    struct Probe
    {
        ByteScan::Pattern prefix;
        QVector<QByteArray> bytes;
        QVector<bool> space;
    };
    // A field as the place rules read it.
    struct Field
    {
        int begin = 0;
        int end = 0;
        bool shows = true;     // false: the value never holds a character of the set
        bool stepped = true;   // read with the codec from its first byte (else as Latin-1)
        bool trimStart = false; // white space at the value's start is not shown
        bool trimEnd = false;   // nor at its end
        bool number = false;    // a fixed-width "N": nothing is shown of blanks or a lone 0
        bool nulsDropped = false; // trailing NULs are dropped before it is read (DBF)
    };
    enum class Layout : quint8 { Fixed, Csv, Dbf };
    enum class Hit { Counts, NotHere };

    // Finds the set's bytes (single bytes in m_single, longer ones by m_probes);
    // false when a character of the set may come from other bytes.
    bool findSet(int mode, QTextCodec *codec);
    void placeFields();
    // The fields of a fixed-width record (OFD or FIXED), then placeFields().
    void placeFields(const QVector<FieldPlaces::FixedField> &fields);
    // What the place `at` of a character of `length` bytes (white space or not)
    // in the record tells; *resume moves past bytes where no place can count.
    inline Hit at(const char *data, int size, int at, int length, bool space, bool downwards, int *resume) const;
    // Whether a fixed-width or DBF record holds a byte of m_single where a value
    // shows it: the record's bytes sorted into the class, white space and NULs
    // 64 at a time, each field that holds a byte of the class told from those
    // bits (the place rules of at(), for every byte of a field at once).
    bool singlesShown(const char *data, int size) const;
    // Whether every byte of m_single is ASCII (which no character of several
    // bytes of the readings holds).
    bool singlesAreAscii() const { return m_single.upTo < 0x80 && m_single.also1 < 0x80 && m_single.also2 < 0x80; }
    // The key of the first record of a run (`records`; none: the bytes are one
    // record) let through, or -1.
    qint64 scan(const char *bytes, int size, RecordWalk::RunRecords *records, bool downwards) const;

    bool m_all = true;
    Layout m_layout = Layout::Fixed;
    CharacterStarts::Reading m_reading = CharacterStarts::Reading::Unknown;
    // Bytes that are characters of the set on their own, and which of them are
    // white space.
    ByteScan::ByteClass m_single;
    std::array<bool, 256> m_singleSpace{};
    QVector<Probe> m_probes;
    // Fixed-width and DBF: the fields; fieldAt[p] the field that holds byte p (-1
    // none, -2 two); shownUpTo[i] the farthest end of the fields 0 to i (a
    // record shows field i only where it holds that).
    QVector<Field> m_fields;
    QVector<int> m_fieldAt;
    QVector<int> m_nextHeld;
    QVector<int> m_lastHeld;
    QVector<int> m_shownUpTo;
    // Fields counted in characters: their bytes are known only where the record
    // is ASCII before them; the record is read from its first byte.
    bool m_inCharacters = false;
    // Records are told by singlesShown rather than place by place (fixed-width
    // and DBF records of fields counted in bytes, up to kBitRecord bytes).
    bool m_byBits = false;
    static constexpr int kBitRecord = 1024;
    // CSV: the separator where it is one ASCII byte that stands alone (-1: not
    // so), whether quotes are cleared and values trimmed.
    int m_separator = -1;
    bool m_quoteAware = false;
    bool m_clearQuotes = false;
    bool m_trim = false;
};

#endif // INVISIBLEFILTER_H
