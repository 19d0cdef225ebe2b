// The cell search that decodes only the records whose bytes can hold the text
// finds what decoding every record finds: on random records of every kind of file
// (texts in GB18030 and UTF-8 with characters of two and four bytes, cut ones,
// numbers with signs, zeros and points, quoted CSV values, DBF numbers that are
// rounded or no numbers, dates valid and not, logicals, deleted records and a
// filtered view) and random texts (pieces of the values in either letter case,
// numbers and dates as shown, thousands separators, bytes that run across the
// edge of two fields), each record it passes over has no hit, and the first hit
// from either end is the same record, stored plain or compressed.
#include <QHash>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThreadPool>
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
#include "view/recordwalk.h"
#include "view/tablewalk.h"

namespace {

const QStringList kPieces = {
    QStringLiteral("a"),  QStringLiteral("B"),  QStringLiteral("k"),  QStringLiteral("S"),   QStringLiteral("x"),
    QStringLiteral("Zq"), QStringLiteral("0"),  QStringLiteral("00"), QStringLiteral("1"),   QStringLiteral("9"),
    QStringLiteral("5"),  QStringLiteral("."),  QStringLiteral("-"),  QStringLiteral(" "),   QStringLiteral(","),
    QStringLiteral("\""), QStringLiteral("华"), QStringLiteral("夏"), QStringLiteral("€"),   QStringLiteral("ａ"),
    QString(QChar(0x212a)), QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("𠀀"), QStringLiteral("债券"),
    // Characters whose bytes next to each other's read as other characters: 成长
    // ("B3 C9" "B3 A4", with 沙 "C9 B3" between), 乙, 丁 and 華 (second bytes that
    // are ASCII letters in Big5 or GB18030), ¥ and ß (four bytes in GB18030:
    // "81 30 84 36" "81 30 89 38", with "84 36 81 30" between).
    QStringLiteral("成长"), QStringLiteral("乙丁"), QStringLiteral("華"), QStringLiteral("¥ß"),
    // Characters of the Japanese and Korean encodings and of Big5-HKSCS: second
    // bytes that are ASCII ("表" and "ソ" end with "\\" in Shift_JIS, "갂" with
    // "A" in EUC-KR as the platform reads it), half-width katakana (one byte in
    // Shift_JIS, two in EUC-JP), characters given by two byte sequences ("∵"),
    // and one of Big5-HKSCS only ("嘅").
    QStringLiteral("表ソ"), QStringLiteral("ｱｲ"), QStringLiteral("日本"), QStringLiteral("가갂"), QStringLiteral("∵"),
    QStringLiteral("嘅"),
};

// Pieces picked at random; with a codec, only those it can encode.
QString randomText(QRandomGenerator &rng, int maxPieces, QTextCodec *codec = nullptr)
{
    static QHash<QTextCodec *, QStringList> encodable;
    if (codec && !encodable.contains(codec)) {
        for (const QString &piece : kPieces) {
            if (codec->canEncode(piece))
                encodable[codec] << piece;
        }
    }
    const QStringList &pieces = codec ? encodable[codec] : kPieces;
    QString s;
    const int n = rng.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i)
        s += pieces.at(rng.bounded(pieces.size()));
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
    return codec->fromUnicode(randomText(rng, 6, codec)).leftJustified(width, ' ', true);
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

// The text of `bytes` where the codec reads them as characters that encode back
// to the same bytes (empty where not).
QString textOfBytes(QTextCodec *codec, const QByteArray &bytes)
{
    const QString text = codec->toUnicode(bytes);
    if (text.contains(QChar(QChar::ReplacementCharacter)) || codec->fromUnicode(text) != bytes)
        return QString();
    return text;
}

// A text of one to five bytes of a record from anywhere in [begin, end) (within a
// field, or the whole record): often from inside a character, so that its bytes
// read as characters that no cell shows there.
QString fromInsideCharacters(QRandomGenerator &rng, QTextCodec *codec, const QByteArray &record, int begin, int end)
{
    end = qMin(end, record.size());
    if (end <= begin)
        return QString();
    // After a byte that is no ASCII where there is one: the middle of a character
    // of two or four bytes as often as not.
    int from = begin + rng.bounded(end - begin);
    for (int tries = 0; tries < 8 && !(from > begin && uchar(record.at(from - 1)) >= 0x81); ++tries)
        from = begin + rng.bounded(end - begin);
    const QString text = textOfBytes(codec, record.mid(from, qMin(end - from, 1 + rng.bounded(5))));
    return text.trimmed().isEmpty() ? QString() : text;
}

// The bytes of a field of a record (its edges: where each field but the first
// starts) as fromInsideCharacters takes them.
QString insideAField(QRandomGenerator &rng, QTextCodec *codec, const QByteArray &record, const QList<int> &edges)
{
    const int field = rng.bounded(edges.size());
    return fromInsideCharacters(rng, codec, record, field == 0 ? 0 : edges.at(field - 1), edges.at(field));
}

// A text of a CSV record's bytes around one of its separators (a comma), now and
// then with a quote.
QString aroundASeparator(QRandomGenerator &rng, QTextCodec *codec, const QByteArray &record)
{
    QList<int> commas;
    for (int i = 0; i < record.size(); ++i) {
        if (record.at(i) == ',')
            commas << i;
    }
    if (commas.isEmpty())
        return QString();
    const int comma = commas.at(rng.bounded(commas.size()));
    const int from = qMax(0, comma - rng.bounded(6));
    return textOfBytes(codec, record.mid(from, comma + 1 + rng.bounded(6) - from));
}

// Texts cut from a record's bytes that a cell need not show where they are:
// across the edge of two fields, from inside a character, holding the CSV
// separator. Records whose bytes hold such a text and no cell of which shows it
// are turned down, as the search has no need to decode them: at least
// `turnedDown` of them over all the texts made, and at least `share` of those
// records (the rest hold the text's pieces elsewhere: a digit of a character of
// four bytes in a number, a letter of a text whose other characters do not stand
// for their bytes in Big5).
struct ByteTexts
{
    QString what;
    std::function<QString(QRandomGenerator &)> make;
    int turnedDown = 0;
    double share = 0;
};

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

// A dBase III table in code page GB18030 (0x7A) of these fields and records, or
// in another one.
QByteArray dbfFile(const QList<DbfSpec> &fields, const QList<QByteArray> &records, char languageDriver = '\x7a')
{
    return DbfTables::fieldsTable(fields, records, languageDriver);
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

// The row where a search through `rows` rows of one page stops (-1: none), from
// the first cell downwards or the last one upwards, as the search walks: runs of
// rows told from their bytes at once, the rest decoded.
qint64 searchStop(const QString &text, int rows, int columns, const std::function<QStringList(int)> &decode,
                  const CellSearchFilter &filter,
                  const std::function<qint64(const CellSearchFilter &, qint64, qint64, bool)> &candidate, bool down)
{
    TableWalk::FilteredValueMatcher matcher(
        [&](qint64 r) { return candidate(filter, r, r, true) == r; }, [&](qint64 r) { return decode(int(r)); },
        [&](const QString &v) { return v.contains(text, Qt::CaseInsensitive); },
        [&](qint64 from, qint64 last, bool downwards) { return candidate(filter, from, last, downwards); });
    TableWalk::Start start;
    start.downwards = down;
    start.pageRowSize = rows;
    start.rowCount = rows;
    start.columnCount = columns;
    start.row = down ? 0 : rows - 1;
    start.column = down ? 0 : columns - 1;
    TableWalk::Hooks hooks;
    hooks.pageRows = [rows](int) { return rows; };
    const TableWalk::Result result = TableWalk::run(start, matcher, hooks);
    return result.status == TableWalk::Result::Found ? result.row : -1;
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
    void nearestHitOfTwoRoadsOfOneRecordKept();
    void dbfUpwardsAcrossABlockEdge();
    void sharedOutAsRecordByRecord_data();
    void sharedOutAsRecordByRecord();
    void laterPieceToldFirstIsNotTheAnswer_data();
    void laterPieceToldFirstIsNotTheAnswer();
    void searchesWhileEveryPoolThreadIsBusy();

private:
    // Compares, for random texts, the filter and the walk over the records with
    // decoding every record. `records` are the rows' bytes as the filter sees
    // them, `candidate` the filter's first candidate from a row to a row.
    // `byteTexts` make texts of a record's bytes (150 of each) that a cell need
    // not show, and `bytesHold` tells whether a row's bytes hold a text.
    void compare(quint32 seed, int rows, const std::function<QStringList(int)> &decode,
                 const std::function<CellSearchFilter(const QString &)> &filterFor,
                 const std::function<qint64(const CellSearchFilter &, qint64, qint64, bool)> &candidate,
                 int minTurnedDown = 50, const QList<ByteTexts> &byteTexts = {},
                 const std::function<bool(int, const QString &)> &bytesHold = {});
};

void TestCellSearchOracle::sameFirstHitAsDecodingEveryRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("compressLevel");
    for (const char *kind : {"OFD", "FIXED bytes UTF-8", "FIXED bytes Big5", "FIXED bytes GBK", "FIXED bytes Big5-HKSCS",
                             "FIXED bytes Shift_JIS", "FIXED bytes EUC-JP", "FIXED bytes EUC-KR", "FIXED characters GB18030",
                             "FIXED characters Shift_JIS", "CSV quoted", "CSV quoted GB18030", "CSV quoted Shift_JIS",
                             "CSV quoted EUC-KR", "CSV plain", "DBF", "DBF Big5", "DBF Shift_JIS", "DBF filtered view"}) {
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
                                   int minTurnedDown, const QList<ByteTexts> &byteTexts,
                                   const std::function<bool(int, const QString &)> &bytesHold)
{
    QList<QStringList> shown;
    for (int r = 0; r < rows; ++r)
        shown << decode(r);
    QRandomGenerator rng(seed * 7919u + 1u);
    int searchesWithHits = 0;
    int turnedDown = 0;
    // Of each kind of byte texts: records whose bytes hold such a text that no
    // cell shows, and those of them turned down.
    QVector<int> heldNotShown(byteTexts.size(), 0);
    QVector<int> byteTextsTurnedDown(byteTexts.size(), 0);
    const int terms = 250 + 150 * byteTexts.size();
    for (int t = 0; t < terms; ++t) {
        const int kind = t < 250 ? -1 : (t - 250) / 150;
        QString term;
        if (kind < 0)
            term = randomTerm(rng, shown);
        for (int tries = 0; kind >= 0 && term.isEmpty() && tries < 20; ++tries)
            term = byteTexts.at(kind).make(rng);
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
            if (kind >= 0 && !may && !hit && bytesHold(r, term))
                ++byteTextsTurnedDown[kind];
            if (kind >= 0 && !hit && bytesHold(r, term))
                ++heldNotShown[kind];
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
    // A text whose bytes run across the edge of two fields, start inside a
    // character or hold the separator between two values is no hit there: such
    // records are turned down.
    for (int k = 0; k < byteTexts.size(); ++k) {
        const int down = byteTextsTurnedDown.at(k);
        QVERIFY2(down >= byteTexts.at(k).turnedDown && down >= byteTexts.at(k).share * heldNotShown.at(k),
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(byteTexts.at(k).what).arg(down).arg(heldNotShown.at(k))));
    }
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
        // The encoding named last in the kind, GB18030 by default.
        QTextCodec *codec = kind.contains(QLatin1String("UTF-8")) ? utf8 : gb;
        for (const char *name : {"Big5", "GBK", "Big5-HKSCS", "Shift_JIS", "EUC-JP", "EUC-KR"}) {
            if (kind.endsWith(QLatin1String(name)))
                codec = QTextCodec::codecForName(name);
        }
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
                                                             : randomText(rng, 5, codec);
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
                    return ofd ? CellSearchFilter::forOfd(t, ofdLayout, TestLayouts::ofdCodec()) : CellSearchFilter::forFixed(t, fixedLayout);
                },
                [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
                    return f.firstCandidate(stored, compressLevel, from, last, down);
                },
                50,
                {{QStringLiteral("across an edge"),
                  [&](QRandomGenerator &g) {
                      const QByteArray rec = plain(g.bounded(rows));
                      if (characters)
                          return otherCaseNowAndThen(g, acrossAnEdge(g, codec->toUnicode(rec), edges));
                      return otherCaseNowAndThen(g, codec->toUnicode(acrossAnEdge(g, rec, edges)));
                  },
                  // (Fewer where fields are counted in characters and a record
                  // holds other than ASCII before the text.)
                  rows / 2},
                 // (UTF-8: no character starts inside another. Texts from number
                 // fields are digits found elsewhere as well, and one of
                 // EUC-JP's is often a character of its second set given by two
                 // byte sequences, which no record is turned down for.)
                 {QStringLiteral("inside characters"),
                  [&](QRandomGenerator &g) {
                      const QByteArray rec = plain(g.bounded(rows));
                      return characters ? fromInsideCharacters(g, codec, rec, 0, rec.size())
                                        : insideAField(g, codec, rec, edges);
                  },
                  0, codec == utf8 ? 0.0 : codec == gb ? 1.0 / 3 : 0.2}},
                [&](int r, const QString &t) { return plain(r).contains(codec->fromUnicode(t)); });
        return;
    }

    if (kind.startsWith(QLatin1String("CSV"))) {
        CsvFileDefinition layout = TestLayouts::csv({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                     QStringLiteral("d"), QStringLiteral("e")});
        const bool quoted = kind.contains(QLatin1String("quoted"));
        for (const char *name : {"GB18030", "Shift_JIS", "EUC-KR"}) {
            if (kind.endsWith(QLatin1String(name)))
                layout.setEcoding(QString::fromLatin1(name));
        }
        QTextCodec *codec = layout.getCodec();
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
                QString v = c == 1 ? QString::fromLatin1(dbfNumber(rng, 8)).trimmed() : randomText(rng, 4, codec);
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
        auto plain = [&](int r) { return StoredRecord::plain(stored.at(r), compressLevel); };
        compare(seed, rows,
                [&](int r) {
                    return Utils::getRowCsvValuesFromcsvFileContentQStringList(&stored, &layout, compressLevel, r);
                },
                [&](const QString &t) { return CellSearchFilter::forCsv(t, layout); },
                [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
                    return f.firstCandidate(stored, compressLevel, from, last, down);
                },
                50,
                {{QStringLiteral("around a separator"),
                  [&](QRandomGenerator &g) { return aroundASeparator(g, codec, plain(g.bounded(rows))); }, 0, 0.9},
                 {QStringLiteral("inside characters"),
                  [&](QRandomGenerator &g) {
                      const QByteArray rec = plain(g.bounded(rows));
                      return fromInsideCharacters(g, codec, rec, 0, rec.size());
                  },
                  0, 1.0 / 3}},
                [&](int r, const QString &t) { return plain(r).contains(codec->fromUnicode(t)); });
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
    // The table's code page: GB18030 (language driver 0x7A), Big5 (0x78) or
    // Shift_JIS (0x13).
    const bool big5 = kind.contains(QLatin1String("Big5"));
    const bool shiftJis = kind.contains(QLatin1String("Shift_JIS"));
    QTextCodec *codec = big5 ? QTextCodec::codecForName("Big5") : shiftJis ? QTextCodec::codecForName("Shift_JIS") : gb;
    QList<QByteArray> records;
    for (int r = 0; r < rows; ++r) {
        QByteArray rec(1, rng.bounded(6) == 0 ? '*' : ' ');
        rec += textField(rng, codec, 12);
        rec += dbfNumber(rng, 10);
        rec += dbfNumber(rng, 8);
        rec += dbfNumber(rng, 9);
        rec += dbfDate(rng);
        rec += "TtFfYN? "[rng.bounded(8)];
        rec += le32(rng.bounded(4) == 0 ? -qint64(rng.bounded(100000)) : qint64(rng.bounded(100000)));
        rec += textField(rng, codec, 5);
        records << rec;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    QVERIFY(TestFiles::write(path, dbfFile(fields, records, big5 ? '\x78' : shiftJis ? '\x13' : '\x7a')));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout = layoutOf(table, fields);
    // The view's rows: every record, or a filtered view (the deleted ones left
    // out, the rest in their order).
    DbfRowMap rowRecords;
    if (!kind.contains(QLatin1String("filtered"))) {
        rowRecords = DbfRowMap::identity(rows);
    } else {
        for (int r = 0; r < rows; ++r) {
            if (records.at(r).at(0) != '*')
                QVERIFY(rowRecords.append(r));
        }
    }
    QCOMPARE(table.textCodec(), codec);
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
            {{QStringLiteral("across an edge"),
              [&](QRandomGenerator &g) {
                  return otherCaseNowAndThen(g, codec->toUnicode(acrossAnEdge(g, records.at(g.bounded(rows)), edges)));
              },
              rowRecords.size() / 2},
             {QStringLiteral("inside characters"),
              [&](QRandomGenerator &g) {
                  // In NAME or CODE.
                  const QByteArray &rec = records.at(g.bounded(rows));
                  return g.bounded(2) ? fromInsideCharacters(g, codec, rec, edges.at(0), edges.at(1))
                                      : fromInsideCharacters(g, codec, rec, edges.at(7), edges.at(8));
              },
              0, 0.4}},
            [&](int row, const QString &t) {
                return records.at(rowRecords.value(row)).contains(codec->fromUnicode(t));
            });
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
    for (const char *kind : {"OFD", "CSV", "DBF", "DBF filtered view"}) {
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
        filterFor = [](const QString &t) { return CellSearchFilter::forOfd(t, layout, TestLayouts::ofdCodec()); };
        mayMatch = [&](const CellSearchFilter &f, qint64 r) { return f.mayMatch(stored.at(int(r))); };
        candidate = [&](const CellSearchFilter &f, qint64 from, qint64 to, bool down) {
            return f.firstCandidate(stored, 0, from, to, down);
        };
    } else if (kind == QLatin1String("CSV")) {
        // 7,000 rows in GB18030, quotes cleared: values quoted now and then,
        // separators and quotes inside them.
        static CsvFileDefinition layout;
        layout = TestLayouts::csv();
        layout.setEcoding(QStringLiteral("GB18030"));
        layout.setClearQuotes(true);
        for (int r = 0; r < 7000; ++r) {
            QStringList values;
            for (int c = 1 + rng.bounded(6); c > 0; --c) {
                QString v = randomText(rng, 4);
                if (rng.bounded(3) == 0)
                    v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                values << v;
            }
            records << gb->fromUnicode(values.join(QLatin1Char(',')));
        }
        stored = laidOut(rng, records, &arena);
        rows = stored.size();
        filterFor = [](const QString &t) { return CellSearchFilter::forCsv(t, layout); };
        mayMatch = [&](const CellSearchFilter &f, qint64 r) { return f.mayMatch(stored.at(int(r))); };
        candidate = [&](const CellSearchFilter &f, qint64 from, qint64 to, bool down) {
            return f.firstCandidate(stored, 0, from, to, down);
        };
    } else {
        // 20,000 records of 58 bytes (no integer field, in which any digits may be
        // shown): 1.16 MB, two blocks as the table reads them (1 MiB each);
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
        for (int r = 0; r < 20000; ++r) {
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
        // A piece of a record's bytes (across the edge of two fields or of a
        // character, or not), one around a CSV separator, or a number.
        QString term;
        const QByteArray &rec = records.at(rng.bounded(records.size()));
        if (t % 4 == 3) {
            term = QString::fromLatin1(digits(rng, 2 + rng.bounded(4)));
        } else if (t % 4 == 2 && kind == QLatin1String("CSV")) {
            term = aroundASeparator(rng, gb, rec);
        } else {
            if (rec.isEmpty()) // (a CSV row may be empty)
                continue;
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

void TestCellSearchOracle::nearestHitOfTwoRoadsOfOneRecordKept()
{
    // A text and a date: "2024-01" is found in a date field from its digits
    // "202401" (one road) and in a text field as it is (another). Record 2 holds
    // the date, record 5 the text: the search downwards stops at record 2, the one
    // upwards at record 5, whichever road is scanned first.
    const QList<DbfSpec> fields = {{"NAME", 'C', 12, 0}, {"DAY", 'D', 8, 0}};
    const QList<QByteArray> records = {" abc         20230301", " x           20240115", " y           20221231",
                                       " z           20221130", " 2024-01     20220101", " w           20200101"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("D.DBF"));
    QVERIFY(TestFiles::write(path, dbfFile(fields, records)));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfFileDefinition layout = layoutOf(table, fields);
    const DbfRowMap rows = DbfRowMap::identity(records.size());
    const QString text = QStringLiteral("2024-01");
    auto decode = [&](int row) { return Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, row, &rows, false, 0); };
    QCOMPARE(decode(1).value(1), QStringLiteral("2024-01-15"));
    const CellSearchFilter filter = CellSearchFilter::forDbf(text, layout, table);
    auto candidate = [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
        return f.firstCandidate(table, rows, from, last, down);
    };
    QCOMPARE(searchStop(text, records.size(), fields.size(), decode, filter, candidate, true), qint64(1));
    QCOMPARE(searchStop(text, records.size(), fields.size(), decode, filter, candidate, false), qint64(4));
}

void TestCellSearchOracle::dbfUpwardsAcrossABlockEdge()
{
    // 20,000 records of 100 bytes: two blocks as the table reads them (1 MiB
    // each). A text only in record 10 (row 9) is found upwards from the last row,
    // and one only in the last record before the edge (row 10,484) as well: the
    // runs of rows told at once stop at the edge of the block in hand.
    const QList<DbfSpec> fields = {{"NAME", 'C', 99, 0}};
    const int count = 20000;
    const int lastOfFirstBlock = (1 << 20) / 100 - 1;
    QList<QByteArray> records;
    for (int r = 0; r < count; ++r) {
        const QByteArray name = r == 9 ? QByteArray("ten") : r == lastOfFirstBlock ? QByteArray("edge") : "rec" + QByteArray::number(r);
        records << " " + name.leftJustified(99, ' ');
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("B.DBF"));
    QVERIFY(TestFiles::write(path, dbfFile(fields, records)));
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    QCOMPARE(table.recordLength(), 100);
    DbfFileDefinition layout = layoutOf(table, fields);
    const DbfRowMap rows = DbfRowMap::identity(count);
    auto decode = [&](int row) { return Utils::getFormatRowValuesFromdbfTableFile(&table, &layout, row, &rows, false, 0); };
    auto candidate = [&](const CellSearchFilter &f, qint64 from, qint64 last, bool down) {
        return f.firstCandidate(table, rows, from, last, down);
    };
    for (const auto &[text, row] : {std::make_pair(QStringLiteral("ten"), 9), std::make_pair(QStringLiteral("edge"), lastOfFirstBlock)}) {
        const CellSearchFilter filter = CellSearchFilter::forDbf(text, layout, table);
        QCOMPARE(filter.firstCandidate(table, rows, count - 1, 0, false), qint64(row));
        QCOMPARE(searchStop(text, count, 1, decode, filter, candidate, false), qint64(row));
        QCOMPARE(searchStop(text, count, 1, decode, filter, candidate, true), qint64(row));
    }
}

namespace {

// 100,000 OFD records of 100 bytes (C 96, X 4), read as a file's records are
// (10 MB: more than one thread tells in one go), each holding 交易确认 (whose
// bytes hold those of 灰, "BB D2", across two of its characters); the records
// `planted` hold "QZQZ" and 灰 as well.
struct SharedOutFile
{
    static constexpr int kCount = 100000;
    OFDFileDefinition layout = TestLayouts::ofd({{QStringLiteral("C"), 96}, {QStringLiteral("X"), 4}});
    QByteArray arena;
    QList<QByteArray> records;

    explicit SharedOutFile(const QVector<int> &planted)
    {
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        QRandomGenerator rng(44);
        QList<QByteArray> plain;
        for (int r = 0; r < kCount; ++r) {
            QString text = QStringLiteral("交易确认 %1").arg(r);
            if (planted.contains(r))
                text += QStringLiteral(" QZQZ 灰");
            plain << gb->fromUnicode(text).leftJustified(96, ' ') + "0000";
        }
        records = laidOut(rng, plain, &arena);
    }
};

// The same records as a DBF table (code page 936; the text planted in the NAME
// field), 101 bytes each: 10,381 to a block of the table, ten blocks. Shown
// whole, or through a filtered view of the records whose number is not 1 more
// than a multiple of 3.
struct SharedOutTable
{
    QTemporaryDir dir;
    DbfTable table;
    DbfFileDefinition layout;
    DbfRowMap rows;

    SharedOutTable(const QVector<int> &planted, bool filtered)
    {
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        QHash<int, QByteArray> names;
        for (int r : planted)
            names.insert(r, "QZQZ " + gb->fromUnicode(QStringLiteral("灰")));
        const QString path = dir.filePath(QStringLiteral("SHARED.DBF"));
        if (!TestFiles::write(path, DbfTables::wideTable(SharedOutFile::kCount, names)) || !table.open(path))
            return;
        layout = layoutOf(table, {{"ID", 'N', 8, 0}, {"NAME", 'C', 92, 0}});
        if (!filtered) {
            rows = DbfRowMap::identity(SharedOutFile::kCount);
            return;
        }
        for (int r = 0; r < SharedOutFile::kCount; ++r) {
            if (r % 3 != 1)
                rows.append(r);
        }
    }
    bool isOpen() const { return rows.size() > 0 && table.blockRecords() == 10381; }
};

// One of the walks shared out: records of an OFD file in memory, or rows of a DBF
// table's view.
struct SharedOutWalk
{
    std::unique_ptr<SharedOutFile> file;
    std::unique_ptr<SharedOutTable> dbf;

    SharedOutWalk(const QString &kind, const QVector<int> &planted)
    {
        if (kind == QLatin1String("OFD"))
            file = std::make_unique<SharedOutFile>(planted);
        else
            dbf = std::make_unique<SharedOutTable>(planted, kind == QLatin1String("DBF filtered view"));
    }
    bool isReady() const { return file || dbf->isOpen(); }
    int count() const { return file ? SharedOutFile::kCount : dbf->rows.size(); }
    CellSearchFilter filter(const QString &text) const
    {
        return file ? CellSearchFilter::forOfd(text, file->layout, TestLayouts::ofdCodec()) : CellSearchFilter::forDbf(text, dbf->layout, dbf->table);
    }
    bool mayMatch(const CellSearchFilter &filter, qint64 row) const
    {
        if (file)
            return filter.mayMatch(file->records.at(int(row)));
        return filter.mayMatch(dbf->table.peekRecord(dbf->rows.value(int(row))), dbf->table.recordLength());
    }
    // The bytes of a row's record.
    QByteArray bytes(qint64 row) const
    {
        if (file)
            return file->records.at(int(row));
        return QByteArray(dbf->table.peekRecord(dbf->rows.value(int(row))), dbf->table.recordLength());
    }
    qint64 firstCandidate(const CellSearchFilter &filter, qint64 from, qint64 to, bool down) const
    {
        if (file)
            return filter.firstCandidate(file->records, 0, from, to, down);
        return filter.firstCandidate(dbf->table, dbf->rows, from, to, down);
    }
};

} // namespace

void TestCellSearchOracle::sharedOutAsRecordByRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVector<int>>("planted");
    const int last = SharedOutFile::kCount - 1;
    const QList<QPair<const char *, QVector<int>>> cases = {
        {"nowhere", {}},
        {"in the first records", {100}},
        {"in a later piece only", {60000}},
        {"in two pieces", {30000, 60000}},
        {"twice in one piece", {33000, 33001}},
        {"twice in one piece, far apart", {32000, 40000}},
        {"first and last record", {0, last}},
        {"last record", {last}},
        {"first record", {0}},
        {"after the first runs, and near the end", {2600, last - 9}},
        {"every few thousand", {3000, 9000, 27000, 51000, 70000, 90000, 99000}},
        // (The DBF table's blocks begin with records 10,381 and 20,762.)
        {"either side of the edge of two blocks", {10380, 10381, 20761, 20762}},
    };
    for (const char *kind : {"OFD", "DBF", "DBF filtered view"}) {
        for (const auto &[name, planted] : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(name))))
                << QString::fromLatin1(kind) << planted;
    }
}

void TestCellSearchOracle::sharedOutAsRecordByRecord()
{
    // Where a call has many records left (records in memory, or blocks of a DBF
    // table), they are scanned by several threads at once: the first candidate is
    // still the first record in walk order that the byte test lets through, from
    // anywhere to anywhere (also past the last record), in either direction.
    QFETCH(QString, kind);
    QFETCH(QVector<int>, planted);
    const SharedOutWalk walk(kind, planted);
    QVERIFY(walk.isReady());
    const int count = walk.count();
    const QList<QPair<qint64, qint64>> ranges = {{0, count - 1},    {count - 1, 0},     {50000, count + 5},
                                                {count - 1, 30000}, {35000, 65000},     {65000, 35000},
                                                {1, count - 2},     {count - 2, 1},     {60000, -3}};
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    int found = 0;
    for (const QString &text : {QStringLiteral("QZQZ"), QStringLiteral("灰")}) {
        const CellSearchFilter filter = walk.filter(text);
        QVERIFY(!filter.passesAll());
        QVector<char> lets(count);
        for (int r = 0; r < count; ++r)
            lets[r] = walk.mayMatch(filter, r);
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
            // The byte test turns down every record without the text here (the
            // records are planted before laidOut exchanges neighbours).
            if (expected != to + step && expected >= 0 && expected < count)
                QVERIFY(gb->toUnicode(walk.bytes(expected)).contains(text));
            QCOMPARE(walk.firstCandidate(filter, from, to, down), expected);
            found += expected != to + step && expected >= 0 && expected < count;
        }
    }
    // (Every third record is left out of the filtered view: some planted ones.)
    if (kind != QLatin1String("DBF filtered view"))
        QCOMPARE(found > 0, !planted.isEmpty());
}

void TestCellSearchOracle::laterPieceToldFirstIsNotTheAnswer_data()
{
    // Two records hold the text, pieces (and blocks of the DBF table) apart; the
    // nearer one in walk order is the answer.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nearer");
    QTest::addColumn<int>("farther");
    for (const char *kind : {"OFD", "DBF"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, downwards").arg(QLatin1String(kind))))
            << QString::fromLatin1(kind) << 15000 << 45000;
        QTest::newRow(qPrintable(QStringLiteral("%1, upwards").arg(QLatin1String(kind))))
            << QString::fromLatin1(kind) << 85000 << 55000;
    }
}

void TestCellSearchOracle::laterPieceToldFirstIsNotTheAnswer()
{
    // The helpers are made to finish in the wrong order: the piece with the
    // nearer candidate waits, once scanned, until the piece with the farther one
    // has told its candidate. The answer is still the nearer one.
    QFETCH(QString, kind);
    QFETCH(int, nearer);
    QFETCH(int, farther);
    const SharedOutWalk walk(kind, {nearer, farther});
    QVERIFY(walk.isReady());
    const int count = walk.count();
    // Where the two records lie (neighbours of the records in memory were exchanged).
    QVector<int> holding;
    for (int r = 0; r < count; ++r) {
        if (walk.bytes(r).contains("QZQZ"))
            holding << r;
    }
    QCOMPARE(holding.size(), 2);
    const bool down = nearer < farther;
    nearer = down ? holding.first() : holding.last();
    farther = down ? holding.last() : holding.first();
    const CellSearchFilter filter = walk.filter(QStringLiteral("QZQZ"));
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(qMax(threads, 4));
    QSemaphore fartherTold;
    bool waited = false;
    RecordWalk::SharingSeam seam;
    seam.helpers = 3;
    seam.scanned = [&](qint64 candidate) {
        if (candidate == nearer)
            waited = fartherTold.tryAcquire(1, 20000);
    };
    seam.told = [&](qint64 candidate) {
        if (candidate == farther)
            fartherTold.release();
    };
    RecordWalk::setSharingSeam(&seam);
    const qint64 first = down ? walk.firstCandidate(filter, 0, count - 1, true)
                              : walk.firstCandidate(filter, count - 1, 0, false);
    RecordWalk::setSharingSeam(nullptr);
    pool->setMaxThreadCount(threads);
    QVERIFY2(waited, "the piece of the farther candidate was not scanned by another thread");
    QCOMPARE(first, qint64(nearer));
}

void TestCellSearchOracle::searchesWhileEveryPoolThreadIsBusy()
{
    // The threads that scan with the caller are taken only where they are idle:
    // with every thread of the pool busy with other work, the scan is done by the
    // caller alone and does not wait for that work.
    const SharedOutFile file({61000});
    const CellSearchFilter filter = CellSearchFilter::forOfd(QStringLiteral("QZQZ"), file.layout, TestLayouts::ofdCodec());
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    QSemaphore running;
    const int threads = pool->maxThreadCount();
    for (int k = 0; k < threads; ++k) {
        pool->start([&]() {
            running.release();
            release.acquire();
        });
    }
    running.acquire(threads);
    const qint64 down = filter.firstCandidate(file.records, 0, 0, SharedOutFile::kCount - 1, true);
    const qint64 up = filter.firstCandidate(file.records, 0, SharedOutFile::kCount - 1, 0, false);
    release.release(threads);
    pool->waitForDone();
    QCOMPARE(down, qint64(61000));
    QCOMPARE(up, qint64(61000));
}

QTEST_GUILESS_MAIN(TestCellSearchOracle)
#include "tst_cellsearchoracle.moc"
