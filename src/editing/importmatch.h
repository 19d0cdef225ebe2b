#ifndef IMPORTMATCH_H
#define IMPORTMATCH_H

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which rows of an imported table are which records of the open file, and so which
// bytes of the file each new record keeps. The table shows a record's values, not
// always its bytes (trailing full-width blanks, a character cut at the field's end,
// "-0", leading blanks of a number): a value encoded anew may not give them back.
//
// The import reads the workbook as the fewest changes to the open file that give it:
//
// - A reading says of each row which record it is (each record at most once) or
//   that it is new; a record that no row is, is deleted. Its cost: the values rows
//   show otherwise than their records, plus the values of new rows that are not
//   empty.
// - Of the readings of the least cost, the one with the fewest pairs of rows whose
//   records stand in the other order in the file (look-alikes keep their order).
// - A row that is a record keeps the record's bytes in every value it shows
//   unchanged; a changed or new value is written as shown. A new row that shows a
//   record whole is a copy and keeps that record's bytes (of the first such record
//   that no row is and no copy above it copies, else of the first; a copy of a
//   record that no row is stands for it in the order).
// - Where readings still tie and write other bytes, those values are written as
//   shown (a character that is no text as a blank) and the record bytes that go are
//   named; the user is asked, and 否 leaves the file as it was. Where they write the
//   same bytes, nothing is asked. A character that is no text is refused only where
//   a row writes it as typed.
// - Where finding the fewest changes would pass a bound (rows edited among very many
//   look-alikes), the rows concerned, and the rows a reading might then settle
//   otherwise, are written as shown and named, never guessed.
//
// Rows that show a record whole are settled as they come (addRow); the rest after
// the last row (finish()): the free records that cost each row least are found
// through an index (ImportSlots), rows that compete for records are settled by a
// least-cost assignment whose potentials prove it least, and where readings of the
// least cost still differ, by trying them (ImportReadings).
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
        // Records the index may pass for one row before the row is given up.
        quint64 workPerRow = 4096;
        // Steps the readings of one set of rows may take before they are given up.
        quint64 workPerSet = quint64(1) << 18;
        // Rows and records in one set past which it is given up.
        int mostInSet = 400;
        // Free records are found by comparing each row with each, not by the index
        // (the index only chooses which records are compared: both give the same).
        bool plainSearch = false;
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

    // Records that cannot be told apart, where fewer rows might be them.
    struct Unsure
    {
        std::vector<int> records; // ascending
        int rows = 0;
        // Their bytes that no row keeps: (record, field), ascending.
        std::vector<std::pair<int, int>> lost;
    };

    explicit ImportMatch(Records records);
    ~ImportMatch();

    // The next row. Returns the record whose bytes the row keeps whole (until
    // finish() may settle otherwise), or -1: the row is encoded as shown. -2: stopped.
    int addRow(const Row &row);
    // After the last row. False when stopped.
    bool finish();

    // After finish():
    // The record whose bytes a row keeps whole, -1: none.
    int recordOfRow(int row) const { return m_rowRecord.at(size_t(row)); }
    // Rows that kept a record whole in addRow() and keep another, or none, after
    // all: with recordOfRow() -1 their new record is built from the values of
    // shownRecordOfRow() (which they show exactly). Ascending.
    const std::vector<int> &rowsRebuilt() const { return m_rebuilt; }
    int shownRecordOfRow(int row) const;
    // Fields of rows encoded as shown that keep a record's bytes, by row and field
    // (in pieces: a file of many rows may keep many values, and the list does not
    // grow by copying itself).
    using KeptFields = std::deque<KeptField>;
    const KeptFields &keptFields() const { return m_kept; }
    // Fields of rows encoded as shown whose value, with a character that is no
    // text, is in doubt: written with a blank in its place (the bytes that go are
    // named), not refused. (row, field), ascending.
    const std::vector<std::pair<int, int>> &blankedFields() const { return m_blanked; }
    // Records that stay, whose bytes in a field no row keeps: (record, field),
    // ascending.
    const std::vector<std::pair<int, int>> &lostFields() const { return m_lost; }
    // Records that cannot be told apart, by their first record.
    const std::vector<Unsure> &unsure() const { return m_unsure; }
    // Rows of sets that passed the bound, ascending: written as shown.
    const std::vector<int> &unprovenRows() const { return m_unproven; }
    // Records that no row is, ascending.
    const std::vector<int> &deletedRecords() const { return m_deleted; }
    // Whether the record's values are all empty.
    bool isBlank(int record) const;

private:
    class Settle;
    friend class Settle;

    bool rowShows(const Row &row, int record);
    const QStringList &valuesOf(int record);
    bool buildIndex();
    // Frees the index (once no row needs it).
    void dropIndex();
    // The position in the index of the first record of the key (or end).
    size_t firstOfKey(quint64 key) const;
    size_t nextFree(size_t position);
    size_t nextSet(size_t level, size_t position) const;
    void take(int record, int row, bool copy, bool inStep);
    bool stopped(size_t i) const;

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
