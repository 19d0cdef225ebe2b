#include "editing/importmatch.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <QHash>

namespace
{
// A row might be a record of which it shows more values (not empty) unchanged than
// changed; `changedAtMost` bounds the values changed.
bool showsMostOf(const QStringList &row, const QStringList &record, int fields, int changedAtMost = -1)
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
    return unchanged > changed && (changedAtMost < 0 || changed <= changedAtMost);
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
    m_skip.resize(n + 1);
    std::iota(m_skip.begin(), m_skip.end(), 0u);
    m_indexBuilt = true;
    return true;
}

size_t ImportMatch::firstOfKey(quint64 key) const
{
    return size_t(std::lower_bound(m_order.cbegin(), m_order.cend(), key,
                                   [this](quint32 r, quint64 k) { return m_keyOf[r] < k; })
                  - m_order.cbegin());
}

size_t ImportMatch::nextFree(size_t position)
{
    const size_t n = m_order.size();
    size_t q = position;
    while (q < n) {
        if (m_skip[q] != q) {
            q = m_skip[q];
        } else if (m_claimed[m_order[q]]) {
            m_skip[q] = quint32(q + 1);
            ++q;
        } else {
            break;
        }
    }
    // Every position passed now leads straight to the one found.
    while (position != q) {
        const size_t next = m_skip[position];
        m_skip[position] = quint32(q);
        position = next;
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
    const int expected = m_anchorRecord + (k - m_anchorRow);
    if (expected >= 0 && expected < m_records.count && !m_claimed[size_t(expected)] && rowShows(row, expected)) {
        take(expected, k, false);
        return expected;
    }
    if (m_records.count == 0)
        return -1;
    if (!m_indexBuilt && !buildIndex())
        return -2;
    const quint64 key = row.key();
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
    std::vector<std::vector<int>> groups;
    if (!settleAlike(&groups))
        return false;
    std::vector<bool> inGroup(groups.empty() ? 0 : size_t(m_records.count), false);
    for (const std::vector<int> &group : groups) {
        for (const int r : group)
            inGroup[size_t(r)] = true;
    }
    // A row that shows another record than the one at its place, where an edited
    // row might be that one and the row shows more of it unchanged than changed,
    // may be that record edited to look like the other.
    std::vector<std::pair<int, int>> nearPlace; // (row, the record at its place)
    for (int k = 0; k < m_rows && k < m_records.count; ++k) {
        const int record = m_rowRecord[size_t(k)];
        if (stopped(size_t(k)))
            return false;
        if (record < 0 || record == k || m_copy[size_t(k)] || m_claimed[size_t(k)]
            || (!inGroup.empty() && (inGroup[size_t(record)] || inGroup[size_t(k)])))
            continue;
        if (showsMostOf(m_records.comparedValues(record), m_records.comparedValues(k), m_records.fields))
            nearPlace.emplace_back(k, k);
    }
    std::vector<int> edited;
    for (int k = 0; k < m_rows; ++k) {
        if (m_rowRecord[size_t(k)] < 0)
            edited.push_back(k);
    }
    const auto freeNow = [&]() {
        std::vector<int> records;
        for (int r = 0; r < m_records.count; ++r) {
            if (!m_claimed[size_t(r)] || (!inGroup.empty() && inGroup[size_t(r)]))
                records.push_back(r);
        }
        return records;
    };
    std::vector<int> freeRecords = freeNow();
    if (freeRecords.empty())
        return true;
    if (!findCandidates(edited, freeRecords))
        return false;
    std::vector<int> placedRows;
    if (!nearPlace.empty()) {
        // Of rows that show no value of a record of their own.
        std::vector<int> candidates;
        for (size_t e = 0; e < edited.size(); ++e) {
            if (!m_pinned[e])
                candidates.insert(candidates.end(), m_candidates.cbegin() + m_candidateStart[e],
                                  m_candidates.cbegin() + m_candidateStart[e + 1]);
        }
        std::sort(candidates.begin(), candidates.end());
        for (const auto &near : nearPlace) {
            if (!std::binary_search(candidates.cbegin(), candidates.cend(), near.second))
                continue;
            const int record = m_rowRecord[size_t(near.first)];
            m_claimed[size_t(record)] = false;
            groups.push_back({std::min(record, near.second), std::max(record, near.second)});
            placedRows.push_back(near.first);
        }
        if (!placedRows.empty()) {
            freeRecords = freeNow();
            if (!findCandidates(edited, freeRecords))
                return false;
        }
    }
    return settleComponents(edited, groups, placedRows, freeRecords);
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

// The records each edited row might be, found through the records' values field
// by field: a value only one record shows points at it where the row changed at
// most one value of it (no other record can show more of the row); else the
// rarest half of the row's values give every record the row shows more of
// unchanged than changed.
bool ImportMatch::findCandidates(const std::vector<int> &edited, const std::vector<int> &freeRecords)
{
    const int fields = m_records.fields;
    m_candidateStart.assign(edited.size() + 1, 0);
    m_pinned.assign(edited.size(), false);
    m_candidates.clear();
    if (edited.empty())
        return true;
    const auto indexOf = [&](int field, FieldIndex *index) {
        index->clear();
        index->reserve(freeRecords.size());
        for (size_t i = 0; i < freeRecords.size(); ++i) {
            if (stopped(i))
                return false;
            const QString value = m_records.value(freeRecords[i], field);
            if (!value.isEmpty())
                index->push_back(quint64(valueHash(value)) << 32 | quint32(freeRecords[i]));
        }
        std::sort(index->begin(), index->end());
        return true;
    };
    std::vector<int> pinned(edited.size(), -1);
    std::vector<int> residual(edited.size());
    std::iota(residual.begin(), residual.end(), 0);
    FieldIndex index;
    for (int c = 0; c < fields && !residual.empty(); ++c) {
        if (!indexOf(c, &index))
            return false;
        std::vector<int> left;
        for (size_t i = 0; i < residual.size(); ++i) {
            if (stopped(i))
                return false;
            const int row = edited[size_t(residual[i])];
            const QString value = m_records.rowValue(row, c);
            if (!value.isEmpty()) {
                const auto range = recordsOfHash(index, valueHash(value));
                if (range.second - range.first == 1) {
                    const int record = int(quint32(*range.first));
                    if (m_records.value(record, c) == value
                        && showsMostOf(m_records.rowValues(row), m_records.comparedValues(record), fields, 1)) {
                        pinned[size_t(residual[i])] = record;
                        continue;
                    }
                }
            }
            left.push_back(residual[i]);
        }
        residual.swap(left);
    }
    // Rows pointing at one record: one of them may be another record, its value
    // edited to that one. They are looked for as rows that point at none.
    {
        std::vector<std::pair<int, int>> byRecord; // (record, edited row)
        for (size_t e = 0; e < edited.size(); ++e) {
            if (pinned[e] >= 0)
                byRecord.emplace_back(pinned[e], int(e));
        }
        std::sort(byRecord.begin(), byRecord.end());
        for (size_t i = 0; i < byRecord.size();) {
            size_t j = i + 1;
            while (j < byRecord.size() && byRecord[j].first == byRecord[i].first)
                ++j;
            for (size_t k = i; j - i > 1 && k < j; ++k) {
                pinned[size_t(byRecord[k].second)] = -1;
                residual.push_back(byRecord[k].second);
            }
            i = j;
        }
        std::sort(residual.begin(), residual.end());
    }
    // Rows that show no value of their own: how many records show each of their
    // values, then the records of the rarest half of them.
    std::vector<quint32> sizes(residual.size() * size_t(fields), 0);
    for (int c = 0; c < fields && !residual.empty(); ++c) {
        if (!indexOf(c, &index))
            return false;
        for (size_t i = 0; i < residual.size(); ++i) {
            const QString value = m_records.rowValue(edited[size_t(residual[i])], c);
            if (value.isEmpty())
                continue;
            const auto range = recordsOfHash(index, valueHash(value));
            sizes[i * size_t(fields) + size_t(c)] = quint32(range.second - range.first) + 1;
        }
    }
    std::vector<std::vector<bool>> chosen(residual.size());
    for (size_t i = 0; i < residual.size(); ++i) {
        std::vector<int> shown;
        for (int c = 0; c < fields; ++c) {
            if (sizes[i * size_t(fields) + size_t(c)] > 0)
                shown.push_back(c);
        }
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            return sizes[i * size_t(fields) + size_t(a)] < sizes[i * size_t(fields) + size_t(b)];
        });
        // A record shown more unchanged than changed shows at least one of any
        // half (rounded up) of the row's values.
        shown.resize((shown.size() + 1) / 2);
        chosen[i].assign(size_t(fields), false);
        for (const int c : shown)
            chosen[i][size_t(c)] = true;
    }
    std::vector<std::vector<int>> found(residual.size());
    for (int c = 0; c < fields && !residual.empty(); ++c) {
        if (!indexOf(c, &index))
            return false;
        for (size_t i = 0; i < residual.size(); ++i) {
            if (!chosen[i][size_t(c)])
                continue;
            const auto range = recordsOfHash(index, valueHash(m_records.rowValue(edited[size_t(residual[i])], c)));
            for (auto it = range.first; it != range.second; ++it)
                found[i].push_back(int(quint32(*it)));
        }
    }
    index = FieldIndex();
    std::vector<int> residualOf(edited.size(), -1);
    for (size_t i = 0; i < residual.size(); ++i)
        residualOf[size_t(residual[i])] = int(i);
    for (size_t e = 0; e < edited.size(); ++e) {
        if (stopped(e))
            return false;
        m_pinned[e] = pinned[e] >= 0;
        if (pinned[e] >= 0) {
            m_candidates.push_back(pinned[e]);
        } else if (residualOf[e] >= 0) {
            std::vector<int> &records = found[size_t(residualOf[e])];
            std::sort(records.begin(), records.end());
            records.erase(std::unique(records.begin(), records.end()), records.end());
            if (!records.empty()) {
                const QStringList row = m_records.rowValues(edited[e]);
                for (const int record : records) {
                    if (showsMostOf(row, m_records.comparedValues(record), fields))
                        m_candidates.push_back(record);
                }
            }
            records = std::vector<int>();
        }
        m_candidateStart[e + 1] = quint32(m_candidates.size());
    }
    return true;
}

// Rows and the records they might be, linked: one row and one record are each
// other's; any other set cannot be told apart.
bool ImportMatch::settleComponents(const std::vector<int> &edited, const std::vector<std::vector<int>> &groups,
                                   const std::vector<int> &placedRows, const std::vector<int> &freeRecords)
{
    const int fields = m_records.fields;
    std::vector<int> nodeOfRecord(size_t(m_records.count), -1);
    for (size_t i = 0; i < freeRecords.size(); ++i)
        nodeOfRecord[size_t(freeRecords[i])] = int(i);
    // Rows: the edited ones, then the rows that show records of a group.
    struct RowNode
    {
        int row = 0;
        int edited = -1; // its place among the edited rows; -1: a row of a group
        int group = -1;
    };
    std::vector<RowNode> rows;
    for (size_t e = 0; e < edited.size(); ++e)
        rows.push_back({edited[e], int(e), -1});
    // The last groups are those of the rows placed, in their order.
    const size_t alikeGroups = groups.size() - placedRows.size();
    if (alikeGroups > 0) {
        std::vector<int> groupOf(size_t(m_records.count), -1);
        for (size_t g = 0; g < alikeGroups; ++g) {
            for (const int r : groups[g])
                groupOf[size_t(r)] = int(g);
        }
        for (int k = 0; k < m_rows; ++k) {
            const int record = m_rowRecord[size_t(k)];
            if (record >= 0 && groupOf[size_t(record)] >= 0) {
                rows.push_back({k, -1, groupOf[size_t(record)]});
                m_rowsAsShown.push_back(k);
            }
        }
    }
    for (size_t g = alikeGroups; g < groups.size(); ++g) {
        const int k = placedRows[g - alikeGroups];
        rows.push_back({k, -1, int(g)});
        m_rowsAsShown.push_back(k);
    }
    const auto candidatesOf = [&](const RowNode &node) {
        if (node.edited < 0)
            return groups[size_t(node.group)];
        return std::vector<int>(m_candidates.cbegin() + m_candidateStart[size_t(node.edited)],
                                m_candidates.cbegin() + m_candidateStart[size_t(node.edited) + 1]);
    };
    const size_t recordNodes = freeRecords.size();
    Links links(recordNodes + rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (stopped(i))
            return false;
        for (const int record : candidatesOf(rows[i]))
            links.join(quint32(recordNodes + i), quint32(nodeOfRecord[size_t(record)]));
    }
    // The members of each set, by its root: (root << 32 | node), rows' nodes after
    // the records'.
    std::vector<quint64> members(recordNodes + rows.size());
    for (size_t i = 0; i < members.size(); ++i)
        members[i] = quint64(links.root(quint32(i))) << 32 | quint32(i);
    std::sort(members.begin(), members.end());
    std::vector<int> setRows;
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
                setRecords.push_back(freeRecords[node]);
            else
                setRows.push_back(int(node - recordNodes));
        }
        begin = end;
        if (setRows.empty()) {
            m_deleted.insert(m_deleted.end(), setRecords.cbegin(), setRecords.cend());
            continue;
        }
        if (setRecords.empty())
            continue; // rows that might be no record: new rows
        QHash<int, QStringList> values;
        QHash<int, QList<QByteArray>> bytes;
        for (const int r : setRecords) {
            values.insert(r, m_records.comparedValues(r));
            bytes.insert(r, m_records.fieldBytes(r));
        }
        struct Written
        {
            QStringList values;
            QList<QByteArray> bytes;
            std::vector<int> candidates;
        };
        // Where rows are more than records, an edited row may be none of them: it
        // keeps no bytes it can encode.
        const bool moreRows = setRows.size() > setRecords.size();
        std::vector<Written> written;
        for (const int i : setRows) {
            const RowNode &node = rows[size_t(i)];
            const bool mayKeep = node.edited < 0 || !moreRows;
            Written w;
            w.candidates = candidatesOf(node);
            if (node.edited >= 0) {
                w.values = m_records.rowValues(node.row);
                w.bytes = m_records.rowBytes(node.row);
            } else {
                w.values = values.value(m_rowRecord[size_t(node.row)]);
                for (int c = 0; c < fields; ++c)
                    w.bytes << m_records.encoded(c, w.values.value(c));
            }
            while (w.bytes.size() < fields)
                w.bytes << QByteArray();
            for (int c = 0; c < fields; ++c) {
                const QString shown = w.values.value(c);
                bool all = true;
                bool same = true;
                const QByteArray first = bytes.value(w.candidates.front()).value(c);
                int firstShowing = -1;
                for (const int r : w.candidates) {
                    const bool shows = values.value(r).value(c) == shown;
                    all = all && shows;
                    const QByteArray own = bytes.value(r).value(c);
                    same = same && own == first && own.isNull() == first.isNull();
                    if (shows && firstShowing < 0)
                        firstShowing = r;
                }
                int keep = -1;
                if (all && same)
                    keep = first.isNull() || w.bytes.at(c) == first || (!mayKeep && !w.bytes.at(c).isNull())
                               ? -1
                               : w.candidates.front();
                else if (w.bytes.at(c).isNull() && firstShowing >= 0 && !bytes.value(firstShowing).value(c).isNull())
                    keep = firstShowing;
                if (keep >= 0) {
                    m_kept.push_back({node.row, keep, c});
                    w.bytes[c] = bytes.value(keep).value(c);
                }
            }
            written.push_back(std::move(w));
        }
        // The bytes of a record that a row which might be it, showing the value,
        // does not keep.
        std::vector<std::pair<int, int>> lost;
        for (const int r : setRecords) {
            const QStringList &own = values[r];
            const QList<QByteArray> &ownBytes = bytes[r];
            for (int c = 0; c < fields && c < ownBytes.size(); ++c) {
                if (ownBytes.at(c).isNull())
                    continue;
                for (const Written &w : written) {
                    if (w.values.value(c) == own.value(c) && w.bytes.at(c) != ownBytes.at(c)
                        && std::binary_search(w.candidates.cbegin(), w.candidates.cend(), r)) {
                        lost.emplace_back(r, c);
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
            for (const auto &l : lost)
                unsure.fields.push_back(l.second);
            std::sort(unsure.fields.begin(), unsure.fields.end());
            unsure.fields.erase(std::unique(unsure.fields.begin(), unsure.fields.end()), unsure.fields.end());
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
