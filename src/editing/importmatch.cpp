#include "editing/importmatch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

#include "editing/fieldvalidation.h"
#include "editing/importlayout.h"
#include "editing/importreadings.h"
#include "editing/importslots.h"

namespace
{
// Union-find over rows, records and sets of records shown alike.
class Links
{
public:
    explicit Links(size_t n = 0)
        : m_parent(n)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0u);
    }
    quint32 root(quint32 x)
    {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }
    void join(quint32 a, quint32 b)
    {
        a = root(a);
        b = root(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<quint32> m_parent;
};

// Counts of places taken, to count pairs out of order.
class Tally
{
public:
    explicit Tally(size_t n)
        : m_tree(n + 1, 0)
    {
    }
    void add(int place, int delta)
    {
        for (size_t i = size_t(place) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    int below(int place) const
    {
        int sum = 0;
        for (size_t i = size_t(std::max(0, place)); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<int> m_tree;
};

QString valueAt(const QStringList &values, int field)
{
    return field < values.size() ? values.at(field) : QString();
}

// A value whose bytes are in doubt, as written: a character that is no text
// becomes a blank.
QString withBlanks(QString value)
{
    for (int at = FieldValidation::unstorableCharacterAt(value); at >= 0;
         at = FieldValidation::unstorableCharacterAt(value))
        value[at] = QLatin1Char(' ');
    return value;
}

// The least-cost assignment of rows to columns (Hungarian method, rows no more than
// columns), with the potentials that prove it: u[i] + v[j] <= cost[i][j], equal
// where assigned, v[j] <= 0 and 0 where no row is assigned. 1-based inside.
void assign(const std::vector<std::vector<int>> &cost, std::vector<int> *rowCol, std::vector<int> *u,
            std::vector<int> *v)
{
    const size_t n = cost.size();
    const size_t m = n == 0 ? 0 : cost[0].size();
    constexpr int kInf = 1 << 29;
    std::vector<int> uu(n + 1, 0), vv(m + 1, 0), p(m + 1, 0), way(m + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        p[0] = int(i);
        size_t j0 = 0;
        std::vector<int> minv(m + 1, kInf);
        std::vector<bool> used(m + 1, false);
        do {
            used[j0] = true;
            const size_t i0 = size_t(p[j0]);
            int delta = kInf;
            size_t j1 = 0;
            for (size_t j = 1; j <= m; ++j) {
                if (used[j])
                    continue;
                const int cur = cost[i0 - 1][j - 1] - uu[i0] - vv[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = int(j0);
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (size_t j = 0; j <= m; ++j) {
                if (used[j]) {
                    uu[size_t(p[j])] += delta;
                    vv[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const size_t j1 = size_t(way[j0]);
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    rowCol->assign(n, -1);
    for (size_t j = 1; j <= m; ++j) {
        if (p[j] != 0)
            (*rowCol)[size_t(p[j]) - 1] = int(j) - 1;
    }
    u->assign(uu.begin() + 1, uu.end());
    v->assign(vv.begin() + 1, vv.end());
}

constexpr int kMostBoxFields = 12;
} // namespace

ImportMatch::ImportMatch(Records records)
    : m_records(std::move(records))
    , m_claimed(size_t(qMax(0, m_records.count)), false)
{
    m_records.count = qMax(0, m_records.count);
}

ImportMatch::~ImportMatch() = default;

bool ImportMatch::stopped(size_t i) const
{
    return (i & 4095) == 4095 && m_records.stopped && m_records.stopped();
}

const QStringList &ImportMatch::valuesOf(int record)
{
    if (record != m_cachedRecord) {
        m_cachedValues = m_records.values(record);
        m_cachedRecord = record;
    }
    return m_cachedValues;
}

bool ImportMatch::rowShows(const Row &row, int record)
{
    const QStringList &values = valuesOf(record);
    for (int c = 0; c < m_records.fields; ++c) {
        if (!row.shows(c, values.value(c)))
            return false;
    }
    return true;
}

bool ImportMatch::isBlank(int record) const
{
    const QStringList values = m_records.values(record);
    return std::all_of(values.cbegin(), values.cend(), [](const QString &v) { return v.isEmpty(); });
}

bool ImportMatch::buildIndex()
{
    const size_t n = size_t(m_records.count);
    m_keyOf.resize(n);
    for (size_t r = 0; r < n; ++r) {
        if (stopped(r))
            return false;
        m_keyOf[r] = m_records.key(m_records.values(int(r)));
    }
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0u);
    std::sort(m_order.begin(), m_order.end(), [this](quint32 a, quint32 b) {
        return m_keyOf[a] != m_keyOf[b] ? m_keyOf[a] < m_keyOf[b] : a < b;
    });
    // Every position may hold a record not claimed yet; levels above the first say
    // which words of the level below have a bit set.
    for (size_t level = 0, bits = n; level < kFreeLevels; ++level, bits = (bits + 63) / 64) {
        m_freeBits[level] = bits;
        m_free[level].assign((bits + 63) / 64, ~quint64(0));
        if (bits % 64 != 0)
            m_free[level].back() = (quint64(1) << (bits % 64)) - 1;
    }
    // Keys are hashes, spread evenly: their first bits point at a stretch of about
    // sixteen records, where the search ends.
    m_bucketShift = 63;
    while (m_bucketShift > 32 && (n >> (64 - m_bucketShift)) > 16)
        --m_bucketShift;
    const size_t buckets = (size_t(1) << (64 - m_bucketShift));
    m_bucketStart.assign(buckets + 1, quint32(n));
    for (size_t p = n; p-- > 0;)
        m_bucketStart[size_t(m_keyOf[m_order[p]] >> m_bucketShift)] = quint32(p);
    for (size_t b = buckets; b-- > 0;)
        m_bucketStart[b] = qMin(m_bucketStart[b], m_bucketStart[b + 1]);
    m_indexBuilt = true;
    return true;
}

void ImportMatch::dropIndex()
{
    m_keyOf = std::vector<quint64>();
    m_order = std::vector<quint32>();
    m_bucketStart = std::vector<quint32>();
    for (std::vector<quint64> &level : m_free)
        level = std::vector<quint64>();
    m_indexBuilt = false;
}

size_t ImportMatch::firstOfKey(quint64 key) const
{
    const size_t b = size_t(key >> m_bucketShift);
    const auto begin = m_order.cbegin() + m_bucketStart[b];
    const auto end = m_order.cbegin() + m_bucketStart[b + 1];
    return size_t(std::lower_bound(begin, end, key, [this](quint32 r, quint64 k) { return m_keyOf[r] < k; })
                  - m_order.cbegin());
}

size_t ImportMatch::nextSet(size_t level, size_t position) const
{
    const size_t size = m_freeBits[level];
    if (position >= size)
        return size;
    const std::vector<quint64> &bits = m_free[level];
    size_t w = position / 64;
    const quint64 word = bits[w] & (~quint64(0) << (position % 64));
    if (word != 0)
        return w * 64 + size_t(__builtin_ctzll(word));
    if (level + 1 == kFreeLevels) {
        for (++w; w < bits.size(); ++w) {
            if (bits[w] != 0)
                return w * 64 + size_t(__builtin_ctzll(bits[w]));
        }
        return size;
    }
    w = nextSet(level + 1, w + 1);
    return w < bits.size() ? w * 64 + size_t(__builtin_ctzll(bits[w])) : size;
}

size_t ImportMatch::nextFree(size_t position)
{
    const size_t n = m_order.size();
    size_t q = nextSet(0, position);
    // Positions of records claimed since are found here, and their bits cleared, each
    // once.
    while (q < n && m_claimed[m_order[q]]) {
        size_t bit = q;
        for (size_t level = 0; level < kFreeLevels; ++level) {
            quint64 &word = m_free[level][bit / 64];
            word &= ~(quint64(1) << (bit % 64));
            if (word != 0)
                break;
            bit /= 64;
        }
        q = nextSet(0, q + 1);
    }
    return q;
}

void ImportMatch::take(int record, int row, bool copy, bool inStep)
{
    Q_UNUSED(inStep);
    m_rowRecord[size_t(row)] = record;
    m_copy[size_t(row)] = copy;
    if (!copy)
        m_claimed[size_t(record)] = true;
    // A copy too: the rows after it are expected to give back the records after it.
    m_anchorRecord = record;
    m_anchorRow = row;
}

int ImportMatch::addRow(const Row &row)
{
    const int k = m_rows++;
    m_rowRecord.push_back(-1);
    m_copy.push_back(false);
    // Rows come at the pace of the records: the row's place is the last record given
    // back plus the row's distance from that record's row. Once the index is made, a
    // key tells most records apart without their values.
    const int expected = m_anchorRecord + (k - m_anchorRow);
    quint64 key = 0;
    bool keyKnown = false;
    if (expected >= 0 && expected < m_records.count && !m_claimed[size_t(expected)]) {
        bool mayShow = true;
        if (m_indexBuilt) {
            key = row.key();
            keyKnown = true;
            mayShow = m_keyOf[size_t(expected)] == key || !row.keyTells();
        }
        if (mayShow && rowShows(row, expected)) {
            take(expected, k, false, true);
            return expected;
        }
    }
    if (m_records.count == 0)
        return -1;
    if (!m_indexBuilt && !buildIndex())
        return -2;
    if (!keyKnown)
        key = row.key();
    const size_t first = firstOfKey(key);
    const size_t n = m_order.size();
    for (size_t p = nextFree(first); p < n && m_keyOf[m_order[p]] == key; p = nextFree(p + 1)) {
        const int record = int(m_order[p]);
        if (rowShows(row, record)) {
            take(record, k, false, false);
            return record;
        }
    }
    for (size_t p = first; p < n && m_keyOf[m_order[p]] == key; ++p) {
        const int record = int(m_order[p]);
        if (rowShows(row, record)) {
            take(record, k, true, false);
            return record;
        }
    }
    return -1;
}


namespace
{
// The free records nearest to each open row, with what each costs (all the same):
// one a row where a row has one (most rows), else in a list beside; a row with none
// costs its values that are not empty.
class Near
{
public:
    using Item = std::pair<int, int>;

    // A row's records.
    class List
    {
    public:
        const Item *begin() const { return m_many ? m_first : &m_one; }
        const Item *end() const { return begin() + m_count; }
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        const Item &operator[](size_t k) const { return begin()[k]; }

    private:
        friend class Near;
        Item m_one;
        const Item *m_first = nullptr;
        size_t m_count = 0;
        bool m_many = false;
    };

    void reset(size_t rows)
    {
        m_one.assign(rows, kNone);
        m_cost.assign(rows, 0);
        m_manyRows.clear();
        m_manyStart.assign(1, 0);
        m_manyItems.clear();
    }

    // Row i's records (rows in ascending order of i), and its values not empty.
    void set(size_t i, const Item *items, size_t count, int filled)
    {
        if (count == 0) {
            m_one[i] = kNone;
            m_cost[i] = quint16(std::min(filled, 0xffff));
            return;
        }
        m_cost[i] = quint16(std::min(items[0].second, 0xffff));
        if (count == 1) {
            m_one[i] = quint32(items[0].first);
            return;
        }
        m_one[i] = kMany;
        m_manyRows.push_back(quint32(i));
        m_manyItems.insert(m_manyItems.end(), items, items + count);
        m_manyStart.push_back(quint32(m_manyItems.size()));
    }

    List of(size_t i) const
    {
        List list;
        const quint32 one = m_one[i];
        if (one == kNone)
            return list;
        if (one != kMany) {
            list.m_one = Item(int(one), int(m_cost[i]));
            list.m_count = 1;
            return list;
        }
        const size_t at = size_t(std::lower_bound(m_manyRows.cbegin(), m_manyRows.cend(), quint32(i)) - m_manyRows.cbegin());
        list.m_many = true;
        list.m_first = m_manyItems.data() + m_manyStart[at];
        list.m_count = m_manyStart[at + 1] - m_manyStart[at];
        return list;
    }

    // What the row costs at its records, or where it has none as a new row.
    int cost(size_t i) const { return int(m_cost[i]); }

private:
    static constexpr quint32 kNone = 0xffffffffu;
    static constexpr quint32 kMany = 0xfffffffeu;
    std::vector<quint32> m_one;  // per row: its one record, kNone, kMany
    std::vector<quint16> m_cost; // per row
    std::vector<quint32> m_manyRows; // rows of more than one, ascending
    std::vector<quint32> m_manyStart;
    std::vector<Item> m_manyItems;
};
} // namespace

// After the last row: every row that did not show a record whole in turn, and every
// record no such row took, read as the fewest changes. See the class comment.
class ImportMatch::Settle
{
public:
    explicit Settle(ImportMatch &match)
        : m(match)
        , R(match.m_records)
        , n(match.m_records.count)
        , rowCount(match.m_rows)
        , F(match.m_records.fields)
    {
    }

    bool run()
    {
        // Every row took the record at its place: nothing else can read it as well.
        if (n == 0 || (!m.m_indexBuilt && rowCount == n))
            return true;
        if (!m.m_indexBuilt && !m.buildIndex())
            return false;
        m_anyWhole = std::any_of(m.m_rowRecord.cbegin(), m.m_rowRecord.cend(), [](int r) { return r >= 0; });
        if (rowCount == n && std::none_of(m.m_copy.cbegin(), m.m_copy.cend(), [](bool c) { return c; })
            && std::all_of(m.m_rowRecord.cbegin(), m.m_rowRecord.cend(), [](int r) { return r >= 0; }))
            return everyRowWhole();
        if (!m_anyWhole)
            m.dropIndex();
        else if (!makeClasses())
            return false;
        countClasses();
        if (!frameOfClasses())
            return false;
        if (!nearest())
            return false;
        if (m_pos.empty())
            m_pos.assign(size_t(rowCount), -1);
        if (!components())
            return false;
        m_finder.reset();
        collectNewable();
        if (!detours())
            return false;
        if (!settleSets())
            return false;
        // What finding the readings needed, before the outcome is written.
        m_near = Near();
        m_nearRows = decltype(m_nearRows)();
        m_tightOf = decltype(m_tightOf)();
        m_classOf = std::vector<int>();
        m_classStart = std::vector<quint32>();
        m_rowsOfClass = std::vector<int>();
        m_freeOfClass = std::vector<int>();
        m_edges = decltype(m_edges)();
        writeTheRest();
        return true;
    }

private:
    using Readings = ImportReadings::Result;

    bool stop() { return (++m_work & 1023) == 0 && R.stopped && R.stopped(); }

    // A row that may be new in a reading of the least cost: a row near no free
    // record, and any row of records shown alike that more rows show whole than
    // they are (which of them are copies is for the readings to say).
    struct Newable
    {
        int row = -1;
        quint32 node = 0; // the row, or the records shown alike
        int open = -1;    // its place among the open rows, -1
        int shownAlike = -1;
    };

    // --- Records shown alike ------------------------------------------------------

    int classCount() const { return m_classStart.empty() ? 0 : int(m_classStart.size()) - 1; }
    int classSize(int c) const { return int(m_classStart[size_t(c) + 1] - m_classStart[size_t(c)]); }
    int classRecord(int c, int i) const { return int(m.m_order[m_classStart[size_t(c)] + size_t(i)]); }

    // The records of one key in the index from position p, split into sets shown
    // alike (their values the same; a key may be shared by chance), each a stretch
    // of the index, records ascending within it: `open(begin, end)` for each.
    // Returns the end of the key's records.
    template<typename Open>
    size_t classesOfKey(size_t p, const Open &open)
    {
        std::vector<quint32> &order = m.m_order;
        const size_t count = order.size();
        size_t q = p + 1;
        while (q < count && m.m_keyOf[order[q]] == m.m_keyOf[order[p]])
            ++q;
        bool alike = true;
        if (q - p >= 2) {
            const QStringList first = R.comparedValues(int(order[p]));
            for (size_t k = p + 1; k < q && alike; ++k)
                alike = R.comparedValues(int(order[k])) == first;
        }
        if (alike) {
            open(p, q);
            return q;
        }
        std::vector<std::pair<QStringList, quint32>> byValues;
        for (size_t k = p; k < q; ++k)
            byValues.emplace_back(R.comparedValues(int(order[k])), order[k]);
        std::sort(byValues.begin(), byValues.end());
        for (size_t k = 0; k < byValues.size(); ++k)
            order[p + k] = byValues[k].second;
        for (size_t k = 0; k < byValues.size();) {
            size_t e = k + 1;
            while (e < byValues.size() && byValues[e].first == byValues[k].first)
                ++e;
            open(p + k, p + e);
            k = e;
        }
        return q;
    }

    // Every row took a record whole, each its own: each set of records shown alike
    // is given back in the order of its rows, nothing else changes.
    bool everyRowWhole()
    {
        // The records of keys of more than one record, and the rows that took them.
        const size_t count = m.m_order.size();
        std::vector<bool> shared(size_t(n), false);
        for (size_t p = 0; p + 1 < count; ++p) {
            if (m.m_keyOf[m.m_order[p]] == m.m_keyOf[m.m_order[p + 1]])
                shared[m.m_order[p]] = shared[m.m_order[p + 1]] = true;
        }
        std::vector<std::pair<int, int>> rowOf; // (record, row)
        for (int k = 0; k < rowCount; ++k) {
            if (stop())
                return false;
            if (shared[size_t(m.m_rowRecord[size_t(k)])])
                rowOf.emplace_back(m.m_rowRecord[size_t(k)], k);
        }
        if (rowOf.empty())
            return true;
        std::sort(rowOf.begin(), rowOf.end());
        std::vector<int> rows;
        for (size_t p = 0; p < count;) {
            if (stop())
                return false;
            if (!shared[m.m_order[p]]) {
                ++p;
                continue;
            }
            p = classesOfKey(p, [&](size_t begin, size_t end) {
                if (end - begin < 2)
                    return;
                rows.clear();
                for (size_t q = begin; q < end; ++q) {
                    const auto it = std::lower_bound(rowOf.cbegin(), rowOf.cend(), std::make_pair(int(m.m_order[q]), -1));
                    rows.push_back(it->second);
                }
                std::sort(rows.begin(), rows.end());
                for (size_t q = begin; q < end; ++q)
                    giveWhole(rows[q - begin], int(m.m_order[q]));
            });
        }
        return true;
    }

    // Records of one key are shown alike unless their values differ (a key shared by
    // chance): each set of records shown alike is one stretch of the index.
    bool makeClasses()
    {
        const size_t count = m.m_order.size();
        m_classOf.assign(size_t(n), -1);
        m_classStart.clear();
        m_classStart.reserve(count + 1);
        const auto open = [&](size_t begin, size_t end) {
            const int c = int(m_classStart.size());
            m_classStart.push_back(quint32(begin));
            for (size_t p = begin; p < end; ++p)
                m_classOf[m.m_order[p]] = c;
        };
        for (size_t p = 0; p < count;) {
            if (stop())
                return false;
            p = classesOfKey(p, open);
        }
        m_classStart.push_back(quint32(count));
        return true;
    }

    void countClasses()
    {
        const size_t classes = size_t(classCount());
        m_rowsOfClass.assign(classes, 0);
        m_freeOfClass.assign(classes, 0);
        m_isOpen.assign(size_t(rowCount), false);
        size_t open = 0;
        for (int k = 0; k < rowCount; ++k) {
            const int r = m.m_rowRecord[size_t(k)];
            if (r >= 0) {
                const int c = m_classOf[size_t(r)];
                ++m_rowsOfClass[size_t(c)];
                if (m.m_copy[size_t(k)])
                    ++m_copiesOfClass[c];
            }
            if (r < 0 || m.m_copy[size_t(k)]) {
                m_isOpen[size_t(k)] = true;
                ++open;
            }
        }
        // Without rows that took records whole, every row is open and every record
        // free: the numbers are held as their count.
        if (!m_anyWhole) {
            m_open = ImportNumbers::below(rowCount);
            m_slots = ImportNumbers::below(n);
            m_touched.assign(classes, false);
            return;
        }
        m_open.reserve(open);
        for (int k = 0; k < rowCount; ++k) {
            if (m_isOpen[size_t(k)])
                m_open.push_back(k);
        }
        size_t free = 0;
        for (int r = 0; r < n; ++r)
            free += m.m_claimed[size_t(r)] ? 0 : 1;
        m_slots.reserve(free);
        for (int r = 0; r < n; ++r) {
            if (m.m_claimed[size_t(r)])
                continue;
            ++m_freeOfClass[size_t(m_classOf[size_t(r)])];
            m_slots.push_back(r);
        }
        m_touched.assign(classes, false);
    }

    // Rows that show a set of records whole as many as the set has, and no copy:
    // their records in their order.
    bool balanced(int c) const
    {
        return m_rowsOfClass[size_t(c)] > 0 && m_freeOfClass[size_t(c)] == 0 && m_copiesOfClass.count(c) == 0;
    }

    bool frameOfClasses()
    {
        // Without such rows, the rows' records are placed after they are found.
        if (!m_anyWhole)
            return true;
        m_pos.assign(size_t(rowCount), -1);
        std::vector<int> next(size_t(classCount()), 0);
        for (int k = 0; k < rowCount; ++k) {
            if (stop())
                return false;
            const int r = m.m_rowRecord[size_t(k)];
            if (r < 0 || m.m_copy[size_t(k)])
                continue;
            const int c = m_classOf[size_t(r)];
            if (!balanced(c))
                continue;
            m_pos[size_t(k)] = classSize(c) == 1 ? r : classRecord(c, next[size_t(c)]++);
        }
        return true;
    }

    // --- Free records near the other rows -------------------------------------------

    bool nearest()
    {
        if (m_open.empty())
            return true;
        m_source.fields = F;
        m_source.recordCount = n;
        m_source.slots = &m_slots;
        m_source.recordValues = R.comparedValues;
        m_source.recordValue = R.value;
        m_source.rowValues = R.rowValues;
        m_source.rowValue = R.rowValue;
        m_source.recordBytes = R.recordBytes;
        m_source.rowBytes = R.rowRecordBytes;
        m_source.fieldSpans = R.fieldSpans;
        m_source.rowCount = rowCount;
        m_source.givenBack = [this](int row) { return m_pos.empty() ? -1 : m_pos[size_t(row)]; };
        m_source.stopped = R.stopped;
        m_source.workPerRow = R.workPerRow;
        m_source.plain = R.plainSearch;
        m_finder = std::make_unique<ImportSlots>(m_source);
        const size_t open = m_open.size();
        m_newTight.assign(open, false);
        m_unproven.assign(open, false);
        m_unknown.assign(open, false);
        m_trivial.assign(open, false);
        m_near.reset(open);
        return m_finder->nearest(m_open, F + 1,
                                 [this](size_t i, const std::pair<int, int> *items, size_t count, bool unproven,
                                        int filled) {
                                     m_near.set(i, items, count, filled);
                                     m_unproven[i] = unproven;
                                     m_unknown[i] = unproven;
                                     m_newTight[i] = count == 0;
                                 });
    }

    // What an open row costs at its nearest records, or as a new row.
    int nearestCost(size_t i) const { return m_near.cost(i); }

    // An open row's values that are not empty: what it costs as a new row.
    int filledOfOpen(size_t i) const
    {
        return m_near.of(i).empty() ? m_near.cost(i) : filledOf(rowValues(m_open[i]));
    }

    // An open row's place in m_open; a free record's in m_slots.
    size_t openOf(int row) const
    {
        return size_t(std::lower_bound(m_open.cbegin(), m_open.cend(), row) - m_open.cbegin());
    }
    size_t slotOf(int record) const
    {
        return size_t(std::lower_bound(m_slots.cbegin(), m_slots.cend(), record) - m_slots.cbegin());
    }

    // The records a row may be in a reading of the least cost, with what it costs.
    std::vector<std::pair<int, int>> tightOf(size_t i) const
    {
        const auto it = m_tightOf.find(int(i));
        if (it != m_tightOf.end())
            return it->second;
        const Near::List near = m_near.of(i);
        return std::vector<std::pair<int, int>>(near.begin(), near.end());
    }

    QStringList rowValues(int row) const
    {
        QStringList values = R.rowValues(row);
        while (values.size() < F)
            values << QString();
        return values;
    }

    QStringList recordValues(int record) const
    {
        QStringList values = R.comparedValues(record);
        while (values.size() < F)
            values << QString();
        return values;
    }

    static int filledOf(const QStringList &values)
    {
        int filled = 0;
        for (const QString &v : values)
            filled += v.isEmpty() ? 0 : 1;
        return filled;
    }

    // Rows and the free records nearest to them, linked, make sets. Each set's
    // least-cost assignment is found (where each row can have one of its nearest
    // records, that; else by shortest ways from it, records found within what the
    // assignment's potentials prove joining it), and of its edges only those on
    // some least-cost assignment are kept: most rows then have one, and are settled
    // alone.
    bool components()
    {
        const size_t open = m_open.size();
        if (open == 0)
            return true;
        // Records near one row, and near more.
        std::vector<bool> once(size_t(n), false);
        std::vector<bool> more(size_t(n), false);
        for (size_t i = 0; i < open; ++i) {
            for (const auto &item : m_near.of(i)) {
                if (once[size_t(item.first)])
                    more[size_t(item.first)] = true;
                once[size_t(item.first)] = true;
            }
        }
        once = std::vector<bool>();
        std::vector<size_t> linked;
        std::vector<int> records;
        for (size_t i = 0; i < open; ++i) {
            const Near::List near = m_near.of(i);
            if (near.size() == 1 && !more[size_t(near[0].first)] && !m_unproven[i] && !m.m_copy[size_t(m_open[i])]) {
                m_trivial[i] = true;
                m_pos[size_t(m_open[i])] = near[0].first;
                continue;
            }
            if (near.empty())
                continue;
            linked.push_back(i);
            for (const auto &item : near)
                records.push_back(item.first);
        }
        more = std::vector<bool>();
        if (linked.empty())
            return true;
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        Links links(linked.size() + records.size());
        for (size_t l = 0; l < linked.size(); ++l) {
            for (const auto &item : m_near.of(linked[l])) {
                const size_t at = size_t(std::lower_bound(records.cbegin(), records.cend(), item.first) - records.cbegin());
                links.join(quint32(l), quint32(linked.size() + at));
            }
        }
        std::map<quint32, std::vector<size_t>> sets;
        for (size_t l = 0; l < linked.size(); ++l)
            sets[links.root(quint32(l))].push_back(linked[l]);
        int id = 0;
        for (auto &entry : sets) {
            if (stop())
                return false;
            ++id;
            // A set absorbed by one settled before is settled with it.
            bool absorbed = false;
            for (const size_t i : entry.second)
                absorbed = absorbed || settledIn(i) >= 0;
            if (absorbed)
                continue;
            if (!settleComponent(entry.second, id))
                return false;
        }
        return true;
    }

    // The set an open row was settled in, -1.
    int settledIn(size_t i) const
    {
        const auto it = m_settledIn.find(i);
        return it == m_settledIn.end() ? -1 : it->second;
    }

    // The rows whose nearest records include one of `records`.
    std::vector<size_t> rowsNear(const std::vector<int> &records)
    {
        if (m_nearRows.empty()) {
            for (size_t i = 0; i < m_open.size(); ++i) {
                for (const auto &item : m_near.of(i))
                    m_nearRows.emplace_back(item.first, i);
            }
            std::sort(m_nearRows.begin(), m_nearRows.end());
        }
        std::vector<size_t> rows;
        for (const int r : records) {
            for (auto it = std::lower_bound(m_nearRows.cbegin(), m_nearRows.cend(), std::make_pair(r, size_t(0)));
                 it != m_nearRows.cend() && it->first == r; ++it)
                rows.push_back(it->second);
        }
        return rows;
    }

    // A set of rows competing for free records, and its least-cost assignment.
    struct Assignment
    {
        std::vector<size_t> rows;                   // open rows
        std::vector<int> slots;                     // free records, ascending
        std::vector<std::vector<std::pair<int, int>>> edges; // per row: (slot place, cost), where it may be
        std::vector<int> filled;                    // per row: its cost as a new row
        std::vector<int> slotOf;                    // per row: its slot place, -1: none
        std::vector<bool> isNew;                    // per row: new in the assignment
        std::vector<int> rowOf;                     // per slot: its row place, -1
        std::vector<int> u;                         // per row: potential (what it costs at most, as proved)
        std::vector<int> v;                         // per slot: potential, <= 0
        std::vector<int> searched;                  // per row: every record within this is an edge
    };

    int slotPlace(const Assignment &a, int record) const
    {
        const auto it = std::lower_bound(a.slots.cbegin(), a.slots.cend(), record);
        return it != a.slots.cend() && *it == record ? int(it - a.slots.cbegin()) : -1;
    }

    // One set of rows that compete for their nearest records.
    bool settleComponent(std::vector<size_t> rows, int id)
    {
        for (const size_t i : rows)
            m_settledIn[i] = id;
        Assignment a;
        a.rows = rows;
        for (const size_t i : rows) {
            for (const auto &item : m_near.of(i))
                a.slots.push_back(item.first);
        }
        std::sort(a.slots.begin(), a.slots.end());
        a.slots.erase(std::unique(a.slots.begin(), a.slots.end()), a.slots.end());
        const auto addEdges = [&](size_t at) {
            const size_t i = a.rows[at];
            a.edges[at].clear();
            for (const auto &item : m_near.of(i))
                a.edges[at].emplace_back(slotPlace(a, item.first), item.second);
        };
        a.edges.resize(rows.size());
        a.filled.resize(rows.size());
        a.u.resize(rows.size());
        a.searched.resize(rows.size());
        for (size_t at = 0; at < rows.size(); ++at) {
            addEdges(at);
            a.filled[at] = filledOfOpen(rows[at]);
            a.u[at] = nearestCost(rows[at]);
            a.searched[at] = nearestCost(rows[at]);
        }
        a.v.assign(a.slots.size(), 0);
        // Each row one of its nearest where it can: potentials its nearest cost.
        if (!nearestMatching(&a))
            return false;
        // The rows left: by shortest ways, and records found beside the set within
        // what its potentials prove join it (with the rows near those).
        for (;;) {
            if (a.rows.size() + a.slots.size() > size_t(R.mostInSet) * 64 + size_t(n) + size_t(rowCount)) {
                giveUp(a);
                keepSet(a, id);
                return true;
            }
            if (!shortestWays(&a))
                return false;
            std::vector<int> asked;
            std::vector<int> limits;
            std::vector<size_t> askedAt;
            for (size_t at = 0; at < a.rows.size(); ++at) {
                const int bound = std::min(a.u[at], a.filled[at] - 1);
                // Rows whose potential is within what was searched for them (at
                // first their nearest cost) have all their records within it.
                if (bound <= a.searched[at] || a.edges[at].empty())
                    continue;
                a.searched[at] = bound;
                asked.push_back(m_open[a.rows[at]]);
                limits.push_back(bound);
                askedAt.push_back(at);
            }
            std::vector<int> added;
            std::vector<std::vector<std::pair<int, int>>> found(askedAt.size());
            if (!asked.empty()) {
                ImportSlots::Found more;
                // Rows pushed off their nearest records are few: their records within
                // what their potentials prove are found past the bound of one row,
                // within one for the whole file.
                const quint64 budget = quint64(R.workPerRow) * 64 + quint64(n + rowCount) * 16;
                const quint64 left = budget > m_finder->passed() ? budget - m_finder->passed() : 0;
                if (!m_finder->within(asked, limits, &more, std::max<quint64>(left, R.workPerRow)))
                    return false;
                for (size_t q = 0; q < askedAt.size(); ++q) {
                    if (more.unproven[q]) {
                        m_unproven[a.rows[askedAt[q]]] = true;
                        m_unknown[a.rows[askedAt[q]]] = true;
                    }
                    for (quint32 k = more.start[q]; k < more.start[q + 1]; ++k) {
                        found[q].push_back(more.items[k]);
                        if (slotPlace(a, more.items[k].first) < 0)
                            added.push_back(more.items[k].first);
                    }
                }
            }
            bool unproven = false;
            for (const size_t i : a.rows)
                unproven = unproven || m_unproven[i];
            if (unproven) {
                giveUp(a);
                keepSet(a, id);
                return true;
            }
            // The records found become edges of the rows asked.
            std::sort(added.begin(), added.end());
            added.erase(std::unique(added.begin(), added.end()), added.end());
            // With them, the rows near them, and every set settled before that has
            // one of them (all its rows, and all its records).
            std::vector<int> grown = added;
            std::vector<size_t> newRows;
            std::set<size_t> inNew;
            while (!grown.empty()) {
                std::vector<int> next;
                const auto take = [&](size_t i) {
                    if (settledIn(i) == id || !inNew.insert(i).second)
                        return;
                    newRows.push_back(i);
                    for (const auto &item : m_near.of(i)) {
                        const int r = item.first;
                        if (slotPlace(a, r) < 0 && !std::binary_search(added.cbegin(), added.cend(), r))
                            next.push_back(r);
                    }
                };
                for (const size_t i : rowsNear(grown))
                    take(i);
                for (const int r : grown) {
                    const auto found = m_setOfRecord.find(r);
                    const int other = found == m_setOfRecord.end() ? -1 : found->second;
                    if (other < 0 || other == id)
                        continue;
                    for (const size_t i : m_rowsOfSet[size_t(other)])
                        take(i);
                    for (const int q : m_recordsOfSet[size_t(other)]) {
                        if (slotPlace(a, q) < 0 && !std::binary_search(added.cbegin(), added.cend(), q))
                            next.push_back(q);
                    }
                    m_rowsOfSet[size_t(other)].clear();
                    m_recordsOfSet[size_t(other)].clear();
                }
                std::sort(next.begin(), next.end());
                next.erase(std::unique(next.begin(), next.end()), next.end());
                added.insert(added.end(), next.cbegin(), next.cend());
                std::sort(added.begin(), added.end());
                grown.swap(next);
            }
            bool changed = false;
            for (size_t q = 0; q < askedAt.size() && !changed; ++q) {
                std::vector<int> known;
                for (const auto &e : a.edges[askedAt[q]])
                    known.push_back(e.first);
                std::sort(known.begin(), known.end());
                for (const auto &item : found[q]) {
                    const int place = slotPlace(a, item.first);
                    changed = changed || place < 0 || !std::binary_search(known.cbegin(), known.cend(), place);
                }
            }
            if (!changed && added.empty() && newRows.empty())
                break;
            growAssignment(&a, added, newRows, askedAt, found, id);
        }
        keepLeastCostEdges(a);
        keepSet(a, id);
        return true;
    }

    // A set settled: its rows and records, for a set that later finds one of them.
    void keepSet(const Assignment &a, int id)
    {
        if (m_rowsOfSet.size() <= size_t(id)) {
            m_rowsOfSet.resize(size_t(id) + 1);
            m_recordsOfSet.resize(size_t(id) + 1);
        }
        m_rowsOfSet[size_t(id)] = a.rows;
        m_recordsOfSet[size_t(id)] = a.slots;
        for (const int r : a.slots)
            m_setOfRecord[r] = id;
    }

    // Of a set's least-cost assignment, the edges some least-cost assignment uses:
    // the assignment's own, and those on a way that changes it at no cost (a cycle
    // of rows trading records, or a way from a record that may be left free, or a
    // new row, to a free record or a row that may be new). A row with no such other
    // edge is settled alone; the others keep those edges.
    void keepLeastCostEdges(const Assignment &a)
    {
        const size_t rc = a.rows.size();
        const size_t sc = a.slots.size();
        std::vector<int> bound(rc);
        for (size_t at = 0; at < rc; ++at)
            bound[at] = std::min(a.u[at], a.filled[at]);
        const auto tight = [&](size_t at, const std::pair<int, int> &e) {
            return e.second - bound[at] - a.v[size_t(e.first)] == 0;
        };
        // Rows, then slots; a matched edge runs from the slot to its row, any other
        // tight edge from the row to the slot.
        std::vector<std::vector<int>> out(rc + sc);
        for (size_t at = 0; at < rc; ++at) {
            for (const auto &e : a.edges[at]) {
                if (!tight(at, e))
                    continue;
                if (a.slotOf[at] == e.first)
                    out[rc + size_t(e.first)].push_back(int(at));
                else
                    out[at].push_back(int(rc) + e.first);
            }
        }
        std::vector<std::vector<int>> in(rc + sc);
        for (size_t x = 0; x < out.size(); ++x) {
            for (const int y : out[x])
                in[size_t(y)].push_back(int(x));
        }
        const auto walk = [](const std::vector<std::vector<int>> &next, std::vector<int> from) {
            std::vector<bool> seen(next.size(), false);
            for (const int x : from)
                seen[size_t(x)] = true;
            while (!from.empty()) {
                const int x = from.back();
                from.pop_back();
                for (const int y : next[size_t(x)]) {
                    if (!seen[size_t(y)]) {
                        seen[size_t(y)] = true;
                        from.push_back(y);
                    }
                }
            }
            return seen;
        };
        std::vector<int> starts;
        std::vector<int> ends;
        for (size_t at = 0; at < rc; ++at) {
            if (a.isNew[at])
                starts.push_back(int(at));
            else if (bound[at] == a.filled[at])
                ends.push_back(int(at));
        }
        for (size_t sl = 0; sl < sc; ++sl) {
            if (a.rowOf[sl] < 0)
                ends.push_back(int(rc + sl));
            else if (a.v[sl] == 0)
                starts.push_back(int(rc + sl));
        }
        const std::vector<bool> reached = walk(out, starts);
        const std::vector<bool> reaching = walk(in, ends);
        const std::vector<int> cycle = stronglyConnected(out);
        for (size_t at = 0; at < rc; ++at) {
            const size_t i = a.rows[at];
            std::vector<std::pair<int, int>> usable;
            bool other = false;
            for (const auto &e : a.edges[at]) {
                if (!tight(at, e))
                    continue;
                const size_t node = rc + size_t(e.first);
                const bool mine = a.slotOf[at] == e.first;
                const bool onWay = mine || cycle[at] == cycle[node] || (reached[at] && reaching[node]);
                if (!onWay)
                    continue;
                usable.emplace_back(a.slots[size_t(e.first)], e.second);
                other = other || !mine;
            }
            const bool mayBeNew = a.isNew[at] || (bound[at] == a.filled[at] && reached[at]);
            other = other || (mayBeNew && !a.isNew[at]);
            m_newTight[i] = mayBeNew;
            if (!other && !a.isNew[at] && a.slotOf[at] >= 0) {
                m_trivial[i] = true;
                m_pos[size_t(m_open[i])] = a.slots[size_t(a.slotOf[at])];
                m_tightOf[int(i)] = usable;
                continue;
            }
            std::sort(usable.begin(), usable.end());
            m_tightOf[int(i)] = usable;
        }
    }

    // The strongly connected part of each node (Tarjan's method, without recursion).
    static std::vector<int> stronglyConnected(const std::vector<std::vector<int>> &next)
    {
        const size_t count = next.size();
        std::vector<int> index(count, -1), low(count, 0), part(count, -1);
        std::vector<bool> onStack(count, false);
        std::vector<int> stack;
        int counter = 0;
        int parts = 0;
        std::vector<std::pair<int, size_t>> calls; // (node, next edge)
        for (size_t root = 0; root < count; ++root) {
            if (index[root] >= 0)
                continue;
            calls.emplace_back(int(root), 0);
            while (!calls.empty()) {
                const int x = calls.back().first;
                size_t &edge = calls.back().second;
                if (edge == 0 && index[size_t(x)] < 0) {
                    index[size_t(x)] = low[size_t(x)] = counter++;
                    stack.push_back(x);
                    onStack[size_t(x)] = true;
                }
                if (edge < next[size_t(x)].size()) {
                    const int y = next[size_t(x)][edge++];
                    if (index[size_t(y)] < 0)
                        calls.emplace_back(y, 0);
                    else if (onStack[size_t(y)])
                        low[size_t(x)] = std::min(low[size_t(x)], index[size_t(y)]);
                    continue;
                }
                if (low[size_t(x)] == index[size_t(x)]) {
                    int y;
                    do {
                        y = stack.back();
                        stack.pop_back();
                        onStack[size_t(y)] = false;
                        part[size_t(y)] = parts;
                    } while (y != x);
                    ++parts;
                }
                calls.pop_back();
                if (!calls.empty()) {
                    const int parent = calls.back().first;
                    low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(x)]);
                }
            }
        }
        return part;
    }

    // The set given up: its rows are settled past the bound.
    void giveUp(const Assignment &a)
    {
        for (const size_t i : a.rows)
            m_unproven[i] = true;
    }

    // Slots and rows join the set: the assignment so far stays, its potentials too
    // (a slot new to it is free, at 0; a row new to it keeps its nearest, which no
    // other row of the set took).
    void growAssignment(Assignment *a, const std::vector<int> &added, const std::vector<size_t> &newRows,
                        const std::vector<size_t> &askedAt, const std::vector<std::vector<std::pair<int, int>>> &found,
                        int id)
    {
        std::vector<int> oldSlots = a->slots;
        a->slots.insert(a->slots.end(), added.cbegin(), added.cend());
        for (const size_t i : newRows) {
            for (const auto &item : m_near.of(i))
                a->slots.push_back(item.first);
        }
        std::sort(a->slots.begin(), a->slots.end());
        a->slots.erase(std::unique(a->slots.begin(), a->slots.end()), a->slots.end());
        // The old places in the new order: both ascending, the old within the new.
        std::vector<int> &placeOf = m_placeOf;
        placeOf.resize(oldSlots.size());
        for (size_t s = 0, at = 0; s < oldSlots.size(); ++s) {
            while (a->slots[at] < oldSlots[s])
                ++at;
            placeOf[s] = int(at);
        }
        std::vector<int> v(a->slots.size(), 0);
        std::vector<int> rowOf(a->slots.size(), -1);
        for (size_t s = 0; s < oldSlots.size(); ++s) {
            v[size_t(placeOf[s])] = a->v[s];
            rowOf[size_t(placeOf[s])] = a->rowOf[s];
        }
        // Edges renumbered (where a slot joined before them), and those found added.
        size_t unmoved = 0;
        while (unmoved < placeOf.size() && placeOf[unmoved] == int(unmoved))
            ++unmoved;
        if (unmoved < oldSlots.size()) {
            const int *const moved = placeOf.data();
            for (size_t at = 0; at < a->rows.size(); ++at) {
                for (auto &e : a->edges[at]) {
                    if (e.first >= int(unmoved))
                        e.first = moved[e.first];
                }
                if (a->slotOf[at] >= int(unmoved))
                    a->slotOf[at] = moved[a->slotOf[at]];
            }
        }
        // Per row: its first edge found now (every row's potential is proved by
        // the edges it had, at the slots' potentials they had).
        std::vector<size_t> firstFound(a->rows.size(), size_t(-1));
        std::vector<int> known;
        for (size_t q = 0; q < askedAt.size(); ++q) {
            auto &edges = a->edges[askedAt[q]];
            firstFound[askedAt[q]] = edges.size();
            known.clear();
            for (const auto &e : edges)
                known.push_back(e.first);
            std::sort(known.begin(), known.end());
            for (const auto &item : found[q]) {
                const int place = slotPlace(*a, item.first);
                if (!std::binary_search(known.cbegin(), known.cend(), place))
                    edges.emplace_back(place, item.second);
            }
        }
        a->v.swap(v);
        a->rowOf.swap(rowOf);
        // An edge found that costs less than the row's potential proves it: the
        // potential comes down to it, and a row whose record (or being new) no
        // longer costs its potential waits for a shortest way again. The record it
        // leaves is free, so its potential goes back to 0, which may bring down the
        // potentials of the other rows that may be it in turn.
        // The edges into each slot, in the rows' order (one list, a range a slot),
        // read only where a slot is left: built then.
        std::vector<int> intoFrom;
        std::vector<std::pair<size_t, size_t>> into; // (row, its edge)
        const auto edgesInto = [&](size_t slot) {
            if (intoFrom.empty()) {
                intoFrom.assign(a->slots.size() + 1, 0);
                for (size_t at = 0; at < a->rows.size(); ++at) {
                    for (const auto &e : a->edges[at])
                        ++intoFrom[size_t(e.first) + 1];
                }
                for (size_t sl = 0; sl < a->slots.size(); ++sl)
                    intoFrom[sl + 1] += intoFrom[sl];
                into.resize(size_t(intoFrom.back()));
                std::vector<int> next(intoFrom.cbegin(), intoFrom.cend() - 1);
                for (size_t at = 0; at < a->rows.size(); ++at) {
                    for (size_t k = 0; k < a->edges[at].size(); ++k)
                        into[size_t(next[size_t(a->edges[at][k].first)]++)] = {at, k};
                }
            }
            return std::make_pair(into.cbegin() + intoFrom[slot], into.cbegin() + intoFrom[slot + 1]);
        };
        // The potentials were proved by the edges each row had, at the potentials
        // their slots had: only an edge found, or one into a slot whose potential
        // came back to 0, can cost a row less than its potential. A row is checked
        // at those alone (and at being new): its edges found (from firstFound on)
        // and the edges into slots left since it was checked (a list a row, linked
        // through `waiting`).
        std::vector<int> firstWaiting(a->rows.size(), -1);
        std::vector<std::pair<size_t, int>> waiting; // (edge, next of the row's, -1)
        std::vector<size_t> check(askedAt.cbegin(), askedAt.cend());
        std::vector<bool> queued(a->rows.size(), false);
        for (const size_t at : check)
            queued[at] = true;
        while (!check.empty()) {
            const size_t at = check.back();
            check.pop_back();
            queued[at] = false;
            int least = a->filled[at];
            const std::vector<std::pair<int, int>> &edges = a->edges[at];
            if (firstFound[at] != size_t(-1)) {
                for (size_t k = firstFound[at]; k < edges.size(); ++k)
                    least = std::min(least, edges[k].second - a->v[size_t(edges[k].first)]);
                firstFound[at] = size_t(-1);
            }
            for (int w = firstWaiting[at]; w >= 0; w = waiting[size_t(w)].second) {
                const auto &e = edges[waiting[size_t(w)].first];
                least = std::min(least, e.second - a->v[size_t(e.first)]);
            }
            firstWaiting[at] = -1;
            if (least >= a->u[at])
                continue;
            a->u[at] = least;
            const int slot = a->slotOf[at];
            const bool tight = slot >= 0 ? std::any_of(a->edges[at].cbegin(), a->edges[at].cend(),
                                                       [&](const std::pair<int, int> &e) {
                                                           return e.first == slot && e.second - least - a->v[size_t(slot)] == 0;
                                                       })
                                         : (a->isNew[at] && a->filled[at] == least);
            if (tight)
                continue;
            a->slotOf[at] = -1;
            a->isNew[at] = false;
            if (slot < 0)
                continue;
            a->rowOf[size_t(slot)] = -1;
            if (a->v[size_t(slot)] != 0) {
                a->v[size_t(slot)] = 0;
                const auto range = edgesInto(size_t(slot));
                for (auto it = range.first; it != range.second; ++it) {
                    const size_t other = it->first;
                    waiting.emplace_back(it->second, firstWaiting[other]);
                    firstWaiting[other] = int(waiting.size() - 1);
                    if (!queued[other]) {
                        queued[other] = true;
                        check.push_back(other);
                    }
                }
            }
        }
        for (const size_t i : newRows) {
            m_settledIn[i] = id;
            m_trivial[i] = false;
            m_tightOf.erase(int(i));
            m_pos[size_t(m_open[i])] = -1;
            a->rows.push_back(i);
            std::vector<std::pair<int, int>> edges;
            for (const auto &item : m_near.of(i))
                edges.emplace_back(slotPlace(*a, item.first), item.second);
            a->edges.push_back(edges);
            a->filled.push_back(filledOfOpen(i));
            a->u.push_back(nearestCost(i));
            a->searched.push_back(nearestCost(i));
            a->slotOf.push_back(-1);
            a->isNew.push_back(false);
        }
        // A new row takes one of its nearest records that no row took, where it can;
        // else it waits for the shortest ways.
        for (size_t at = a->rows.size() - newRows.size(); at < a->rows.size(); ++at) {
            for (const auto &e : a->edges[at]) {
                if (e.second == a->u[at] && a->rowOf[size_t(e.first)] < 0 && a->v[size_t(e.first)] == 0) {
                    a->slotOf[at] = e.first;
                    a->rowOf[size_t(e.first)] = int(at);
                    break;
                }
            }
        }
    }

    // Each row one of its nearest records where a matching of them all allows.
    bool nearestMatching(Assignment *a)
    {
        a->slotOf.assign(a->rows.size(), -1);
        a->isNew.assign(a->rows.size(), false);
        a->rowOf.assign(a->slots.size(), -1);
        std::function<bool(size_t, std::vector<bool> *)> augment = [&](size_t at, std::vector<bool> *seen) {
            for (const auto &e : a->edges[at]) {
                if ((*seen)[size_t(e.first)])
                    continue;
                (*seen)[size_t(e.first)] = true;
                if (a->rowOf[size_t(e.first)] < 0 || augment(size_t(a->rowOf[size_t(e.first)]), seen)) {
                    a->rowOf[size_t(e.first)] = int(at);
                    a->slotOf[at] = e.first;
                    return true;
                }
            }
            return false;
        };
        for (size_t at = 0; at < a->rows.size(); ++at) {
            for (const auto &e : a->edges[at]) {
                if (a->rowOf[size_t(e.first)] < 0) {
                    a->rowOf[size_t(e.first)] = int(at);
                    a->slotOf[at] = e.first;
                    break;
                }
            }
        }
        for (size_t at = 0; at < a->rows.size(); ++at) {
            if (stop())
                return false;
            if (a->slotOf[at] >= 0)
                continue;
            std::vector<bool> seen(a->slots.size(), false);
            augment(at, &seen);
        }
        return true;
    }

    // The rows without a record yet: each by the shortest way (Dijkstra on costs less
    // potentials) to a free record or to being new, the potentials kept so that they
    // prove the assignment least.
    bool shortestWays(Assignment *a)
    {
        const size_t rc = a->rows.size();
        const size_t sc = a->slots.size();
        constexpr int kFar = 1 << 29;
        if (m_slotDist.size() < sc) {
            m_slotDist.resize(sc, kFar);
            m_slotFrom.resize(sc, -1);
            m_slotDone.resize(sc, 0);
        }
        if (m_rowDist.size() < rc) {
            m_rowDist.resize(rc, kFar);
            m_rowDone.resize(rc, 0);
        }
        std::vector<int> &dist = m_slotDist;
        std::vector<int> &from = m_slotFrom; // the row that reaches a slot
        std::vector<char> &done = m_slotDone;
        std::vector<int> &rowDist = m_rowDist;
        std::vector<char> &rowDone = m_rowDone;
        std::vector<size_t> &reached = m_reached; // rows, in order
        // Everything a search touched back to far.
        const auto clear = [&] {
            for (const int s : m_slotsTouched) {
                dist[size_t(s)] = kFar;
                from[size_t(s)] = -1;
                done[size_t(s)] = 0;
            }
            for (const size_t at : m_rowsTouched) {
                rowDist[at] = kFar;
                rowDone[at] = 0;
            }
            m_slotsTouched.clear();
            m_rowsTouched.clear();
            reached.clear();
        };
        using Item = std::pair<int, int>; // (distance, node: slot s, or ~row)
        // A queue of the least first, as std::priority_queue keeps it.
        std::vector<Item> &queue = m_wayQueue;
        const std::greater<Item> later;
        const auto push = [&](int d, int node) {
            queue.emplace_back(d, node);
            std::push_heap(queue.begin(), queue.end(), later);
        };
        for (size_t start = 0; start < rc; ++start) {
            if (a->slotOf[start] >= 0 || a->isNew[start])
                continue;
            // Distances to slots, and to each row's being new; the way back.
            rowDist[start] = 0;
            m_rowsTouched.push_back(start);
            int bestEnd = kFar;
            int endSlot = -1;
            int endRow = -1;
            queue.clear();
            push(0, ~int(start));
            while (!queue.empty()) {
                if (stop()) {
                    clear();
                    return false;
                }
                const Item item = queue.front();
                std::pop_heap(queue.begin(), queue.end(), later);
                queue.pop_back();
                if (item.first >= bestEnd)
                    break;
                if (item.second < 0) {
                    const size_t at = size_t(~item.second);
                    if (rowDone[at] || item.first != rowDist[at])
                        continue;
                    rowDone[at] = 1;
                    reached.push_back(at);
                    // Being new ends the way.
                    const int asNew = item.first + a->filled[at] - a->u[at];
                    if (asNew < bestEnd) {
                        bestEnd = asNew;
                        endRow = int(at);
                        endSlot = -1;
                    }
                    for (const auto &e : a->edges[at]) {
                        if (e.first == a->slotOf[at])
                            continue;
                        const int d = item.first + e.second - a->u[at] - a->v[size_t(e.first)];
                        if (d < dist[size_t(e.first)]) {
                            if (dist[size_t(e.first)] == kFar)
                                m_slotsTouched.push_back(e.first);
                            dist[size_t(e.first)] = d;
                            from[size_t(e.first)] = int(at);
                            push(d, e.first);
                        }
                    }
                    continue;
                }
                const size_t s = size_t(item.second);
                if (done[s] || item.first != dist[s])
                    continue;
                done[s] = 1;
                const int owner = a->rowOf[s];
                if (owner < 0) {
                    if (item.first < bestEnd) {
                        bestEnd = item.first;
                        endSlot = int(s);
                        endRow = -1;
                    }
                    continue;
                }
                if (item.first < rowDist[size_t(owner)]) {
                    if (rowDist[size_t(owner)] == kFar)
                        m_rowsTouched.push_back(size_t(owner));
                    rowDist[size_t(owner)] = item.first;
                    push(item.first, ~owner);
                }
            }
            // Potentials: every node reached nearer than the way's end moves by what
            // it lacks of it.
            for (const size_t at : reached) {
                if (rowDist[at] < bestEnd)
                    a->u[at] += bestEnd - rowDist[at];
            }
            for (const int touched : m_slotsTouched) {
                const size_t s = size_t(touched);
                if (done[s] && dist[s] < bestEnd)
                    a->v[s] -= bestEnd - dist[s];
            }
            // The way: back from its end.
            int at;
            if (endSlot >= 0) {
                at = from[size_t(endSlot)];
                int slot = endSlot;
                for (;;) {
                    const int old = a->slotOf[size_t(at)];
                    a->slotOf[size_t(at)] = slot;
                    a->rowOf[size_t(slot)] = at;
                    if (size_t(at) == start)
                        break;
                    slot = old;
                    at = from[size_t(slot)];
                }
            } else {
                at = endRow;
                int slot = a->slotOf[size_t(at)];
                a->slotOf[size_t(at)] = -1;
                a->isNew[size_t(at)] = true;
                while (size_t(at) != start) {
                    const int next = from[size_t(slot)];
                    const int old = a->slotOf[size_t(next)];
                    a->slotOf[size_t(next)] = slot;
                    a->rowOf[size_t(slot)] = next;
                    slot = old;
                    at = next;
                }
                if (slot >= 0)
                    a->rowOf[size_t(slot)] = -1;
            }
            clear();
        }
        return true;
    }

    // --- Rows that show records whole, in readings of the least cost ---------------

    // A hash of values, field by field: of a row's values and of a set of records
    // shown alike, to find the sets whose values a mix of two rows' values gives.
    static quint32 fieldHash(const QString &value, int field)
    {
        return quint32(qHash(value, 0x9747b28cu)) * 0x9e3779b1u + quint32(field) * 0x85ebca6bu;
    }

    // The sets of records shown alike that rows took whole, by the hashes of their
    // values (the sum of their fields' hashes, so that a mix of two rows' values
    // is hashed field by field).
    void indexWholeSets()
    {
        for (int c = 0; c < classCount(); ++c) {
            if (m_rowsOfClass[size_t(c)] == 0)
                continue;
            const QStringList values = recordValues(classRecord(c, 0));
            quint32 h = 0;
            for (int f = 0; f < F; ++f)
                h += fieldHash(values.at(f), f);
            m_wholeSets.emplace_back(h, c);
        }
        std::sort(m_wholeSets.begin(), m_wholeSets.end());
        // A bit a hash, about one set in eight bits: most hashes of no set are
        // passed over without a search.
        m_wholeBitsShift = 32;
        while (m_wholeBitsShift > 6 && (size_t(1) << (32 - m_wholeBitsShift)) < m_wholeSets.size() * 8)
            --m_wholeBitsShift;
        m_wholeBits.assign(((size_t(1) << (32 - m_wholeBitsShift)) + 63) / 64, 0);
        for (const auto &set : m_wholeSets) {
            const size_t bit = wholeBit(set.first);
            m_wholeBits[bit / 64] |= quint64(1) << (bit % 64);
        }
    }

    // The sets rows took whole by the value of one field: the one that tells most
    // of them apart, of a sample of them. Made where a mix of too many values to
    // try is first looked for.
    void indexWholeSetsByKey()
    {
        if (m_keyField >= 0)
            return;
        const size_t step = std::max<size_t>(1, m_wholeSets.size() / 256);
        std::vector<std::vector<quint32>> seen(static_cast<size_t>(F));
        for (size_t i = 0; i < m_wholeSets.size(); i += step) {
            const QStringList values = recordValues(classRecord(m_wholeSets[i].second, 0));
            for (int f = 0; f < F; ++f)
                seen[size_t(f)].push_back(fieldHash(values.at(f), f));
        }
        size_t most = 0;
        m_keyField = 0;
        for (int f = 0; f < F; ++f) {
            std::vector<quint32> &hashes = seen[size_t(f)];
            std::sort(hashes.begin(), hashes.end());
            const size_t distinct = size_t(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
            if (distinct > most) {
                most = distinct;
                m_keyField = f;
            }
        }
        m_wholeByKey.reserve(m_wholeSets.size());
        for (const auto &set : m_wholeSets) {
            const QString value = recordValues(classRecord(set.second, 0)).at(m_keyField);
            m_wholeByKey.emplace_back(fieldHash(value, m_keyField), set.second);
        }
        std::sort(m_wholeByKey.begin(), m_wholeByKey.end());
    }

    size_t wholeBit(quint32 hash) const
    {
        return m_wholeBitsShift >= 32 ? 0 : size_t((hash * 0x9e3779b1u) >> m_wholeBitsShift);
    }

    // The set of records shown alike, that rows took whole, whose values are
    // `values` (hashed as `hash`), -1: none.
    int wholeSetOf(quint32 hash, const QStringList &values)
    {
        for (auto it = std::lower_bound(m_wholeSets.cbegin(), m_wholeSets.cend(), std::make_pair(hash, -1));
             it != m_wholeSets.cend() && it->first == hash; ++it) {
            if (recordValues(classRecord(it->second, 0)) == values)
                return it->second;
        }
        return -1;
    }

    // Every set of records rows took whole whose values are, field by field, those
    // of `a` or of `b` (the records on the ways between them). False where there
    // are more ways than the bound allows.
    bool between(const QStringList &a, const QStringList &b, std::vector<int> *sets)
    {
        std::vector<int> differ;
        quint32 base = 0;
        std::vector<quint32> hashA(static_cast<size_t>(F)), hashB(static_cast<size_t>(F));
        for (int f = 0; f < F; ++f) {
            hashA[size_t(f)] = fieldHash(a.at(f), f);
            hashB[size_t(f)] = fieldHash(b.at(f), f);
            if (a.at(f) != b.at(f))
                differ.push_back(f);
            base += hashB[size_t(f)];
        }
        if (m_wholeSets.empty())
            return true;
        if (int(differ.size()) > kMostBoxFields) {
            // The mixes of so many values outnumber any bound. A mix holds, in the
            // field that tells the sets apart best, the value of one of the two:
            // the sets that hold either are looked at one by one, where they are
            // few enough.
            indexWholeSetsByKey();
            const size_t k = size_t(m_keyField);
            const quint32 keys[2] = {hashA[k], hashB[k]};
            const int kinds = keys[0] == keys[1] ? 1 : 2;
            std::pair<std::vector<std::pair<quint32, int>>::const_iterator,
                      std::vector<std::pair<quint32, int>>::const_iterator>
                runs[2];
            quint64 count = 0;
            for (int i = 0; i < kinds; ++i) {
                runs[i].first = std::lower_bound(m_wholeByKey.cbegin(), m_wholeByKey.cend(),
                                                 std::make_pair(keys[i], std::numeric_limits<int>::min()));
                runs[i].second = std::upper_bound(runs[i].first, m_wholeByKey.cend(),
                                                  std::make_pair(keys[i], std::numeric_limits<int>::max()));
                count += quint64(runs[i].second - runs[i].first);
            }
            if (count > R.workPerRow)
                return false;
            for (int i = 0; i < kinds; ++i) {
                for (auto it = runs[i].first; it != runs[i].second; ++it) {
                    const QStringList values = recordValues(classRecord(it->second, 0));
                    bool mix = true;
                    for (int f = 0; f < F && mix; ++f)
                        mix = values.at(f) == a.at(f) || values.at(f) == b.at(f);
                    if (mix)
                        sets->push_back(it->second);
                }
            }
            return true;
        }
        for (quint32 pick = 0; pick < (quint32(1) << differ.size()); ++pick) {
            quint32 h = base;
            for (size_t x = 0; x < differ.size(); ++x) {
                if (pick & (quint32(1) << x))
                    h += hashA[size_t(differ[x])] - hashB[size_t(differ[x])];
            }
            const size_t bit = wholeBit(h);
            if (!(m_wholeBits[bit / 64] & (quint64(1) << (bit % 64))))
                continue;
            const auto it = std::lower_bound(m_wholeSets.cbegin(), m_wholeSets.cend(), std::make_pair(h, -1));
            if (it == m_wholeSets.cend() || it->first != h)
                continue;
            QStringList pattern = b;
            for (size_t x = 0; x < differ.size(); ++x) {
                if (pick & (quint32(1) << x))
                    pattern[differ[x]] = a.at(differ[x]);
            }
            const int c = wholeSetOf(h, pattern);
            if (c >= 0)
                sets->push_back(c);
        }
        return true;
    }

    // A row that is a free record, or new, could instead be a record that a row
    // showing it whole took, where that row then is what the first would have been:
    // the records on the way between the row and its free record (or, for a new
    // row, any free record it differs from in all its values, and the records whose
    // values are among its own) are found by their values. A new row could also
    // be a free record it differs from in all its values, where no row settled
    // stands between them in the other order.
    bool detours()
    {
        if (m_anyWhole)
            indexWholeSets();
        std::vector<int> sets;
        if (m_anyWhole) {
            for (size_t i = 0; i < m_open.size(); ++i) {
                if (stop())
                    return false;
                const QStringList values = rowValues(m_open[i]);
                for (const auto &tight : tightOf(i)) {
                    sets.clear();
                    if (!between(values, recordValues(tight.first), &sets)) {
                        m_unproven[i] = true;
                        break;
                    }
                    for (const int c : sets)
                        touch(i, c);
                }
            }
        }
        // Masks of the sets rows took whole: which of their values are not empty.
        std::set<std::vector<bool>> masks;
        for (int c = 0; c < classCount() && m_anyWhole; ++c) {
            if (m_rowsOfClass[size_t(c)] == 0)
                continue;
            const QStringList values = recordValues(classRecord(c, 0));
            std::vector<bool> mask(size_t(F), false);
            for (int f = 0; f < F; ++f)
                mask[size_t(f)] = !values.at(f).isEmpty();
            masks.insert(mask);
            if (masks.size() > 4096)
                break;
        }
        // Free records compared with every new row: their values hashed field by
        // field, and the records of sets with a record left free beside them.
        const bool compare = !m_newable.empty() && !m_slots.empty()
                             && quint64(m_slots.size()) * quint64(m_newable.size()) <= (quint64(1) << 24);
        std::vector<quint32> slotHashes;
        if (compare) {
            slotHashes.reserve(m_slots.size() * size_t(F));
            for (const int r : m_slots) {
                if (stop())
                    return false;
                const QStringList values = recordValues(r);
                for (int f = 0; f < F; ++f)
                    slotHashes.push_back(fieldHash(values.at(f), f));
            }
        }
        std::vector<quint32> rowHashes(static_cast<size_t>(F));
        std::vector<int> spareMembers; // records of sets rows took whole with a record left
        for (int c = 0; c < classCount(); ++c) {
            if (m_rowsOfClass[size_t(c)] > 0 && m_freeOfClass[size_t(c)] > 0) {
                for (int k = 0; k < classSize(c); ++k)
                    spareMembers.push_back(classRecord(c, k));
            }
        }
        std::sort(spareMembers.begin(), spareMembers.end());
        // Free records that a row nearest to them alone is, in every reading.
        std::vector<bool> held(size_t(n), false);
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_trivial[i] && m_pos[size_t(m_open[i])] >= 0)
                held[size_t(m_pos[size_t(m_open[i])])] = true;
        }
        // New rows, and rows that become new on the way of one (the rows of records
        // a new row may be, whose values are among its own), in turn.
        size_t looked = 0;
        for (;;) {
            // Rows whose record is settled, around each row (rows of sets shown
            // alike that joined a set of rows are no longer settled).
            unframeTouched();
            const size_t touched = m_touchCount;
            std::vector<int> before(size_t(rowCount) + 1, -1);
            for (int k = 0; k < rowCount; ++k)
                before[size_t(k) + 1] = std::max(before[size_t(k)], m_pos[size_t(k)]);
            std::vector<int> after(size_t(rowCount) + 1, n);
            for (int k = rowCount - 1; k >= 0; --k)
                after[size_t(k)] = std::min(after[size_t(k) + 1], m_pos[size_t(k)] >= 0 ? m_pos[size_t(k)] : n);
            for (size_t w = 0; w < m_newable.size(); ++w) {
                if (stop())
                    return false;
                const Newable nw = m_newable[w];
                const QStringList values = rowValues(nw.row);
                const int filled = filledOf(values);
                const int lo = before[size_t(nw.row)];
                const int hi = after[size_t(nw.row) + 1];
                if (filled > 0 && !zeroEdgesBetween(nw, values, filled, lo, hi, spareMembers, held, compare))
                    continue;
                if (w < looked)
                    continue;
                if (!lookAlongNew(w, values, filled, lo, hi, masks, compare, slotHashes, held, &rowHashes))
                    continue;
            }
            looked = m_newable.size();
            if (!settleToNew())
                return false;
            if (m_newable.size() == looked && m_touchCount == touched)
                break;
        }
        return true;
    }

    // A new row could be a free record it differs from in every value it shows (and
    // one of a set with a record left free), where no row settled stands between
    // them in the other order. False where there are too many to compare.
    bool zeroEdgesBetween(const Newable &nw, const QStringList &values, int filled, int lo, int hi,
                          const std::vector<int> &spareMembers, const std::vector<bool> &held, bool compare)
    {
        for (auto it = std::upper_bound(spareMembers.cbegin(), spareMembers.cend(), lo);
             it != spareMembers.cend() && *it < hi; ++it) {
            if (ImportSlots::distance(values, recordValues(*it), F, filled) == filled)
                m_edges.emplace_back(nw.node, classItem(m_classOf[size_t(*it)]));
        }
        if (m_slots.empty())
            return true;
        const auto first = std::upper_bound(m_slots.cbegin(), m_slots.cend(), lo);
        const auto last = std::lower_bound(first, m_slots.cend(), hi);
        if (!compare && (m_anyWhole || quint64(last - first) > R.workPerRow)) {
            // Too many to compare with it.
            markUnproven(nw);
            return false;
        }
        for (auto it = first; it != last; ++it) {
            if (!held[size_t(*it)] && ImportSlots::distance(values, recordValues(*it), F, filled) == filled)
                m_edges.emplace_back(nw.node, slotItem(*it));
        }
        return true;
    }

    // The records on the ways from a new row: records rows took whole whose values
    // are among its own, and those between it and any free record it differs from
    // in every value it shows.
    bool lookAlongNew(size_t w, const QStringList &values, int filled, int lo, int hi,
                      const std::set<std::vector<bool>> &masks, bool compare, const std::vector<quint32> &slotHashes,
                      const std::vector<bool> &held, std::vector<quint32> *rowHashes)
    {
        Q_UNUSED(lo);
        Q_UNUSED(hi);
        const Newable nw = m_newable[w];
        if (masks.size() > 4096) {
            markUnproven(nw);
            return false;
        }
        for (const std::vector<bool> &mask : masks) {
            bool within = true;
            for (int f = 0; f < F && within; ++f)
                within = !mask[size_t(f)] || !values.at(f).isEmpty();
            if (!within)
                continue;
            QStringList pattern = values;
            quint32 h = 0;
            for (int f = 0; f < F; ++f) {
                if (!mask[size_t(f)])
                    pattern[f].clear();
                h += fieldHash(pattern.at(f), f);
            }
            const int c = wholeSetOf(h, pattern);
            if (c < 0 || (nw.shownAlike == c))
                continue;
            if (!balanced(c))
                touchNode(nw, c, true);
            else
                m_toNew.emplace_back(w, c);
        }
        if (filled == 0 || !compare || !m_anyWhole)
            return true;
        for (int f = 0; f < F; ++f)
            (*rowHashes)[size_t(f)] = fieldHash(values.at(f), f);
        quint64 ways = 0;
        std::vector<int> sets;
        for (size_t x = 0; x < m_slots.size(); ++x) {
            int differ = 0;
            for (int f = 0; f < F; ++f)
                differ += slotHashes[x * size_t(F) + size_t(f)] != (*rowHashes)[size_t(f)] ? 1 : 0;
            const int r = m_slots[x];
            if (differ < filled || held[size_t(r)])
                continue; // nearer than its values (then not a new row), or taken
            const QStringList slot = recordValues(r);
            if (ImportSlots::distance(values, slot, F, filled) != filled)
                continue;
            sets.clear();
            ways += std::min(quint64(1) << std::min(filled, 40), quint64(m_wholeSets.size()) + 1);
            if (ways > (quint64(1) << 18) || !between(values, slot, &sets)) {
                markUnproven(nw);
                return false;
            }
            // The way ends at the free record: it joins too.
            if (!sets.empty())
                m_edges.emplace_back(nw.node, slotItem(r));
            for (const int c : sets)
                touchNode(nw, c);
        }
        return true;
    }

    // The rows of records shown alike that became new on a new row's way.
    void newRowsOf(int c)
    {
        if (!m_newRowsOf.insert(c).second)
            return;
        for (int k = 0; k < rowCount; ++k) {
            const int r = m.m_rowRecord[size_t(k)];
            if (r >= 0 && m_classOf[size_t(r)] == c && !m_isOpen[size_t(k)])
                m_newable.push_back({k, classItem(c), -1, c});
        }
    }



    void touch(size_t i, int c)
    {
        m_edges.emplace_back(item(i), classItem(c));
        m_pos[size_t(m_open[i])] = -1;
        touchClass(c);
    }

    void touchClass(int c)
    {
        if (!m_touched[size_t(c)]) {
            m_touched[size_t(c)] = true;
            m_untouch.push_back(c);
            ++m_touchCount;
        }
    }


    void collectNewable()
    {
        m_newable.clear();
        // A row given up past the bound may be new too.
        for (size_t i = 0; i < m_open.size(); ++i) {
            if ((m_newTight[i] || m_unproven[i]) && !m.m_copy[size_t(m_open[i])])
                m_newable.push_back({m_open[i], item(i), int(i), -1});
        }
        for (int k = 0; k < rowCount; ++k) {
            const int r = m.m_rowRecord[size_t(k)];
            if (r < 0)
                continue;
            const int c = m_classOf[size_t(r)];
            if (m_copiesOfClass.count(c) > 0)
                m_newable.push_back({k, classItem(c), -1, c});
        }
    }

    void markUnproven(const Newable &nw)
    {
        if (nw.open >= 0)
            m_unproven[size_t(nw.open)] = true;
        else
            m_classUnproven.insert(nw.shownAlike);
    }

    // `toNew`: the rows of the records shown alike become new on the way.
    void touchNode(const Newable nw, int c, bool toNew = false)
    {
        if (toNew)
            newRowsOf(c);
        if (nw.open >= 0) {
            touch(size_t(nw.open), c);
            return;
        }
        m_edges.emplace_back(nw.node, classItem(c));
        touchClass(c);
    }

    // A new row that could be a record of a set shown alike whose rows take them
    // all: the rows of the set and the new row, but one, then take the set's records
    // in their order. Such a reading has no fewer pairs out of order than the rows
    // of the set in theirs, unless one of those ways crosses as few rows settled
    // around (a row not settled between them may change a way by as many pairs as
    // the set has records). The set joins the new row's set where one may.
    bool settleToNew()
    {
        for (int round = 0; !m_toNew.empty(); ++round) {
            unframeTouched();
            // The rows of each set asked about, in order.
            std::map<int, std::vector<int>> rowsOf;
            for (const auto &candidate : m_toNew) {
                if (!m_touched[size_t(candidate.second)])
                    rowsOf[candidate.second];
            }
            for (int k = 0; k < rowCount && !rowsOf.empty(); ++k) {
                const int r = m.m_rowRecord[size_t(k)];
                if (r < 0 || m_isOpen[size_t(k)])
                    continue;
                const auto it = rowsOf.find(m_classOf[size_t(r)]);
                if (it != rowsOf.end())
                    it->second.push_back(k);
            }
            // Pairs of each way: (row, record) with the rows settled, less those with
            // the set's own rows.
            std::vector<std::pair<int, int>> queries;
            struct Asked
            {
                size_t first = 0; // of its queries
                std::vector<int> rows;
                int newAt = 0; // the new row's place among them
            };
            std::vector<Asked> asked(m_toNew.size());
            for (size_t q = 0; q < m_toNew.size(); ++q) {
                const int c = m_toNew[q].second;
                if (m_touched[size_t(c)])
                    continue;
                Asked &a = asked[q];
                a.rows = rowsOf[c];
                const int k = m_newable[m_toNew[q].first].row;
                const auto at = std::lower_bound(a.rows.begin(), a.rows.end(), k);
                a.newAt = int(at - a.rows.begin());
                a.rows.insert(at, k);
                a.first = queries.size();
                const int m = classSize(c);
                for (int i = 0; i <= m; ++i) {
                    queries.emplace_back(a.rows[size_t(i)], i < m ? classRecord(c, i) : -1);
                    queries.emplace_back(a.rows[size_t(i)], i > 0 ? classRecord(c, i - 1) : -1);
                }
            }
            std::vector<int> crossing;
            if (!crossingsWithSettled(queries, &crossing))
                return false;
            std::vector<int> loose(size_t(rowCount) + 1, 0);
            for (int k = 0; k < rowCount; ++k)
                loose[size_t(k) + 1] = loose[size_t(k)] + (m_pos[size_t(k)] < 0 ? 1 : 0);
            std::vector<std::pair<size_t, int>> left;
            bool any = false;
            for (size_t q = 0; q < m_toNew.size(); ++q) {
                const int c = m_toNew[q].second;
                bool joins = m_touched[size_t(c)];
                if (!joins) {
                    const Asked &a = asked[q];
                    const int m = classSize(c);
                    // Without the set's own rows: those stand in order in every way.
                    const auto own = [&](int row, int record) {
                        if (record < 0)
                            return 0;
                        int ownCrossing = 0;
                        for (int i = 0; i <= m; ++i) {
                            if (i == a.newAt)
                                continue;
                            const int x = a.rows[size_t(i)];
                            const int y = classRecord(c, i < a.newAt ? i : i - 1);
                            ownCrossing += (x < row && y > record) || (x > row && y < record) ? 1 : 0;
                        }
                        return ownCrossing;
                    };
                    std::vector<int> same(size_t(m) + 1), shifted(size_t(m) + 1);
                    for (int i = 0; i <= m; ++i) {
                        const size_t at = a.first + 2 * size_t(i);
                        const int row = a.rows[size_t(i)];
                        same[size_t(i)] = i < m ? crossing[at] - (m <= 64 ? own(row, classRecord(c, i)) : 0) : 0;
                        shifted[size_t(i)] = i > 0 ? crossing[at + 1] - (m <= 64 ? own(row, classRecord(c, i - 1)) : 0) : 0;
                    }
                    int base = 0;
                    for (int i = 0; i <= m; ++i) {
                        if (i < a.newAt)
                            base += same[size_t(i)];
                        else if (i > a.newAt)
                            base += shifted[size_t(i)];
                    }
                    // Leaving out row `out`: the rows before it keep their records'
                    // order, those after take the record before.
                    std::vector<int> before(size_t(m) + 2, 0), after(size_t(m) + 2, 0);
                    for (int i = 0; i <= m; ++i)
                        before[size_t(i) + 1] = before[size_t(i)] + same[size_t(i)];
                    for (int i = m; i >= 0; --i)
                        after[size_t(i)] = after[size_t(i) + 1] + shifted[size_t(i)];
                    const int lo = a.rows.front();
                    const int hi = a.rows.back();
                    const int unsettled = loose[size_t(hi) + 1] - loose[size_t(lo)] - 1;
                    int least = base + 1;
                    for (int out = 0; out <= m; ++out) {
                        if (out != a.newAt)
                            least = std::min(least, before[size_t(out)] + after[size_t(out) + 1]);
                    }
                    // Big sets are counted against every row settled, their own too: a
                    // bound, not the count.
                    joins = m > 64 || least <= base + m * std::max(0, unsettled);
                }
                if (joins) {
                    any = any || !m_touched[size_t(c)];
                    touchNode(m_newable[m_toNew[q].first], c, true);
                } else {
                    left.push_back(m_toNew[q]);
                }
            }
            m_toNew.swap(left);
            if (!any)
                break;
        }
        unframeTouched();
        return true;
    }

    // Rows of sets of records shown alike that joined a set of rows are no longer
    // settled.
    void unframeTouched()
    {
        if (m_untouch.empty())
            return;
        m_untouch.clear();
        for (int k = 0; k < rowCount; ++k) {
            const int r = m.m_rowRecord[size_t(k)];
            if (r >= 0 && !m_isOpen[size_t(k)] && m_touched[size_t(m_classOf[size_t(r)])])
                m_pos[size_t(k)] = -1;
        }
    }

    // Of each query (row, record; record -1: none), the pairs out of order the row
    // would make at the record with the rows settled.
    bool crossingsWithSettled(const std::vector<std::pair<int, int>> &queries, std::vector<int> *crossing)
    {
        crossing->assign(queries.size(), 0);
        if (queries.empty())
            return true;
        int total = 0;
        const Tally all = settledTally(&total);
        std::vector<size_t> order(queries.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return queries[a].first < queries[b].first; });
        Tally before{size_t(n)};
        int counted = 0;
        size_t q = 0;
        for (int k = 0; k < rowCount && q < order.size(); ++k) {
            if (stop())
                return false;
            for (; q < order.size() && queries[order[q]].first == k; ++q) {
                const int r = queries[order[q]].second;
                if (r < 0)
                    continue;
                const int above = counted - before.below(r + 1);
                const int own = m_pos[size_t(k)] >= 0 && m_pos[size_t(k)] < r ? 1 : 0;
                const int below = all.below(r) - before.below(r) - own;
                (*crossing)[order[q]] = above + below;
            }
            if (m_pos[size_t(k)] >= 0) {
                before.add(m_pos[size_t(k)], 1);
                ++counted;
            }
        }
        return true;
    }

    // --- Sets of rows and records read together ------------------------------------

    quint32 item(size_t i) const { return quint32(i); }
    quint32 slotItem(int record) const { return quint32(m_open.size() + slotOf(record)); }
    quint32 classItem(int c) const { return quint32(m_open.size() + m_slots.size() + size_t(c)); }

    struct Set
    {
        std::vector<int> rows;    // ascending
        std::vector<int> records; // ascending
        bool unproven = false;
        ImportReadings::Problem problem;
        Readings readings;
        std::vector<QStringList> rowVals;
        std::vector<QStringList> recordVals;
        bool fixed = false;
        bool varies = false; // readings of the least cost give records to more rows or fewer
        int group = -1;      // of sets read together
    };

    bool settleSets()
    {
        const size_t open = m_open.size();
        // Rows of sets that compete, records shown alike that rows took whole unless
        // as many rows took them as they are, and what joins them.
        for (size_t i = 0; i < open; ++i) {
            if (m_trivial[i] || m_near.of(i).empty())
                continue;
            for (const auto &tight : tightOf(i))
                m_edges.emplace_back(item(i), slotItem(tight.first));
        }
        for (int c = 0; c < classCount(); ++c) {
            if (m_rowsOfClass[size_t(c)] == 0 || balanced(c))
                continue;
            m_touched[size_t(c)] = true;
            for (int k = 0; k < classSize(c); ++k) {
                const int r = classRecord(c, k);
                if (!m.m_claimed[size_t(r)])
                    m_edges.emplace_back(classItem(c), slotItem(r));
            }
        }
        for (size_t i = 0; i < open; ++i) {
            const int k = m_open[i];
            if (m.m_copy[size_t(k)])
                m_edges.emplace_back(item(i), classItem(m_classOf[size_t(m.m_rowRecord[size_t(k)])]));
            if (m_unproven[i])
                m_edges.emplace_back(item(i), item(i));
        }
        for (const int c : m_classUnproven)
            m_edges.emplace_back(classItem(c), classItem(c));
        if (m_edges.empty())
            return true;
        // A row of a set brings the records it may be.
        std::vector<quint32> items;
        for (const auto &e : m_edges) {
            items.push_back(e.first);
            items.push_back(e.second);
        }
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        for (const quint32 it : items) {
            if (it < open) {
                for (const auto &tight : tightOf(it))
                    m_edges.emplace_back(it, slotItem(tight.first));
            }
        }
        for (const auto &e : m_edges) {
            items.push_back(e.first);
            items.push_back(e.second);
        }
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        const auto place = [&items](quint32 it) {
            return quint32(std::lower_bound(items.cbegin(), items.cend(), it) - items.cbegin());
        };
        Links links(items.size());
        for (const auto &e : m_edges)
            links.join(place(e.first), place(e.second));
        std::map<quint32, size_t> setOf;
        std::vector<int> classes;
        for (const quint32 it : items) {
            const quint32 root = links.root(place(it));
            auto found = setOf.find(root);
            if (found == setOf.end()) {
                found = setOf.emplace(root, m_sets.size()).first;
                m_sets.emplace_back();
            }
            Set &set = m_sets[found->second];
            if (it < open) {
                set.rows.push_back(m_open[it]);
                set.unproven = set.unproven || m_unproven[it];
                m_trivial[it] = false;
                m_pos[size_t(m_open[it])] = -1;
            } else if (it < open + m_slots.size()) {
                set.records.push_back(m_slots[it - open]);
            } else {
                const int c = int(it - open - m_slots.size());
                m_classSet.emplace(c, found->second);
                set.unproven = set.unproven || m_classUnproven.count(c) > 0;
                classes.push_back(c);
                for (int k = 0; k < classSize(c); ++k)
                    set.records.push_back(classRecord(c, k));
            }
        }
        // The rows that took records of those sets whole.
        if (!classes.empty()) {
            for (int k = 0; k < rowCount; ++k) {
                const int r = m.m_rowRecord[size_t(k)];
                if (r < 0)
                    continue;
                const auto it = m_classSet.find(m_classOf[size_t(r)]);
                if (it == m_classSet.end())
                    continue;
                m_sets[it->second].rows.push_back(k);
                m_pos[size_t(k)] = -1;
            }
        }
        for (Set &set : m_sets) {
            std::sort(set.rows.begin(), set.rows.end());
            set.rows.erase(std::unique(set.rows.begin(), set.rows.end()), set.rows.end());
            std::sort(set.records.begin(), set.records.end());
            set.records.erase(std::unique(set.records.begin(), set.records.end()), set.records.end());
            if (int(set.rows.size() + set.records.size()) > R.mostInSet)
                set.unproven = true;
        }
        if (!rivalledByUnproven())
            return false;
        for (Set &set : m_sets) {
            if (stop())
                return false;
            if (!set.unproven && !readAlone(&set))
                return false;
        }
        return readTogether();
    }

    // A row past the bound: one whose nearest records the index gave up on, whose
    // ways to the records rows took whole were given up, or that such a row might
    // push off the record it was settled as.
    // Its values are held as hashes (two values of one hash compare equal: a
    // record is only given up more).
    struct Rival
    {
        std::vector<quint32> hashes; // per field
        int filled = 0;
        bool free = false; // it might be any free record, not only those of its set
    };

    std::vector<quint32> hashesOf(const QStringList &values) const
    {
        std::vector<quint32> hashes(static_cast<size_t>(F));
        for (int f = 0; f < F; ++f)
            hashes[size_t(f)] = fieldHash(values.at(f), f);
        return hashes;
    }

    // In how many values a rival differs from hashed values, counted up to past its
    // cost as a new row.
    static int distance(const Rival &rival, const std::vector<quint32> &hashes)
    {
        int differ = 0;
        for (size_t f = 0; f < hashes.size() && differ <= rival.filled; ++f)
            differ += rival.hashes[f] != hashes[f] ? 1 : 0;
        return differ;
    }

    // Records such rows might be, and what was settled around them, are given up
    // too, and the rows settled there become such rows in turn:
    // - a free record within a new row's cost of a rival that might be any: the row
    //   settled alone as it, or the set that holds it;
    // - records shown alike that rows took whole. Such a row keeps its record in
    //   some reading of the least cost whatever a rival is: were the rival the
    //   record and the row another or new, the two exchanged cost no more. They
    //   cost as much only where the record stands between the two, value by value:
    //   where it shows a value otherwise than the rival, another record shows it
    //   too, or it is empty. So a rival within a new row's cost of them, that
    //   shows every value of theirs no other record shows, gives them up, with
    //   their rows or their set;
    // - free records no row was settled as, which are then not deleted.
    // Where comparing would pass the bound, everything left is given up.
    bool rivalledByUnproven()
    {
        std::vector<Rival> rivals;
        const auto addRival = [&](int row, bool free) {
            const QStringList values = rowValues(row);
            Rival rival;
            rival.hashes = hashesOf(values);
            rival.filled = filledOf(values);
            rival.free = free;
            rivals.push_back(std::move(rival));
        };
        for (const Set &set : m_sets) {
            if (!set.unproven)
                continue;
            for (const int k : set.rows) {
                // A set past its size knows the records its rows might be.
                if (m_isOpen[size_t(k)] && m_unproven[openOf(k)])
                    addRival(k, m_unknown[openOf(k)]);
            }
        }
        if (rivals.empty())
            return true;
        // Rows settled alone as a free record.
        std::vector<std::pair<int, int>> alone; // (open row, record)
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_trivial[i] && m_pos[size_t(m_open[i])] >= 0)
                alone.emplace_back(int(i), m_pos[size_t(m_open[i])]);
        }
        // Records shown alike that rows took whole: settled in their order outside
        // any set (with their rows), and in sets.
        std::map<int, std::vector<int>> wholeOfClass;
        for (int k = 0; k < rowCount; ++k) {
            if (stop())
                return false;
            if (!m_isOpen[size_t(k)] && m_pos[size_t(k)] >= 0)
                wholeOfClass[m_classOf[size_t(m_pos[size_t(k)])]].push_back(k);
        }
        std::vector<int> classes;
        for (const auto &whole : wholeOfClass)
            classes.push_back(whole.first);
        std::vector<size_t> sets; // not given up
        for (size_t s = 0; s < m_sets.size(); ++s) {
            if (m_sets[s].unproven)
                continue;
            sets.push_back(s);
            for (const int r : m_sets[s].records) {
                if (m.m_claimed[size_t(r)])
                    classes.push_back(m_classOf[size_t(r)]);
            }
        }
        std::sort(classes.begin(), classes.end());
        classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
        WholeRivals whole(*this);
        if (!classes.empty() && !whole.count())
            return false;
        const quint64 budget = R.workPerRow * quint64(n + rowCount);
        quint64 work = 0;
        bool all = false;
        // Whether a rival of [from, to) might be the free record.
        const auto rivalledFree = [&](int record, size_t from, size_t to) {
            if (all)
                return true;
            const std::vector<quint32> hashes = hashesOf(recordValues(record));
            for (size_t u = from; u < to; ++u) {
                const Rival &rival = rivals[u];
                if (!rival.free)
                    continue;
                if (++work > budget) {
                    all = true;
                    return true;
                }
                if (distance(rival, hashes) <= rival.filled)
                    return true;
            }
            return false;
        };
        std::vector<bool> aloneGivenUp(alone.size(), false);
        std::set<int> classGivenUp;
        for (size_t from = 0; from < rivals.size();) {
            const size_t to = rivals.size();
            // Each round after the first looks at everything again: within the bound
            // too, however many rounds a long chain of rows pushed off takes.
            if (from > 0) {
                work += alone.size() + classes.size() + sets.size();
                all = all || work > budget;
            }
            for (size_t a = 0; a < alone.size(); ++a) {
                if (stop())
                    return false;
                if (aloneGivenUp[a] || !rivalledFree(alone[a].second, from, to))
                    continue;
                aloneGivenUp[a] = true;
                addRival(m_open[size_t(alone[a].first)], true);
            }
            if (!classes.empty()) {
                whole.index(rivals, from, to);
                for (const int c : classes) {
                    if (stop())
                        return false;
                    if (classGivenUp.count(c))
                        continue;
                    if (!all && !whole.rivalled(c, rivals, &work)) {
                        all = work > budget;
                        if (!all)
                            continue;
                    }
                    classGivenUp.insert(c);
                    // Its rows show its values.
                    const auto rows = wholeOfClass.find(c);
                    if (rows != wholeOfClass.end())
                        addRival(rows->second.front(), true);
                }
            }
            for (const size_t s : sets) {
                Set &set = m_sets[s];
                if (set.unproven)
                    continue;
                for (const int r : set.records) {
                    if (stop())
                        return false;
                    if (m.m_claimed[size_t(r)] ? classGivenUp.count(m_classOf[size_t(r)]) > 0
                                               : rivalledFree(r, from, to)) {
                        set.unproven = true;
                        break;
                    }
                }
                if (set.unproven) {
                    for (const int k : set.rows)
                        addRival(k, true);
                }
            }
            from = to;
        }
        for (size_t a = 0; a < alone.size(); ++a) {
            if (!aloneGivenUp[a])
                continue;
            Set set;
            set.rows = {m_open[size_t(alone[a].first)]};
            set.records = {alone[a].second};
            set.unproven = true;
            m_trivial[size_t(alone[a].first)] = false;
            m_pos[size_t(m_open[size_t(alone[a].first)])] = -1;
            m_sets.push_back(std::move(set));
        }
        for (const auto &rows : wholeOfClass) {
            if (!classGivenUp.count(rows.first))
                continue;
            Set set;
            set.rows = rows.second;
            for (int k = 0; k < classSize(rows.first); ++k)
                set.records.push_back(classRecord(rows.first, k));
            std::sort(set.records.begin(), set.records.end());
            set.unproven = true;
            for (const int k : set.rows)
                m_pos[size_t(k)] = -1;
            m_sets.push_back(std::move(set));
        }
        // Free records no row was settled as: a rival might be one, which is not
        // deleted then.
        std::vector<bool> inSet(size_t(n), false);
        for (const Set &set : m_sets) {
            for (const int r : set.records)
                inSet[size_t(r)] = true;
        }
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_trivial[i] && m_pos[size_t(m_open[i])] >= 0)
                inSet[size_t(m_pos[size_t(m_open[i])])] = true;
        }
        Set mightBe;
        mightBe.unproven = true;
        for (const int r : m_slots) {
            if (stop())
                return false;
            if (!inSet[size_t(r)] && rivalledFree(r, 0, rivals.size()))
                mightBe.records.push_back(r);
        }
        if (!mightBe.records.empty())
            m_sets.push_back(std::move(mightBe));
        return true;
    }

    // Rivals of records shown alike that rows took whole (see rivalledByUnproven):
    // how many records show each value of each field, and the rivals by each of
    // their values.
    class WholeRivals
    {
    public:
        explicit WholeRivals(Settle &settle)
            : s(settle)
        {
        }

        // The values of each field the records show, by hashes (two values of one
        // hash count as one value shown more: a class is only given up more).
        bool count()
        {
            m_shown.assign(size_t(s.F), {});
            for (std::vector<quint32> &field : m_shown)
                field.reserve(size_t(s.n));
            for (int r = 0; r < s.n; ++r) {
                if (s.stop())
                    return false;
                const std::vector<quint32> hashes = s.hashesOf(s.recordValues(r));
                for (int f = 0; f < s.F; ++f)
                    m_shown[size_t(f)].push_back(hashes[size_t(f)]);
            }
            for (std::vector<quint32> &field : m_shown)
                std::sort(field.begin(), field.end());
            return true;
        }

        // The rivals [from, to) are those looked up next.
        void index(const std::vector<Rival> &rivals, size_t from, size_t to)
        {
            m_from = from;
            m_to = to;
            m_byValue.clear();
            for (size_t u = from; u < to; ++u) {
                for (const quint32 hash : rivals[u].hashes)
                    m_byValue.emplace_back(hash, quint32(u));
            }
            std::sort(m_byValue.begin(), m_byValue.end());
        }

        // Whether a rival indexed might be one of the records shown alike `c` (each
        // rival compared adds to `work`).
        bool rivalled(int c, const std::vector<Rival> &rivals, quint64 *work)
        {
            const QStringList values = s.recordValues(s.classRecord(c, 0));
            const std::vector<quint32> hashes = s.hashesOf(values);
            // Their values no other record shows; the first of them looked up.
            std::vector<int> own;
            for (int f = 0; f < s.F; ++f) {
                if (values.at(f).isEmpty())
                    continue;
                const auto range = std::equal_range(m_shown[size_t(f)].cbegin(), m_shown[size_t(f)].cend(),
                                                    hashes[size_t(f)]);
                if (range.second - range.first <= s.classSize(c))
                    own.push_back(f);
            }
            const auto rivalledBy = [&](const Rival &rival) {
                ++*work;
                for (const int f : own) {
                    if (rival.hashes[size_t(f)] != hashes[size_t(f)])
                        return false;
                }
                return distance(rival, hashes) <= rival.filled;
            };
            ++*work;
            if (own.empty()) {
                for (size_t u = m_from; u < m_to; ++u) {
                    if (rivalledBy(rivals[u]))
                        return true;
                }
                return false;
            }
            const quint32 hash = hashes[size_t(own.front())];
            for (auto it = std::lower_bound(m_byValue.cbegin(), m_byValue.cend(), std::make_pair(hash, quint32(0)));
                 it != m_byValue.cend() && it->first == hash; ++it) {
                if (rivalledBy(rivals[it->second]))
                    return true;
            }
            return false;
        }

    private:
        Settle &s;
        std::vector<std::vector<quint32>> m_shown;
        std::vector<std::pair<quint32, quint32>> m_byValue; // (hash of a value, rival)
        size_t m_from = 0;
        size_t m_to = 0;
    };

    // A set's readings of the least cost alone (rows of equal options in order):
    // one reading, or the records in order of rows all readings give the same records
    // to, is settled whatever stands around it.
    bool readAlone(Set *set)
    {
        loadSet(set);
        const bool read = readAloneLoaded(set);
        unloadSet(set);
        return read;
    }

    // A set's values and what each row may be, while it is read or written (many
    // small sets are not held all at once).
    void loadSet(Set *set)
    {
        if (set->rowVals.size() == set->rows.size() && set->recordVals.size() == set->records.size()
            && set->problem.options.size() == set->rows.size())
            return;
        set->rowVals.clear();
        set->recordVals.clear();
        for (const int k : set->rows)
            set->rowVals.push_back(rowValues(k));
        for (const int r : set->records)
            set->recordVals.push_back(recordValues(r));
        ImportReadings::Problem &p = set->problem;
        p.rows = set->rows;
        p.records = set->records;
        p.options.clear();
        p.whole.clear();
        for (size_t a = 0; a < set->rows.size(); ++a) {
            const int filled = filledOf(set->rowVals[a]);
            std::vector<ImportReadings::Option> options;
            std::vector<int> whole;
            for (size_t b = 0; b < set->records.size(); ++b) {
                const int d = ImportSlots::distance(set->rowVals[a], set->recordVals[b], F, filled);
                if (d <= filled)
                    options.push_back({int(b), d});
                if (d == 0)
                    whole.push_back(int(b));
            }
            options.push_back({ImportReadings::kNew, filled});
            std::stable_sort(options.begin(), options.end(),
                             [](const ImportReadings::Option &x, const ImportReadings::Option &y) { return x.cost < y.cost; });
            p.options.push_back(options);
            p.whole.push_back(whole);
        }
    }

    static void unloadSet(Set *set)
    {
        set->rowVals = std::vector<QStringList>();
        set->recordVals = std::vector<QStringList>();
        set->problem.rows = std::vector<int>();
        set->problem.records = std::vector<int>();
        set->problem.options = decltype(set->problem.options)();
        set->problem.whole = decltype(set->problem.whole)();
    }

    bool readAloneLoaded(Set *set)
    {
        ImportReadings::Problem &p = set->problem;
        p.pairs = false;
        p.budget = R.workPerSet;
        p.stopped = R.stopped;
        Readings alone = ImportReadings::solve(p);
        if (alone.stopped)
            return false;
        if (!alone.done) {
            set->unproven = true;
            return true;
        }
        if (alone.readings.size() == 1) {
            set->fixed = true;
            set->readings = alone;
            return true;
        }
        for (size_t x = 0; x < alone.readings.size(); ++x) {
            const auto count = [&](size_t y) {
                int c = 0;
                for (size_t a = 0; a < set->rows.size(); ++a)
                    c += alone.readings[y][a] != ImportReadings::kNew || alone.stands[y][a] ? 1 : 0;
                return c;
            };
            set->varies = set->varies || count(x) != count(0);
        }
        // The same rows and records in every reading, and no copy standing for a
        // record: the one of rows and records in order has the fewest pairs out of
        // order, whatever the rest of the file.
        const auto placed = [&](size_t x, std::vector<int> *rowsTaken, std::vector<int> *recordsTaken) {
            rowsTaken->clear();
            recordsTaken->clear();
            for (size_t a = 0; a < set->rows.size(); ++a) {
                if (alone.readings[x][a] != ImportReadings::kNew) {
                    rowsTaken->push_back(int(a));
                    recordsTaken->push_back(alone.readings[x][a]);
                }
            }
            std::sort(recordsTaken->begin(), recordsTaken->end());
            return std::find(alone.stands[x].cbegin(), alone.stands[x].cend(), char(1)) == alone.stands[x].cend();
        };
        std::vector<int> rows0, records0, rowsX, recordsX;
        bool same = placed(0, &rows0, &records0);
        for (size_t x = 1; x < alone.readings.size() && same; ++x)
            same = placed(x, &rowsX, &recordsX) && rowsX == rows0 && recordsX == records0;
        if (same) {
            std::vector<int> inOrder(set->rows.size(), ImportReadings::kNew);
            for (size_t t = 0; t < rows0.size(); ++t)
                inOrder[size_t(rows0[t])] = records0[t];
            for (size_t x = 0; x < alone.readings.size(); ++x) {
                if (alone.readings[x] == inOrder) {
                    set->fixed = true;
                    set->readings.done = true;
                    set->readings.cost = alone.cost;
                    set->readings.readings = {inOrder};
                    set->readings.copies = {alone.copies[x]};
                    set->readings.stands = {alone.stands[x]};
                    return true;
                }
            }
        }
        return true;
    }

    // The place a reading gives each row of a set (its record, or that of a copy
    // standing for it), -1: none.
    static std::vector<int> placesOf(const Set &set, size_t x)
    {
        std::vector<int> places;
        for (size_t a = 0; a < set.rows.size(); ++a) {
            const int r = set.readings.readings[x][a];
            const int place = r != ImportReadings::kNew ? r : (set.readings.stands[x][a] ? set.readings.copies[x][a] : -1);
            places.push_back(place < 0 ? -1 : set.records[size_t(place)]);
        }
        return places;
    }

    // Sets not settled alone: read with the sets whose rows or records stand among
    // theirs, against everything settled.
    bool readTogether()
    {
        std::vector<size_t> open;
        for (size_t s = 0; s < m_sets.size(); ++s) {
            if (m_sets[s].fixed) {
                const std::vector<int> places = placesOf(m_sets[s], 0);
                for (size_t a = 0; a < m_sets[s].rows.size(); ++a)
                    m_pos[size_t(m_sets[s].rows[a])] = places[a];
            } else if (!m_sets[s].unproven) {
                open.push_back(s);
            }
        }
        if (open.empty())
            return true;
        // Their readings of the least cost differ in the records they give, and the
        // pairs out of order choose among them: where a row past the bound stands
        // anywhere, at a record nobody knows, they are given up too.
        const bool anyUnproven = std::any_of(m_sets.cbegin(), m_sets.cend(), [](const Set &set) {
            return set.unproven && !set.rows.empty();
        });
        if (anyUnproven) {
            for (const size_t s : open)
                m_sets[s].unproven = true;
            return true;
        }
        // Sets whose rows or records stand among another's are read together, and
        // so are sets that stand wholly across one another where either may give
        // records to more rows or fewer.
        Links links(open.size());
        struct Span
        {
            int rowLo, rowHi, recLo, recHi;
        };
        std::vector<Span> spans;
        for (const size_t s : open) {
            const Set &set = m_sets[s];
            spans.push_back({set.rows.front(), set.rows.back(), set.records.empty() ? n : set.records.front(),
                             set.records.empty() ? -1 : set.records.back()});
        }
        for (size_t a = 0; a < open.size(); ++a) {
            for (size_t b = a + 1; b < open.size(); ++b) {
                const Span &x = spans[a];
                const Span &y = spans[b];
                const bool rowsApart = x.rowHi < y.rowLo || y.rowHi < x.rowLo;
                const bool recordsApart = x.recHi < y.recLo || y.recHi < x.recLo;
                const bool across = (x.rowHi < y.rowLo) != (x.recHi < y.recLo);
                if (!rowsApart || !recordsApart
                    || (across && (m_sets[open[a]].varies || m_sets[open[b]].varies)))
                    links.join(quint32(a), quint32(b));
            }
        }
        std::map<quint32, std::vector<size_t>> together;
        for (size_t a = 0; a < open.size(); ++a)
            together[links.root(quint32(a))].push_back(open[a]);
        for (auto &entry : together) {
            if (stop())
                return false;
            if (!readGroup(entry.second))
                return false;
        }
        return true;
    }

    // The records of the rows settled, by their places, and how many there are.
    Tally settledTally(int *total) const
    {
        Tally all{size_t(n)};
        *total = 0;
        for (int k = 0; k < rowCount; ++k) {
            if (m_pos[size_t(k)] >= 0) {
                all.add(m_pos[size_t(k)], 1);
                ++*total;
            }
        }
        return all;
    }

    // Of each row of a set at each of its records, the pairs out of order it makes
    // with the rows settled.
    bool pairsWithSettled(const Set &set, std::vector<std::vector<int>> *outside)
    {
        outside->assign(set.rows.size(), std::vector<int>(set.records.size(), 0));
        int total = 0;
        const Tally all = settledTally(&total);
        if (total == 0)
            return true;
        Tally before{size_t(n)};
        int counted = 0;
        size_t a = 0;
        for (int k = 0; k < rowCount && a < set.rows.size(); ++k) {
            if (stop())
                return false;
            if (k == set.rows[a]) {
                for (size_t b = 0; b < set.records.size(); ++b) {
                    const int r = set.records[b];
                    // Settled above it and after its record, or below it and before.
                    const int above = counted - before.below(r + 1);
                    const int below = all.below(r) - before.below(r);
                    (*outside)[a][b] = above + below;
                }
                ++a;
            }
            if (m_pos[size_t(k)] >= 0) {
                before.add(m_pos[size_t(k)], 1);
                ++counted;
            }
        }
        return true;
    }

    // Sets read together as one.
    bool readGroup(const std::vector<size_t> &members)
    {
        Set merged;
        for (const size_t s : members) {
            merged.rows.insert(merged.rows.end(), m_sets[s].rows.cbegin(), m_sets[s].rows.cend());
            merged.records.insert(merged.records.end(), m_sets[s].records.cbegin(), m_sets[s].records.cend());
        }
        std::sort(merged.rows.begin(), merged.rows.end());
        std::sort(merged.records.begin(), merged.records.end());
        if (int(merged.rows.size() + merged.records.size()) > R.mostInSet) {
            for (const size_t s : members)
                m_sets[s].unproven = true;
            return true;
        }
        // Options of each row: those of its own set.
        ImportReadings::Problem &p = merged.problem;
        p.rows = merged.rows;
        p.records = merged.records;
        p.options.resize(merged.rows.size());
        p.whole.resize(merged.rows.size());
        merged.rowVals.resize(merged.rows.size());
        merged.recordVals.resize(merged.records.size());
        const auto recordAt = [&merged](int record) {
            return int(std::lower_bound(merged.records.cbegin(), merged.records.cend(), record) - merged.records.cbegin());
        };
        for (const size_t s : members) {
            Set &set = m_sets[s];
            loadSet(&set);
            for (size_t a = 0; a < set.rows.size(); ++a) {
                const size_t at = size_t(std::lower_bound(merged.rows.cbegin(), merged.rows.cend(), set.rows[a])
                                         - merged.rows.cbegin());
                merged.rowVals[at] = set.rowVals[a];
                for (ImportReadings::Option o : set.problem.options[a]) {
                    if (o.record != ImportReadings::kNew)
                        o.record = recordAt(set.records[size_t(o.record)]);
                    p.options[at].push_back(o);
                }
                for (const int w : set.problem.whole[a])
                    p.whole[at].push_back(recordAt(set.records[size_t(w)]));
            }
            for (size_t b = 0; b < set.records.size(); ++b)
                merged.recordVals[size_t(recordAt(set.records[b]))] = set.recordVals[b];
            unloadSet(&set);
        }
        std::vector<std::vector<int>> outside;
        if (!pairsWithSettled(merged, &outside))
            return false;
        p.outside = [&outside](int row, int record) { return outside[size_t(row)][size_t(record)]; };
        p.pairs = true;
        p.budget = R.workPerSet;
        p.stopped = R.stopped;
        merged.readings = ImportReadings::solve(p);
        p.outside = nullptr;
        if (merged.readings.stopped)
            return false;
        if (!merged.readings.done) {
            for (const size_t s : members)
                m_sets[s].unproven = true;
            return true;
        }
        for (const size_t s : members)
            m_sets[s].group = int(m_groups.size());
        m_groups.push_back(std::move(merged));
        return true;
    }

    // --- What is written -------------------------------------------------------------

    int shapeHolding(int fields) const { return XlsxImport::shapeHolding(R.fieldCounts, F, fields); }

    // The fields of the record built from values: the shortest shape that holds its
    // last value that is not empty (null where a value cannot be encoded).
    QList<QByteArray> built(const QStringList &values) const
    {
        int last = F;
        while (last > 1 && values.value(last - 1).isEmpty())
            --last;
        const int count = shapeHolding(last);
        QList<QByteArray> fields;
        if (R.builtFields) {
            fields = R.builtFields(values);
            while (fields.size() > count)
                fields.removeLast();
            return fields;
        }
        for (int c = 0; c < count; ++c)
            fields << R.encoded(c, values.value(c));
        return fields;
    }

    // Bytes kept in field c of a record written, lengthening it to the shortest
    // shape that holds them with empty values.
    void put(QList<QByteArray> *record, int c, const QByteArray &bytes) const
    {
        if (record->size() <= c) {
            const int shape = shapeHolding(c + 1);
            while (record->size() < shape)
                *record << R.encoded(record->size(), QString());
        }
        (*record)[c] = bytes;
    }

    // What a reading writes for each row of a set, and from which record each field
    // comes (-1: the value as shown).
    struct Written
    {
        QList<QByteArray> fields;
        std::vector<int> from;
    };

    Written writtenOf(const Set &set, size_t x, size_t a, const QList<QByteArray> &plain,
                      std::map<int, QList<QByteArray>> *bytesOf) const
    {
        const auto bytes = [&](int r) -> const QList<QByteArray> & {
            auto it = bytesOf->find(r);
            if (it == bytesOf->end())
                it = bytesOf->emplace(r, R.fieldBytes(r)).first;
            return it->second;
        };
        Written w;
        const int place = set.readings.readings[x][a];
        const int copy = set.readings.copies[x][a];
        if (place == ImportReadings::kNew && copy >= 0) {
            const int r = set.records[size_t(copy)];
            w.fields = bytes(r);
            w.from.assign(size_t(w.fields.size()), r);
            return w;
        }
        w.fields = plain;
        w.from.assign(size_t(w.fields.size()), -1);
        if (place == ImportReadings::kNew)
            return w;
        const int r = set.records[size_t(place)];
        const QList<QByteArray> &held = bytes(r);
        for (int c = 0; c < held.size(); ++c) {
            if (held.at(c).isNull() || set.rowVals[a].at(c) != set.recordVals[size_t(place)].at(c))
                continue;
            put(&w.fields, c, held.at(c));
            w.from.resize(size_t(w.fields.size()), -1);
            w.from[size_t(c)] = r;
        }
        w.from.resize(size_t(w.fields.size()), -1);
        return w;
    }

    // The row takes the bytes `out`, built from its values where it kept none of a
    // record whole.
    void writeRow(int row, int shown, const QList<QByteArray> &plain, const Written &out)
    {
        Q_UNUSED(shown);
        for (int c = 0; c < out.fields.size(); ++c) {
            const int r = out.from[size_t(c)];
            if (r < 0)
                continue;
            if (c >= plain.size() || plain.at(c) != out.fields.at(c))
                m.m_kept.push_back({row, r, c});
        }
    }

    // A row encoded as shown (each row is written once, after every set is read:
    // until then it holds what addRow() gave it).
    void rebuild(int row)
    {
        const int given = m.m_rowRecord[size_t(row)];
        m.m_rowRecord[size_t(row)] = -1;
        if (given < 0)
            return;
        m.m_rebuilt.push_back(row);
        m.m_rebuiltShown.push_back(given);
    }

    // A whole record for a row.
    void giveWhole(int row, int record)
    {
        const int given = m.m_rowRecord[size_t(row)];
        m.m_rowRecord[size_t(row)] = record;
        if (given != record && given >= 0) {
            m.m_rebuilt.push_back(row);
            m.m_rebuiltShown.push_back(given);
        }
    }

    // The outcome of a set read (alone or with others).
    void writeSet(Set *loaded)
    {
        loadSet(loaded);
        writeLoaded(*loaded);
        unloadSet(loaded);
    }

    void writeLoaded(const Set &set)
    {
        const size_t readings = set.readings.readings.size();
        std::map<int, QList<QByteArray>> bytesOf;
        const auto bytes = [&](int r) -> const QList<QByteArray> & {
            auto it = bytesOf.find(r);
            if (it == bytesOf.end())
                it = bytesOf.emplace(r, R.fieldBytes(r)).first;
            return it->second;
        };
        std::vector<std::vector<Written>> written(readings);
        std::vector<QList<QByteArray>> plains;
        for (size_t a = 0; a < set.rows.size(); ++a)
            plains.push_back(built(set.rowVals[a]));
        for (size_t x = 0; x < readings; ++x) {
            for (size_t a = 0; a < set.rows.size(); ++a)
                written[x].push_back(writtenOf(set, x, a, plains[a], &bytesOf));
        }
        // Per row: the bytes every reading writes, else the value as shown.
        std::vector<QList<QByteArray>> out(set.rows.size());
        for (size_t a = 0; a < set.rows.size(); ++a) {
            const int row = set.rows[a];
            const Written &first = written[0][a];
            bool whole = true;
            for (size_t x = 1; x < readings && whole; ++x)
                whole = written[x][a].fields == first.fields;
            // A reading's whole record, where the row keeps one whole.
            int wholeRecord = -1;
            if (whole) {
                const int place = set.readings.readings[0][a];
                const int copy = set.readings.copies[0][a];
                const int r = place != ImportReadings::kNew ? set.records[size_t(place)]
                                                            : (copy >= 0 ? set.records[size_t(copy)] : -1);
                if (r >= 0 && bytes(r) == first.fields)
                    wholeRecord = r;
            }
            const int given = m.m_rowRecord[size_t(row)];
            if (wholeRecord >= 0 && given >= 0) {
                giveWhole(row, wholeRecord);
                out[a] = first.fields;
                continue;
            }
            rebuild(row);
            Written agreed;
            int length = plains[a].size();
            std::vector<bool> same(size_t(F), true);
            for (int c = 0; c < F; ++c) {
                bool present = c < first.fields.size();
                bool kept = present && first.from[size_t(c)] >= 0;
                for (size_t x = 1; x < readings && same[size_t(c)]; ++x) {
                    const Written &w = written[x][a];
                    const bool here = c < w.fields.size();
                    same[size_t(c)] = here == present && (!here || w.fields.at(c) == first.fields.at(c));
                    kept = kept && here && w.from[size_t(c)] >= 0;
                }
                // Lengthened only to hold bytes of a record every reading keeps.
                if (same[size_t(c)] && kept)
                    length = std::max(length, c + 1);
            }
            length = shapeHolding(length);
            for (int c = 0; c < length; ++c) {
                if (same[size_t(c)] && c < first.fields.size()) {
                    agreed.fields << first.fields.at(c);
                    int from = first.from[size_t(c)];
                    for (size_t x = 1; x < readings && from < 0; ++x)
                        from = written[x][a].from[size_t(c)];
                    agreed.from.push_back(from);
                } else {
                    const QString value = set.rowVals[a].at(c);
                    if (!same[size_t(c)] && FieldValidation::unstorableCharacterAt(value) >= 0)
                        m.m_blanked.emplace_back(row, c);
                    agreed.fields << R.encoded(c, withBlanks(value));
                    agreed.from.push_back(-1);
                }
            }
            writeRow(row, given, plains[a], agreed);
            out[a] = agreed.fields;
        }
        // Keepers of each record, by reading: the row that is it, else its first
        // copy.
        const size_t recordCount = set.records.size();
        std::vector<std::vector<int>> keeper(readings, std::vector<int>(recordCount, -1));
        for (size_t x = 0; x < readings; ++x) {
            for (size_t a = 0; a < set.rows.size(); ++a) {
                const int place = set.readings.readings[x][a];
                if (place != ImportReadings::kNew)
                    keeper[x][size_t(place)] = int(a);
            }
            for (size_t a = 0; a < set.rows.size(); ++a) {
                const int copy = set.readings.copies[x][a];
                if (set.readings.readings[x][a] == ImportReadings::kNew && copy >= 0 && keeper[x][size_t(copy)] < 0)
                    keeper[x][size_t(copy)] = int(a);
            }
        }
        for (size_t b = 0; b < recordCount; ++b) {
            bool always = true;
            for (size_t x = 0; x < readings && always; ++x)
                always = keeper[x][b] < 0;
            if (always)
                m.m_deleted.push_back(set.records[b]);
        }
        if (readings == 1)
            return;
        // Bytes that some reading keeps and that no row a reading keeps them in writes.
        std::vector<std::pair<int, int>> named;
        for (size_t b = 0; b < recordCount; ++b) {
            const int r = set.records[b];
            const QList<QByteArray> &held = bytes(r);
            for (int c = 0; c < held.size(); ++c) {
                if (held.at(c).isNull())
                    continue;
                bool kept = false;
                bool written = false;
                for (size_t x = 0; x < readings; ++x) {
                    for (size_t a = 0; a < set.rows.size(); ++a) {
                        const int place = set.readings.readings[x][a];
                        const bool isIt = place == int(b) && set.rowVals[a].at(c) == set.recordVals[b].at(c);
                        const bool copiesIt = place == ImportReadings::kNew && set.readings.copies[x][a] == int(b);
                        if (!isIt && !copiesIt)
                            continue;
                        kept = true;
                        written = written || (c < out[a].size() && out[a].at(c) == held.at(c));
                    }
                }
                if (kept && !written)
                    named.emplace_back(r, c);
            }
        }
        // Records whose keeper differs between readings, and the rows that keep them.
        Links links(set.rows.size() + recordCount);
        std::vector<bool> unsure(recordCount, false);
        std::vector<bool> inSet(set.rows.size() + recordCount, false);
        for (size_t b = 0; b < recordCount; ++b) {
            for (size_t x = 1; x < readings; ++x)
                unsure[b] = unsure[b] || keeper[x][b] != keeper[0][b];
            if (!unsure[b])
                continue;
            inSet[set.rows.size() + b] = true;
            for (size_t x = 0; x < readings; ++x) {
                if (keeper[x][b] < 0)
                    continue;
                inSet[size_t(keeper[x][b])] = true;
                links.join(quint32(keeper[x][b]), quint32(set.rows.size() + b));
            }
        }
        std::map<quint32, std::pair<std::vector<int>, int>> sets;
        for (size_t node = 0; node < inSet.size(); ++node) {
            if (!inSet[node])
                continue;
            auto &entry = sets[links.root(quint32(node))];
            if (node < set.rows.size())
                ++entry.second;
            else
                entry.first.push_back(set.records[node - set.rows.size()]);
        }
        std::set<int> inDoubt;
        for (const auto &entry : sets) {
            const auto &s = entry.second;
            if (s.second >= int(s.first.size()))
                continue;
            Unsure u;
            u.records = s.first;
            u.rows = s.second;
            for (const auto &p : named) {
                if (std::binary_search(u.records.cbegin(), u.records.cend(), p.first))
                    u.lost.push_back(p);
            }
            inDoubt.insert(u.records.cbegin(), u.records.cend());
            m.m_unsure.push_back(std::move(u));
        }
        for (const auto &p : named) {
            if (!inDoubt.count(p.first))
                m.m_lost.push_back(p);
        }
    }

    // Sets past the bound: their rows are written as shown (a character that is no
    // text as a blank), and named where they show a value that a record they might
    // be (of their set, or free) holds in other bytes, which are named too.
    void writeUnproven()
    {
        std::vector<std::pair<int, QStringList>> rows; // (row, values)
        std::set<int> records;
        for (const Set &set : m_sets) {
            if (!set.unproven)
                continue;
            for (const int k : set.rows)
                rows.emplace_back(k, rowValues(k));
            records.insert(set.records.cbegin(), set.records.cend());
        }
        if (rows.empty())
            return;
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &row : rows) {
            const int k = row.first;
            rebuild(k);
            for (int c = 0; c < F; ++c) {
                if (FieldValidation::unstorableCharacterAt(row.second.at(c)) >= 0)
                    m.m_blanked.emplace_back(k, c);
            }
        }
        // Per field, the values those rows show, and whether a row shows one past the
        // end of the record built from its values.
        std::vector<std::map<QString, bool>> shownValues(static_cast<size_t>(F));
        for (const auto &row : rows) {
            const int length = built(row.second).size();
            for (int c = 0; c < F; ++c) {
                bool &past = shownValues[size_t(c)][row.second.at(c)];
                past = past || c >= length;
            }
        }
        // The records of their sets (those their records were found among, and those
        // that rows they might have been were settled as): their bytes the table does
        // not show, in values those rows show, are named.
        for (const int r : records) {
            const QStringList values = recordValues(r);
            const QList<QByteArray> bytes = R.fieldBytes(r);
            for (int c = 0; c < bytes.size() && c < F; ++c) {
                if (bytes.at(c).isNull())
                    continue;
                const auto it = shownValues[size_t(c)].find(values.at(c));
                if (it == shownValues[size_t(c)].end())
                    continue;
                if (it->second || bytes.at(c) != R.encoded(c, values.at(c)))
                    m.m_lost.emplace_back(r, c);
            }
        }
        for (size_t a = 0; a < rows.size(); ++a)
            m.m_unproven.push_back(rows[a].first);
    }

    // The bytes a row that is a free record, alone, keeps of it: every value it shows
    // unchanged. Fields of equal bytes are not decoded.
    void keepFromRecord(int row, int record)
    {
        const QByteArray built = R.rowRecordBytes ? R.rowRecordBytes(row) : QByteArray();
        if (!built.isNull() && int(R.fieldSpans.size()) >= F && R.recordBytes) {
            const QByteArray bytes = R.recordBytes(record);
            for (int c = 0; c < F; ++c) {
                const auto span = R.fieldSpans[size_t(c)];
                if (span.first + span.second > bytes.size())
                    continue;
                const bool inBuilt = span.first + span.second <= built.size();
                if (inBuilt
                    && std::memcmp(built.constData() + span.first, bytes.constData() + span.first, size_t(span.second))
                           == 0)
                    continue;
                if (R.rowValue(row, c) == R.value(record, c))
                    m.m_kept.push_back({row, record, c});
            }
            return;
        }
        const QStringList values = rowValues(row);
        const QStringList recordVals = recordValues(record);
        const QList<QByteArray> held = R.fieldBytes(record);
        const QList<QByteArray> own = R.rowBytes(row);
        for (int c = 0; c < held.size(); ++c) {
            if (!held.at(c).isNull() && values.at(c) == recordVals.at(c) && own.value(c) != held.at(c))
                m.m_kept.push_back({row, record, c});
        }
    }

    void writeTheRest()
    {
        std::vector<bool> inSet(size_t(rowCount), false);
        std::vector<bool> recordInSet(size_t(n), false);
        for (Set &set : m_sets) {
            for (const int k : set.rows)
                inSet[size_t(k)] = true;
            for (const int r : set.records)
                recordInSet[size_t(r)] = true;
            if (set.fixed && !set.unproven)
                writeSet(&set);
        }
        writeUnproven();
        for (Set &group : m_groups)
            writeSet(&group);
        // Rows settled alone: rows that took records whole, in their order, and rows
        // that are the one free record near them.
        std::vector<bool> kept(size_t(n), false);
        for (int k = 0; k < rowCount; ++k) {
            if (inSet[size_t(k)])
                continue;
            const int r = m_pos[size_t(k)];
            if (r < 0)
                continue;
            kept[size_t(r)] = true;
            if (m_isOpen[size_t(k)]) {
                keepFromRecord(k, r);
                continue;
            }
            giveWhole(k, r);
        }
        for (const int r : m_slots) {
            if (!kept[size_t(r)] && !recordInSet[size_t(r)])
                m.m_deleted.push_back(r);
        }
    }

    ImportMatch &m;
    const Records &R;
    const int n;
    const int rowCount;
    const int F;
    quint64 m_work = 0;

    // Held between calls, so that growing or searching a set asks for no memory a
    // step: old slot places in the new order, and shortestWays' distances (all far,
    // between searches) with what a search touched.
    std::vector<int> m_placeOf;
    std::vector<int> m_slotDist;
    std::vector<int> m_slotFrom;
    std::vector<char> m_slotDone;
    std::vector<int> m_rowDist;
    std::vector<char> m_rowDone;
    std::vector<int> m_slotsTouched;
    std::vector<size_t> m_rowsTouched;
    std::vector<size_t> m_reached;
    std::vector<std::pair<int, int>> m_wayQueue;

    std::vector<int> m_classOf;
    std::vector<quint32> m_classStart;
    std::vector<int> m_rowsOfClass;
    std::unordered_map<int, int> m_copiesOfClass; // records shown alike that copies show: how many
    std::vector<int> m_freeOfClass;
    bool m_anyWhole = false;
    std::vector<bool> m_touched;
    std::vector<int> m_untouch;
    size_t m_touchCount = 0;
    std::vector<std::pair<size_t, int>> m_toNew; // (new row, records shown alike)
    std::vector<Newable> m_newable;
    std::vector<std::pair<quint32, int>> m_wholeSets; // (hash of values, set shown alike) rows took whole
    std::vector<quint64> m_wholeBits;                 // per hash's first bits: a set may have it
    int m_wholeBitsShift = 32;
    int m_keyField = -1;                               // the field m_wholeByKey holds the sets by
    std::vector<std::pair<quint32, int>> m_wholeByKey; // (hash of that field's value, set) rows took whole
    std::set<int> m_classUnproven;
    std::set<int> m_newRowsOf; // records shown alike whose rows were made new rows

    ImportNumbers m_open;       // rows that took no record whole, and copies, ascending
    std::vector<bool> m_isOpen; // per row: in m_open
    ImportNumbers m_slots;      // free records, ascending
    std::vector<int> m_pos;     // per row: the record it is whatever happens around it, -1

    ImportSlots::Source m_source;
    std::unique_ptr<ImportSlots> m_finder;
    Near m_near;
    std::vector<bool> m_newTight;
    std::vector<bool> m_unproven;
    std::vector<bool> m_unknown; // the index gave up on the records near the row
    std::vector<bool> m_trivial;
    std::unordered_map<int, std::vector<std::pair<int, int>>> m_tightOf;
    std::unordered_map<int, int> m_setOfRecord;       // of records settled with rows: the set
    std::vector<std::vector<size_t>> m_rowsOfSet;     // per set settled: its rows (none once another took it)
    std::vector<std::vector<int>> m_recordsOfSet;     // per set settled: its records
    std::unordered_map<size_t, int> m_settledIn;      // of open rows settled with others: the set
    std::vector<std::pair<int, size_t>> m_nearRows;   // (record, open row) of the nearest records

    std::vector<std::pair<quint32, quint32>> m_edges;
    std::map<int, size_t> m_classSet;
    std::vector<Set> m_sets;
    std::vector<Set> m_groups;
};

int ImportMatch::shownRecordOfRow(int row) const
{
    const auto it = std::lower_bound(m_rebuilt.cbegin(), m_rebuilt.cend(), row);
    return it != m_rebuilt.cend() && *it == row ? m_rebuiltShown[size_t(it - m_rebuilt.cbegin())] : -1;
}

bool ImportMatch::finish()
{
    // Only rows being added pass over records taken already.
    for (std::vector<quint64> &level : m_free)
        level = std::vector<quint64>();
    {
        Settle settle(*this);
        if (!settle.run())
            return false;
    }
    dropIndex();
    {
        std::vector<size_t> order(m_rebuilt.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_rebuilt[a] < m_rebuilt[b]; });
        std::vector<int> rebuilt;
        std::vector<int> shown;
        for (const size_t o : order) {
            rebuilt.push_back(m_rebuilt[o]);
            shown.push_back(m_rebuiltShown[o]);
        }
        m_rebuilt.swap(rebuilt);
        m_rebuiltShown.swap(shown);
    }
    std::sort(m_kept.begin(), m_kept.end(), [](const KeptField &a, const KeptField &b) {
        return a.row != b.row ? a.row < b.row : a.field < b.field;
    });
    std::sort(m_blanked.begin(), m_blanked.end());
    m_blanked.erase(std::unique(m_blanked.begin(), m_blanked.end()), m_blanked.end());
    std::sort(m_lost.begin(), m_lost.end());
    m_lost.erase(std::unique(m_lost.begin(), m_lost.end()), m_lost.end());
    std::sort(m_unsure.begin(), m_unsure.end(),
              [](const Unsure &a, const Unsure &b) { return a.records.front() < b.records.front(); });
    std::sort(m_unproven.begin(), m_unproven.end());
    m_unproven.erase(std::unique(m_unproven.begin(), m_unproven.end()), m_unproven.end());
    std::sort(m_deleted.begin(), m_deleted.end());
    m_deleted.erase(std::unique(m_deleted.begin(), m_deleted.end()), m_deleted.end());
    return true;
}
