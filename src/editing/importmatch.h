#ifndef IMPORTMATCH_H
#define IMPORTMATCH_H

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "editing/importcandidates.h"

// Which rows of an imported table are which records of the open file, and so which
// bytes of the file each new record keeps. The table shows a record's values, not
// always its bytes (trailing full-width blanks, a character cut at the field's end,
// "-0", leading blanks of a number): a value encoded anew may not give the bytes
// back. The rule, at every size:
//
// 1. A row that shows every value of a record is that record, whole. Rows are read
//    in order; a row's place is the record as far after the last record given back
//    whole (or copied) as the row is after that record's row (the first record
//    before any).
//    The row is the record at its place where it shows it and no row took it yet,
//    else the first record in file order it shows that no row took, else a copy
//    of the first record it shows.
// 2. Of records shown alike whose bytes differ, where one of them is taken by no
//    row, the rows that took one of them not at its place are in question: each
//    might be any of them that no row took at its place.
// 3. Any other row might be each record no row took (after 2) of which it shows the
//    most (ImportCandidates::shown: values unchanged, not empty, less values
//    changed), where that is above 0. A row that might be none is a new record; a
//    record that no row might be is deleted.
// 4. Rows and the records they might be, linked, make sets. Of a set of one row and
//    one record, the row is that record and keeps its bytes in every value it shows
//    unchanged. In any other set the rows are in doubt: a value that every row and
//    every record of the set shows alike, with the same bytes in every record,
//    keeps those bytes where the rows are no more than the records; any other value
//    is written as shown (a character that is no text as a blank, where a record
//    the row might be shows that value); a record's bytes in a value that a row
//    which might be it shows and writes otherwise are named (with the set where its
//    rows are fewer than its records).
// 5. Where proving which records a row shows most of would pass more records than a
//    bound, the row is in doubt between those found, keeps no bytes the table does
//    not show, and is named where it shows a value whose bytes the table does not
//    show; a row settled as a record that such a row might rival keeps none either.
//
// A record is built from the values a row shows in the shortest shape that holds
// its last value that is not empty; bytes kept past that end lengthen it to the
// shortest shape that holds them, the fields between written empty.
//
// Only a value that stands somewhere in the file for other bytes than its own
// encoding needs to know which record its row is; the others give the same bytes
// whichever record the row is, and a row of such values only decides which records
// are deleted.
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
        // The bytes of each field of the record built from shown values (null past
        // its end and where a value cannot be encoded). Optional: each value
        // encoded, every field held.
        std::function<QList<QByteArray>(const QStringList &values)> builtFields;
        // Field counts a record may have, ascending; empty: every record has all.
        std::vector<int> fieldCounts;
        // Of a row that keeps no record whole (asked in finish()): the values it
        // shows as compared with records', one of them, and the bytes of each field
        // of the record built from it (null where its value cannot be encoded).
        std::function<QStringList(int row)> rowValues;
        std::function<QString(int row, int field)> rowValue;
        std::function<QList<QByteArray>(int row)> rowBytes;
        // The bytes of a record, and of the record built from a row (null where a
        // value the row shows is not in them), and where each field stands in them
        // ((begin, length)). Optional: fields of equal bytes show equal values, and
        // are not decoded to be compared.
        std::function<QByteArray(int record)> recordBytes;
        std::function<QByteArray(int row)> rowRecordBytes;
        std::vector<std::pair<int, int>> fieldSpans;
        // Polled through long passes; true ends them (the match is then unusable).
        std::function<bool()> stopped;
        // Records a row may pass while its best records are proved (the bound of
        // rule 5).
        quint64 workPerRow = 4096;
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

    // Records that rows in doubt might be, where the rows are fewer than they.
    struct Unsure
    {
        std::vector<int> records; // ascending
        int rows = 0;
        // Their bytes the table does not show that no row keeps: (record, field),
        // ascending.
        std::vector<std::pair<int, int>> lost;
    };

    explicit ImportMatch(Records records);

    // The next row. Returns the record whose bytes the row keeps whole (until
    // finish() may settle otherwise), or -1: the row is encoded as shown. -2: stopped.
    int addRow(const Row &row);
    // After the last row. False when stopped.
    bool finish();

    // After finish():
    // The record whose bytes a row keeps whole, -1: none.
    int recordOfRow(int row) const { return m_rowRecord.at(size_t(row)); }
    // Rows that kept a record whole in addRow() that are in doubt after all: their
    // new record is built from the values of shownRecordOfRow() (recordOfRow() is
    // then -1).
    const std::vector<int> &rowsRebuilt() const { return m_rebuilt; }
    // The record whose values a row of rowsRebuilt() shows exactly.
    int shownRecordOfRow(int row) const;
    // Fields of rows encoded as shown that keep a record's bytes, by row and field
    // (in pieces: a file of many rows may keep many values, and the list does not
    // grow by copying itself).
    using KeptFields = std::deque<KeptField>;
    const KeptFields &keptFields() const { return m_kept; }
    // Fields of rows encoded as shown whose value shows a character that is no text
    // where a record it might be shows it too: written with a blank in its place
    // (the bytes are in doubt and named), not refused. (row, field), ascending.
    const std::vector<std::pair<int, int>> &blankedFields() const { return m_blanked; }
    // Records that stay, whose bytes in a field no row keeps: (record, field), by
    // record.
    const std::vector<std::pair<int, int>> &lostFields() const { return m_lost; }
    // Records rows in doubt might be, where they are more than those rows, by their
    // first record.
    const std::vector<Unsure> &unsure() const { return m_unsure; }
    // Rows that show a value whose bytes the table does not show, whose records
    // could not be proved within the bound (rule 5), ascending.
    const std::vector<int> &unprovenRows() const { return m_unproven; }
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
    void take(int record, int row, bool copy, bool inStep);
    bool stopped(size_t i) const;
    std::vector<int> alikeOf(int record);
    bool reopenAlike(std::vector<int> *provisional, std::vector<std::vector<int>> *sets, std::vector<int> *setOf);
    void settle(const std::vector<size_t> &rows, const std::vector<int> &records);
    void keepFromRecord(int row, int record);
    void keepBesideChanged(int row, int record, const std::vector<int> &changed);
    bool nameUnproven(const std::vector<int> &freeRecords);
    bool doubtRivalledByUnproven();
    void rebuild(size_t place);
    int shapeHolding(int fields) const;

    Records m_records;
    int m_rows = 0;
    std::vector<int> m_rowRecord;
    std::vector<bool> m_copy;
    std::vector<bool> m_inStep;  // gave back the record at its place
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

    // The rows in question in finish(), ascending: edited rows, and rows of records
    // shown alike not at their place; the records each might be:
    // m_might[m_mightStart[i] .. m_mightStart[i + 1]).
    std::vector<int> m_asked;
    std::vector<quint32> m_mightStart;
    std::vector<int> m_might;
    std::vector<bool> m_askedUnproven;
    std::vector<int> m_askedShown; // the record a row of records shown alike gave back, else -1
    // Edited rows that are a record, kept while rows whose records could not be
    // proved might rival them.
    struct Settled
    {
        int row;
        int record;
    };
    std::vector<Settled> m_settled;
    // Rows whose records could not be proved within the bound, and how much they
    // show of those found.
    std::vector<std::pair<int, int>> m_unprovenRows;

    std::vector<int> m_rebuilt;
    std::vector<int> m_rebuiltShown; // the record each row of m_rebuilt shows
    KeptFields m_kept;
    std::vector<std::pair<int, int>> m_blanked;
    std::vector<std::pair<int, int>> m_lost;
    std::vector<Unsure> m_unsure;
    std::vector<int> m_unproven;
    std::vector<int> m_deleted;
};

#endif // IMPORTMATCH_H
