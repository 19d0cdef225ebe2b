#ifndef REQUIREDFILTER_H
#define REQUIREDFILTER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include "model/fieldcheckitem.h"

class CsvFileDefinition;
class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// A quick test on the stored bytes of a record that tells the records the
// required-field search must decode and evaluate from those it may pass over: a
// record it turns down has no required field that a rule holding for it leaves
// empty, so the search finds exactly what evaluating every record finds
// (FieldCheckEval). A record it lets through is decoded and evaluated as before.
//
// How: a value is empty only where its field's bytes are blanks (white space
// that the value loses when it is trimmed; nothing at all for a type shown as
// stored), and a condition holds only where the field's bytes show its value.
// Fields lie at known places (fixed-width records) or between separators (a CSV
// record, quotes minded as the split minds them). Where the bytes of a field are
// not read for sure (a byte that is no ASCII, a number's formatting, a scaled
// CSV number), the field counts as empty, or the condition as holding: the test
// only ever lets more records through, never fewer.
class RequiredFilter
{
public:
    // Lets every record through.
    RequiredFilter() = default;

    // An OFD file's records are read with `codec` (the window's OFD codec).
    static RequiredFilter forOfd(const OFDFileDefinition &layout, QTextCodec *codec);
    static RequiredFilter forFixed(const FIXEDFileDefinition &layout);
    static RequiredFilter forCsv(const CsvFileDefinition &layout);

    // True when every record passes (no test is made).
    bool passesAll() const { return m_all; }

    // False only when no rule reports an empty required field in the record of
    // these bytes (uncompressed, as read).
    bool mayFail(const char *data, int size) const;

    // The first record from `from` to `to` (both included; `to` is not above
    // `from` upwards) that mayFail lets through, or the record after `to` in the
    // direction when none does; as CellSearchFilter::firstCandidate.
    qint64 firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to,
                          bool downwards = true) const;

private:
    enum class Answer : quint8 { No, Yes, Maybe };
    enum class Kind : quint8 { Trimmed, Number, AsStored };
    // A field of a fixed-width record, or a column of a CSV record.
    struct Field
    {
        int begin = 0;
        int end = 0;
        int shownUpTo = 0; // a record shows the field where it holds this many bytes
        Kind kind = Kind::AsStored;
        bool scaled = false; // a CSV number shown divided by a power of ten
    };
    struct Condition
    {
        int field = 0;
        QString value;
        QByteArray latin1; // the value as ASCII bytes (empty: it is not ASCII)
        bool ascii = false;
    };
    struct Rule
    {
        QVector<QVector<Condition>> groups; // empty group or the all-records one: holds
        QVector<int> required;
    };

    // The rules of a layout, their fields checked against `fields` (field
    // indexes the layout has no place for count as not shown).
    bool takeRules(const QList<fieldcheckitem> &rules);
    static bool readsPrintableAsciiAsItself(QTextCodec *codec);

    // Whether value `field` of the record is empty / equals the condition's
    // value, from the bytes [begin, end) of its field (after the record's split
    // for CSV).
    Answer empty(const Field &field, const char *p, int n) const;
    Answer equals(const Field &field, const Condition &condition, const char *p, int n) const;
    // The record's columns (CSV): bounds[2 i], bounds[2 i + 1] of column i, up to
    // m_lastColumn; the number of columns found; -1 where they are not known.
    int split(const char *data, int size, int *bounds) const;

    // Whether the value of these bytes is white space only: the bytes of each
    // character are read from a character's start, ASCII white space or the
    // encoding of a white space character of several bytes.
    Answer blank(const uchar *u, int n) const;
    bool startsWithBom(const uchar *u, int n) const;
    // The white space characters of several bytes, as the codec encodes them
    // (where one may come from other bytes as well, every such byte is "maybe"),
    // and the byte-order mark that a decoder may drop in front of a value.
    void takeSpaces(QTextCodec *codec);

    bool m_all = true;
    bool m_csv = false;
    QVector<QByteArray> m_spaces;
    // The first bytes of m_spaces: a character starting with any other byte is
    // no white space, told without comparing it with each of them.
    bool m_spaceFirst[256] = {};
    bool m_spacesKnown = false;
    QByteArray m_bom;
    QVector<Field> m_fields;
    QVector<Rule> m_rules;
    // CSV: the separator byte, whether quotes are minded and cleared, values
    // trimmed; the last column a rule reads.
    char m_separator = ',';
    bool m_quoteAware = false;
    bool m_clearQuotes = false;
    bool m_trim = false;
    int m_lastColumn = -1;
};

#endif // REQUIREDFILTER_H
