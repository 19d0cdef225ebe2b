// The searches for invisible characters and for missing required fields, which
// decode only the records whose bytes can hold a hit, find what a reading of
// every record finds: on random records of every kind of file and encoding
// (characters of the sets at the start, inside and at the end of values, blanks
// that a trimmed value loses and blanks it keeps, numbers of blanks and lone
// zeros, white space of several bytes, short records, quoted CSV values, DBF
// fields of every type and each trim mode, a filtered DBF view) each record the
// test passes over has no hit, and a walk from either end through pages stops at
// the same cell, stored plain or compressed; records over 1,024 bytes, which are
// told place by place, as shorter ones. Long runs of records shared out among
// threads give the first candidate a record-by-record reading gives, and so do
// the short first runs of a call, told a few records at a time, with one record
// to find at every place in turn.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cstring>
#include <functional>

#include "checks/fieldcheckeval.h"
#include "checks/invisiblechars.h"
#include "checks/invisiblefilter.h"
#include "checks/requiredfilter.h"
#include "checks/requiredsearch.h"
#include "model/dbffiledefinition.h"
#include "model/dbftable.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "support/dbftables.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"
#include "view/tablewalk.h"

namespace
{
// Pieces of values: text, characters of both sets (zero-width and other
// invisible ones, white space of the set and outside it, ASCII controls and
// blanks), and characters of several bytes whose bytes hold others.
const QStringList kPieces = {
    QStringLiteral("a"),      QStringLiteral("Zq"),     QStringLiteral("0"),      QStringLiteral("9"),
    QStringLiteral("."),      QStringLiteral("-"),      QStringLiteral(" "),      QStringLiteral("  "),
    QStringLiteral("\""),     QStringLiteral(","),      QStringLiteral("华"),     QStringLiteral("交易"),
    QStringLiteral("表ソ"),   QStringLiteral("가갂"),   QStringLiteral("ｱ"),      QStringLiteral("€"),
    QString(QChar(0x200b)),   QString(QChar(0x2000)),   QString(QChar(0x2011)),   QString(QChar(0x205f)),
    QString(QChar(0x2066)),   QString(QChar(0x202f)),   QString(QChar(0x000c)),   QString(QChar(0x00a0)),
    QString(QChar(0x3000)),   QString(QChar(0xfeff)),   QString(QChar(0x2065)),   QStringLiteral("\t"),
    QString(QChar(0x0001)),   QString(QChar(0x001c)),   QString(QChar(0x007f)),   QStringLiteral("\r"),
};

// A value of random pieces the codec can encode; `rare` of the pieces only now
// and then (most values hold none of the sets).
QString randomValue(QRandomGenerator &rng, QTextCodec *codec, int maxPieces)
{
    QString s;
    const int n = rng.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i) {
        // The characters of the sets (from the 17th piece on) one time in six.
        const int k = rng.bounded(6) == 0 ? rng.bounded(kPieces.size()) : rng.bounded(16);
        if (codec->canEncode(kPieces.at(k)))
            s += kPieces.at(k);
    }
    return s;
}

QByteArray field(QRandomGenerator &rng, QTextCodec *codec, int width)
{
    QByteArray b = codec->fromUnicode(randomValue(rng, codec, 4));
    // Now and then the value at the field's end, blanks before it.
    if (rng.bounded(5) == 0 && b.size() < width)
        b = QByteArray(width - b.size(), ' ') + b;
    return b.leftJustified(width, ' ', true);
}

// Bytes of an "N" field: digits, blanks, a lone zero, now and then a blank or a
// control inside.
QByteArray number(QRandomGenerator &rng, int length)
{
    switch (rng.bounded(9)) {
    case 0:
        return QByteArray(length, ' ');
    case 1:
        return QByteArray("0").rightJustified(length, ' ').left(length);
    case 2:
        return QByteArray(" 0 ").leftJustified(length, ' ', true);
    case 3:
        return QByteArray("00 0").rightJustified(length, ' ', true); // shown with its blanks
    default: {
        QByteArray b;
        for (int i = 0; i < length; ++i)
            b += char('0' + rng.bounded(10));
        if (rng.bounded(4) == 0)
            b[rng.bounded(length)] = " \t\x01"[rng.bounded(3)];
        return b;
    }
    }
}

// The cell where a walk through pages of 37 rows stops (status, page, row,
// column), from the first cell downwards or the last one upwards.
TableWalk::Result walk(TableWalk::RowMatcher &matcher, int rows, int columns, bool down, bool endColumn = true)
{
    TableWalk::Start start;
    start.downwards = down;
    start.pageRowSize = 37;
    start.pageCount = (rows + 36) / 37;
    start.page = down ? 1 : start.pageCount;
    start.columnCount = columns;
    start.rowCount = down ? qMin(37, rows) : rows - (start.pageCount - 1) * 37;
    start.row = down ? 0 : start.rowCount - 1;
    start.column = down ? 0 : columns - 1;
    TableWalk::Hooks hooks;
    hooks.pageRows = [&](int page) { return qMin(37, rows - (page - 1) * 37); };
    hooks.endColumnNeeded = endColumn;
    return TableWalk::run(start, matcher, hooks);
}

QString describe(const TableWalk::Result &r)
{
    return QStringLiteral("status %1 page %2 row %3 column %4").arg(r.status).arg(r.page).arg(r.row).arg(r.column);
}

bool same(const TableWalk::Result &a, const TableWalk::Result &b)
{
    return a.status == b.status && a.page == b.page && a.row == b.row && a.column == b.column;
}

// The records as a file's records are read: one after another in one buffer,
// line ends between them, now and then one of its own (an edited record).
QList<QByteArray> laidOut(QRandomGenerator &rng, const QList<QByteArray> &records, QByteArray *arena,
                          int copiedOneIn = 25)
{
    QVector<int> offsets;
    arena->clear();
    for (const QByteArray &r : records) {
        offsets << arena->size();
        *arena += r + "\r\n";
    }
    QList<QByteArray> out;
    for (int i = 0; i < records.size(); ++i) {
        if (copiedOneIn > 0 && rng.bounded(copiedOneIn) == 0)
            out << QByteArray(records.at(i).constData(), records.at(i).size());
        else
            out << QByteArray::fromRawData(arena->constData() + offsets.at(i), records.at(i).size());
    }
    return out;
}

using Candidate = std::function<qint64(qint64 from, qint64 to, bool down)>;
std::function<QByteArray(int)> debugBytes;

// Every record with a hit is let through, the filter turns down at least `share`
// of the others, and walks both ways stop where walks over every record stop.
void compareInvisible(int rows, int columns, const std::function<QStringList(int)> &decode, int mode,
                      const Candidate &candidate, double share)
{
    QList<QStringList> shown;
    int hits = 0;
    int turnedDown = 0;
    for (int r = 0; r < rows; ++r) {
        shown << decode(r);
        bool hit = false;
        for (const QString &v : shown.last())
            hit = hit || InvisibleChars::contains(v, mode);
        const bool may = candidate(r, r, true) == r;
        QVERIFY2(!hit || may, qPrintable(QStringLiteral("record %1: %2").arg(r).arg(shown.last().join(QLatin1Char('|')).toUtf8().toPercentEncoding().constData())));
        hits += hit;
        turnedDown += !may;
    }
    QVERIFY2(turnedDown >= share * (rows - hits) && hits > 0,
             qPrintable(QStringLiteral("%1 turned down, %2 hits").arg(turnedDown).arg(hits)));
    auto test = [mode](const QString &v) { return InvisibleChars::contains(v, mode); };
    for (const bool down : {true, false}) {
        TableWalk::FilteredValueMatcher filtered([&](qint64 r) { return candidate(r, r, true) == r; },
                                                 [&](qint64 r) { return shown.at(int(r)); }, test,
                                                 [&](qint64 from, qint64 last, bool d) { return candidate(from, last, d); });
        TableWalk::ValueMatcher plain([&](qint64 r) { return shown.at(int(r)); }, test);
        const TableWalk::Result a = walk(filtered, rows, columns, down);
        const TableWalk::Result b = walk(plain, rows, columns, down);
        QVERIFY2(same(a, b), qPrintable(QStringLiteral("%1: %2, every record read: %3")
                                            .arg(down ? QStringLiteral("down") : QStringLiteral("up"), describe(a), describe(b))));
    }
}

// The same for the required-field rules of a layout (FieldCheckEval over the
// decoded values is the reading of every record).
void compareRequired(int rows, int columns, const std::function<QStringList(int)> &decode,
                     const QList<fieldcheckitem> &rules, const Candidate &candidate, double share)
{
    QList<QMap<int, QString>> failures;
    int turnedDown = 0;
    int hits = 0;
    for (int r = 0; r < rows; ++r) {
        const QStringList values = decode(r);
        QMap<int, QString> f;
        FieldCheckEval::evaluate(rules, values, [](int i) { return QString::number(i); }, f, 0);
        failures << f;
        const bool may = candidate(r, r, true) == r;
        if (!f.isEmpty() && !may)
            qDebug() << "DEBUG" << f << values << candidate(r, r, true) << debugBytes(r).toHex(' ');
        QVERIFY2(f.isEmpty() || may, qPrintable(QStringLiteral("record %1: %2").arg(r).arg(values.join(QLatin1Char('|')))));
        hits += !f.isEmpty();
        turnedDown += !may;
    }
    QVERIFY2(turnedDown >= share * (rows - hits) && hits > 0,
             qPrintable(QStringLiteral("%1 turned down, %2 hits").arg(turnedDown).arg(hits)));
    for (const bool down : {true, false}) {
        RequiredSearch::FailureMatcher filtered([&](qint64 r) { return failures.at(int(r)); },
                                                [&](qint64 from, qint64 last, bool d) { return candidate(from, last, d); });
        RequiredSearch::FailureMatcher plain([&](qint64 r) { return failures.at(int(r)); });
        const TableWalk::Result a = walk(filtered, rows, columns, down, false);
        const TableWalk::Result b = walk(plain, rows, columns, down, false);
        QVERIFY2(a.status == b.status && (a.status != TableWalk::Result::Found || same(a, b)),
                 qPrintable(QStringLiteral("%1: %2, every record read: %3")
                                .arg(down ? QStringLiteral("down") : QStringLiteral("up"), describe(a), describe(b))));
    }
}

// Fields longer than 64 bytes, and an "N" field that long.
const QList<TestLayouts::Field> kLongFields = {
    {QStringLiteral("C"), 70}, {QStringLiteral("N"), 66, 2}, {QStringLiteral("X"), 65}, {QStringLiteral("C"), 3},
};

// Records over 1,024 bytes (told place by place, not by the bits of their bytes).
const QList<TestLayouts::Field> kWideFields = {
    {QStringLiteral("C"), 8},   {QStringLiteral("N"), 6, 2}, {QStringLiteral("C"), 600}, {QStringLiteral("X"), 4},
    {QStringLiteral("A"), 420}, {QStringLiteral("N"), 4},    {QStringLiteral("C"), 6},
};

const QList<TestLayouts::Field> kFixedFields = {
    {QStringLiteral("C"), 8},  {QStringLiteral("N"), 6, 2}, {QStringLiteral("A"), 5},
    {QStringLiteral("X"), 4},  {QStringLiteral("TEXT"), 9}, {QStringLiteral("C"), 1},
    {QStringLiteral("N"), 4},  {QStringLiteral("C"), 6},
};

// Random required-field rules over the fixed fields (0-based indexes): for all
// records, and with conditions on text fields, numbers and a field shown as
// stored, with values the records hold.
QList<fieldcheckitem> randomRules(QRandomGenerator &rng, int fieldCount, const QList<QStringList> &values)
{
    using TestLayouts::condition;
    QList<fieldcheckitem> rules;
    rules << TestLayouts::rule({{condition(999999, QString())}}, {0, 2, 4});
    for (int k = 0; k < 3; ++k) {
        QList<QList<CheckCondition>> groups;
        for (int g = 0; g < 1 + rng.bounded(2); ++g) {
            QList<CheckCondition> group;
            for (int c = 0; c < 1 + rng.bounded(2); ++c) {
                const int f = rng.bounded(fieldCount);
                const QStringList &row = values.at(rng.bounded(values.size()));
                group << condition(f, rng.bounded(5) == 0 ? QStringLiteral("none") : row.value(f));
            }
            groups << group;
        }
        QList<int> required;
        for (int n = 0; n < 1 + rng.bounded(3); ++n)
            required << rng.bounded(fieldCount + 1); // one past the last field now and then
        rules << TestLayouts::rule(groups, required);
    }
    return rules;
}
} // namespace

class TestCheckSearchOracle : public QObject
{
    Q_OBJECT

private slots:
    void invisibleAsReadingEveryRecord_data();
    void invisibleAsReadingEveryRecord();
    void invisibleInDbfTables_data();
    void invisibleInDbfTables();
    void requiredAsReadingEveryRecord_data();
    void requiredAsReadingEveryRecord();
    void requiredCsvValuesAsTheSplitReadsThem_data();
    void requiredCsvValuesAsTheSplitReadsThem();
    void longRunsSharedOutAsRecordByRecord_data();
    void longRunsSharedOutAsRecordByRecord();
    void requiredOneFailureAtEveryPlace_data();
    void requiredOneFailureAtEveryPlace();
    void invisibleNumberOfBlanksAndZeros_data();
    void invisibleNumberOfBlanksAndZeros();
};

void TestCheckSearchOracle::invisibleAsReadingEveryRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("compressLevel");
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("OFD"), QStringLiteral("GB18030")},          {QStringLiteral("FIXED"), QStringLiteral("UTF-8")},
        {QStringLiteral("FIXED"), QStringLiteral("GBK")},            {QStringLiteral("FIXED"), QStringLiteral("Big5")},
        {QStringLiteral("FIXED"), QStringLiteral("Shift_JIS")},      {QStringLiteral("FIXED"), QStringLiteral("EUC-KR")},
        {QStringLiteral("FIXED"), QStringLiteral("Big5-HKSCS")},     {QStringLiteral("FIXED"), QStringLiteral("EUC-JP")},
        {QStringLiteral("FIXED characters"), QStringLiteral("GB18030")}, {QStringLiteral("FIXED long"), QStringLiteral("GBK")},
        {QStringLiteral("OFD wide"), QStringLiteral("GB18030")},
        {QStringLiteral("CSV quoted trimmed"), QStringLiteral("GB18030")},
        {QStringLiteral("CSV tab"), QStringLiteral("UTF-8")},        {QStringLiteral("CSV plain"), QStringLiteral("EUC-JP")},
    };
    for (const auto &kind : kinds) {
        for (const int mode : {0, 1}) {
            for (const quint32 seed : {1u, 2u}) {
                const int level = seed == 2 ? 6 : 0;
                QTest::newRow(qPrintable(QStringLiteral("%1 %2, mode %3, seed %4").arg(kind.first, kind.second).arg(mode).arg(seed)))
                    << kind.first << kind.second << mode << seed << level;
            }
        }
    }
}

void TestCheckSearchOracle::invisibleAsReadingEveryRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, encoding);
    QFETCH(int, mode);
    QFETCH(quint32, seed);
    QFETCH(int, compressLevel);
    QRandomGenerator rng(seed * 31 + quint32(mode));
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    const int rows = 400;
    QList<QByteArray> plain;
    std::function<QStringList(int)> decode;
    std::function<InvisibleFilter()> make;
    const QList<TestLayouts::Field> &fields = kind.contains(QLatin1String("long"))   ? kLongFields
                                              : kind.contains(QLatin1String("wide")) ? kWideFields
                                                                                     : kFixedFields;
    OFDFileDefinition ofd = TestLayouts::ofd(fields);
    FIXEDFileDefinition fixed = TestLayouts::fixed(fields, kind.contains(QLatin1String("characters")) ? 1 : 0, encoding);
    CsvFileDefinition csv = TestLayouts::csv({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    QList<QByteArray> stored;
    int columns = fields.size();
    if (kind.startsWith(QLatin1String("CSV"))) {
        csv.setEcoding(encoding);
        const bool tab = kind.contains(QLatin1String("tab"));
        csv.setSplit(tab ? QStringLiteral("\t") : QStringLiteral(","));
        csv.setClearQuotes(kind.contains(QLatin1String("quoted")));
        csv.setTrim(kind.contains(QLatin1String("trimmed")));
        columns = 4;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (int c = 0; c < 1 + rng.bounded(6); ++c) {
                QString v = randomValue(rng, codec, 3);
                if (rng.bounded(4) == 0)
                    v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                if (rng.bounded(4) == 0)
                    v = QStringLiteral(" ") + v + QStringLiteral("  ");
                values << v;
            }
            plain << codec->fromUnicode(values.join(tab ? QLatin1Char('\t') : QLatin1Char(',')));
        }
        make = [&]() { return InvisibleFilter::forCsv(mode, csv); };
        decode = [&](int r) { return Utils::getRowCsvValuesFromcsvFileContentQStringList(&stored, &csv, compressLevel, r); };
    } else {
        const bool ofdKind = kind.startsWith(QLatin1String("OFD"));
        const bool characters = kind.contains(QLatin1String("characters"));
        for (int r = 0; r < rows; ++r) {
            QByteArray rec;
            QString text;
            for (const TestLayouts::Field &f : fields) {
                if (characters) {
                    text += f.type == QLatin1String("N") ? QString::fromLatin1(number(rng, f.length))
                                                         : randomValue(rng, codec, 3).left(f.length).leftJustified(f.length, QLatin1Char(' '));
                } else {
                    rec += f.type == QLatin1String("N") ? number(rng, f.length) : field(rng, codec, f.length);
                }
            }
            if (characters)
                rec = codec->fromUnicode(text);
            if (rng.bounded(10) == 0)
                rec.truncate(rng.bounded(rec.size() + 1)); // a short record
            plain << rec;
        }
        make = [&, ofdKind]() {
            return ofdKind ? InvisibleFilter::forOfd(mode, ofd, TestLayouts::ofdCodec()) : InvisibleFilter::forFixed(mode, fixed);
        };
        decode = [&, ofdKind](int r) {
            return ofdKind ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofd, compressLevel, r)
                           : Utils::getFormatRowValuesFromfixedFileContentQStringList(&stored, &fixed, compressLevel, r);
        };
    }
    QByteArray arena;
    for (const QByteArray &p : qAsConst(plain))
        stored << StoredRecord::compress(p, compressLevel);
    if (compressLevel == 0)
        stored = laidOut(rng, stored, &arena);
    const InvisibleFilter filter = make();
    QVERIFY(!filter.passesAll());
    // (Where fields are counted in characters, a place after a character that is
    // no ASCII is told only when it lies inside a character.)
    compareInvisible(rows, columns, decode, mode,
                     [&](qint64 from, qint64 to, bool down) {
                         return filter.firstCandidate(stored, compressLevel, from, to, down);
                     },
                     kind.contains(QLatin1String("characters")) ? 0.0 : 0.5);
}

void TestCheckSearchOracle::invisibleInDbfTables_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("trimMode");
    QTest::addColumn<bool>("filtered");
    for (const int mode : {0, 1}) {
        for (const int trim : {0, 1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("mode %1, trim %2").arg(mode).arg(trim))) << mode << trim << false;
        QTest::newRow(qPrintable(QStringLiteral("mode %1, filtered view").arg(mode))) << mode << 0 << true;
    }
}

void TestCheckSearchOracle::invisibleInDbfTables()
{
    // Text read with the codec (its trailing NULs dropped) and trimmed by the trim
    // mode; numbers and dates read as Latin-1 and trimmed; logicals, integers and
    // date-times that show no such character.
    QFETCH(int, mode);
    QFETCH(int, trimMode);
    QFETCH(bool, filtered);
    QRandomGenerator rng(quint32(7 + mode * 5 + trimMode));
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    const QList<DbfTables::Field> fields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 9, 2}, {"DAY", 'D', 8, 0},
                                            {"FLAG", 'L', 1, 0},  {"NUM", 'I', 4, 0},    {"CODE", 'C', 5, 0}};
    QList<QByteArray> records;
    const int rows = 400;
    for (int r = 0; r < rows; ++r) {
        QByteArray rec(1, rng.bounded(6) == 0 ? '*' : ' ');
        QByteArray name = field(rng, gb, 10);
        if (rng.bounded(6) == 0)
            name = name.left(rng.bounded(11)).leftJustified(10, '\0'); // NULs at the end
        rec += name;
        rec += rng.bounded(3) ? number(rng, 9) : QByteArray(" 12 .5\x01  ", 9);
        rec += rng.bounded(4) ? QByteArray("20240115") : QByteArray(" 2024 1 ", 8);
        rec += "TF? "[rng.bounded(4)];
        rec += QByteArray("\x20\x00\x0c\x7f", 4);
        rec += field(rng, gb, 5);
        records << rec;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    QVERIFY(TestFiles::write(path, DbfTables::fieldsTable(fields, records, '\x7a')));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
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
    DbfRowMap rowRecords;
    if (!filtered) {
        rowRecords = DbfRowMap::identity(rows);
    } else {
        for (int r = 0; r < rows; ++r) {
            if (records.at(r).at(0) != '*')
                QVERIFY(rowRecords.append(r));
        }
    }
    const InvisibleFilter filter = InvisibleFilter::forDbf(mode, layout, table, trimMode);
    QVERIFY(!filter.passesAll());
    compareInvisible(rowRecords.size(), fields.size(),
                     [&](int row) {
                         return Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, row, &rowRecords, false, trimMode);
                     },
                     mode,
                     [&](qint64 from, qint64 to, bool down) { return filter.firstCandidate(table, rowRecords, from, to, down); },
                     0.5);
}

void TestCheckSearchOracle::requiredAsReadingEveryRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("compressLevel");
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("OFD"), QStringLiteral("GB18030")},     {QStringLiteral("FIXED"), QStringLiteral("UTF-8")},
        {QStringLiteral("FIXED"), QStringLiteral("Shift_JIS")}, {QStringLiteral("FIXED"), QStringLiteral("Big5")},
        {QStringLiteral("FIXED"), QStringLiteral("GBK")},       {QStringLiteral("FIXED"), QStringLiteral("Big5-HKSCS")},
        {QStringLiteral("FIXED"), QStringLiteral("EUC-JP")},    {QStringLiteral("FIXED"), QStringLiteral("EUC-KR")},
        {QStringLiteral("CSV quoted trimmed"), QStringLiteral("GB18030")},
        {QStringLiteral("CSV plain"), QStringLiteral("UTF-8")}, {QStringLiteral("CSV scaled"), QStringLiteral("EUC-KR")},
    };
    for (const auto &kind : kinds) {
        for (const quint32 seed : {1u, 2u, 3u}) {
            const int level = seed == 3 ? 6 : 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2, seed %3").arg(kind.first, kind.second).arg(seed)))
                << kind.first << kind.second << seed << level;
        }
    }
}

void TestCheckSearchOracle::requiredAsReadingEveryRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, encoding);
    QFETCH(quint32, seed);
    QFETCH(int, compressLevel);
    QRandomGenerator rng(seed * 131);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    const int rows = 400;
    QList<QByteArray> plain;
    const bool csvKind = kind.startsWith(QLatin1String("CSV"));
    // Values mostly filled: a field is left blank (or holds white space of
    // several bytes, or a lone quote pair in CSV) one time in ten.
    auto value = [&](int width) {
        switch (rng.bounded(20)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("  ");
        case 2:
            return QString(QChar(0x3000));
        case 3:
            return csvKind ? QStringLiteral("\"\"") : QStringLiteral("\t");
        default: {
            QString v = randomValue(rng, codec, 2);
            if (v.trimmed().isEmpty())
                v = QStringLiteral("v%1").arg(rng.bounded(4)); // few values, so that conditions hold
            return v.left(width);
        }
        }
    };
    const int fieldCount = csvKind ? 5 : kFixedFields.size();
    QList<QStringList> rowValues;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        QByteArray rec;
        const int n = csvKind ? 1 + rng.bounded(fieldCount + 1) : fieldCount;
        for (int c = 0; c < n; ++c) {
            const TestLayouts::Field f = csvKind ? TestLayouts::Field{QStringLiteral("C"), 12} : kFixedFields.at(c);
            QString v = f.type == QLatin1String("N") ? QString::fromLatin1(number(rng, f.length)) : value(f.length);
            values << v;
            if (!csvKind) {
                const QByteArray b = codec->fromUnicode(v);
                rec += b.size() > f.length ? b.left(f.length) : b.leftJustified(f.length, ' ');
            }
        }
        if (csvKind) {
            // Quoted now and then (quotes doubled inside), blanks around.
            for (QString &v : values) {
                if (rng.bounded(4) == 0)
                    v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                if (rng.bounded(6) == 0)
                    v = QStringLiteral(" ") + v + QStringLiteral(" ");
            }
            rec = codec->fromUnicode(values.join(QLatin1Char(',')));
        } else if (rng.bounded(10) == 0) {
            rec.truncate(rng.bounded(rec.size() + 1)); // a short record
        }
        rowValues << values;
        plain << rec;
    }
    QList<QByteArray> stored;
    for (const QByteArray &p : qAsConst(plain))
        stored << StoredRecord::compress(p, compressLevel);
    QByteArray arena;
    if (compressLevel == 0)
        stored = laidOut(rng, stored, &arena);
    // The layouts, first without rules: the rules' conditions take values the
    // records show.
    QList<fieldcheckitem> rules;
    OFDFileDefinition ofd;
    FIXEDFileDefinition fixed;
    CsvFileDefinition csv;
    QStringList describes;
    for (int c = 0; c < fieldCount; ++c)
        describes << QStringLiteral("c%1").arg(c);
    auto layouts = [&]() {
        ofd = TestLayouts::ofd(kFixedFields, rules);
        fixed = TestLayouts::fixed(kFixedFields, 0, encoding, rules);
        csv = TestLayouts::csv(describes, rules);
        csv.setEcoding(encoding);
        csv.setClearQuotes(kind.contains(QLatin1String("quoted")));
        csv.setTrim(kind.contains(QLatin1String("trimmed")));
        if (kind.contains(QLatin1String("scaled"))) {
            QList<CsvFieldDefinition> columns = csv.getFieldList();
            columns[1].setIsNumber(1);
            columns[1].setDecimalPointShift(2);
            csv.setFieldList(columns);
        }
    };
    layouts();
    rowValues.clear();
    for (int r = 0; r < rows; ++r) {
        rowValues << (csvKind        ? Utils::getRowCsvValuesFromcsvFileContentQStringList(&stored, &csv, compressLevel, r)
                      : kind == QLatin1String("OFD")
                          ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofd, compressLevel, r)
                          : Utils::getFormatRowValuesFromfixedFileContentQStringList(&stored, &fixed, compressLevel, r));
    }
    rules = randomRules(rng, fieldCount, rowValues);
    layouts();
    RequiredFilter filter;
    std::function<QStringList(int)> decode;
    if (csvKind) {
        filter = RequiredFilter::forCsv(csv);
        decode = [&](int r) { return Utils::getRowCsvValuesFromcsvFileContentQStringList(&stored, &csv, compressLevel, r); };
    } else if (kind == QLatin1String("OFD")) {
        filter = RequiredFilter::forOfd(ofd, TestLayouts::ofdCodec());
        decode = [&](int r) { return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&stored, &ofd, compressLevel, r); };
    } else {
        filter = RequiredFilter::forFixed(fixed);
        decode = [&](int r) { return Utils::getFormatRowValuesFromfixedFileContentQStringList(&stored, &fixed, compressLevel, r); };
    }
    QVERIFY(!filter.passesAll());
    debugBytes = [&](int r) { return plain.at(r); };
    compareRequired(rows, fieldCount, decode, rules,
                    [&](qint64 from, qint64 to, bool down) { return filter.firstCandidate(stored, compressLevel, from, to, down); },
                    0.5);
}

void TestCheckSearchOracle::requiredCsvValuesAsTheSplitReadsThem_data()
{
    // CSV rows (UTF-8, quotes cleared, values trimmed) and the rule "when column
    // 1 is a\"b, column 2 must not be empty": the rows that fail it.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("failing");
    QTest::newRow("doubled quote") << QStringList{QStringLiteral("\"a\"\"b\",,x"), QStringLiteral("\"a\"\"c\",,x")}
                                   << QList<int>{0};
    QTest::newRow("quotes and blanks") << QStringList{QStringLiteral(" \"a\"\"b\" , \"\" ,x"),
                                                      QStringLiteral("\"a\"\"b\",\" \",x"),
                                                      QStringLiteral("a\"b,\"\"\"\",x")}
                                       << QList<int>{1};
    QTest::newRow("white space of several bytes") << QStringList{QString::fromUtf8("a\"b,\u3000 \u2002,x"),
                                                                 QString::fromUtf8("a\"b,\u3000x,x")}
                                                  << QList<int>{0};
    QTest::newRow("separator inside quotes") << QStringList{QStringLiteral("\"a\"\"b\",\"y,\",x"),
                                                            QStringLiteral("\"a\"\"b\",\",\"\"\",x")}
                                             << QList<int>{};
    QTest::newRow("byte-order mark in front") << QStringList{QString::fromUtf8("\ufeffa\"b,,x")} << QList<int>{0};
}

void TestCheckSearchOracle::requiredCsvValuesAsTheSplitReadsThem()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, failing);
    const QList<fieldcheckitem> rules = {TestLayouts::rule({{TestLayouts::condition(0, QStringLiteral("a\"b"))}}, {1})};
    CsvFileDefinition layout = TestLayouts::csv({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, rules);
    layout.setClearQuotes(true);
    layout.setTrim(true);
    QList<QByteArray> records;
    for (const QString &row : rows)
        records << row.toUtf8();
    const RequiredFilter filter = RequiredFilter::forCsv(layout);
    QVERIFY(!filter.passesAll());
    QList<int> fails;
    for (int r = 0; r < records.size(); ++r) {
        QMap<int, QString> f;
        FieldCheckEval::evaluate(rules, Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, r),
                                 [](int i) { return QString::number(i); }, f, 0);
        if (!f.isEmpty())
            fails << r;
        if (!f.isEmpty())
            QVERIFY2(filter.mayFail(records.at(r).constData(), records.at(r).size()), qPrintable(rows.at(r)));
    }
    QCOMPARE(fails, failing);
}

void TestCheckSearchOracle::longRunsSharedOutAsRecordByRecord_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QVector<int>>("planted");
    QTest::addColumn<bool>("whole"); // every record one after another, as read
    const int last = 99999;
    for (const char *search : {"invisible", "ascii", "required"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, nowhere").arg(QLatin1String(search)))) << QString::fromLatin1(search) << QVector<int>{} << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, in two pieces").arg(QLatin1String(search))))
            << QString::fromLatin1(search) << QVector<int>{30000, 60000} << false;
        // (A run of records read one after another, scanned together, holds about
        // 2,600 of them.)
        QTest::newRow(qPrintable(QStringLiteral("%1, several in one run, apart").arg(QLatin1String(search))))
            << QString::fromLatin1(search) << QVector<int>{32000, 32100, 32200, 32300, 32400} << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, at both ends").arg(QLatin1String(search))))
            << QString::fromLatin1(search) << QVector<int>{0, last} << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, every few thousand").arg(QLatin1String(search))))
            << QString::fromLatin1(search) << QVector<int>{3000, 9000, 27000, 51000, 70000, 90000, 99000} << false;
    }
}

void TestCheckSearchOracle::longRunsSharedOutAsRecordByRecord()
{
    // 100,000 OFD records of 100 bytes (10 MB, shared out among threads): C 40,
    // N 12.2, C 44, A 4, with blanks at the ends of the texts; the records
    // `planted` hold a zero-width space, a blank inside a value, or leave a
    // required field blank. The first candidate from anywhere to anywhere, both
    // ways, is the first record the test lets through on its own.
    QFETCH(QString, search);
    QFETCH(QVector<int>, planted);
    QFETCH(bool, whole);
    const int count = 100000;
    OFDFileDefinition layout = TestLayouts::ofd(
        {{QStringLiteral("C"), 40}, {QStringLiteral("N"), 12, 2}, {QStringLiteral("C"), 44}, {QStringLiteral("A"), 4}},
        {TestLayouts::rule({{TestLayouts::condition(999999, QString())}}, {0, 1, 3})});
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    QList<QByteArray> plain;
    for (int r = 0; r < count; ++r) {
        QString name = QStringLiteral("交易确认%1").arg(r);
        QString code = QStringLiteral("A%1").arg(r % 1000, 3, 10, QLatin1Char('0'));
        if (planted.contains(r)) {
            if (search == QLatin1String("invisible"))
                name.insert(2, QChar(0x200b));
            else if (search == QLatin1String("ascii"))
                name.insert(2, QLatin1Char(' '));
            else
                code.clear();
        }
        plain << gb->fromUnicode(name).leftJustified(40, ' ') + QByteArray::number(r).rightJustified(12, '0')
                     + QByteArray("memo").leftJustified(44, ' ') + gb->fromUnicode(code).leftJustified(4, ' ');
    }
    QRandomGenerator rng(50);
    QByteArray arena;
    const QList<QByteArray> records = laidOut(rng, plain, &arena, whole ? 0 : 25);
    std::function<bool(int)> mayHit;
    std::function<qint64(qint64, qint64, bool)> candidate;
    const InvisibleFilter invisible = InvisibleFilter::forOfd(search == QLatin1String("ascii") ? 1 : 0, layout, TestLayouts::ofdCodec());
    const RequiredFilter required = RequiredFilter::forOfd(layout, TestLayouts::ofdCodec());
    if (search == QLatin1String("required")) {
        mayHit = [&](int r) { return required.mayFail(records.at(r).constData(), records.at(r).size()); };
        candidate = [&](qint64 from, qint64 to, bool down) { return required.firstCandidate(records, 0, from, to, down); };
    } else {
        mayHit = [&](int r) { return invisible.mayHold(records.at(r).constData(), records.at(r).size()); };
        candidate = [&](qint64 from, qint64 to, bool down) { return invisible.firstCandidate(records, 0, from, to, down); };
    }
    QVector<char> lets(count);
    for (int r = 0; r < count; ++r) {
        lets[r] = mayHit(r);
        // Exactly the planted records (laidOut exchanged no neighbours here).
        QCOMPARE(bool(lets.at(r)), planted.contains(r));
    }
    const QList<QPair<qint64, qint64>> ranges = {{0, count - 1}, {count - 1, 0},     {50000, count + 5}, {count - 1, 30000},
                                                {35000, 65000}, {65000, 35000},     {1, count - 2},     {80000, -3}};
    for (const auto &[from, to] : ranges) {
        const bool down = from <= to;
        const qint64 step = down ? 1 : -1;
        qint64 expected = to + step;
        for (qint64 r = from; r != to + step; r += step) {
            if (r < 0 || r >= count || lets.at(int(r))) {
                expected = r;
                break;
            }
        }
        QCOMPARE(candidate(from, to, down), expected);
    }
}

void TestCheckSearchOracle::requiredOneFailureAtEveryPlace_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // 300 records of 56 bytes: the first runs of a call (a few kB, told a few
    // records at a time upwards) and the longer ones after them.
    QTest::newRow("up from the last record") << 299 << 0;
    QTest::newRow("up, inside") << 250 << 40;
    QTest::newRow("up, a short stretch") << 70 << 3;
    QTest::newRow("down from the first record") << 0 << 299;
    QTest::newRow("down, inside") << 40 << 250;
}

void TestCheckSearchOracle::requiredOneFailureAtEveryPlace()
{
    // OFD records laid out one after another as read (C 20, A 4, C 30), the A
    // field required: one record at a time leaves it blank, at every place in
    // turn. The first candidate is that record where it is in range, else the
    // record after the range.
    QFETCH(int, from);
    QFETCH(int, to);
    const int count = 300;
    const OFDFileDefinition layout = TestLayouts::ofd(
        {{QStringLiteral("C"), 20}, {QStringLiteral("A"), 4}, {QStringLiteral("C"), 30}},
        {TestLayouts::rule({{TestLayouts::condition(999999, QString())}}, {1})});
    const RequiredFilter filter = RequiredFilter::forOfd(layout, TestLayouts::ofdCodec());
    QVERIFY(!filter.passesAll());
    QByteArray arena;
    QVector<int> offsets;
    for (int r = 0; r < count; ++r) {
        offsets << arena.size();
        arena += QByteArray("name ").append(QByteArray::number(r)).leftJustified(20, ' ') + "A001"
                 + QByteArray("memo").leftJustified(30, ' ') + "\r\n";
    }
    QList<QByteArray> records;
    for (int r = 0; r < count; ++r)
        records << QByteArray::fromRawData(arena.constData() + offsets.at(r), 54);
    const bool down = from <= to;
    QCOMPARE(filter.firstCandidate(records, 0, from, to, down), qint64(down ? to + 1 : to - 1));
    for (int planted = 0; planted < count; ++planted) {
        char *field = arena.data() + offsets.at(planted) + 20;
        std::memcpy(field, "    ", 4);
        QVERIFY(filter.mayFail(records.at(planted).constData(), records.at(planted).size()));
        const bool inRange = down ? planted >= from && planted <= to : planted <= from && planted >= to;
        const qint64 expected = inRange ? planted : down ? to + 1 : to - 1;
        QCOMPARE(filter.firstCandidate(records, 0, from, to, down), expected);
        std::memcpy(field, "A001", 4);
    }
}

void TestCheckSearchOracle::invisibleNumberOfBlanksAndZeros_data()
{
    // An "N" field of four bytes between two text fields; records of 100 bytes
    // are told by the bits of their bytes, records over 1,024 bytes place by
    // place. `shown`: whether the number as shown holds a character of the set
    // (a blank in mode 1, a form feed in mode 0).
    QTest::addColumn<int>("recordLength");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("shown");
    struct Case
    {
        const char *name;
        int mode;
        QByteArray number;
        bool shown;
    };
    const QList<Case> cases = {
        {"blanks", 1, "    ", false},
        {"a lone 0 at the end", 1, "   0", false},
        {"a lone 0 in front", 1, "0   ", false},
        {"a lone 0 inside", 1, " 0  ", false},
        {"blanks between zeros", 1, "0  0", true},
        {"two zeros at the end", 1, "  00", true},
        {"two zeros in front", 1, "00  ", true},
        {"a digit after blanks", 1, "  12", true},
        {"digits", 1, "0012", false},
        {"a form feed and a lone 0", 0, "\f  0", false},
        {"a form feed between zeros", 0, "0\f 0", true},
    };
    for (const int length : {100, 1100}) {
        for (const Case &c : cases) {
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes, %2").arg(length).arg(QLatin1String(c.name))))
                << length << c.mode << c.number << c.shown;
        }
    }
}

void TestCheckSearchOracle::invisibleNumberOfBlanksAndZeros()
{
    QFETCH(int, recordLength);
    QFETCH(int, mode);
    QFETCH(QByteArray, number);
    QFETCH(bool, shown);
    OFDFileDefinition layout = TestLayouts::ofd(
        {{QStringLiteral("C"), 10}, {QStringLiteral("N"), 4}, {QStringLiteral("C"), recordLength - 14}});
    const QByteArray record = QByteArray("name").leftJustified(10, ' ') + number
                              + QByteArray("memo").leftJustified(recordLength - 14, ' ');
    QList<QByteArray> records = {record};
    bool hit = false;
    for (const QString &v : Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &layout, 0, 0))
        hit = hit || InvisibleChars::contains(v, mode);
    QCOMPARE(hit, shown);
    const InvisibleFilter filter = InvisibleFilter::forOfd(mode, layout, TestLayouts::ofdCodec());
    QVERIFY(!filter.passesAll());
    // Let through where it is shown; turned down where not.
    QCOMPARE(filter.mayHold(record.constData(), record.size()), shown);
}

QTEST_GUILESS_MAIN(TestCheckSearchOracle)
#include "tst_checksearchoracle.moc"
