// Finding which rows of an imported table are which records (ImportMatch), without
// a workbook: the records and the table's rows are made in memory, so that the
// figure is the match's own work.
//
//   bench_importmatch [--records N] [--codes own|shared] [common options]
//
// N records (1,000,000) of 10 fields of 8 bytes, as an interface file has them: a
// code, a name, an amount, a memo, a date, a currency, a return code and three
// more, most values shared by many records, many with bytes the table does not
// show (a trailing full-width blank, written '~'; "-0000" shown as "0"). The table
// holds every record reversed with its memo edited (every row an edited row):
//
// --codes own (default): every record's code is its own.
// --codes shared: the codes repeat and no value a row shows is a record's own; rows
// are proved beside the record at their place all the same, and the few that
// records shown alike but for the memo rival are looked up group by group.
//
// Figure: the match (every row added, then finish(), which finds the records each
// edited row might be) against reading every record's and every row's values once,
// as any match must (each in a fresh process). Peak memory: the match's against the
// same reading; goal the reading's plus 32 bytes a record and the bytes kept (12
// bytes a value). No time goal: the ratio says what the index costs over one look
// at every value; the window's import has the goals (bench_gui_import).
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>

#include "benchkit.h"
#include "editing/importmatch.h"

namespace {

constexpr int kFields = 10;
constexpr int kWidth = 8;

QString shown(const char *bytes)
{
    int n = kWidth;
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '~'))
        --n;
    if (n > 1 && bytes[0] == '-' && std::all_of(bytes + 1, bytes + n, [](char c) { return c == '0'; }))
        return QStringLiteral("0");
    return QString::fromLatin1(bytes, n);
}

QByteArray encoded(const QString &value)
{
    if (value.size() > kWidth)
        return QByteArray();
    return value.toLatin1().leftJustified(kWidth, ' ');
}

quint64 keyOf(const QStringList &values)
{
    return qHash(values.join(QChar(0x1f)), 7) | (quint64(qHash(values.join(QChar(0x1e)), 11)) << 32);
}

// Records and rows, each kFields * kWidth bytes.
struct Table
{
    int count = 0;
    QByteArray records;
    QByteArray rows;

    const char *field(const QByteArray &all, int i, int c) const
    {
        return all.constData() + (size_t(i) * kFields + size_t(c)) * kWidth;
    }
    QStringList values(const QByteArray &all, int i) const
    {
        QStringList v;
        v.reserve(kFields);
        for (int c = 0; c < kFields; ++c)
            v << shown(field(all, i, c));
        return v;
    }
    QList<QByteArray> bytes(const QByteArray &all, int i) const
    {
        QList<QByteArray> b;
        b.reserve(kFields);
        for (int c = 0; c < kFields; ++c)
            b << QByteArray(field(all, i, c), kWidth);
        return b;
    }
};

// `count` records and rows, their bytes to be put.
Table emptyTable(int count)
{
    Table t;
    t.count = count;
    t.records.resize(count * kFields * kWidth);
    t.rows.resize(count * kFields * kWidth);
    return t;
}

// A field's value at `at`, padded with blanks.
void put(char *at, const QByteArray &value)
{
    const QByteArray padded = value.leftJustified(kWidth, ' ', true);
    std::copy(padded.cbegin(), padded.cend(), at);
}

// Records alike but for their codes (the name ending in a full-width blank), rows in
// their order, the code of every other row typed over: each such row is near every
// record left free, past the bound of the index.
Table makeAlikeTable(int count)
{
    Table t = emptyTable(count);
    for (int i = 0; i < count; ++i) {
        char *r = t.records.data() + size_t(i) * kFields * kWidth;
        put(r, "S" + QByteArray::number(i, 36));
        put(r + kWidth, "ZW~");
        for (int c = 2; c < kFields; ++c)
            put(r + c * kWidth, QByteArray::number(c * 11));
        char *row = t.rows.data() + size_t(i) * kFields * kWidth;
        std::copy(r, r + kFields * kWidth, row);
        if (i % 2 == 1)
            put(row, "X");
    }
    return t;
}

Table makeTable(int count, bool ownCodes)
{
    Table t = emptyTable(count);
    const QList<QByteArray> names{"ZW", "ZW~", "ZW~~", "AB", "  AB", "CD~"};
    const QList<QByteArray> dates{"240102", "240102~", "240103"};
    const QList<QByteArray> currencies{"156", "156~", "840"};
    const QList<QByteArray> returns{"0000", "0000~", "-0000", "9999"};
    quint32 random = 20240102;
    const auto pick = [&random](int n) {
        random = random * 1664525u + 1013904223u;
        return int((random >> 8) % quint32(n));
    };
    for (int i = 0; i < count; ++i) {
        char *r = t.records.data() + size_t(i) * kFields * kWidth;
        put(r, ownCodes ? "U" + QByteArray::number(i, 36) : "S" + QByteArray::number(pick(count / 50 + 1), 36));
        put(r + kWidth, names.at(pick(names.size())));
        put(r + 2 * kWidth, QByteArray::number(pick(100000)).rightJustified(6, '0'));
        put(r + 3 * kWidth, "M" + QByteArray::number(pick(count / 20 + 1), 36) + (pick(5) == 0 ? "~" : ""));
        put(r + 4 * kWidth, dates.at(pick(dates.size())));
        put(r + 5 * kWidth, currencies.at(pick(currencies.size())));
        put(r + 6 * kWidth, returns.at(pick(returns.size())));
        for (int c = 7; c < kFields; ++c)
            put(r + c * kWidth, QByteArray::number(pick(c * 10)));
    }
    // Reversed, the memo of every row edited.
    for (int k = 0; k < count; ++k) {
        char *row = t.rows.data() + size_t(k) * kFields * kWidth;
        const char *record = t.records.constData() + size_t(count - 1 - k) * kFields * kWidth;
        std::copy(record, record + kFields * kWidth, row);
        put(row + 3 * kWidth, "E" + QByteArray::number(k, 36));
    }
    return t;
}

class TableRow : public ImportMatch::Row
{
public:
    TableRow(const Table &t, int k)
        : m_values(t.values(t.rows, k))
    {
    }
    quint64 key() const override { return keyOf(m_values); }
    bool shows(int field, const QString &value) const override { return m_values.at(field) == value; }

private:
    QStringList m_values;
};

// The match of every row; with codes of their own, true when every row was found
// to be the record it was made from, its shown values keeping their bytes, and
// nothing was asked (rows that share their values with other records may be asked
// about: then true when no record is deleted).
bool match(const Table &t, bool ownCodes, bool pastTheBound = false)
{
    ImportMatch::Records records;
    records.count = t.count;
    records.fields = kFields;
    records.values = [&t](int r) { return t.values(t.records, r); };
    records.comparedValues = records.values;
    records.value = [&t](int r, int c) { return shown(t.field(t.records, r, c)); };
    records.key = keyOf;
    records.fieldBytes = [&t](int r) { return t.bytes(t.records, r); };
    records.encoded = [](int, const QString &value) { return encoded(value); };
    records.rowValues = [&t](int k) { return t.values(t.rows, k); };
    records.rowValue = [&t](int k, int c) { return shown(t.field(t.rows, k, c)); };
    records.rowBytes = [&t](int k) {
        QList<QByteArray> b;
        for (int c = 0; c < kFields; ++c)
            b << encoded(shown(t.field(t.rows, k, c)));
        return b;
    };
    records.recordBytes = [&t](int r) { return QByteArray(t.field(t.records, r, 0), kFields * kWidth); };
    records.rowRecordBytes = [&t](int k) {
        QByteArray b;
        b.reserve(kFields * kWidth);
        for (int c = 0; c < kFields; ++c)
            b += encoded(shown(t.field(t.rows, k, c)));
        return b;
    };
    for (int c = 0; c < kFields; ++c)
        records.fieldSpans.emplace_back(c * kWidth, kWidth);
    ImportMatch m(std::move(records));
    if (pastTheBound) {
        // The rows untouched take their records whole and keep them, unnamed; the
        // rows typed over are asked, each of them.
        for (int k = 0; k < t.count; ++k) {
            if (m.addRow(TableRow(t, k)) != (k % 2 == 0 ? k : -1))
                return false;
        }
        if (!m.finish() || m.unprovenRows().size() != size_t(t.count / 2))
            return false;
        for (int k = 0; k < t.count; ++k) {
            if (k % 2 == 0 ? m.recordOfRow(k) != k
                           : !std::binary_search(m.unprovenRows().cbegin(), m.unprovenRows().cend(), k))
                return false;
        }
        for (const auto &lost : m.lostFields()) {
            if (lost.first % 2 == 0)
                return false;
        }
        return true;
    }
    for (int k = 0; k < t.count; ++k) {
        if (m.addRow(TableRow(t, k)) != -1)
            return false;
    }
    if (!m.finish())
        return false;
    // Every row shows all but one value of the record it was made from: no record
    // is deleted, and every byte of a value shown unchanged comes back, kept from
    // that record, or from one shown alike but for the memo (where rows of such
    // records stand in the other order, fewest pairs out of order give each the
    // other's bytes; codes of their own: nothing is asked), unless the question
    // names it.
    if (!m.deletedRecords().empty() || !m.unprovenRows().empty())
        return false;
    if (ownCodes && (!m.lostFields().empty() || !m.unsure().empty()))
        return false;
    std::vector<std::pair<int, int>> named = m.lostFields();
    for (const ImportMatch::Unsure &u : m.unsure())
        named.insert(named.end(), u.lost.cbegin(), u.lost.cend());
    std::sort(named.begin(), named.end());
    const auto alike = [&t](int a, int b) {
        QStringList va = t.values(t.records, a);
        QStringList vb = t.values(t.records, b);
        va.removeAt(3);
        vb.removeAt(3);
        return va == vb;
    };
    const ImportMatch::KeptFields &kept = m.keptFields(); // by row and field
    size_t next = 0;
    for (int k = 0; k < t.count; ++k) {
        const int record = t.count - 1 - k;
        for (int c = 0; c < kFields; ++c) {
            QByteArray written = encoded(shown(t.field(t.rows, k, c)));
            if (next < kept.size() && kept[next].row == k && kept[next].field == c) {
                const int from = kept[next++].record;
                written = QByteArray(t.field(t.records, from, c), kWidth);
                if (from != record && alike(from, record))
                    continue;
            }
            if (c == 3 || written == QByteArray(t.field(t.records, record, c), kWidth)
                || std::binary_search(named.cbegin(), named.cend(), std::make_pair(record, c)))
                continue;
            std::fprintf(stderr, "row %d field %d: bytes of record %d lost unnamed\n", k, c, record);
            return false;
        }
    }
    return true;
}

// Every record's and row's values, read once.
bool readValues(const Table &t)
{
    quint64 sum = 0;
    for (int i = 0; i < t.count; ++i) {
        sum += keyOf(t.values(t.records, i));
        sum += keyOf(t.values(t.rows, i));
    }
    return sum != 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_importmatch [--records N] [--codes own|shared|alike]"),
                         {QStringLiteral("--records"), QStringLiteral("--codes")});
    const int count = bench.option(QStringLiteral("--records"), QStringLiteral("1000000")).toInt();
    const QString codes = bench.option(QStringLiteral("--codes"), QStringLiteral("own"));
    const bool alike = codes == QLatin1String("alike");
    if (count < 2 || (codes != QLatin1String("own") && codes != QLatin1String("shared") && !alike)) {
        std::fprintf(stderr, "--records N (>= 2), --codes own|shared|alike\n");
        return 2;
    }
    Table table;
    const auto make = [&]() {
        if (table.count == 0)
            table = alike ? makeAlikeTable(count) : makeTable(count, codes == QLatin1String("own"));
        return true;
    };

    Bench::Figure figure;
    figure.title = alike ? QStringLiteral("import match of %1 records alike but for their codes, every other code "
                                          "typed over (past the bound)")
                               .arg(count)
                         : QStringLiteral("import match of %1 records, reversed, every row edited, codes %2")
                               .arg(count)
                               .arg(codes);
    figure.program.name = QStringLiteral("match");
    figure.program.freshProcess = true;
    figure.program.prepare = make;
    figure.program.run = [&]() { return match(table, codes == QLatin1String("own"), alike); };
    figure.reference.name = QStringLiteral("every value read once");
    figure.reference.freshProcess = true;
    figure.reference.prepare = make;
    figure.reference.run = [&]() { return readValues(table); };
    // The match's own memory within 32 bytes a record, beside the bytes it keeps
    // (12 bytes each, as keptFields() gives them).
    make();
    quint64 hidden = 0;
    for (int r = 0; r < table.count; ++r) {
        for (int c = 0; c < kFields; ++c) {
            const char *bytes = table.field(table.records, r, c);
            hidden += c != 3 && encoded(shown(bytes)) != QByteArray(bytes, kWidth) ? 1 : 0;
        }
    }
    figure.memoryExtraMb = (32.0 * count + 12.0 * double(hidden)) / 1048576.0;
    bench.compare(figure);
    return bench.finish();
}
