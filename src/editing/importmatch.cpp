#include "editing/importmatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "editing/importcandidates.h"
#include "editing/importlayout.h"
#include "editing/fieldvalidation.h"

namespace
{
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

void ImportMatch::take(int record, int row, bool copy, bool inStep)
{
    m_rowRecord[size_t(row)] = record;
    m_copy[size_t(row)] = copy;
    m_inStep[size_t(row)] = inStep;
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
    m_inStep.push_back(false);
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

int ImportMatch::shownRecordOfRow(int row) const
{
    const auto it = std::lower_bound(m_rebuilt.cbegin(), m_rebuilt.cend(), row);
    return it != m_rebuilt.cend() && *it == row ? m_rebuiltShown[size_t(it - m_rebuilt.cbegin())] : -1;
}

// Rows that gave back one of records shown alike whose bytes differ, not at its
// place, where whole rows did not take every one of those records: nothing but file
// order tells which of them the row is, so it is settled with the rows that show
// those records most. Their records are given back no longer. `provisional`: those
// rows, ascending.
bool ImportMatch::reopenAlike(std::vector<int> *provisional, std::vector<std::vector<int>> *sets,
                              std::vector<int> *setOf)
{
    // Of each set of records shown alike met: its first record, and whether it is
    // open (its bytes differ and a record of it is left); each set is looked at
    // once, however many rows give it back.
    struct Alike
    {
        int first = -1;
        bool open = false;
        int set = -1; // in `sets`, where open
    };
    std::unordered_map<quint64, std::vector<Alike>> met;
    for (int k = 0; k < m_rows; ++k) {
        if (stopped(size_t(k)))
            return false;
        const int record = m_rowRecord[size_t(k)];
        if (record < 0 || m_inStep[size_t(k)] || m_copy[size_t(k)])
            continue;
        // A record of a key of its own is shown alike with no other.
        const quint64 key = m_keyOf[size_t(record)];
        const size_t first = firstOfKey(key);
        if (first + 1 >= m_order.size() || m_keyOf[m_order[first + 1]] != key)
            continue;
        const QStringList values = m_records.comparedValues(record);
        std::vector<Alike> &known = met[key];
        auto set = std::find_if(known.begin(), known.end(), [&](const Alike &a) {
            return a.first == record || m_records.comparedValues(a.first) == values;
        });
        if (set == known.end()) {
            const std::vector<int> alike = alikeOf(record);
            Alike a;
            a.first = alike.front();
            // Records are claimed again only below, after every row was looked at.
            const bool left = std::any_of(alike.cbegin(), alike.cend(), [this](int r) { return !m_claimed[size_t(r)]; });
            if (left) {
                const QList<QByteArray> bytes = m_records.fieldBytes(alike.front());
                for (size_t i = 1; i < alike.size() && !a.open; ++i)
                    a.open = m_records.fieldBytes(alike[i]) != bytes;
            }
            if (a.open) {
                a.set = int(sets->size());
                sets->push_back(alike);
            }
            known.push_back(std::move(a));
            set = known.end() - 1;
        }
        if (set->open) {
            provisional->push_back(k);
            setOf->push_back(set->set);
        }
    }
    for (const int k : *provisional)
        m_claimed[size_t(m_rowRecord[size_t(k)])] = false;
    return true;
}

namespace
{
// A value as written where its bytes are not kept: a character that is no text
// becomes a blank.
QString withBlanks(QString value)
{
    for (int at = FieldValidation::unstorableCharacterAt(value); at >= 0;
         at = FieldValidation::unstorableCharacterAt(value))
        value[at] = QLatin1Char(' ');
    return value;
}
} // namespace

bool ImportMatch::finish()
{
    // Only rows being added pass over records taken already.
    for (std::vector<quint64> &level : m_free)
        level = std::vector<quint64>();
    std::vector<int> provisional;
    std::vector<std::vector<int>> alikeSets;
    std::vector<int> setOf;
    if (m_indexBuilt && !reopenAlike(&provisional, &alikeSets, &setOf))
        return false;
    // Rows are found through their values from here on, not their keys.
    m_keyOf = std::vector<quint64>();
    m_order = std::vector<quint32>();
    m_bucketStart = std::vector<quint32>();
    m_indexBuilt = false;
    std::vector<int> edited;
    for (int k = 0; k < m_rows; ++k) {
        if (m_rowRecord[size_t(k)] < 0)
            edited.push_back(k);
    }
    std::vector<int> freeRecords;
    for (int r = 0; r < m_records.count; ++r) {
        if (!m_claimed[size_t(r)])
            freeRecords.push_back(r);
    }
    ImportCandidates::Found found;
    found.one.assign(edited.size(), ImportCandidates::kNone);
    if (!edited.empty() && !freeRecords.empty()) {
        ImportCandidates::Source source;
        source.fields = m_records.fields;
        source.recordCount = m_records.count;
        source.records = &freeRecords;
        source.recordValues = m_records.comparedValues;
        source.recordValue = m_records.value;
        source.rowValues = m_records.rowValues;
        source.rowValue = m_records.rowValue;
        source.recordBytes = m_records.recordBytes;
        source.rowBytes = m_records.rowRecordBytes;
        source.fieldSpans = m_records.fieldSpans;
        source.rowCount = m_rows;
        source.givenBack = [this](int row) { return m_rowRecord[size_t(row)]; };
        source.stopped = m_records.stopped;
        source.workPerRow = m_records.workPerRow;
        if (!ImportCandidates::find(source, edited, &found))
            return false;
    }
    for (const auto &u : found.unproven)
        m_unprovenRows.emplace_back(edited[u.first], u.second);
    // How many rows might be each record: none, one or more (2).
    std::vector<quint8> rowsOf(size_t(m_records.count), 0);
    const auto count = [&rowsOf](int record) {
        if (rowsOf[size_t(record)] < 2)
            ++rowsOf[size_t(record)];
    };
    for (const int record : found.one) {
        if (record >= 0)
            count(record);
    }
    for (const int record : found.severalRecords)
        count(record);
    for (size_t p = 0; p < provisional.size(); ++p) {
        for (const int r : alikeSets[size_t(setOf[p])]) {
            if (!m_claimed[size_t(r)])
                count(r);
        }
    }
    for (const int r : freeRecords) {
        if (rowsOf[size_t(r)] == 0)
            m_deleted.push_back(r);
    }
    // An edited row that shows one record most, which no other row might be, is that
    // record: most rows are, and need no set. The others are settled in sets: the
    // rows in question, and the records each might be.
    m_asked.clear();
    m_mightStart.assign(1, 0);
    m_might.clear();
    m_askedUnproven.clear();
    m_askedShown.clear();
    std::vector<bool> unproven(edited.size(), false);
    for (const auto &u : found.unproven)
        unproven[u.first] = true;
    const bool rivalsUnproven = !found.unproven.empty();
    size_t several = 0;
    for (size_t e = 0, p = 0; e < edited.size() || p < provisional.size();) {
        if (stopped(e + p))
            return false;
        if (p == provisional.size() || (e < edited.size() && edited[e] < provisional[p])) {
            const int row = edited[e];
            const int one = found.one[e];
            if (one >= 0 && rowsOf[size_t(one)] == 1 && !unproven[e]) {
                const quint16 shape = e < found.shape.size() ? found.shape[e] : ImportCandidates::kNoShape;
                if (shape != ImportCandidates::kNoShape)
                    keepBesideChanged(row, one, found.shapes[shape]);
                else
                    keepFromRecord(row, one);
                if (rivalsUnproven)
                    m_settled.push_back({row, one});
            } else if (one != ImportCandidates::kNone) {
                m_asked.push_back(row);
                if (one >= 0) {
                    m_might.push_back(one);
                } else {
                    while (found.severalPlaces[several] != e)
                        ++several;
                    m_might.insert(m_might.end(), found.severalRecords.cbegin() + found.severalStart[several],
                                   found.severalRecords.cbegin() + found.severalStart[several + 1]);
                }
                m_mightStart.push_back(quint32(m_might.size()));
                m_askedUnproven.push_back(unproven[e]);
                m_askedShown.push_back(-1);
            }
            ++e;
        } else {
            const int k = provisional[p];
            m_asked.push_back(k);
            for (const int r : alikeSets[size_t(setOf[p])]) {
                if (!m_claimed[size_t(r)])
                    m_might.push_back(r);
            }
            m_mightStart.push_back(quint32(m_might.size()));
            m_askedUnproven.push_back(false);
            m_askedShown.push_back(m_rowRecord[size_t(k)]);
            ++p;
        }
    }
    found = ImportCandidates::Found();
    unproven = std::vector<bool>();
    edited = std::vector<int>();
    // Rows and the records they might be, linked: each set is settled on its own.
    const size_t rows = m_asked.size();
    std::vector<int> linkedRecords(m_might.cbegin(), m_might.cend());
    std::sort(linkedRecords.begin(), linkedRecords.end());
    linkedRecords.erase(std::unique(linkedRecords.begin(), linkedRecords.end()), linkedRecords.end());
    const auto recordNode = [&linkedRecords, rows](int record) {
        return quint32(rows + size_t(std::lower_bound(linkedRecords.cbegin(), linkedRecords.cend(), record)
                                     - linkedRecords.cbegin()));
    };
    Links links(rows + linkedRecords.size());
    for (size_t i = 0; i < rows; ++i) {
        if (stopped(i))
            return false;
        for (quint32 m = m_mightStart[i]; m < m_mightStart[i + 1]; ++m)
            links.join(quint32(i), recordNode(m_might[m]));
    }
    std::vector<quint64> members; // (root << 32 | node)
    for (size_t i = 0; i < rows; ++i) {
        if (m_mightStart[i] < m_mightStart[i + 1])
            members.push_back(quint64(links.root(quint32(i))) << 32 | quint32(i));
    }
    for (size_t j = 0; j < linkedRecords.size(); ++j)
        members.push_back(quint64(links.root(quint32(rows + j))) << 32 | quint32(rows + j));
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
            if (node < rows)
                setRows.push_back(node);
            else
                setRecords.push_back(linkedRecords[node - rows]);
        }
        settle(setRows, setRecords);
        begin = end;
    }
    // What rows whose records could not be proved change of the rest (rule 5).
    if (!doubtRivalledByUnproven() || !nameUnproven(freeRecords))
        return false;
    m_settled = std::vector<Settled>();
    m_asked = std::vector<int>();
    m_mightStart = std::vector<quint32>();
    m_might = std::vector<int>();
    m_askedUnproven = std::vector<bool>();
    m_askedShown = std::vector<int>();
    m_unprovenRows = std::vector<std::pair<int, int>>();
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
    std::sort(m_deleted.begin(), m_deleted.end());
    return true;
}

// A row in question that gave back a record whole is in doubt: it is built from the
// values it shows.
void ImportMatch::rebuild(size_t place)
{
    const int row = m_asked[place];
    m_rebuilt.push_back(row);
    m_rebuiltShown.push_back(m_askedShown[place]);
    m_rowRecord[size_t(row)] = -1;
}

// The fewest fields of a record shape that holds `fields` of them.
int ImportMatch::shapeHolding(int fields) const
{
    return XlsxImport::shapeHolding(m_records.fieldCounts, m_records.fields, fields);
}

// An edited row that is the record: it keeps the record's bytes in every value it
// shows unchanged.
void ImportMatch::keepFromRecord(int row, int record)
{
    const QStringList values = m_records.rowValues(row);
    const QStringList recordValues = m_records.comparedValues(record);
    const QList<QByteArray> bytes = m_records.fieldBytes(record);
    const QList<QByteArray> encoded = m_records.rowBytes(row);
    for (int c = 0; c < m_records.fields; ++c) {
        const QByteArray held = bytes.value(c);
        if (!held.isNull() && values.value(c) == recordValues.value(c) && encoded.value(c) != held)
            m_kept.push_back({row, record, c});
    }
}

// keepFromRecord() of a row known to show the record's values of every field but
// `changed`.
void ImportMatch::keepBesideChanged(int row, int record, const std::vector<int> &changed)
{
    const auto unchanged = [&changed](int c) { return std::find(changed.cbegin(), changed.cend(), c) == changed.cend(); };
    const QByteArray built = m_records.rowRecordBytes ? m_records.rowRecordBytes(row) : QByteArray();
    if (built.isNull() || int(m_records.fieldSpans.size()) < m_records.fields || !m_records.recordBytes) {
        const QList<QByteArray> bytes = m_records.fieldBytes(record);
        const QList<QByteArray> ownFields = m_records.rowBytes(row);
        for (int c = 0; c < m_records.fields; ++c) {
            const QByteArray held = bytes.value(c);
            if (!held.isNull() && ownFields.value(c) != held && unchanged(c))
                m_kept.push_back({row, record, c});
        }
        return;
    }
    const QByteArray bytes = m_records.recordBytes(record);
    for (int c = 0; c < m_records.fields; ++c) {
        const auto span = m_records.fieldSpans[size_t(c)];
        if (span.first + span.second > bytes.size() || !unchanged(c))
            continue;
        if (span.first + span.second > built.size()
            || std::memcmp(built.constData() + span.first, bytes.constData() + span.first, size_t(span.second)) != 0)
            m_kept.push_back({row, record, c});
    }
}

// One set of rows in question and the records they might be (ascending), of two
// rows or records or more, or of a row whose records could not be proved: the rows
// are in doubt.
void ImportMatch::settle(const std::vector<size_t> &rows, const std::vector<int> &records)
{
    const int fields = m_records.fields;
    // What each row shows and would be written as, what each record shows and holds,
    // and the records (by place in the set) each row might be.
    const size_t rowCount = rows.size();
    std::vector<QStringList> rowValues(rowCount);
    std::vector<QList<QByteArray>> written(rowCount);
    std::vector<std::vector<size_t>> might(rowCount);
    std::vector<std::vector<size_t>> rowsOf(records.size());
    bool unproven = false;
    for (size_t t = 0; t < rowCount; ++t) {
        const size_t i = rows[t];
        unproven = unproven || m_askedUnproven[i];
        if (m_askedShown[i] >= 0) {
            rowValues[t] = m_records.comparedValues(m_askedShown[i]);
            if (m_records.builtFields) {
                written[t] = m_records.builtFields(rowValues[t]);
            } else {
                for (int c = 0; c < fields; ++c)
                    written[t] << m_records.encoded(c, rowValues[t].value(c));
            }
        } else {
            rowValues[t] = m_records.rowValues(m_asked[i]);
            written[t] = m_records.rowBytes(m_asked[i]);
        }
        while (written[t].size() < fields)
            written[t] << QByteArray();
        for (quint32 m = m_mightStart[i]; m < m_mightStart[i + 1]; ++m) {
            const size_t j = size_t(std::lower_bound(records.cbegin(), records.cend(), m_might[m]) - records.cbegin());
            might[t].push_back(j);
            rowsOf[j].push_back(t);
        }
    }
    std::vector<QStringList> recordValues;
    std::vector<QList<QByteArray>> recordBytes;
    for (const int r : records) {
        recordValues.push_back(m_records.comparedValues(r));
        recordBytes.push_back(m_records.fieldBytes(r));
    }
    // Bytes kept past the end of a row's record lengthen it to the shortest shape
    // that holds them, the fields between written empty.
    const auto keep = [&](size_t t, int c, const QByteArray &bytes) {
        const int end = shapeHolding(c + 1);
        for (int g = 0; g < end; ++g) {
            if (written[t].at(g).isNull() && rowValues[t].value(g).isEmpty())
                written[t][g] = m_records.encoded(g, QString());
        }
        written[t][c] = bytes;
    };
    // A value every row and every record of the set shows alike, with the same
    // bytes in every record, keeps them where the rows are no more than the
    // records and no row's records are unproven (others it was not compared with
    // may hold other bytes).
    const bool mayKeep = rowCount <= records.size() && !unproven;
    for (int c = 0; c < fields; ++c) {
        const QString shown = rowValues[0].value(c);
        const QByteArray held = recordBytes[0].value(c);
        bool alike = mayKeep && !held.isNull();
        for (size_t t = 1; t < rowCount && alike; ++t)
            alike = rowValues[t].value(c) == shown;
        for (size_t j = 0; j < records.size() && alike; ++j)
            alike = recordValues[j].value(c) == shown && recordBytes[j].value(c) == held;
        for (size_t t = 0; t < rowCount; ++t) {
            const int row = m_asked[rows[t]];
            if (alike) {
                if (written[t].at(c) != held)
                    m_kept.push_back({row, records[*std::min_element(might[t].cbegin(), might[t].cend())], c});
                keep(t, c, held);
                continue;
            }
            // A character that is no text, where a record the row might be shows it
            // too, is written as a blank.
            const QString value = rowValues[t].value(c);
            if (FieldValidation::unstorableCharacterAt(value) < 0)
                continue;
            const bool showsAny = std::any_of(might[t].cbegin(), might[t].cend(),
                                              [&](size_t j) { return recordValues[j].value(c) == value; });
            if (showsAny) {
                m_blanked.emplace_back(row, c);
                written[t][c] = m_records.encoded(c, withBlanks(value));
            }
        }
    }
    // The bytes of a record in a value that a row which might be it shows and
    // writes otherwise.
    std::vector<std::pair<int, int>> lost;
    for (size_t j = 0; j < records.size(); ++j) {
        for (int c = 0; c < fields; ++c) {
            const QByteArray held = recordBytes[j].value(c);
            if (held.isNull())
                continue;
            for (const size_t t : rowsOf[j]) {
                if (rowValues[t].value(c) == recordValues[j].value(c) && written[t].at(c) != held) {
                    lost.emplace_back(records[j], c);
                    break;
                }
            }
        }
    }
    for (const size_t i : rows) {
        if (m_askedShown[i] >= 0)
            rebuild(i);
    }
    if (rowCount < records.size()) {
        Unsure unsure;
        unsure.records = records;
        unsure.rows = int(rowCount);
        unsure.lost = lost;
        m_unsure.push_back(std::move(unsure));
    } else {
        m_lost.insert(m_lost.end(), lost.cbegin(), lost.cend());
    }
}

// Rows whose records could not be proved within the bound that show a value some
// record not given back holds other bytes for: which bytes they keep is in doubt,
// and they are named. Such a value that the table cannot store is written with
// blanks rather than refused.
bool ImportMatch::nameUnproven(const std::vector<int> &freeRecords)
{
    std::vector<std::tuple<int, quint32, size_t>> wanted; // (field, hash of the value, place in m_unprovenRows)
    for (size_t i = 0; i < m_unprovenRows.size(); ++i) {
        const QStringList values = m_records.rowValues(m_unprovenRows[i].first);
        for (int c = 0; c < m_records.fields; ++c) {
            if (!values.value(c).isEmpty())
                wanted.emplace_back(c, quint32(qHash(values.value(c))), i);
        }
    }
    if (wanted.empty())
        return true;
    std::sort(wanted.begin(), wanted.end());
    std::vector<bool> named(m_unprovenRows.size(), false);
    std::vector<quint64> index;
    for (size_t w = 0; w < wanted.size();) {
        const int c = std::get<0>(wanted[w]);
        index.clear();
        for (size_t k = 0; k < freeRecords.size(); ++k) {
            if (stopped(k))
                return false;
            const QString value = m_records.value(freeRecords[k], c);
            if (!value.isEmpty())
                index.push_back(quint64(quint32(qHash(value))) << 32 | quint32(freeRecords[k]));
        }
        std::sort(index.begin(), index.end());
        for (; w < wanted.size() && std::get<0>(wanted[w]) == c; ++w) {
            const size_t i = std::get<2>(wanted[w]);
            const int row = m_unprovenRows[i].first;
            const QString shown = m_records.rowValue(row, c);
            const quint64 low = quint64(std::get<1>(wanted[w])) << 32;
            const auto first = std::lower_bound(index.cbegin(), index.cend(), low);
            const auto last = std::upper_bound(first, index.cend(), low | 0xffffffffULL);
            bool showsAny = quint64(last - first) > m_records.workPerRow;
            bool other = showsAny;
            const QByteArray plain = m_records.encoded(c, shown);
            for (auto it = first; it != last && !other; ++it) {
                const int record = int(quint32(*it));
                if (m_records.value(record, c) != shown)
                    continue;
                showsAny = true;
                other = m_records.fieldBytes(record).value(c) != plain;
            }
            if (other)
                named[i] = true;
            if (showsAny && FieldValidation::unstorableCharacterAt(shown) >= 0)
                m_blanked.emplace_back(row, c);
        }
    }
    for (size_t i = 0; i < m_unprovenRows.size(); ++i) {
        if (named[i])
            m_unproven.push_back(m_unprovenRows[i].first);
    }
    std::sort(m_unproven.begin(), m_unproven.end());
    return true;
}

// A row settled as a record that keeps bytes the table does not show, where a row
// whose records could not be proved within the bound shows that record as much: the
// two might be each other's, so the bytes are in doubt and named. Where comparing
// every such pair would pass more than the bound, every such row is in doubt.
bool ImportMatch::doubtRivalledByUnproven()
{
    const std::vector<std::pair<int, int>> &unproven = m_unprovenRows;
    if (unproven.empty() || m_settled.empty())
        return true;
    const bool compare = quint64(unproven.size()) * quint64(m_settled.size())
                             <= m_records.workPerRow * quint64(m_settled.size() + unproven.size())
                         && unproven.size() <= 4096;
    const auto valuesShown = [](const QStringList &values) {
        return int(std::count_if(values.cbegin(), values.cend(), [](const QString &v) { return !v.isEmpty(); }));
    };
    std::vector<QStringList> unprovenValues;
    std::vector<int> unprovenShown;
    for (size_t u = 0; u < unproven.size(); ++u) {
        if (stopped(u))
            return false;
        const QStringList values = m_records.rowValues(unproven[u].first);
        unprovenShown.push_back(valuesShown(values));
        if (compare)
            unprovenValues.push_back(values);
    }
    // The bytes kept by each row, by row.
    std::vector<std::pair<int, size_t>> keptOf; // (row, place in m_kept)
    for (size_t k = 0; k < m_kept.size(); ++k)
        keptOf.emplace_back(m_kept[k].row, k);
    std::sort(keptOf.begin(), keptOf.end());
    std::vector<bool> dropped(m_kept.size(), false);
    for (size_t s = 0; s < m_settled.size(); ++s) {
        if (stopped(s))
            return false;
        const int row = m_settled[s].row;
        const int record = m_settled[s].record;
        const auto first = std::lower_bound(keptOf.cbegin(), keptOf.cend(), std::make_pair(row, size_t(0)));
        if (first == keptOf.cend() || first->first != row)
            continue; // nothing the table does not show is kept
        const QStringList recordValues = m_records.comparedValues(record);
        // The unproven row might show the record most where it shows it at least as
        // much as the records it was found to show most, and more than nothing. It
        // shows at most as many of the record's values as either has, less those
        // only one of them has.
        bool rivalled = false;
        const int shownByRecord = valuesShown(recordValues);
        for (size_t u = 0; u < unproven.size() && !rivalled; ++u) {
            const int least = std::max(unproven[u].second, 1);
            if (std::min(shownByRecord, unprovenShown[u]) - std::abs(shownByRecord - unprovenShown[u]) < least)
                continue;
            rivalled = !compare || ImportCandidates::shown(unprovenValues[u], recordValues, m_records.fields) >= least;
        }
        if (!rivalled)
            continue;
        for (auto it = first; it != keptOf.cend() && it->first == row; ++it) {
            const int c = m_kept[it->second].field;
            dropped[it->second] = true;
            m_lost.emplace_back(record, c);
            if (FieldValidation::unstorableCharacterAt(m_records.rowValue(row, c)) >= 0)
                m_blanked.emplace_back(row, c);
        }
    }
    KeptFields kept;
    for (size_t k = 0; k < m_kept.size(); ++k) {
        if (!dropped[k])
            kept.push_back(m_kept[k]);
    }
    m_kept.swap(kept);
    return true;
}
