#include "editing/importslots.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include <QHash>

namespace
{
quint32 valueHash(const QString &value)
{
    return quint32(qHash(value, 0x9747b28cu));
}

// A hash of the values of every field but those marked, each with its field.
quint32 hashOfFieldsBut(const QStringList &values, int fields, const std::vector<int> &but)
{
    quint64 h = 0x84222325cbf29ce4ULL;
    size_t skip = 0;
    for (int c = 0; c < fields; ++c) {
        if (skip < but.size() && but[skip] == c) {
            ++skip;
            continue;
        }
        h = (h ^ (quint64(valueHash(c < values.size() ? values.at(c) : QString())) << 16 ^ quint64(c)))
            * 0x100000001b3ULL;
        h ^= h >> 31;
    }
    return quint32(h ^ (h >> 32));
}

// Records by a hash of their values: (hash << 32 | record), sorted, and where the
// entries of each value of the hash's first bits begin (about four a bucket), so
// that a look-up reads one or two lines of memory.
struct HashIndex
{
    std::vector<quint64> entries;
    std::vector<quint32> start;
    int shift = 32;

    void build()
    {
        std::sort(entries.begin(), entries.end());
        int bits = 0;
        while (bits < 30 && (size_t(4) << bits) < entries.size())
            ++bits;
        shift = 32 - bits;
        const size_t buckets = size_t(1) << bits;
        start.assign(buckets + 1, quint32(entries.size()));
        for (size_t e = entries.size(); e-- > 0;)
            start[bucket(quint32(entries[e] >> 32))] = quint32(e);
        for (size_t b = buckets; b-- > 0;)
            start[b] = std::min(start[b], start[b + 1]);
    }
    size_t bucket(quint32 hash) const { return shift >= 32 ? 0 : size_t(hash >> shift); }

    // The entries whose hash is `hash`.
    std::pair<const quint64 *, const quint64 *> range(quint32 hash) const
    {
        if (entries.empty())
            return {nullptr, nullptr};
        const size_t b = bucket(hash);
        const quint64 *first = entries.data() + start[b];
        const quint64 *end = entries.data() + start[b + 1];
        // A bucket holds a few hashes, walked; a value many records show makes a
        // long one, searched.
        if (end - first > 16) {
            first = std::lower_bound(first, end, hash, [](quint64 e, quint32 h) { return quint32(e >> 32) < h; });
            return {first, std::upper_bound(first, end, hash, [](quint32 h, quint64 e) { return h < quint32(e >> 32); })};
        }
        while (first != end && quint32(*first >> 32) < hash)
            ++first;
        const quint64 *last = first;
        while (last != end && quint32(*last >> 32) == hash)
            ++last;
        return {first, last};
    }
};

constexpr size_t kMostChanged = 3;
constexpr size_t kSample = 4096; // rows looked at to choose the shapes worth an index
constexpr size_t kMostShapes = 64;
} // namespace

int ImportSlots::distance(const QStringList &row, const QStringList &record, int fields, int limit)
{
    static const QString empty;
    int differ = 0;
    for (int c = 0; c < fields && differ <= limit; ++c) {
        const QString &a = c < row.size() ? row.at(c) : empty;
        const QString &b = c < record.size() ? record.at(c) : empty;
        if (a != b)
            ++differ;
    }
    return differ;
}

class ImportSlots::Index
{
public:
    using Sink = ImportSlots::Sink;

    explicit Index(const Source &source)
        : s(source)
        , m_bound(source.workPerRow)
    {
        m_free.assign(size_t(std::max(0, s.recordCount)), false);
        for (const int r : *s.slots)
            m_free[size_t(r)] = true;
    }

    bool stopped() { return (++m_work & 4095) == 0 && s.stopped && s.stopped(); }

    // The row in hand: its values, and the bytes of the record built from it.
    void take(int row)
    {
        m_row = row;
        m_values = s.rowValues(row);
        while (m_values.size() < s.fields)
            m_values << QString();
        m_bytes = s.rowBytes && s.recordBytes && int(s.fieldSpans.size()) >= s.fields ? s.rowBytes(row) : QByteArray();
        m_filled = 0;
        for (const QString &v : qAsConst(m_values))
            m_filled += v.isEmpty() ? 0 : 1;
    }

    // The distance of the row in hand from a record, or more than `limit` where it
    // is more. Fields of equal bytes are not decoded.
    int distanceTo(int record, int limit, std::vector<int> *changed = nullptr)
    {
        if (changed)
            changed->clear();
        int differ = 0;
        if (!m_bytes.isNull()) {
            const QByteArray bytes = s.recordBytes(record);
            for (int c = 0; c < s.fields && differ <= limit; ++c) {
                const auto span = s.fieldSpans[size_t(c)];
                const bool inRow = span.first + span.second <= m_bytes.size();
                const bool inRecord = span.first + span.second <= bytes.size();
                if (inRow && inRecord
                    && std::memcmp(m_bytes.constData() + span.first, bytes.constData() + span.first, size_t(span.second))
                           == 0)
                    continue;
                if (m_values.at(c) != s.recordValue(record, c)) {
                    ++differ;
                    if (changed)
                        changed->push_back(c);
                }
            }
            return differ;
        }
        const QStringList values = s.recordValues(record);
        for (int c = 0; c < s.fields && differ <= limit; ++c) {
            if (m_values.at(c) != (c < values.size() ? values.at(c) : QString())) {
                ++differ;
                if (changed)
                    changed->push_back(c);
            }
        }
        return differ;
    }

    // Plain: every free record compared with every row.
    bool plainWithin(const ImportNumbers &rows, const std::function<int(size_t)> &limitOf, bool nearestOnly,
                     const Sink &sink)
    {
        if (m_plainValues.empty()) {
            for (const int r : *s.slots) {
                if (stopped())
                    return false;
                m_plainValues.push_back(s.recordValues(r));
            }
        }
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < rows.size(); ++i) {
            QStringList values = s.rowValues(rows[i]);
            int filled = 0;
            for (const QString &v : qAsConst(values))
                filled += v.isEmpty() ? 0 : 1;
            out.clear();
            int best = nearestOnly ? std::min(limitOf(i), filled) - 1 : limitOf(i);
            for (size_t k = 0; k < s.slots->size(); ++k) {
                if (stopped())
                    return false;
                const int dist = distance(values, m_plainValues[k], s.fields, best);
                if (dist > best)
                    continue;
                if (nearestOnly && dist < best) {
                    best = dist;
                    out.clear();
                }
                out.emplace_back((*s.slots)[k], dist);
            }
            sink(i, out.data(), out.size(), false, filled);
        }
        return true;
    }

    // Every free record in `index` by the hash `hashOf` gives it; false where the
    // user stopped.
    template<typename HashOf>
    bool fill(HashIndex *index, HashOf hashOf)
    {
        index->entries.reserve(s.slots->size());
        for (const int r : *s.slots) {
            if (stopped())
                return false;
            index->entries.push_back(quint64(hashOf(r)) << 32 | quint32(r));
        }
        index->build();
        return true;
    }

    // The records whose value of field c hashes as `hash`.
    const HashIndex *fieldIndex(int c)
    {
        auto it = m_fieldIndexes.find(c);
        if (it != m_fieldIndexes.end())
            return &it->second;
        HashIndex index;
        if (!fill(&index, [&](int r) { return valueHash(s.recordValue(r, c)); }))
            return nullptr;
        return &m_fieldIndexes.emplace(c, std::move(index)).first->second;
    }

    // The records by their values of every field but `changed`.
    const HashIndex *shapeIndex(const std::vector<int> &changed)
    {
        auto it = m_shapeIndexes.find(changed);
        if (it != m_shapeIndexes.end())
            return &it->second;
        HashIndex index;
        if (!fill(&index, [&](int r) { return hashOfFieldsBut(s.recordValues(r), s.fields, changed); }))
            return nullptr;
        return &m_shapeIndexes.emplace(changed, std::move(index)).first->second;
    }

    // Rows walked in order: the last record given back (or a row's seed) and its
    // row, and whether records are given back in the other order.
    struct Walk
    {
        int lastRow = -1;
        int lastRecord = -1;
        bool reversed = false;
        int next = 0; // the next row to walk over
    };

    // The walk over the rows before `row` that took records whole.
    void walkTo(Walk *w, int row)
    {
        for (; w->next < row; ++w->next) {
            const int record = s.givenBack ? s.givenBack(w->next) : -1;
            if (record < 0)
                continue;
            if (w->lastRow >= 0 && w->next - w->lastRow == 1 && (record - w->lastRecord == 1 || record - w->lastRecord == -1))
                w->reversed = record < w->lastRecord;
            w->lastRow = w->next;
            w->lastRecord = record;
        }
        w->next = row + 1;
    }

    // The record at the place of the row in hand (its seed, -1: none), and the fields
    // it changed from it: the record after, or before, that of the row above it (the
    // first row: the first or the last record), of the two the nearer.
    int seedOf(Walk *w, std::vector<int> *changed)
    {
        const int row = m_row;
        walkTo(w, row);
        int guesses[2] = {row, s.recordCount - 1 - row};
        if (w->lastRow >= 0) {
            guesses[0] = w->lastRecord + (w->reversed ? -1 : 1) * (row - w->lastRow);
            guesses[1] = w->lastRecord - (w->reversed ? -1 : 1) * (row - w->lastRow);
        } else if (w->reversed) {
            std::swap(guesses[0], guesses[1]);
        }
        int seed = -1;
        int seedDistance = 0;
        changed->clear();
        for (int g = 0; g < 2; ++g) {
            const int guess = guesses[g];
            if (guess < 0 || guess >= s.recordCount || !m_free[size_t(guess)])
                continue;
            const int limit = seed >= 0 ? seedDistance - 1 : int(kMostChanged);
            const int dist = distanceTo(guess, limit, &m_fields);
            if (dist > limit || dist >= m_filled)
                continue;
            seed = guess;
            seedDistance = dist;
            changed->swap(m_fields);
            if (g == 1)
                w->reversed = !w->reversed;
            if (dist <= 1)
                break;
        }
        if (seed >= 0) {
            w->lastRow = row;
            w->lastRecord = seed;
        }
        return seed;
    }

    // Adds the records of a look-up to `candidates` and the records it passed to
    // `passed`; false where that would pass more than `bound`.
    bool collect(const HashIndex &index, quint32 hash, quint64 bound, quint64 *passed, std::vector<int> *candidates)
    {
        const auto range = index.range(hash);
        const quint64 count = quint64(range.second - range.first);
        if (*passed + count > bound)
            return false;
        *passed += count;
        m_passedAll += count;
        for (auto it = range.first; it != range.second; ++it)
            candidates->push_back(int(quint32(*it)));
        return true;
    }

    // The records within `limit` of the row in hand among `candidates`; where
    // `nearestOnly`, those at the least distance below `limit` + 1. `known`: a
    // record whose distance is known (`knownDistance`), -1.
    void keep(std::vector<int> *candidates, int limit, bool nearestOnly, std::vector<std::pair<int, int>> *out,
              int known = -1, int knownDistance = 0)
    {
        std::sort(candidates->begin(), candidates->end());
        candidates->erase(std::unique(candidates->begin(), candidates->end()), candidates->end());
        out->clear();
        int best = limit;
        for (const int r : *candidates) {
            const int dist = r == known ? knownDistance : distanceTo(r, best);
            if (dist > best)
                continue;
            if (nearestOnly && dist < best) {
                best = dist;
                out->clear();
            }
            out->emplace_back(r, dist);
        }
    }

    // Field by field: the rarest of the row's values first, until the records
    // found prove that no other record is within the limit. False: the bound.
    bool byFields(int limit, bool nearestOnly, std::vector<std::pair<int, int>> *out)
    {
        std::vector<std::pair<quint64, int>> order; // (records passed, field)
        for (int c = 0; c < s.fields; ++c) {
            const HashIndex *index = fieldIndex(c);
            if (!index)
                return false;
            const auto range = index->range(valueHash(m_values.at(c)));
            order.emplace_back(quint64(range.second - range.first), c);
        }
        std::sort(order.begin(), order.end());
        std::vector<int> candidates;
        quint64 passed = 0;
        int best = limit;
        // Records within `best` show the row's value in one of any best + 1 fields.
        for (size_t k = 0; int(k) <= best; ++k) {
            const int c = k < order.size() ? order[k].second : -1;
            if (c < 0 || !collect(*fieldIndex(c), valueHash(m_values.at(c)), m_bound, &passed, &candidates)) {
                // Past the bound: the records found so far.
                keep(&candidates, limit, nearestOnly, out);
                return false;
            }
            if (nearestOnly) {
                keep(&candidates, best, true, out);
                if (!out->empty())
                    best = out->front().second;
            }
        }
        keep(&candidates, limit, nearestOnly, out);
        return true;
    }

    // Through the record at the row's place: the records that show one of its
    // values of the fields it changed, or the seed's values of every other field.
    bool byShape(int seed, const std::vector<int> &changed, int limit, bool nearestOnly,
                 std::vector<std::pair<int, int>> *out)
    {
        const HashIndex *shape = shapeIndex(changed);
        if (!shape)
            return false;
        std::vector<int> candidates{seed};
        quint64 passed = 0;
        // The row shows the seed's values in every field but those it changed.
        if (!collect(*shape, hashOfFieldsBut(m_values, s.fields, changed), m_bound, &passed, &candidates))
            return false;
        for (const int c : changed) {
            const HashIndex *index = fieldIndex(c);
            if (!index || !collect(*index, valueHash(m_values.at(c)), m_bound, &passed, &candidates))
                return false;
        }
        keep(&candidates, limit, nearestOnly, out, seed, int(changed.size()));
        return true;
    }

    bool find(const ImportNumbers &rows, const std::function<int(size_t)> &limitOf, bool nearestOnly,
              const Sink &sink)
    {
        if (rows.empty())
            return true;
        std::vector<std::pair<int, int>> out;
        if (s.slots->empty()) {
            for (size_t i = 0; i < rows.size(); ++i) {
                take(rows[i]);
                sink(i, out.data(), 0, false, m_filled);
            }
            return true;
        }
        if (s.plain)
            return plainWithin(rows, limitOf, nearestOnly, sink);
        // Rows are walked in order where they come in order (else none has a seed).
        const bool inOrder = std::is_sorted(rows.cbegin(), rows.cend());
        // A shape is counted over every free record once: worth it where it serves
        // enough rows (as a sample of the rows says, or as the rows walked so far
        // do); the other rows are looked up field by field.
        const size_t enough = std::max<size_t>(1, s.slots->size() / 16);
        std::map<std::vector<int>, size_t> shapeRows;
        std::vector<int> changed;
        if (inOrder && s.slots->size() > 64) {
            const size_t step = std::max<size_t>(1, rows.size() / kSample);
            Walk w;
            size_t sampled = 0;
            for (size_t i = 0; i < rows.size(); i += step, ++sampled) {
                if (stopped())
                    return false;
                take(rows[i]);
                if (seedOf(&w, &changed) >= 0)
                    ++shapeRows[changed];
            }
            for (auto &entry : shapeRows)
                entry.second = entry.second * rows.size() / std::max<size_t>(1, sampled);
        }
        const auto useShape = [&](const std::vector<int> &shape) {
            if (s.slots->size() <= 64 || m_shapeIndexes.count(shape) > 0)
                return true;
            const auto it = shapeRows.find(shape);
            return it != shapeRows.end() && it->second >= enough && m_shapeIndexes.size() < kMostShapes;
        };
        std::map<std::vector<int>, size_t> walked;
        Walk w;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (stopped())
                return false;
            out.clear();
            take(rows[i]);
            const int limit = nearestOnly ? std::min(limitOf(i), m_filled) - 1 : limitOf(i);
            if (limit < 0) {
                sink(i, out.data(), 0, false, m_filled);
                continue;
            }
            const int seed = inOrder ? seedOf(&w, &changed) : -1;
            // The seed's shape proves what lies within as many values as it changed.
            const int seedDistance = seed >= 0 ? int(changed.size()) : -1;
            bool shaped = false;
            if (seed >= 0 && (nearestOnly || seedDistance >= limit)) {
                shaped = useShape(changed);
                if (!shaped && ++walked[changed] >= enough) {
                    shapeRows[changed] = walked[changed];
                    shaped = useShape(changed);
                }
            }
            bool unproven = false;
            bool done = shaped && byShape(seed, changed, nearestOnly ? seedDistance : limit, nearestOnly, &out);
            if (!done) {
                const int bound = nearestOnly && seed >= 0 ? std::min(limit, seedDistance) : limit;
                if (!byFields(bound, nearestOnly, &out))
                    unproven = true;
            }
            sink(i, out.data(), out.size(), unproven, m_filled);
        }
        return true;
    }

    // Into a list of every row's records.
    bool findInto(const ImportNumbers &rows, const std::function<int(size_t)> &limitOf, bool nearestOnly, Found *found)
    {
        found->start.assign(rows.size() + 1, 0);
        found->items.clear();
        found->unproven.assign(rows.size(), false);
        found->filled.assign(rows.size(), 0);
        return find(rows, limitOf, nearestOnly,
                    [found](size_t i, const std::pair<int, int> *items, size_t count, bool unproven, int filled) {
                        found->items.insert(found->items.end(), items, items + count);
                        found->start[i + 1] = quint32(found->items.size());
                        found->unproven[i] = unproven;
                        found->filled[i] = quint16(std::min(filled, 0xffff));
                    });
    }

    const Source &s;
    quint64 m_bound;         // records one row's look-ups may pass
    quint64 m_passedAll = 0; // records all look-ups passed
    std::vector<bool> m_free;
    quint64 m_work = 0;
    int m_row = -1;
    QStringList m_values;
    QByteArray m_bytes;
    int m_filled = 0;
    std::vector<int> m_fields;
    std::vector<QStringList> m_plainValues;
    std::map<int, HashIndex> m_fieldIndexes;
    std::map<std::vector<int>, HashIndex> m_shapeIndexes;
};

ImportSlots::ImportSlots(const Source &source)
    : d(new Index(source))
{
}

ImportSlots::~ImportSlots()
{
    delete d;
}

bool ImportSlots::nearest(const ImportNumbers &rows, int limit, const Sink &sink)
{
    return d->find(rows, [limit](size_t) { return limit; }, true, sink);
}

bool ImportSlots::within(const std::vector<int> &rows, const std::vector<int> &limits, Found *found, quint64 work)
{
    d->m_bound = work > 0 ? work : d->s.workPerRow;
    const bool done = d->findInto(ImportNumbers(rows), [&limits](size_t i) { return limits[i]; }, false, found);
    d->m_bound = d->s.workPerRow;
    return done;
}

quint64 ImportSlots::passed() const
{
    return d->m_passedAll;
}
