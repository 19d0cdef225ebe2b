// Which rows of an imported table are which records: the rule driven with records
// and rows, no workbooks. A generator builds files whose values do not show all
// their bytes and tables a user made of them (sorted, rows swapped, moved, deleted,
// inserted blank, new or copied, cells edited, blank rows of other programs); an
// oracle that knows where each row came from checks every outcome.
//
// TAV_IMPORTMATCH_LONG=N runs N more tables of 10,000 - 20,000 records;
// TAV_IMPORTMATCH_SEEDS=A-B the small tables of other seeds.
#include <algorithm>
#include <numeric>
#include <random>

#include <QHash>
#include <QSet>
#include <QtTest>

#include "editing/importmatch.h"

namespace {

// Fields of 8 bytes: a code, a name, an amount, a memo, and three that most
// records share (a date, a currency, a return code), as the records of one
// interface file do. What a field shows: its bytes without trailing blanks and
// '~' (a full-width blank the table does not show); "-0000" shows as "0"; a '^'
// is a character cut at the field's end, shown as U+FFFD, which cannot be stored.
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
};

bool showsMostOf(const QStringList &row, const QStringList &values);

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
        switch (pick(11)) {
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

QList<QByteArray> encodedRow(const QStringList &texts, bool *fault)
{
    QList<QByteArray> out;
    for (const QString &t : texts) {
        const QByteArray b = encoded(t);
        if (fault)
            *fault = *fault || b.isNull();
        out << b;
    }
    return out;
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
    records.rowBytes = [&c](int row) { return encodedRow(c.rows.at(row).texts, nullptr); };
    return records;
}

Outcome importRows(const Case &c, quint64 pairsPerRun = 0, int pairsOfFields = -1)
{
    ImportMatch::Records records = recordsOf(c);
    if (pairsPerRun > 0)
        records.pairsPerRun = pairsPerRun;
    records.pairsOfFields = pairsOfFields;
    ImportMatch match(records);
    Outcome out;
    for (const TableRow &row : c.rows) {
        const int record = match.addRow(TextRow(row.texts));
        out.rows << (record >= 0 ? c.records.at(record).fields : encodedRow(row.texts, &out.fault));
    }
    if (!match.finish())
        qFatal("the match stopped");
    for (const int row : match.rowsEncodedAsShown())
        out.rows[row] = encodedRow(c.records.at(match.recordOfRow(row)).texts(), &out.fault);
    for (const ImportMatch::KeptField &kept : match.keptFields())
        out.rows[kept.row][kept.field] = c.records.at(kept.record).fields.at(kept.field);
    // A value that cannot be stored and keeps no bytes is a fault of its row.
    out.fault = false;
    for (const auto &fields : qAsConst(out.rows))
        out.fault = out.fault || std::any_of(fields.cbegin(), fields.cend(), [](const QByteArray &b) { return b.isNull(); });
    out.deleted = match.deletedRecords();
    out.lost = match.lostFields();
    out.unsure = match.unsure();
    return out;
}

// Whether a row shows more of the values (not empty) unchanged than changed.
bool showsMostOf(const QStringList &row, const QStringList &values)
{
    int unchanged = 0;
    int changed = 0;
    for (int f = 0; f < kFields; ++f) {
        if (row.value(f) != values.value(f))
            ++changed;
        else if (!values.value(f).isEmpty())
            ++unchanged;
    }
    return unchanged > changed;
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
// that show it no longer are new rows.
// A record that no row gives back (every row made from it shows another record
// exactly) is edited in a new row where that row is
// the only row that might be it and it is the only such record the row might be:
// nothing tells the two apart, for the user either. Where two rows might be it,
// or the row might be two such records, the doubt must be named.
Case withNewRowsAsEdits(Case c, QList<int> *unclaimedRecords)
{
    for (int k = 0; k < c.rows.size() && k < c.records.size(); ++k) {
        TableRow &row = c.rows[k];
        if (row.origin == k || row.texts != c.records.at(k).texts())
            continue;
        for (TableRow &other : c.rows) {
            if (other.origin == k && other.texts != c.records.at(k).texts())
                other.origin = -1;
        }
        row.origin = k;
    }
    QSet<quint64> recordKeys;
    for (const Record &record : qAsConst(c.records))
        recordKeys.insert(keyOf(record.texts()));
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
    for (const int k : qAsConst(edited)) {
        for (const int r : qAsConst(unclaimed)) {
            if (showsMostOf(c.rows.at(k).texts, c.records.at(r).texts())) {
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
        if (ofAnEditedRecord && !wholeOfAlike && !alikeNamed && fields != encodedRow(row.texts, nullptr))
            return QStringLiteral("row %1 (from %2) holds the bytes of a record shown alike whose own row was edited")
                .arg(k)
                .arg(row.origin);
        for (int f = 0; f < kFields; ++f) {
            if (fields.value(f) == encoded(row.texts.at(f)))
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
                           && showsMostOf(row.texts, c.records.at(x).texts()));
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
                    || !showsMostOf(row.texts, c.records.at(x).texts()))
                    continue;
                bool ownEdited = true;
                for (const int j : own)
                    ownEdited = ownEdited && !recordKeys.contains(keyOf(c.rows.at(j).texts));
                for (const int y : qAsConst(unclaimed)) {
                    if (!ownEdited || told || !holds(y))
                        continue;
                    for (const int j : own)
                        told = told || showsMostOf(c.rows.at(j).texts, c.records.at(y).texts());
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
                if (!recordKeys.contains(keyOf(c.rows.at(k).texts)) && showsMostOf(c.rows.at(k).texts, values))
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
    void generatedTables();
    void longRun();
    void stopsAmongRowsOfManyRecords();
    void runsOfRowsGiveTheSameMatch_data();
    void runsOfRowsGiveTheSameMatch();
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

    const QString cut = QStringLiteral("\uFFFD");
    const QList<QByteArray> file{"A1    |ZW~   |000001|      ", "A2    |ZW    |000002|      ",
                                 "A3    |AB    |000003|memo  "};
    QTest::newRow("unchanged") << file << QStringList{"A1|ZW|000001|", "A2|ZW|000002|", "A3|AB|000003|memo"}
                               << QList<int>{0, 1, 2} << QList<int>() << QStringList() << QStringList()
                               << QStringList();
    QTest::newRow("edited in place keeps the blank")
        << file << QStringList{"A1|ZW|000009|", "A2|ZW|000002|", "A3|AB|000003|memo"} << QList<int>{-1, 1, 2}
        << QList<int>() << QStringList() << QStringList{"0,0,1"} << QStringList();
    // As many values unchanged as changed: the row might be no record.
    QTest::newRow("a tie keeps nothing")
        << file << QStringList{"A1|ZW|000009|m", "A2|ZW|000002|", "A3|AB|000003|memo"} << QList<int>{-1, 1, 2}
        << QList<int>{0} << QStringList() << QStringList() << QStringList();
    QTest::newRow("one more unchanged than changed keeps the blank")
        << file << QStringList{"A1|ZW|000009|", "A2|ZW|000002|", "A3|AB|000003|memo"} << QList<int>{-1, 1, 2}
        << QList<int>() << QStringList() << QStringList{"0,0,1"} << QStringList();
    // Each row shows the code of its record, which no other record shows.
    QTest::newRow("swapped and edited: each keeps its own")
        << file << QStringList{"A2|ZW|000009|", "A1|ZW|000008|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << QStringList() << QStringList{"1,0,1"} << QStringList();
    QTest::newRow("edited after a deleted row")
        << file << QStringList{"A2|ZW|000002|", "A3|AB|000009|memo"} << QList<int>{1, -1} << QList<int>{0}
        << QStringList() << QStringList() << QStringList();
    QTest::newRow("a copy keeps the bytes of the record it copies")
        << file << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A3|AB|000003|memo"} << QList<int>{0, 0, 2}
        << QList<int>{1} << QStringList() << QStringList() << QStringList();
    // Two rows swapped and both edited, the one at record 0's place edited to show
    // its name: it shows the code of record 1 and is that record, its name typed.
    const QList<QByteArray> two{"A1    |ZW~   |000001|      ", "A2    |AB    |000001|      ",
                                "A3    |AB    |000003|memo  "};
    QTest::newRow("swapped, one edited to show the other's value")
        << two << QStringList{"A2|ZW|000001|", "A1|ZW|000009|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << QStringList() << QStringList{"1,0,1"} << QStringList();
    // Both rows show record 0's code; the first may be record 1, its code edited,
    // or record 0, its name edited, the second then a new row: the blank is in
    // doubt.
    QTest::newRow("two rows of one code, one of them edited to another name")
        << two << QStringList{"A1|AB|000001|", "A1|ZW|000009|", "A3|AB|000003|memo"} << QList<int>{-1, -1, 2}
        << QList<int>() << QStringList{"0,1"} << QStringList() << QStringList();
    const QList<QByteArray> alike{"A1    |ZW~   |000001|      ", "A1    |ZW    |000001|      "};
    QTest::newRow("alike, both given back, reversed")
        << alike << QStringList{"A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{0, 1} << QList<int>()
        << QStringList() << QStringList() << QStringList();
    // The first record moved to the end: the rows in step with the file give back
    // the records at their places, the moved row the record left.
    QTest::newRow("alike, the first moved to the end")
        << QList<QByteArray>{"A1|ZW~|000001|", "X1|AB|000002|", "A1|ZW|000001|"}
        << QStringList{"X1|AB|000002|", "A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{1, 2, 0} << QList<int>()
        << QStringList() << QStringList() << QStringList();
    // A row copied: any of the three rows may be the copy, of either record.
    QTest::newRow("alike, one copied: the bytes they do not share are named")
        << alike << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A1|ZW|000001|"} << QList<int>{-1, -1, -1}
        << QList<int>() << QStringList{"0,1"} << QStringList() << QStringList();
    // Cut characters of other bytes shown alike: not refused, the row takes the
    // first record's, and both are in doubt.
    QTest::newRow("alike with cut characters of other bytes, one deleted")
        << QList<QByteArray>{"A1|ZWa^|000001|", "A1|ZWa^~|000001|"} << QStringList{"A1|ZWa" + cut + "|000001|"}
        << QList<int>{-1} << QList<int>() << QStringList() << QStringList{"0,0,1"} << QStringList{"0 1:1:1,1"};
    // Record 2's row edited to show record 3, record 3's row edited: the two rows may
    // have been swapped, also while records 0 and 1, shown alike, are in doubt.
    QTest::newRow("a row edited to show another record whose row is edited, beside records in doubt")
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW|000001|", "B1|ZW~|000005|m", "B1|ZW|000006|m", "C1|AB|000006|"}
        << QStringList{"A1|ZW|000001|", "B1|ZW|000006|m", "B1|ZW|000007|m", "C1|AB|000006|"}
        << QList<int>{-1, -1, -1, 4} << QList<int>() << QStringList{"2,1"} << QStringList()
        << QStringList{"0 1:1:0,1"};
    // Row 0 shows the amount only record 1 shows, and record 0 with fewer values
    // changed; row 1 might be record 1 too: row 0 may be either (the amount typed).
    QTest::newRow("a value only another record shows, typed")
        << QList<QByteArray>{"A1|ZW~|000001|m|240102", "A1|ZW|000002|x|240103", "B1|ZW|000003|x|240103"}
        << QStringList{"A1|ZW|000002|m|240102", "A1|ZW|000009|x|240103", "B1|ZW|000003|x|240103"}
        << QList<int>{-1, -1, 2} << QList<int>() << QStringList{"0,1"} << QStringList() << QStringList();
    // Row 0 shows the memo only record 0 shows, typed into record 1's row: it shows
    // both records with one value changed, and row 1 might be either: record 1's
    // hidden blank in the name row 0 shows unchanged is named, not dropped unsaid.
    QTest::newRow("a value only another record shows, typed, as many values changed")
        << QList<QByteArray>{"B2|ZW|000002|memo|240102~|156|9999", "A1|ZW~|000002||240102~|156|9999",
                             "A1|CD|000009|x|240103|840|0000", "B2|CD|000008|y|240103|840|0000"}
        << QStringList{"A1|ZW|000002|memo|240102|156|9999", "B2|AB|000002|e66|240102|156|9999",
                       "A1|CD|000009|x|240103|840|0000", "B2|CD|000008|y|240103|840|0000"}
        << QList<int>{-1, -1, 2, 3} << QList<int>() << QStringList{"1,1"} << QStringList{"0,0,4", "1,0,4"}
        << QStringList();
    // Row 0 shows its own code and, with fewer values changed, record 1, whose row
    // is deleted; record 1 holds a code of its own there, and no other row might be
    // record 0 (row 1 might be record 2 only): row 0 is record 0.
    QTest::newRow("edited in place, closer to a deleted record")
        << QList<QByteArray>{"U1|ZW~|000001|m~|240102|156", "U2|AB|000002|m|240102|156", "B1|CD|000007|k|240103|840",
                             "B1|CD|000007|k|240103|978"}
        << QStringList{"U1|AB|000002|m|240102|156", "B1|CD|000007|k|240103|999", "B1|CD|000007|k|240103|978"}
        << QList<int>{-1, -1, 3} << QList<int>{1} << QStringList() << QStringList{"0,0,3"} << QStringList();
    // Rows 0 and 1 might each be records 0 and 1: a value they both changed keeps
    // none of the records' bytes, though the records hold the same.
    QTest::newRow("records that cannot be told apart, the same value changed in both rows")
        << QList<QByteArray>{"A1|ZW~|000001|m|240102|156", "A1|ZW|000001|n|240102|156", "B9|AB|000005|m|240103|840",
                             "B9|AB|000005|n|240103|840"}
        << QStringList{"A1|ZW|000009|m|240102|156", "A1|ZW|000009|n|240102|156", "B9|AB|000005|m|240103|840",
                       "B9|AB|000005|n|240103|840"}
        << QList<int>{-1, -1, 2, 3} << QList<int>() << QStringList{"0,1"} << QStringList() << QStringList();
    QTest::newRow("alike with the same bytes, one deleted")
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW~|000001|"} << QStringList{"A1|ZW|000001|"} << QList<int>{0}
        << QList<int>{1} << QStringList() << QStringList() << QStringList();
    QTest::newRow("alike, one deleted: nothing tells which")
        << alike << QStringList{"A1|ZW|000001|"} << QList<int>{-1} << QList<int>() << QStringList() << QStringList()
        << QStringList{"0 1:1:0,1"};

    // Rows 1 and 2 edited in place, their names of other bytes the table does not
    // show, one a cut character: each keeps its own.
    const QList<QByteArray> names{"S1    |ZWa^  |000002|      ", "S2    |ZW~   |000001|      ",
                                  "S3    |AB    |000003|      "};
    QTest::newRow("several rows edited in place")
        << names << QStringList{"S1|ZWa" + cut + "|000002|m1", "S2|ZW|000001|m2", "S3|AB|000003|"}
        << QList<int>{-1, -1, 2} << QList<int>() << QStringList() << QStringList{"0,0,1", "1,1,1"} << QStringList();
    QTest::newRow("an unrelated row deleted")
        << names << QStringList{"S1|ZWa" + cut + "|000002|m1", "S2|ZW|000001|"} << QList<int>{-1, 1}
        << QList<int>{2} << QStringList() << QStringList{"0,0,1"} << QStringList();
    // Records 1 and 2 shown alike hold the same memo and differ in a hidden "-0":
    // the row left keeps the memo, the amount is in doubt.
    const QList<QByteArray> minusZero{"S1    |AB    |000001|      ", "S2    |      |-00000|abc^  ",
                                      "S2    |      |0     |abc^  "};
    QTest::newRow("one of two records shown alike deleted")
        << minusZero << QStringList{"S1|AB|000001|", "S2||0|abc" + cut} << QList<int>{0, -1} << QList<int>()
        << QStringList() << QStringList{"1,1,3"} << QStringList{"1 2:1:1,2"};
    // Records 0 and 2 shown alike, record 0 edited and the rows sorted: both stay,
    // record 0 without its blank.
    const QList<QByteArray> alikeSorted{"D1    |ZW~   |000002|      ", "S2    |AB    |000001|memo  ",
                                        "D1    |ZW    |000002|      "};
    QTest::newRow("records shown alike, one edited, sorted")
        << alikeSorted << QStringList{"S2|AB|000001|memo", "D1|ZW|000002|memo", "D1|ZW|000002|"}
        << QList<int>{1, -1, -1} << QList<int>() << QStringList{"0,1"} << QStringList() << QStringList();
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
    Case c;
    for (const QByteArray &r : qAsConst(records)) {
        Record record;
        for (const QByteArray &f : r.split('|'))
            record.fields << f.leftJustified(kWidth, ' ');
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
    for (const int row : match.rowsEncodedAsShown())
        got[row] = -1;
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
}

void TestImportMatch::generatedTables()
{
    // Many small tables, fixed seeds: swaps with edits in files whose records share
    // most values are rare among them, and each seed is cheap.
    // TAV_IMPORTMATCH_SEED=N runs that table alone, TAV_IMPORTMATCH_SEEDS=A-B the
    // tables of seeds A to B.
    quint32 from = 1;
    quint32 to = 30000;
    if (const quint32 only = quint32(qEnvironmentVariableIntValue("TAV_IMPORTMATCH_SEED"))) {
        from = to = only;
    } else if (qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEEDS")) {
        const QList<QByteArray> range = qgetenv("TAV_IMPORTMATCH_SEEDS").split('-');
        from = range.value(0).toUInt();
        to = range.value(1).toUInt();
        QVERIFY2(range.size() == 2 && from >= 1 && from <= to, "TAV_IMPORTMATCH_SEEDS=A-B");
    }
    // And tables of other seeds that once went wrong: a value typed that only
    // another record shows, while the row shows its own with fewer values changed;
    // a new row that might be a record whose own row is edited (470954); a value
    // only another record shows, typed, with as many values changed (992302).
    std::vector<quint32> seeds;
    for (quint32 seed = from; seed <= to; ++seed)
        seeds.push_back(seed);
    if (!qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEED") && !qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEEDS"))
        seeds.insert(seeds.end(), {128673, 224029, 330805, 402769, 470954, 992302});
    for (const quint32 seed : seeds) {
        // Every fourth table only edited in place.
        const bool inPlace = seed % 4 == 0;
        const Case c = generate(seed, 10, 40, inPlace);
        const Outcome out = importRows(c);
        QString wrong = check(c, out);
        if (wrong.isEmpty() && inPlace)
            wrong = checkInPlace(c, out);
        if (!wrong.isEmpty()) {
            QStringList named;
            for (const auto &l : out.lost)
                named << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
            for (const int d : out.deleted)
                named << QStringLiteral("deleted %1").arg(d);
            for (const ImportMatch::Unsure &u : out.unsure)
                named << QStringLiteral("unsure from %1 (%2 records)").arg(u.records.front()).arg(u.records.size());
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\nnamed: %3\n%4")
                                 .arg(seed)
                                 .arg(wrong, named.join(QLatin1Char(' ')), describe(c))));
        }
    }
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

// The rows whose records are looked for through their values are looked up a run
// at a time where their pairs would take much memory: runs of a row each (every
// field's index kept) match as one run does.
void TestImportMatch::runsOfRowsGiveTheSameMatch_data()
{
    // Rows looked up in runs of a row each, or by pairs of fields too, against one
    // run by single fields.
    QTest::addColumn<quint64>("pairsPerRun");
    QTest::addColumn<int>("pairsOfFields");
    QTest::newRow("runs of a row") << quint64(1) << 0;
    QTest::newRow("pairs of fields") << quint64(0) << 1;
    QTest::newRow("runs of a row, pairs of fields") << quint64(1) << 1;
}

void TestImportMatch::runsOfRowsGiveTheSameMatch()
{
    QFETCH(quint64, pairsPerRun);
    QFETCH(int, pairsOfFields);
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const Case c = generate(seed, 10, 40, seed % 4 == 0);
        const Outcome whole = importRows(c, 0, 0);
        const Outcome runs = importRows(c, pairsPerRun, pairsOfFields);
        const QString where = QStringLiteral("seed %1").arg(seed);
        QVERIFY2(runs.rows == whole.rows, qPrintable(where));
        QVERIFY2(runs.fault == whole.fault && runs.deleted == whole.deleted && runs.lost == whole.lost, qPrintable(where));
        QCOMPARE(runs.unsure.size(), whole.unsure.size());
        for (size_t i = 0; i < whole.unsure.size(); ++i) {
            QVERIFY2(runs.unsure[i].records == whole.unsure[i].records && runs.unsure[i].rows == whole.unsure[i].rows
                         && runs.unsure[i].lost == whole.unsure[i].lost,
                     qPrintable(where));
        }
    }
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
