#ifndef PLACERULES_H
#define PLACERULES_H

#include <QVector>

#include <algorithm>
#include <cstring>

#include "view/characterstarts.h"
#include "view/fieldplaces.h"
#include "view/searchneedles.h"

// Whether a place where a search text's bytes were found is one where a cell can
// show the text: a record's bytes and a place in, "counts", "not here" or "not in
// this record" out. A place inside a character is no hit, nor one outside the
// fields that can show the text, nor a CSV separator outside quotes. A DBF
// number that is shown otherwise than stored makes its record count as well.
namespace PlaceRules
{
using SearchNeedles::Needle;
using SearchNeedles::Needles;
using FieldPlaces::Span;

// A way a cell can show the text: every needle is there, inside the bytes of
// one field of `within` (anywhere in the record when it names none). A cell
// shows the bytes of its own field only, so a needle that runs across the edge
// of two fields is no hit.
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

// The roads of one search text and what the record's bytes must show.
class Rules
{
public:
    // False only when the record of these bytes has no cell that can show the
    // text.
    bool mayMatch(const char *data, int size) const;
    // Whether the place `at` of the road's first needle (whole in the record, and
    // inside a field of the road where it names fields) is one where the road's
    // cell can show the text: not inside a character, and for a text with the
    // CSV separator, inside quotes.
    Hit hitAt(const Road &road, const char *data, int size, int at) const;
    // Whether a place of the road's first needle, `at` bytes into a record, can
    // be one where the road matches: inside one of its fields.
    bool mayCountAt(const Road &road, int at) const
    {
        // Where the fields are counted in characters, mayMatch tells.
        if (road.scanAnywhere || inCharacters)
            return true;
        const int m = road.needles.first().bytes.size();
        return at < road.scanReach.size() && at + m <= road.scanReach.at(at);
    }
    // Whether a plain number field of the record can show the text otherwise
    // than stored: with the gate, only a record that holds its digits can show
    // it rounded; any other only read as a double.
    bool plainNumbersPass(const char *data, int size) const;
    // Whether a field of the plain numbers holds a letter (or any byte above
    // "@"): a text that is no plain decimal is read as a double only then.
    bool anyPlainNumberLettered(const char *data, int size) const;
    // Places the windows of the plain numbers in records of this length.
    void placeWindows(int recordLength);

    // How the codec's characters lie in the bytes of the text fields.
    CharacterStarts::Reading reading = CharacterStarts::Reading::Unknown;
    // The fields are counted in characters: their bytes are known only where the
    // record's bytes before them are ASCII.
    bool inCharacters = false;
    QVector<Road> roads;
    QVector<PlainNumber> plainNumbers;
    // A text with a point and a decimal other than 0 after it is shown by a
    // rounded number only where the carry stopped before the point: the number's
    // stored integer digits end with the text's (unless they are "0", which may
    // be made up). Set where the text has such digits.
    bool plainGated = false;
    Needle plainGate;
    // The road scanned for whose first needle is the gate's digits (-1: none); it
    // is looked for in every number field.
    int gateRoad = -1;

private:
    // Whether a road's needles are in the record inside one of its fields; with
    // *absent set where one of them is nowhere in it.
    bool roadMatches(const Road &road, const char *data, int size, int *asciiPrefix, bool *absent) const;
    bool anyPlainNumberBroken(const char *data, int size) const;
};
inline Hit Rules::hitAt(const Road &road, const char *data, int size, int at) const
{
    if (road.needsQuote && !std::memchr(data, '"', size_t(size)))
        return Hit::NotInRecord;
    // The characters of the place's field (of the record), read from its first
    // byte up to the place.
    int from = -1;
    int end = size;
    if (road.walkRecord) {
        from = 0;
    } else if (at < road.walkFrom.size()) {
        from = road.walkFrom.at(at);
        end = qMin(size, road.reach.at(at));
    }
    if (from >= 0) {
        const int start = CharacterStarts::startOf(reading, data, from, at, end);
        if (start < 0)
            return Hit::Counts; // bytes not read for sure: the record is decoded
        if (start < at)
            return Hit::NotHere;
    }
    if (road.separatorAt >= 0) {
        // The separator is inside a value where an odd number of quotes follow
        // it. Quote bytes are quote characters where the record reads as
        // characters to its end.
        const bool read = reading == CharacterStarts::Reading::Synchronised
                          || (from == 0 && CharacterStarts::startOf(reading, data, at, size, size) == size);
        if (!read)
            return Hit::Counts;
        const char *p = data + at + road.separatorAt + road.separatorSize;
        const int quotes = int(std::count(p, data + size, '"'));
        if (quotes % 2 == 0)
            return Hit::NotHere;
    }
    return Hit::Counts;
}
} // namespace PlaceRules

#endif // PLACERULES_H
