// Which rows of an imported table are which records: the rule driven with records
// and rows, no workbooks. A generator builds files whose values do not show all
// their bytes and tables a user made of them (sorted, rows swapped, moved, deleted,
// inserted blank, new or copied, cells edited, blank rows of other programs); an
// oracle that knows where each row came from checks every outcome.
//
// TAV_IMPORTMATCH_LONG=N runs N more tables of 10,000 - 20,000 records;
// TAV_IMPORTMATCH_SEEDS=A-B the small tables of other seeds (the build runs seeds
// up to 30,000 so, a range a test).
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include <QHash>
#include <QSet>
#include <QtTest>

#include "editing/importmatch.h"
#include "importrulereading.h"

namespace {

// Fields of 8 bytes: a code, a name, an amount, a memo, and three that most
// records share (a date, a currency, a return code), as the records of one
// interface file do. A record may hold fewer fields (a FIXED file of records of
// every length): one built from a row holds those up to its last value that is not
// empty. What a field shows: its bytes without trailing blanks and
// '~' (a full-width blank the table does not show); "-0000" shows as "0"; a '^'
// or a '`' is a character cut at the field's end (two such of other bytes), shown
// as U+FFFD, which cannot be stored.
// Records hold such bytes in several fields at once, the shared ones too.
constexpr int kFields = 7;
constexpr int kWidth = 8;

QString shown(const QByteArray &bytes)
{
    QByteArray b = bytes;
    while (!b.isEmpty() && (b.endsWith(' ') || b.endsWith('~')))
        b.chop(1);
    if (b.startsWith('-') && b.size() > 1 && b.mid(1).count('0') == b.size() - 1)
        return QStringLiteral("0");
    QString text = QString::fromLatin1(b);
    text.replace(QLatin1Char('^'), QChar(QChar::ReplacementCharacter));
    text.replace(QLatin1Char('`'), QChar(QChar::ReplacementCharacter));
    return text;
}

// The bytes a shown value is stored as; null when it cannot be.
QByteArray encoded(const QString &value)
{
    if (value.contains(QChar(QChar::ReplacementCharacter)) || value.size() > kWidth)
        return QByteArray();
    return value.toLatin1().leftJustified(kWidth, ' ');
}

// The key of shown values, the fields a short record lacks shown empty.
quint64 keyOf(QStringList values)
{
    while (values.size() < kFields)
        values << QString();
    return qHash(values.join(QChar(0x1f)), 7) | (quint64(qHash(values.join(QChar(0x1e)), 11)) << 32);
}

struct Record
{
    QList<QByteArray> fields;
    // As many values as the record has fields.
    QStringList values() const
    {
        QStringList v;
        for (const QByteArray &f : fields)
            v << shown(f);
        return v;
    }
    // One per field of the layout: a field beyond a short record shows empty.
    const QStringList &texts() const
    {
        if (shownTexts.isEmpty()) {
            shownTexts = values();
            while (shownTexts.size() < kFields)
                shownTexts << QString();
        }
        return shownTexts;
    }
    mutable QStringList shownTexts; // made once the fields are all there
};

struct TableRow
{
    QStringList texts;
    int origin = -1; // the record the row was made from; -1 a new row
};

class TextRow : public ImportMatch::Row
{
public:
    explicit TextRow(const QStringList &texts)
        : m_texts(texts)
    {
    }
    quint64 key() const override { return keyOf(m_texts); }
    bool shows(int field, const QString &value) const override { return m_texts.value(field) == value; }

private:
    const QStringList &m_texts;
};

// The generator: a file and a table the user made of it.
struct Case
{
    QList<Record> records;
    QList<TableRow> rows;
    // Records of one shape, all fields (an OFD file's): a record built from a row
    // holds all fields too.
    bool oneShape = false;
};

bool showsMostOf(const QStringList &row, const QStringList &values);
bool mightBe(const QStringList &row, const QStringList &values);
int margin(const QStringList &row, const QStringList &values);

// `inPlace`: every record shows a code of its own, and the user only edits cells
// of rows other than the code (one or two each, the row still showing more of its
// record unchanged than changed) and deletes rows; the table may then never ask
// about bytes.
Case generate(quint32 seed, int minRecords, int maxRecords, bool inPlace = false)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % quint32(n)); };
    // Few values, so that records are often shown alike.
    const auto pool = [](const QList<QByteArray> &values) {
        QList<QByteArray> padded;
        for (const QByteArray &v : values)
            padded << v.leftJustified(kWidth, ' ');
        return padded;
    };
    const QList<QByteArray> codes = pool({"A1", "A2", "A3", "B1", "B2"});
    const QList<QByteArray> names = pool({"ZW", "ZW~", "ZW~~", "ZWa^", "ZWa^^", "AB", "  AB", ""});
    const QList<QByteArray> amounts = pool({"000001", "000002", "-00000", "000000", "     2", ""});
    const QList<QByteArray> memos = pool({"", "~~~~~~~~", "~~", "memo", "memo~"});
    const QList<QByteArray> dates = pool({"240102", "240102", "240102~", "240103", "240103^"});
    const QList<QByteArray> currencies = pool({"156", "156", "156~", "156^"});
    const QList<QByteArray> returns = pool({"0000", "0000", "0000~", "-0000", "9999"});
    const QList<QList<QByteArray>> pools{codes, names, amounts, memos, dates, currencies, returns};
    Case c;
    const int count = minRecords + pick(maxRecords - minRecords + 1);
    for (int i = 0; i < count; ++i) {
        Record r;
        const bool blank = !inPlace && pick(10) == 0;
        // A record of a shorter shape (FIXED) lacks its last fields: it shows them empty.
        const int fields = !inPlace && pick(12) == 0 ? kFields - 1 - pick(kFields - 1) : kFields;
        for (int f = 0; f < fields; ++f)
            r.fields << (blank ? QByteArray(kWidth, ' ') : pools.at(f).at(pick(pools.at(f).size())));
        if (inPlace) // a code of its own, at times with a full-width blank
            r.fields[0] = (QByteArray("U") + QByteArray::number(i, 36)).leftJustified(kWidth - 1, ' ')
                          + (pick(3) == 0 ? "~" : " ");
        c.records << r;
    }
    for (int i = 0; i < count; ++i)
        c.rows << TableRow{c.records.at(i).texts(), i};
    const auto shownPick = [&](int f) { return shown(pools.at(f).at(pick(pools.at(f).size()))); };
    if (inPlace) {
        const int operations = 1 + pick(4) + (count >= 1000 ? pick(count / 10) : 0);
        QMultiHash<int, int> edited; // rows edited, once per cell
        for (int op = 0; op < operations; ++op) {
            const int n = c.rows.size();
            if (pick(3) == 0) {
                c.rows.removeAt(pick(n));
                continue;
            }
            // At most two cells of a row, and never so many that it shows less of
            // its record unchanged than changed.
            const int k = pick(n);
            if (edited.count(c.rows.at(k).origin) >= 2)
                continue;
            const int f = 1 + pick(kFields - 1);
            QString value = pick(3) ? shownPick(f) : QStringLiteral("e%1").arg(pick(100));
            value.remove(QChar(QChar::ReplacementCharacter));
            QStringList texts = c.rows.at(k).texts;
            texts[f] = value;
            if (!showsMostOf(texts, c.records.at(c.rows.at(k).origin).texts()))
                continue;
            edited.insert(c.rows.at(k).origin, f);
            c.rows[k].texts = texts;
        }
        return c;
    }
    // Small tables get a few changes; large ones as many as a user's afternoon.
    const int operations = 1 + pick(4) + (count >= 1000 ? pick(count / 20) : 0);
    int fresh = 0;
    for (int op = 0; op < operations; ++op) {
        const int n = c.rows.size();
        switch (pick(12)) {
        case 0: { // sort by a column
            const int f = pick(kFields);
            const bool descending = pick(2);
            std::stable_sort(c.rows.begin(), c.rows.end(), [&](const TableRow &a, const TableRow &b) {
                return descending ? b.texts.value(f) < a.texts.value(f) : a.texts.value(f) < b.texts.value(f);
            });
            break;
        }
        case 1: // swap two rows
            if (n >= 2)
                c.rows.swapItemsAt(pick(n), pick(n));
            break;
        case 2: // delete a row
            if (n >= 1)
                c.rows.removeAt(pick(n));
            break;
        case 3: // a blank row
            c.rows.insert(pick(n + 1), TableRow{QVector<QString>(kFields).toList(), -1});
            break;
        case 4: { // a new row
            TableRow row{QStringList{QStringLiteral("N%1").arg(++fresh)}, -1};
            for (int f = 1; f < kFields; ++f)
                row.texts << shownPick(f);
            for (QString &t : row.texts)
                t.remove(QChar(QChar::ReplacementCharacter));
            c.rows.insert(pick(n + 1), row);
            break;
        }
        case 5: // a copied row
            if (n >= 1)
                c.rows.insert(pick(n + 1), c.rows.at(pick(n)));
            break;
        case 6: // a row moved
            if (n >= 2)
                c.rows.move(pick(n), pick(n));
            break;
        case 7: // two rows swapped, and a cell of each edited
            if (n >= 2) {
                const int a = pick(n);
                const int b = pick(n);
                c.rows.swapItemsAt(a, b);
                for (const int k : {a, b}) {
                    const int f = pick(kFields);
                    QString value = shownPick(f);
                    value.remove(QChar(QChar::ReplacementCharacter));
                    c.rows[k].texts[f] = value;
                }
            }
            break;
        case 8: // the values of one field of two rows exchanged in place (two codes)
            if (n >= 2) {
                const int a = pick(n);
                const int b = pick(n);
                const int f = pick(3) ? 0 : pick(kFields);
                std::swap(c.rows[a].texts[f], c.rows[b].texts[f]);
            }
            break;
        default: { // cells edited: another value of the pool, or a new one
            const int cells = 1 + pick(3);
            for (int e = 0; e < cells && n > 0; ++e) {
                TableRow &row = c.rows[pick(n)];
                const int f = pick(kFields);
                QString value = pick(3) ? shownPick(f) : QStringLiteral("e%1").arg(pick(100));
                value.remove(QChar(QChar::ReplacementCharacter));
                row.texts[f] = value;
            }
            break;
        }
        }
    }
    // A row of empty cells at the end is no row to the reader.
    while (!c.rows.isEmpty()
           && std::all_of(c.rows.last().texts.cbegin(), c.rows.last().texts.cend(),
                          [](const QString &t) { return t.isEmpty(); }))
        c.rows.removeLast();
    return c;
}

struct Outcome
{
    QList<QList<QByteArray>> rows; // the new records' fields (null: a value that cannot be stored)
    bool fault = false;            // a value cannot be stored: the import stops with a message
    std::vector<int> deleted;
    std::vector<std::pair<int, int>> lost;
    std::vector<ImportMatch::Unsure> unsure;
    std::vector<int> unproven;
    // Whether the record, or its value in the field, is named by the question.
    bool named(int record, int field) const
    {
        if (std::binary_search(deleted.cbegin(), deleted.cend(), record)
            || std::binary_search(lost.cbegin(), lost.cend(), std::make_pair(record, field)))
            return true;
        return std::any_of(unsure.cbegin(), unsure.cend(), [&](const ImportMatch::Unsure &u) {
            return std::binary_search(u.records.cbegin(), u.records.cend(), record);
        });
    }
};

// The fields of the record built from a row's texts (null: a value that cannot be
// stored): those up to its last value that is not empty, or all of one shape.
QList<QByteArray> builtRow(const QStringList &texts, bool *fault, bool oneShape = false)
{
    int count = kFields;
    while (!oneShape && count > 1 && texts.value(count - 1).isEmpty())
        --count;
    QList<QByteArray> out;
    for (int f = 0; f < count; ++f) {
        const QByteArray b = encoded(texts.value(f));
        if (fault)
            *fault = *fault || b.isNull();
        out << b;
    }
    return out;
}

// Writes bytes kept into field f of a new record, lengthening it with empty fields
// where it is shorter.
void putKept(QList<QByteArray> *fields, int f, const QByteArray &bytes)
{
    while (fields->size() <= f)
        *fields << encoded(QString());
    (*fields)[f] = bytes;
}

// The case's records as the match is told of them (the case outlives the match).
ImportMatch::Records recordsOf(const Case &c)
{
    ImportMatch::Records records;
    records.count = c.records.size();
    records.fields = kFields;
    records.values = [&c](int r) { return c.records.at(r).values(); };
    records.comparedValues = [&c](int r) { return c.records.at(r).texts(); };
    records.value = [&c](int r, int f) { return c.records.at(r).texts().at(f); };
    records.key = keyOf;
    records.fieldBytes = [&c](int r) { return c.records.at(r).fields; };
    records.encoded = [](int, const QString &value) { return encoded(value); };
    records.rowValues = [&c](int row) { return c.rows.at(row).texts; };
    records.rowValue = [&c](int row, int f) { return c.rows.at(row).texts.value(f); };
    records.builtFields = [&c](const QStringList &values) { return builtRow(values, nullptr, c.oneShape); };
    for (int f = 1; f <= kFields && !c.oneShape; ++f)
        records.fieldCounts.push_back(f);
    records.rowBytes = [&c](int row) { return builtRow(c.rows.at(row).texts, nullptr, c.oneShape); };
    records.recordBytes = [&c](int r) { return c.records.at(r).fields.join(); };
    records.rowRecordBytes = [&c](int row) {
        bool fault = false;
        const QByteArray bytes = builtRow(c.rows.at(row).texts, &fault, c.oneShape).join();
        return fault ? QByteArray() : bytes;
    };
    for (int f = 0; f < kFields; ++f)
        records.fieldSpans.emplace_back(f * kWidth, kWidth);
    return records;
}

// A value written where its bytes are in doubt: a character that is no text as a blank.
QString withBlanks(QString value)
{
    value.replace(QChar(QChar::ReplacementCharacter), QLatin1Char(' '));
    return value;
}

// The new records' fields of a match that has finished, as the import builds them.
Outcome outcomeOf(const Case &c, const ImportMatch &match, const QList<int> &given)
{
    Outcome out;
    for (int k = 0; k < c.rows.size(); ++k)
        out.rows << (given.at(k) >= 0 ? c.records.at(given.at(k)).fields
                                      : builtRow(c.rows.at(k).texts, nullptr, c.oneShape));
    // The values a row shows, as the record it was built from shows them.
    QList<QStringList> texts;
    for (const TableRow &row : c.rows)
        texts << row.texts;
    for (const int row : match.rowsRebuilt()) {
        const int record = match.recordOfRow(row);
        texts[row] = c.records.at(match.shownRecordOfRow(row)).texts();
        out.rows[row] = record >= 0 ? c.records.at(record).fields : builtRow(texts.at(row), nullptr, c.oneShape);
    }
    for (const ImportMatch::KeptField &kept : match.keptFields())
        putKept(&out.rows[kept.row], kept.field, c.records.at(kept.record).fields.at(kept.field));
    for (const auto &blanked : match.blankedFields())
        out.rows[blanked.first][blanked.second] = encoded(withBlanks(texts.at(blanked.first).at(blanked.second)));
    // A value that cannot be stored and keeps no bytes is a fault of its row.
    for (const auto &fields : qAsConst(out.rows))
        out.fault = out.fault || std::any_of(fields.cbegin(), fields.cend(), [](const QByteArray &b) { return b.isNull(); });
    out.deleted = match.deletedRecords();
    out.lost = match.lostFields();
    out.unsure = match.unsure();
    out.unproven = match.unprovenRows();
    return out;
}

// `workPerRow`: the bound of the index (0: as the import has it); `bytes`: whether
// rows are told from records by their bytes first.
Outcome importRows(const Case &c, quint64 workPerRow = 0, bool bytes = true)
{
    ImportMatch::Records records = recordsOf(c);
    if (!bytes) {
        records.recordBytes = nullptr;
        records.rowRecordBytes = nullptr;
    }
    if (workPerRow > 0)
        records.workPerRow = workPerRow;
    ImportMatch match(records);
    QList<int> given;
    for (const TableRow &row : c.rows)
        given << match.addRow(TextRow(row.texts));
    if (!match.finish())
        qFatal("the match stopped");
    return outcomeOf(c, match, given);
}

// Whether a row shows more of the values (not empty) unchanged than changed.
bool showsMostOf(const QStringList &row, const QStringList &values)
{
    return margin(row, values) > 0;
}

// Whether a row might be a record: it shows more of its values (not empty)
// unchanged than changed.
bool mightBe(const QStringList &row, const QStringList &values)
{
    return margin(row, values) > 0;
}

// How much of a record a row shows: values (not empty) unchanged less changed.
int margin(const QStringList &row, const QStringList &values)
{
    int unchanged = 0;
    int changed = 0;
    for (int f = 0; f < kFields; ++f) {
        if (row.value(f) != values.value(f))
            ++changed;
        else if (!values.value(f).isEmpty())
            ++unchanged;
    }
    return unchanged - changed;
}

// How many values a row shows changed.
int changedCount(const QStringList &row, const QStringList &values)
{
    int changed = 0;
    for (int f = 0; f < kFields; ++f)
        changed += row.value(f) != values.value(f) ? 1 : 0;
    return changed;
}

// The oracle of tables only edited in place (and rows deleted), each row showing a
// code no other record shows: nothing is asked about bytes, every record no row
// came from is deleted, and every value shown unchanged keeps its bytes.
QString checkInPlace(const Case &c, const Outcome &out)
{
    // A code proves nothing on its own: where an edited row shows a record whose row
    // is gone or edited as much as its own, it is in doubt, and only the general
    // oracle holds.
    QSet<int> unchangedRows;
    for (const TableRow &row : c.rows) {
        if (row.texts == c.records.at(row.origin).texts())
            unchangedRows.insert(row.origin);
    }
    for (const TableRow &row : c.rows) {
        if (unchangedRows.contains(row.origin))
            continue;
        const int own = margin(row.texts, c.records.at(row.origin).texts());
        for (int r = 0; r < c.records.size(); ++r) {
            if (r != row.origin && !unchangedRows.contains(r) && margin(row.texts, c.records.at(r).texts()) >= own)
                return QString();
        }
    }
    if (!out.lost.empty() || !out.unsure.empty())
        return QStringLiteral("asked about bytes: %1 values, %2 sets").arg(out.lost.size()).arg(out.unsure.size());
    std::vector<int> gone;
    QSet<int> origins;
    for (const TableRow &row : c.rows)
        origins.insert(row.origin);
    for (int r = 0; r < c.records.size(); ++r) {
        if (!origins.contains(r))
            gone.push_back(r);
    }
    if (gone != out.deleted)
        return QStringLiteral("deleted %1 records, named %2").arg(gone.size()).arg(out.deleted.size());
    if (out.fault)
        return QStringLiteral("a value was refused");
    for (int k = 0; k < c.rows.size(); ++k) {
        const Record &record = c.records.at(c.rows.at(k).origin);
        for (int f = 0; f < record.fields.size(); ++f) {
            if (c.rows.at(k).texts.at(f) == record.texts().at(f) && out.rows.at(k).value(f) != record.fields.at(f))
                return QStringLiteral("row %1 field %2 lost its bytes").arg(k).arg(f);
        }
    }
    return QString();
}

// The oracle's view of where rows came from, where nothing can tell.
// A row at a record's place that shows it exactly is that record (an edit that
// made another record look exactly like it tells nothing), and rows made from it
// that show it no longer are new rows. Its place is the record after the one the
// last row showing a record exactly showed.
// A record that no row gives back (every row made from it shows another record
// exactly) is edited in a new row where that row is
// the only row that might be it and it is the only such record the row might be:
// nothing tells the two apart, for the user either. Where two rows might be it,
// or the row might be two such records, the doubt must be named.
Case withNewRowsAsEdits(Case c, QList<int> *unclaimedRecords)
{
    std::vector<bool> taken(size_t(c.records.size()), false);
    int anchorRecord = -1;
    int anchorRow = -1;
    for (int k = 0; k < c.rows.size(); ++k) {
        TableRow &row = c.rows[k];
        const int expected = anchorRecord + (k - anchorRow);
        if (expected >= 0 && expected < c.records.size() && !taken[size_t(expected)]
            && row.texts == c.records.at(expected).texts()) {
            for (TableRow &other : c.rows) {
                if (other.origin == expected && other.texts != c.records.at(expected).texts())
                    other.origin = -1;
            }
            row.origin = expected;
            taken[size_t(expected)] = true;
            anchorRecord = expected;
            anchorRow = k;
            continue;
        }
        // Another record shown exactly: the first not taken, else the first (a copy).
        int shown = -1;
        for (int r = 0; r < c.records.size(); ++r) {
            if (c.records.at(r).texts() != row.texts)
                continue;
            if (shown < 0)
                shown = r;
            if (!taken[size_t(r)]) {
                shown = r;
                taken[size_t(r)] = true;
                break;
            }
        }
        if (shown >= 0) {
            anchorRecord = shown;
            anchorRow = k;
        }
    }
    QSet<quint64> recordKeys;
    for (const Record &record : qAsConst(c.records))
        recordKeys.insert(keyOf(record.texts()));
    // A row that shows another record exactly is that record (or a copy of it), not
    // the one it was made from.
    for (TableRow &row : c.rows) {
        if (row.origin >= 0 && row.texts != c.records.at(row.origin).texts() && recordKeys.contains(keyOf(row.texts)))
            row.origin = -1;
    }
    QSet<int> givenBack; // by a row made from it that shows it, or shows no record exactly
    QList<int> edited;   // rows that show no record exactly
    for (int k = 0; k < c.rows.size(); ++k) {
        const TableRow &row = c.rows.at(k);
        const bool exact = recordKeys.contains(keyOf(row.texts));
        if (!exact)
            edited << k;
        if (row.origin >= 0 && (!exact || row.texts == c.records.at(row.origin).texts()))
            givenBack.insert(row.origin);
    }
    QList<int> unclaimed;
    for (int r = 0; r < c.records.size(); ++r) {
        if (!givenBack.contains(r))
            unclaimed << r;
    }
    QHash<int, QList<int>> rowsThatMightBe;
    QHash<int, QList<int>> recordsRowMightBe;
    // A row might be a record it shows at least as much of as of any other record
    // not given back, and of the record it was made from, and more than nothing.
    for (const int k : qAsConst(edited)) {
        const QStringList &texts = c.rows.at(k).texts;
        int most = std::max(1, c.rows.at(k).origin >= 0 ? margin(texts, c.records.at(c.rows.at(k).origin).texts()) : 0);
        for (const int r : qAsConst(unclaimed))
            most = std::max(most, margin(texts, c.records.at(r).texts()));
        for (const int r : qAsConst(unclaimed)) {
            if (margin(texts, c.records.at(r).texts()) >= most) {
                rowsThatMightBe[r] << k;
                recordsRowMightBe[k] << r;
            }
        }
    }
    for (const int k : qAsConst(edited)) {
        const QList<int> might = recordsRowMightBe.value(k);
        if (c.rows.at(k).origin < 0 && might.size() == 1 && rowsThatMightBe.value(might.first()).size() == 1)
            c.rows[k].origin = might.first();
    }
    *unclaimedRecords = unclaimed;
    return c;
}

// Whether each edited row shows the record it was made from more than any other
// record no row shows exactly: where it shows another as much, the rule takes it
// for the record it shows most of, or is in doubt, and the oracle below, which
// knows where rows came from, does not apply (the slow reading of the rule does).
bool originsAreShownMost(const Case &c)
{
    std::vector<bool> exactly(size_t(c.records.size()), false);
    QSet<quint64> recordKeys;
    for (const Record &record : qAsConst(c.records))
        recordKeys.insert(keyOf(record.texts()));
    for (const TableRow &row : c.rows) {
        if (!recordKeys.contains(keyOf(row.texts)))
            continue;
        for (int r = 0; r < c.records.size(); ++r) {
            if (!exactly[size_t(r)] && c.records.at(r).texts() == row.texts) {
                exactly[size_t(r)] = true;
                break;
            }
        }
    }
    for (const TableRow &row : c.rows) {
        if (row.origin < 0 || recordKeys.contains(keyOf(row.texts)))
            continue;
        // Its record given back by a row that shows it exactly: that row is the record.
        if (exactly[size_t(row.origin)])
            return false;
        const int own = margin(row.texts, c.records.at(row.origin).texts());
        for (int r = 0; r < c.records.size(); ++r) {
            if (r != row.origin && !exactly[size_t(r)] && margin(row.texts, c.records.at(r).texts()) >= own)
                return false;
        }
    }
    return true;
}

// The oracle. Returns what is wrong, or an empty text.
QString check(const Case &generated, const Outcome &out)
{
    QList<int> unclaimed;
    const Case c = withNewRowsAsEdits(generated, &unclaimed);
    QSet<quint64> recordKeys;
    for (const Record &record : qAsConst(c.records))
        recordKeys.insert(keyOf(record.texts()));
    if (out.rows.size() != c.rows.size())
        return QStringLiteral("rows %1, records built %2").arg(c.rows.size()).arg(out.rows.size());
    QHash<quint64, QList<int>> byValues; // records by their shown values
    for (int r = 0; r < c.records.size(); ++r)
        byValues[keyOf(c.records.at(r).texts())] << r;
    const auto alike = [&](const QStringList &texts) {
        QList<int> found;
        for (const int r : byValues.value(keyOf(texts))) {
            if (c.records.at(r).texts() == texts)
                found << r;
        }
        return found;
    };
    // 1. Every value is the bytes of the record its row came from (or, for a row
    // showing a record exactly, of a record shown alike), or its shown value
    // stored plainly.
    QHash<int, QList<int>> rowsOf;
    for (int k = 0; k < c.rows.size(); ++k)
        rowsOf[c.rows.at(k).origin] << k;
    QHash<quint64, int> rowsShowing; // rows by the values they show
    for (const TableRow &row : c.rows)
        ++rowsShowing[keyOf(row.texts)];
    QHash<QPair<int, QByteArray>, QList<int>> carriers; // (field, bytes) -> rows keeping them
    for (int k = 0; k < c.rows.size(); ++k) {
        if (out.fault)
            break;
        const TableRow &row = c.rows.at(k);
        const QList<QByteArray> &fields = out.rows.at(k);
        const QList<int> same = alike(row.texts);
        // A row showing a record exactly is that record. Of records shown alike
        // whose bytes differ it may hold the bytes of any that is its own, or whose
        // own rows all show it unchanged, or any when there are as many rows
        // showing them as records (nothing tells those rows apart); never those of
        // one whose own row is edited while rows showing them are fewer.
        bool wholeOfAlike = false;
        bool ofAnEditedRecord = false;
        bool alikeDiffer = false;
        for (const int r : same)
            alikeDiffer = alikeDiffer || c.records.at(r).fields != c.records.at(same.first()).fields;
        if (alikeDiffer && rowsShowing.value(keyOf(row.texts)) >= same.size())
            alikeDiffer = false;
        for (const int r : same) {
            if (c.records.at(r).fields != fields)
                continue;
            bool rowsUnchanged = true;
            for (const int own : rowsOf.value(r))
                rowsUnchanged = rowsUnchanged && c.rows.at(own).texts == row.texts;
            if (!alikeDiffer || r == row.origin || rowsUnchanged
                || (row.origin >= 0 && c.records.at(row.origin).fields == fields))
                wholeOfAlike = true;
            else
                ofAnEditedRecord = true;
        }
        bool alikeNamed = false;
        for (const int r : same) {
            for (int f = 0; f < kFields; ++f)
                alikeNamed = alikeNamed || out.named(r, f);
        }
        if (ofAnEditedRecord && !wholeOfAlike && !alikeNamed && fields != builtRow(row.texts, nullptr))
            return QStringLiteral("row %1 (from %2) holds the bytes of a record shown alike whose own row was edited")
                .arg(k)
                .arg(row.origin);
        for (int f = 0; f < kFields; ++f) {
            // Its value as shown, a character that is no text written as a blank (an
            // empty value past the end of a shorter record: none).
            if ((f >= fields.size() && row.texts.at(f).isEmpty()) || fields.value(f) == encoded(row.texts.at(f))
                || fields.value(f) == encoded(withBlanks(row.texts.at(f))))
                continue;
            if (wholeOfAlike)
                continue;
            const bool own = row.origin >= 0 && c.records.at(row.origin).fields.value(f) == fields.value(f)
                             && c.records.at(row.origin).texts().at(f) == row.texts.at(f);
            // Bytes of another record are told of: that record's, or the row's own
            // record's, value is named.
            bool told = row.origin >= 0 && out.named(row.origin, f);
            // Or they are the bytes of a record no row gives back, which the row
            // might be: whether it is, where other rows might be it too, is asked
            // below where it matters.
            for (const int x : qAsConst(unclaimed)) {
                told = told
                       || (c.records.at(x).fields.value(f) == fields.value(f) && c.records.at(x).texts().at(f) == row.texts.at(f)
                           && mightBe(row.texts, c.records.at(x).texts()));
            }
            for (int r = 0; r < c.records.size() && !told; ++r) {
                told = c.records.at(r).fields.value(f) == fields.value(f) && c.records.at(r).texts().at(f) == row.texts.at(f)
                       && out.named(r, f);
            }
            // Or they are the bytes of a record whose own rows are all edited, which
            // the row might be, and which a record no row gives back holds too,
            // that one of those own rows might be: nothing tells which of the rows
            // is which record, and both records hold the bytes.
            const auto holds = [&](int r) {
                return c.records.at(r).fields.value(f) == fields.value(f) && c.records.at(r).texts().at(f) == row.texts.at(f);
            };
            for (int x = 0; x < c.records.size() && !told && row.origin < 0; ++x) {
                const QList<int> own = rowsOf.value(x);
                if (own.isEmpty() || !holds(x) || recordKeys.contains(keyOf(row.texts))
                    || !mightBe(row.texts, c.records.at(x).texts()))
                    continue;
                bool ownEdited = true;
                for (const int j : own)
                    ownEdited = ownEdited && !recordKeys.contains(keyOf(c.rows.at(j).texts));
                for (const int y : qAsConst(unclaimed)) {
                    if (!ownEdited || told || !holds(y))
                        continue;
                    for (const int j : own)
                        told = told || mightBe(c.rows.at(j).texts, c.records.at(y).texts());
                }
            }
            if (!own && !told)
                return QStringLiteral("row %1 field %2 holds bytes \"%3\" of no record it came from (origin %4)")
                    .arg(k)
                    .arg(f)
                    .arg(QString::fromLatin1(fields.value(f)))
                    .arg(row.origin);
        }
        for (int f = 0; f < kFields; ++f) {
            if (row.origin >= 0 || wholeOfAlike)
                carriers[qMakePair(f, fields.value(f))] << k;
        }
    }
    // 2. Every record whose hidden bytes do not come back with a row that came from
    // it (or shows it exactly), where a row shows that value unchanged or no row
    // came from it, is named: deleted, or by field.
    const std::vector<int> &deleted = out.deleted;
    QSet<quint64> rowKeys;
    for (const TableRow &row : c.rows)
        rowKeys.insert(keyOf(row.texts));
    for (int x = 0; x < c.records.size(); ++x) {
        const Record &record = c.records.at(x);
        const QStringList values = record.texts();
        const bool named = std::binary_search(deleted.cbegin(), deleted.cend(), x);
        QList<int> from = rowsOf.value(x);
        bool guessed = false; // several rows might be it: each must keep the bytes, or they are named
        if (from.isEmpty() && !named) {
            // Given back all the same: by a row showing it exactly, or by an edited
            // row that shows more of it unchanged than changed.
            const bool exact = rowKeys.contains(keyOf(values));
            QList<int> might;
            for (int k = 0; k < c.rows.size() && !exact; ++k) {
                if (!recordKeys.contains(keyOf(c.rows.at(k).texts)) && mightBe(c.rows.at(k).texts, values))
                    might << k;
            }
            if (!exact && might.isEmpty())
                return QStringLiteral("record %1 is in no row and not named").arg(x);
            // Those rows stand for it: its values they show unchanged are the record's.
            // But a row made from another record that it shows with no more values
            // changed is that record (its bytes are checked as that record's), where
            // others might be this one.
            for (const int k : qAsConst(might)) {
                const TableRow &row = c.rows.at(k);
                if (row.origin < 0
                    || changedCount(row.texts, c.records.at(row.origin).texts()) > changedCount(row.texts, values))
                    from << k;
            }
            if (from.isEmpty())
                from = might;
            guessed = from.size() > 1;
        }
        if (out.fault)
            continue;
        for (int f = 0; f < record.fields.size(); ++f) {
            if (record.fields.at(f) == encoded(values.at(f)))
                continue; // the table shows these bytes
            bool wanted = from.isEmpty();
            for (const int k : from)
                wanted = wanted || c.rows.at(k).texts.at(f) == values.at(f);
            if (!wanted || named)
                continue;
            bool carried = false;
            for (const int k : carriers.value(qMakePair(f, record.fields.at(f)))) {
                carried = carried || c.rows.at(k).origin == x || c.rows.at(k).texts == values;
            }
            for (const int k : from) {
                carried = carried || (c.rows.at(k).texts.at(f) == values.at(f) && out.rows.at(k).value(f) == record.fields.at(f));
            }
            if (guessed) {
                carried = true;
                for (const int k : from)
                    carried = carried && (c.rows.at(k).texts.at(f) != values.at(f) || out.rows.at(k).value(f) == record.fields.at(f));
            }
            if (!carried && !out.named(x, f))
                return QStringLiteral("record %1 field %2: bytes \"%3\" go unnamed")
                    .arg(x)
                    .arg(f)
                    .arg(QString::fromLatin1(record.fields.at(f)));
        }
    }
    return QString();
}

// The table as the plain reading of the rule takes it (tests/editing/importrulereading.h).
ImportRuleReading::Reading readingOf(const Case &c)
{
    ImportRuleReading::Table table;
    table.fields = kFields;
    for (int f = 1; f <= kFields && !c.oneShape; ++f)
        table.shapes.push_back(f);
    for (const Record &record : c.records) {
        table.records << record.fields;
        table.recordValues << record.texts();
    }
    for (const TableRow &row : c.rows)
        table.rows << row.texts;
    table.encode = [](int, const QString &value) { return encoded(value); };
    return ImportRuleReading::read(table);
}

QString fieldsText(const QList<QByteArray> &fields)
{
    QStringList f;
    for (const QByteArray &b : fields)
        f << (b.isNull() ? QStringLiteral("(null)") : QString::fromLatin1(b));
    return f.join(QLatin1Char('|'));
}

QString pairsText(const std::vector<std::pair<int, int>> &pairs)
{
    QStringList texts;
    for (const auto &p : pairs)
        texts << QStringLiteral("%1,%2").arg(p.first).arg(p.second);
    return texts.join(QLatin1Char(' '));
}

QString listText(const std::vector<int> &list)
{
    QStringList texts;
    for (const int i : list)
        texts << QString::number(i);
    return texts.join(QLatin1Char(' '));
}

// Where the program's outcome differs from the plain reading of the rule; empty
// where they agree in every byte written and every record and byte named.
QString disagreement(const Outcome &out, const ImportRuleReading::Reading &rule)
{
    if (out.fault != rule.fault)
        return QStringLiteral("a value refused: %1, by the rule: %2").arg(out.fault).arg(rule.fault);
    for (int k = 0; k < out.rows.size() || k < rule.written.size(); ++k) {
        if (out.rows.value(k) != rule.written.value(k))
            return QStringLiteral("row %1 written %2, by the rule %3")
                .arg(k)
                .arg(fieldsText(out.rows.value(k)), fieldsText(rule.written.value(k)));
    }
    if (out.deleted != rule.deleted)
        return QStringLiteral("deleted %1, by the rule %2").arg(listText(out.deleted), listText(rule.deleted));
    if (out.lost != rule.named)
        return QStringLiteral("named %1, by the rule %2").arg(pairsText(out.lost), pairsText(rule.named));
    const auto unsureText = [](const std::vector<int> &records, int rows, const std::vector<std::pair<int, int>> &lost) {
        return QStringLiteral("{%1: %2 rows; %3}").arg(listText(records)).arg(rows).arg(pairsText(lost));
    };
    QStringList program;
    for (const ImportMatch::Unsure &u : out.unsure)
        program << unsureText(u.records, u.rows, u.lost);
    QStringList reading;
    for (const ImportRuleReading::Doubt &d : rule.doubts)
        reading << unsureText(d.records, d.rows, d.named);
    if (program != reading)
        return QStringLiteral("in doubt %1, by the rule %2").arg(program.join(QLatin1Char(' ')), reading.join(QLatin1Char(' ')));
    if (!out.unproven.empty())
        return QStringLiteral("rows unproven: %1").arg(listText(out.unproven));
    return QString();
}

QString readingText(const ImportRuleReading::Reading &rule)
{
    QStringList lines;
    for (int k = 0; k < rule.written.size(); ++k)
        lines << QStringLiteral("row %1 written: %2").arg(k).arg(fieldsText(rule.written.at(k)));
    lines << QStringLiteral("deleted %1; named %2").arg(listText(rule.deleted), pairsText(rule.named));
    for (const ImportRuleReading::Doubt &d : rule.doubts)
        lines << QStringLiteral("in doubt %1 (%2 rows): %3").arg(listText(d.records)).arg(d.rows).arg(pairsText(d.named));
    return lines.join(QLatin1Char('\n'));
}

QString outcomeText(const Outcome &out)
{
    QStringList lines;
    for (int k = 0; k < out.rows.size(); ++k) {
        QStringList f;
        for (const QByteArray &b : out.rows.at(k))
            f << (b.isNull() ? QStringLiteral("(null)") : QString::fromLatin1(b));
        lines << QStringLiteral("row %1 written: %2").arg(k).arg(f.join(QLatin1Char('|')));
    }
    QStringList named;
    for (const auto &l : out.lost)
        named << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
    for (const int d : out.deleted)
        named << QStringLiteral("deleted %1").arg(d);
    for (const ImportMatch::Unsure &u : out.unsure) {
        QStringList r;
        for (const int x : u.records)
            r << QString::number(x);
        named << QStringLiteral("unsure %1 (%2 rows)").arg(r.join(QLatin1Char(' '))).arg(u.rows);
    }
    for (const int k : out.unproven)
        named << QStringLiteral("unproven row %1").arg(k);
    lines << QStringLiteral("named: ") + named.join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n'));
}

QString describe(const Case &c)
{
    QStringList lines;
    for (int r = 0; r < c.records.size(); ++r) {
        QStringList f;
        for (const QByteArray &b : c.records.at(r).fields)
            f << QString::fromLatin1(b);
        lines << QStringLiteral("record %1: %2").arg(r).arg(f.join(QLatin1Char('|')));
    }
    for (int k = 0; k < c.rows.size(); ++k)
        lines << QStringLiteral("row %1 (from %2): %3").arg(k).arg(c.rows.at(k).origin).arg(c.rows.at(k).texts.join(QLatin1Char('|')));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestImportMatch : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void generatedTables_data();
    void generatedTables();
    void longRun();
    void stopsAmongRowsOfManyRecords();
    void indexGivesTheRule_data();
    void indexGivesTheRule();
    void indexGivesTheRuleAtSizes_data();
    void indexGivesTheRuleAtSizes();
    void boundOnlyAsks_data();
    void boundOnlyAsks();
    void recordsShownAlikeAreGivenBackInTurn_data();
    void recordsShownAlikeAreGivenBackInTurn();
};

void TestImportMatch::rule_data()
{
    QTest::addColumn<QList<QByteArray>>("records"); // fields joined by '|'
    QTest::addColumn<QStringList>("rows");         // texts joined by '|'
    QTest::addColumn<QList<int>>("taken");          // per row the record it keeps whole, -1 none
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QStringList>("lost");          // "record,field"
    QTest::addColumn<QStringList>("kept");          // "row,record,field"
    QTest::addColumn<QStringList>("unsure");        // "records:rows:record,field", each list joined by ' '
    QTest::addColumn<QStringList>("blanked");       // "row,field"

    const QString cut = QStringLiteral("\uFFFD");
    const QStringList none;
    const QList<QByteArray> file{"A1    |ZW~   |000001|      ", "A2    |ZW    |000002|      ",
                                 "A3    |AB    |000003|memo  "};
    QTest::newRow("unchanged") << file << QStringList{"A1|ZW|000001|", "A2|ZW|000002|", "A3|AB|000003|memo"}
                               << QList<int>{0, 1, 2} << QList<int>() << none << none << none << none;
    QTest::newRow("edited in place keeps the blank")
        << file << QStringList{"A1|ZW|000009|", "A2|ZW|000002|", "A3|AB|000003|memo"} << QList<int>{-1, 1, 2}
        << QList<int>() << none << QStringList{"0,0,1"} << none << none;
    // As many values unchanged as changed shows nothing of a record, even where no
    // other record or row competes: a new record, and the record is deleted.
    QTest::newRow("a row keeping no more than it changes is a new record")
        << file << QStringList{"A1|ZW|000009|m", "A2|ZW|000002|", "A3|AB|000003|memo"} << QList<int>{-1, 1, 2}
        << QList<int>{0} << none << none << none << none;
    // Each row shows more of the record whose code it shows than of the other.
    QTest::newRow("swapped and edited: each keeps its own")
        << file << QStringList{"A2|ZW|000009|", "A1|ZW|000008|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << none << QStringList{"1,0,1"} << none << none;
    QTest::newRow("edited after a deleted row")
        << file << QStringList{"A2|ZW|000002|", "A3|AB|000009|memo"} << QList<int>{1, -1} << QList<int>{0} << none
        << none << none << none;
    QTest::newRow("a copy keeps the bytes of the record it copies")
        << file << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A3|AB|000003|memo"} << QList<int>{0, 0, 2}
        << QList<int>{1} << none << none << none << none;
    // Row 0 shows as much of both records; row 1 shows more of record 0 but row 0
    // as much: both are in doubt, and the blank no row may keep is named. A code
    // proves nothing on its own.
    const QList<QByteArray> two{"A1    |ZW~   |000001|      ", "A2    |AB    |000001|      ",
                                "A3    |AB    |000003|memo  "};
    QTest::newRow("swapped, one edited to show the other's value")
        << two << QStringList{"A2|ZW|000001|", "A1|ZW|000009|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << QStringList{"0,1"} << none << none << none;
    QTest::newRow("two rows of one code, one of them edited to another name")
        << two << QStringList{"A1|AB|000001|", "A1|ZW|000009|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << QStringList{"0,1"} << none << none << none;
    const QList<QByteArray> alike{"A1    |ZW~   |000001|      ", "A1    |ZW    |000001|      "};
    QTest::newRow("alike, both given back, reversed")
        << alike << QStringList{"A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{0, 1} << QList<int>() << none << none
        << none << none;
    // The first record moved to the end: the rows in step with the file give back
    // the records at their places, the moved row the record left.
    QTest::newRow("alike, the first moved to the end")
        << QList<QByteArray>{"A1|ZW~|000001|", "X1|AB|000002|", "A1|ZW|000001|"}
        << QStringList{"X1|AB|000002|", "A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{1, 2, 0} << QList<int>()
        << none << none << none << none;
    // The rows at their places are their records; the third is a copy of the first.
    QTest::newRow("alike, one copied: a copy of the first")
        << alike << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{0, 1, 0}
        << QList<int>() << none << none << none << none;
    QTest::newRow("alike with cut characters of other bytes, the row at its place")
        << QList<QByteArray>{"A1|ZWa^|000001|", "A1|ZWa`|000001|"} << QStringList{"A1|ZWa" + cut + "|000001|"}
        << QList<int>{0} << QList<int>{1} << none << none << none << none;
    QTest::newRow("alike, a copy of cut characters of other bytes")
        << QList<QByteArray>{"A1|ZWa^|000001|", "A1|ZWa`|000001|"}
        << QStringList{"A1|ZWa" + cut + "|000001|", "A1|ZWa" + cut + "|000001|", "A1|ZWa" + cut + "|000001|"}
        << QList<int>{0, 1, 0} << QList<int>() << none << none << none << none;
    // Row 1 shows record 3 exactly and is that record; record 2's row is edited.
    QTest::newRow("a row showing a record exactly is that record, beside an edited one")
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW|000001|", "B1|ZW~|000005|m", "B1|ZW|000006|m", "C1|AB|000006|"}
        << QStringList{"A1|ZW|000001|", "B1|ZW|000006|m", "B1|ZW|000007|m", "C1|AB|000006|"}
        << QList<int>{0, 3, -1, 4} << QList<int>{1} << none << QStringList{"2,2,1"} << none << none;
    // Row 0 shows the amount only record 1 shows, but more of record 0.
    QTest::newRow("a value only another record shows, typed")
        << QList<QByteArray>{"A1|ZW~|000001|m|240102", "A1|ZW|000002|x|240103", "B1|ZW|000003|x|240103"}
        << QStringList{"A1|ZW|000002|m|240102", "A1|ZW|000009|x|240103", "B1|ZW|000003|x|240103"}
        << QList<int>{-1, -1, 2} << QList<int>() << none << QStringList{"0,0,1"} << none << none;
    // Row 0 shows the memo only record 0 shows, typed into record 1's row: it shows
    // both records with one value changed, and row 1 shows more of record 0: both
    // rows are in doubt, record 1's hidden blank in the name row 0 shows unchanged
    // is named, and the date both records hold alike is kept.
    QTest::newRow("a value only another record shows, typed, as many values changed")
        << QList<QByteArray>{"B2|ZW|000002|memo|240102~|156|9999", "A1|ZW~|000002||240102~|156|9999",
                             "A1|CD|000009|x|240103|840|0000", "B2|CD|000008|y|240103|840|0000"}
        << QStringList{"A1|ZW|000002|memo|240102|156|9999", "B2|AB|000002|e66|240102|156|9999",
                       "A1|CD|000009|x|240103|840|0000", "B2|CD|000008|y|240103|840|0000"}
        << QList<int>{-1, -1, 2, 3} << QList<int>() << QStringList{"1,1"} << QStringList{"0,0,4", "1,0,4"} << none
        << none;
    // Row 0 shows more of record 1, whose row is deleted, than of record 0 whose
    // code it shows: it is record 1, and record 0 is deleted.
    QTest::newRow("edited to show more of a deleted record than of its own")
        << QList<QByteArray>{"U1|ZW~|000001|m~|240102|156", "U2|AB|000002|m|240102|156", "B1|CD|000007|k|240103|840",
                             "B1|CD|000007|k|240103|978"}
        << QStringList{"U1|AB|000002|m|240102|156", "B1|CD|000007|k|240103|999", "B1|CD|000007|k|240103|978"}
        << QList<int>{-1, -1, 3} << QList<int>{0} << none << none << none << none;
    // The memo tells the two rows apart, though both changed the same value.
    QTest::newRow("the same value changed in two rows, told apart by another")
        << QList<QByteArray>{"A1|ZW~|000001|m|240102|156", "A1|ZW|000001|n|240102|156", "B9|AB|000005|m|240103|840",
                             "B9|AB|000005|n|240103|840"}
        << QStringList{"A1|ZW|000009|m|240102|156", "A1|ZW|000009|n|240102|156", "B9|AB|000005|m|240103|840",
                       "B9|AB|000005|n|240103|840"}
        << QList<int>{-1, -1, 2, 3} << QList<int>() << none << QStringList{"0,0,1"} << none << none;
    // Both rows show as much of both records: the cut characters, which differ, are
    // written as blanks and named; the amount both hold alike is kept.
    QTest::newRow("records that cannot be told apart: a cut character in doubt is written as a blank")
        << QList<QByteArray>{"A1|ZWa^|-00000|m", "A1|ZWa`|-00000|n"}
        << QStringList{"A1|ZWa" + cut + "|0|x", "A1|ZWa" + cut + "|0|x"} << QList<int>{-1, -1} << QList<int>()
        << QStringList{"0,1", "1,1"} << QStringList{"0,0,2", "1,0,2"} << none << QStringList{"0,1", "1,1"};
    QTest::newRow("alike with the same bytes, one deleted")
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW~|000001|"} << QStringList{"A1|ZW|000001|"} << QList<int>{0}
        << QList<int>{1} << none << none << none << none;
    // The row stands at record 0's place: it is that record, and record 1 goes.
    QTest::newRow("alike, one deleted: the row at its place")
        << alike << QStringList{"A1|ZW|000001|"} << QList<int>{0} << QList<int>{1} << none << none << none << none;
    // Rows 0 and 1 show most of records 0 and 2, fewer rows than records: which goes
    // is in doubt, and so is the blank.
    QTest::newRow("records shown alike, fewer edited rows than records")
        << QList<QByteArray>{"D1|ZW~|000002|", "S2|AB|000001|memo", "D1|ZW|000002|"}
        << QStringList{"S2|AB|000001|memo", "D1|ZW|000002|x"} << QList<int>{1, -1} << QList<int>() << none << none
        << QStringList{"0 2:1:0,1"} << none;

    // Rows 1 and 2 edited in place, their names of other bytes the table does not
    // show, one a cut character: each keeps its own.
    const QList<QByteArray> names{"S1    |ZWa^  |000002|      ", "S2    |ZW~   |000001|      ",
                                  "S3    |AB    |000003|      "};
    QTest::newRow("several rows edited in place")
        << names << QStringList{"S1|ZWa" + cut + "|000002|m1", "S2|ZW|000001|m2", "S3|AB|000003|"}
        << QList<int>{-1, -1, 2} << QList<int>() << none << QStringList{"0,0,1", "1,1,1"} << none << none;
    QTest::newRow("an unrelated row deleted")
        << names << QStringList{"S1|ZWa" + cut + "|000002|m1", "S2|ZW|000001|"} << QList<int>{-1, 1}
        << QList<int>{2} << none << QStringList{"0,0,1"} << none << none;
    // Records 1 and 2 shown alike differ in a hidden "-0": the row at record 1's
    // place is record 1.
    const QList<QByteArray> minusZero{"S1    |AB    |000001|      ", "S2    |      |-00000|abc^  ",
                                      "S2    |      |0     |abc^  "};
    QTest::newRow("one of two records shown alike deleted")
        << minusZero << QStringList{"S1|AB|000001|", "S2||0|abc" + cut} << QList<int>{0, 1} << QList<int>{2} << none
        << none << none << none;
    // Records 0 and 2 shown alike, record 0 edited and the rows sorted: nothing tells
    // which of the two rows is which record; the blank is named.
    const QList<QByteArray> alikeSorted{"D1    |ZW~   |000002|      ", "S2    |AB    |000001|memo  ",
                                        "D1    |ZW    |000002|      "};
    QTest::newRow("records shown alike, one edited, sorted")
        << alikeSorted << QStringList{"S2|AB|000001|memo", "D1|ZW|000002|memo", "D1|ZW|000002|"}
        << QList<int>{1, -1, -1} << QList<int>() << QStringList{"0,1"} << none << none << none;

    // Two codes exchanged in place: each row shows six of its own record's values
    // and five of the other's, and keeps its own record's bytes.
    QTest::newRow("two codes exchanged in place")
        << QList<QByteArray>{"K1|ZW~|100|ok|240102|156|0000", "K2|x|200|ok~|240102|156|0000",
                             "K3|y|300|zz|240105|840|9999"}
        << QStringList{"K2|ZW|100|ok|240102|156|0000", "K1|x|200|ok|240102|156|0000", "K3|y|300|zz|240105|840|9999"}
        << QList<int>{-1, -1, 2} << QList<int>() << none << QStringList{"0,0,1", "1,1,3"} << none << none;
    // Records 1 and 3 shown alike with other cut characters; only row 3's currency
    // is edited, every row at its place: nothing changes, nothing is asked.
    QTest::newRow("records shown alike at their places, one edited")
        << QList<QByteArray>{"S2|ZW~|100||240103|156|", "S1|ZWa^|100| ok|240102|156|0000",
                             "S2|ZWa`|100||240103|156|0000", "S1|ZWa`|100| ok|240102|156|0000"}
        << QStringList{"S2|ZW|100||240103|156|", "S1|ZWa" + cut + "|100| ok|240102|156|0000",
                       "S2|ZWa" + cut + "|100||240103|156|0000", "S1|ZWa" + cut + "|100| ok|240102|840|0000"}
        << QList<int>{0, 1, 2, -1} << QList<int>() << none << QStringList{"3,3,1"} << none << none;
    // Three values kept and three changed (the return code empty in both) show
    // nothing of the record: the row is a new record, keeps nothing of it, and the
    // record is deleted, which the question names.
    QTest::newRow("three values kept and three changed: a new record, the cut character not kept")
        << QList<QByteArray>{"K1|ZW|100|abc^|240102|156|", "K2|AB|200|x|240103|840|0000"}
        << QStringList{"K1|ZW|900|abc" + cut + "|240109|978|", "K2|AB|200|x|240103|840|0000"}
        << QList<int>{-1, 1} << QList<int>{0} << none << none << none << none;
    QTest::newRow("three values kept and three changed: a new record, the blank not kept")
        << QList<QByteArray>{"K1|ZW~|100|abc|240102|156|", "K2|AB|200|x|240103|840|0000"}
        << QStringList{"K1|ZW|900|abc|240109|978|", "K2|AB|200|x|240103|840|0000"} << QList<int>{-1, 1}
        << QList<int>{0} << none << none << none << none;
    // Four kept and three changed: that record, edited, keeps the blank.
    QTest::newRow("four values kept and three changed: the record")
        << QList<QByteArray>{"K1|ZW~|100|abc|240102|156|0000", "K2|AB|200|x|240103|840|0000"}
        << QStringList{"K1|ZW|900|abc|240109|978|0000", "K2|AB|200|x|240103|840|0000"} << QList<int>{-1, 1}
        << QList<int>() << none << QStringList{"0,0,1"} << none << none;
    // Two records each showing as much of a row as it changes: neither, both go.
    QTest::newRow("a tie of two records that each show nothing of the row")
        << QList<QByteArray>{"K1|ZW~|100|abc", "K1|ZW|200|xyz"} << QStringList{"K1|ZW|300|qqq"} << QList<int>{-1}
        << QList<int>{0, 1} << none << none << none << none;
    // A tie of two records the row shows more of than it changes is in doubt.
    QTest::newRow("a tie with a competitor is in doubt")
        << QList<QByteArray>{"K1|ZW~|100|abc|240102", "K1|ZW|200|xyz|240102"} << QStringList{"K1|ZW|300|qqq|240102"}
        << QList<int>{-1} << QList<int>() << none << none << QStringList{"0 1:1:0,1"} << none;
    // A new row inserted above a record shown alike with a later one: the rows
    // showing them whole take them in file order, and the new row, though it keeps
    // more of the first than it changes, is a new record; nothing else changes.
    const QList<QByteArray> insertedAbove{"K0001|ZW~|100|ok|240102|156|0000", "K0002|x|200|ab|240102|156|0000",
                                          "K0001|ZW|100|ok|240102|156|0000"};
    QTest::newRow("a row inserted above records shown alike")
        << insertedAbove
        << QStringList{"K0009|XN|9|ok|240102|156|0000", "K0001|ZW|100|ok|240102|156|0000",
                       "K0002|x|200|ab|240102|156|0000", "K0001|ZW|100|ok|240102|156|0000"}
        << QList<int>{-1, 0, 1, 2} << QList<int>() << none << none << none << none;
    QTest::newRow("a row inserted between records shown alike")
        << insertedAbove
        << QStringList{"K0001|ZW|100|ok|240102|156|0000", "K0002|x|200|ab|240102|156|0000",
                       "K0009|XN|9|ok|240102|156|0000", "K0001|ZW|100|ok|240102|156|0000"}
        << QList<int>{0, 1, -1, 2} << QList<int>() << none << none << none << none;
}

void TestImportMatch::rule()
{
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, taken);
    QFETCH(QList<int>, deleted);
    QFETCH(QStringList, lost);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, unsure);
    QFETCH(QStringList, blanked);
    // Records of one shape, as an OFD file's: fields not given are blank.
    Case c;
    c.oneShape = true;
    for (const QByteArray &r : qAsConst(records)) {
        Record record;
        for (const QByteArray &f : r.split('|'))
            record.fields << f.leftJustified(kWidth, ' ');
        while (record.fields.size() < kFields)
            record.fields << QByteArray(kWidth, ' ');
        c.records << record;
    }
    for (const QString &r : qAsConst(rows)) {
        QStringList texts = r.split(QLatin1Char('|'));
        while (texts.size() < kFields)
            texts << QString();
        c.rows << TableRow{texts, -1};
    }

    ImportMatch match(recordsOf(c));
    QList<int> got;
    for (const TableRow &row : qAsConst(c.rows))
        got << match.addRow(TextRow(row.texts));
    QVERIFY(match.finish());
    // The plain reading of the rule gives the same, to the byte.
    const QString wrong = disagreement(outcomeOf(c, match, got), readingOf(c));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (const int row : match.rowsRebuilt())
        got[row] = match.recordOfRow(row);
    QCOMPARE(got, taken);
    QCOMPARE(QList<int>(match.deletedRecords().cbegin(), match.deletedRecords().cend()), deleted);
    QStringList gotLost;
    for (const auto &l : match.lostFields())
        gotLost << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
    QCOMPARE(gotLost, lost);
    QStringList gotKept;
    for (const auto &k : match.keptFields())
        gotKept << QStringLiteral("%1,%2,%3").arg(k.row).arg(k.record).arg(k.field);
    QCOMPARE(gotKept, kept);
    const auto joined = [](const std::vector<int> &list) {
        QStringList texts;
        for (const int i : list)
            texts << QString::number(i);
        return texts.join(QLatin1Char(' '));
    };
    QStringList gotUnsure;
    for (const ImportMatch::Unsure &u : match.unsure()) {
        QStringList inDoubt;
        for (const auto &l : u.lost)
            inDoubt << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
        gotUnsure << QStringLiteral("%1:%2:%3").arg(joined(u.records)).arg(u.rows).arg(inDoubt.join(QLatin1Char(' ')));
    }
    QCOMPARE(gotUnsure, unsure);
    QStringList gotBlanked;
    for (const auto &b : match.blankedFields())
        gotBlanked << QStringLiteral("%1,%2").arg(b.first).arg(b.second);
    QCOMPARE(gotBlanked, blanked);
    QVERIFY(match.unprovenRows().empty());
}

void TestImportMatch::generatedTables_data()
{
    // Many small tables, fixed seeds: swaps with edits in files whose records share
    // most values are rare among them, and each seed is cheap. A run takes seeds
    // 1 - 2,000; the build runs seeds 2,001 - 30,000 as tests of their own, a range
    // each (tests/CMakeLists.txt), so that no run comes near QtTest's limit of a
    // test function under the sanitizers on a loaded machine.
    // TAV_IMPORTMATCH_SEED=N runs that table alone, TAV_IMPORTMATCH_SEEDS=A-B the
    // tables of seeds A to B.
    QTest::addColumn<QList<int>>("seeds");
    const auto rows = [](int from, int to) {
        constexpr int kPerRow = 1000;
        for (int first = from; first <= to; first += kPerRow) {
            const int last = std::min(first + kPerRow - 1, to);
            QList<int> seeds;
            for (int seed = first; seed <= last; ++seed)
                seeds << seed;
            QTest::newRow(qPrintable(QStringLiteral("seeds %1-%2").arg(first).arg(last))) << seeds;
        }
    };
    if (const int only = qEnvironmentVariableIntValue("TAV_IMPORTMATCH_SEED")) {
        QTest::newRow("TAV_IMPORTMATCH_SEED") << QList<int>{only};
        return;
    }
    if (qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEEDS")) {
        const QList<QByteArray> bounds = qgetenv("TAV_IMPORTMATCH_SEEDS").split('-');
        const int from = bounds.value(0).toInt();
        const int to = bounds.value(1).toInt();
        if (bounds.size() != 2 || from < 1 || from > to)
            qFatal("TAV_IMPORTMATCH_SEEDS=A-B");
        rows(from, to);
        return;
    }
    rows(1, 2000);
    // And tables of other seeds that once went wrong: a value typed that only
    // another record shows, while the row shows its own with fewer values changed;
    // a new row that might be a record whose own row is edited (470954); a value
    // only another record shows, typed, with as many values changed (992302); a
    // copy of records shown alike whose bytes differ (142763).
    QTest::newRow("seeds that once went wrong") << QList<int>{128673, 142763, 224029, 330805, 402769, 470954, 992302};
}

void TestImportMatch::generatedTables()
{
    // Every table is matched as the import does, and compared with the plain
    // reading of the rule byte for byte; where each edited row shows the record it
    // came from most, the outcome is also checked against where the rows came from.
    QFETCH(QList<int>, seeds);
    int passedOver = 0;
    for (const int seed : qAsConst(seeds)) {
        // Every fourth table only edited in place.
        const bool inPlace = seed % 4 == 0;
        const Case c = generate(quint32(seed), 10, 40, inPlace);
        const Outcome out = importRows(c);
        QString wrong = disagreement(out, readingOf(c));
        if (wrong.isEmpty() && originsAreShownMost(c)) {
            wrong = check(c, out);
            if (wrong.isEmpty() && inPlace)
                wrong = checkInPlace(c, out);
        } else if (wrong.isEmpty()) {
            ++passedOver;
        }
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\n%3\n%4").arg(seed).arg(wrong, describe(c), outcomeText(out))));
    }
    if (seeds.size() >= 100)
        QVERIFY2(passedOver < seeds.size() / 4, qPrintable(QStringLiteral("%1 tables passed over").arg(passedOver)));
}

void TestImportMatch::longRun()
{
    const int runs = qEnvironmentVariableIntValue("TAV_IMPORTMATCH_LONG");
    if (runs <= 0)
        QSKIP("TAV_IMPORTMATCH_LONG=N runs N tables of 10,000 - 20,000 records");
    for (int run = 0; run < runs; ++run) {
        const quint32 seed = 100000 + quint32(run);
        const bool inPlace = run % 4 == 3;
        const Case c = generate(seed, 10000, 20000, inPlace);
        if (!originsAreShownMost(c))
            continue;
        const Outcome out = importRows(c);
        QString wrong = check(c, out);
        if (wrong.isEmpty() && inPlace)
            wrong = checkInPlace(c, out);
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(wrong)));
    }
}

// Rows that share most of their values with very many records are each compared
// with all of them, which takes long: Esc must end it within a few thousand
// comparisons, not after every row has been compared once.
void TestImportMatch::stopsAmongRowsOfManyRecords()
{
    Case c;
    const int n = 3000;
    for (int r = 0; r < n; ++r) {
        Record record;
        for (int f = 0; f < kFields; ++f)
            record.fields << QByteArray(1, char('a' + (r >> f) % 2));
        c.records << record;
    }
    for (int r = n - 1; r >= 0; --r) {
        TableRow row;
        row.texts = c.records.at(r).texts();
        row.texts[0] = QStringLiteral("x%1").arg(r);
        row.origin = r;
        c.rows << row;
    }
    ImportMatch::Records records = recordsOf(c);
    int compared = 0;
    const auto values = records.comparedValues;
    records.comparedValues = [&compared, values](int r) {
        ++compared;
        return values(r);
    };
    bool stop = false;
    records.stopped = [&stop] { return stop; };
    ImportMatch match(records);
    for (const TableRow &row : qAsConst(c.rows))
        QCOMPARE(match.addRow(TextRow(row.texts)), -1);
    stop = true;
    compared = 0;
    QVERIFY(!match.finish());
    QVERIFY2(compared < 20000, qPrintable(QStringLiteral("%1 comparisons before it stopped").arg(compared)));
}

// The index only chooses which records the rule compares a row with: the match
// through it gives what the plain reading of the rule gives, to the byte, whether
// rows are told from records by their values only or by their bytes first.
void TestImportMatch::indexGivesTheRule_data()
{
    QTest::addColumn<bool>("bytes");
    QTest::newRow("values") << false;
    QTest::newRow("bytes first") << true;
}

void TestImportMatch::indexGivesTheRule()
{
    QFETCH(bool, bytes);
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        const Case c = generate(seed, 10, 40, seed % 4 == 0);
        const Outcome fast = importRows(c, 0, bytes);
        const QString wrong = disagreement(fast, readingOf(c));
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\n%3").arg(seed).arg(wrong, describe(c))));
    }
}

// Past the sizes where the index changes its way (a sample of 2,048 records, 64
// shapes of fields changed, three fields changed, a shape worth a pass where it
// holds a sixteenth of the rows): tables of a few thousand records that share most
// values, every row edited, matched through the index and by the plain reading.
void TestImportMatch::indexGivesTheRuleAtSizes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("order");   // 0 in step, 1 reversed, 2 shuffled
    QTest::addColumn<int>("changes"); // values changed a row: 1 the memo, n up to n random fields
    QTest::newRow("reversed, the memo of every row") << 3000 << 1 << 1;
    QTest::newRow("in step, up to three fields a row (many shapes)") << 2500 << 0 << 3;
    QTest::newRow("reversed, up to five fields a row") << 2500 << 1 << 5;
    QTest::newRow("shuffled, up to two fields a row") << 2500 << 2 << 2;
}

void TestImportMatch::indexGivesTheRuleAtSizes()
{
    QFETCH(int, count);
    QFETCH(int, order);
    QFETCH(int, changes);
    std::mt19937 random(quint32(count * 7 + order * 3 + changes));
    const auto pick = [&](int n) { return int(random() % quint32(n)); };
    const QList<QByteArray> names{"ZW", "ZW~", "AB", "AB~~", "CDa^", "CDa`", "EF", "  GH"};
    const QList<QByteArray> dates{"240102", "240102~", "240103"};
    Case c;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.fields << QByteArray("C" + QByteArray::number(pick(count / 20 + 1), 36)).leftJustified(kWidth, ' ')
                 << names.at(pick(names.size())).leftJustified(kWidth, ' ')
                 << QByteArray::number(pick(40)).rightJustified(6, '0').leftJustified(kWidth, ' ')
                 << QByteArray("M" + QByteArray::number(pick(30))).leftJustified(kWidth, ' ')
                 << dates.at(pick(dates.size())).leftJustified(kWidth, ' ')
                 << QByteArray(pick(2) ? "156" : "156~").leftJustified(kWidth, ' ')
                 << QByteArray(pick(4) ? "0000" : "-0000").leftJustified(kWidth, ' ');
        c.records << r;
    }
    std::vector<int> rows(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    if (order == 1)
        std::reverse(rows.begin(), rows.end());
    else if (order == 2)
        std::shuffle(rows.begin(), rows.end(), random);
    for (const int r : rows) {
        TableRow row{c.records.at(r).texts(), r};
        if (changes == 1) {
            row.texts[3] = QStringLiteral("E%1").arg(pick(count));
        } else {
            for (int k = 1 + pick(changes); k > 0; --k) {
                const int f = pick(kFields);
                row.texts[f] = pick(2) ? QStringLiteral("e%1").arg(pick(50)) : c.records.at(pick(count)).texts().at(f);
            }
        }
        c.rows << row;
    }
    const Outcome fast = importRows(c);
    const QString wrong = disagreement(fast, readingOf(c));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Where proving which records a row shows most of would pass more records than the
// bound, the match may only ask more, and its question names exactly what it does
// not keep: a value written otherwise than the rule writes it belongs to a row or
// record the question names, a match that asks nothing is the rule's, and every
// record's bytes it names are bytes that a row which the rule gives them to does
// not write.
void TestImportMatch::boundOnlyAsks_data()
{
    QTest::addColumn<quint64>("workPerRow");
    QTest::newRow("1") << quint64(1);
    QTest::newRow("4") << quint64(4);
    QTest::newRow("16") << quint64(16);
}

void TestImportMatch::boundOnlyAsks()
{
    QFETCH(quint64, workPerRow);
    int asked = 0;
    for (quint32 seed = 1; seed <= 2000; ++seed) {
        const Case c = generate(seed, 10, 40, seed % 4 == 0);
        const ImportRuleReading::Reading rule = readingOf(c);
        const Outcome bounded = importRows(c, workPerRow);
        const QString where = QStringLiteral("seed %1\n%2\n%3").arg(seed).arg(describe(c), outcomeText(bounded));
        const bool asks = !bounded.deleted.empty() || !bounded.lost.empty() || !bounded.unsure.empty()
                          || !bounded.unproven.empty() || bounded.fault;
        if (!asks) {
            QVERIFY2(bounded.rows == rule.written && rule.deleted.empty() && rule.named.empty() && rule.doubts.empty()
                         && !rule.fault,
                     qPrintable(where));
            continue;
        }
        ++asked;
        if (bounded.fault || rule.fault)
            continue;
        // The rows the rule gives each record's bytes in each field: rows that are,
        // or might be, the record and write its bytes where they show its value.
        QHash<QPair<int, int>, QList<int>> keptBy;
        for (int k = 0; k < c.rows.size(); ++k) {
            for (const int r : rule.recordsOf.at(size_t(k))) {
                for (int f = 0; f < c.records.at(r).fields.size(); ++f) {
                    if (c.rows.at(k).texts.value(f) == c.records.at(r).texts().value(f)
                        && rule.written.at(k).value(f) == c.records.at(r).fields.at(f))
                        keptBy[qMakePair(r, f)] << k;
                }
            }
        }
        std::vector<std::pair<int, int>> named = bounded.lost;
        for (const ImportMatch::Unsure &u : bounded.unsure)
            named.insert(named.end(), u.lost.cbegin(), u.lost.cend());
        // Each record's bytes named go: a row the rule gives them to writes others,
        // or the rule names them too.
        for (const auto &n : named) {
            const QByteArray bytes = c.records.at(n.first).fields.value(n.second);
            bool goes = std::binary_search(rule.named.cbegin(), rule.named.cend(), n)
                        || std::binary_search(rule.deleted.cbegin(), rule.deleted.cend(), n.first);
            for (const ImportRuleReading::Doubt &d : rule.doubts)
                goes = goes || std::binary_search(d.named.cbegin(), d.named.cend(), n);
            for (const int k : keptBy.value(qMakePair(n.first, n.second)))
                goes = goes || bounded.rows.at(k).value(n.second) != bytes;
            goes = goes || keptBy.value(qMakePair(n.first, n.second)).isEmpty();
            if (!goes)
                std::fprintf(stderr, "%s\nthe rule:\n%s\n", qPrintable(where), qPrintable(readingText(rule)));
            QVERIFY2(goes, qPrintable(QStringLiteral("record %1 field %2 named, but its bytes are kept: ")
                                           .arg(n.first)
                                           .arg(n.second)
                                       + where));
        }
        for (int k = 0; k < c.rows.size(); ++k) {
            if (std::binary_search(bounded.unproven.cbegin(), bounded.unproven.cend(), k))
                continue;
            for (int f = 0; f < kFields; ++f) {
                const QByteArray written = bounded.rows.at(k).value(f);
                const QByteArray byRule = rule.written.at(k).value(f);
                if (written == byRule)
                    continue;
                // Bytes of a record the rule does not give this row, or not the bytes the
                // rule gives it: that record is named.
                const QString shownValue = c.rows.at(k).texts.value(f);
                const bool plain = written.isNull() || written == encoded(shownValue)
                                   || written == encoded(withBlanks(shownValue));
                bool isNamed = false;
                for (int r = 0; r < c.records.size() && !isNamed; ++r)
                    isNamed = c.records.at(r).fields.value(f) == (plain ? byRule : written) && bounded.named(r, f);
                QVERIFY2(isNamed, qPrintable(QStringLiteral("row %1 field %2 wrote \"%3\", the rule \"%4\": ")
                                                 .arg(k)
                                                 .arg(f)
                                                 .arg(QString::fromLatin1(written), QString::fromLatin1(byRule))
                                             + where));
            }
        }
    }
    QVERIFY(asked > 0);
}

void TestImportMatch::recordsShownAlikeAreGivenBackInTurn_data()
{
    // Past the sizes at which records claimed are passed over a word, 64 words or
    // 4,096 words at a time.
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("70") << 70 << 1u;
    QTest::newRow("5,000") << 5000 << 2u;
    QTest::newRow("270,000") << 270000 << 3u;
}

void TestImportMatch::recordsShownAlikeAreGivenBackInTurn()
{
    // Records of three values, alike with the same bytes; rows in runs in step with
    // the records and jumps between them. Each row gives back the record after the
    // last one given back where it shows it, else the first of its values not
    // given back: the oracle walks the records one by one.
    QFETCH(int, count);
    QFETCH(quint32, seed);
    std::mt19937 random(seed);
    Case c;
    std::vector<int> kind(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        kind[size_t(r)] = int(random() % 3);
        Record record;
        record.fields << QByteArray(1, char('a' + kind[size_t(r)]));
        c.records << record;
    }
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Shuffled in runs of 1 - 8 records kept in step.
    for (size_t i = 0; i < order.size();) {
        const size_t run = 1 + random() % 8;
        const size_t j = i + random() % (order.size() - i);
        std::swap(order[i], order[j]);
        i += run;
    }
    for (const int r : order)
        c.rows << TableRow{c.records.at(r).texts(), r};
    ImportMatch match(recordsOf(c));
    std::vector<bool> claimed(static_cast<size_t>(count), false);
    std::vector<int> firstFree(3, 0);
    int anchorRecord = -1;
    int anchorRow = -1;
    for (int k = 0; k < c.rows.size(); ++k) {
        const int want = kind[size_t(c.rows.at(k).origin)];
        int expected = anchorRecord + (k - anchorRow);
        if (expected < 0 || expected >= count || claimed[size_t(expected)] || kind[size_t(expected)] != want) {
            int &f = firstFree[size_t(want)];
            while (claimed[size_t(f)] || kind[size_t(f)] != want)
                ++f;
            expected = f;
        }
        claimed[size_t(expected)] = true;
        anchorRecord = expected;
        anchorRow = k;
        const int got = match.addRow(TextRow(c.rows.at(k).texts));
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("row %1 gave back record %2, not %3").arg(k).arg(got).arg(expected)));
    }
    QVERIFY(match.finish());
    QVERIFY(match.deletedRecords().empty());
}

QTEST_GUILESS_MAIN(TestImportMatch)
#include "tst_importmatch.moc"
