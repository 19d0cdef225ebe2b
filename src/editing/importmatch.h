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
// 1. A row that shows every value of a record exactly is that record and keeps all
//    its bytes: the record after the last one given back (or copied) when it is
//    one of them, else the first such record not given back yet, in file order; a
//    row of a record given back already is a copy of it.
// 2. Where records shown alike differ in their bytes and a row copies them, or one
//    of them is given back by no row showing it exactly, nothing tells which row
//    is which: no row keeps the bytes of any of them (edited rows in step at
//    their places neither), and they are named.
// 3. Any other row is encoded as shown. The table stands in step with the file
//    up to the first place where a row gives back a record of another place (the
//    row's or the record's place, whichever comes first), back to the last row
//    before it that gives back the record of its own place; all of it when no row
//    gives back a record of another place and it holds as many rows as the file
//    records. There an edited row gives back the record at its place. It keeps
//    that record's bytes in the values it shows unchanged where it shows more of
//    the record's values (not empty) unchanged than changed, and no other record
//    might be the row: every record is given back by a row showing it exactly, or
//    by an edited row at its place that shows more of it unchanged than changed;
//    no row among the records' places is edited out of step or a copy; and every
//    other record given back by an edited row holds the same bytes in that value
//    (several edited rows may have been swapped). The bytes it cannot keep so are
//    named: where the row shows less of the record unchanged than changed, all
//    the record's bytes the table does not show.
// 4. A value whose bytes the table does not show, changed by the edited row at its
//    record's place while another row that keeps no record whole (or a copy)
//    shows it, is named: that row may be the record, moved and edited.
// 5. Every record given back by no row, exactly or in step, is named.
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
        // A hash of shown values; rows that show the same values have the same key.
        std::function<quint64(const QStringList &values)> key;
        // The bytes of each field of a record (null beyond a short record).
        std::function<QList<QByteArray>(int record)> fieldBytes;
        // The bytes a shown value of the field is encoded to; null when it cannot be.
        std::function<QByteArray(int field, const QString &value)> encoded;
        // The bytes of each field of a row that keeps no record whole, as encoded
        // from what it shows (asked in finish(); an empty list where unknown).
        std::function<QList<QByteArray>(int row)> rowBytes;
        // Polled through long passes; true ends them (the match is then unusable).
        std::function<bool()> stopped;
    };

    // One row of the table.
    class Row
    {
    public:
        virtual ~Row() = default;
        virtual quint64 key() const = 0;
        // Whether the row shows the value in the field, as a record shows it.
        virtual bool shows(int field, const QString &value) const = 0;
    };

    // The bytes of a record's field that a row in step keeps.
    struct KeptField
    {
        int row = 0;
        int record = 0;
        int field = 0;
    };

    explicit ImportMatch(Records records);

    // The next row. Returns the record whose bytes the row keeps whole (until
    // finish() may take them back), or -1: the row is encoded as shown. -2: stopped.
    int addRow(const Row &row);
    // After the last row. False when stopped.
    bool finish();

    // Fields of the row just added (that gave back no record) that may yet keep the
    // bytes of the record at its place: the row shows them unchanged, shows more of
    // the record unchanged than changed, and the table does not show all their
    // bytes.
    std::vector<int> fieldsMayKeep(int row) const;

    // After finish():
    // Rows that are encoded as shown after all, from their record's shown values
    // (records shown alike whose bytes differ, rule 2).
    const std::vector<int> &rowsEncodedAsShown() const { return m_rowsAsShown; }
    // The record whose bytes a row keeps whole (-1: none), before rowsEncodedAsShown.
    int recordOfRow(int row) const { return m_rowRecord.at(size_t(row)); }
    // Fields of edited rows in step that keep their record's bytes (rule 3), by row
    // and then field.
    const std::vector<KeptField> &keptFields() const { return m_kept; }
    // Records whose bytes the table does not show come back changed: (record, field),
    // by record. Records that are deleted are not among them.
    const std::vector<std::pair<int, int>> &lostFields() const { return m_lost; }
    // Records given back by no row, ascending.
    const std::vector<int> &deletedRecords() const { return m_deleted; }
    // Whether a deleted record may have been edited in a row out of step, rather
    // than deleted: rows that give back no record stand out of step.
    bool editedRowsOutOfStep() const { return m_editedOutOfStep; }
    // Whether the record's values are all empty.
    bool isBlank(int record) const;

private:
    enum class Take : quint8 { None, InRun, FileOrder, Copy };

    bool rowShows(const Row &row, int record);
    const QStringList &valuesOf(int record);
    bool buildIndex();
    // The position in the index of the first record of the key (or end).
    size_t firstOfKey(quint64 key) const;
    size_t nextFree(size_t position);
    void take(int record, int row, Take how);
    void noteEdited(const Row &row, int rowIndex);
    bool settleStep();
    bool settleAlike();
    bool settleKept();
    std::vector<bool> hiddenFields(int record, const QStringList &values, QList<QByteArray> *bytes) const;
    bool stopped(size_t i) const;

    Records m_records;
    int m_rows = 0;
    std::vector<int> m_rowRecord;
    std::vector<Take> m_take;
    std::vector<bool> m_claimed; // given back exactly
    std::vector<bool> m_inStep;  // given back by an edited row at its place
    // The edited row at the record's place shows more of it unchanged than changed.
    std::vector<bool> m_placeEvidence;
    // Shown alike with records whose bytes differ, and nothing tells which row is which.
    std::vector<bool> m_unsure;
    int m_anchorRecord = -1;     // the last record given back, and its row
    int m_anchorRow = -1;
    // The index: a key per record, the records sorted by (key, record), and per
    // position the next one whose record may not be claimed yet (path-halved).
    bool m_indexBuilt = false;
    std::vector<quint64> m_keyOf;
    std::vector<quint32> m_order;
    std::vector<quint32> m_skip;
    // Edited rows at a record's place whose record has fields the table does not
    // show, shown unchanged by the row: they may keep those bytes.
    struct Candidate
    {
        int row = 0;
        int field = 0;
        bool evidence = false; // the row shows more of the record unchanged than changed
    };
    std::vector<Candidate> m_candidates;
    // Fields the table does not show whole that an edited row at their record's
    // place shows changed: (row, field).
    std::vector<std::pair<int, int>> m_changedHidden;
    int m_cachedRecord = -1;
    QStringList m_cachedValues;

    std::vector<int> m_rowsAsShown;
    std::vector<KeptField> m_kept;
    std::vector<std::pair<int, int>> m_lost;
    std::vector<int> m_deleted;
    bool m_editedOutOfStep = false;
    // A row that gives back no record of its own stands out of step among the
    // records' places (not after them): edited out of step, or a copy.
    bool m_strayAmongPlaces = false;
};

#endif // IMPORTMATCH_H
