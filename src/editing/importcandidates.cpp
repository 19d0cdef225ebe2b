#include "editing/importcandidates.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include <QByteArray>

int ImportCandidates::shown(const QStringList &row, const QStringList &record, int fields)
{
    int unchanged = 0;
    int changed = 0;
    for (int c = 0; c < fields; ++c) {
        const QString &value = c < record.size() ? record.at(c) : QString();
        const QString &shownValue = c < row.size() ? row.at(c) : QString();
        if (shownValue != value)
            ++changed;
        else if (!value.isEmpty())
            ++unchanged;
    }
    return unchanged - changed;
}

namespace
{
quint32 valueHash(const QString &value)
{
    return quint32(qHash(value, 0x9747b28cu));
}

quint32 pairHash(quint32 first, quint32 second)
{
    return first * 0x9e3779b1u + (second ^ 0x85ebca6bu);
}

// A hash of the values of every field but those marked, each with its field.
quint32 hashOfFieldsBut(const QStringList &values, const std::vector<bool> &but)
{
    quint64 h = 0x84222325cbf29ce4ULL;
    for (size_t c = 0; c < but.size(); ++c) {
        if (but[c])
            continue;
        h = (h ^ (quint64(valueHash(values.value(int(c)))) << 16 ^ c)) * 0x100000001b3ULL;
        h ^= h >> 31;
    }
    return quint32(h ^ (h >> 32));
}

// How many of the sorted hashes equal `hash`.
size_t countOf(const std::vector<quint32> &sorted, quint32 hash)
{
    const auto range = std::equal_range(sorted.cbegin(), sorted.cend(), hash);
    return size_t(range.second - range.first);
}

// A 16-bit digest of a value, 0 for an empty one: digests that differ are values
// that differ.
quint16 digestOf(const QString &value)
{
    if (value.isEmpty())
        return 0;
    const quint16 d = quint16(valueHash(value) >> 16);
    return d != 0 ? d : 1;
}

// A group of values looked up together: one field, or two.
struct Group
{
    int first = 0;
    int second = -1;
    double cost = 0; // records a row's values of the group pass, as a sample says
    int size() const { return second < 0 ? 1 : 2; }
    bool overlaps(const Group &other) const
    {
        return first == other.first || first == other.second
               || (second >= 0 && (second == other.first || second == other.second));
    }
};

// A place in a row's plan: the group, and whether it was tried and taken.
constexpr quint16 kTried = 0x4000;
constexpr quint16 kTaken = 0x8000;
constexpr quint16 kGroupBits = 0x3fff;

// Rows proved group by group (the second way of the class comment). Each row
// starts from the record at its place where it has one.
class Rounds
{
public:
    Rounds(const ImportCandidates::Source &source, const std::vector<bool> &free, quint64 *work)
        : s(source)
        , m_free(free)
        , m_work(*work)
    {
    }

    // `rows`: the rows, `seed` the record at each one's place (-1: none).
    bool run(const std::vector<int> &rows, const std::vector<int> &seed)
    {
        m_rows = &rows;
        const size_t n = rows.size();
        m_bestMargin.assign(n, kNone);
        m_bestFirst.assign(n, -1);
        m_taken.assign(n, 0);
        m_covered.assign(n, 0);
        m_passed.assign(n, 0);
        m_values.assign(n, 0);
        m_active.assign(n, true);
        m_planStart.assign(n + 1, 0);
        m_unproven.assign(n, false);
        if (!measureGroups())
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (stopped())
                return false;
            const QStringList values = s.rowValues(rows[i]);
            QStringList seedValues;
            if (seed[i] >= 0) {
                seedValues = s.recordValues(seed[i]);
                const int margin = ImportCandidates::shown(values, seedValues, s.fields);
                if (margin > 0) {
                    m_bestFirst[i] = seed[i];
                    m_bestMargin[i] = margin;
                }
            }
            plan(i, values, seed[i] >= 0 ? &seedValues : nullptr);
        }
        while (true) {
            bool any = false;
            if (!round(&any))
                return false;
            if (!any)
                break;
        }
        return true;
    }

    // The records row i shows most of, ascending; none where it shows nothing of
    // every record found.
    std::vector<int> best(size_t i) const
    {
        if (m_bestMargin[i] == kNone)
            return {};
        std::vector<int> records{m_bestFirst[i]};
        const auto more = m_bestMore.find(quint32(i));
        if (more != m_bestMore.end())
            records.insert(records.end(), more->second.cbegin(), more->second.cend());
        std::sort(records.begin(), records.end());
        return records;
    }
    int most(size_t i) const { return m_bestMargin[i] == kNone ? -1 : m_bestMargin[i]; }
    bool unproven(size_t i) const { return m_unproven[i]; }

private:
    static constexpr int kNone = -0x7fff;

    bool stopped() { return (++m_work & 4095) == 0 && s.stopped && s.stopped(); }

    // How many records show each group's values of a record, from a sample of the
    // records: the groups are tried in that order. Pairs are made of the fields
    // whose values the fewest records share.
    bool measureGroups()
    {
        const std::vector<int> &records = *s.records;
        const size_t total = records.size();
        const size_t sample = std::min<size_t>(total, 2048);
        std::vector<std::vector<quint32>> hashes(size_t(s.fields)); // 0: empty
        for (size_t k = 0; k < sample; ++k) {
            if (stopped())
                return false;
            const QStringList values = s.recordValues(records[k * total / sample]);
            for (int c = 0; c < s.fields; ++c) {
                const QString value = values.value(c);
                hashes[size_t(c)].push_back(value.isEmpty() ? 0 : valueHash(value) | 1);
            }
        }
        // Records a record's value is shown by, of the records that show one.
        const auto costOf = [&](std::vector<quint32> h) {
            h.erase(std::remove(h.begin(), h.end(), 0u), h.end());
            if (h.empty())
                return double(total);
            std::sort(h.begin(), h.end());
            double same = 0;
            for (size_t i = 0, j = 0; i < h.size(); i = j) {
                while (j < h.size() && h[j] == h[i])
                    ++j;
                same += double(j - i) * double(j - i);
            }
            return same / double(h.size()) / double(h.size()) * double(total);
        };
        for (int c = 0; c < s.fields; ++c)
            m_groups.push_back({c, -1, costOf(hashes[size_t(c)])});
        std::vector<Group> singles = m_groups;
        std::stable_sort(singles.begin(), singles.end(), [](const Group &a, const Group &b) { return a.cost < b.cost; });
        const size_t paired = std::min<size_t>(singles.size(), 5);
        for (size_t i = 0; i < paired; ++i) {
            for (size_t j = i + 1; j < paired; ++j) {
                const std::vector<quint32> &a = hashes[size_t(singles[i].first)];
                const std::vector<quint32> &b = hashes[size_t(singles[j].first)];
                std::vector<quint32> h(a.size());
                for (size_t k = 0; k < a.size(); ++k)
                    h[k] = a[k] != 0 && b[k] != 0 ? pairHash(a[k], b[k]) | 1 : 0;
                m_groups.push_back({singles[i].first, singles[j].first, costOf(std::move(h))});
            }
        }
        // Cheapest first; of groups as cheap, the single field (it leaves more fields
        // for other groups).
        std::stable_sort(m_groups.begin(), m_groups.end(), [](const Group &a, const Group &b) {
            if (a.cost != b.cost)
                return a.cost < b.cost;
            return a.size() < b.size();
        });
        if (m_groups.size() > kGroupBits)
            m_groups.resize(kGroupBits);
        return true;
    }

    // The groups a row is looked up by: values it changed from the record at its
    // place first (most likely typed, and few records show them), then the others,
    // cheapest first; as many as its proof can need and a few to spare. Past them,
    // nextGroup() plans every other group of its values.
    void plan(size_t i, const QStringList &values, const QStringList *seed)
    {
        int shownValues = 0;
        for (int c = 0; c < s.fields; ++c)
            shownValues += values.value(c).isEmpty() ? 0 : 1;
        m_values[i] = quint16(qMin(shownValues, 0xffff));
        const auto usable = [&](const Group &g) {
            return !values.value(g.first).isEmpty() && (g.second < 0 || !values.value(g.second).isEmpty());
        };
        const auto changed = [&](const Group &g) {
            return seed && g.second < 0 && values.value(g.first) != seed->value(g.first);
        };
        const size_t begin = m_plan.size();
        for (size_t g = 0; g < m_groups.size(); ++g) {
            if (usable(m_groups[g]) && changed(m_groups[g]))
                m_plan.push_back(quint16(g));
        }
        const size_t wanted = m_plan.size() - begin + size_t(groupsNeeded(i)) + 2;
        for (size_t g = 0; g < m_groups.size() && m_plan.size() - begin < wanted; ++g) {
            if (usable(m_groups[g]) && !changed(m_groups[g]))
                m_plan.push_back(quint16(g));
        }
        m_planStart[i + 1] = quint32(m_plan.size());
    }

    // Groups a row must have taken before the records found prove its best.
    int groupsNeeded(size_t i) const
    {
        // A record counts where the row shows more of it than nothing; a row that
        // shows no value shows nothing of every record.
        const int shownValues = m_values[i];
        const int least = std::max(m_bestMargin[i], 1);
        return shownValues == 0 || shownValues < least ? 0 : (shownValues - least) / 2 + 1;
    }

    bool done(size_t i) const { return m_taken[i] >= groupsNeeded(i); }

    // The next group each row still looks up: one round of lookups, a group's index
    // made once for all rows that want it. `any`: whether a row looked anything up.
    bool round(bool *any)
    {
        std::vector<Want> wants;
        for (size_t i = 0; i < m_rows->size(); ++i) {
            if (stopped())
                return false;
            if (!m_active[i])
                continue;
            if (done(i)) {
                m_active[i] = false;
                continue;
            }
            quint16 *entry = nextGroup(i);
            if (!entry) {
                // Every group tried: the records found are all there is to go by.
                m_active[i] = false;
                m_unproven[i] = true;
                continue;
            }
            wants.push_back({quint32(*entry & kGroupBits), quint32(i), entry});
        }
        *any = !wants.empty();
        std::sort(wants.begin(), wants.end(),
                  [](const Want &a, const Want &b) { return a.group != b.group ? a.group < b.group : a.row < b.row; });
        std::vector<quint64> index;
        std::vector<std::pair<quint32, quint32>> byHash; // (hash, place in wants)
        for (size_t w = 0; w < wants.size();) {
            const quint32 g = wants[w].group;
            size_t end = w;
            while (end < wants.size() && wants[end].group == g)
                ++end;
            if (!buildIndex(m_groups[g], &index))
                return false;
            byHash.clear();
            for (size_t k = w; k < end; ++k) {
                if (stopped())
                    return false;
                byHash.emplace_back(rowHash(wants[k].row, m_groups[g]), quint32(k));
            }
            std::sort(byHash.begin(), byHash.end());
            for (const auto &want : byHash) {
                quint16 *entry = wants[want.second].entry;
                const size_t i = wants[want.second].row;
                *entry |= kTried;
                const quint64 low = quint64(want.first) << 32;
                const auto first = std::lower_bound(index.cbegin(), index.cend(), low);
                const auto last = std::upper_bound(first, index.cend(), low | 0xffffffffULL);
                const quint64 count = quint64(last - first);
                const quint64 left = s.workPerRow > m_passed[i] ? s.workPerRow - m_passed[i] : 0;
                const int needed = std::max(1, groupsNeeded(i) - int(m_taken[i]));
                if (count > left / quint64(needed))
                    continue; // too many: another group may pass fewer
                *entry |= kTaken;
                ++m_taken[i];
                m_covered[i] += quint16(m_groups[g].size());
                m_passed[i] += count;
                m_rowCache.clear();
                for (auto it = first; it != last; ++it) {
                    if (!compare(i, int(quint32(*it))))
                        return false;
                }
            }
            w = end;
        }
        return true;
    }

    // The next group the row tries: not tried yet, of no field of a group it took,
    // and leaving fields enough for the groups it still needs. Past the groups
    // planned, every other group of its values. Null: none.
    quint16 *nextGroup(size_t i)
    {
        quint16 *entry = nextIn(i, m_plan.data() + m_planStart[i], m_plan.data() + m_planStart[i + 1]);
        if (entry)
            return entry;
        auto extra = m_extraPlan.find(quint32(i));
        if (extra == m_extraPlan.end()) {
            const QStringList values = s.rowValues((*m_rows)[i]);
            std::vector<quint16> more;
            for (size_t g = 0; g < m_groups.size(); ++g) {
                const Group &group = m_groups[g];
                if (values.value(group.first).isEmpty() || (group.second >= 0 && values.value(group.second).isEmpty()))
                    continue;
                bool planned = false;
                for (quint32 p = m_planStart[i]; p < m_planStart[i + 1] && !planned; ++p)
                    planned = (m_plan[p] & kGroupBits) == g;
                if (!planned)
                    more.push_back(quint16(g));
            }
            extra = m_extraPlan.emplace(quint32(i), std::move(more)).first;
        }
        return nextIn(i, extra->second.data(), extra->second.data() + extra->second.size());
    }

    quint16 *nextIn(size_t i, quint16 *begin, quint16 *end)
    {
        const int stillNeeded = groupsNeeded(i) - int(m_taken[i]);
        const int fieldsLeft = int(m_values[i]) - int(m_covered[i]);
        for (quint16 *p = begin; p != end; ++p) {
            if (*p & kTried)
                continue;
            const Group &candidate = m_groups[*p & kGroupBits];
            if (fieldsLeft - candidate.size() < stillNeeded - 1)
                continue;
            if (!overlapsTaken(i, candidate))
                return p;
        }
        return nullptr;
    }

    bool overlapsTaken(size_t i, const Group &candidate) const
    {
        const auto overlaps = [&](const quint16 *begin, const quint16 *end) {
            for (const quint16 *q = begin; q != end; ++q) {
                if ((*q & kTaken) && candidate.overlaps(m_groups[*q & kGroupBits]))
                    return true;
            }
            return false;
        };
        if (overlaps(m_plan.data() + m_planStart[i], m_plan.data() + m_planStart[i + 1]))
            return true;
        const auto extra = m_extraPlan.find(quint32(i));
        return extra != m_extraPlan.end() && overlaps(extra->second.data(), extra->second.data() + extra->second.size());
    }

    quint32 rowHash(size_t i, const Group &g) const
    {
        const int row = (*m_rows)[i];
        const quint32 first = valueHash(s.rowValue(row, g.first)) | 1;
        return g.second < 0 ? first : pairHash(first, valueHash(s.rowValue(row, g.second)) | 1) | 1;
    }

    // The records that show the group's values, as (hash << 32 | record), sorted.
    bool buildIndex(const Group &g, std::vector<quint64> *index)
    {
        index->clear();
        index->reserve(s.records->size());
        for (const int record : *s.records) {
            if (stopped())
                return false;
            const QString first = s.recordValue(record, g.first);
            if (first.isEmpty())
                continue;
            quint32 hash = valueHash(first) | 1;
            if (g.second >= 0) {
                const QString second = s.recordValue(record, g.second);
                if (second.isEmpty())
                    continue;
                hash = pairHash(hash, valueHash(second) | 1) | 1;
            }
            index->push_back(quint64(hash) << 32 | quint32(record));
        }
        std::sort(index->begin(), index->end());
        return true;
    }

    bool inBest(size_t i, int record) const
    {
        if (m_bestFirst[i] == record)
            return true;
        const auto more = m_bestMore.find(quint32(i));
        return more != m_bestMore.end()
               && std::find(more->second.cbegin(), more->second.cend(), record) != more->second.cend();
    }

    // Compares a record found with the row, through the digests of their values
    // first: only where those say the record may show as much does the row's value
    // and the record's get compared.
    bool compare(size_t i, int record)
    {
        if (stopped())
            return false;
        if (inBest(i, record))
            return true;
        const int least = std::max(m_bestMargin[i], 1);
        if (m_rowCache.empty()) {
            m_rowCacheValues = s.rowValues((*m_rows)[i]);
            for (int c = 0; c < s.fields; ++c)
                m_rowCache.push_back(digestOf(m_rowCacheValues.value(c)));
        }
        // Digests pay where many rows meet the same records; a few rows compare
        // each record found at once, in no memory of a record's.
        if (m_rows->size() * 4 >= s.records->size()) {
            const quint16 *recordDigests = digestsOf(record);
            int most = 0;
            for (int c = 0; c < s.fields; ++c) {
                if (m_rowCache[size_t(c)] != recordDigests[c])
                    --most;
                else if (recordDigests[c] != 0)
                    ++most;
            }
            if (most < least)
                return true;
        }
        const int margin = ImportCandidates::shown(m_rowCacheValues, s.recordValues(record), s.fields);
        if (margin < least)
            return true;
        if (margin > m_bestMargin[i]) {
            m_bestMargin[i] = margin;
            m_bestFirst[i] = record;
            m_bestMore.erase(quint32(i));
        } else {
            m_bestMore[quint32(i)].push_back(record);
        }
        return true;
    }

    // A record's digests, made when it is first met, in memory asked of the system
    // as zeroes so that only the pages of records met are ever touched.
    const quint16 *digestsOf(int record)
    {
        const size_t fields = size_t(qMax(1, s.fields));
        if (!m_digests) {
            void *memory = std::calloc(size_t(s.recordCount) * fields, sizeof(quint16));
            if (!memory)
                throw std::bad_alloc();
            m_digests.reset(static_cast<quint16 *>(memory));
            m_digested.assign(size_t(s.recordCount), false);
        }
        quint16 *digests = m_digests.get() + size_t(record) * fields;
        if (!m_digested[size_t(record)]) {
            const QStringList values = s.recordValues(record);
            for (int c = 0; c < s.fields; ++c)
                digests[c] = digestOf(values.value(c));
            m_digested[size_t(record)] = true;
        }
        return digests;
    }

    struct Want
    {
        quint32 group;
        quint32 row;
        quint16 *entry;
    };
    struct FreeDeleter
    {
        void operator()(quint16 *p) const { std::free(p); }
    };

    const ImportCandidates::Source &s;
    const std::vector<bool> &m_free;
    quint64 &m_work;
    const std::vector<int> *m_rows = nullptr;
    std::vector<Group> m_groups;
    // Per row: how much it shows of its best records found (kNone: none of which it
    // shows more than nothing), the first of them and the others.
    std::vector<int> m_bestMargin;
    std::vector<int> m_bestFirst;
    std::unordered_map<quint32, std::vector<int>> m_bestMore;
    std::vector<quint16> m_taken;   // groups looked up
    std::vector<quint16> m_covered; // fields of those groups
    std::vector<quint64> m_passed;  // records passed
    std::vector<quint16> m_values;  // values it shows, not empty
    std::vector<bool> m_active;
    std::vector<bool> m_unproven;
    std::vector<quint32> m_planStart;
    std::vector<quint16> m_plan;
    std::unordered_map<quint32, std::vector<quint16>> m_extraPlan;
    std::unique_ptr<quint16, FreeDeleter> m_digests;
    std::vector<bool> m_digested;
    // The row being compared: its values and their digests.
    QStringList m_rowCacheValues;
    std::vector<quint16> m_rowCache;
};

class Finder
{
public:
    Finder(const ImportCandidates::Source &source, const std::vector<int> &rows, ImportCandidates::Found *found)
        : s(source)
        , m_rows(rows)
        , m_found(found)
    {
    }

    bool run()
    {
        const size_t n = m_rows.size();
        *m_found = ImportCandidates::Found();
        m_found->one.assign(n, ImportCandidates::kNone);
        if (n == 0 || !s.records || s.records->empty())
            return true;
        m_free.assign(size_t(qMax(0, s.recordCount)), false);
        for (const int r : *s.records)
            m_free[size_t(r)] = true;
        m_shape.assign(n, kGeneral);
        if (!seedFromPlaces())
            return false;
        for (size_t shape = 0; shape < m_shapes.size(); ++shape) {
            if (!proveByShape(shape))
                return false;
        }
        if (!lookUpTheOthers())
            return false;
        m_found->shape.swap(m_shape);
        m_found->shapes.swap(m_shapes);
        return true;
    }

private:
    static constexpr quint8 kGeneral = ImportCandidates::kNoShape;
    static constexpr size_t kMostShapes = 64;
    static constexpr size_t kMostChanged = 3;

    bool stopped() { return (++m_work & 4095) == 0 && s.stopped && s.stopped(); }

    // The fields in which a row shows other values than a record, and whether it
    // shows more of the record's values unchanged than changed; false where it does
    // not. Fields of equal bytes show equal values: only the others
    // are decoded (all of them where the bytes are not at hand).
    bool changedFrom(int row, const QByteArray &rowBytes, int record, std::vector<int> *changed)
    {
        changed->clear();
        const bool bytes = s.recordBytes && !rowBytes.isNull() && int(s.fieldSpans.size()) >= s.fields;
        if (!bytes) {
            const QStringList values = s.rowValues(row);
            const QStringList recordValues = s.recordValues(record);
            for (int c = 0; c < s.fields; ++c) {
                if (values.value(c) != recordValues.value(c))
                    changed->push_back(c);
            }
            return ImportCandidates::shown(values, recordValues, s.fields) > 0;
        }
        const QByteArray recordBytes = s.recordBytes(record);
        std::vector<int> same; // of equal bytes
        for (int c = 0; c < s.fields; ++c) {
            const auto span = s.fieldSpans[size_t(c)];
            const bool inRow = span.first + span.second <= rowBytes.size();
            const bool inRecord = span.first + span.second <= recordBytes.size();
            if (inRow == inRecord
                && (!inRow
                    || std::memcmp(rowBytes.constData() + span.first, recordBytes.constData() + span.first,
                                   size_t(span.second))
                           == 0)) {
                same.push_back(c);
            } else if (s.rowValue(row, c) != s.recordValue(record, c)) {
                changed->push_back(c);
                if (changed->size() > kMostChanged * 4)
                    break; // far from it; decoded whole below
            } else {
                same.push_back(c);
            }
        }
        if (changed->size() > kMostChanged * 4) {
            const QStringList values = s.rowValues(row);
            const QStringList recordValues = s.recordValues(record);
            changed->clear();
            for (int c = 0; c < s.fields; ++c) {
                if (values.value(c) != recordValues.value(c))
                    changed->push_back(c);
            }
            return ImportCandidates::shown(values, recordValues, s.fields) > 0;
        }
        // More values shown unchanged, not empty, than changed.
        size_t unchanged = 0;
        for (size_t k = 0; k < same.size() && unchanged <= changed->size(); ++k) {
            if (!s.recordValue(record, same[k]).isEmpty())
                ++unchanged;
        }
        return unchanged > changed->size();
    }

    // Of each row asked, the record at its place: the record after, or before, that
    // of the row above it (the first row: the first or the last record), of the two
    // the one it changed fewer values of, where it shows more of it than nothing: its
    // seed (in one[]), and the fields it changed from it its shape.
    bool seedFromPlaces()
    {
        std::vector<size_t> shapeRows; // rows of each shape
        std::vector<int> changed;
        std::vector<int> fewest;
        int lastRow = -1;
        int lastRecord = -1;
        bool reversed = false;
        size_t i = 0;
        for (int row = 0; row < s.rowCount && i < m_rows.size(); ++row) {
            if (stopped())
                return false;
            if (row != m_rows[i]) {
                const int record = s.givenBack ? s.givenBack(row) : -1;
                if (record >= 0) {
                    if (lastRow >= 0 && row - lastRow == 1 && (record - lastRecord == 1 || record - lastRecord == -1))
                        reversed = record < lastRecord;
                    lastRow = row;
                    lastRecord = record;
                }
                continue;
            }
            // In step, or reversed: the way the last row was found first; the second
            // only where the first differs from the row in more than one value.
            int guesses[2] = {row, s.recordCount - 1 - row};
            if (lastRow >= 0) {
                guesses[0] = lastRecord + (reversed ? -1 : 1) * (row - lastRow);
                guesses[1] = lastRecord - (reversed ? -1 : 1) * (row - lastRow);
            } else if (reversed) {
                std::swap(guesses[0], guesses[1]);
            }
            const QByteArray rowBytes = s.rowBytes ? s.rowBytes(row) : QByteArray();
            int seed = -1;
            for (int g = 0; g < 2 && (seed < 0 || fewest.size() > 1); ++g) {
                const int guess = guesses[g];
                if (guess < 0 || guess >= s.recordCount || !m_free[size_t(guess)])
                    continue;
                if (changedFrom(row, rowBytes, guess, &changed) && (seed < 0 || changed.size() < fewest.size())) {
                    seed = guess;
                    fewest.swap(changed);
                    if (g == 1)
                        reversed = !reversed;
                }
            }
            if (seed >= 0) {
                m_found->one[i] = seed;
                lastRow = row;
                lastRecord = seed;
                if (fewest.size() <= kMostChanged) {
                    auto shape = std::find(m_shapes.cbegin(), m_shapes.cend(), fewest);
                    if (shape == m_shapes.cend() && m_shapes.size() < kMostShapes) {
                        m_shapes.push_back(fewest);
                        shapeRows.push_back(0);
                        shape = m_shapes.cend() - 1;
                    }
                    if (shape != m_shapes.cend()) {
                        m_shape[i] = quint8(shape - m_shapes.cbegin());
                        ++shapeRows[m_shape[i]];
                    }
                }
            }
            ++i;
        }
        // A shape is counted over every record once: worth it where it proves enough
        // rows; the rows of the others are looked up group by group.
        const size_t enough = std::max<size_t>(1, s.records->size() / 16);
        for (size_t k = 0; k < m_rows.size(); ++k) {
            if (m_shape[k] != kGeneral && shapeRows[m_shape[k]] < enough)
                m_shape[k] = kGeneral;
        }
        return true;
    }

    // The rows of one shape (fields D changed from their seed R): any other record
    // that shows a row as much as R shows one of the row's values of D, or every
    // value R shows in the other fields. Where no record shows such a value and R is
    // the only record of its values of the other fields, R is the row's alone; the
    // other rows are looked up group by group.
    bool proveByShape(size_t shape)
    {
        bool any = false;
        for (size_t i = 0; i < m_rows.size() && !any; ++i)
            any = m_shape[i] == shape;
        if (!any)
            return true;
        const std::vector<int> &changed = m_shapes[shape];
        std::vector<bool> but(size_t(s.fields), false);
        for (const int c : changed)
            but[size_t(c)] = true;
        // The records' values of the other fields together, and of each changed
        // field, counted: which records are alone in theirs of the other fields.
        std::vector<bool> alone(size_t(s.recordCount), false);
        std::vector<std::vector<quint32>> ofChanged(changed.size());
        {
            std::vector<quint64> others; // (hash << 32 | record)
            others.reserve(s.records->size());
            for (const int record : *s.records) {
                if (stopped())
                    return false;
                const QStringList values = s.recordValues(record);
                others.push_back(quint64(hashOfFieldsBut(values, but)) << 32 | quint32(record));
                for (size_t d = 0; d < changed.size(); ++d)
                    ofChanged[d].push_back(valueHash(values.value(changed[d])));
            }
            std::sort(others.begin(), others.end());
            for (size_t k = 0; k < others.size(); ++k) {
                const quint64 hash = others[k] >> 32;
                alone[size_t(quint32(others[k]))] = (k == 0 || others[k - 1] >> 32 != hash)
                                                     && (k + 1 == others.size() || others[k + 1] >> 32 != hash);
            }
        }
        for (std::vector<quint32> &field : ofChanged)
            std::sort(field.begin(), field.end());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_shape[i] != shape)
                continue;
            if (stopped())
                return false;
            bool proved = alone[size_t(m_found->one[i])];
            for (size_t d = 0; d < changed.size() && proved; ++d)
                proved = countOf(ofChanged[d], valueHash(s.rowValue(m_rows[i], changed[d]))) == 0;
            if (!proved)
                m_shape[i] = kGeneral;
        }
        return true;
    }

    // Rows without a seed, and rows their shape did not prove, group by group.
    bool lookUpTheOthers()
    {
        std::vector<int> rows;
        std::vector<int> seeds;
        std::vector<quint32> places;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_shape[i] != kGeneral)
                continue;
            places.push_back(quint32(i));
            rows.push_back(m_rows[i]);
            seeds.push_back(m_found->one[i]);
        }
        if (rows.empty())
            return true;
        Rounds rounds(s, m_free, &m_work);
        if (!rounds.run(rows, seeds))
            return false;
        for (size_t k = 0; k < rows.size(); ++k) {
            const quint32 place = places[k];
            const std::vector<int> best = rounds.best(k);
            if (best.size() == 1) {
                m_found->one[place] = best.front();
            } else if (best.empty()) {
                m_found->one[place] = ImportCandidates::kNone;
            } else {
                m_found->one[place] = ImportCandidates::kSeveral;
                m_found->severalPlaces.push_back(place);
                m_found->severalRecords.insert(m_found->severalRecords.end(), best.cbegin(), best.cend());
                m_found->severalStart.push_back(quint32(m_found->severalRecords.size()));
            }
            if (rounds.unproven(k))
                m_found->unproven.emplace_back(place, rounds.most(k));
        }
        return true;
    }

    const ImportCandidates::Source &s;
    const std::vector<int> &m_rows;
    ImportCandidates::Found *m_found;
    quint64 m_work = 0;
    std::vector<bool> m_free;
    // Per row its shape (kGeneral: looked up group by group).
    std::vector<quint8> m_shape;
    std::vector<std::vector<int>> m_shapes; // the fields each shape changed
};
} // namespace

bool ImportCandidates::find(const Source &source, const std::vector<int> &rows, Found *found)
{
    Finder finder(source, rows, found);
    return finder.run();
}
