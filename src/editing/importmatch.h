#ifndef IMPORTMATCH_H
#define IMPORTMATCH_H

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which rows of an imported table are which records of the open file, and so which
// bytes of the file each new record keeps. The table shows a record's values, not
// always its bytes (trailing full-width blanks, a character cut at the field's end,
// "-0", leading blanks of a number): a value encoded anew may not give the bytes
// back. The rule, at every size:
//
// 1. A row that shows every value of a record is that record and keeps its bytes:
//    the record after the last one given back, else the first not given back, else
//    a copy. Records shown alike whose bytes differ, which fewer rows show or a row
//    copies, are not given back: each of those rows might be any of them.
// 2. Any other row might be each record not given back of which it shows more
//    values (not empty) unchanged than changed; a tie is none. A value no other
//    record shows points it at that record alone, unless another row points there
//    too, or it shows a record no row points at with no more values changed, and
//    another row might be the first or that one has no value of its own in the
//    field (the value may have been typed). A row of 1 with no such value might
//    also be a record an edited row might be (the two may have been swapped).
// 3. Rows and the records they might be form sets. A row keeps a value's bytes
//    where every record it might be shows it with the same bytes, so does every row
//    that might be one of them, and those rows are no more than those records (a
//    value that cannot be stored takes the first such record's bytes). Other bytes
//    of a record that a row which might be it shows are named, as in doubt where a
//    set has fewer rows than records; a record no row might be is deleted.
//
// The class knows nothing of workbooks or encodings: the caller describes the
// records and each row through the callbacks below.
class ImportMatch
{
public:
    // The open file's records.
    struct Records
    {
        int count = 0;
        int fields = 0;
        // The values of a record as the table shows them.
        std::function<QStringList(int record)> values;
        // The values of a record as rows are compared with them (a number as the
        // workbook gives it back), all and one of them.
        std::function<QStringList(int record)> comparedValues;
        std::function<QString(int record, int field)> value;
        // A hash of shown values; rows that show the same values have the same key.
        std::function<quint64(const QStringList &values)> key;
        // The bytes of each field of a record (null beyond a short record).
        std::function<QList<QByteArray>(int record)> fieldBytes;
        // The bytes a shown value of the field is encoded to; null when it cannot be.
        std::function<QByteArray(int field, const QString &value)> encoded;
        // Of a row that keeps no record whole (asked in finish()): the values it
        // shows as compared with records', one of them, and the bytes of each field of the record built from
        // it (null where its value cannot be encoded).
        std::function<QStringList(int row)> rowValues;
        std::function<QString(int row, int field)> rowValue;
        std::function<QList<QByteArray>(int row)> rowBytes;
        // Polled through long passes; true ends them (the match is then unusable).
        std::function<bool()> stopped;
        // How many (row, record) pairs to compare are gathered at a time, at most:
        // rows that share most of their values with very many records are looked
        // up a run of rows at a time, so that the pairs do not grow with the
        // square of the records. Any number gives the same match.
        quint64 pairsPerRun = quint64(1) << 23;
        // Whether rows are also looked up by the values of two fields together: 1
        // always, 0 never, -1 where single values would pass very many records.
        // Any choice gives the same match.
        int pairsOfFields = -1;
    };

    // One row of the table.
    class Row
    {
    public:
        virtual ~Row() = default;
        virtual quint64 key() const = 0;
        // Whether the row cannot show a record of another key (false where the key
        // may take a value otherwise than the records' keys do).
        virtual bool keyTells() const { return true; }
        // Whether the row shows the value in the field, as a record shows it.
        virtual bool shows(int field, const QString &value) const = 0;
    };

    // The bytes of a record's field that a row keeps.
    struct KeptField
    {
        int row = 0;
        int record = 0;
        int field = 0;
    };

    // Records that cannot be told apart, and how many rows might be them.
    struct Unsure
    {
        std::vector<int> records; // ascending
        int rows = 0;
        // Of the bytes the table does not show, those that are in doubt: (record,
        // field), ascending.
        std::vector<std::pair<int, int>> lost;
    };

    explicit ImportMatch(Records records);

    // The next row. Returns the record whose bytes the row keeps whole (until
    // finish() may take them back), or -1: the row is encoded as shown. -2: stopped.
    int addRow(const Row &row);
    // After the last row. False when stopped.
    bool finish();

    // After finish():
    // Rows that keep a record whole but are encoded as shown after all, from the
    // record's values (records shown alike that hold other bytes).
    const std::vector<int> &rowsEncodedAsShown() const { return m_rowsAsShown; }
    // The record whose bytes a row keeps whole (-1: none), before rowsEncodedAsShown.
    int recordOfRow(int row) const { return m_rowRecord.at(size_t(row)); }
    // Fields of rows encoded as shown that keep a record's bytes, by row and field.
    const std::vector<KeptField> &keptFields() const { return m_kept; }
    // Records that stay, whose bytes in a field no row keeps: (record, field), by
    // record.
    const std::vector<std::pair<int, int>> &lostFields() const { return m_lost; }
    // Records that cannot be told apart where rows are fewer than they, by their
    // first record.
    const std::vector<Unsure> &unsure() const { return m_unsure; }
    // Records that no row might be, ascending.
    const std::vector<int> &deletedRecords() const { return m_deleted; }
    // Whether the record's values are all empty.
    bool isBlank(int record) const;

private:
    bool rowShows(const Row &row, int record);
    const QStringList &valuesOf(int record);
    bool buildIndex();
    // The position in the index of the first record of the key (or end).
    size_t firstOfKey(quint64 key) const;
    size_t nextFree(size_t position);
    size_t nextSet(size_t level, size_t position) const;
    void take(int record, int row, bool copy);
    bool stopped(size_t i) const;
    bool settleAlike(std::vector<std::vector<int>> *groups);
    bool indexField(int field, const std::vector<int> *records, std::vector<quint64> *index) const;
    bool indexGroup(int first, int second, const std::vector<int> *records, std::vector<quint64> *index) const;
    bool shownMost(size_t queries, const std::function<QString(size_t, int)> &valueOf,
                   const std::function<QStringList(size_t)> &valuesOf, bool queriesAreRecords,
                   const std::vector<int> &universe, std::vector<quint32> *start, std::vector<int> *found);
    bool rowsShowMost(const std::vector<int> &edited, const std::vector<int> &places, const std::vector<int> &universe,
                      std::vector<quint32> *start, std::vector<int> *found);
    bool unpinRivalled(const std::vector<int> &edited, const std::vector<bool> &isOpen, const std::vector<bool> &wanted,
                       const std::vector<quint32> &pinnedBy, std::vector<int> *pinned, std::vector<int> *unpinned);
    bool findCandidates(const std::vector<int> &edited, const std::vector<int> &open);
    bool findLookAlikes(const std::vector<int> &wanted, const std::vector<int> &classOf,
                        std::vector<std::pair<int, int>> *pairs);
    std::vector<int> alikeOf(int record);
    bool rowShowsMostOf(int row, int record, std::vector<int> *kept, int *changedCount = nullptr);
    void settlePair(int e, int row, int record);
    bool settleComponents(const std::vector<int> &edited,
                          const std::vector<std::pair<int, std::vector<int>>> &doubtful,
                          const std::vector<int> &freeRecords);

    Records m_records;
    int m_rows = 0;
    std::vector<int> m_rowRecord;
    std::vector<bool> m_copy;
    std::vector<bool> m_claimed; // given back by a row showing it
    int m_anchorRecord = -1;     // the last record given back, and its row
    int m_anchorRow = -1;
    // The index: a key per record, the records sorted by (key, record), and a bit
    // per position that is cleared once its record is found claimed, with levels of
    // a bit per word of the level below, so that records claimed are passed over
    // 64, 4,096 or 262,144 at a time.
    bool m_indexBuilt = false;
    std::vector<quint64> m_keyOf;
    std::vector<quint32> m_order;
    // Where the keys of each value of their first bits begin in m_order.
    std::vector<quint32> m_bucketStart;
    int m_bucketShift = 63;
    static constexpr size_t kFreeLevels = 3;
    std::vector<quint64> m_free[kFreeLevels];
    size_t m_freeBits[kFreeLevels] = {};
    int m_cachedRecord = -1;
    QStringList m_cachedValues;
    // The records each edited row might be (by its place in the list of edited
    // rows): m_candidates[m_candidateStart[i] .. m_candidateStart[i + 1]).
    std::vector<quint32> m_candidateStart;
    std::vector<int> m_candidates;
    std::vector<bool> m_pinned; // by a value only that record shows
    // Of the pinned rows (by their place among the edited rows), the fields of other
    // bytes they show unchanged: (place, field), ascending.
    std::vector<std::pair<int, int>> m_pinnedKept;

    std::vector<int> m_rowsAsShown;
    std::vector<KeptField> m_kept;
    std::vector<std::pair<int, int>> m_lost;
    std::vector<Unsure> m_unsure;
    std::vector<int> m_deleted;
};

#endif // IMPORTMATCH_H
