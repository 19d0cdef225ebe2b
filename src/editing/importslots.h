#ifndef IMPORTSLOTS_H
#define IMPORTSLOTS_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Finds, for rows of an imported table, the free records (those no row showing a
// record whole took) that differ from a row in the fewest values, or in at most a
// given number of them. This only chooses which records ImportMatch compares a
// row with: the comparison is distance() alone, and a plain search that compares
// every row with every free record gives the same answer.
//
// The index: a row is first compared with the record at its place (after or
// before that of the row above it). Where it changed the values of fields D from
// that record R, any record that differs from it in no more values shows one of
// its values of D, or R's values in every other field: records found through the
// values of each field of D and through R's values of the other fields together
// are all there is to compare. A row without such a place is looked up field by
// field, the rarest of its values first: a record that differs from it in at most
// t values shows its value in one of any t + 1 of its fields. A row whose look-ups
// would pass more than `workPerRow` records is given up (unproven).
class ImportSlots
{
public:
    struct Source
    {
        int fields = 0;
        int recordCount = 0; // record numbers are below this
        // The free records, ascending.
        const std::vector<int> *slots = nullptr;
        // Values as rows are compared with them: all of a record's, or one.
        std::function<QStringList(int record)> recordValues;
        std::function<QString(int record, int field)> recordValue;
        std::function<QStringList(int row)> rowValues;
        std::function<QString(int row, int field)> rowValue;
        // The bytes of a record and of the record built from a row (null where a
        // value the row shows is not in them), and where each field stands in
        // them. Fields of equal bytes show equal values. Optional.
        std::function<QByteArray(int record)> recordBytes;
        std::function<QByteArray(int row)> rowBytes;
        std::vector<std::pair<int, int>> fieldSpans;
        // The record a row took whole, or -1: rows are looked for beside the
        // records of the rows above them.
        int rowCount = 0;
        std::function<int(int row)> givenBack;
        std::function<bool()> stopped;
        quint64 workPerRow = 4096;
        // Compare every row with every free record instead.
        bool plain = false;
    };

    // Of each row asked: the free records within its limit, with their distances.
    struct Found
    {
        // Of row i asked: items[start[i] .. start[i + 1]), (record, distance) by record.
        std::vector<quint32> start;
        std::vector<std::pair<int, int>> items;
        // Rows whose look-ups would pass more records than the bound allows.
        std::vector<bool> unproven;
        // Of each row asked, its values that are not empty.
        std::vector<quint16> filled;
    };

    // How many values a row and a record show otherwise.
    static int distance(const QStringList &row, const QStringList &record, int fields);

    explicit ImportSlots(const Source &source);
    ~ImportSlots();
    ImportSlots(const ImportSlots &) = delete;
    ImportSlots &operator=(const ImportSlots &) = delete;

    // The free records nearest to each row (ascending) that differ from it in fewer
    // values than `limits[i]` and than it shows values: all of those at the least
    // distance. False when stopped.
    bool nearest(const std::vector<int> &rows, const std::vector<int> &limits, Found *found);
    // The free records that differ from each row in at most `limits[i]` values;
    // `work`: records the look-ups of one row may pass (0: workPerRow).
    bool within(const std::vector<int> &rows, const std::vector<int> &limits, Found *found, quint64 work = 0);
    // Records the look-ups passed so far.
    quint64 passed() const;

private:
    class Index;
    Index *d;
};

#endif // IMPORTSLOTS_H
