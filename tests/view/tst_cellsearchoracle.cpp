// The cell search that decodes only the records whose bytes can hold the text
// finds what decoding every record finds: on random records of every kind of file
// (texts in GB18030 and UTF-8 with characters of two and four bytes, cut ones,
// numbers with signs, zeros and points, quoted CSV values, DBF numbers that are
// rounded or no numbers, dates valid and not, logicals, deleted records and a
// filtered view) and random texts (pieces of the values in either letter case,
// numbers and dates as shown, thousands separators, bytes that run across the
// edge of two fields), each record it passes over has no hit, and the first hit
// from either end is the same record, stored plain or compressed.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <functional>

#include "model/dbffiledefinition.h"
#include "model/dbfrowmap.h"
#include "model/dbftable.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "support/dbftables.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "view/cellsearchfilter.h"
#include "view/tablewalk.h"

namespace {

const QStringList kPieces = {
    QStringLiteral("a"),  QStringLiteral("B"),  QStringLiteral("k"),  QStringLiteral("S"),   QStringLiteral("x"),
    QStringLiteral("Zq"), QStringLiteral("0"),  QStringLiteral("00"), QStringLiteral("1"),   QStringLiteral("9"),
    QStringLiteral("5"),  QStringLiteral("."),  QStringLiteral("-"),  QStringLiteral(" "),   QStringLiteral(","),
    QStringLiteral("\""), QStringLiteral("华"), QStringLiteral("夏"), QStringLiteral("€"),   QStringLiteral("ａ"),
    QString(QChar(0x212a)), QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("𠀀"), QStringLiteral("债券"),
};

QString randomText(QRandomGenerator &rng, int maxPieces)
{
    QString s;
    const int n = rng.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i)
        s += kPieces.at(rng.bounded(kPieces.size()));
    return s;
}

QByteArray digits(QRandomGenerator &rng, int n)
{
    QByteArray d;
    for (int i = 0; i < n; ++i)
        d += char('0' + (rng.bounded(3) == 0 ? 0 : rng.bounded(10)));
    return d;
}

// Bytes of an "N" field: zeros, a sign, now and then blanks or a letter.
QByteArray fixedNumber(QRandomGenerator &rng, int length)
{
    QByteArray b = digits(rng, length);
    if (rng.bounded(4) == 0)
        b[0] = '-';
    if (rng.bounded(8) == 0)
        b = QByteArray(rng.bounded(length + 1), ' ') + b;
    if (rng.bounded(12) == 0)
        b[rng.bounded(b.size())] = 'x';
    return b.left(length).leftJustified(length, ' ');
}

// Text bytes of a field `width` bytes wide (cut at any byte, so a character may
// be cut in two).
QByteArray textField(QRandomGenerator &rng, QTextCodec *codec, int width)
{
    return codec->fromUnicode(randomText(rng, 6)).leftJustified(width, ' ', true);
}

// A text to search for: a piece of a shown value (its letters' case changed now
// and then), or a number, date or text made up.
QString randomTerm(QRandomGenerator &rng, const QList<QStringList> &shown)
{
    switch (rng.bounded(6)) {
    case 0:
    case 1:
    case 2: {
        const QStringList &values = shown.at(rng.bounded(shown.size()));
        if (values.isEmpty())
            break;
        const QString v = values.at(rng.bounded(values.size()));
        if (v.isEmpty())
            break;
        const int from = rng.bounded(v.size());
        QString t = v.mid(from, 1 + rng.bounded(qMin(8, v.size() - from)));
        if (rng.bounded(3) == 0)
            t = rng.bounded(2) ? t.toUpper() : t.toLower();
        if (rng.bounded(8) == 0 && t.size() > 1)
            t.insert(1 + rng.bounded(t.size() - 1), QLatin1Char(','));
        return t;
    }
    case 3: {
        QString t = QString::fromLatin1(digits(rng, 1 + rng.bounded(5)));
        if (rng.bounded(2))
            t += QLatin1Char('.') + QString::fromLatin1(digits(rng, rng.bounded(4)));
        if (rng.bounded(3) == 0)
            t.prepend(QLatin1Char('-'));
        return t;
    }
    case 4:
        return QStringLiteral("%1-%2-%3")
            .arg(2020 + rng.bounded(6))
            .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
            .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'))
            .left(1 + rng.bounded(10));
    default:
        break;
    }
    const QString t = randomText(rng, 3);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// A text of the bytes (or characters) of a record around the edge of two of its
// fields: from 1 to 4 before the edge and 1 to 4 after it, now and then in the
// other letter case.
template <typename Units>
Units acrossAnEdge(QRandomGenerator &rng, const Units &record, const QList<int> &edges)
{
    QList<int> inside;
    for (const int e : edges) {
        if (e > 0 && e < record.size())
            inside << e;
    }
    if (inside.isEmpty())
        return Units();
    const int edge = inside.at(rng.bounded(inside.size()));
    const int before = 1 + rng.bounded(4);
    const int from = qMax(0, edge - before);
    return record.mid(from, edge - from + 1 + rng.bounded(4));
}

QString otherCaseNowAndThen(QRandomGenerator &rng, const QString &t)
{
    return rng.bounded(4) == 0 ? t.toUpper() : t;
}

bool holds(const QStringList &values, const QString &text)
{
    for (const QString &v : values) {
        if (v.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

QByteArray le32(qint64 v)
{
    return le16(int(v & 0xffff)) + le16(int((v >> 16) & 0xffff));
}

using DbfSpec = DbfTables::Field;

// A dBase III table in code page GB18030 of these fields and records.
QByteArray dbfFile(const QList<DbfSpec> &fields, const QList<QByteArray> &records)
{
    return DbfTables::fieldsTable(fields, records, '\x7a');
}

// The layout of an open table: its fields' types, the decimals of `fields`.
DbfFileDefinition layoutOf(const DbfTable &table, const QList<DbfSpec> &fields)
{
    DbfFileDefinition layout;
    QList<DbfFieldDefinition> defs;
    const DbfRecord shape = table.record();
    for (int i = 0; i < shape.count(); ++i) {
        DbfFieldDefinition f;
        f.setFieldType(int(shape.field(i).type()));
        f.setDecLength(fields.at(i).decimals);
        defs << f;
    }
    layout.setFieldList(defs);
    layout.setFieldCount(defs.size());
    return layout;
}

// A DBF number as stored: plain decimals of any number of places (rounded when
// more than the field has), signs, blanks, exponents and overflow marks.
QByteArray dbfNumber(QRandomGenerator &rng, int length)
{
    QByteArray b;
    switch (rng.bounded(10)) {
    case 0:
        b = "1e" + QByteArray::number(rng.bounded(4));
        break;
    case 1:
        b = QByteArray(length, '*');
        break;
    case 2:
        b = QByteArray();
        break;
    default:
        b = digits(rng, 1 + rng.bounded(4));
        if (rng.bounded(3) == 0)
            b = "00" + b;
        if (rng.bounded(2))
            b += "." + digits(rng, rng.bounded(5));
        if (rng.bounded(4) == 0)
            b.prepend(rng.bounded(3) ? '-' : '+');
        if (rng.bounded(10) == 0)
            b = "9.999";
        break;
    }
    return b.right(length).rightJustified(length, ' ');
}

QByteArray dbfDate(QRandomGenerator &rng)
{
    switch (rng.bounded(8)) {
    case 0:
        return "        ";
    case 1:
        return "00000000";
    case 2:
        return "2024139" + QByteArray::number(rng.bounded(10));
    case 3:
        return "0099" + digits(rng, 4);
    case 4:
        return textField(rng, QTextCodec::codecForName("GB18030"), 8);
    default:
        return QStringLiteral("%1%2%3")
            .arg(2020 + rng.bounded(6))
            .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
            .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'))
            .toLatin1();
    }
}

// The records as a file's records are read: one after another in one buffer
// (`arena`, which must outlive them), with the same line ends between any two,
// now and then one with bytes of its own (an edited record) and two neighbours
// exchanged, so that the runs of records lying one after another break.
QList<QByteArray> laidOut(QRandomGenerator &rng, const QList<QByteArray> &records, QByteArray *arena)
{
    const QByteArray ends[] = {QByteArray(), QByteArrayLiteral("\n"), QByteArrayLiteral("\r\n")};
    const QByteArray &end = ends[rng.bounded(3)];
    QVector<int> offsets;
    arena->clear();
    for (const QByteArray &r : records) {
        offsets << arena->size();
        *arena += r + end;
    }
    QList<QByteArray> out;
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray &r = records.at(i);
        if (rng.bounded(25) == 0)
            out << QByteArray(r.constData(), r.size());
        else
            out << QByteArray::fromRawData(arena->constData() + offsets.at(i), r.size());
    }
    for (int k = 0; k < records.size() / 40; ++k)
        out.swapItemsAt(k * 40 + rng.bounded(39), k * 40 + 39);
    return out;
}

} // namespace

class TestCellSearchOracle : public QObject
{
    Q_OBJECT

private slots:
    void sameFirstHitAsDecodingEveryRecord_data();
    void sameFirstHitAsDecodingEveryRecord();
    void datesShownAsQtShowsThem();
    void longRunsAsRecordByRecord_data();
    void longRunsAsRecordByRecord();

private:
    // Compares, for random texts, the filter and the walk over the records with
    // decoding every record. `records` are the rows' bytes as the filter sees
    // them, `candidate` the filter's first candidate from a row to a row.
    // `acrossEdge` makes a text of the bytes around the edge of two fields of a
    // record; records that hold such a text's bytes but no cell with the text
    // must be turned down now and then.
    void compare(quint32 seed, int rows, const std::function<QStringList(int)> &decode,
                 const std::function<CellSearchFilter(const QString &)> &filterFor,
                 const std::function<qint64(const CellSearchFilter &, qint64, qint64, bool)> &candidate,
                 int minTurnedDown = 50, const std::function<QString(QRandomGenerator &)> &acrossEdge = {},
                 const std::function<bool(int, const QString &)> &bytesHold = {});
};

void TestCellSearchOracle::sameFirstHitAsDecodingEveryRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("compressLevel");
    for (const char *kind : {"OFD", "FIXED bytes UTF-8", "FIXED characters GB18030", "CSV quoted", "CSV plain", "DBF",
                             "DBF filtered view"}) {
        for (quint32 seed : {1u, 2u, 3u}) {
            const int level = seed == 3 ? 6 : 0;
            QTest::newRow(qPrintable(QStringLiteral("%1, seed %2, level %3").arg(QLatin1String(kind)).arg(seed).arg(level)))
                << QString::fromLatin1(kind) << seed << level;
        }
    }
}

void TestCellSearchOracle::compare(quint32 seed, int rows, const std::function<QStringList(int)> &decode,
                                   const std::function<CellSearchFilter(const QString &)> &filterFor,
                                   const std::function<qint64(const CellSearchFilter &, qint64, qint64, bool)> &candidate,
                                   int minTurnedDown, const std::function<QString(QRandomGenerator &)> &acrossEdge,
                                   const std::function<bool(int, const QString &)> &bytesHold)
{
    QList<QStringList> shown;
    for (int r = 0; r < rows; ++r)
        shown << decode(r);
    QRandomGenerator rng(seed * 7919u + 1u);
    int searchesWithHits = 0;
    int turnedDown = 0;
    int acrossTurnedDown = 0; // records whose bytes hold an edge text that no cell holds
    const int terms = acrossEdge ? 400 : 250;
    for (int t = 0; t < terms; ++t) {
        QString term = t < 250 ? randomTerm(rng, shown) : acrossEdge(rng);
        if (term.isEmpty())
            term = QStringLiteral("0");
        const CellSearchFilter filter = filterFor(term);
        int firstDown = -1;
        int firstUp = -1;
        for (int r = 0; r < rows; ++r) {
            const bool hit = holds(shown.at(r), term);
            const bool may = candidate(filter, r, r, true) == r;
            QVERIFY2(!hit || may, qPrintable(QStringLiteral("text \"%1\", record %2: %3")
                                                 .arg(term)
                                                 .arg(r)
                                                 .arg(shown.at(r).join(QLatin1Char('|')))));
            turnedDown += !may;
            acrossTurnedDown += t >= 250 && !may && bytesHold(r, term);
            if (hit && firstDown < 0)
                firstDown = r;
            if (hit)
                firstUp = r;
        }
        searchesWithHits += firstDown >= 0;
        // The walk as the search makes it: runs of records told at once, the rest
        // decoded.
        auto walk = [&](bool down) {
            TableWalk::FilteredValueMatcher matcher(
                [&](qint64 r) { return candidate(filter, r, r, true) == r; }, [&](qint64 r) { return shown.at(int(r)); },
                [&](const QString &v) { return v.contains(term, Qt::CaseInsensitive); },
                [&](qint64 from, qint64 last, bool down) { return candidate(filter, from, last, down); });
            TableWalk::ValueMatcher plain([&](qint64 r) { return shown.at(int(r)); },
                                          [&](const QString &v) { return v.contains(term, Qt::CaseInsensitive); });
            TableWalk::Start start;
            start.downwards = down;
            start.pageRowSize = 37; // pages that end inside the runs of records told at once
            start.pageCount = (rows + 36) / 37;
            start.page = down ? 1 : start.pageCount;
            start.columnCount = 8;
            start.rowCount = down ? qMin(37, rows) : rows - (start.pageCount - 1) * 37;
            start.row = down ? 0 : start.rowCount - 1;
            start.column = down ? 0 : 7;
            TableWalk::Hooks hooks;
            hooks.pageRows = [&](int page) { return qMin(37, rows - (page - 1) * 37); };
            const TableWalk::Result a = TableWalk::run(start, matcher, hooks);
            const TableWalk::Result b = TableWalk::run(start, plain, hooks);
            return std::make_pair(a, b);
        };
        for (const bool down : {true, false}) {
            const auto results = walk(down);
            const TableWalk::Result &a = results.first;
            const TableWalk::Result &b = results.second;
            QVERIFY2(a.status == b.status && a.page == b.page && a.row == b.row && a.column == b.column,
                     qPrintable(QStringLiteral("text \"%1\" %2: page %3 row %4 column %5, decoding all: page %6 row %7 "
                                               "column %8")
                                    .arg(term, down ? QStringLiteral("down") : QStringLiteral("up"))
                                    .arg(a.page)
                                    .arg(a.row)
                                    .arg(a.column)
                                    .arg(b.page)
                                    .arg(b.row)
                                    .arg(b.column)));
        }
        Q_UNUSED(firstUp);
    }
    // The texts were such that some were found and many records were passed over.
    QVERIFY(searchesWithHits > 50);
    // (The DBF tables have an integer field, which any digits may be shown in.)
    QVERIFY(turnedDown > rows * minTurnedDown);
    // A text whose bytes run across the edge of two fields is no hit there: such
    // records are turned down (fewer where fields are counted in characters and
    // a record holds other than ASCII before the text).
    if (acrossEdge)
        QVERIFY2(acrossTurnedDown > rows / 2, qPrintable(QString::number(acrossTurnedDown)));
}

void TestCellSearchOracle::sameFirstHitAsDecodingEveryRecord()
{
    QFETCH(QString, kind);
    QFETCH(quint32, seed);
    QFETCH(int, compressLevel);
    QRandomGenerator rng(seed);
    const int rows = 150;
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");

    if (kind == QLatin1String("OFD") || kind.startsWith(QLatin1String("FIXED"))) {
        const QList<TestLayouts::Field> fields = {{QStringLiteral("C"), 10},     {QStringLiteral("N"), 12, 2},
                                                  {QStringLiteral("A"), 8},      {QStringLiteral("N"), 6, 0},
                                                  {QStringLiteral("TEXT"), 9},   {QStringLiteral("N"), 5, 5},
                                                  {QStringLiteral("X"), 4}};
        const bool ofd = kind == QLatin1String("OFD");
        const bool characters = kind.contains(QLatin1String("characters"));
        QTextCodec *codec = kind.contains(QLatin1String("UTF-8")) ? utf8 : gb;
        OFDFileDefinition ofdLayout = TestLayouts::ofd(fields);
        FIXEDFileDefinition fixedLayout =
            TestLayouts::fixed(fields, characters ? 1 : 0, QString::fromLatin1(codec->name()));
        QByteArray arena; // where the records lie one after another, stored plain
        QList<QByteArray> stored;
        for (int r = 0; r < rows; ++r) {
            QByteArray rec;
            if (characters) {
                QString text;
                for (const TestLayouts::Field &f : fields) {
                    QString v = f.type == QLatin1String("N") ? QString::fromLatin1(fixedNumber(rng, f.length))
                                                             : randomText(rng, 5);
                    text += v.left(f.length).leftJustified(f.length, QLatin1Char(' '));
                }
                rec = codec->fromUnicode(text);
            } else {
                for (const TestLayouts::Field &f : fields)
                    rec += f.type == QLatin1String("N") ? fixedNumber(rng, f.length) : textField(rng, codec, f.length);
            }
            if (rng.bounded(10) == 0)
                rec.truncate(rng.bounded(rec.size() + 1)); // a short record
            stored << StoredRecord::compress(rec, compressLevel);
        }
        if (compressLevel == 0)
            stored = laidOut(rng, stored, &arena);
        auto decode = [&, ofd](int r) {
            return ofd ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofdLayout, compressLevel, r)
                       : Utils::getFormatRowValuesFromfixedFileContentQStringList(&stored, &fixedLayout, compressLevel, r);
        };
        // Where each field but the first starts, in bytes (or characters).
        QList<int> edges;
        int at = 0;
        for (const TestLayouts::Field &f : fields)
            edges << (at += f.length);
        auto plain = [&](int r) { return StoredRecord::plain(stored.at(r), compressLevel); };
        compare(seed, rows, decode,
                [&, ofd](const QString &t) {
                    return ofd ? CellSearchFilter::forOfd(t, ofdLayout) : CellSearchFilter::forFixed(t, fixedLayout);
                },
                [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
                    return f.firstCandidate(stored, compressLevel, from, last, down);
                },
                50,
                [&](QRandomGenerator &g) {
                    const QByteArray rec = plain(g.bounded(rows));
                    if (characters)
                        return otherCaseNowAndThen(g, acrossAnEdge(g, codec->toUnicode(rec), edges));
                    return otherCaseNowAndThen(g, codec->toUnicode(acrossAnEdge(g, rec, edges)));
                },
                [&](int r, const QString &t) { return plain(r).contains(codec->fromUnicode(t)); });
        return;
    }

    if (kind.startsWith(QLatin1String("CSV"))) {
        CsvFileDefinition layout = TestLayouts::csv({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                     QStringLiteral("d"), QStringLiteral("e")});
        const bool quoted = kind.contains(QLatin1String("quoted"));
        layout.setClearQuotes(quoted);
        layout.setTrim(quoted);
        if (!quoted) {
            // A number column scaled by 100.
            QList<CsvFieldDefinition> columns = layout.getFieldList();
            columns[1].setIsNumber(1);
            columns[1].setDecimalPointShift(2);
            layout.setFieldList(columns);
        }
        QByteArray arena; // where the records lie one after another, stored plain
        QList<QByteArray> stored;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            const int n = 1 + rng.bounded(6);
            for (int c = 0; c < n; ++c) {
                QString v = c == 1 ? QString::fromLatin1(dbfNumber(rng, 8)).trimmed() : randomText(rng, 4);
                if (quoted && rng.bounded(3) == 0)
                    v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                if (rng.bounded(5) == 0)
                    v = QStringLiteral("  ") + v + QLatin1Char(' ');
                values << v;
            }
            stored << StoredRecord::compress(layout.getCodec()->fromUnicode(values.join(QLatin1Char(','))),
                                             compressLevel);
        }
        if (compressLevel == 0)
            stored = laidOut(rng, stored, &arena);
        compare(seed, rows,
                [&](int r) {
                    return Utils::getRowCsvValuesFromcsvFileContentQStringList(&stored, &layout, compressLevel, r);
                },
                [&](const QString &t) { return CellSearchFilter::forCsv(t, layout); },
                [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
                    return f.firstCandidate(stored, compressLevel, from, last, down);
                });
        return;
    }

    // DBF: C 12, N 10.2, N 8.0, F 9.3, D, L, I, C 5.
    const QList<DbfSpec> fields = {{"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 8, 0},
                                   {"RATE", 'F', 9, 3},  {"DAY", 'D', 8, 0},     {"FLAG", 'L', 1, 0},
                                   {"NUM", 'I', 4, 0},   {"CODE", 'C', 5, 0}};
    // Where each field starts in a record (the first after the deletion mark).
    QList<int> edges{1};
    int at = 1;
    for (const DbfSpec &f : fields)
        edges << (at += f.length);
    QList<QByteArray> records;
    for (int r = 0; r < rows; ++r) {
        QByteArray rec(1, rng.bounded(6) == 0 ? '*' : ' ');
        rec += textField(rng, gb, 12);
        rec += dbfNumber(rng, 10);
        rec += dbfNumber(rng, 8);
        rec += dbfNumber(rng, 9);
        rec += dbfDate(rng);
        rec += "TtFfYN? "[rng.bounded(8)];
        rec += le32(rng.bounded(4) == 0 ? -qint64(rng.bounded(100000)) : qint64(rng.bounded(100000)));
        rec += textField(rng, gb, 5);
        records << rec;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    QVERIFY(TestFiles::write(path, dbfFile(fields, records)));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout = layoutOf(table, fields);
    // The view's rows: every record, or a filtered view (the deleted ones left
    // out, the rest in their order).
    DbfRowMap rowRecords;
    if (kind == QLatin1String("DBF")) {
        rowRecords = DbfRowMap::identity(rows);
    } else {
        for (int r = 0; r < rows; ++r) {
            if (records.at(r).at(0) != '*')
                QVERIFY(rowRecords.append(r));
        }
    }
    const int trim = int(seed % 4);
    compare(seed, rowRecords.size(),
            [&](int row) {
                return Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, row, &rowRecords, false, trim);
            },
            [&](const QString &t) { return CellSearchFilter::forDbf(t, layout, table); },
            [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
                return f.firstCandidate(table, rowRecords, from, last, down);
            },
            20,
            [&](QRandomGenerator &g) {
                return otherCaseNowAndThen(g, gb->toUnicode(acrossAnEdge(g, records.at(g.bounded(rows)), edges)));
            },
            [&](int row, const QString &t) { return records.at(rowRecords.value(row)).contains(gb->fromUnicode(t)); });
}

void TestCellSearchOracle::datesShownAsQtShowsThem()
{
    // A date is shown as QVariant shows it (the ISO form), made from its digits.
    QList<QByteArray> values;
    QList<QDate> dates;
    QRandomGenerator rng(11);
    for (int i = 0; i < 300; ++i) {
        const QDate d = QDate(1, 1, 1).addDays(rng.bounded(3652058));
        dates << d;
        values << d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("D.DBF"));
    QByteArray rows;
    QList<QByteArray> records;
    for (const QByteArray &v : values)
        records << " " + v;
    QVERIFY(TestFiles::write(path, dbfFile({{"DAY", 'D', 8, 0}}, records)));
    DbfTable table;
    QVERIFY(table.open(path));
    DbfFileDefinition layout;
    DbfFieldDefinition f;
    f.setFieldType(int(DbfField::Date));
    layout.setFieldList({f});
    layout.setFieldCount(1);
    for (int i = 0; i < dates.size(); ++i) {
        const QStringList shown = Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, i, nullptr, false, 0);
        QCOMPARE(shown.value(0), QVariant(dates.at(i)).toString());
    }
}

void TestCellSearchOracle::longRunsAsRecordByRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("seed");
    for (const char *kind : {"OFD", "DBF", "DBF filtered view"}) {
        for (quint32 seed : {1u, 2u})
            QTest::newRow(qPrintable(QStringLiteral("%1, seed %2").arg(QLatin1String(kind)).arg(seed)))
                << QString::fromLatin1(kind) << seed;
    }
}

void TestCellSearchOracle::longRunsAsRecordByRecord()
{
    // Runs of many records told at once, over more bytes than the scan takes in one
    // go (records in memory) or than a DBF table reads at a time, from anywhere to
    // anywhere in either direction: the first candidate is the first record that
    // the byte test lets through on its own.
    QFETCH(QString, kind);
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    QByteArray arena;
    QList<QByteArray> stored;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DbfTable table;
    DbfFileDefinition dbfLayout;
    DbfRowMap rowRecords;
    std::function<CellSearchFilter(const QString &)> filterFor;
    std::function<bool(const CellSearchFilter &, qint64)> mayMatch;
    std::function<qint64(const CellSearchFilter &, qint64, qint64, bool)> candidate;
    QList<QByteArray> records; // plain bytes, for the texts
    int rows = 0;

    if (kind == QLatin1String("OFD")) {
        // 7,000 records of 54 bytes: 364 KB.
        const QList<TestLayouts::Field> fields = {{QStringLiteral("C"), 10}, {QStringLiteral("N"), 12, 2},
                                                  {QStringLiteral("A"), 8},  {QStringLiteral("N"), 6, 0},
                                                  {QStringLiteral("TEXT"), 9}, {QStringLiteral("N"), 5, 5},
                                                  {QStringLiteral("X"), 4}};
        static OFDFileDefinition layout;
        layout = TestLayouts::ofd(fields);
        for (int r = 0; r < 7000; ++r) {
            QByteArray rec;
            for (const TestLayouts::Field &f : fields)
                rec += f.type == QLatin1String("N") ? fixedNumber(rng, f.length) : textField(rng, gb, f.length);
            records << rec;
        }
        stored = laidOut(rng, records, &arena);
        rows = stored.size();
        filterFor = [](const QString &t) { return CellSearchFilter::forOfd(t, layout); };
        mayMatch = [&](const CellSearchFilter &f, qint64 r) { return f.mayMatch(stored.at(int(r))); };
        candidate = [&](const CellSearchFilter &f, qint64 from, qint64 to, bool down) {
            return f.firstCandidate(stored, 0, from, to, down);
        };
    } else {
        // 4,000 records of 58 bytes (no integer field, in which any digits may be
        // shown): 232 KB, four blocks as the table reads them;
        // numbers shown otherwise than stored in few of them, so that the records
        // the byte test lets through for them are not most.
        auto number = [&](int length, int decimals) {
            if (rng.bounded(200) == 0)
                return dbfNumber(rng, length);
            QByteArray b = digits(rng, 1 + rng.bounded(4));
            if (decimals > 0)
                b += "." + digits(rng, rng.bounded(decimals + 1));
            return b.rightJustified(length, ' ');
        };
        const QList<DbfSpec> fields = {{"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 8, 0},
                                       {"RATE", 'F', 9, 3},  {"DAY", 'D', 8, 0},     {"FLAG", 'L', 1, 0},
                                       {"NOTE", 'C', 4, 0},  {"CODE", 'C', 5, 0}};
        for (int r = 0; r < 4000; ++r) {
            QByteArray rec(1, rng.bounded(6) == 0 ? '*' : ' ');
            rec += textField(rng, gb, 12);
            rec += number(10, 2);
            rec += number(8, 0);
            rec += number(9, 3);
            rec += dbfDate(rng);
            rec += "TtFfYN? "[rng.bounded(8)];
            rec += textField(rng, gb, 4);
            rec += textField(rng, gb, 5);
            records << rec;
        }
        const QString path = dir.filePath(QStringLiteral("L.DBF"));
        QVERIFY(TestFiles::write(path, dbfFile(fields, records)));
        QVERIFY2(table.open(path), qPrintable(table.errorString()));
        dbfLayout = layoutOf(table, fields);
        if (kind == QLatin1String("DBF")) {
            rowRecords = DbfRowMap::identity(records.size());
        } else {
            for (int r = 0; r < records.size(); ++r) {
                if (records.at(r).at(0) != '*')
                    QVERIFY(rowRecords.append(r));
            }
        }
        rows = rowRecords.size();
        filterFor = [&](const QString &t) { return CellSearchFilter::forDbf(t, dbfLayout, table); };
        mayMatch = [&](const CellSearchFilter &f, qint64 row) {
            return f.mayMatch(table.peekRecord(rowRecords.value(int(row))), table.recordLength());
        };
        candidate = [&](const CellSearchFilter &f, qint64 from, qint64 to, bool down) {
            return f.firstCandidate(table, rowRecords, from, to, down);
        };
    }

    int rangesWithCandidates = 0;
    for (int t = 0; t < 40; ++t) {
        // A piece of a record's bytes, across the edge of two fields or not, or a
        // number.
        QString term;
        const QByteArray &rec = records.at(rng.bounded(records.size()));
        if (t % 4 == 3) {
            term = QString::fromLatin1(digits(rng, 2 + rng.bounded(4)));
        } else {
            const int from = rng.bounded(rec.size());
            term = gb->toUnicode(rec.mid(from, 2 + rng.bounded(8))).trimmed();
        }
        if (term.isEmpty())
            continue;
        const CellSearchFilter filter = filterFor(term);
        QVector<char> lets(rows);
        for (int r = 0; r < rows; ++r)
            lets[r] = mayMatch(filter, r);
        for (int k = 0; k < 12; ++k) {
            const bool down = k % 2 == 0;
            qint64 a = rng.bounded(rows);
            qint64 b = k < 4 ? (down ? rows - 1 : 0) : rng.bounded(rows);
            if (down ? b < a : b > a)
                std::swap(a, b);
            const qint64 step = down ? 1 : -1;
            qint64 expected = b + step;
            for (qint64 r = a; r != b + step; r += step) {
                if (lets.at(int(r))) {
                    expected = r;
                    break;
                }
            }
            rangesWithCandidates += expected != b + step;
            QVERIFY2(candidate(filter, a, b, down) == expected,
                     qPrintable(QStringLiteral("text \"%1\", %2 from %3 to %4: %5, expected %6")
                                    .arg(term, down ? QStringLiteral("down") : QStringLiteral("up"))
                                    .arg(a)
                                    .arg(b)
                                    .arg(candidate(filter, a, b, down))
                                    .arg(expected)));
        }
    }
    QVERIFY(rangesWithCandidates > 40);
}

QTEST_GUILESS_MAIN(TestCellSearchOracle)
#include "tst_cellsearchoracle.moc"
