/*
 * Each case writes INI files into a temporary config folder, calls Utils::load_DBFDefinition, and
 * checks the three outputs it fills: file configs, dictionaries and tip maps. A matchfilename
 * value is split on '|' into wildcard:description items. Field keys are upper-cased. Dictionaries
 * and tips are keyed by "DBF" plus the INI file name as written. A file whose patterns, Global
 * group or Field group cannot be used adds nothing to any output.
 */
#include "model/utils.h"
#include "support/tempconfigfolder.h"

#include <QtTest>

class TestDbfLoader : public QObject
{
    Q_OBJECT

private slots:
    void filePatterns_data();
    void filePatterns();
    void fieldsDictionariesAndTips();
    void skippedFilesLeaveNoTrace();
};

void TestDbfLoader::filePatterns_data()
{
    QTest::addColumn<QByteArray>("matchLine");
    QTest::addColumn<QStringList>("patterns"); // "wildcard=description"; empty: file skipped

    // Each '|' item is split on ':' into a wildcard and a description, and the items keep their
    // order.
    QTest::newRow("two items") << QByteArray("matchfilename=ZQYE*.DBF:证券余额|JSMX*.DBF:结算明细")
                               << QStringList{QStringLiteral("ZQYE*.DBF=证券余额"), QStringLiteral("JSMX*.DBF=结算明细")};
    // An item without a colon, or with two (next row), is dropped; the other items are still
    // loaded.
    QTest::newRow("item without colon dropped") << QByteArray("matchfilename=A*.DBF:甲|B*.DBF")
                                                << QStringList{QStringLiteral("A*.DBF=甲")};
    QTest::newRow("item with two colons dropped") << QByteArray("matchfilename=A*.DBF:甲:乙|B*.DBF:乙")
                                                  << QStringList{QStringLiteral("B*.DBF=乙")};
    QTest::newRow("empty wildcard accepted") << QByteArray("matchfilename=:任意") << QStringList{QStringLiteral("=任意")};
    // When no item is usable the whole file is skipped, and the test then expects no dictionaries
    // or tips either, though the INI holds both groups.
    QTest::newRow("no usable item") << QByteArray("matchfilename=A*.DBF|B*.DBF") << QStringList();
    // The INI reader reads an unquoted comma as a list, so the value is not one string and the
    // file is skipped; DBF_b.ini below quotes its values to keep them whole.
    QTest::newRow("unquoted comma makes a list") << QByteArray("matchfilename=A*.DBF:甲,乙") << QStringList();
    // The key is matched in its exact case.
    QTest::newRow("key in other letter case") << QByteArray("MatchFileName=A*.DBF:甲") << QStringList();
    QTest::newRow("key missing") << QByteArray("other=A*.DBF:甲") << QStringList();
}

void TestDbfLoader::filePatterns()
{
    QFETCH(QByteArray, matchLine);
    QFETCH(QStringList, patterns);

    TempConfigFolder folder;
    // The Field, Dictionary and TipDictionary groups stay fixed, so only the Global line decides
    // each row's result.
    folder.write(QStringLiteral("DBF_test.ini"), "[Global]\n" + matchLine + "\n[Field]\nZQDM=证券代码\n"
                                                 "[Dictionary]\nZQLB=A0:A股\n[TipDictionary]\nZQDM=提示\n");
    QList<DbfFileConfig> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_DBFDefinition(configs, dictionaries, tips);

    if (patterns.isEmpty()) {
        QVERIFY(configs.isEmpty());
        QVERIFY(dictionaries.isEmpty());
        QVERIFY(tips.isEmpty());
        return;
    }
    QCOMPARE(configs.size(), 1);
    QStringList rendered;
    for (const FileNameAndDescribe &item : configs.at(0).getSupportFileList()) {
        rendered << item.fileName + QLatin1Char('=') + item.describe;
    }
    QCOMPARE(rendered, patterns);
    QCOMPARE(configs.at(0).fileIniName, QStringLiteral("DBF_test.ini"));
}

void TestDbfLoader::fieldsDictionariesAndTips()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("DBF_b.ini"),
                 "[Global]\nmatchfilename=\"ZQYE*.DBF:证券余额\"\n"
                 "[Field]\nZQDM=证券代码\nzqmc=证券名称\nZQSL=upper\nzqsl=lower\n"
                 "[Dictionary]\nzqlb=\"A0:A股|B0:B股\"\nBAD=no pairs\n"
                 "[TipDictionary]\nzqdm=六位代码\n");
    // The prefix and extension are in other letter cases and the file still loads; it has no
    // Dictionary or TipDictionary group.
    folder.write(QStringLiteral("dbf_a.INI"), "[Global]\nmatchfilename=A*.DBF:甲\n[Field]\nX=甲\n");
    QList<DbfFileConfig> configs;
    // "DBFold" is put in beforehand to show that the loader adds to the hash rather than clearing
    // it (checked at 291).
    QHash<QString, Dictionary> dictionaries{{QStringLiteral("DBFold"), Dictionary()}};
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_DBFDefinition(configs, dictionaries, tips);

    QCOMPARE(configs.size(), 2);
    // The test expects dbf_a.INI ahead of DBF_b.ini.
    QCOMPARE(configs.at(0).fileIniName, QStringLiteral("dbf_a.INI"));
    QCOMPARE(configs.at(0).getFieldDescribe().size(), 1);
    QVERIFY(!dictionaries.contains(QStringLiteral("DBFdbf_a.INI")));
    QVERIFY(!tips.contains(QStringLiteral("DBFdbf_a.INI")));

    const QMap<QString, QString> describes = configs.at(1).getFieldDescribe();
    // ZQSL and zqsl both become ZQSL, so the file yields 3 entries, not 4.
    QCOMPARE(describes.size(), 3);
    QCOMPARE(describes.value(QStringLiteral("ZQDM")), QStringLiteral("证券代码"));
    QCOMPARE(describes.value(QStringLiteral("ZQMC")), QStringLiteral("证券名称"));
    QCOMPARE(describes.value(QStringLiteral("ZQSL")), QStringLiteral("lower")); // read last in key order

    QVERIFY(dictionaries.contains(QStringLiteral("DBFold")));
    // The lowercase key zqlb is found as ZQLB, and its quoted value is split into code:text pairs,
    // so B0 gives B股.
    const Dictionary dictionary = dictionaries.value(QStringLiteral("DBFDBF_b.ini"));
    QCOMPARE(dictionary.getDictionary(QStringLiteral("ZQLB"), QStringLiteral("B0")), QStringLiteral("B股"));
    QCOMPARE(tips.value(QStringLiteral("DBFDBF_b.ini")).value(QStringLiteral("ZQDM")), QStringLiteral("六位代码"));
}

void TestDbfLoader::skippedFilesLeaveNoTrace()
{
    TempConfigFolder folder;
    // A Field group is missing, so the file is skipped and its Dictionary and TipDictionary groups
    // are not loaded either.
    folder.write(QStringLiteral("DBF_nofield.ini"),
                 "[Global]\nmatchfilename=A*.DBF:甲\n[Dictionary]\nX=1:a\n[TipDictionary]\nX=t\n");
    folder.write(QStringLiteral("DBF_noglobal.ini"), "[Field]\nX=a\n[Dictionary]\nX=1:a\n");
    // A group without keys does not exist for the INI reader.
    folder.write(QStringLiteral("DBF_emptyfield.ini"), "[Global]\nmatchfilename=A*.DBF:甲\n[Field]\n");
    // Group names are matched in their exact case, so [global] and [field] are not found.
    folder.write(QStringLiteral("DBF_lowergroups.ini"), "[global]\nmatchfilename=A*.DBF:甲\n[field]\nX=a\n");
    QList<DbfFileConfig> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_DBFDefinition(configs, dictionaries, tips);
    QVERIFY(configs.isEmpty());
    QVERIFY(dictionaries.isEmpty());
    QVERIFY(tips.isEmpty());
}

QTEST_GUILESS_MAIN(TestDbfLoader)
#include "tst_dbfloader.moc"
