#include "editing/importmatch.h"

#include <algorithm>
#include <utility>

#include <QHash>
#include <QPair>
#include <QSet>

ImportMatch::ImportMatch(Records records)
    : m_records(std::move(records))
    , m_claimed(size_t(qMax(0, m_records.count)), false)
    , m_inStep(size_t(qMax(0, m_records.count)), false)
    , m_placeEvidence(size_t(qMax(0, m_records.count)), false)
    , m_unsure(size_t(qMax(0, m_records.count)), false)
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
    int unchanged = 0;
    int changed = 0;
    std::vector<bool> shows(size_t(m_records.fields), false);
    for (int c = 0; c < m_records.fields; ++c) {
        const QString value = values.value(c);
        shows[size_t(c)] = row.shows(c, value);
        if (!shows[size_t(c)])
            ++changed;
        else if (!value.isEmpty())
            ++unchanged;
    }
    const bool evidence = unchanged > changed;
    m_placeEvidence[size_t(record)] = evidence;
    QList<QByteArray> bytes;
    const std::vector<bool> hidden = hiddenFields(record, values, &bytes);
    // A row that shows less of the record unchanged than changed may be another
    // record: every value of this one whose bytes the table does not show is at
    // stake. One that shows more is this record, its other values changed.
    for (int c = 0; c < m_records.fields; ++c) {
        if (hidden[size_t(c)] && (shows[size_t(c)] || !evidence))
            m_candidates.push_back({rowIndex, c, evidence});
        else if (hidden[size_t(c)])
            m_changedHidden.emplace_back(rowIndex, c);
    }
}

std::vector<int> ImportMatch::fieldsMayKeep(int row) const
{
    std::vector<int> fields;
    for (auto it = m_candidates.crbegin(); it != m_candidates.crend() && it->row == row; ++it) {
        if (it->evidence)
            fields.insert(fields.begin(), it->field);
    }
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
    // The first place where the table is out of step: a row giving back a record at
    // another place, or the place of a record given back at another row (a row
    // moved away: the rows between may line up by chance).
    int outOfPlace = rows;
    for (int k = 0; k < rows; ++k) {
        const int record = m_rowRecord[size_t(k)];
        if (record >= 0 && record != k)
            outOfPlace = qMin(outOfPlace, qMin(k, record));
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
        if (k < stepEnd && k < m_records.count && !m_claimed[size_t(k)]) {
            m_inStep[size_t(k)] = true;
        } else {
            m_editedOutOfStep = true;
            m_strayAmongPlaces = m_strayAmongPlaces || k < m_records.count;
        }
    }
    for (int k = 0; k < rows && k < m_records.count && !m_strayAmongPlaces; ++k)
        m_strayAmongPlaces = m_take[size_t(k)] == Take::Copy;
    for (int r = 0; r < m_records.count; ++r) {
        if (!m_claimed[size_t(r)] && !m_inStep[size_t(r)])
            m_deleted.push_back(r);
    }
    return true;
}

// Records shown alike whose bytes differ, where a row copies them or one of them
// is given back by no row exactly: no row keeps the bytes of any of them.
bool ImportMatch::settleAlike()
{
    bool copies = false;
    for (int k = 0; k < m_rows && !copies; ++k)
        copies = m_take[size_t(k)] == Take::Copy;
    std::vector<int> notExact = m_deleted;
    for (int r = 0; r < m_records.count; ++r) {
        if (m_inStep[size_t(r)])
            notExact.push_back(r);
    }
    if (notExact.empty() && !copies)
        return true;
    if (!m_indexBuilt && !buildIndex())
        return false;
    std::vector<quint64> keys;
    for (const int r : notExact)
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
    // An edited row may be any of them.
    for (int r = 0; r < m_records.count; ++r) {
        if (std::binary_search(ambiguous.cbegin(), ambiguous.cend(), m_keyOf[size_t(r)]))
            m_unsure[size_t(r)] = true;
    }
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
// unchanged than changed, no other record might be the row (every record is
// given back by a row showing it exactly, and told apart from those shown alike,
// or by an edited row at its place that shows more of it unchanged than changed),
// and every record given back only by an edited row holds the same bytes there
// (with several rows edited, they may have been swapped).
bool ImportMatch::settleKept()
{
    // An edited row out of step, or a row copying a record given back already,
    // among the records' places may be any record, the one at an edited row's place
    // in step too (that row then a new or copied one). Rows after the last place
    // are rows added at the end.
    bool othersMayBeTheRow = m_strayAmongPlaces;
    for (int r = 0; r < m_records.count && !othersMayBeTheRow; ++r) {
        const bool exact = m_claimed[size_t(r)] && !m_unsure[size_t(r)];
        const bool confirmed = m_inStep[size_t(r)] && m_placeEvidence[size_t(r)] && !m_unsure[size_t(r)];
        othersMayBeTheRow = !exact && !confirmed;
    }
    // An edited row in step whose record is shown alike with others of other bytes
    // may be any of them: it keeps none of their bytes.
    for (int r = 0; r < m_records.count; ++r) {
        if (!m_inStep[size_t(r)] || !m_unsure[size_t(r)])
            continue;
        QList<QByteArray> bytes;
        const std::vector<bool> hidden = hiddenFields(r, m_records.values(r), &bytes);
        for (int c = 0; c < m_records.fields; ++c) {
            if (hidden[size_t(c)])
                m_lost.emplace_back(r, c);
        }
    }
    // The bytes of a value an edited row shows unchanged are its record's only
    // while the row cannot be another record given back only by an edited row,
    // moved and edited (two rows swapped and both edited, in a file whose records
    // share most of their values), whether it shows that value unchanged or was
    // edited to show it: every such record holds the same bytes there.
    QHash<int, QByteArray> firstBytes; // field -> the bytes the records in step hold there
    if (!othersMayBeTheRow) {
        for (const Candidate &candidate : m_candidates) {
            if (candidate.evidence && m_inStep[size_t(candidate.row)] && !m_unsure[size_t(candidate.row)])
                firstBytes.insert(candidate.field, QByteArray());
        }
    }
    QSet<int> bytesDiffer; // fields where they hold other bytes too
    QSet<int> seen;
    for (int r = 0; r < m_records.count && !firstBytes.isEmpty(); ++r) {
        if (stopped(size_t(r)))
            return false;
        if (!m_inStep[size_t(r)])
            continue;
        const QList<QByteArray> bytes = m_records.fieldBytes(r);
        for (auto it = firstBytes.begin(); it != firstBytes.end(); ++it) {
            const QByteArray value = bytes.value(it.key());
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                it.value() = value;
            } else if (value != it.value() || value.isNull() != it.value().isNull()) {
                bytesDiffer.insert(it.key());
            }
        }
    }
    // A value whose bytes the table does not show, changed by the row at its
    // record's place, is no visible edit where another row that keeps no record
    // whole shows it: that row may be the record, moved and edited, and the bytes
    // go with no word. They are named.
    QHash<QPair<int, QByteArray>, QList<int>> changed; // (field, value encoded) -> records
    QSet<int> changedFields;
    for (const auto &rowField : m_changedHidden) {
        const int record = rowField.first;
        if (!m_inStep[size_t(record)] || m_unsure[size_t(record)])
            continue;
        const QByteArray plain = m_records.encoded(rowField.second, valuesOf(record).value(rowField.second));
        if (plain.isNull())
            continue;
        changed[qMakePair(rowField.second, plain)] << record;
        changedFields.insert(rowField.second);
    }
    std::vector<std::pair<int, int>> heldFields; // (row, field) of the candidates, sorted
    for (const Candidate &candidate : m_candidates) {
        if (candidate.evidence)
            heldFields.emplace_back(candidate.row, candidate.field);
    }
    std::sort(heldFields.begin(), heldFields.end());
    for (int k = 0; k < m_rows && !changed.isEmpty() && m_records.rowBytes; ++k) {
        if (stopped(size_t(k)))
            return false;
        // A row that copies a record given back already may be another record,
        // edited to show it.
        const int copied = m_take[size_t(k)] == Take::Copy ? m_rowRecord[size_t(k)] : -1;
        if (m_rowRecord[size_t(k)] >= 0 && copied < 0)
            continue;
        const QList<QByteArray> bytes = copied < 0 ? m_records.rowBytes(k) : QList<QByteArray>();
        for (const int field : qAsConst(changedFields)) {
            // A value that may keep its record's bytes is held as those bytes until
            // now: what the row shows there is the record's value.
            const bool held = std::binary_search(heldFields.cbegin(), heldFields.cend(), std::make_pair(k, field));
            const int shownRecord = copied >= 0 ? copied : (held ? k : -1);
            const QByteArray shown = shownRecord >= 0
                ? m_records.encoded(field, valuesOf(shownRecord).value(field))
                : bytes.value(field);
            const auto it = changed.constFind(qMakePair(field, shown));
            if (it == changed.constEnd())
                continue;
            for (const int record : it.value()) {
                if (record != k)
                    m_lost.emplace_back(record, field);
            }
        }
    }
    for (const Candidate &candidate : m_candidates) {
        const int record = candidate.row;
        if (!m_inStep[size_t(record)] || m_unsure[size_t(record)])
            continue;
        if (!candidate.evidence || othersMayBeTheRow || bytesDiffer.contains(candidate.field))
            m_lost.emplace_back(record, candidate.field);
        else
            m_kept.push_back({candidate.row, record, candidate.field});
    }
    std::sort(m_lost.begin(), m_lost.end());
    m_lost.erase(std::unique(m_lost.begin(), m_lost.end()), m_lost.end());
    return true;
}
