// Choosing the DBF configuration of an opened table, settling its code page, and
// the row map of the record filters.
#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QtTest>

#include "loading/dbfconfigmatcher.h"
#include "loading/dbfrowindex.h"
#include "model/dbfrowmap.h"
#include "model/dbftable.h"
#include "support/dbftables.h"
#include "support/recordingprogress.h"
#include "support/sharedmapwriter.h"
#include "support/testfiles.h"

// Declaring the metatype lets QList<DbfFileConfig> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<DbfFileConfig>)

namespace {

// The fixture folders come from build-time macros, so they do not depend on the working directory.
const QString LoadFixtures = QStringLiteral(TAV_FIXTURES_DIR "/dbf/");
const QString ModelFixtures = QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/");

// Only the field names are set. Type, length and description keep their defaults.
QList<DbfFieldDefinition> fieldsNamed(const QStringList &names)
{
    QList<DbfFieldDefinition> fields;
    for (const QString &name : names) {
        DbfFieldDefinition field;
        field.setFieldName(name);
        fields << field;
    }
    return fields;
}

// A configuration named ini, with "pattern:describe" items and the described field names.
DbfFileConfig config(const QString &ini, const QStringList &items, const QStringList &described)
{
    DbfFileConfig c;
    c.setFileIniName(ini);
    QList<FileNameAndDescribe> list;
    for (const QString &item : items)
        list << FileNameAndDescribe{ item.section(':', 0, 0), item.section(':', 1) };
    c.setSupportFileList(list);
    QMap<QString, QString> map;
    for (const QString &name : described)
        map.insert(name, name.toLower() + QStringLiteral("说明"));
    c.setFieldDescribe(map);
    return c;
}

// Names are zero-padded to two digits: names("F", 3) gives F01, F02, F03.
QStringList names(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return list;
}

// One "ini/pattern/configIndex" entry per candidate, joined by spaces, for comparing whole
// candidate lists at once.
QString summary(const QList<dbfMatchInfo> &candidates)
{
    QStringList parts;
    for (const dbfMatchInfo &c : candidates)
        parts << QStringLiteral("%1/%2/%3").arg(c.iniFileName, c.pattern).arg(c.configIndex);
    return parts.join(' ');
}

} // namespace

class TestDbfConfigMatch : public QObject
{
    Q_OBJECT

private slots:
    void shareThreshold_data();
    void shareThreshold();
    void candidatesByNameAndOrder_data();
    void candidatesByNameAndOrder();
    void chooserRowsAndApply();
    void codepageSettled_data();
    void codepageSettled();
    void fieldsOfTable();
    void rowIndexByFilter_data();
    void rowIndexByFilter();
    void progressEveryThousandAndCancel();
    void rowMapMemory();
    void rowMapAcrossChunks();
    void changedFileStopsTheRowIndex_data();
    void changedFileStopsTheRowIndex();
};

void TestDbfConfigMatch::shareThreshold_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("describedCount");
    QTest::addColumn<bool>("offered");
    // 3 in 10 computed in single precision lies just above 0.3.
    QTest::newRow("3 of 10") << 10 << 3 << true;
    QTest::newRow("2 of 10") << 10 << 2 << false;
    QTest::newRow("1 of 3") << 3 << 1 << true;
    QTest::newRow("all") << 4 << 4 << true;
    QTest::newRow("none described") << 4 << 0 << false;
    QTest::newRow("table without fields") << 0 << 0 << false;
}

void TestDbfConfigMatch::shareThreshold()
{
    QFETCH(int, fieldCount);
    QFETCH(int, describedCount);
    QFETCH(bool, offered);
    const QStringList tableNames = names(QStringLiteral("F"), fieldCount);
    // The configuration also describes fields the table does not have: they do not count.
    const QStringList described = tableNames.mid(0, describedCount) + QStringList{ "OTHER1", "OTHER2" };
    const QList<DbfFileConfig> configs{ config("DBF_a.ini", { "T*.DBF:表" }, described) };
    // "t1.dbf" is offered under the pattern "T*.DBF", so the pattern match ignores case. The
    // folder "/data" is not part of the match.
    const QList<dbfMatchInfo> found
        = DbfConfigMatcher::findCandidates(configs, QStringLiteral("/data/t1.dbf"), fieldsNamed(tableNames));
    QCOMPARE(found.size(), offered ? 1 : 0);
    if (offered) {
        // The share is described table fields over all table fields in float. OTHER1 and OTHER2
        // add nothing: 3 of 10 gives 0.3f.
        QCOMPARE(found.first().matchDegree, float(describedCount) / float(fieldCount));
        QCOMPARE(found.first().describe, QStringLiteral("表"));
    }
}

void TestDbfConfigMatch::candidatesByNameAndOrder_data()
{
    QTest::addColumn<QList<DbfFileConfig>>("configs");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("found");  // in found order
    QTest::addColumn<QString>("sorted"); // after sorting by share

    const QStringList fields = names(QStringLiteral("F"), 10);
    // quote1.dbf fits both Q*.DBF and QUOTE*. Shares of 0.5 and 0.8 are found in configuration
    // order and sorted best first.
    QTest::newRow("shares 0.5 and 0.8: best first")
        << QList<DbfFileConfig>{ config("DBF_half.ini", { "Q*.DBF:半" }, fields.mid(0, 5)),
                                 config("DBF_most.ini", { "QUOTE*:多" }, fields.mid(0, 8)) }
        << "quote1.dbf" << "DBF_half.ini/Q*.DBF/0 DBF_most.ini/QUOTE*/1"
        << "DBF_most.ini/QUOTE*/1 DBF_half.ini/Q*.DBF/0";
    // Two of the three patterns fit, giving two candidates that share configuration index 0 and
    // the same share of 0.6. X* does not fit.
    QTest::newRow("two patterns of one configuration: two rows, same share")
        << QList<DbfFileConfig>{ config("DBF_two.ini", { "QUOTE*.DBF:行情", "*2024*.dbf:年度", "X*:无" },
                                        fields.mid(0, 6)) }
        << "QUOTE20240102.DBF" << "DBF_two.ini/QUOTE*.DBF/0 DBF_two.ini/*2024*.dbf/0"
        << "DBF_two.ini/QUOTE*.DBF/0 DBF_two.ini/*2024*.dbf/0";
    // Shares are 0.5, 0.9 and 0.5. Sorting puts 0.9 first and keeps the two 0.5 entries in their
    // found order, so the sort is stable.
    QTest::newRow("equal shares keep the found order around a better one")
        << QList<DbfFileConfig>{ config("DBF_1.ini", { "*:甲" }, fields.mid(0, 5)),
                                 config("DBF_2.ini", { "*:乙" }, fields.mid(0, 9)),
                                 config("DBF_3.ini", { "*:丙" }, fields.mid(5, 5)) }
        << "any.dbf" << "DBF_1.ini/*/0 DBF_2.ini/*/1 DBF_3.ini/*/2"
        << "DBF_2.ini/*/1 DBF_1.ini/*/0 DBF_3.ini/*/2";
    // Neither pattern covers all of "MYQUOTE.DBF": QUOTE* needs the name to start with QUOTE, and
    // UOTE*.DBF needs it to start with UOTE.
    QTest::newRow("wildcard must fit the whole name")
        << QList<DbfFileConfig>{ config("DBF_q.ini", { "QUOTE*:行情", "UOTE*.DBF:半截" }, fields) }
        << "MYQUOTE.DBF" << "" << "";
    // Only the name "other.dbf" is matched, so the folder "QUOTE" does not fit QUOTE*.
    QTest::newRow("name matched without its folder")
        << QList<DbfFileConfig>{ config("DBF_q.ini", { "QUOTE*:行情" }, fields) }
        << "/QUOTE/other.dbf" << "" << "";
    QTest::newRow("item with an empty wildcard matches nothing")
        << QList<DbfFileConfig>{ config("DBF_e.ini", { ":空" }, fields) } << "a.dbf" << "" << "";
}

void TestDbfConfigMatch::candidatesByNameAndOrder()
{
    QFETCH(QList<DbfFileConfig>, configs);
    QFETCH(QString, fileName);
    QFETCH(QString, found);
    QFETCH(QString, sorted);
    QStringList logs;
    QList<dbfMatchInfo> candidates = DbfConfigMatcher::findCandidates(
        configs, fileName, fieldsNamed(names(QStringLiteral("F"), 10)), &logs);
    QCOMPARE(summary(candidates), found);
    // Every name match is logged with its configuration, also when the share is too low.
    QCOMPARE(logs.size(), 2 * candidates.size());
    DbfConfigMatcher::sortCandidates(candidates);
    QCOMPARE(summary(candidates), sorted);
}

void TestDbfConfigMatch::chooserRowsAndApply()
{
    const QStringList fields = names(QStringLiteral("F"), 3);
    const QList<DbfFileConfig> configs{ config("DBF_a.ini", { "*:第一" }, fields.mid(0, 2)),
                                        config("DBF_b.ini", { "*:第二" }, fields.mid(0, 1)) };
    QList<dbfMatchInfo> candidates = DbfConfigMatcher::findCandidates(configs, "x.dbf", fieldsNamed(fields));
    DbfConfigMatcher::sortCandidates(candidates);
    // Shares of 2/3 and 1/3 are shown as percentages with two decimals, "66.67%" and "33.33%".
    const QList<QStringList> rows = DbfConfigMatcher::chooserRows(candidates);
    QCOMPARE(rows, (QList<QStringList>{ { "DBF_a.ini", "*", "第一", "66.67%" }, { "DBF_b.ini", "*", "第二", "33.33%" } }));

    // The chosen configuration names the layout and describes the fields it knows.
    DbfFileDefinition layout;
    QList<DbfFieldDefinition> tableFields = fieldsNamed(fields);
    tableFields[2].setFieldDescribe(QStringLiteral("旧说明"));
    layout.setFieldList(tableFields);
    layout.setFieldCount(3);
    // applyCandidate takes the ini name, the description and the pattern as file type. Field
    // descriptions come from the configuration's map. F03 is not in the map, so its old
    // description is replaced by "".
    DbfConfigMatcher::applyCandidate(layout, configs.at(0), candidates.at(0));
    QCOMPARE(layout.getFileIni(), QStringLiteral("DBF_a.ini"));
    QCOMPARE(layout.getFileDescribe(), QStringLiteral("第一"));
    QCOMPARE(layout.getFileType(), QStringLiteral("*"));
    QStringList describes;
    for (const DbfFieldDefinition &f : layout.getFieldList())
        describes << f.getFieldDescribe();
    QCOMPARE(describes, (QStringList{ "f01说明", "f02说明", "" }));
}

void TestDbfConfigMatch::codepageSettled_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("firstText"); // first value of record 0

    // Code page byte 0 and an unsupported code page both fall back to GB18030 and log why. A GBK
    // table settles on GB18030 and a Windows-1252 table on Windows1252, with no log.
    QTest::newRow("code page byte 0") << ModelFixtures + "nocp.dbf" << "GB18030"
                                      << "未设置编码方式-设置默认GB18030解析" << "中文名称";
    QTest::newRow("unsupported code page") << LoadFixtures + "UNSUPPORTED_CP.DBF" << "GB18030"
                                           << "不支持的编码方式-设置默认GB18030解析" << "中文名称";
    QTest::newRow("GBK table") << ModelFixtures + "gbk.dbf" << "GB18030" << "" << "基金甲";
    QTest::newRow("Windows-1252 table") << ModelFixtures + "vfp.dbf" << "Windows1252" << "" << "42";
}

void TestDbfConfigMatch::codepageSettled()
{
    QFETCH(QString, path);
    QFETCH(QString, codec);
    QFETCH(QString, log);
    QFETCH(QString, firstText);
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    QString written;
    QCOMPARE(DbfConfigMatcher::settleCodepage(table, &written), codec);
    QCOMPARE(written, log);
    // The first value is read after settling, so the table must already decode with the codec that
    // was settled.
    QVERIFY(table.seek(0));
    QCOMPARE(table.record().value(0).toString().trimmed(), firstText);
}

void TestDbfConfigMatch::fieldsOfTable()
{
    DbfTable table;
    QVERIFY(table.open(LoadFixtures + "quote_lower.dbf"));
    const QList<DbfFieldDefinition> fields = DbfConfigMatcher::fieldsOfTable(table);
    QStringList got;
    for (const DbfFieldDefinition &f : fields)
        got << QStringLiteral("%1 %2 %3 %4").arg(f.getFieldName()).arg(f.getFieldType()).arg(f.getLength())
                   .arg(f.getDecLength());
    // Each entry is name, type number, length and decimal count. Both character fields of
    // quote_lower.dbf have type 0, as does MEMO1.
    QCOMPARE(got, (QStringList{ "ZQDM 0 6 0", "ZQJC 0 8 0", "MEMO1 0 4 0" }));

    QVERIFY(table.open(ModelFixtures + "gbk.dbf"));
    got.clear();
    for (const DbfFieldDefinition &f : DbfConfigMatcher::fieldsOfTable(table))
        got << QStringLiteral("%1 %2 %3 %4").arg(f.getFieldName()).arg(f.getFieldType()).arg(f.getLength())
                   .arg(f.getDecLength());
    QCOMPARE(got, (QStringList{ "NAME 0 20 0", "AMOUNT 5 19 2", "QTY 5 5 0", "BDATE 1 8 0", "FLAG 3 1 0",
                                "NOTE 4 10 0" }));
}

void TestDbfConfigMatch::rowIndexByFilter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("records"); // record of view row 0, 1, ...

    const QString gbk = ModelFixtures + "gbk.dbf"; // record 2 is deleted
    // Filter 0 shows every record, 1 hides deleted ones and 2 shows only deleted ones. An unknown
    // filter 7 shows none.
    QTest::newRow("all") << gbk << 0 << QList<int>{ 0, 1, 2, 3 };
    QTest::newRow("not deleted") << gbk << 1 << QList<int>{ 0, 1, 3 };
    QTest::newRow("deleted only") << gbk << 2 << QList<int>{ 2 };
    QTest::newRow("deleted only, none deleted") << ModelFixtures + "nocp.dbf" << 2 << QList<int>{};
    QTest::newRow("unknown filter") << gbk << 7 << QList<int>{};
    QTest::newRow("no records") << LoadFixtures + "EMPTY.DBF" << 0 << QList<int>{};
    // A file cut inside a record shows only its whole records, 0 and 1.
    QTest::newRow("cut short: the whole records only") << ModelFixtures + "truncated.dbf" << 0 << QList<int>{ 0, 1 };
}

void TestDbfConfigMatch::rowIndexByFilter()
{
    QFETCH(QString, path);
    QFETCH(int, filter);
    QFETCH(QList<int>, records);
    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    DbfRowMap rows;
    // The map already holds a row, so the expected sizes show that build empties the map first.
    QVERIFY(rows.append(99)); // emptied first
    QCOMPARE(DbfRowIndexBuilder::build(table, filter, &rows), DbfRowIndexBuilder::Outcome::Success);
    QCOMPARE(rows.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(rows.value(i, -1), records.at(i));
}

void TestDbfConfigMatch::progressEveryThousandAndCancel()
{
    DbfTable table;
    QVERIFY(table.open(LoadFixtures + "MANY2500.DBF"));
    QCOMPARE(table.size(), 2500);
    RecordingProgress all;
    DbfRowMap rows;
    QCOMPARE(DbfRowIndexBuilder::build(table, 1, &rows, &all), DbfRowIndexBuilder::Outcome::Success);
    // Progress comes at records 1, 1001 and 2001, once every 1000 starting with the first.
    QCOMPARE(all.steps, (QList<qint64>{ 1, 1001, 2001 }));
    QCOMPARE(rows.size(), 2497);
    QCOMPARE(rows.value(5), 6);       // record 5 is deleted
    QCOMPARE(rows.value(1498), 1499); // records 1500 and 2499 too
    // Records 5, 1500 and 2499 are deleted, so 2497 rows remain. Row 1499 shows record 1501
    // because two deleted records lie before it.
    QCOMPARE(rows.value(1499), 1501);
    QCOMPARE(rows.value(2496), 2498);
    QCOMPARE(DbfRowIndexBuilder::progressMessage(1001), QStringLiteral("DBF记录处理中,已处理数据记录1001行"));

    // Stopping at the second progress point leaves no half-built map.
    RecordingProgress cut;
    cut.stopAfter = 1;
    // rows still holds the 2497 rows of the last build. Stopping at step 1001 returns Cancelled
    // with the map emptied.
    QCOMPARE(DbfRowIndexBuilder::build(table, 0, &rows, &cut), DbfRowIndexBuilder::Outcome::Cancelled);
    QCOMPARE(cut.steps, (QList<qint64>{ 1, 1001 }));
    QVERIFY(rows.isEmpty());
}

// The deletion marks of a file another program changed during the build are not
// those of the table opened: the build gives no row map. A writer through a
// shared memory map moves no time of the file: the marks read are compared with
// the file when the build ends.
void TestDbfConfigMatch::changedFileStopsTheRowIndex_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("result");
    QTest::newRow("not deleted, rewritten in place") << 1 << "rewrite" << int(DbfRowIndexBuilder::Outcome::FileChanged);
    QTest::newRow("deleted only, cut") << 2 << "cut" << int(DbfRowIndexBuilder::Outcome::FileChanged);
    QTest::newRow("not deleted, a record passed deleted through a shared map")
        << 1 << "map" << int(DbfRowIndexBuilder::Outcome::FileChanged);
    QTest::newRow("deleted only, a record passed deleted through a shared map")
        << 2 << "map" << int(DbfRowIndexBuilder::Outcome::FileChanged);
    // Without the marks no record is read: the map of every record stands.
    QTest::newRow("all records, cut") << 0 << "cut" << int(DbfRowIndexBuilder::Outcome::Success);
}

void TestDbfConfigMatch::changedFileStopsTheRowIndex()
{
    QFETCH(int, filter);
    QFETCH(QString, change);
    QFETCH(int, result);
    QTemporaryDir dir;
    const QString path = dir.filePath("quote.dbf");
    // The shared map is made before the table opens, so its later write reaches the open file
    // without changing its time.
    QVERIFY(TestFiles::write(path, DbfTables::table(2500)));
    SharedMapWriter writer(path);
    QVERIFY(writer.isMapped());
    DbfTable table;
    QVERIFY(table.open(path));
    RecordingProgress progress;
    // The change is made once, at the progress point for record 1001, while the build is running.
    progress.onStep = [&](qint64 done) {
        if (done != 1001)
            return;
        if (change == "cut")
            QVERIFY(DbfTables::cut(path, DbfTables::recordOffset(2000)));
        else if (change == "rewrite")
            QVERIFY(DbfTables::rewrite(path, DbfTables::recordOffset(1500), "*"));
        else
            QVERIFY(writer.write(DbfTables::recordOffset(5), "*"));
    };
    DbfRowMap rows;
    QCOMPARE(int(DbfRowIndexBuilder::build(table, filter, &rows, &progress)), result);
    // Any build that does not succeed must leave the map empty.
    QCOMPARE(rows.size(), result == int(DbfRowIndexBuilder::Outcome::Success) ? 2500 : 0);
}

namespace {
// This reports whether an address or memory sanitizer is compiled in. Their shadow memory would
// exceed the address-space limit that is set in the child.
bool underSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The memory probe reports 64 MB as the memory left.
qint64 smallMemory()
{
    return qint64(64) * 1024 * 1024; // no room for a chunk beside what is left to the rest
}
} // namespace

// With every record shown the map holds no array, so a table of 2^31 - 1 records
// opens in a process that may not take 512 MB; filtered, the map holds four bytes
// per row shown, and a map the memory cannot hold is refused, not the program
// killed.
void TestDbfConfigMatch::rowMapMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.dbf");
    // A sparse file with a record count of 0x7FFFFFFF, the largest int.
    if (!DbfTables::writeSparse(path, 0x7FFFFFFFu))
        QSKIP("no sparse file of 4 GB can be made here");
    // The limit is set in a forked child, so it does not constrain the test process. Each failing
    // step exits with its own code from 3 to 7, and _exit skips the exit handlers copied from the
    // parent.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A sanitizer's shadow memory takes more address space than the limit.
        if (!underSanitizer()) {
            const rlim_t limit = rlim_t(512) * 1024 * 1024;
            struct rlimit cap = {limit, limit};
            if (::setrlimit(RLIMIT_AS, &cap) != 0)
                ::_exit(3);
        }
        DbfTable table;
        if (!table.open(path) || table.size() != 0x7FFFFFFF)
            ::_exit(4);
        DbfRowMap rows;
        if (DbfRowIndexBuilder::build(table, DbfRowIndexBuilder::AllRecords, &rows) != DbfRowIndexBuilder::Outcome::Success)
            ::_exit(5);
        // AllRecords holds no array (heldBytes 0) yet still maps the last row, 0x7FFFFFFE, to the
        // same record.
        if (rows.size() != 0x7FFFFFFF || rows.value(0x7FFFFFFE, -1) != 0x7FFFFFFE || rows.heldBytes() != 0)
            ::_exit(6);
        if (!table.seek(rows.value(0x7FFFFFFE)))
            ::_exit(7);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the child was killed");
    QCOMPARE(WEXITSTATUS(status), 0);

    // Filtered: a compact array of the rows shown.
    DbfTable table;
    QVERIFY(table.open(LoadFixtures + "MANY2500.DBF"));
    DbfRowMap rows;
    QCOMPARE(DbfRowIndexBuilder::build(table, DbfRowIndexBuilder::NotDeleted, &rows), DbfRowIndexBuilder::Outcome::Success);
    QCOMPARE(rows.size(), 2497);
    QVERIFY(!rows.isIdentity());
    // The 2497 rows fit in one chunk, and memory is held per chunk at four bytes per row, so a
    // whole chunk is counted.
    QCOMPARE(rows.heldBytes(), qint64(DbfRowMap::ChunkSize) * 4);

    // The memory left is too small for the first chunk: refused, nothing kept.
    DbfRowMap::setMemoryProbe(smallMemory);
    const auto refused = DbfRowIndexBuilder::build(table, DbfRowIndexBuilder::NotDeleted, &rows);
    DbfRowMap::setMemoryProbe(nullptr);
    QCOMPARE(refused, DbfRowIndexBuilder::Outcome::OutOfMemory);
    QVERIFY(rows.isEmpty());
    QVERIFY(DbfRowIndexBuilder::outOfMemoryMessage(2500).contains(QStringLiteral("内存")));
}

// A filtered map past a chunk's end, against the records it must show (a random
// deletion pattern, a table larger than one chunk).
void TestDbfConfigMatch::rowMapAcrossChunks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("marks.dbf");
    // Two whole chunks plus 777 rows, so the map spans three chunks.
    const int count = DbfRowMap::ChunkSize * 2 + 777;
    // The header length of 32 + 32 + 1 fits a 32-byte file header, one 32-byte field descriptor
    // and the 0x0D end mark. The record length of 2 is a deletion flag plus one character.
    QByteArray bytes = DbfTables::head(quint32(count), 32 + 32 + 1, 2);
    QByteArray field(32, '\0');
    // Field descriptor: the name "V" at byte 0, type 'C' at byte 11 and length 1 at byte 16.
    field[0] = 'V';
    field[11] = 'C';
    field[16] = 1;
    bytes += field;
    bytes += '\x0D';
    QList<int> shown;
    QList<int> deleted;
    quint32 seed = 12345;
    for (int r = 0; r < count; ++r) {
        // A fixed seed makes the deletion pattern the same on every run. About one record in five
        // is deleted.
        seed = seed * 1103515245u + 12345u;
        const bool gone = (seed >> 16) % 5 == 0;
        // "*" marks a deleted record and " " a kept one. The "x" is the one-character value.
        bytes += gone ? "*x" : " x";
        (gone ? deleted : shown) << r;
    }
    QVERIFY(TestFiles::write(path, bytes));
    DbfTable table;
    QVERIFY(table.open(path));
    for (int filter : {DbfRowIndexBuilder::NotDeleted, DbfRowIndexBuilder::DeletedOnly}) {
        const QList<int> &expected = filter == DbfRowIndexBuilder::NotDeleted ? shown : deleted;
        DbfRowMap rows;
        QCOMPARE(DbfRowIndexBuilder::build(table, filter, &rows), DbfRowIndexBuilder::Outcome::Success);
        QCOMPARE(rows.size(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            if (rows.value(row, -1) != expected.at(row))
                QFAIL(qPrintable(QStringLiteral("row %1 shows record %2, not %3").arg(row).arg(rows.value(row, -1)).arg(expected.at(row))));
        }
        // Rows past the end and at -1 give the default, so the map does not run into the next
        // chunk.
        QCOMPARE(rows.value(expected.size(), -1), -1);
        QCOMPARE(rows.value(-1, -1), -1);
    }
}

QTEST_GUILESS_MAIN(TestDbfConfigMatch)
#include "tst_dbfconfigmatch.moc"
