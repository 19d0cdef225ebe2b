// The import's rule read plainly, apart from the program: every reading of a small
// table is tried. Nothing here is shared with ImportMatch (not even what "changed"
// means), so that a change of any of its definitions shows up as a disagreement.
//
// The rule, as this reading takes it:
//
// - A reading says of each row which record it is (each record at most once) or
//   that it is new. Its cost: the values a row shows otherwise than its record
//   (a value past a short record's end shows empty), plus, for each new row, its
//   values that are not empty.
// - A new row that shows a record whole is a copy: of the first record (in file
//   order) it shows whole that no row is and that no copy above it copies; else of
//   the first it shows whole. A copy of a record that no row is stands for it in
//   the order.
// - Of the readings of the least cost, those with the fewest pairs of rows (rows
//   that are records, and copies that stand for one) whose records stand in the
//   other order in the file.
// - What a reading writes for a row: for a record, the record built from the
//   values it shows, with the record's bytes in every field whose value it shows
//   unchanged (lengthening a short record built to hold them); for a copy, the
//   copied record's bytes; for any other new row, the record built from its values.
//   A record built from values takes the shortest shape that holds its last value
//   that is not empty.
// - Where every such reading writes the same bytes in a field of a row, those are
//   written; elsewhere the value as shown (a character that is no text as a
//   blank), in the record built from the row's values, lengthened only to hold
//   the bytes of a record that every reading keeps. A value that cannot be stored
//   is a fault: nothing is imported.
// - A record is deleted where no row is it and no copy copies it, in every such
//   reading. The bytes of a record in a field are named where some reading keeps
//   them (a row that is the record and shows that value unchanged, or a copy of
//   it) and no row that any reading keeps them in writes them.
// - Records and rows whose keeper (the row that is the record, else the first copy
//   of it) differs between the readings, linked by those readings, make sets; a set
//   of fewer rows than records is one that cannot be told apart, and names its
//   bytes with it.
#ifndef IMPORTRULEREADING_H
#define IMPORTRULEREADING_H

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ImportRuleReading
{

struct Table
{
    int fields = 0;
    // Field counts a record may have, ascending; empty: every record has them all.
    std::vector<int> shapes;
    QList<QList<QByteArray>> records; // each record's bytes, field by field (fewer: a shorter shape)
    QList<QStringList> recordValues;  // each record's values as the table shows them
    QList<QStringList> rows;          // the table's rows
    // The bytes a value is written as; null where it cannot be stored.
    std::function<QByteArray(int field, const QString &value)> encode;
};

struct Doubt
{
    std::vector<int> records; // ascending
    int rows = 0;
    std::vector<std::pair<int, int>> named; // (record, field), ascending
};

struct Reading
{
    QList<QList<QByteArray>> written; // each row's new record, field by field
    bool fault = false;
    std::vector<int> deleted;               // ascending
    std::vector<std::pair<int, int>> named; // bytes that go of records that stay: (record, field), ascending
    std::vector<Doubt> doubts;              // by their first record
    int readings = 0;                       // readings of the least cost and fewest pairs out of order
    int cost = 0;
};

namespace detail
{
inline QString valueAt(const QStringList &values, int field)
{
    return field < values.size() ? values.at(field) : QString();
}

inline bool isText(QChar c)
{
    return c != QChar(0xFFFD) && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c.unicode() != 0;
}

inline QString withBlanks(QString value)
{
    for (QChar &c : value) {
        if (!isText(c))
            c = QLatin1Char(' ');
    }
    return value;
}

// -1: new; records from 0.
using Choice = std::vector<int>;

class Reader
{
public:
    explicit Reader(const Table &table)
        : t(table)
        , n(table.records.size())
        , m(table.rows.size())
    {
        for (int k = 0; k < m; ++k) {
            std::vector<int> row;
            for (int r = 0; r < n; ++r) {
                int differ = 0;
                for (int c = 0; c < t.fields; ++c)
                    differ += valueAt(t.rows.at(k), c) == valueAt(t.recordValues.at(r), c) ? 0 : 1;
                row.push_back(differ);
            }
            changes.push_back(row);
            int filled = 0;
            for (int c = 0; c < t.fields; ++c)
                filled += valueAt(t.rows.at(k), c).isEmpty() ? 0 : 1;
            newCost.push_back(filled);
        }
        // The least each row can cost, for cutting readings short.
        least.assign(size_t(m) + 1, 0);
        for (int k = m - 1; k >= 0; --k) {
            int best = newCost[size_t(k)];
            for (int r = 0; r < n; ++r)
                best = std::min(best, changes[size_t(k)][size_t(r)]);
            least[size_t(k)] = least[size_t(k) + 1] + best;
        }
    }

    // Every reading of the least cost and the fewest pairs out of order. Readings
    // that cannot reach the least cost are left early; every other is tried whole.
    std::vector<Choice> best(int *bestCost)
    {
        Choice choice(size_t(m), -1);
        std::vector<bool> used(size_t(n), false);
        m_cost = -1;
        m_pairs = -1;
        m_best.clear();
        walk(0, 0, &choice, &used);
        *bestCost = m_cost;
        return m_best;
    }

    // The record each new row copies (-1: none), and whether it stands for it.
    void copies(const Choice &choice, std::vector<int> *copied, std::vector<bool> *stands) const
    {
        copied->assign(size_t(m), -1);
        stands->assign(size_t(m), false);
        std::vector<bool> isRow(size_t(n), false);
        for (const int r : choice) {
            if (r >= 0)
                isRow[size_t(r)] = true;
        }
        std::vector<bool> copiedAlready(size_t(n), false);
        for (int k = 0; k < m; ++k) {
            if (choice[size_t(k)] >= 0)
                continue;
            int first = -1;
            int freeOne = -1;
            for (int r = 0; r < n; ++r) {
                if (changes[size_t(k)][size_t(r)] != 0)
                    continue;
                if (first < 0)
                    first = r;
                if (freeOne < 0 && !isRow[size_t(r)] && !copiedAlready[size_t(r)])
                    freeOne = r;
            }
            if (freeOne >= 0) {
                (*copied)[size_t(k)] = freeOne;
                (*stands)[size_t(k)] = true;
                copiedAlready[size_t(freeOne)] = true;
            } else {
                (*copied)[size_t(k)] = first;
            }
        }
    }

    int outOfOrder(const Choice &choice) const
    {
        std::vector<int> copied;
        std::vector<bool> stands;
        copies(choice, &copied, &stands);
        std::vector<int> place(size_t(m), -1);
        for (int k = 0; k < m; ++k)
            place[size_t(k)] = choice[size_t(k)] >= 0 ? choice[size_t(k)] : (stands[size_t(k)] ? copied[size_t(k)] : -1);
        int pairs = 0;
        for (int a = 0; a < m; ++a) {
            for (int b = a + 1; b < m; ++b) {
                if (place[size_t(a)] >= 0 && place[size_t(b)] >= 0 && place[size_t(a)] > place[size_t(b)])
                    ++pairs;
            }
        }
        return pairs;
    }

    const Table &t;
    const int n;
    const int m;
    std::vector<std::vector<int>> changes;
    std::vector<int> newCost;

private:
    void walk(int k, int cost, Choice *choice, std::vector<bool> *used)
    {
        if (m_cost >= 0 && cost + least[size_t(k)] > m_cost)
            return;
        if (k == m) {
            const int pairs = outOfOrder(*choice);
            if (m_cost < 0 || cost < m_cost || (cost == m_cost && pairs < m_pairs)) {
                m_cost = cost;
                m_pairs = pairs;
                m_best.clear();
            }
            if (cost == m_cost && pairs == m_pairs)
                m_best.push_back(*choice);
            return;
        }
        (*choice)[size_t(k)] = -1;
        walk(k + 1, cost + newCost[size_t(k)], choice, used);
        for (int r = 0; r < n; ++r) {
            if ((*used)[size_t(r)])
                continue;
            (*used)[size_t(r)] = true;
            (*choice)[size_t(k)] = r;
            walk(k + 1, cost + changes[size_t(k)][size_t(r)], choice, used);
            (*used)[size_t(r)] = false;
        }
        (*choice)[size_t(k)] = -1;
    }

    std::vector<int> least;
    int m_cost = -1;
    int m_pairs = -1;
    std::vector<Choice> m_best;
};

// The fewest fields of a shape that holds `fields` of them.
inline int shapeHolding(const Table &t, int fields)
{
    for (const int shape : t.shapes) {
        if (shape >= fields)
            return shape;
    }
    return t.fields;
}

inline QList<QByteArray> built(const Table &t, const QStringList &values)
{
    int last = t.fields;
    while (last > 1 && valueAt(values, last - 1).isEmpty())
        --last;
    const int count = shapeHolding(t, last);
    QList<QByteArray> fields;
    for (int c = 0; c < count; ++c)
        fields << t.encode(c, valueAt(values, c));
    return fields;
}

// Puts bytes in field c of a record being written, lengthening it to the shortest
// shape that holds c with empty values.
inline void put(const Table &t, QList<QByteArray> *record, int c, const QByteArray &bytes)
{
    if (record->size() <= c) {
        const int shape = shapeHolding(t, c + 1);
        while (record->size() < shape)
            *record << t.encode(record->size(), QString());
    }
    (*record)[c] = bytes;
}
} // namespace detail

inline Reading read(const Table &t)
{
    using namespace detail;
    Reader reader(t);
    Reading out;
    const std::vector<Choice> readings = reader.best(&out.cost);
    out.readings = int(readings.size());
    const int n = reader.n;
    const int m = reader.m;

    // What each reading writes, copies and keeps.
    struct Keeping
    {
        std::vector<QList<QByteArray>> written;
        std::vector<std::vector<bool>> fromRecord; // per row and field: bytes of a record
        std::vector<int> copied;
        std::vector<int> keeper; // of each record: the row that is it, else its first copy, else -1
    };
    std::vector<Keeping> keepings;
    for (const Choice &choice : readings) {
        Keeping keeping;
        std::vector<bool> stands;
        reader.copies(choice, &keeping.copied, &stands);
        keeping.keeper.assign(size_t(n), -1);
        for (int k = 0; k < m; ++k) {
            const QStringList &row = t.rows.at(k);
            const int r = choice[size_t(k)];
            QList<QByteArray> w;
            std::vector<bool> from;
            if (r >= 0) {
                w = built(t, row);
                from.assign(size_t(t.fields), false);
                for (int c = 0; c < t.records.at(r).size(); ++c) {
                    if (valueAt(row, c) == valueAt(t.recordValues.at(r), c)) {
                        put(t, &w, c, t.records.at(r).at(c));
                        from[size_t(c)] = true;
                    }
                }
                keeping.keeper[size_t(r)] = k;
            } else if (keeping.copied[size_t(k)] >= 0) {
                w = t.records.at(keeping.copied[size_t(k)]);
                from.assign(size_t(t.fields), true);
            } else {
                w = built(t, row);
                from.assign(size_t(t.fields), false);
            }
            keeping.written.push_back(w);
            keeping.fromRecord.push_back(from);
        }
        for (int k = 0; k < m; ++k) {
            const int copied = keeping.copied[size_t(k)];
            if (choice[size_t(k)] < 0 && copied >= 0 && keeping.keeper[size_t(copied)] < 0)
                keeping.keeper[size_t(copied)] = k;
        }
        keepings.push_back(std::move(keeping));
    }

    // The bytes written: those every reading writes, else the value as shown.
    for (int k = 0; k < m; ++k) {
        const QStringList &row = t.rows.at(k);
        const QList<QByteArray> plain = built(t, row);
        const auto agreed = [&](int c, QByteArray *bytes) {
            bool present = true;
            for (size_t i = 0; i < keepings.size(); ++i) {
                const QList<QByteArray> &w = keepings[i].written[size_t(k)];
                const bool here = c < w.size();
                if (i == 0) {
                    present = here;
                    *bytes = here ? w.at(c) : QByteArray();
                } else if (here != present || (here && w.at(c) != *bytes)) {
                    return false;
                }
            }
            return present;
        };
        // A record built from the row's values, lengthened to hold the bytes of a
        // record every reading keeps past its end.
        int length = plain.size();
        for (int c = 0; c < t.fields; ++c) {
            QByteArray bytes;
            bool kept = true;
            for (const Keeping &keeping : keepings)
                kept = kept && keeping.fromRecord[size_t(k)][size_t(c)];
            if (kept && agreed(c, &bytes))
                length = std::max(length, c + 1);
        }
        length = shapeHolding(t, length);
        QList<QByteArray> w;
        for (int c = 0; c < length; ++c) {
            QByteArray bytes;
            w << (agreed(c, &bytes) ? bytes : t.encode(c, withBlanks(valueAt(row, c))));
        }
        out.written << w;
        for (const QByteArray &b : qAsConst(w))
            out.fault = out.fault || b.isNull();
    }

    // Deleted in every reading.
    for (int r = 0; r < n; ++r) {
        bool always = true;
        for (const Keeping &keeping : keepings)
            always = always && keeping.keeper[size_t(r)] < 0;
        if (always)
            out.deleted.push_back(r);
    }

    // Bytes named: some reading keeps them, and no row a reading keeps them in
    // writes them.
    std::set<std::pair<int, int>> named;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < t.records.at(r).size(); ++c) {
            bool kept = false;
            bool written = false;
            for (size_t i = 0; i < readings.size(); ++i) {
                for (int k = 0; k < m; ++k) {
                    const bool isIt = readings[i][size_t(k)] == r
                                      && valueAt(t.rows.at(k), c) == valueAt(t.recordValues.at(r), c);
                    const bool copiesIt = readings[i][size_t(k)] < 0 && keepings[i].copied[size_t(k)] == r;
                    if (!isIt && !copiesIt)
                        continue;
                    kept = true;
                    written = written
                              || (c < out.written.at(k).size() && out.written.at(k).at(c) == t.records.at(r).at(c));
                }
            }
            if (kept && !written)
                named.insert({r, c});
        }
    }

    // Records and rows whose keeper differs between readings, linked.
    std::vector<bool> unsureRecord(size_t(n), false);
    for (int r = 0; r < n; ++r) {
        for (const Keeping &keeping : keepings)
            unsureRecord[size_t(r)] = unsureRecord[size_t(r)] || keeping.keeper[size_t(r)] != keepings[0].keeper[size_t(r)];
    }
    // Rows and records as one set of nodes: rows first.
    std::vector<int> parent(size_t(m + n));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    const std::function<int(int)> root = [&](int x) { return parent[size_t(x)] == x ? x : root(parent[size_t(x)]); };
    std::vector<bool> inSet(size_t(m + n), false);
    for (int r = 0; r < n; ++r) {
        if (!unsureRecord[size_t(r)])
            continue;
        inSet[size_t(m + r)] = true;
        for (const Keeping &keeping : keepings) {
            const int k = keeping.keeper[size_t(r)];
            if (k < 0)
                continue;
            inSet[size_t(k)] = true;
            parent[size_t(root(k))] = root(m + r);
        }
    }
    std::map<int, std::pair<std::vector<int>, int>> sets; // root -> (records, rows)
    for (int x = 0; x < m + n; ++x) {
        if (!inSet[size_t(x)])
            continue;
        auto &set = sets[root(x)];
        if (x < m)
            ++set.second;
        else
            set.first.push_back(x - m);
    }
    std::set<int> inDoubt;
    for (const auto &entry : sets) {
        const auto &set = entry.second;
        if (set.second >= int(set.first.size()))
            continue;
        Doubt doubt;
        doubt.records = set.first;
        doubt.rows = set.second;
        for (const auto &p : named) {
            if (std::binary_search(doubt.records.cbegin(), doubt.records.cend(), p.first))
                doubt.named.push_back(p);
        }
        inDoubt.insert(doubt.records.cbegin(), doubt.records.cend());
        out.doubts.push_back(doubt);
    }
    for (const auto &p : named) {
        if (!inDoubt.count(p.first))
            out.named.push_back(p);
    }
    std::sort(out.doubts.begin(), out.doubts.end(),
              [](const Doubt &a, const Doubt &b) { return a.records.front() < b.records.front(); });
    return out;
}

} // namespace ImportRuleReading

#endif // IMPORTRULEREADING_H
