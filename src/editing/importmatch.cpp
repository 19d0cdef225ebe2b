#include "editing/importmatch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <tuple>
#include <utility>

#include <QStringView>

#include "model/systemmemory.h"

namespace
{
// A row might be a record of which it shows more values (not empty) unchanged than
// changed.
bool showsMostOf(const QStringList &row, const QStringList &record, int fields)
{
    int unchanged = 0;
    int changed = 0;
    for (int c = 0; c < fields; ++c) {
        const QString value = record.value(c);
        if (row.value(c) != value)
            ++changed;
        else if (!value.isEmpty())
            ++unchanged;
    }
    return unchanged > changed;
}

quint32 valueHash(const QString &value)
{
    return quint32(qHash(value, 0x9747b28cu));
}

// Records by the hash of their value in one field: (hash << 32 | record), sorted.
using FieldIndex = std::vector<quint64>;

std::pair<FieldIndex::const_iterator, FieldIndex::const_iterator> recordsOfHash(const FieldIndex &index, quint32 hash)
{
    const quint64 low = quint64(hash) << 32;
    const quint64 high = low | 0xffffffffULL;
    return {std::lower_bound(index.cbegin(), index.cend(), low), std::upper_bound(index.cbegin(), index.cend(), high)};
}

// Before the records found for the rows grow past `count`: rows that share most of
// their values with very many records might each be very many of them, and the
// lists (found, then the candidates copied from them) would take more memory than
// the machine has; the import then ends as out of memory rather than the program
// being killed for it.
void makeRoomFor(size_t count)
{
    if (count < (size_t(1) << 22))
        return;
    const qint64 wanted = qint64(count) * 2 * qint64(sizeof(int)) * 2;
    const qint64 available = SystemMemory::available();
    if (available >= 0 && wanted > available)
        throw std::bad_alloc();
}

// The values and bytes of many records or rows, each field of each kept packed
// one after another (a few bytes of offsets a field beside the characters), in
// place of a list of strings each.
class PackedFields
{
public:
    // A field's bytes; null where the record has no such field or the value cannot
    // be encoded. Null and empty bytes are equal, as QByteArray has them.
    struct Bytes
    {
        const char *data = nullptr;
        int size = 0;
        bool null = true;
        bool isNull() const { return null; }
        bool operator==(const Bytes &other) const
        {
            return size == other.size && (size == 0 || std::memcmp(data, other.data, size_t(size)) == 0);
        }
        bool operator!=(const Bytes &other) const { return !(*this == other); }
    };

    explicit PackedFields(int fields)
        : m_fields(size_t(fields))
    {
    }
    size_t nodes() const { return m_textStart.size(); }
    void add(const QStringList &values, const QList<QByteArray> &bytes)
    {
        m_textStart.push_back(m_text.size());
        m_bytesStart.push_back(m_bytes.size());
        for (size_t c = 0; c < m_fields; ++c) {
            const QString value = values.value(int(c));
            m_text.insert(m_text.end(), value.constData(), value.constData() + value.size());
            m_textEnd.push_back(ending(m_text.size() - m_textStart.back()));
            const bool null = int(c) >= bytes.size() || bytes.at(int(c)).isNull();
            if (!null)
                m_bytes.insert(m_bytes.end(), bytes.at(int(c)).cbegin(), bytes.at(int(c)).cend());
            m_bytesEnd.push_back(ending(m_bytes.size() - m_bytesStart.back()) | (null ? kNull : 0));
        }
    }
    QStringView value(int node, int field) const
    {
        const size_t at = size_t(node) * m_fields + size_t(field);
        const size_t begin = field > 0 ? m_textEnd[at - 1] : 0;
        return QStringView(m_text.data() + m_textStart[size_t(node)] + begin, qsizetype(m_textEnd[at] - begin));
    }
    Bytes bytes(int node, int field) const
    {
        const size_t at = size_t(node) * m_fields + size_t(field);
        const size_t begin = field > 0 ? (m_bytesEnd[at - 1] & ~kNull) : 0;
        Bytes b;
        b.data = m_bytes.data() + m_bytesStart[size_t(node)] + begin;
        b.size = int((m_bytesEnd[at] & ~kNull) - begin);
        b.null = (m_bytesEnd[at] & kNull) != 0;
        return b;
    }

private:
    static constexpr quint32 kNull = 0x80000000u;
    // A node's characters or bytes past 2^31 cannot be told.
    static quint32 ending(size_t n)
    {
        if (n >= kNull)
            throw std::bad_alloc();
        return quint32(n);
    }
    size_t m_fields;
    std::vector<QChar> m_text;
    std::vector<char> m_bytes;
    std::vector<size_t> m_textStart;
    std::vector<size_t> m_bytesStart;
    std::vector<quint32> m_textEnd;  // by node and field, from the node's start
    std::vector<quint32> m_bytesEnd; // the same, kNull set where null
};

// Union-find over rows and records.
class Links
{
public:
    explicit Links(size_t n)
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
} // namespace

ImportMatch::ImportMatch(Records records)
    : m_records(std::move(records))
    , m_claimed(size_t(qMax(0, m_records.count)), false)
{
    m_records.count = qMax(0, m_records.count);
}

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

void ImportMatch::take(int record, int row, bool copy)
{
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
    // Rows come at the pace of the records: the record after the last one given back.
    // Once the index is made, a key tells most records apart without their values.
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
            take(expected, k, false);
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
            take(record, k, false);
            return record;
        }
    }
    for (size_t p = first; p < n && m_keyOf[m_order[p]] == key; ++p) {
        const int record = int(m_order[p]);
        if (rowShows(row, record)) {
            take(record, k, true);
            return record;
        }
    }
    return -1;
}

bool ImportMatch::finish()
{
    // Only rows being added pass over records taken already.
    for (std::vector<quint64> &level : m_free)
        level = std::vector<quint64>();
    std::vector<std::vector<int>> classes;
    if (!settleAlike(&classes))
        return false;
    // The class of each record; made only once there is one.
    std::vector<int> classOf;
    const auto classOfRecord = [&classOf](int r) { return classOf.empty() ? -1 : classOf[size_t(r)]; };
    const auto addClass = [&](std::vector<int> records) {
        if (classOf.empty())
            classOf.assign(size_t(m_records.count), -1);
        for (const int r : records)
            classOf[size_t(r)] = int(classes.size());
        classes.push_back(std::move(records));
    };
    {
        std::vector<std::vector<int>> alike;
        alike.swap(classes);
        for (std::vector<int> &records : alike)
            addClass(std::move(records));
    }
    std::vector<int> edited;
    for (int k = 0; k < m_rows; ++k) {
        if (m_rowRecord[size_t(k)] < 0)
            edited.push_back(k);
    }
    const auto openNow = [&]() {
        std::vector<int> records;
        for (int r = 0; r < m_records.count; ++r) {
            if (!m_claimed[size_t(r)] || classOfRecord(r) >= 0)
                records.push_back(r);
        }
        return records;
    };
    std::vector<int> open = openNow();
    if (open.empty())
        return true;
    if (!findCandidates(edited, open))
        return false;
    // A row that shows a record exactly may be another record edited to look like
    // it, where an edited row might be that other record: the two may have been
    // swapped. So it might be each record an edited row might be of which it shows
    // more unchanged than changed, unless it shows a value no other record shows.
    std::vector<std::pair<int, int>> lookAlikes; // (record given back, record it might be)
    if (open.size() < size_t(m_records.count) && !m_candidates.empty()) {
        if (!m_indexBuilt && !buildIndex())
            return false;
        std::vector<int> wanted(m_candidates.cbegin(), m_candidates.cend());
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (!findLookAlikes(wanted, classOf, &lookAlikes))
            return false;
    }
    if (!lookAlikes.empty()) {
        // The records shown alike with one given back, and every row that gives
        // one of them back, are in doubt with it.
        for (const auto &pair : lookAlikes) {
            if (classOfRecord(pair.first) < 0)
                addClass(alikeOf(pair.first));
        }
        open = openNow();
        if (!findCandidates(edited, open))
            return false;
    }
    // Rows that give back a record in doubt might be any record shown alike with
    // it, and the records it looks like.
    std::vector<std::pair<int, std::vector<int>>> doubtful;
    if (!classes.empty()) {
        std::sort(lookAlikes.begin(), lookAlikes.end());
        for (int k = 0; k < m_rows; ++k) {
            const int record = m_rowRecord[size_t(k)];
            if (record < 0 || classOfRecord(record) < 0)
                continue;
            std::vector<int> records = classes[size_t(classOfRecord(record))];
            for (auto it = std::lower_bound(lookAlikes.cbegin(), lookAlikes.cend(), std::make_pair(record, -1));
                 it != lookAlikes.cend() && it->first == record; ++it)
                records.push_back(it->second);
            std::sort(records.begin(), records.end());
            records.erase(std::unique(records.begin(), records.end()), records.end());
            doubtful.emplace_back(k, std::move(records));
        }
    }
    return settleComponents(edited, doubtful, open);
}

// The records shown as the record is, itself among them, ascending.
std::vector<int> ImportMatch::alikeOf(int record)
{
    std::vector<int> alike;
    const QStringList values = m_records.comparedValues(record);
    const quint64 key = m_keyOf[size_t(record)];
    for (size_t p = firstOfKey(key); p < m_order.size() && m_keyOf[m_order[p]] == key; ++p) {
        const int r = int(m_order[p]);
        if (r == record || m_records.comparedValues(r) == values)
            alike.push_back(r);
    }
    std::sort(alike.begin(), alike.end());
    return alike;
}

// Records shown alike whose bytes differ, where rows showing them are fewer than
// they (and at least one) or copy one of them: nothing tells which row is which.
bool ImportMatch::settleAlike(std::vector<std::vector<int>> *groups)
{
    bool copies = false;
    for (int k = 0; k < m_rows && !copies; ++k)
        copies = m_copy[size_t(k)];
    const bool unclaimed = std::find(m_claimed.cbegin(), m_claimed.cend(), false) != m_claimed.cend();
    if (!unclaimed && !copies)
        return true;
    if (!m_indexBuilt && !buildIndex())
        return false;
    std::vector<quint64> keys;
    for (int r = 0; r < m_records.count; ++r) {
        if (!m_claimed[size_t(r)])
            keys.push_back(m_keyOf[size_t(r)]);
    }
    std::vector<quint64> copied;
    for (int k = 0; k < m_rows; ++k) {
        if (m_copy[size_t(k)])
            copied.push_back(m_keyOf[size_t(m_rowRecord[size_t(k)])]);
    }
    std::sort(copied.begin(), copied.end());
    keys.insert(keys.end(), copied.cbegin(), copied.cend());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const size_t n = m_order.size();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (stopped(i))
            return false;
        const size_t first = firstOfKey(keys[i]);
        size_t end = first;
        bool anyClaimed = false;
        bool anyFree = false;
        while (end < n && m_keyOf[m_order[end]] == keys[i]) {
            (m_claimed[m_order[end]] ? anyClaimed : anyFree) = true;
            ++end;
        }
        if (end - first < 2 || !anyClaimed)
            continue;
        if (!anyFree && !std::binary_search(copied.cbegin(), copied.cend(), keys[i]))
            continue;
        const QList<QByteArray> bytes = m_records.fieldBytes(int(m_order[first]));
        bool differ = false;
        for (size_t p = first + 1; p < end && !differ; ++p)
            differ = m_records.fieldBytes(int(m_order[p])) != bytes;
        if (!differ)
            continue;
        std::vector<int> group;
        for (size_t p = first; p < end; ++p)
            group.push_back(int(m_order[p]));
        std::sort(group.begin(), group.end());
        groups->push_back(std::move(group));
    }
    return true;
}

// Records by their value in the field, of `records` (null: all of them).
bool ImportMatch::indexField(int field, const std::vector<int> *records, std::vector<quint64> *index) const
{
    return indexGroup(field, -1, records, index);
}

namespace
{
// The hash of the values of two fields together.
quint32 pairHash(const QString &first, const QString &second)
{
    return valueHash(first) * 0x9e3779b1u + (valueHash(second) ^ 0x85ebca6bu);
}

// A count as its bit length plus one (0 stays 1), and the most it can be again.
quint8 bitsOf(quint64 n)
{
    quint8 bits = 1;
    while (n > 0 && bits < 255) {
        n >>= 1;
        ++bits;
    }
    return bits;
}
quint64 mostOf(quint8 bits)
{
    return bits > 0 ? (quint64(1) << qMin<int>(bits - 1, 40)) - 1 : 0;
}
} // namespace

// Records by the hash of their value in a field, or (`second` >= 0) of their values
// in two fields where neither is empty, of `records` (null: all of them).
bool ImportMatch::indexGroup(int first, int second, const std::vector<int> *records, std::vector<quint64> *index) const
{
    const size_t n = records ? records->size() : size_t(m_records.count);
    index->clear();
    index->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (stopped(i))
            return false;
        const int record = records ? (*records)[i] : int(i);
        const QString value = m_records.value(record, first);
        if (value.isEmpty())
            continue;
        if (second < 0) {
            index->push_back(quint64(valueHash(value)) << 32 | quint32(record));
        } else {
            const QString other = m_records.value(record, second);
            if (!other.isEmpty())
                index->push_back(quint64(pairHash(value, other)) << 32 | quint32(record));
        }
    }
    std::sort(index->begin(), index->end());
    return true;
}

// For each query (values of a row, or of a record), the records of `universe` of
// which the query shows more values unchanged than changed (`queriesAreRecords`:
// that show more of the query's values unchanged than changed). Such a record
// changes fewer than half, rounded up, of the query's values that are not empty:
// of any that many groups of them (a value, or two values together) it shows one
// whole, so only the records showing the rarest groups are compared. Groups of two
// are looked at where the rarest single values would still pass very many
// records. Found into `start` and `found` as query q's records
// found[start[q] .. start[q + 1]), ascending.
bool ImportMatch::shownMost(size_t queries, const std::function<QString(size_t, int)> &valueOf,
                            const std::function<QStringList(size_t)> &valuesOf, bool queriesAreRecords,
                            const std::vector<int> &universe, std::vector<quint32> *start, std::vector<int> *found)
{
    const int fields = m_records.fields;
    start->assign(queries + 1, 0);
    found->clear();
    if (queries == 0 || universe.empty())
        return true;
    // The groups: each field, then pairs of fields (first, second).
    std::vector<std::pair<int, int>> groups;
    for (int c = 0; c < fields; ++c)
        groups.emplace_back(c, -1);
    const auto groupValue = [&valueOf](size_t q, const std::pair<int, int> &group, quint32 *hash) {
        const QString value = valueOf(q, group.first);
        if (value.isEmpty())
            return false;
        if (group.second < 0) {
            *hash = valueHash(value);
            return true;
        }
        const QString other = valueOf(q, group.second);
        *hash = pairHash(value, other);
        return !other.isEmpty();
    };
    // How many records show each group's values of each query, as bitsOf (0: a
    // value of the group is empty); and how alike each field's values are (the
    // records that show a record's value, summed over the records).
    std::vector<quint8> sizes;
    std::vector<quint64> alike(size_t(fields), 0);
    FieldIndex index;
    const auto measure = [&](size_t g) {
        if (!indexGroup(groups[g].first, groups[g].second, &universe, &index))
            return false;
        const size_t width = groups.size();
        for (size_t q = 0; q < queries; ++q) {
            if (stopped(q))
                return false;
            quint32 hash = 0;
            if (groupValue(q, groups[g], &hash)) {
                const auto range = recordsOfHash(index, hash);
                sizes[q * width + g] = bitsOf(quint64(range.second - range.first));
            }
        }
        if (groups[g].second < 0) {
            for (size_t i = 0, j = 0; i < index.size(); i = j) {
                while (j < index.size() && index[j] >> 32 == index[i] >> 32)
                    ++j;
                alike[g] += quint64(j - i) * quint64(j - i);
            }
        }
        return true;
    };
    sizes.assign(queries * groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!measure(g))
            return false;
    }
    // Of a query, the groups to look up, marked in `chosen` by their sizes: as many
    // as half its values that are not empty, rounded up, the fewest records passed.
    // A pair costs its records, or split, its two values' (never less); a field
    // whose pair is not whole, its own. Returns the records they pass at most.
    std::vector<std::tuple<quint64, int, int>> steps; // (records passed, step, group)
    std::vector<bool> inPair(size_t(fields), false);
    std::vector<quint8> chosen;
    const auto choose = [&](const quint8 *own) {
        const size_t width = groups.size();
        int shown = 0;
        steps.clear();
        for (int c = 0; c < fields; ++c) {
            if (own[c] > 0) {
                ++shown;
                if (!inPair[size_t(c)])
                    steps.emplace_back(mostOf(own[c]), 1, c);
            }
        }
        for (size_t g = size_t(fields); g < width; ++g) {
            const int a = groups[g].first;
            const int b = groups[g].second;
            if (own[g] > 0) {
                const quint64 pair = mostOf(own[g]);
                steps.emplace_back(pair, 1, int(g));
                steps.emplace_back(mostOf(own[a]) + mostOf(own[b]) - pair, 2, int(g));
            } else if (own[a] > 0 || own[b] > 0) {
                const int c = own[a] > 0 ? a : b;
                steps.emplace_back(mostOf(own[c]), 1, c);
            }
        }
        std::sort(steps.begin(), steps.end());
        chosen.assign(width, 0);
        quint64 passed = 0;
        const size_t wanted = size_t(shown + 1) / 2;
        for (size_t i = 0; i < wanted && i < steps.size(); ++i) {
            const int g = std::get<2>(steps[i]);
            passed += std::get<0>(steps[i]);
            if (std::get<1>(steps[i]) == 1) {
                chosen[size_t(g)] = own[g];
            } else {
                chosen[size_t(g)] = 0;
                chosen[size_t(groups[size_t(g)].first)] = own[groups[size_t(g)].first];
                chosen[size_t(groups[size_t(g)].second)] = own[groups[size_t(g)].second];
            }
        }
        return passed;
    };
    // The records the rarest half of each query's values alone would pass.
    quint64 passed = 0;
    for (size_t q = 0; q < queries; ++q) {
        if (stopped(q))
            return false;
        passed += choose(sizes.data() + q * groups.size());
    }
    // Pairs of fields, where they would spare more records passed than an index of
    // each pair costs: the most alike field with the least, and so on inwards.
    const bool withPairs = fields >= 2
                           && (m_records.pairsOfFields > 0
                               || (m_records.pairsOfFields < 0
                                   && passed > 4 * quint64(universe.size()) * quint64(fields)));
    if (withPairs) {
        std::vector<int> byAlike(static_cast<size_t>(fields));
        std::iota(byAlike.begin(), byAlike.end(), 0);
        std::stable_sort(byAlike.begin(), byAlike.end(), [&alike](int a, int b) { return alike[a] < alike[b]; });
        for (int i = 0; i < fields / 2; ++i) {
            groups.emplace_back(byAlike[size_t(i)], byAlike[size_t(fields - 1 - i)]);
            inPair[size_t(groups.back().first)] = inPair[size_t(groups.back().second)] = true;
        }
        std::vector<quint8> single;
        single.swap(sizes);
        sizes.assign(queries * groups.size(), 0);
        for (size_t q = 0; q < queries; ++q)
            std::copy_n(single.cbegin() + q * size_t(fields), fields, sizes.begin() + q * groups.size());
        single = std::vector<quint8>();
        for (size_t g = size_t(fields); g < groups.size(); ++g) {
            if (!measure(g))
                return false;
        }
    }
    index = FieldIndex();
    // Each query's groups, marked by a size of 0 for the others.
    for (size_t q = 0; q < queries; ++q) {
        if (stopped(q))
            return false;
        quint8 *own = sizes.data() + q * groups.size();
        choose(own);
        std::copy(chosen.cbegin(), chosen.cend(), own);
    }
    const quint64 pairsPerRun = m_records.pairsPerRun;
    std::vector<size_t> runEnds;
    const size_t width = groups.size();
    {
        quint64 run = 0;
        for (size_t q = 0; q < queries; ++q) {
            quint64 bound = 0;
            for (size_t g = 0; g < width; ++g)
                bound += mostOf(sizes[q * width + g]);
            if (run > 0 && run + bound > pairsPerRun) {
                runEnds.push_back(q);
                run = 0;
            }
            run += bound;
        }
        runEnds.push_back(queries);
    }
    std::vector<FieldIndex> indexes;
    if (runEnds.size() > 1) {
        indexes.resize(width);
        for (size_t g = 0; g < width; ++g) {
            if (!indexGroup(groups[g].first, groups[g].second, &universe, &indexes[g]))
                return false;
        }
    }
    // A pair is compared whole only where the digests of its values (16 bits each,
    // 0 for an empty value) say the record may show most of the query: digests that
    // differ are values that differ, equal ones may still differ, so no pair that
    // shows most is passed over. The records' digests are taken at their first pair,
    // in memory asked of the system as zeroes, of which only the pages of records
    // met are ever touched.
    const auto digest = [](const QString &value) -> quint16 {
        if (value.isEmpty())
            return 0;
        const quint16 d = quint16(valueHash(value) >> 16);
        return d != 0 ? d : 1;
    };
    const size_t recordCount = size_t(m_records.count);
    std::unique_ptr<quint16, void (*)(void *)> recordDigests(
        static_cast<quint16 *>(std::calloc(recordCount * size_t(fields), sizeof(quint16))), std::free);
    if (!recordDigests && recordCount > 0 && fields > 0)
        throw std::bad_alloc();
    std::vector<bool> digested(recordCount, false);
    std::vector<quint16> queryDigests; // of the queries of a run, each at its first pair
    std::vector<bool> queryDigested;
    const auto mayShowMost = [&](size_t q, size_t slot, int record) {
        quint16 *query = queryDigests.data() + slot * size_t(fields);
        if (!queryDigested[slot]) {
            const QStringList values = valuesOf(q);
            for (int c = 0; c < fields; ++c)
                query[c] = digest(values.value(c));
            queryDigested[slot] = true;
        }
        quint16 *own = recordDigests.get() + size_t(record) * size_t(fields);
        if (!digested[size_t(record)]) {
            const QStringList values = m_records.comparedValues(record);
            for (int c = 0; c < fields; ++c)
                own[c] = digest(values.value(c));
            digested[size_t(record)] = true;
        }
        int unchanged = 0;
        int changed = 0;
        for (int c = 0; c < fields; ++c) {
            if (query[c] != own[c])
                ++changed;
            else if (own[c] != 0)
                ++unchanged;
        }
        return unchanged > changed;
    };
    std::vector<quint64> pairs;
    std::vector<quint64> byValue; // (hash << 32 | query)
    size_t work = 0;
    size_t runBegin = 0;
    for (const size_t runEnd : runEnds) {
        pairs.clear();
        queryDigests.assign((runEnd - runBegin) * size_t(fields), 0);
        queryDigested.assign(runEnd - runBegin, false);
        for (size_t g = 0; g < width; ++g) {
            if (indexes.empty() && !indexGroup(groups[g].first, groups[g].second, &universe, &index))
                return false;
            const FieldIndex &groupIndex = indexes.empty() ? index : indexes[g];
            // The queries by the values they look up, so that the records of a value
            // many queries share are met one after another, their digests at hand.
            byValue.clear();
            for (size_t q = runBegin; q < runEnd; ++q) {
                if (stopped(++work))
                    return false;
                quint32 hash = 0;
                if (sizes[q * width + g] != 0 && groupValue(q, groups[g], &hash))
                    byValue.push_back(quint64(hash) << 32 | quint32(q));
            }
            std::sort(byValue.begin(), byValue.end());
            auto range = std::make_pair(groupIndex.cend(), groupIndex.cend());
            for (size_t i = 0; i < byValue.size(); ++i) {
                const quint32 hash = quint32(byValue[i] >> 32);
                if (i == 0 || quint32(byValue[i - 1] >> 32) != hash)
                    range = recordsOfHash(groupIndex, hash);
                const size_t q = size_t(quint32(byValue[i]));
                for (auto it = range.first; it != range.second; ++it) {
                    if (stopped(++work))
                        return false;
                    if (mayShowMost(q, q - runBegin, int(quint32(*it))))
                        pairs.push_back(quint64(q) << 32 | quint32(*it));
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        size_t p = 0;
        for (size_t q = runBegin; q < runEnd; ++q) {
            if (stopped(++work))
                return false;
            if (p < pairs.size() && pairs[p] >> 32 == q) {
                const QStringList values = valuesOf(q);
                for (; p < pairs.size() && pairs[p] >> 32 == q; ++p) {
                    if (stopped(++work))
                        return false;
                    const int record = int(quint32(pairs[p]));
                    const bool most = queriesAreRecords
                                          ? showsMostOf(m_records.comparedValues(record), values, fields)
                                          : showsMostOf(values, m_records.comparedValues(record), fields);
                    if (most) {
                        if (found->size() == found->capacity())
                            makeRoomFor(found->size());
                        found->push_back(record);
                    }
                }
            }
            (*start)[q + 1] = quint32(found->size());
        }
        runBegin = runEnd;
    }
    return true;
}

// shownMost of the edited rows at `places` (places in `edited`).
bool ImportMatch::rowsShowMost(const std::vector<int> &edited, const std::vector<int> &places,
                               const std::vector<int> &universe, std::vector<quint32> *start, std::vector<int> *found)
{
    return shownMost(
        places.size(), [&](size_t q, int c) { return m_records.rowValue(edited[size_t(places[q])], c); },
        [&](size_t q) { return m_records.rowValues(edited[size_t(places[q])]); }, false, universe, start, found);
}

// The records each edited row might be. A row that shows a value no other record
// shows, of a record not given back of which it shows more unchanged than changed,
// might be only that record (unless another row points at it so too); any other
// row might be each record not given back of which it shows more unchanged than
// changed.
bool ImportMatch::findCandidates(const std::vector<int> &edited, const std::vector<int> &open)
{
    const int fields = m_records.fields;
    m_candidateStart.assign(edited.size() + 1, 0);
    m_pinned.assign(edited.size(), false);
    m_pinnedKept.clear();
    m_candidates.clear();
    if (edited.empty())
        return true;
    std::vector<bool> isOpen(size_t(m_records.count), false);
    for (const int r : open)
        isOpen[size_t(r)] = true;
    std::vector<int> pinned(edited.size(), -1);
    // Of a pinned row: the field of the value (<< 8) and how many values it changed.
    std::vector<quint32> pinnedBy(edited.size(), 0);
    size_t unpinned = edited.size();
    std::vector<int> kept;
    int changed = 0;
    FieldIndex index;
    for (int c = 0; c < fields && unpinned > 0; ++c) {
        if (!indexField(c, nullptr, &index))
            return false;
        for (size_t e = 0; e < edited.size(); ++e) {
            if (stopped(e))
                return false;
            if (pinned[e] >= 0)
                continue;
            const int row = edited[e];
            const QString value = m_records.rowValue(row, c);
            if (value.isEmpty())
                continue;
            const auto range = recordsOfHash(index, valueHash(value));
            if (range.second - range.first != 1)
                continue;
            const int record = int(quint32(*range.first));
            if (isOpen[size_t(record)] && m_records.value(record, c) == value
                && rowShowsMostOf(row, record, &kept, &changed)) {
                pinned[e] = record;
                pinnedBy[e] = quint32(c) << 8 | quint32(qMin(changed, 255));
                --unpinned;
                for (const int field : kept)
                    m_pinnedKept.emplace_back(int(e), field);
            }
        }
    }
    index = FieldIndex();
    // Rows pointing at one record: one of them may be another record, its value
    // edited to that one. They are looked for as rows that point at none.
    {
        std::vector<quint8> pointedAt(size_t(m_records.count), 0); // none, one, more (2)
        for (size_t e = 0; e < edited.size(); ++e) {
            if (pinned[e] >= 0 && pointedAt[size_t(pinned[e])] < 2)
                ++pointedAt[size_t(pinned[e])];
        }
        for (size_t e = 0; e < edited.size(); ++e) {
            if (pinned[e] >= 0 && pointedAt[size_t(pinned[e])] > 1)
                pinned[e] = -1;
        }
    }
    std::vector<int> residual;
    for (size_t e = 0; e < edited.size(); ++e) {
        if (pinned[e] < 0)
            residual.push_back(int(e));
    }
    std::sort(m_pinnedKept.begin(), m_pinnedKept.end());
    std::vector<quint32> start;
    std::vector<int> found;
    if (!rowsShowMost(edited, residual, open, &start, &found))
        return false;
    // The value may have been typed: a row showing a record no row points at with
    // no more values changed may be that one.
    std::vector<int> freed; // rows pointed at a record no longer
    std::vector<quint32> unpinnedStart;
    std::vector<int> unpinnedFound;
    {
        std::vector<bool> wanted(size_t(m_records.count), false);
        for (const int r : found)
            wanted[size_t(r)] = true;
        if (!unpinRivalled(edited, isOpen, wanted, pinnedBy, &pinned, &freed))
            return false;
        if (!freed.empty() && !rowsShowMost(edited, freed, open, &unpinnedStart, &unpinnedFound))
            return false;
    }
    size_t q = 0;
    size_t u = 0;
    for (size_t e = 0; e < edited.size(); ++e) {
        m_pinned[e] = pinned[e] >= 0;
        if (pinned[e] >= 0) {
            m_candidates.push_back(pinned[e]);
        } else if (q < residual.size() && size_t(residual[q]) == e) {
            m_candidates.insert(m_candidates.end(), found.cbegin() + start[q], found.cbegin() + start[q + 1]);
            ++q;
        } else if (u < freed.size() && size_t(freed[u]) == e) {
            m_candidates.insert(m_candidates.end(), unpinnedFound.cbegin() + unpinnedStart[u],
                                unpinnedFound.cbegin() + unpinnedStart[u + 1]);
            ++u;
        }
        m_candidateStart[e + 1] = quint32(m_candidates.size());
    }
    return true;
}

// Rows pointed at a record by a value only it shows that are no longer pointed
// there, `unpinned` (ascending): where the row shows another record not given
// back, which no row points at, with no more values changed, and another row might
// be the record or that other one shows no value of its own in the field (else the
// field tells records apart, as a code does, and the row is the record).
bool ImportMatch::unpinRivalled(const std::vector<int> &edited, const std::vector<bool> &isOpen,
                                const std::vector<bool> &wanted, const std::vector<quint32> &pinnedBy,
                                std::vector<int> *pinned, std::vector<int> *unpinned)
{
    std::vector<bool> pointed(size_t(m_records.count), false);
    for (const int record : *pinned) {
        if (record >= 0)
            pointed[size_t(record)] = true;
    }
    std::vector<int> rivals;
    for (int r = 0; r < m_records.count; ++r) {
        if (isOpen[size_t(r)] && !pointed[size_t(r)])
            rivals.push_back(r);
    }
    pointed = std::vector<bool>();
    // A rival differs from the row in the field of the row's own value at least.
    // Rows that changed one value: a rival shows every other value of the row, and
    // is looked up by a hash of the row's values but that field. Rows that changed
    // more: through the records of which they show most.
    std::vector<int> rows;   // places among the edited rows
    std::vector<int> single; // rows that changed one value
    for (size_t e = 0; e < edited.size() && !rivals.empty(); ++e) {
        if ((*pinned)[e] >= 0)
            ((pinnedBy[e] & 0xff) == 1 ? single : rows).push_back(int(e));
    }
    if (rows.empty() && single.empty())
        return true;
    std::vector<quint32> start;
    std::vector<int> found;
    if (!rowsShowMost(edited, rows, rivals, &start, &found))
        return false;
    std::vector<std::pair<int, int>> compared; // (place, rival)
    for (size_t q = 0; q < rows.size(); ++q) {
        for (quint32 i = start[q]; i < start[q + 1]; ++i)
            compared.emplace_back(rows[q], found[i]);
    }
    start = std::vector<quint32>();
    found = std::vector<int>();
    if (!single.empty()) {
        const int fields = m_records.fields;
        // The sum of a hash of each value with its field: without one field, the
        // sum less that field's term.
        const auto term = [](int field, const QString &value) {
            quint64 h = (quint64(valueHash(value)) << 16 | quint64(field)) * 0x9e3779b97f4a7c15ULL;
            return h ^ (h >> 29);
        };
        std::vector<bool> byField(size_t(fields), false);
        for (const int e : single)
            byField[pinnedBy[size_t(e)] >> 8] = true;
        std::vector<std::tuple<int, quint64, int>> keys; // (field, sum without it, rival)
        // Of each field, the rivals' values in another field (the first), so that
        // most rows are passed over by one value.
        const auto otherField = [](int field) { return field == 0 ? 1 : 0; };
        std::vector<std::pair<int, quint32>> other; // (field, hash of the other value)
        for (size_t i = 0; i < rivals.size(); ++i) {
            if (stopped(i))
                return false;
            const QStringList values = m_records.comparedValues(rivals[i]);
            quint64 sum = 0;
            for (int c = 0; c < fields; ++c)
                sum += term(c, values.value(c));
            for (int c = 0; c < fields; ++c) {
                if (byField[size_t(c)]) {
                    keys.emplace_back(c, sum - term(c, values.value(c)), rivals[i]);
                    other.emplace_back(c, valueHash(values.value(otherField(c))));
                }
            }
        }
        std::sort(keys.begin(), keys.end());
        std::sort(other.begin(), other.end());
        for (size_t i = 0; i < single.size(); ++i) {
            if (stopped(i))
                return false;
            const int e = single[i];
            const int field = int(pinnedBy[size_t(e)] >> 8);
            if (fields > 1
                && !std::binary_search(
                    other.cbegin(), other.cend(),
                    std::make_pair(field, valueHash(m_records.rowValue(edited[size_t(e)], otherField(field))))))
                continue;
            const QStringList values = m_records.rowValues(edited[size_t(e)]);
            quint64 sum = 0;
            for (int c = 0; c < fields; ++c)
                sum += term(c, values.value(c));
            const quint64 key = sum - term(field, values.value(field));
            auto it = std::lower_bound(keys.cbegin(), keys.cend(), std::make_tuple(field, key, INT_MIN));
            for (; it != keys.cend() && std::get<0>(*it) == field && std::get<1>(*it) == key; ++it)
                compared.emplace_back(e, std::get<2>(*it));
        }
        std::sort(compared.begin(), compared.end());
    }
    // (field, rival, place) of rivals that count unless they show a value of their
    // own in the field.
    std::vector<std::tuple<int, int, int>> pending;
    std::vector<bool> freed(edited.size(), false);
    QStringList values;
    for (size_t i = 0; i < compared.size(); ++i) {
        if (stopped(i))
            return false;
        const size_t e = size_t(compared[i].first);
        if (freed[e])
            continue;
        if (i == 0 || compared[i - 1].first != compared[i].first)
            values = m_records.rowValues(edited[e]);
        const int own = int(pinnedBy[e] & 0xff);
        {
            const QStringList rival = m_records.comparedValues(compared[i].second);
            int changed = 0;
            int unchanged = 0;
            for (int c = 0; c < m_records.fields; ++c) {
                if (values.value(c) != rival.value(c))
                    ++changed;
                else if (!rival.value(c).isEmpty())
                    ++unchanged;
            }
            if (changed > own || unchanged <= changed)
                continue;
            if (wanted[size_t((*pinned)[e])])
                freed[e] = true;
            else
                pending.emplace_back(int(pinnedBy[e] >> 8), compared[i].second, int(e));
        }
    }
    std::sort(pending.begin(), pending.end());
    FieldIndex index;
    for (size_t i = 0; i < pending.size(); ++i) {
        const int field = std::get<0>(pending[i]);
        if (i == 0 || std::get<0>(pending[i - 1]) != field) {
            if (!indexField(field, nullptr, &index))
                return false;
        }
        const size_t e = size_t(std::get<2>(pending[i]));
        const QString value = m_records.value(std::get<1>(pending[i]), field);
        const auto range = recordsOfHash(index, valueHash(value));
        if (value.isEmpty() || range.second - range.first != 1)
            freed[e] = true;
    }
    for (size_t e = 0; e < edited.size(); ++e) {
        if (freed[e]) {
            (*pinned)[e] = -1;
            unpinned->push_back(int(e));
        }
    }
    return true;
}

// Records given back by a row that shows them exactly, each with a record of
// `wanted` of which it shows more values unchanged than changed, where it shows no
// value that no other record shows: (record given back, record of `wanted`).
bool ImportMatch::findLookAlikes(const std::vector<int> &wanted, const std::vector<int> &classOf,
                                 std::vector<std::pair<int, int>> *pairs)
{
    pairs->clear();
    if (wanted.empty())
        return true;
    // Records with a value of their own.
    std::vector<bool> singular(size_t(m_records.count), false);
    FieldIndex index;
    for (int c = 0; c < m_records.fields; ++c) {
        if (!indexField(c, nullptr, &index))
            return false;
        for (size_t i = 0; i < index.size(); ++i) {
            if (stopped(i))
                return false;
            const quint64 hash = index[i] >> 32;
            if ((i == 0 || index[i - 1] >> 32 != hash) && (i + 1 == index.size() || index[i + 1] >> 32 != hash))
                singular[size_t(quint32(index[i]))] = true;
        }
    }
    index = FieldIndex();
    std::vector<int> given;
    for (int r = 0; r < m_records.count; ++r) {
        if (m_claimed[size_t(r)] && (classOf.empty() || classOf[size_t(r)] < 0) && !singular[size_t(r)])
            given.push_back(r);
    }
    std::vector<quint32> start;
    std::vector<int> found;
    if (!shownMost(
            wanted.size(), [&](size_t q, int c) { return m_records.value(wanted[q], c); },
            [&](size_t q) { return m_records.comparedValues(wanted[q]); }, true, given, &start, &found))
        return false;
    for (size_t q = 0; q < wanted.size(); ++q) {
        for (quint32 i = start[q]; i < start[q + 1]; ++i)
            pairs->emplace_back(found[i], wanted[q]);
    }
    return true;
}

// Whether an edited row shows more of the record's values (not empty) unchanged
// than changed. Values of the same bytes are the same; only the others are
// compared as shown. `kept` gets the fields of other bytes it shows unchanged.
bool ImportMatch::rowShowsMostOf(int row, int record, std::vector<int> *kept, int *changedCount)
{
    const QList<QByteArray> rowBytes = m_records.rowBytes(row);
    const QList<QByteArray> ownBytes = m_records.fieldBytes(record);
    std::vector<int> same;
    int changed = 0;
    kept->clear();
    for (int c = 0; c < m_records.fields; ++c) {
        const QByteArray a = rowBytes.value(c);
        const QByteArray b = ownBytes.value(c);
        if (!a.isNull() && a == b) {
            same.push_back(c);
        } else if (m_records.rowValue(row, c) != m_records.value(record, c)) {
            ++changed;
        } else {
            if (!b.isNull())
                kept->push_back(c);
            if (!m_records.value(record, c).isEmpty())
                same.insert(same.begin(), -1 - c); // unchanged, and known not to be empty
        }
    }
    if (changedCount)
        *changedCount = changed;
    int unchanged = 0;
    for (const int c : same) {
        if (unchanged > changed)
            break;
        if (c < 0 || !m_records.value(record, c).isEmpty())
            ++unchanged;
    }
    return unchanged > changed;
}

// An edited row (the e-th) that is the record: it keeps the record's bytes in
// every value it shows unchanged.
void ImportMatch::settlePair(int e, int row, int record)
{
    if (m_pinned[size_t(e)]) {
        // Found when the row was pointed at the record.
        for (auto it = std::lower_bound(m_pinnedKept.cbegin(), m_pinnedKept.cend(), std::make_pair(e, -1));
             it != m_pinnedKept.cend() && it->first == e; ++it)
            m_kept.push_back({row, record, it->second});
        return;
    }
    std::vector<int> kept;
    rowShowsMostOf(row, record, &kept);
    for (const int c : kept)
        m_kept.push_back({row, record, c});
}

// Rows and the records they might be, linked: one row and one record are each
// other's; any other set cannot be told apart.
bool ImportMatch::settleComponents(const std::vector<int> &edited,
                                   const std::vector<std::pair<int, std::vector<int>>> &doubtful,
                                   const std::vector<int> &freeRecords)
{
    const int fields = m_records.fields;
    // Rows: the edited ones, then the rows that give back a record in doubt.
    const size_t editedRows = edited.size();
    const size_t rowCount = editedRows + doubtful.size();
    const auto rowOf = [&](size_t i) { return i < editedRows ? edited[i] : doubtful[i - editedRows].first; };
    const auto candidatesOf = [&](size_t i) {
        if (i >= editedRows) {
            const std::vector<int> &records = doubtful[i - editedRows].second;
            return std::make_pair(records.data(), records.data() + records.size());
        }
        const int *all = m_candidates.data();
        return std::make_pair(all + m_candidateStart[i], all + m_candidateStart[i + 1]);
    };
    for (const auto &d : doubtful)
        m_rowsAsShown.push_back(d.first);
    // How many rows might be each record: none, one or more (2).
    std::vector<quint8> mightBe(size_t(m_records.count), 0);
    for (size_t i = 0; i < rowCount; ++i) {
        const auto range = candidatesOf(i);
        for (const int *r = range.first; r != range.second; ++r) {
            if (mightBe[size_t(*r)] < 2)
                ++mightBe[size_t(*r)];
        }
    }
    // An edited row that might be one record only, which no other row might be, is
    // that record: most rows are, and need no set. Records no row might be are
    // deleted.
    std::vector<quint32> linkedRows;
    for (size_t i = 0; i < rowCount; ++i) {
        if (stopped(i))
            return false;
        const auto range = candidatesOf(i);
        if (range.first == range.second)
            continue; // a new row
        if (i < editedRows && range.second - range.first == 1 && mightBe[size_t(*range.first)] == 1)
            settlePair(int(i), edited[i], *range.first);
        else
            linkedRows.push_back(quint32(i));
    }
    std::vector<int> linkedRecords;
    for (const int r : freeRecords) {
        if (mightBe[size_t(r)] == 0)
            m_deleted.push_back(r);
    }
    std::vector<quint32> nodeOfRecord;
    if (!linkedRows.empty()) {
        nodeOfRecord.assign(size_t(m_records.count), 0);
        for (const quint32 i : linkedRows) {
            const auto range = candidatesOf(i);
            for (const int *r = range.first; r != range.second; ++r) {
                if (nodeOfRecord[size_t(*r)] == 0) {
                    linkedRecords.push_back(*r);
                    nodeOfRecord[size_t(*r)] = quint32(linkedRecords.size());
                }
            }
        }
    }
    mightBe = std::vector<quint8>();
    // The others, linked: (record nodes, then row nodes).
    const size_t recordNodes = linkedRecords.size();
    Links links(recordNodes + linkedRows.size());
    for (size_t i = 0; i < linkedRows.size(); ++i) {
        if (stopped(i))
            return false;
        const auto range = candidatesOf(linkedRows[i]);
        for (const int *r = range.first; r != range.second; ++r)
            links.join(quint32(recordNodes + i), nodeOfRecord[size_t(*r)] - 1);
    }
    nodeOfRecord = std::vector<quint32>();
    // The members of each set, by its root: (root << 32 | node), rows' nodes after
    // the records'.
    std::vector<quint64> members(recordNodes + linkedRows.size());
    for (size_t i = 0; i < members.size(); ++i)
        members[i] = quint64(links.root(quint32(i))) << 32 | quint32(i);
    std::sort(members.begin(), members.end());
    std::vector<size_t> setRows;
    std::vector<int> setRecords;
    for (size_t begin = 0; begin < members.size();) {
        if (stopped(begin))
            return false;
        size_t end = begin;
        setRows.clear();
        setRecords.clear();
        for (; end < members.size() && members[end] >> 32 == members[begin] >> 32; ++end) {
            const size_t node = size_t(quint32(members[end]));
            if (node < recordNodes)
                setRecords.push_back(linkedRecords[node]);
            else
                setRows.push_back(linkedRows[node - recordNodes]);
        }
        begin = end;
        // The set's records, then its rows, as nodes of packed values and bytes: a
        // set may hold most of the file's records, and a list of strings each would
        // take many times the memory of their characters.
        std::sort(setRecords.begin(), setRecords.end());
        const auto nodeOf = [&setRecords](int record) {
            return int(std::lower_bound(setRecords.cbegin(), setRecords.cend(), record) - setRecords.cbegin());
        };
        const int recordNodes = int(setRecords.size());
        PackedFields packed(fields);
        for (const int r : setRecords) {
            if (stopped(packed.nodes()))
                return false;
            packed.add(m_records.comparedValues(r), m_records.fieldBytes(r));
        }
        std::vector<int> rowOfNode;          // by row node less recordNodes
        std::vector<quint32> candidateStart; // a row node's candidates (record nodes)
        std::vector<int> candidates;
        candidateStart.push_back(0);
        for (const size_t i : setRows) {
            if (stopped(packed.nodes()))
                return false;
            const int row = rowOf(i);
            rowOfNode.push_back(row);
            const auto range = candidatesOf(i);
            for (const int *r = range.first; r != range.second; ++r)
                candidates.push_back(nodeOf(*r));
            candidateStart.push_back(quint32(candidates.size()));
            if (i < editedRows) {
                packed.add(m_records.rowValues(row), m_records.rowBytes(row));
            } else {
                // A row that gives back a record in doubt shows that record's values.
                const QStringList values = m_records.comparedValues(m_rowRecord[size_t(row)]);
                QList<QByteArray> bytes;
                for (int c = 0; c < fields; ++c)
                    bytes << m_records.encoded(c, values.value(c));
                packed.add(values, bytes);
            }
        }
        const size_t rowNodes = rowOfNode.size();
        const auto candidatesOfRow = [&](size_t w) {
            return std::make_pair(candidates.data() + candidateStart[w], candidates.data() + candidateStart[w + 1]);
        };
        // The rows (row nodes less recordNodes) that might be each record node.
        std::vector<quint32> mightStart(size_t(recordNodes) + 1, 0);
        std::vector<int> mightRows(candidates.size());
        for (const int r : candidates)
            ++mightStart[size_t(r) + 1];
        for (size_t r = 0; r < size_t(recordNodes); ++r)
            mightStart[r + 1] += mightStart[r];
        {
            std::vector<quint32> at(mightStart.cbegin(), mightStart.cend() - 1);
            for (size_t w = 0; w < rowNodes; ++w) {
                const auto range = candidatesOfRow(w);
                for (const int *r = range.first; r != range.second; ++r)
                    mightRows[at[size_t(*r)]++] = int(w);
            }
        }
        // The record node whose bytes a row keeps in each field (-1: its own).
        std::vector<int> keptFrom(rowNodes * size_t(fields), -1);
        const auto rowNode = [recordNodes](size_t w) { return recordNodes + int(w); };
        const auto rowBytes = [&](size_t w, int c) {
            const int from = keptFrom[w * size_t(fields) + size_t(c)];
            return from >= 0 ? packed.bytes(from, c) : packed.bytes(rowNode(w), c);
        };
        const auto keep = [&](size_t w, int c, int recordNode) {
            keptFrom[w * size_t(fields) + size_t(c)] = recordNode;
            m_kept.push_back({rowOfNode[w], setRecords[size_t(recordNode)], c});
        };
        // Field by field: a row keeps the bytes of the value it shows where every
        // record it might be shows it and holds the same bytes, and so does every
        // other row that might be one of those records; and those rows are no more
        // than those records (else one of them is none of them).
        std::vector<int> agreeing(rowNodes);
        std::vector<char> visited(rowNodes);
        std::vector<char> inGroup(size_t(recordNodes), 0);
        std::vector<int> group;
        std::vector<int> groupRecords;
        std::vector<std::pair<int, int>> lost;
        for (int c = 0; c < fields; ++c) {
            if (stopped(size_t(c) * 4096 + 4095))
                return false;
            for (size_t w = 0; w < rowNodes; ++w) {
                const auto range = candidatesOfRow(w);
                const int first = *range.first;
                agreeing[w] = packed.bytes(first, c).isNull() ? -1 : first;
                for (const int *r = range.first; r != range.second && agreeing[w] >= 0; ++r) {
                    const PackedFields::Bytes own = packed.bytes(*r, c);
                    if (packed.value(*r, c) != packed.value(rowNode(w), c) || own.isNull()
                        || own != packed.bytes(first, c))
                        agreeing[w] = -1;
                }
            }
            std::fill(visited.begin(), visited.end(), 0);
            for (size_t w = 0; w < rowNodes; ++w) {
                if (agreeing[w] < 0 || visited[w])
                    continue;
                const QStringView shown = packed.value(rowNode(w), c);
                const PackedFields::Bytes held = packed.bytes(agreeing[w], c);
                group.assign(1, int(w));
                groupRecords.clear();
                visited[w] = 1;
                bool closed = true;
                for (size_t g = 0; g < group.size(); ++g) {
                    const auto range = candidatesOfRow(size_t(group[g]));
                    for (const int *r = range.first; r != range.second; ++r) {
                        if (inGroup[size_t(*r)])
                            continue;
                        inGroup[size_t(*r)] = 1;
                        groupRecords.push_back(*r);
                        for (quint32 m = mightStart[size_t(*r)]; m < mightStart[size_t(*r) + 1]; ++m) {
                            const size_t j = size_t(mightRows[m]);
                            if (agreeing[j] < 0 || packed.value(rowNode(j), c) != shown
                                || packed.bytes(agreeing[j], c) != held) {
                                closed = false;
                            } else if (!visited[j]) {
                                visited[j] = 1;
                                group.push_back(int(j));
                            }
                        }
                    }
                }
                for (const int r : groupRecords)
                    inGroup[size_t(r)] = 0;
                if (!closed || group.size() > groupRecords.size())
                    continue;
                for (const int j : group) {
                    if (packed.bytes(rowNode(size_t(j)), c) != held)
                        keep(size_t(j), c, agreeing[size_t(j)]);
                }
            }
            // A value that cannot be stored, shown as a record it might be shows it:
            // the bytes of the first such record rather than a refusal.
            for (size_t w = 0; w < rowNodes; ++w) {
                if (!rowBytes(w, c).isNull())
                    continue;
                const auto range = candidatesOfRow(w);
                for (const int *r = range.first; r != range.second; ++r) {
                    if (packed.value(*r, c) == packed.value(rowNode(w), c) && !packed.bytes(*r, c).isNull()) {
                        keep(w, c, *r);
                        break;
                    }
                }
            }
            // The bytes of a record that a row which might be it, showing the value,
            // does not keep.
            for (int r = 0; r < recordNodes; ++r) {
                const PackedFields::Bytes own = packed.bytes(r, c);
                if (own.isNull())
                    continue;
                for (quint32 m = mightStart[size_t(r)]; m < mightStart[size_t(r) + 1]; ++m) {
                    const size_t w = size_t(mightRows[m]);
                    if (packed.value(rowNode(w), c) == packed.value(r, c) && rowBytes(w, c) != own) {
                        lost.emplace_back(setRecords[size_t(r)], c);
                        break;
                    }
                }
            }
        }
        if (setRows.size() >= setRecords.size()) {
            m_lost.insert(m_lost.end(), lost.cbegin(), lost.cend());
        } else {
            Unsure unsure;
            unsure.records = setRecords;
            std::sort(unsure.records.begin(), unsure.records.end());
            unsure.rows = int(setRows.size());
            unsure.lost = lost;
            std::sort(unsure.lost.begin(), unsure.lost.end());
            m_unsure.push_back(std::move(unsure));
        }
    }
    std::sort(m_rowsAsShown.begin(), m_rowsAsShown.end());
    std::sort(m_kept.begin(), m_kept.end(), [](const KeptField &a, const KeptField &b) {
        return a.row != b.row ? a.row < b.row : a.field < b.field;
    });
    std::sort(m_lost.begin(), m_lost.end());
    std::sort(m_unsure.begin(), m_unsure.end(),
              [](const Unsure &a, const Unsure &b) { return a.records.front() < b.records.front(); });
    std::sort(m_deleted.begin(), m_deleted.end());
    return true;
}
