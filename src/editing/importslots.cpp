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

// Records (hash << 32 | record), sorted: those whose hash is `hash`.
std::pair<std::vector<quint64>::const_iterator, std::vector<quint64>::const_iterator>
rangeOf(const std::vector<quint64> &index, quint32 hash)
{
    const quint64 low = quint64(hash) << 32;
    const auto first = std::lower_bound(index.cbegin(), index.cend(), low);
    const auto last = std::upper_bound(first, index.cend(), low | 0xffffffffULL);
    return {first, last};
}

constexpr size_t kMostChanged = 3;
constexpr size_t kMostShapes = 64;
} // namespace

int ImportSlots::distance(const QStringList &row, const QStringList &record, int fields)
{
    int differ = 0;
    for (int c = 0; c < fields; ++c) {
        const QString &a = c < row.size() ? row.at(c) : QString();
        const QString &b = c < record.size() ? record.at(c) : QString();
        if (a != b)
            ++differ;
    }
    return differ;
}

class ImportSlots::Index
{
public:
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
    bool plainWithin(const std::vector<int> &rows, const std::vector<int> &limits, bool nearestOnly, Found *found)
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
            found->filled[i] = quint16(std::min(filled, 0xffff));
            out.clear();
            int best = nearestOnly ? std::min(limits[i], filled) - 1 : limits[i];
            for (size_t k = 0; k < s.slots->size(); ++k) {
                if (stopped())
                    return false;
                const int dist = distance(values, m_plainValues[k], s.fields);
                if (dist > best)
                    continue;
                if (nearestOnly && dist < best) {
                    best = dist;
                    out.clear();
                }
                out.emplace_back((*s.slots)[k], dist);
            }
            found->items.insert(found->items.end(), out.cbegin(), out.cend());
            found->start[i + 1] = quint32(found->items.size());
        }
        return true;
    }

    // The records whose value of field c hashes as `hash`.
    const std::vector<quint64> *fieldIndex(int c)
    {
        auto it = m_fieldIndexes.find(c);
        if (it != m_fieldIndexes.end())
            return &it->second;
        std::vector<quint64> index;
        index.reserve(s.slots->size());
        for (const int r : *s.slots) {
            if (stopped())
                return nullptr;
            index.push_back(quint64(valueHash(s.recordValue(r, c))) << 32 | quint32(r));
        }
        std::sort(index.begin(), index.end());
        return &m_fieldIndexes.emplace(c, std::move(index)).first->second;
    }

    // The records by their values of every field but `changed`.
    const std::vector<quint64> *shapeIndex(const std::vector<int> &changed)
    {
        auto it = m_shapeIndexes.find(changed);
        if (it != m_shapeIndexes.end())
            return &it->second;
        std::vector<quint64> index;
        index.reserve(s.slots->size());
        for (const int r : *s.slots) {
            if (stopped())
                return nullptr;
            index.push_back(quint64(hashOfFieldsBut(s.recordValues(r), s.fields, changed)) << 32 | quint32(r));
        }
        std::sort(index.begin(), index.end());
        return &m_shapeIndexes.emplace(changed, std::move(index)).first->second;
    }

    // Of each row asked, the record at its place (its seed, -1: none) and the fields
    // it changed from it: the record after, or before, that of the row above it
    // (the first row: the first or the last record), of the two the nearer.
    bool seedFromPlaces(const std::vector<int> &rows, std::vector<int> *seeds, std::vector<std::vector<int>> *changed)
    {
        seeds->assign(rows.size(), -1);
        changed->assign(rows.size(), {});
        int lastRow = -1;
        int lastRecord = -1;
        bool reversed = false;
        std::vector<int> fields;
        size_t i = 0;
        for (int row = 0; row < s.rowCount && i < rows.size(); ++row) {
            if (stopped())
                return false;
            if (row != rows[i]) {
                const int record = s.givenBack ? s.givenBack(row) : -1;
                if (record >= 0) {
                    if (lastRow >= 0 && row - lastRow == 1 && (record - lastRecord == 1 || record - lastRecord == -1))
                        reversed = record < lastRecord;
                    lastRow = row;
                    lastRecord = record;
                }
                continue;
            }
            int guesses[2] = {row, s.recordCount - 1 - row};
            if (lastRow >= 0) {
                guesses[0] = lastRecord + (reversed ? -1 : 1) * (row - lastRow);
                guesses[1] = lastRecord - (reversed ? -1 : 1) * (row - lastRow);
            } else if (reversed) {
                std::swap(guesses[0], guesses[1]);
            }
            take(row);
            int seed = -1;
            int seedDistance = 0;
            for (int g = 0; g < 2; ++g) {
                const int guess = guesses[g];
                if (guess < 0 || guess >= s.recordCount || !m_free[size_t(guess)])
                    continue;
                const int limit = seed >= 0 ? seedDistance - 1 : int(kMostChanged);
                const int dist = distanceTo(guess, limit, &fields);
                if (dist > limit || dist >= m_filled)
                    continue;
                seed = guess;
                seedDistance = dist;
                (*changed)[i] = fields;
                if (g == 1)
                    reversed = !reversed;
                if (dist <= 1)
                    break;
            }
            if (seed >= 0) {
                (*seeds)[i] = seed;
                lastRow = row;
                lastRecord = seed;
            }
            ++i;
        }
        return true;
    }

    // Adds the records of a look-up to `candidates` and the records it passed to
    // `passed`; false where that would pass more than `bound`.
    bool collect(const std::vector<quint64> &index, quint32 hash, quint64 bound, quint64 *passed,
                 std::vector<int> *candidates)
    {
        const auto range = rangeOf(index, hash);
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
    // `nearestOnly`, those at the least distance below `limit` + 1.
    void keep(std::vector<int> *candidates, int limit, bool nearestOnly, std::vector<std::pair<int, int>> *out)
    {
        std::sort(candidates->begin(), candidates->end());
        candidates->erase(std::unique(candidates->begin(), candidates->end()), candidates->end());
        out->clear();
        int best = limit;
        for (const int r : *candidates) {
            const int dist = distanceTo(r, best);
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
            const std::vector<quint64> *index = fieldIndex(c);
            if (!index)
                return false;
            const auto range = rangeOf(*index, valueHash(m_values.at(c)));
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
        const std::vector<quint64> *shape = shapeIndex(changed);
        if (!shape)
            return false;
        std::vector<int> candidates{seed};
        quint64 passed = 0;
        if (!collect(*shape, hashOfFieldsBut(s.recordValues(seed), s.fields, changed), m_bound, &passed,
                     &candidates))
            return false;
        for (const int c : changed) {
            const std::vector<quint64> *index = fieldIndex(c);
            if (!index || !collect(*index, valueHash(m_values.at(c)), m_bound, &passed, &candidates))
                return false;
        }
        keep(&candidates, limit, nearestOnly, out);
        return true;
    }

    bool find(const std::vector<int> &rows, const std::vector<int> &limits, bool nearestOnly, Found *found)
    {
        found->start.assign(rows.size() + 1, 0);
        found->items.clear();
        found->unproven.assign(rows.size(), false);
        found->filled.assign(rows.size(), 0);
        if (rows.empty() || s.slots->empty())
            return true;
        if (s.plain)
            return plainWithin(rows, limits, nearestOnly, found);
        std::vector<int> seeds;
        std::vector<std::vector<int>> changed;
        if (!seedFromPlaces(rows, &seeds, &changed))
            return false;
        // A shape is counted over every free record once: worth it where it serves
        // enough rows; the others are looked up field by field.
        std::map<std::vector<int>, size_t> shapeRows;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (seeds[i] >= 0)
                ++shapeRows[changed[i]];
        }
        const size_t enough = std::max<size_t>(1, s.slots->size() / 16);
        size_t shapes = 0;
        std::map<std::vector<int>, bool> useShape;
        for (const auto &entry : shapeRows) {
            const bool use = (entry.second >= enough || s.slots->size() <= 64) && shapes < kMostShapes;
            useShape[entry.first] = use;
            shapes += use ? 1 : 0;
        }
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (stopped())
                return false;
            out.clear();
            found->start[i + 1] = quint32(found->items.size());
            take(rows[i]);
            found->filled[i] = quint16(std::min(m_filled, 0xffff));
            const int limit = nearestOnly ? std::min(limits[i], m_filled) - 1 : limits[i];
            if (limit < 0)
                continue;
            // The seed's shape proves what lies within as many values as it changed.
            const int seedDistance = seeds[i] >= 0 ? int(changed[i].size()) : -1;
            const bool shaped = seeds[i] >= 0 && useShape[changed[i]] && (nearestOnly || seedDistance >= limit);
            bool done = shaped && byShape(seeds[i], changed[i], nearestOnly ? seedDistance : limit, nearestOnly, &out);
            if (!done) {
                const int bound = nearestOnly && seeds[i] >= 0 ? std::min(limit, seedDistance) : limit;
                if (!byFields(bound, nearestOnly, &out))
                    found->unproven[i] = true;
            }
            found->items.insert(found->items.end(), out.cbegin(), out.cend());
            found->start[i + 1] = quint32(found->items.size());
        }
        return true;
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
    std::vector<QStringList> m_plainValues;
    std::map<int, std::vector<quint64>> m_fieldIndexes;
    std::map<std::vector<int>, std::vector<quint64>> m_shapeIndexes;
};

ImportSlots::ImportSlots(const Source &source)
    : d(new Index(source))
{
}

ImportSlots::~ImportSlots()
{
    delete d;
}

bool ImportSlots::nearest(const std::vector<int> &rows, const std::vector<int> &limits, Found *found)
{
    return d->find(rows, limits, true, found);
}

bool ImportSlots::within(const std::vector<int> &rows, const std::vector<int> &limits, Found *found, quint64 work)
{
    d->m_bound = work > 0 ? work : d->s.workPerRow;
    const bool done = d->find(rows, limits, false, found);
    d->m_bound = d->s.workPerRow;
    return done;
}

quint64 ImportSlots::passed() const
{
    return d->m_passedAll;
}
