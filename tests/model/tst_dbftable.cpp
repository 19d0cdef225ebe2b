// Reading DBF tables written by an independent writer (python3-dbf, see
// fixtures/make_dbf_fixtures.py).
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>

#include "model/dbftable.h"
#include "model/sharedwork.h"
#include "support/dbftables.h"
#include "support/filechanges.h"
#include "support/recordingprogress.h"
#include "support/sharedmapwriter.h"
#include "support/testfiles.h"

static QString fixture(const QString &name)
{
    return QStringLiteral(TAV_FIXTURES_DIR "/dbf/") + name;
}

// Changes a table of DbfTables::table through the map as another program would:
// the ID of record `record`, the header's count of records for -1, nothing for -2.
bool changeThroughMap(SharedMapWriter &writer, int record)
{
    bool written = true;
    if (record == -1)
        written = writer.write(4, QByteArray("\x3F\x0D\x03\x00", 4));
    else if (record >= 0)
        written = writer.write(DbfTables::recordOffset(record) + 1, "   99999");
    if (!writer.timesKept())
        qWarning("the file's times moved (its pages were written back meanwhile)");
    return written;
}

class TestDbfTable : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void fieldDescriptors();
    void characterNumberDateLogicalMemo();
    void dateValues_data();
    void dateValues();
    void datesAsTheFormatParseReadsThem();
    void visualFoxProTypesAndNulls();
    void codepageNotSetFallsBackToDefault();
    void seekOutOfRangeGivesNoValues();
    void missingMemoFileGivesEmptyText();
    void everyTruncationIsHandled();
    void changedFileGivesNoRecords_data();
    void changedFileGivesNoRecords();
    void changeTimeAloneIsNoChange_data();
    void changeTimeAloneIsNoChange();
    void readWatchStopsTheJob();
    void jobSeesEveryBlockItPassed_data();
    void jobSeesEveryBlockItPassed();
    void memoFileChangeIsAChange_data();
    void memoFileChangeIsAChange();
    void memoReadBeforeComesBackTheSame_data();
    void memoReadBeforeComesBackTheSame();
    void jobComparesWhatItReadWhateverTheTimes_data();
    void jobComparesWhatItReadWhateverTheTimes();
    void jobComparesTheMemoItReadWhateverTheTimes();
    void sharedReadingIsCheckedAsSeek_data();
    void sharedReadingIsCheckedAsSeek();
};

void TestDbfTable::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("codepage");
    QTest::addColumn<int>("fields");

    QTest::newRow("dBase III, GBK") << "gbk.dbf" << true << 4 << int(DbfTable::GB18030) << 6;
    QTest::newRow("language driver 0") << "nocp.dbf" << true << 1 << int(DbfTable::CodepageNotSet) << 2;
    QTest::newRow("Visual FoxPro, null flags hidden") << "vfp.dbf" << true << 3 << int(DbfTable::Windows1252) << 8;
    QTest::newRow("cut inside record 3") << "truncated.dbf" << true << 2 << int(DbfTable::GB18030) << 6;
    QTest::newRow("20 bytes") << "broken_short.dbf" << false << 0 << 0 << 0;
    QTest::newRow("header cut") << "broken_header.dbf" << false << 0 << 0 << 0;
    QTest::newRow("record length below fields") << "broken_reclen.dbf" << false << 0 << 0 << 0;
    QTest::newRow("unknown version byte") << "broken_version.dbf" << false << 0 << 0 << 0;
    QTest::newRow("missing") << "no_such_table.dbf" << false << 0 << 0 << 0;
}

void TestDbfTable::open()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(int, size);
    QFETCH(int, codepage);
    QFETCH(int, fields);

    DbfTable table;
    QCOMPARE(table.open(fixture(file)), ok);
    QCOMPARE(table.isOpen(), ok);
    QCOMPARE(table.size(), size);
    QCOMPARE(table.record().count(), fields);
    if (ok) {
        QCOMPARE(int(table.codepage()), codepage);
        QVERIFY(table.errorString().isEmpty());
    } else {
        QVERIFY(!table.errorString().isEmpty());
        QVERIFY(!table.seek(0));
    }
}

void TestDbfTable::fieldDescriptors()
{
    DbfTable table(fixture("gbk.dbf"));
    QVERIFY(table.isOpen());
    const DbfRecord r = table.record();
    const QStringList names = {"NAME", "AMOUNT", "QTY", "BDATE", "FLAG", "NOTE"};
    const QList<int> types = {DbfField::Character, DbfField::Number, DbfField::Number,
                              DbfField::Date, DbfField::Logical, DbfField::Memo};
    const QList<int> lengths = {20, 19, 5, 8, 1, 10};
    const QList<int> precisions = {0, 2, 0, 0, 0, 0};
    QCOMPARE(r.count(), names.size());
    for (int i = 0; i < r.count(); ++i) {
        QCOMPARE(r.fieldName(i), names.at(i));
        const DbfField f = r.field(i);
        QCOMPARE(f.name(), names.at(i));
        QCOMPARE(int(f.type()), types.at(i));
        QCOMPARE(f.length(), lengths.at(i));
        QCOMPARE(f.precision(), precisions.at(i));
    }
    QCOMPARE(r.indexOf("bdate"), 3);
    QCOMPARE(r.indexOf("nothing"), -1);
}

void TestDbfTable::characterNumberDateLogicalMemo()
{
    DbfTable table(fixture("gbk.dbf"));
    QVERIFY(table.seek(0));
    DbfRecord r = table.record();
    QVERIFY(!r.isDeleted());
    QCOMPARE(r.value(0).toString(), QString::fromUtf8("基金甲") + QString(14, ' '));
    QCOMPARE(r.value(1).toString(), QString("1234.50"));
    QCOMPARE(r.value(2).toString(), QString("7"));
    QCOMPARE(r.value(3).toDate(), QDate(2024, 1, 15));
    QCOMPARE(r.value(4), QVariant(true));
    QCOMPARE(r.value(5).toString(), QString::fromUtf8("备注一"));

    // An amount of 18 significant digits keeps every digit.
    QVERIFY(table.seek(1));
    r = table.record();
    QCOMPARE(r.value(0).toString(), QString("  AB") + QString(16, ' '));
    QCOMPARE(r.value(1).toString(), QString("1234567890123456.78"));
    QCOMPARE(r.value(2).toString(), QString("-12"));
    QCOMPARE(r.value(4), QVariant(false));
    QVERIFY(!r.isNull(5));
    QCOMPARE(r.value(5).toString(), QString());

    QVERIFY(table.seek(2));
    QVERIFY(table.record().isDeleted());
    QCOMPARE(table.record().value(5).toString(), QString("gone"));

    // Blank number, date and "?" logical are null; a blank character field is not.
    QVERIFY(table.seek(3));
    r = table.record();
    QVERIFY(!r.isDeleted());
    QVERIFY(!r.isNull(0));
    QCOMPARE(r.value(0).toString(), QString(20, ' '));
    QVERIFY(r.isNull(1));
    QVERIFY(r.isNull(2));
    QVERIFY(r.isNull(3));
    QVERIFY(r.isNull(4));
    QCOMPARE(table.at(), 3);
}

// A date field gives a date only for eight digits naming a day; a blank or zero
// date is null, and anything else keeps its stored text.
void TestDbfTable::dateValues_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("value");
    auto text = [](const char *t) { return QVariant(QString::fromLatin1(t)); };

    QTest::newRow("a day") << QByteArray("20240115") << QVariant(QDate(2024, 1, 15));
    QTest::newRow("29 February, leap year") << QByteArray("20240229") << QVariant(QDate(2024, 2, 29));
    QTest::newRow("29 February, 2000") << QByteArray("20000229") << QVariant(QDate(2000, 2, 29));
    QTest::newRow("29 February, not a leap year") << QByteArray("20230229") << text("20230229");
    QTest::newRow("29 February, 1900") << QByteArray("19000229") << text("19000229");
    QTest::newRow("first day of year 1") << QByteArray("00010101") << QVariant(QDate(1, 1, 1));
    QTest::newRow("last day of 9999") << QByteArray("99991231") << QVariant(QDate(9999, 12, 31));
    QTest::newRow("zeros") << QByteArray("00000000") << QVariant();
    QTest::newRow("blanks") << QByteArray("        ") << QVariant();
    QTest::newRow("zero bytes") << QByteArray(8, '\0') << QVariant();
    QTest::newRow("year 0") << QByteArray("00000101") << text("00000101");
    QTest::newRow("month 0") << QByteArray("20240015") << text("20240015");
    QTest::newRow("month 13") << QByteArray("20241301") << text("20241301");
    QTest::newRow("day 0") << QByteArray("20240100") << text("20240100");
    QTest::newRow("day 32") << QByteArray("20240132") << text("20240132");
    QTest::newRow("31 April") << QByteArray("20240431") << text("20240431");
    QTest::newRow("blanks after the year") << QByteArray("2024    ") << text("2024");
    QTest::newRow("blanks before") << QByteArray("  240115") << text("240115");
    QTest::newRow("blank inside") << QByteArray("2024 115") << text("2024 115");
    QTest::newRow("letter O for zero") << QByteArray("2024O115") << text("2024O115");
    QTest::newRow("separators") << QByteArray("24-01-15") << text("24-01-15");
    QTest::newRow("a sign") << QByteArray("+2260510") << text("+2260510");
    QTest::newRow("superscript two") << QByteArray("\xb2" "0240115") << QVariant(QString::fromLatin1("\xb2" "0240115"));
}

void TestDbfTable::dateValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.dbf");
    QVERIFY(TestFiles::write(path, DbfTables::oneFieldTable('D', 8, {stored})));
    DbfTable table(path);
    QVERIFY(table.seek(0));
    const QVariant read = table.record().value(0);
    QCOMPARE(read.userType(), value.userType());
    QCOMPARE(read, value);
}

// Every day of years where the calendar has its turns, and the days around them,
// read as the text parse with the format "yyyyMMdd" reads them.
void TestDbfTable::datesAsTheFormatParseReadsThem()
{
    QList<QByteArray> stored;
    for (int year : {1, 4, 99, 100, 1582, 1600, 1700, 1900, 1970, 2000, 2023, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day)
                stored << QByteArray::number(year * 10000 + month * 100 + day).rightJustified(8, '0');
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("days.dbf");
    QVERIFY(TestFiles::write(path, DbfTables::oneFieldTable('D', 8, stored)));
    DbfTable table(path);
    QCOMPARE(table.size(), stored.size());
    int dates = 0;
    for (int i = 0; i < stored.size(); ++i) {
        QVERIFY(table.seek(i));
        const QVariant read = table.record().value(0);
        const QString text = QString::fromLatin1(stored.at(i));
        const QDate expected = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (expected.isValid()) {
            ++dates;
            QCOMPARE(read, QVariant(expected));
        } else {
            QCOMPARE(read, QVariant(text));
        }
    }
    QCOMPARE(dates, 14 * 365 + 4);
}

void TestDbfTable::visualFoxProTypesAndNulls()
{
    DbfTable table(fixture("vfp.dbf"));
    QVERIFY(table.isOpen());
    const DbfRecord layout = table.record();
    const QList<int> types = {DbfField::Integer, DbfField::DateTime, DbfField::Currency, DbfField::FloatingPoint,
                              DbfField::Character, DbfField::Logical, DbfField::Number, DbfField::Memo};
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(int(layout.field(i).type()), types.at(i));
    QCOMPARE(layout.field(2).precision(), 4);

    QVERIFY(table.seek(0));
    DbfRecord r = table.record();
    QCOMPARE(r.value(0), QVariant(42));
    QCOMPARE(r.value(1).toDateTime(), QDateTime(QDate(2023, 6, 30), QTime(13, 45, 10)));
    // The largest currency value, exact to the last of its 19 digits.
    QCOMPARE(r.value(2).toString(), QString("922337203685477.5807"));
    QCOMPARE(r.value(3).toString(), QString("0.125"));
    QCOMPARE(r.value(4).toString(), QString::fromUtf8("café    "));
    QCOMPARE(r.value(5), QVariant(true));
    QCOMPARE(r.value(6).toString(), QString("3.500"));
    QCOMPARE(r.value(7).toString(), QString("vfp memo text"));

    QVERIFY(table.seek(1));
    r = table.record();
    for (int i = 0; i < r.count(); ++i)
        QVERIFY2(r.isNull(i), qPrintable(r.fieldName(i)));

    QVERIFY(table.seek(2));
    r = table.record();
    QCOMPARE(r.value(0), QVariant(-7));
    QCOMPARE(r.value(2).toString(), QString("-0.0001"));
    QCOMPARE(r.value(3).toString(), QString("-2.5"));
    QCOMPARE(r.value(5), QVariant(false));
    QCOMPARE(r.value(6).toString(), QString("-0.001"));
}

void TestDbfTable::codepageNotSetFallsBackToDefault()
{
    const QString chinese = QString::fromUtf8("中文名称  ");
    DbfTable table(fixture("nocp.dbf"));
    QCOMPARE(table.codepage(), DbfTable::CodepageNotSet);
    QVERIFY(table.seek(0));
    QVERIFY(table.record().value(0).toString() != chinese);

    table.setDefaultCodepage(DbfTable::GB18030);
    QCOMPARE(table.codepage(), DbfTable::CodepageNotSet);
    QCOMPARE(table.record().value(0).toString(), chinese);
    QCOMPARE(table.record().value(1).toString(), QString("000001"));

    DbfTable other(fixture("nocp.dbf"));
    other.setCodepage(DbfTable::GB18030);
    QVERIFY(other.seek(0));
    QCOMPARE(other.record().value(0).toString(), chinese);

    QCOMPARE(DbfTable::codecName(DbfTable::Shift_JIS), QString("Shift-JIS"));
    QVERIFY(DbfTable::codecName(DbfTable::UnsupportedCodepage).isEmpty());
    QCOMPARE(DbfTable::codepageForLanguageDriver(0x7A), DbfTable::GB18030);
    QCOMPARE(DbfTable::codepageForLanguageDriver(0x7B), DbfTable::Shift_JIS);
    QCOMPARE(DbfTable::codepageForLanguageDriver(0x4E), DbfTable::UnsupportedCodepage);
}

void TestDbfTable::seekOutOfRangeGivesNoValues()
{
    DbfTable table(fixture("gbk.dbf"));
    QCOMPARE(table.at(), -1);
    QVERIFY(table.record().isNull(0));
    QVERIFY(table.seek(3));
    QVERIFY(!table.seek(4));
    QVERIFY(!table.seek(-1));
    QCOMPARE(table.at(), -1);
    const DbfRecord r = table.record();
    QCOMPARE(r.count(), 6);
    QVERIFY(r.isNull(0));
    QVERIFY(!r.isDeleted());
    QVERIFY(!r.field(6).value().isValid());

    table.close();
    QVERIFY(!table.isOpen());
    QCOMPARE(table.size(), 0);
    QVERIFY(!table.seek(0));
}

void TestDbfTable::missingMemoFileGivesEmptyText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(fixture("gbk.dbf"), dir.filePath("gbk.dbf")));
    DbfTable table(dir.filePath("gbk.dbf"));
    QVERIFY(table.isOpen());
    QVERIFY(!table.hasMemoFile());
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(5).toString(), QString());
    QCOMPARE(table.record().value(1).toString(), QString("1234.50"));
}

// A table cut at any byte either is refused or reads only what is there.
void TestDbfTable::everyTruncationIsHandled()
{
    QFile source(fixture("vfp.dbf"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dbf");
    for (int len = 0; len < whole.size(); ++len) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.left(len));
        out.close();
        DbfTable table;
        if (!table.open(path)) {
            QVERIFY(!table.errorString().isEmpty());
            continue;
        }
        for (int i = 0; i < table.size(); ++i) {
            QVERIFY(table.seek(i));
            const DbfRecord r = table.record();
            for (int f = 0; f < r.count(); ++f)
                r.value(f);
        }
        QVERIFY(!table.seek(table.size()));
    }
}

// Records are read from the file as they are asked for: once another program
// changed the file, no record is given as if it were the one the table opened.
void TestDbfTable::changedFileGivesNoRecords_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing changed") << "none" << false;
    QTest::newRow("cut inside a later record") << "cut" << true;
    QTest::newRow("rewritten in place, same size") << "rewrite" << true;
    QTest::newRow("a record appended") << "grow" << true;
    QTest::newRow("removed") << "remove" << true;
    QTest::newRow("replaced by another file") << "replace" << true;
}

void TestDbfTable::changedFileGivesNoRecords()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    // 200000 records of 21 bytes (4.2 MB): several blocks of reads.
    QVERIFY(TestFiles::write(path, DbfTables::table(200000)));
    DbfTable table(path);
    QCOMPARE(table.size(), 200000);
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(1).toString().trimmed(), QStringLiteral("rec1"));

    if (change == "cut")
        QVERIFY(DbfTables::cut(path, DbfTables::recordOffset(120000) + 5));
    else if (change == "rewrite")
        QVERIFY(DbfTables::rewrite(path, DbfTables::recordOffset(90000) + 1, "   99999"));
    else if (change == "grow")
        QVERIFY(TestFiles::write(path, DbfTables::table(200001)));
    else if (change == "remove")
        QVERIFY(QFile::remove(path));
    else if (change == "replace") {
        QVERIFY(TestFiles::write(path + ".new", DbfTables::table(200000)));
        QVERIFY(DbfTables::touch(path + ".new"));
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    }

    // Record 90000 lies in a block not read yet, before any cut.
    QCOMPARE(table.seek(90000), !changed);
    QCOMPARE(table.fileChanged(), changed);
    QCOMPARE(table.verifyFile(), !changed);
    // Once found changed, no record is given, not even one read before.
    QCOMPARE(table.seek(0), !changed);
    QCOMPARE(table.seek(199999), !changed);
    if (changed) {
        QCOMPARE(table.at(), -1);
        QVERIFY(table.record().isNull(0));
    } else {
        QCOMPARE(table.record().value(1).toString().trimmed(), QStringLiteral("rec200000"));
    }

    // Opened again, the table is the file as it stands now.
    if (change != "remove") {
        QVERIFY(table.open(path));
        QVERIFY(!table.fileChanged());
        QVERIFY(table.seek(table.size() - 1));
    }
}

// A new change time alone (permissions, owner, a hard link) leaves the records
// readable; bytes rewritten with the modification time put back do not, in the
// block in hand or in one read before, whether it is read again or not.
void TestDbfTable::changeTimeAloneIsNoChange_data()
{
    FileChanges::addColumns();
    FileChanges::addRows();
}

void TestDbfTable::changeTimeAloneIsNoChange()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    if (!FileChanges::unavailable(change).isEmpty())
        QSKIP(qPrintable(FileChanges::unavailable(change)));
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    QVERIFY(TestFiles::write(path, DbfTables::table(200000)));
    DbfTable table(path);
    // The first and the last block read; the last one is in hand.
    QVERIFY(table.seek(0));
    QVERIFY(table.seek(199999));

    // Theirs: the last record (in the block in hand), or the first (a block read
    // before) after a chmod. A look at the file (as a job takes when it starts and
    // ends) compares the header and every block read so far.
    QByteArray theirs = DbfTables::table(200000);
    const bool inHand = change != "chmod+rewrite";
    theirs.replace(int(DbfTables::recordOffset(inHand ? 199999 : 0)) + 1, 8, "   99999");
    QVERIFY(FileChanges::apply(change, path, theirs));

    // The table reads through the descriptor it opened: a read permission taken
    // away since changes nothing.
    FileChanges::ReadsAsOwner owner;
    QCOMPARE(table.verifyFile(), !changed);
    QCOMPARE(table.seek(0) && table.seek(199999), !changed);
    QCOMPARE(table.fileChanged(), changed);
    QCOMPARE(table.seek(90000), !changed);
    QCOMPARE(table.verifyFile(), !changed);
    if (!changed)
        QCOMPARE(table.record().value(1).toString().trimmed(), QStringLiteral("rec90001"));
}

void TestDbfTable::readWatchStopsTheJob()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    QVERIFY(TestFiles::write(path, DbfTables::table(200000)));

    // The job is stopped at the first progress point after a read found the change.
    DbfTable table(path);
    RecordingProgress runner;
    DbfReadWatch watch(&table, &runner);
    QCOMPARE(watch.progress(), static_cast<TaskProgress *>(&watch));
    QVERIFY(watch.step(1));
    QVERIFY(table.seek(0));
    QVERIFY(DbfTables::touch(path));
    QVERIFY(!table.seek(90000));
    QVERIFY(!watch.step(90001));
    QVERIFY(!watch.poll());
    QCOMPARE(runner.steps, QList<qint64>{1});
    QCOMPARE(runner.polls, 0);
    QVERIFY(watch.fileChanged());

    // A change after the last read from the file is found when the job ends.
    QVERIFY(table.open(path));
    DbfReadWatch late(&table, &runner);
    QVERIFY(table.seek(0));
    QVERIFY(late.step(1));
    QVERIFY(DbfTables::touch(path));
    QVERIFY(late.step(2));
    QVERIFY(late.fileChanged());

    // A file changed before the job starts stops it at its first point.
    QVERIFY(table.open(path));
    QVERIFY(DbfTables::touch(path));
    DbfReadWatch before(&table, &runner);
    QVERIFY(!before.step(1));

    // Without a table the job gets the runner itself, and nothing changed.
    RecordingProgress stopping;
    stopping.stopAfter = 1;
    DbfReadWatch none(nullptr, &stopping);
    QCOMPARE(none.progress(), static_cast<TaskProgress *>(&stopping));
    QVERIFY(none.step(1));
    QVERIFY(!none.poll());
    QVERIFY(!none.fileChanged());
}

// Another program rewrites records in place, the modification time put back,
// while a job goes over the table: a record of the block in hand or of a block
// the job passed before is one the job already took, so the job's records are
// of no table that ever was, and it is told so. A record of a block not read yet
// is read as the file now holds it, with every block read before still as the
// file holds it: the job's records are the file as it is, as after a change of
// the file's permissions alone.
void TestDbfTable::jobSeesEveryBlockItPassed_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("records"); // rewritten
    QTest::addColumn<bool>("changed");
    // 49932 records of 21 bytes in a block: the job is in the second block, at
    // record 60000, when the file changes.
    QTest::newRow("a record of the block in hand") << "rewrite" << QList<int>{60005} << true;
    QTest::newRow("a record of a block passed before") << "rewrite" << QList<int>{5} << true;
    QTest::newRow("records of a block passed and of one not read yet")
        << "rewrite" << QList<int>{5, 199995} << true;
    QTest::newRow("a record of a block not read yet") << "rewrite" << QList<int>{199995} << false;
    QTest::newRow("permissions only") << "chmod" << QList<int>{} << false;
    QTest::newRow("permissions, and a record of a block passed before")
        << "chmod+rewrite" << QList<int>{5} << true;
}

void TestDbfTable::jobSeesEveryBlockItPassed()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, records);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    const int count = 200000;
    QVERIFY(TestFiles::write(path, DbfTables::table(count)));
    QByteArray theirs = DbfTables::table(count);
    for (const int r : records)
        theirs.replace(int(DbfTables::recordOffset(r)) + 1, 8, "   99999");

    DbfTable table(path);
    QVERIFY(table.seek(0)); // the first page shown
    RecordingProgress runner;
    bool applied = false;
    runner.onStep = [&](qint64 done) {
        if (done == 60000)
            applied = FileChanges::apply(change, path, theirs);
    };
    DbfReadWatch watch(&table, &runner);
    QList<QByteArray> ids;
    for (int r = 0; r < count; ++r) {
        const char *record = table.peekRecord(r);
        if (!record)
            break;
        ids << QByteArray(record + 1, 8);
        if ((r + 1) % 1000 == 0 && !watch.progress()->step(r + 1))
            break;
    }
    QVERIFY(applied);
    QCOMPARE(watch.fileChanged(), changed);
    if (changed) {
        // Stopped at the first block read after the change.
        QCOMPARE(ids.size(), 2 * 49932);
        return;
    }
    // Every record as the file holds it now.
    QCOMPARE(ids.size(), count);
    const QByteArray now = TestFiles::read(path);
    for (int r = 0; r < count; ++r) {
        if (ids.at(r) != now.mid(int(DbfTables::recordOffset(r)) + 1, 8))
            QFAIL(qPrintable(QStringLiteral("record %1: %2").arg(r).arg(QString::fromLatin1(ids.at(r)))));
    }
}

// The memo file is read whenever a memo value is asked for: a change of it is a
// change of the table, and a new change time alone is none, as for the table.
void TestDbfTable::memoFileChangeIsAChange_data()
{
    FileChanges::addColumns();
    FileChanges::addRows();
    QTest::newRow("memo file removed") << "remove" << true;
}

void TestDbfTable::memoFileChangeIsAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    if (!FileChanges::unavailable(change).isEmpty())
        QSKIP(qPrintable(FileChanges::unavailable(change)));
    QTemporaryDir dir;
    const QString path = dir.filePath("memo.dbf");
    const QString memo = dir.filePath("memo.dbt");
    QVERIFY(QFile::copy(fixture("gbk.dbf"), path));
    QVERIFY(QFile::copy(fixture("gbk.dbt"), memo));
    DbfTable table(path);
    QVERIFY(table.hasMemoFile());
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(5).toString(), QString::fromUtf8("备注一"));

    // Another program writes other text in the memo the table showed.
    QByteArray theirs = TestFiles::read(memo);
    theirs.replace(512, 6, "NEWONE");
    if (change == "remove")
        QVERIFY(QFile::remove(memo));
    else
        QVERIFY(FileChanges::apply(change, memo, theirs));

    FileChanges::ReadsAsOwner owner;
    // The memo in hand is read again from the file: never their text.
    QCOMPARE(table.record().value(5).toString(), changed ? QString() : QString::fromUtf8("备注一"));
    QCOMPARE(table.fileChanged(), changed);
    QCOMPARE(table.verifyFile(), !changed);
    // A job over the records stops, as for a change of the table.
    RecordingProgress runner;
    DbfReadWatch watch(&table, &runner);
    QCOMPARE(watch.fileChanged(), changed);
    QCOMPARE(table.seek(1), !changed);
    if (!changed) {
        QVERIFY(table.seek(0));
        QCOMPARE(table.record().value(5).toString(), QString::fromUtf8("备注一"));
    }
}

// Every memo read is read from the memo file again, in pieces: memos of any size,
// from none to several pieces, come back whole in any order, and one read before
// (not the one last read) that another program rewrote with the file's time put
// back makes the table changed, as for a block of records: at the next look at
// the files, and when it is read again (no text).
void TestDbfTable::memoReadBeforeComesBackTheSame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("seed");
    FileChanges::addColumns();
    for (const char *kind : {"dbt", "dbt4", "fpt"}) {
        for (const quint32 seed : {1u, 2u}) {
            const QString prefix = QStringLiteral("%1, seed %2: ").arg(QLatin1String(kind)).arg(seed);
            auto row = [&](const char *name, const char *change, bool changed) {
                QTest::newRow(qPrintable(prefix + QLatin1String(name)))
                    << QString::fromLatin1(kind) << seed << QString::fromLatin1(change) << changed;
            };
            row("nothing", "none", false);
            row("chmod", "chmod", false);
            row("rewritten in place, size and time kept", "rewrite", true);
            row("chmod, then rewritten with the time put back", "chmod+rewrite", true);
        }
    }
}

void TestDbfTable::memoReadBeforeComesBackTheSame()
{
    QFETCH(QString, kind);
    QFETCH(quint32, seed);
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QRandomGenerator random(seed);
    // The first memo holds 150000 bytes: the memos after it lie in other pieces of
    // the file than the first.
    QList<QByteArray> texts;
    for (int i = 0; i < 40; ++i) {
        const int size = i == 0 ? 150000 : i % 8 == 0 ? int(random.bounded(200000)) : int(random.bounded(3000));
        QByteArray text(size, Qt::Uninitialized);
        for (char &c : text)
            c = char('a' + random.bounded(26));
        texts << text;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("memo.dbf");
    const QString memoPath = dir.filePath("memo." + kind.left(3));
    const DbfTables::MemoTable made = DbfTables::memoTable(kind, texts);
    QVERIFY(TestFiles::write(path, made.table));
    QVERIFY(TestFiles::write(memoPath, made.memo));
    DbfTable table(path);
    QVERIFY(table.hasMemoFile());
    QVector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    order << texts.size() - 1; // the last memo of the file in hand
    // Another table of the same files reads them the same way.
    DbfTable other(path);
    for (const int i : qAsConst(order)) {
        QVERIFY(table.seek(i));
        QCOMPARE(table.record().value(0).toString().toLatin1(), texts.at(i));
        QCOMPARE(table.record().storedText(0), texts.at(i));
        QVERIFY(other.seek(i));
        QCOMPARE(other.record().storedText(0), texts.at(i));
    }

    // Another program changes a letter of the first memo.
    QByteArray theirs = made.memo;
    const int at = theirs.indexOf(texts.at(0)) + int(random.bounded(quint32(texts.at(0).size())));
    theirs[at] = char(theirs.at(at) - 32);
    QVERIFY(FileChanges::apply(change, memoPath, theirs));
    // A look at the files (as a job takes when it ends) compares every piece read.
    QCOMPARE(other.verifyFile(), !changed);
    QCOMPARE(other.fileChanged(), changed);
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(0).toString().toLatin1(), changed ? QByteArray() : texts.at(0));
    QCOMPARE(table.fileChanged(), changed);
    QCOMPARE(table.seek(1), !changed);
}

// Another program changes the table through a shared memory map: no time of the
// file moves, a look at its stamp finds nothing. A job that reports a result
// compares, at its end, every block it was handed with the file: the block in
// hand, those it passed, the one of the record in hand when it started, and the
// header. A block it did not use (read before it started, or not read at all)
// leaves its result as the file's.
void TestDbfTable::jobComparesWhatItReadWhateverTheTimes_data()
{
    QTest::addColumn<int>("record"); // changed through the map; -1: the header
    QTest::addColumn<bool>("changed");
    // A record looked at without being made current before the job (its block is
    // then the one in hand, not the current record's); -1: none.
    QTest::addColumn<int>("peeked");
    // Blocks of 49932 records of 21 bytes. Before the job: records 0 and 120000
    // read (blocks 0 and 2, the record in hand 120000). The job: records 60000 and
    // 199999 (blocks 1 and 4, the last in hand).
    QTest::newRow("nothing") << -2 << false << -1;
    QTest::newRow("a record of the block in hand") << 199995 << true << -1;
    QTest::newRow("a record of a block the job passed") << 60005 << true << -1;
    QTest::newRow("a record of the block of the record in hand at the start") << 120005 << true << -1;
    QTest::newRow("the header") << -1 << true << -1;
    QTest::newRow("a record of a block read before the job only") << 5 << false << -1;
    QTest::newRow("a record of a block not read") << 160000 << false << -1;
    // The job takes the record in hand as it is, without a read: its block counts
    // as used, though another block was read into the memory since.
    QTest::newRow("a record of the block of the record in hand, another block peeked at")
        << 120005 << true << 5;
}

void TestDbfTable::jobComparesWhatItReadWhateverTheTimes()
{
    QFETCH(int, record);
    QFETCH(bool, changed);
    QFETCH(int, peeked);
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    QVERIFY(TestFiles::write(path, DbfTables::table(200000)));
    SharedMapWriter writer(path);
    QVERIFY(writer.isMapped());
    DbfTable table(path);
    QVERIFY(table.seek(0));
    QVERIFY(table.seek(120000));
    if (peeked >= 0)
        QVERIFY(table.peekRecord(peeked));

    const quint32 mark = table.readingMark();
    QVERIFY(table.seek(60000));
    QVERIFY(table.seek(199999));
    QVERIFY(changeThroughMap(writer, record));

    QCOMPARE(table.verifyReadSince(mark), !changed);
    QCOMPARE(table.fileChanged(), changed);
    // Once found changed, no record is given.
    QCOMPARE(table.seek(60000), !changed);
}

// The same for the pieces of the memo file a job read: the memo text of the
// first record, shown before, then exported.
void TestDbfTable::jobComparesTheMemoItReadWhateverTheTimes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("memo.dbf");
    const QString memo = dir.filePath("memo.dbt");
    QVERIFY(QFile::copy(fixture("gbk.dbf"), path));
    QVERIFY(QFile::copy(fixture("gbk.dbt"), memo));
    SharedMapWriter writer(memo);
    QVERIFY(writer.isMapped());
    DbfTable table(path);
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(5).toString(), QString::fromUtf8("备注一"));

    DbfReadWatch watch(&table, nullptr);
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(5).toString(), QString::fromUtf8("备注一"));
    QVERIFY(writer.write(512, "NEWONE"));
    if (!writer.timesKept())
        qWarning("the memo file's times moved (its pages were written back meanwhile)");
    QVERIFY(watch.fileChanged());
    QVERIFY(table.fileChanged());

    // A job that read no memo text since the change was made is not stopped by
    // it when the memo pieces it used are unchanged: opened again, the table reads
    // the memo as it is now.
    QVERIFY(table.open(path));
    DbfReadWatch next(&table, nullptr);
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(5).toString(), QStringLiteral("NEWONE"));
    QVERIFY(!next.fileChanged());
}

void TestDbfTable::sharedReadingIsCheckedAsSeek_data()
{
    QTest::addColumn<int>("record"); // changed through the map; -1: the header, -2: none
    QTest::addColumn<bool>("changed");
    // Compared on other threads from the end of the job on, while the table is
    // read: the first block, one the job read and the last.
    QTest::addColumn<bool>("begun");
    // Blocks of 49932 records of 21 bytes. Read before the job: block 2 (record
    // 120000). The job: blocks 1 to 4 read by four threads at once, block 3 left
    // after its first run.
    for (const bool begun : {false, true}) {
        const char *how = begun ? ", compared while the table is read" : "";
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QString::fromLatin1(name) + how)); };
        row("nothing") << -2 << false << begun;
        row("a record of the first block read by the job") << 60005 << true << begun;
        row("the last record of the last block") << 199999 << true << begun;
        row("a record of the block read before and by the job") << 120005 << true << begun;
        row("the header") << -1 << true << begun;
        row("a record of a block not read") << 5 << false << begun;
        row("a record of the block left after its first run") << 160000 << false << begun;
    }
}

void TestDbfTable::sharedReadingIsCheckedAsSeek()
{
    // Blocks read by several threads at once are checked as a seek checks what it
    // reads, and a job's end compares every one it used.
    QFETCH(int, record);
    QFETCH(bool, changed);
    QFETCH(bool, begun);
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    const QByteArray file = DbfTables::table(200000);
    QVERIFY(TestFiles::write(path, file));
    SharedMapWriter writer(path);
    QVERIFY(writer.isMapped());
    DbfTable table(path);
    QCOMPARE(table.blockRecords(), 49932);
    QVERIFY(table.seek(120000));

    const quint32 mark = table.readingMark();
    QVERIFY(table.startSharedReading());
    std::atomic<int> next{1};
    std::atomic<int> wrong{0};
    std::atomic<int> unread{0};
    SharedWork::run(DbfTable::sharedReaders() - 1, [&](int reader) {
        for (int block = next++; block <= 4; block = next++) {
            QByteArray bytes;
            const bool read = table.readSharedBlock(block, reader, [&](const char *run, int first, int count) {
                if (first != block * 49932 + bytes.size() / 21)
                    ++wrong;
                bytes.append(run, count * 21);
                return block != 3;
            });
            if (!read)
                ++unread;
            const qint64 from = DbfTables::recordOffset(block * 49932);
            if (bytes != file.mid(int(from), block == 3 ? bytes.size() : int(qMin<qint64>(49932, 200000 - block * 49932)) * 21))
                ++wrong;
        }
    });
    QCOMPARE(unread.load(), 0);
    QCOMPARE(wrong.load(), 0);
    QVERIFY(table.endSharedReading(true));

    QVERIFY(changeThroughMap(writer, record));
    if (begun) {
        table.beginVerifyReadSince(mark);
        for (const int r : {5, 100000, 199999, 160000})
            table.seek(r);
    }
    QCOMPARE(table.verifyReadSince(mark), !changed);
    QCOMPARE(table.fileChanged(), changed);
    if (changed)
        return;
    // A block read again holds the bytes read before, or it is not read.
    QVERIFY(changeThroughMap(writer, 60005));
    QVERIFY(table.startSharedReading());
    QVERIFY(!table.readSharedBlock(1, 0, [](const char *, int, int) { return true; }));
    QVERIFY(!table.endSharedReading(false));
    QVERIFY(table.fileChanged());
    QVERIFY(!table.seek(0));
}

QTEST_GUILESS_MAIN(TestDbfTable)
#include "tst_dbftable.moc"
