// Which rows of an imported table are which records: the match driven with records
// and rows, no workbooks. Small tables a user made of a file whose values do not
// show all their bytes (sorted, rows swapped, moved, deleted, inserted blank, new
// or copied, cells edited in any share, codes exchanged) are compared with a plain
// reading of the rule that tries every reading of the table
// (tests/editing/importrulereading.h); larger ones compare the index with the
// plain search, which compares every row with every free record.
//
// TAV_IMPORTMATCH_SEEDS=A-B runs the small tables of seeds A to B (the build runs
// seeds 1 - 30,000, a range a test), of TAV_IMPORTMATCH_FIELDS=N fields (7 unless
// set), and the bound's tables of those seeds (the build: 1 - 10,000 of each row);
// TAV_IMPORTMATCH_SEED=N one of them; TAV_IMPORTMATCH_SIZES, TAV_IMPORTMATCH_INDEX
// and TAV_IMPORTMATCH_BOUND=N|all the row N of their test function (the build runs
// each row as a test of its own) or all of them; TAV_IMPORTMATCH_LONG=N N more
// tables of 10,000 - 20,000 records.
#include <algorithm>
#include <cstdio>
#include <memory>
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
// Seven fields; a test of records with many fields (as OFD records have) sets more,
// the fields past the seventh shared as the last three are.
int tableFields = 7;
constexpr int kWidth = 8;

// The values each field of a generated record takes: past the seventh, those of
// the date, the currency and the return code in turn.
QList<QList<QByteArray>> poolsOfFields(QList<QList<QByteArray>> pools)
{
    for (int f = pools.size(); f < tableFields; ++f)
        pools << pools.at(4 + (f - 7) % 3);
    return pools;
}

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
    while (values.size() < tableFields)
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
            while (shownTexts.size() < tableFields)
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

// Tables of 10 and more records, to compare the index with the plain search.
// `inPlace`: every record shows a code of its own, and the user only edits cells
// of rows other than the code (one or two each) and deletes rows.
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
    const QList<QList<QByteArray>> pools = poolsOfFields({codes, names, amounts, memos, dates, currencies, returns});
    Case c;
    const int count = minRecords + pick(maxRecords - minRecords + 1);
    for (int i = 0; i < count; ++i) {
        Record r;
        const bool blank = !inPlace && pick(10) == 0;
        // A record of a shorter shape (FIXED) lacks its last fields: it shows them empty.
        const int fields = !inPlace && pick(12) == 0 ? tableFields - 1 - pick(tableFields - 1) : tableFields;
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
            const int f = 1 + pick(tableFields - 1);
            QString value = pick(3) ? shownPick(f) : QStringLiteral("e%1").arg(pick(100));
            value.remove(QChar(QChar::ReplacementCharacter));
            QStringList texts = c.rows.at(k).texts;
            texts[f] = value;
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
            const int f = pick(tableFields);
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
            c.rows.insert(pick(n + 1), TableRow{QVector<QString>(tableFields).toList(), -1});
            break;
        case 4: { // a new row
            TableRow row{QStringList{QStringLiteral("N%1").arg(++fresh)}, -1};
            for (int f = 1; f < tableFields; ++f)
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
                    const int f = pick(tableFields);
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
                const int f = pick(3) ? 0 : pick(tableFields);
                std::swap(c.rows[a].texts[f], c.rows[b].texts[f]);
            }
            break;
        default: { // cells edited: another value of the pool, or a new one
            const int cells = 1 + pick(3);
            for (int e = 0; e < cells && n > 0; ++e) {
                TableRow &row = c.rows[pick(n)];
                const int f = pick(tableFields);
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
    std::vector<std::pair<int, int>> blanked;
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
    int count = tableFields;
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
    records.fields = tableFields;
    records.values = [&c](int r) { return c.records.at(r).values(); };
    // What each record shows and holds, read once: the match asks for them again and again.
    const auto texts = std::make_shared<std::vector<QStringList>>();
    const auto joined = std::make_shared<std::vector<QByteArray>>();
    for (const Record &r : c.records) {
        texts->push_back(r.texts());
        joined->push_back(r.fields.join());
    }
    records.comparedValues = [texts](int r) { return (*texts)[size_t(r)]; };
    records.value = [texts](int r, int f) { return (*texts)[size_t(r)].at(f); };
    records.key = keyOf;
    records.fieldBytes = [&c](int r) { return c.records.at(r).fields; };
    records.encoded = [](int, const QString &value) { return encoded(value); };
    records.rowValues = [&c](int row) { return c.rows.at(row).texts; };
    records.rowValue = [&c](int row, int f) { return c.rows.at(row).texts.value(f); };
    records.builtFields = [&c](const QStringList &values) { return builtRow(values, nullptr, c.oneShape); };
    for (int f = 1; f <= tableFields && !c.oneShape; ++f)
        records.fieldCounts.push_back(f);
    records.rowBytes = [&c](int row) { return builtRow(c.rows.at(row).texts, nullptr, c.oneShape); };
    records.recordBytes = [joined](int r) { return (*joined)[size_t(r)]; };
    records.rowRecordBytes = [&c](int row) {
        bool fault = false;
        const QByteArray bytes = builtRow(c.rows.at(row).texts, &fault, c.oneShape).join();
        return fault ? QByteArray() : bytes;
    };
    for (int f = 0; f < tableFields; ++f)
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
    out.blanked = match.blankedFields();
    return out;
}

// How a table is matched: by the index or the plain search, rows told from records
// by their bytes first or by their values only, and the bounds (0: as the import
// has them).
struct Way
{
    bool plain = false;
    bool bytes = true;
    quint64 workPerRow = 0;
    quint64 workPerSet = 0;
    int mostInSet = 0;
};

Outcome importRows(const Case &c, const Way &way = Way())
{
    ImportMatch::Records records = recordsOf(c);
    if (!way.bytes) {
        records.recordBytes = nullptr;
        records.rowRecordBytes = nullptr;
    }
    records.plainSearch = way.plain;
    if (way.workPerRow > 0)
        records.workPerRow = way.workPerRow;
    if (way.workPerSet > 0)
        records.workPerSet = way.workPerSet;
    if (way.mostInSet > 0)
        records.mostInSet = way.mostInSet;
    ImportMatch match(records);
    QList<int> given;
    for (const TableRow &row : c.rows)
        given << match.addRow(TextRow(row.texts));
    if (!match.finish())
        qFatal("the match stopped");
    return outcomeOf(c, match, given);
}


// A small table: up to seven records (look-alikes, bytes the table does not show,
// blank and short records) and up to seven rows the user made of them.
Case generateSmall(quint32 seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % quint32(n)); };
    const auto pool = [](const QList<QByteArray> &values) {
        QList<QByteArray> padded;
        for (const QByteArray &v : values)
            padded << v.leftJustified(kWidth, ' ');
        return padded;
    };
    const QList<QByteArray> codes = pool({"A1", "A2", "B1"});
    const QList<QByteArray> names = pool({"ZW", "ZW~", "ZW~~", "ZWa^", "ZWa`", "AB", "  AB", ""});
    const QList<QByteArray> amounts = pool({"000001", "000002", "-00000", "000000", ""});
    const QList<QByteArray> memos = pool({"", "~~~~", "ok", "ok~"});
    const QList<QByteArray> dates = pool({"240102", "240102~", "240103"});
    const QList<QByteArray> currencies = pool({"156", "156~", "156^"});
    const QList<QByteArray> returns = pool({"0000", "0000~", "-0000", ""});
    const QList<QList<QByteArray>> pools = poolsOfFields({codes, names, amounts, memos, dates, currencies, returns});
    Case c;
    c.oneShape = pick(3) == 0;
    const int count = 1 + pick(7);
    for (int i = 0; i < count; ++i) {
        Record r;
        if (i > 0 && pick(3) == 0) {
            // A look-alike of a record before: the same values, maybe other bytes.
            r = c.records.at(pick(i));
            r.shownTexts.clear();
            const int f = pick(tableFields);
            if (f < r.fields.size()) {
                QByteArray b = r.fields.at(f);
                const int at = b.indexOf(' ');
                if (at >= 0 && pick(2))
                    b[at] = '~';
                r.fields[f] = b;
            }
        } else {
            const bool blank = pick(8) == 0;
            const int fields = !c.oneShape && pick(6) == 0 ? 1 + pick(tableFields - 1) : tableFields;
            for (int f = 0; f < fields; ++f)
                r.fields << (blank ? QByteArray(kWidth, ' ') : pools.at(f).at(pick(pools.at(f).size())));
        }
        if (c.oneShape) {
            while (r.fields.size() < tableFields)
                r.fields << QByteArray(kWidth, ' ');
        }
        c.records << r;
    }
    for (int i = 0; i < count; ++i)
        c.rows << TableRow{c.records.at(i).texts(), i};
    const auto shownPick = [&](int f) {
        QString value = shown(pools.at(f).at(pick(pools.at(f).size())));
        value.remove(QChar(QChar::ReplacementCharacter));
        return value;
    };
    const int operations = 1 + pick(4);
    for (int op = 0; op < operations; ++op) {
        const int n = c.rows.size();
        switch (pick(11)) {
        case 0: { // sort by a column
            const int f = pick(tableFields);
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
            c.rows.insert(pick(n + 1), TableRow{QVector<QString>(tableFields).toList(), -1});
            break;
        case 4: { // a new row, some of its values typed as others show them
            TableRow row{QStringList{QStringLiteral("N%1").arg(pick(3))}, -1};
            for (int f = 1; f < tableFields; ++f)
                row.texts << (pick(3) ? shownPick(f) : QString());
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
        case 7: // the values of one field of two rows exchanged (two codes)
            if (n >= 2) {
                const int f = pick(3) ? 0 : pick(tableFields);
                const int a = pick(n);
                const int b = pick(n);
                std::swap(c.rows[a].texts[f], c.rows[b].texts[f]);
            }
            break;
        case 8: // a value typed that another record shows
            if (n >= 1) {
                const int f = pick(tableFields);
                const int k = pick(n);
                c.rows[k].texts[f] = c.records.at(pick(count)).texts().at(f);
            }
            break;
        default: { // cells of a row edited in place, any share of them
            if (n == 0)
                break;
            TableRow &row = c.rows[pick(n)];
            const int cells = 1 + pick(tableFields);
            for (int e = 0; e < cells; ++e) {
                const int f = pick(tableFields);
                row.texts[f] = pick(3) ? shownPick(f) : QStringLiteral("e%1").arg(pick(9));
            }
            break;
        }
        }
    }
    while (c.rows.size() > 7)
        c.rows.removeAt(pick(c.rows.size()));
    // A row of empty cells at the end is no row to the reader.
    while (!c.rows.isEmpty()
           && std::all_of(c.rows.last().texts.cbegin(), c.rows.last().texts.cend(),
                          [](const QString &t) { return t.isEmpty(); }))
        c.rows.removeLast();
    return c;
}

// The table as the plain reading of the rule takes it.
ImportRuleReading::Reading readingOf(const Case &c)
{
    ImportRuleReading::Table table;
    table.fields = tableFields;
    for (int f = 1; f <= tableFields && !c.oneShape; ++f)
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

// Where two outcomes of the match differ.
QString difference(const Outcome &a, const Outcome &b)
{
    for (int k = 0; k < a.rows.size() || k < b.rows.size(); ++k) {
        if (a.rows.value(k) != b.rows.value(k))
            return QStringLiteral("row %1 written %2 and %3").arg(k).arg(fieldsText(a.rows.value(k)), fieldsText(b.rows.value(k)));
    }
    if (a.fault != b.fault)
        return QStringLiteral("a value refused: %1 and %2").arg(a.fault).arg(b.fault);
    if (a.deleted != b.deleted)
        return QStringLiteral("deleted %1 and %2").arg(listText(a.deleted), listText(b.deleted));
    if (a.lost != b.lost)
        return QStringLiteral("named %1 and %2").arg(pairsText(a.lost), pairsText(b.lost));
    if (a.unsure.size() != b.unsure.size())
        return QStringLiteral("%1 and %2 sets in doubt").arg(a.unsure.size()).arg(b.unsure.size());
    for (size_t u = 0; u < a.unsure.size(); ++u) {
        if (a.unsure[u].records != b.unsure[u].records || a.unsure[u].rows != b.unsure[u].rows
            || a.unsure[u].lost != b.unsure[u].lost)
            return QStringLiteral("set in doubt %1: %2 and %3").arg(u).arg(listText(a.unsure[u].records), listText(b.unsure[u].records));
    }
    if (a.unproven != b.unproven)
        return QStringLiteral("rows unproven %1 and %2").arg(listText(a.unproven), listText(b.unproven));
    return QString();
}

QString readingText(const ImportRuleReading::Reading &rule)
{
    QStringList lines;
    for (int k = 0; k < rule.written.size(); ++k)
        lines << QStringLiteral("row %1 written: %2").arg(k).arg(fieldsText(rule.written.at(k)));
    lines << QStringLiteral("deleted %1; named %2; %3 readings of cost %4")
                 .arg(listText(rule.deleted), pairsText(rule.named))
                 .arg(rule.readings)
                 .arg(rule.cost);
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

// The seeds a run tries: TAV_IMPORTMATCH_SEED=N that one, TAV_IMPORTMATCH_SEEDS=A-B
// those, else `from` - `to`.
std::pair<int, int> seedsAsked(int from, int to)
{
    if (const int only = qEnvironmentVariableIntValue("TAV_IMPORTMATCH_SEED"))
        return {only, only};
    if (qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEEDS")) {
        const QList<QByteArray> bounds = qgetenv("TAV_IMPORTMATCH_SEEDS").split('-');
        from = bounds.value(0).toInt();
        to = bounds.value(1).toInt();
        if (bounds.size() != 2 || from < 1 || from > to)
            qFatal("TAV_IMPORTMATCH_SEEDS=A-B");
    }
    return {from, to};
}

// The data rows of a test function the build runs one row a test
// (tests/CMakeLists.txt), so that no run holds them all: `variable`=N takes row N
// alone, "all" every row, and a run without it the first row.
class RowsOneATest
{
public:
    explicit RowsOneATest(const char *variable)
        : m_only(qgetenv(variable))
    {
    }
    // Whether the next row is run.
    bool next()
    {
        const int row = m_row++;
        return m_only == "all" || (m_only.isEmpty() ? row == 0 : m_only.toInt() == row);
    }

private:
    const QByteArray m_only;
    int m_row = 0;
};

} // namespace

class TestImportMatch : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void generatedTables_data();
    void generatedTables();
    void indexGivesTheRule_data();
    void indexGivesTheRule();
    void indexGivesTheRuleAtSizes_data();
    void indexGivesTheRuleAtSizes();
    void longRun();
    void stopsAmongRowsOfManyRecords();
    void boundOnlyAsks_data();
    void boundOnlyAsks();
    void boundOnlyAsksOfTablesOnceGuessed_data();
    void boundOnlyAsksOfTablesOnceGuessed();
    void rowsPastTheBoundLeaveTheirLookAlikes_data();
    void rowsPastTheBoundLeaveTheirLookAlikes();
    void recordsShownAlikeAreGivenBackInTurn_data();
    void recordsShownAlikeAreGivenBackInTurn();
};

// Records and rows of named roads: fields of 8 bytes written "|"-separated (a '~' a
// full-width blank the table does not show, '^' and '`' the lead bytes of a cut
// character, shown as U+FFFD); what each row is written as, and what is named.
void TestImportMatch::rule_data()
{
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QByteArray>>("written"); // per row, its new record's fields
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QStringList>("lost");   // "record,field"
    QTest::addColumn<QStringList>("unsure"); // "records:rows:record,field ...", lists joined by ' '

    const QString cut = QStringLiteral("\uFFFD");
    const QStringList none;
    // Seven values, the memo ending in a full-width blank, the return code empty; the
    // amount, the date and the currency edited in place: three kept, three changed.
    const QByteArray k1 = "K0001|ZW|100|ok~|240102|156|";
    const QByteArray k2 = "K0002|AB|200|zz|240103|840|0000";
    QTest::newRow("an edit in place of half the values keeps the memo's blank")
        << QList<QByteArray>{k1, k2} << QStringList{"K0001|ZW|900|ok|240109|978|", "K0002|AB|200|zz|240103|840|0000"}
        << QList<QByteArray>{"K0001|ZW|900|ok~|240109|978|", k2} << QList<int>() << none << none;
    QTest::newRow("an edit in place of half the values keeps a cut character")
        << QList<QByteArray>{"K0001|ZW|100|abc^|240102|156|", k2}
        << QStringList{"K0001|ZW|900|abc" + cut + "|240109|978|", "K0002|AB|200|zz|240103|840|0000"}
        << QList<QByteArray>{"K0001|ZW|900|abc^|240109|978|", k2} << QList<int>() << none << none;
    QTest::newRow("the same row moved to the end")
        << QList<QByteArray>{k1, k2} << QStringList{"K0002|AB|200|zz|240103|840|0000", "K0001|ZW|900|ok|240109|978|"}
        << QList<QByteArray>{k2, "K0001|ZW|900|ok~|240109|978|"} << QList<int>() << none << none;
    // Records 1 and 3 look alike; record 2's amount is set to record 1's and record
    // 3's memo edited: each row keeps its own record's bytes (the order decides).
    QTest::newRow("an amount set to that of a look-alike")
        << QList<QByteArray>{"K0001|ZW~|000001", "K0001|ZW~|000002", "K0001|ZW|000001"}
        << QStringList{"K0001|ZW|000001|", "K0001|ZW|000001|", "K0001|ZW|000001|m"}
        << QList<QByteArray>{"K0001|ZW~|000001", "K0001|ZW~|000001", "K0001|ZW|000001|m"} << QList<int>() << none
        << none;
    QTest::newRow("three records whose memos differ in a blank")
        << QList<QByteArray>{"S00003|AB|000001|ok~", "S00003|AB|000002|ok~", "S00003|AB|000001|ok"}
        << QStringList{"S00003|AB|000001|ok", "S00003|AB|000001|ok", "S00003|CD|000001|ok"}
        << QList<QByteArray>{"S00003|AB|000001|ok~", "S00003|AB|000001|ok~", "S00003|CD|000001|ok"} << QList<int>()
        << none << none;
    // Row 1's name edited, row 2's amount set to record 1's: each its own.
    QTest::newRow("a name edited beside an amount set to it")
        << QList<QByteArray>{"K0001|x|000001|ok~", "K0001|x|000002|ok"}
        << QStringList{"K0001|y|000001|ok", "K0001|x|000001|ok"}
        << QList<QByteArray>{"K0001|y|000001|ok~", "K0001|x|000001|ok"} << QList<int>() << none << none;
    // Two codes exchanged in place are two edits: each row keeps its own record's
    // bytes.
    QTest::newRow("two codes exchanged in place")
        << QList<QByteArray>{"K1|ZW~|100|ok|240102|156|0000", "K2|x|200|ok~|240102|156|0000",
                             "K3|y|300|zz|240105|840|9999"}
        << QStringList{"K2|ZW|100|ok|240102|156|0000", "K1|x|200|ok|240102|156|0000", "K3|y|300|zz|240105|840|9999"}
        << QList<QByteArray>{"K2|ZW~|100|ok|240102|156|0000", "K1|x|200|ok~|240102|156|0000",
                             "K3|y|300|zz|240105|840|9999"}
        << QList<int>() << none << none;
    // A copy keeps the bytes of the record it copies; the record no row is goes.
    QTest::newRow("a copy keeps the bytes of the record it copies")
        << QList<QByteArray>{"A1|ZW~|000001|", "B2|CD|000002|x", "A3|AB|000003|memo"}
        << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A3|AB|000003|memo"}
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW~|000001|", "A3|AB|000003|memo"} << QList<int>{1} << none
        << none;
    // Where the record no row shows keeps more of the copied values than it changes,
    // the row is that record edited, and keeps its bytes.
    QTest::newRow("a copy over a record that keeps more than it changes")
        << QList<QByteArray>{"A1|ZW~|000001|", "A2|ZW|000002|", "A3|AB|000003|memo"}
        << QStringList{"A1|ZW|000001|", "A1|ZW|000001|", "A3|AB|000003|memo"}
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW|000001|", "A3|AB|000003|memo"} << QList<int>() << none << none;
    // A row inserted above records shown alike: the rows showing them take them in
    // their order; the new row keeps nothing of them.
    const QList<QByteArray> insertedAbove{"K0001|ZW~|100|ok|240102|156|0000", "K0002|x|200|ab|240102|156|0000",
                                          "K0001|ZW|100|ok|240102|156|0000"};
    QTest::newRow("a row inserted above records shown alike")
        << insertedAbove
        << QStringList{"K0009|XN|9|ok|240102|156|0000", "K0001|ZW|100|ok|240102|156|0000",
                       "K0002|x|200|ab|240102|156|0000", "K0001|ZW|100|ok|240102|156|0000"}
        << QList<QByteArray>{"K0009|XN|9|ok|240102|156|0000", insertedAbove.at(0), insertedAbove.at(1), insertedAbove.at(2)}
        << QList<int>() << none << none;
    // One row for two records shown alike whose bytes differ: nothing tells which
    // it is; the blank one of them holds is named.
    QTest::newRow("one row for two look-alikes")
        << QList<QByteArray>{"A1|ZW~|000001|", "A1|ZW|000001|"} << QStringList{"A1|ZW|000001|"}
        << QList<QByteArray>{"A1|ZW|000001|"} << QList<int>() << none << QStringList{"0 1:1:0,1"};
    // A row typed over a record in every value it shows: as much an edit of the
    // record as a new row; the record's memo of full-width blanks, shown empty,
    // is in doubt and named.
    QTest::newRow("every value typed over a record of a hidden empty memo")
        << QList<QByteArray>{"K1|ZW|100|~~~~", "K2|AB|200|zz"} << QStringList{"N1|XY|300|", "K2|AB|200|zz"}
        << QList<QByteArray>{"N1|XY|300|", "K2|AB|200|zz"} << QList<int>() << QStringList{"0,3"} << none;
    // Every value typed over a record with nothing hidden: nothing to ask.
    QTest::newRow("every value typed over a record, nothing hidden")
        << QList<QByteArray>{"K1|ZW|100|", "K2|AB|200|zz"} << QStringList{"N1|XY|300|", "K2|AB|200|zz"}
        << QList<QByteArray>{"N1|XY|300|", "K2|AB|200|zz"} << QList<int>() << none << none;
}

void TestImportMatch::rule()
{
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, rows);
    QFETCH(QList<QByteArray>, written);
    QFETCH(QList<int>, deleted);
    QFETCH(QStringList, lost);
    QFETCH(QStringList, unsure);
    // Records of one shape, as an OFD file's: fields not given are blank.
    Case c;
    c.oneShape = true;
    const auto fieldsOf = [](const QByteArray &joined) {
        QList<QByteArray> fields;
        for (const QByteArray &f : joined.split('|'))
            fields << f.leftJustified(kWidth, ' ');
        while (fields.size() < tableFields)
            fields << QByteArray(kWidth, ' ');
        return fields;
    };
    for (const QByteArray &r : qAsConst(records))
        c.records << Record{fieldsOf(r), {}};
    for (const QString &r : qAsConst(rows)) {
        QStringList texts = r.split(QLatin1Char('|'));
        while (texts.size() < tableFields)
            texts << QString();
        c.rows << TableRow{texts, -1};
    }
    const Outcome out = importRows(c);
    // The plain reading of the rule gives the same, to the byte.
    const ImportRuleReading::Reading rule = readingOf(c);
    const QString wrong = disagreement(out, rule);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QLatin1Char('\n') + readingText(rule)));
    QVERIFY(!out.fault);
    QList<QList<QByteArray>> expected;
    for (const QByteArray &w : qAsConst(written))
        expected << fieldsOf(w);
    QVERIFY2(out.rows == expected, qPrintable(outcomeText(out)));
    QCOMPARE(QList<int>(out.deleted.cbegin(), out.deleted.cend()), deleted);
    QStringList gotLost;
    for (const auto &l : out.lost)
        gotLost << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
    QCOMPARE(gotLost, lost);
    QStringList gotUnsure;
    for (const ImportMatch::Unsure &u : out.unsure) {
        QStringList inDoubt;
        for (const auto &l : u.lost)
            inDoubt << QStringLiteral("%1,%2").arg(l.first).arg(l.second);
        gotUnsure << QStringLiteral("%1:%2:%3").arg(listText(u.records)).arg(u.rows).arg(inDoubt.join(QLatin1Char(' ')));
    }
    QCOMPARE(gotUnsure, unsure);
}

void TestImportMatch::generatedTables_data()
{
    // Small tables, fixed seeds; a run takes seeds 1 - 1,000 of seven fields and of
    // sixteen, the build the rest (up to 30,000 of seven fields, 2,000 of sixteen) as
    // tests of their own, a range each (tests/CMakeLists.txt).
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("fields");
    const int fields = qEnvironmentVariableIsSet("TAV_IMPORTMATCH_FIELDS")
                           ? qEnvironmentVariableIntValue("TAV_IMPORTMATCH_FIELDS")
                           : 7;
    if (fields < 7)
        qFatal("TAV_IMPORTMATCH_FIELDS=N, N at least 7");
    const auto rows = [](int from, int to, int fields) {
        constexpr int kPerRow = 1000;
        for (int first = from; first <= to; first += kPerRow) {
            const int last = std::min(first + kPerRow - 1, to);
            QTest::newRow(qPrintable(QStringLiteral("%1 fields, seeds %2-%3").arg(fields).arg(first).arg(last)))
                << first << last << fields;
        }
    };
    if (qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEED") || qEnvironmentVariableIsSet("TAV_IMPORTMATCH_SEEDS")) {
        const std::pair<int, int> seeds = seedsAsked(1, 1000);
        rows(seeds.first, seeds.second, fields);
        return;
    }
    rows(1, 1000, 7);
    // Records of sixteen fields: rows that differ from a record in more values than
    // the mixes of two rows worth trying.
    rows(1, 1000, 16);
}

void TestImportMatch::generatedTables()
{
    // Every table matched as the import does (through the index), and by the plain
    // search, is what the plain reading of the rule gives, byte for byte, and names
    // what it names.
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, fields);
    tableFields = fields;
    const auto sevenAgain = qScopeGuard([] { tableFields = 7; });
    int ties = 0;
    int asked = 0;
    for (int seed = from; seed <= to; ++seed) {
        const Case c = generateSmall(quint32(seed));
        const ImportRuleReading::Reading rule = readingOf(c);
        for (const bool plain : {false, true}) {
            Way way;
            way.plain = plain;
            const Outcome out = importRows(c, way);
            const QString wrong = disagreement(out, rule);
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1 (%2): %3\n%4\n%5\nthe rule:\n%6")
                                     .arg(seed)
                                     .arg(plain ? "plain" : "index")
                                     .arg(wrong, describe(c), outcomeText(out), readingText(rule))));
        }
        ties += rule.readings > 1 ? 1 : 0;
        asked += !rule.named.empty() || !rule.doubts.empty() ? 1 : 0;
    }
    // The tables try what they should: readings that tie, and some of them asked.
    if (to - from >= 999)
        QVERIFY2(ties > (to - from) / 20 && asked > (to - from) / 100,
                 qPrintable(QStringLiteral("%1 tables of tied readings, %2 asked").arg(ties).arg(asked)));
}

// The index only chooses which free records the rule compares a row with: tables
// of 10 - 40 records matched through it give what the plain search gives, whether
// rows are told from records by their values only or by their bytes first.
void TestImportMatch::indexGivesTheRule_data()
{
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<quint32>("from");
    QTest::addColumn<quint32>("to");
    // TAV_IMPORTMATCH_INDEX=N: row N alone (0 - 3).
    RowsOneATest wanted("TAV_IMPORTMATCH_INDEX");
    const auto add = [&](const char *name, bool bytes, quint32 from, quint32 to) {
        if (wanted.next())
            QTest::newRow(name) << bytes << from << to;
    };
    add("values, seeds 1-1000", false, 1, 1000);
    add("values, seeds 1001-2000", false, 1001, 2000);
    add("bytes first, seeds 1-1000", true, 1, 1000);
    add("bytes first, seeds 1001-2000", true, 1001, 2000);
}

void TestImportMatch::indexGivesTheRule()
{
    QFETCH(bool, bytes);
    QFETCH(quint32, from);
    QFETCH(quint32, to);
    for (quint32 seed = from; seed <= to; ++seed) {
        const Case c = generate(seed, 10, 40, seed % 4 == 0);
        Way indexed;
        indexed.bytes = bytes;
        Way plain;
        plain.plain = true;
        const QString wrong = difference(importRows(c, indexed), importRows(c, plain));
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\n%3").arg(seed).arg(wrong, describe(c))));
    }
}

// Past the sizes where the index changes its way (a shape worth counting where it
// serves a sixteenth of the rows, 64 shapes, three fields changed): tables of a few
// thousand records that share most values, every row edited, matched through the
// index and by the plain search; the two agree to the byte, and nothing is given up.
void TestImportMatch::indexGivesTheRuleAtSizes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("order");   // 0 in step, 1 reversed, 2 shuffled
    QTest::addColumn<int>("changes"); // values changed a row: 1 the memo, n up to n random fields
    QTest::addColumn<int>("codes");   // records per code
    // TAV_IMPORTMATCH_SIZES=N: row N alone (0 - 3).
    RowsOneATest wanted("TAV_IMPORTMATCH_SIZES");
    const auto add = [&](const char *name, int count, int order, int changes, int codes) {
        if (wanted.next())
            QTest::newRow(name) << count << order << changes << codes;
    };
    add("reversed, the memo of every row", 3000, 1, 1, 20);
    add("in step, up to three fields a row (many shapes)", 2500, 0, 3, 3);
    add("reversed, up to five fields a row", 2500, 1, 5, 3);
    add("shuffled, up to two fields a row", 2500, 2, 2, 2);
}

void TestImportMatch::indexGivesTheRuleAtSizes()
{
    QFETCH(int, count);
    QFETCH(int, order);
    QFETCH(int, changes);
    QFETCH(int, codes);
    std::mt19937 random(quint32(count * 7 + order * 3 + changes + codes));
    const auto pick = [&](int n) { return int(random() % quint32(n)); };
    const QList<QByteArray> names{"ZW", "ZW~", "AB", "AB~~", "CDa^", "CDa`", "EF", "  GH"};
    const QList<QByteArray> dates{"240102", "240102~", "240103"};
    Case c;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.fields << QByteArray("C" + QByteArray::number(pick(count / codes + 1), 36)).leftJustified(kWidth, ' ')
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
                const int f = pick(tableFields);
                row.texts[f] = pick(2) ? QStringLiteral("e%1").arg(pick(50)) : c.records.at(pick(count)).texts().at(f);
            }
        }
        c.rows << row;
    }
    Way plain;
    plain.plain = true;
    const Outcome indexed = importRows(c);
    const Outcome plainly = importRows(c, plain);
    if (indexed.unproven.empty()) {
        const QString wrong = difference(indexed, plainly);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        return;
    }
    // Rows edited into other records' values, each near many records: proving the
    // records near the rows the least-cost readings push off their nearest may pass
    // the index's bound for the whole file. The index then only asks more: a row it
    // writes otherwise than the plain search is named, or so is the record whose
    // bytes the plain search keeps there.
    QVERIFY(changes > 1);
    for (int k = 0; k < c.rows.size(); ++k) {
        if (indexed.rows.at(k) == plainly.rows.at(k)
            || std::binary_search(indexed.unproven.cbegin(), indexed.unproven.cend(), k))
            continue;
        for (int f = 0; f < plainly.rows.at(k).size(); ++f) {
            const QByteArray kept = plainly.rows.at(k).at(f);
            if (indexed.rows.at(k).value(f) == kept || kept == encoded(c.rows.at(k).texts.value(f)))
                continue;
            bool named = false;
            for (int r = 0; r < c.records.size() && !named; ++r)
                named = c.records.at(r).fields.value(f) == kept && indexed.named(r, f);
            QVERIFY2(named, qPrintable(QStringLiteral("row %1 field %2").arg(k).arg(f)));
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
        const Case c = generate(seed, 10000, 20000, run % 4 == 3);
        Way plain;
        plain.plain = true;
        const QString wrong = difference(importRows(c), importRows(c, plain));
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(wrong)));
    }
}

// Rows that share most of their values with very many records: Esc must end the
// match within a few thousand comparisons, not after every row was compared.
void TestImportMatch::stopsAmongRowsOfManyRecords()
{
    Case c;
    const int n = 3000;
    for (int r = 0; r < n; ++r) {
        Record record;
        for (int f = 0; f < tableFields; ++f)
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

// Where settling a table would pass a bound, the match may only ask more: every row
// it writes otherwise than the plain reading of the rule is named (written as
// shown), and a match that names nothing writes what the rule writes.
namespace {

// A small table matched within bounds set low, against the plain reading of the
// rule: read in full, or else only asked more. A row written otherwise than the
// rule writes it is written as shown, and where the rule keeps a record's bytes in
// it, the row or that record is named. Empty where it holds.
QString onlyAsked(quint32 seed, const Way &way, bool *asked)
{
    const Case c = generateSmall(seed);
    const ImportRuleReading::Reading rule = readingOf(c);
    const Outcome bounded = importRows(c, way);
    // The whole case also on stderr: QtTest cuts a long message.
    const auto where = [&]() {
        const QString text = QStringLiteral("seed %1\n%2\n%3\nthe rule:\n%4")
                                 .arg(seed)
                                 .arg(describe(c), outcomeText(bounded), readingText(rule));
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return text;
    };
    if (bounded.unproven.empty()) {
        const QString wrong = disagreement(bounded, rule);
        return wrong.isEmpty() ? QString() : wrong + QLatin1Char('\n') + where();
    }
    *asked = true;
    if (bounded.fault || rule.fault)
        return QString();
    for (int k = 0; k < c.rows.size(); ++k) {
        if (bounded.rows.at(k) == rule.written.at(k))
            continue;
        for (int f = 0; f < bounded.rows.at(k).size(); ++f) {
            const QString value = c.rows.at(k).texts.value(f);
            const QByteArray &written = bounded.rows.at(k).at(f);
            if (written != encoded(value) && written != encoded(withBlanks(value))
                && written != rule.written.at(k).value(f))
                return QStringLiteral("row %1 keeps bytes the rule does not: ").arg(k) + where();
        }
        for (int f = 0; f < rule.written.at(k).size(); ++f) {
            const QByteArray byRule = rule.written.at(k).at(f);
            if (bounded.rows.at(k).value(f) == byRule || byRule == encoded(c.rows.at(k).texts.value(f)))
                continue;
            // The record whose bytes the rule writes there is named: its value,
            // or as deleted, or among records that cannot be told apart.
            bool named = std::binary_search(bounded.unproven.cbegin(), bounded.unproven.cend(), k);
            for (int r = 0; r < c.records.size() && !named; ++r)
                named = c.records.at(r).fields.value(f) == byRule && bounded.named(r, f);
            if (!named)
                return QStringLiteral("row %1 field %2 loses bytes unnamed: ").arg(k).arg(f) + where();
        }
    }
    return QString();
}

} // namespace

void TestImportMatch::boundOnlyAsks_data()
{
    QTest::addColumn<quint64>("workPerRow");
    QTest::addColumn<int>("mostInSet");
    QTest::addColumn<int>("fields");
    // TAV_IMPORTMATCH_BOUND=N: row N alone (0 - 3); the seeds of TAV_IMPORTMATCH_SEEDS
    // (A-B) or TAV_IMPORTMATCH_SEED, else 1 - 2,000.
    RowsOneATest wanted("TAV_IMPORTMATCH_BOUND");
    const auto add = [&](const char *name, quint64 workPerRow, int mostInSet, int fields) {
        if (wanted.next())
            QTest::newRow(name) << workPerRow << mostInSet << fields;
    };
    add("index of 1 record a row", 1, 0, 7);
    add("sets of 3", 0, 3, 7);
    add("sets of 6, index of 16", 16, 6, 7);
    // Records of sixteen fields: the ways between rows and records are looked up by
    // the value of one field, within the bound too.
    add("index of 1 record a row, 16 fields", 1, 0, 16);
}

void TestImportMatch::boundOnlyAsks()
{
    QFETCH(quint64, workPerRow);
    QFETCH(int, mostInSet);
    QFETCH(int, fields);
    tableFields = fields;
    const auto sevenAgain = qScopeGuard([] { tableFields = 7; });
    Way way;
    way.workPerRow = workPerRow;
    way.mostInSet = mostInSet;
    const std::pair<int, int> seeds = seedsAsked(1, 2000);
    bool asked = false;
    for (int seed = seeds.first; seed <= seeds.second; ++seed) {
        const QString wrong = onlyAsked(quint32(seed), way, &asked);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    QVERIFY(asked || seeds.first == seeds.second);
}

void TestImportMatch::boundOnlyAsksOfTablesOnceGuessed_data()
{
    QTest::addColumn<quint64>("workPerRow");
    QTest::addColumn<int>("mostInSet");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QList<quint32>>("seeds");
    // Tables past the bound where a row was once decided without a word: a row that
    // took a record whole where a row past the bound might be that record and it
    // another (the two cost as much, and the order chooses), sets whose readings
    // the order chose beside a row past the bound, rows whose ways to the records
    // rows took whole passed the bound, and the look-up of such a way by one field.
    QTest::newRow("index of 1 record a row") << quint64(1) << 0 << 7 << QList<quint32>{4529, 89173, 89882, 453955};
    QTest::newRow("sets of 3") << quint64(0) << 3 << 7 << QList<quint32>{13405};
    QTest::newRow("sets of 6, index of 16") << quint64(16) << 6 << 7 << QList<quint32>{13405, 58739};
    QTest::newRow("index of 1 record a row, 16 fields")
        << quint64(1) << 0 << 16 << QList<quint32>{15892, 15929, 22913, 147619};
}

void TestImportMatch::boundOnlyAsksOfTablesOnceGuessed()
{
    QFETCH(quint64, workPerRow);
    QFETCH(int, mostInSet);
    QFETCH(int, fields);
    QFETCH(QList<quint32>, seeds);
    tableFields = fields;
    const auto sevenAgain = qScopeGuard([] { tableFields = 7; });
    Way way;
    way.workPerRow = workPerRow;
    way.mostInSet = mostInSet;
    for (const quint32 seed : seeds) {
        bool asked = false;
        const QString wrong = onlyAsked(seed, way, &asked);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(asked, qPrintable(QStringLiteral("seed %1 asks nothing").arg(seed)));
    }
}

void TestImportMatch::rowsPastTheBoundLeaveTheirLookAlikes_data()
{
    QTest::addColumn<int>("untouched");
    QTest::newRow("every other row") << 2;
    QTest::newRow("one row in ten") << 10;
}

void TestImportMatch::rowsPastTheBoundLeaveTheirLookAlikes()
{
    // 300 records alike but for their codes, the name ending in a full-width blank;
    // the codes of most rows typed over, each row near all the records left free,
    // past the bound of the index. The rows untouched show records of codes no other
    // record has: no reading of the least cost gives them another record, so they
    // keep their bytes, unnamed, however many rows are past the bound.
    QFETCH(int, untouched);
    Case c;
    for (int r = 0; r < 300; ++r) {
        Record record;
        record.fields << QStringLiteral("S%1").arg(r, 5, 10, QLatin1Char('0')).toLatin1().leftJustified(kWidth, ' ')
                      << QByteArray("ZW~").leftJustified(kWidth, ' ') << QByteArray("000001").leftJustified(kWidth, ' ')
                      << QByteArray("ok").leftJustified(kWidth, ' ');
        c.records << record;
        TableRow row{record.texts(), r};
        if (r % untouched != 0)
            row.texts[0] = QStringLiteral("X");
        c.rows << row;
    }
    Way way;
    way.workPerRow = 120;
    const Outcome out = importRows(c, way);
    QVERIFY(!out.unproven.empty());
    for (int r = 0; r < c.rows.size(); ++r) {
        const bool asked = std::binary_search(out.unproven.cbegin(), out.unproven.cend(), r);
        QCOMPARE(asked, r % untouched != 0);
        if (r % untouched == 0) {
            QCOMPARE(out.rows.at(r), c.records.at(r).fields);
            QVERIFY(!out.named(r, 1));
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
    // given back: the oracle walks the records one by one. After the last row no
    // record is deleted and every row keeps a record whole.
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
    for (int k = 0; k < c.rows.size(); ++k)
        QVERIFY(match.recordOfRow(k) >= 0);
}

QTEST_GUILESS_MAIN(TestImportMatch)
#include "tst_importmatch.moc"
