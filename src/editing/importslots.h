#ifndef IMPORTSLOTS_H
#define IMPORTSLOTS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Numbers of rows or records: listed one by one, or every number below a count
// (held as that count alone).
class ImportNumbers
{
public:
    ImportNumbers() = default;
    // Every number from 0 to count - 1.
    static ImportNumbers below(int count)
    {
        ImportNumbers all;
        all.m_count = size_t(count < 0 ? 0 : count);
        all.m_all = true;
        return all;
    }
    ImportNumbers(std::vector<int> list) // NOLINT: a list is numbers
        : m_list(std::move(list))
    {
    }
    void reserve(size_t count) { m_list.reserve(count); }
    void push_back(int number) { m_list.push_back(number); }
    size_t size() const { return m_all ? m_count : m_list.size(); }
    bool empty() const { return size() == 0; }
    int operator[](size_t i) const { return m_all ? int(i) : m_list[i]; }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int *;
        using reference = int;
        const_iterator() = default;
        const_iterator(const ImportNumbers *numbers, std::ptrdiff_t at)
            : m_numbers(numbers)
            , m_at(at)
        {
        }
        int operator*() const { return (*m_numbers)[size_t(m_at)]; }
        int operator[](std::ptrdiff_t d) const { return (*m_numbers)[size_t(m_at + d)]; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_at; return old; }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_at; return old; }
        const_iterator &operator+=(std::ptrdiff_t d) { m_at += d; return *this; }
        const_iterator &operator-=(std::ptrdiff_t d) { m_at -= d; return *this; }
        const_iterator operator+(std::ptrdiff_t d) const { return const_iterator(m_numbers, m_at + d); }
        const_iterator operator-(std::ptrdiff_t d) const { return const_iterator(m_numbers, m_at - d); }
        std::ptrdiff_t operator-(const const_iterator &o) const { return m_at - o.m_at; }
        bool operator==(const const_iterator &o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator &o) const { return m_at != o.m_at; }
        bool operator<(const const_iterator &o) const { return m_at < o.m_at; }
        bool operator>(const const_iterator &o) const { return m_at > o.m_at; }
        bool operator<=(const const_iterator &o) const { return m_at <= o.m_at; }
        bool operator>=(const const_iterator &o) const { return m_at >= o.m_at; }

    private:
        const ImportNumbers *m_numbers = nullptr;
        std::ptrdiff_t m_at = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, std::ptrdiff_t(size())); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    std::vector<int> m_list;
    size_t m_count = 0;
    bool m_all = false;
};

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
        const ImportNumbers *slots = nullptr;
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

    // How many values a row and a record show otherwise (past `limit`: more than it).
    static int distance(const QStringList &row, const QStringList &record, int fields, int limit = 1 << 30);

    explicit ImportSlots(const Source &source);
    ~ImportSlots();
    ImportSlots(const ImportSlots &) = delete;
    ImportSlots &operator=(const ImportSlots &) = delete;

    // The free records nearest to each row that differ from it in fewer values than
    // `limit` and than it shows values: all of those at the least distance, handed
    // to `sink` row by row (its place among `rows`, its records ascending with their
    // distances, whether the bound passed, its values that are not empty). False
    // when stopped.
    using Sink = std::function<void(size_t i, const std::pair<int, int> *items, size_t count, bool unproven,
                                    int filled)>;
    bool nearest(const ImportNumbers &rows, int limit, const Sink &sink);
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
