#include "editing/importmatch.h"

#include <algorithm>
#include <utility>

#include <QHash>
#include <QPair>

ImportMatch::ImportMatch(Records records)
    : m_records(std::move(records))
    , m_claimed(size_t(qMax(0, m_records.count)), false)
    , m_inStep(size_t(qMax(0, m_records.count)), false)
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

std::vector<bool> ImportMatch::hiddenFields(int record, const QStringList &values, QList<QByteArray> *bytes) const
{
    *bytes = m_records.fieldBytes(record);
    std::vector<bool> hidden(size_t(m_records.fields), false);
    for (int c = 0; c < m_records.fields && c < bytes->size(); ++c) {
        const QByteArray &own = bytes->at(c);
        if (own.isNull())
            continue;
        const QByteArray anew = m_records.encoded(c, values.value(c));
        hidden[size_t(c)] = anew.isNull() || anew != own;
    }
    return hidden;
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
    for (size_t r = 0; r < n; ++r)
        m_order[r] = quint32(r);
    std::sort(m_order.begin(), m_order.end(), [this](quint32 a, quint32 b) {
        return m_keyOf[a] != m_keyOf[b] ? m_keyOf[a] < m_keyOf[b] : a < b;
    });
    m_skip.resize(n + 1);
    for (size_t p = 0; p <= n; ++p)
        m_skip[p] = quint32(p);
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

void ImportMatch::take(int record, int row, Take how)
{
    m_rowRecord[size_t(row)] = record;
    m_take[size_t(row)] = how;
    if (how != Take::Copy)
        m_claimed[size_t(record)] = true;
    // A copy too: the rows after it are expected to give back the records after it.
    m_anchorRecord = record;
    m_anchorRow = row;
}

int ImportMatch::addRow(const Row &row)
{
    const int k = m_rows++;
    m_rowRecord.push_back(-1);
    m_take.push_back(Take::None);
    // Rows come at the pace of the records: the record after the last one given back.
    const int expected = m_anchorRecord + (k - m_anchorRow);
    if (expected >= 0 && expected < m_records.count && !m_claimed[size_t(expected)] && rowShows(row, expected)) {
        take(expected, k, Take::InRun);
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
            take(record, k, Take::FileOrder);
            return record;
        }
    }
    for (size_t p = first; p < n && m_keyOf[m_order[p]] == key; ++p) {
        const int record = int(m_order[p]);
        if (rowShows(row, record)) {
            take(record, k, Take::Copy);
            return record;
        }
    }
    noteEdited(row, k);
    return -1;
}

void ImportMatch::noteEdited(const Row &row, int rowIndex)
{
    const int record = rowIndex;
    if (record >= m_records.count || m_claimed[size_t(record)])
        return;
    const QStringList values = valuesOf(record);
    QList<QByteArray> bytes;
    const std::vector<bool> hidden = hiddenFields(record, values, &bytes);
    if (std::find(hidden.cbegin(), hidden.cend(), true) == hidden.cend())
        return;
    int unchanged = 0;
    int changed = 0;
    std::vector<int> shownHidden;
    for (int c = 0; c < m_records.fields; ++c) {
        const QString value = values.value(c);
        if (!row.shows(c, value)) {
            ++changed;
            continue;
        }
        if (!value.isEmpty())
            ++unchanged;
        if (hidden[size_t(c)])
            shownHidden.push_back(c);
    }
    for (const int c : shownHidden)
        m_candidates.push_back({rowIndex, c, unchanged > changed});
}

std::vector<int> ImportMatch::fieldsMayKeep(int row) const
{
    std::vector<int> fields;
    for (auto it = m_candidates.crbegin(); it != m_candidates.crend() && it->row == row; ++it)
        fields.insert(fields.begin(), it->field);
    return fields;
}

bool ImportMatch::finish()
{
    return settleStep() && settleAlike() && settleKept();
}

// Where the table stands in step with the file, and the records given back by no
// row.
bool ImportMatch::settleStep()
{
    const int rows = m_rows;
    int outOfPlace = rows; // the first row giving back a record at another place
    for (int k = 0; k < rows; ++k) {
        const int record = m_rowRecord[size_t(k)];
        if (record >= 0 && record != k) {
            outOfPlace = k;
            break;
        }
    }
    int stepEnd = 0;
    if (outOfPlace == rows && rows == m_records.count) {
        stepEnd = rows;
    } else {
        for (int k = outOfPlace - 1; k >= 0; --k) {
            if (m_rowRecord[size_t(k)] == k) {
                stepEnd = k + 1;
                break;
            }
        }
    }
    for (int k = 0; k < rows; ++k) {
        if (m_rowRecord[size_t(k)] >= 0)
            continue;
        if (k < stepEnd && k < m_records.count && !m_claimed[size_t(k)])
            m_inStep[size_t(k)] = true;
        else
            m_editedOutOfStep = true;
    }
    for (int r = 0; r < m_records.count; ++r) {
        if (!m_claimed[size_t(r)] && !m_inStep[size_t(r)])
            m_deleted.push_back(r);
    }
    return true;
}

// Records shown alike whose bytes differ, where a row copies them or one of them
// is given back by no row: no row keeps the bytes of any of them.
bool ImportMatch::settleAlike()
{
    bool copies = false;
    for (int k = 0; k < m_rows && !copies; ++k)
        copies = m_take[size_t(k)] == Take::Copy;
    if (m_deleted.empty() && !copies)
        return true;
    if (!m_indexBuilt && !buildIndex())
        return false;
    std::vector<quint64> keys;
    for (const int r : m_deleted)
        keys.push_back(m_keyOf[size_t(r)]);
    for (int k = 0; k < m_rows; ++k) {
        if (m_take[size_t(k)] == Take::Copy)
            keys.push_back(m_keyOf[size_t(m_rowRecord[size_t(k)])]);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<quint64> ambiguous;
    const size_t n = m_order.size();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (stopped(i))
            return false;
        size_t p = firstOfKey(keys[i]);
        if (p + 1 >= n || m_keyOf[m_order[p + 1]] != keys[i])
            continue; // a record alone: nothing is like it
        const QList<QByteArray> first = m_records.fieldBytes(int(m_order[p]));
        for (++p; p < n && m_keyOf[m_order[p]] == keys[i]; ++p) {
            if (m_records.fieldBytes(int(m_order[p])) != first) {
                ambiguous.push_back(keys[i]);
                break;
            }
        }
    }
    if (ambiguous.empty())
        return true;
    for (int k = 0; k < m_rows; ++k) {
        const int record = m_rowRecord[size_t(k)];
        if (record < 0 || !std::binary_search(ambiguous.cbegin(), ambiguous.cend(), m_keyOf[size_t(record)]))
            continue;
        m_rowsAsShown.push_back(k);
        if (m_take[size_t(k)] == Take::Copy)
            continue;
        QList<QByteArray> bytes;
        const std::vector<bool> hidden = hiddenFields(record, m_records.values(record), &bytes);
        for (int c = 0; c < m_records.fields; ++c) {
            if (hidden[size_t(c)])
                m_lost.emplace_back(record, c);
        }
    }
    return true;
}

// The bytes edited rows in step keep: where the row shows more of its record
// unchanged than changed, and no other record that no row gives back exactly
// shows the value with other bytes.
bool ImportMatch::settleKept()
{
    using Shown = QPair<int, QString>; // field, value
    struct Bytes
    {
        QByteArray bytes;
        bool ambiguous = false;
    };
    QHash<Shown, Bytes> shown;
    std::vector<bool> fieldAsked(size_t(m_records.fields), false);
    std::vector<const Candidate *> kept;
    for (const Candidate &candidate : m_candidates) {
        const int record = candidate.row;
        if (!m_inStep[size_t(record)])
            continue;
        if (!candidate.evidence) {
            m_lost.emplace_back(record, candidate.field);
            continue;
        }
        const QString value = valuesOf(record).value(candidate.field);
        const QByteArray bytes = m_records.fieldBytes(record).value(candidate.field);
        auto found = shown.find(Shown(candidate.field, value));
        if (found == shown.end())
            shown.insert(Shown(candidate.field, value), Bytes{bytes, false});
        else if (found->bytes != bytes)
            found->ambiguous = true;
        fieldAsked[size_t(candidate.field)] = true;
        kept.push_back(&candidate);
    }
    if (!kept.empty()) {
        for (int r = 0; r < m_records.count; ++r) {
            if (stopped(size_t(r)))
                return false;
            if (m_claimed[size_t(r)])
                continue;
            const QStringList values = m_records.values(r);
            QList<QByteArray> bytes;
            for (int c = 0; c < m_records.fields; ++c) {
                if (!fieldAsked[size_t(c)])
                    continue;
                auto found = shown.find(Shown(c, values.value(c)));
                if (found == shown.end() || found->ambiguous)
                    continue;
                if (bytes.isEmpty())
                    bytes = m_records.fieldBytes(r);
                if (bytes.value(c) != found->bytes)
                    found->ambiguous = true;
            }
        }
    }
    for (const Candidate *candidate : kept) {
        const int record = candidate->row;
        if (shown.value(Shown(candidate->field, valuesOf(record).value(candidate->field))).ambiguous)
            m_lost.emplace_back(record, candidate->field);
        else
            m_kept.push_back({candidate->row, record, candidate->field});
    }
    std::sort(m_lost.begin(), m_lost.end());
    m_lost.erase(std::unique(m_lost.begin(), m_lost.end()), m_lost.end());
    return true;
}
