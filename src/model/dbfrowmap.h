#ifndef DBFROWMAP_H
#define DBFROWMAP_H

#include <QtGlobal>

#include <vector>

// The row map of the DBF view: view row (0-based, over the records that pass the
// record filter) -> record index in the table. With every record shown it is the
// identity and holds no array; a filter keeps the record numbers of the rows
// shown, ascending, four bytes each, in chunks (the array is never copied as it
// grows, so it never needs twice its size).
//
// It answers the reads of a QHash<int, int> from view row to record (size, value,
// contains, constFind), so code that asks it for the record of a row reads as
// with a hash.
class DbfRowMap
{
public:
    DbfRowMap() = default;

    // Rows 0 .. count - 1 show records 0 .. count - 1.
    static DbfRowMap identity(int count);

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool isIdentity() const { return m_identity; }
    bool contains(int row) const { return row >= 0 && row < m_count; }
    // The record of a view row; defaultValue for a row the map does not hold.
    int value(int row, int defaultValue = 0) const;
    void clear();

    // Building a filtered map (an empty map becomes one): records are appended in
    // ascending order. False when the memory for one more chunk cannot be had,
    // the machine's free memory being too small for it or the allocation failing
    // (the map is then as it was; the caller drops it).
    bool append(int record);
    // The bytes the map holds for its records.
    qint64 heldBytes() const;

    // The memory the system can still give the program, in bytes (what it has
    // free or can free at once, within the memory limits of its control groups:
    // SystemMemory::available): a chunk that would not fit is not taken, so that a
    // table too large for the machine is refused rather than the program killed.
    // Tests put a probe of their own in its place (null restores the system's).
    static qint64 availableMemory();
    static void setMemoryProbe(qint64 (*probe)());

    // An iterator over one looked-up row, as QHash::constFind gives.
    class ConstIterator
    {
    public:
        int key() const { return m_row; }
        int value() const { return m_map->value(m_row); }
        bool operator==(const ConstIterator &o) const { return m_row == o.m_row; }
        bool operator!=(const ConstIterator &o) const { return m_row != o.m_row; }

    private:
        friend class DbfRowMap;
        ConstIterator(const DbfRowMap *map, int row) : m_map(map), m_row(row) {}
        const DbfRowMap *m_map;
        int m_row;
    };
    ConstIterator constFind(int row) const { return ConstIterator(this, contains(row) ? row : -1); }
    ConstIterator constEnd() const { return ConstIterator(this, -1); }

    // The same rows showing the same records.
    bool operator==(const DbfRowMap &other) const;
    bool operator!=(const DbfRowMap &other) const { return !(*this == other); }

    // Records per chunk of a filtered map.
    static constexpr int ChunkBits = 18;
    static constexpr int ChunkSize = 1 << ChunkBits;

private:
    int m_count = 0;
    bool m_identity = true;
    std::vector<std::vector<quint32>> m_chunks; // filtered: ChunkSize records each, the last one filling
};

#endif // DBFROWMAP_H
