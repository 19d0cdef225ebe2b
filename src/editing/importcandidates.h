#ifndef IMPORTCANDIDATES_H
#define IMPORTCANDIDATES_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

// Finds, for rows of an imported table, the records each row shows most of. This
// is only the index behind ImportMatch's rule: it chooses which records are
// compared with a row, and the comparison is shown() alone.
//
// A row is first compared with the record at its place: the record after, or
// before, that of the row above it, as rows in step or reversed stand. Where it
// shows that record R with the values of fields D changed, any other record that
// shows it as much shows one of those changed values too, or shows every value of
// the other fields as R does: a count of the records' values of each such field,
// and of their values of all other fields together, proves R alone or names the
// rows to look up further. This holds every proof at a few bytes a row.
//
// Other rows are looked up group by group of their values (a value, or the values
// of two fields together): where a row has n values that are not empty, a record
// of which it shows at least m shows its values unchanged in all but (n - m) / 2 of
// them, so of any (n - m) / 2 + 1 disjoint groups it shows one whole. The groups
// that the fewest records show are taken first, until the records found prove that
// no other record shows as much of the row. A group that would pass more records
// than the row's share of the bound is passed over for the next; a row whose proof
// would pass more than `workPerRow` records in all is given the records found so
// far and marked unproven.
class ImportCandidates
{
public:
    // How much of a record a row shows: the record's values that are not empty and
    // that the row shows unchanged, less the values the row shows changed (a value
    // the row leaves empty counts as changed, one both leave empty as neither). A
    // row shows most of the records of which this is greatest, where it is above 0:
    // a row that keeps no more of a record than it changes shows nothing of it.
    static int shown(const QStringList &row, const QStringList &record, int fields);

    struct Source
    {
        int fields = 0;
        int recordCount = 0; // record numbers are below this
        // The records looked among, ascending.
        const std::vector<int> *records = nullptr;
        // Values as rows are compared with them: all of a record's, or one.
        std::function<QStringList(int record)> recordValues;
        std::function<QString(int record, int field)> recordValue;
        std::function<QStringList(int row)> rowValues;
        std::function<QString(int row, int field)> rowValue;
        // The bytes of a record and of the record built from a row (null where a
        // value the row shows is not in them), and where each field stands in them
        // ((begin, length); a field past a short record's end has none). Fields of
        // equal bytes show equal values, so only fields of other bytes are decoded
        // to tell a row from a record. Optional.
        std::function<QByteArray(int record)> recordBytes;
        std::function<QByteArray(int row)> rowBytes;
        std::vector<std::pair<int, int>> fieldSpans;
        // Rows before and between those asked: the record a row gave back whole, or
        // -1. Rows asked are looked for beside the records of the rows above them.
        int rowCount = 0;
        std::function<int(int row)> givenBack;
        // Polled through long passes; true ends them.
        std::function<bool()> stopped;
        // Records a row may pass on its way to proving which it shows most of.
        quint64 workPerRow = 4096;
    };

    static constexpr int kNone = -1;    // the row shows nothing of every record
    static constexpr int kSeveral = -2; // the row shows several records most
    static constexpr quint8 kNoShape = 0xff;

    // Of each row asked (by its place i among `rows`), the records it shows most of.
    struct Found
    {
        // The one record, or kNone, or kSeveral.
        std::vector<int> one;
        // Rows of kSeveral: their places, and their records (ascending), those of
        // severalPlaces[j] at severalRecords[severalStart[j] .. severalStart[j + 1]).
        std::vector<quint32> severalPlaces;
        std::vector<quint32> severalStart{0};
        std::vector<int> severalRecords;
        // Of rows proved beside the record at their place: the fields they changed
        // from it, as shapes[shape[i]] (kNoShape: another row).
        std::vector<quint8> shape;
        std::vector<std::vector<int>> shapes;
        // Rows whose proof would pass more records than the bound allows, their best
        // being those of the records found: (place, how much of them it shows, -1
        // where it shows nothing of every record found).
        std::vector<std::pair<quint32, int>> unproven;
    };

    // `rows` ascending. False when stopped.
    static bool find(const Source &source, const std::vector<int> &rows, Found *found);
};

#endif // IMPORTCANDIDATES_H
