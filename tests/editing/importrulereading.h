// The import's rule read plainly, apart from the program: which rows of an
// imported table are which records of the open file, and what each new record is
// written as. Every row is compared with every record; nothing here is shared with
// ImportMatch or ImportCandidates (not even what "shows" means), so that a change
// of any of their definitions shows up as a disagreement with this reading.
//
// The rule, as this reading takes it:
//
// 1. A row that shows every value of a record is that record, whole. Rows are read
//    in order; a row's place is the record as far after the last record given back
//    whole as the row is after that record's row (the first record before any).
//    The row is the record at its place where it shows it and no row took it yet,
//    else the first record in file order it shows that no row took, else a copy
//    of the first record it shows.
// 2. Of records shown alike whose bytes differ, where one of them is taken by no
//    row, the rows that took one of them not at its place are in question: each
//    might be any of them that no row took at its place.
// 3. Any other row might be each record no row took (after 2) of which it shows the
//    most: values unchanged, not empty, less values changed (a value both leave
//    empty is neither), where that is above 0. A row that might be none is a new
//    record; a record that no row might be is deleted.
// 4. Rows and the records they might be, linked, make sets. Of a set of one row and
//    one record, the row is that record and keeps its bytes in every value it shows
//    unchanged. In any other set the rows are in doubt: a value that every row and
//    every record of the set shows alike, with the same bytes in every record,
//    keeps those bytes where the rows are no more than the records; any other value
//    is written as shown (a character that is no text as a blank, where a record
//    the row might be shows that value); a record's bytes in a value that a row
//    which might be it shows and writes otherwise are named (with the set where its
//    rows are fewer than its records).
//
// A record is built from the values a row shows in the shortest shape that holds
// its last value that is not empty; bytes kept past that end lengthen it to hold
// them (the fields between written empty). A value that cannot be stored and keeps
// no bytes is a fault: nothing is imported.
#ifndef IMPORTRULEREADING_H
#define IMPORTRULEREADING_H

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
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
    // Per row, the records it is (one) or might be (a set in doubt); none: a new
    // record.
    std::vector<std::vector<int>> recordsOf;
};

namespace detail
{
inline const QString &at(const QStringList &values, int field)
{
    static const QString none;
    return field < values.size() ? values.at(field) : none;
}

// The values of a row or a record as one text, to find those shown alike.
inline QString joined(const QStringList &values, int fields)
{
    QString text;
    for (int c = 0; c < fields; ++c)
        text += at(values, c) + QChar(0x1f);
    return text;
}

inline bool showsEvery(const QStringList &row, const QStringList &record, int fields)
{
    for (int c = 0; c < fields; ++c) {
        if (at(row, c) != at(record, c))
            return false;
    }
    return true;
}

inline int howMuch(const QStringList &row, const QStringList &record, int fields)
{
    int unchanged = 0;
    int changed = 0;
    for (int c = 0; c < fields; ++c) {
        const QString &mine = at(row, c);
        const QString &theirs = at(record, c);
        if (mine != theirs)
            ++changed;
        else if (!theirs.isEmpty())
            ++unchanged;
    }
    return unchanged - changed;
}

inline bool isText(QChar c)
{
    return c != QChar(0xFFFD) && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c.unicode() != 0;
}

inline bool holdsNoText(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return !isText(c); });
}

inline QString blanked(QString value)
{
    for (QChar &c : value) {
        if (!isText(c))
            c = QLatin1Char(' ');
    }
    return value;
}

inline QList<QByteArray> built(const Table &t, const QStringList &values)
{
    int last = 1;
    for (int c = 0; c < t.fields; ++c) {
        if (!at(values, c).isEmpty())
            last = c + 1;
    }
    int count = t.fields;
    for (const int shape : t.shapes) {
        if (shape >= last) {
            count = std::min(count, shape);
            break;
        }
    }
    QList<QByteArray> fields;
    for (int c = 0; c < count; ++c)
        fields << t.encode(c, at(values, c));
    return fields;
}

// Writes `bytes` into field c of a new record, lengthening it where it is shorter.
inline void put(const Table &t, QList<QByteArray> *record, int c, const QByteArray &bytes)
{
    while (record->size() <= c)
        *record << t.encode(record->size(), QString());
    (*record)[c] = bytes;
}
} // namespace detail

inline Reading read(const Table &t)
{
    using namespace detail;
    const int n = t.records.size();
    const int m = t.rows.size();
    const int fields = t.fields;

    // Records by the values they show, in file order.
    QHash<QString, std::vector<int>> shownAs;
    for (int r = 0; r < n; ++r)
        shownAs[joined(t.recordValues.at(r), fields)].push_back(r);

    // 1. Rows that show every value of a record.
    std::vector<int> whole(size_t(m), -1);
    std::vector<bool> atPlace(size_t(m), false);
    std::vector<bool> copy(size_t(m), false);
    std::vector<int> takenBy(size_t(n), -1);
    int lastRecord = -1;
    int lastRow = -1;
    for (int k = 0; k < m; ++k) {
        const int place = lastRecord + (k - lastRow);
        int record = -1;
        if (place >= 0 && place < n && takenBy[size_t(place)] < 0
            && showsEvery(t.rows.at(k), t.recordValues.at(place), fields)) {
            record = place;
            atPlace[size_t(k)] = true;
        }
        const std::vector<int> shown = shownAs.value(joined(t.rows.at(k), fields));
        for (const int r : shown) {
            if (record < 0 && takenBy[size_t(r)] < 0)
                record = r;
        }
        if (record < 0 && !shown.empty()) {
            record = shown.front();
            copy[size_t(k)] = true;
        }
        if (record < 0)
            continue;
        whole[size_t(k)] = record;
        if (!copy[size_t(k)])
            takenBy[size_t(record)] = k;
        lastRecord = record;
        lastRow = k;
    }

    // 2. Records shown alike whose bytes differ, one of them taken by no row.
    std::vector<std::vector<int>> alike(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        alike[size_t(r)] = shownAs.value(joined(t.recordValues.at(r), fields));
    std::vector<bool> inQuestion(size_t(m), false);
    std::vector<bool> open(size_t(n), false);
    for (int r = 0; r < n; ++r) {
        bool differ = false;
        bool left = false;
        for (const int q : alike[size_t(r)]) {
            differ = differ || t.records.at(q) != t.records.at(r);
            left = left || takenBy[size_t(q)] < 0;
        }
        open[size_t(r)] = differ && left;
    }
    for (int k = 0; k < m; ++k) {
        const int r = whole[size_t(k)];
        if (r >= 0 && !atPlace[size_t(k)] && !copy[size_t(k)] && open[size_t(r)])
            inQuestion[size_t(k)] = true;
    }
    for (int k = 0; k < m; ++k) {
        if (inQuestion[size_t(k)])
            takenBy[size_t(whole[size_t(k)])] = -1;
    }

    // 3. Who might be whom.
    std::vector<std::vector<int>> might(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        if (inQuestion[size_t(k)]) {
            for (const int q : alike[size_t(whole[size_t(k)])]) {
                if (takenBy[size_t(q)] < 0)
                    might[size_t(k)].push_back(q);
            }
            continue;
        }
        if (whole[size_t(k)] >= 0)
            continue;
        int most = 1;
        for (int r = 0; r < n; ++r) {
            if (takenBy[size_t(r)] >= 0)
                continue;
            const int score = howMuch(t.rows.at(k), t.recordValues.at(r), fields);
            if (score > most)
                might[size_t(k)].clear();
            if (score >= most) {
                most = score;
                might[size_t(k)].push_back(r);
            }
        }
    }

    Reading out;
    for (int k = 0; k < m; ++k) {
        const int r = whole[size_t(k)];
        const bool isWhole = r >= 0 && !inQuestion[size_t(k)];
        out.written << (isWhole ? t.records.at(r) : built(t, t.rows.at(k)));
        out.recordsOf.push_back(isWhole ? std::vector<int>{r} : might[size_t(k)]);
    }
    std::vector<std::vector<int>> rowsOf(static_cast<size_t>(n));
    for (int k = 0; k < m; ++k) {
        for (const int r : might[size_t(k)])
            rowsOf[size_t(r)].push_back(k);
    }
    for (int r = 0; r < n; ++r) {
        if (takenBy[size_t(r)] < 0 && rowsOf[size_t(r)].empty())
            out.deleted.push_back(r);
    }

    // 4. Sets of rows and the records they might be.
    std::vector<bool> rowSeen(size_t(m), false);
    std::vector<bool> recordSeen(size_t(n), false);
    for (int first = 0; first < m; ++first) {
        if (rowSeen[size_t(first)] || might[size_t(first)].empty())
            continue;
        std::vector<int> rows{first};
        std::vector<int> records;
        rowSeen[size_t(first)] = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            for (const int r : might[size_t(rows[i])]) {
                if (recordSeen[size_t(r)])
                    continue;
                recordSeen[size_t(r)] = true;
                records.push_back(r);
                for (const int k : rowsOf[size_t(r)]) {
                    if (!rowSeen[size_t(k)]) {
                        rowSeen[size_t(k)] = true;
                        rows.push_back(k);
                    }
                }
            }
        }
        std::sort(rows.begin(), rows.end());
        std::sort(records.begin(), records.end());
        if (rows.size() == 1 && records.size() == 1 && !inQuestion[size_t(rows[0])]) {
            const int k = rows[0];
            const int r = records[0];
            for (int c = 0; c < t.records.at(r).size(); ++c) {
                if (at(t.rows.at(k), c) == at(t.recordValues.at(r), c))
                    put(t, &out.written[k], c, t.records.at(r).at(c));
            }
            continue;
        }
        // In doubt.
        for (int c = 0; c < fields; ++c) {
            const QString value = at(t.rows.at(rows[0]), c);
            bool alikeAll = rows.size() <= records.size();
            for (const int k : rows)
                alikeAll = alikeAll && at(t.rows.at(k), c) == value;
            const QByteArray bytes = c < t.records.at(records[0]).size() ? t.records.at(records[0]).at(c) : QByteArray();
            for (const int r : records) {
                alikeAll = alikeAll && at(t.recordValues.at(r), c) == value && c < t.records.at(r).size()
                           && t.records.at(r).at(c) == bytes;
            }
            for (const int k : rows) {
                if (alikeAll) {
                    put(t, &out.written[k], c, bytes);
                    continue;
                }
                const QString shown = at(t.rows.at(k), c);
                if (!holdsNoText(shown))
                    continue;
                bool someShows = false;
                for (const int r : might[size_t(k)])
                    someShows = someShows || at(t.recordValues.at(r), c) == shown;
                if (someShows && c < out.written.at(k).size())
                    out.written[k][c] = t.encode(c, blanked(shown));
            }
        }
        std::vector<std::pair<int, int>> named;
        for (const int r : records) {
            for (int c = 0; c < t.records.at(r).size(); ++c) {
                for (const int k : rowsOf[size_t(r)]) {
                    if (at(t.rows.at(k), c) == at(t.recordValues.at(r), c)
                        && (c >= out.written.at(k).size() || out.written.at(k).at(c) != t.records.at(r).at(c))) {
                        named.emplace_back(r, c);
                        break;
                    }
                }
            }
        }
        if (rows.size() < records.size()) {
            out.doubts.push_back({records, int(rows.size()), named});
        } else {
            out.named.insert(out.named.end(), named.cbegin(), named.cend());
        }
    }
    for (const QList<QByteArray> &record : qAsConst(out.written)) {
        out.fault = out.fault
                    || std::any_of(record.cbegin(), record.cend(), [](const QByteArray &b) { return b.isNull(); });
    }
    std::sort(out.named.begin(), out.named.end());
    std::sort(out.doubts.begin(), out.doubts.end(),
              [](const Doubt &a, const Doubt &b) { return a.records.front() < b.records.front(); });
    return out;
}

} // namespace ImportRuleReading

#endif // IMPORTRULEREADING_H
