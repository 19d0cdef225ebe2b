/*
 * Checks how Utils::load_OFDDefinition reads OFD layout files from a temporary config folder. The
 * tests cover which files it takes and in what order, how each bracketed group becomes an
 * OFDFileDefinition, and which faults make a group unusable and store a message. Each test writes
 * files through TempConfigFolder, calls the loader with lists it fills, and inspects the
 * definitions, their fields, primary keys and check rules. The version hash maps the version taken
 * from a file name to that file's index in the config list.
 */
#include "model/utils.h"
#include "support/tempconfigfolder.h"

#include <QtTest>

namespace {

// Loads the OFD layouts of a folder holding one "OFD_22.ini" with the given text.
OFDFileDefinition loadSingleGroup(const QByteArray &ini)
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_22.ini"), ini);
    QList<ConfigFile<OFDFileDefinition>> configs;
    QHash<QString, int> versions;
    // With a single OFD_22.ini in the folder, the loader is expected to append one config holding
    // one group.
    Utils::load_OFDDefinition(configs, versions);
    // Anything other than one file with one group gives a default definition, so the caller's
    // comparisons fail instead of reading past the end of a list.
    if (configs.size() != 1 || configs.at(0).definitions.size() != 1) {
        return OFDFileDefinition();
    }
    return configs.at(0).definitions.at(0);
}

} // namespace

class TestOfdLoader : public QObject
{
    Q_OBJECT

private slots:
    void faultyGroups_data();
    void faultyGroups();
    void usableGroup();
    void rowCountLength_data();
    void rowCountLength();
    void fileNamesAndVersions();
    void groupsAndFiles();
};

void TestOfdLoader::faultyGroups_data()
{
    // Each row is a group "[03]" whose only fault is the one its row name gives; message is the
    // text the loader must store.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("message"); // empty: usable

    // DESCRIBE comes before every fault, so faultyGroups can expect "申请" to survive even in
    // rejected groups.
    const QByteArray head = "[03]\nDESCRIBE=申请\n";
    // A field line is present, yet without COUNT the group is rejected at its field total.
    QTest::newRow("no COUNT") << head + "1=C,1,0,a,A\n" << QStringLiteral("找不到03文件的字段总数配置");
    QTest::newRow("COUNT abc") << head + "COUNT=abc\n" << QStringLiteral("[03]文件的字段总数配置COUNT标记不是有效的整数");
    // Zero and negative counts get the same message as non-numbers: COUNT must be a positive
    // integer.
    QTest::newRow("COUNT 0") << head + "COUNT=0\n" << QStringLiteral("[03]文件的字段总数配置COUNT标记不是有效的整数");
    QTest::newRow("COUNT -2") << head + "COUNT=-2\n" << QStringLiteral("[03]文件的字段总数配置COUNT标记不是有效的整数");
    // Fields are checked from 1 upward and only the first fault is reported: field 2 is absent, so
    // the bad length of field 3 is never mentioned.
    QTest::newRow("field 2 missing, field 3 also broken")
        << head + "COUNT=3\n1=C,1,0,a,A\n3=C,x,0,c,C\n" << QStringLiteral("[03]文件的第2个字段定义不正确或者缺失");
    // A field line needs exactly five comma-separated items; field 2 has four and is reported
    // before the fields COUNT=12 still lacks.
    QTest::newRow("four items") << head + "COUNT=12\n1=C,1,0,a,A\n2=C,1,0,b\n"
                                << QStringLiteral("[03]文件的第2个字段定义不正确或者缺失");
    QTest::newRow("six items") << head + "COUNT=1\n1=C,1,0,a,A,extra\n"
                               << QStringLiteral("[03]文件的第1个字段定义不正确或者缺失");
    // A value wrapped in quotes is read as one item, so the commas inside it do not split it.
    QTest::newRow("quoted line is one item") << head + "COUNT=1\n1=\"C,1,0,a,A\"\n"
                                             << QStringLiteral("[03]文件的第1个字段定义不正确或者缺失");
    QTest::newRow("type empty") << head + "COUNT=1\n1=,1,0,a,A\n" << QStringLiteral("[03]文件的第1个字段的类型定义缺失,请配置");
    QTest::newRow("length not a number") << head + "COUNT=1\n1=C,x,0,a,A\n"
                                         << QStringLiteral("[03]文件的第1个字段的长度定义不是整数");
    // Length is checked before decimals, so when both are bad only the length is named.
    QTest::newRow("length and decimals both bad") << head + "COUNT=1\n1=C,x,y,a,A\n"
                                                  << QStringLiteral("[03]文件的第1个字段的长度定义不是整数");
    // A negative length gets the non-integer message, like non-numeric text.
    QTest::newRow("negative length") << head + "COUNT=1\n1=C,-3,0,a,A\n"
                                     << QStringLiteral("[03]文件的第1个字段的长度定义不是整数");
    QTest::newRow("decimals not a number") << head + "COUNT=1\n1=N,5,y,a,A\n"
                                           << QStringLiteral("[03]文件的第1个字段的小数长度定义不是整数");
    QTest::newRow("negative decimals") << head + "COUNT=1\n1=N,5,-1,a,A\n"
                                       << QStringLiteral("[03]文件的第1个字段的小数长度定义不是整数");
    // Decimals must be below the length only for type "N": 5,5 fails here but is accepted for "C"
    // and for lower-case "n", which is not taken as N.
    QTest::newRow("N decimals equal to length") << head + "COUNT=1\n1=N,5,5,金额,Amount\n"
                                                << QStringLiteral("[03]文件的第1个字段的小数长度定义应该小于字段总长度");
    QTest::newRow("C decimals equal to length") << head + "COUNT=1\n1=C,5,5,名称,Name\n" << QString();
    QTest::newRow("lower-case n is not N") << head + "COUNT=1\n1=n,5,5,金额,Amount\n" << QString();
    // A length of zero is accepted.
    QTest::newRow("zero length") << head + "COUNT=1\n1=C,0,0,a,A\n" << QString();
    // Field 2 lacks a type and field 3 has only two items; the lower field number decides the
    // message.
    QTest::newRow("lowest faulty field wins") << head + "COUNT=3\n1=C,1,0,a,A\n2=,1,0,b,B\n3=C,1\n"
                                              << QStringLiteral("[03]文件的第2个字段的类型定义缺失,请配置");
    // No record is longer than the longest line the readers take (163840 bytes): a
    // longer field or record could never be read, and would be allocated in full for
    // a new record. 163840 + 2147483647 + 144 would wrap an int to a plausible length.
    QTest::newRow("lengths add up past the int range")
        << head + "COUNT=3\n1=C,163840,0,a,A\n2=C,2147483647,0,b,B\n3=C,144,0,c,C\n"
        << QStringLiteral("[03]文件的第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // 10 + 1100000000 passes 163840 at field 2, so field 2 is named.
    QTest::newRow("one field of a billion bytes")
        << head + "COUNT=2\n1=C,10,0,a,A\n2=C,1100000000,0,b,B\n"
        << QStringLiteral("[03]文件的第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // A length too large for an int is reported as too long, not as a non-integer.
    QTest::newRow("length past the int range")
        << head + "COUNT=2\n1=C,10,0,a,A\n2=C,99999999999,0,b,B\n"
        << QStringLiteral("[03]文件的第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // 100000 + 63830 = 163830 still fits; adding 11 makes 163841, one past the limit, so field 3
    // is named.
    QTest::newRow("fields add up past the longest line")
        << head + "COUNT=3\n1=C,100000,0,a,A\n2=C,63830,0,b,B\n3=C,11,0,c,C\n"
        << QStringLiteral("[03]文件的第3个字段的长度定义过长(各字段长度之和不能超过163840)");
    // Adding 10 instead reaches exactly 163840, which is still usable: the limit is inclusive.
    QTest::newRow("record of the longest line") << head + "COUNT=3\n1=C,100000,0,a,A\n2=C,63830,0,b,B\n3=C,10,0,c,C\n"
                                                << QString();
    // A huge COUNT fails at the first missing field, 2, not at the count itself.
    QTest::newRow("COUNT of two billion") << head + "COUNT=2000000000\n1=C,1,0,a,A\n"
                                          << QStringLiteral("[03]文件的第2个字段定义不正确或者缺失");
    QTest::newRow("stray quote") << head + "COUNT=2\n1=C,1,0,a\"x,A\n2=C,1,0,b,B\n"
                                 << QStringLiteral("配置文件OFD_22.ini第4行无法正确读取(双引号不成对,或者行尾是单个反斜杠),请修正该行后再使用");
}

void TestOfdLoader::faultyGroups()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, message);

    // The appended check rule and primary key list are valid for field 1, so in a faulty group
    // their absence below can only come from the loader clearing them.
    const OFDFileDefinition definition = loadSingleGroup(ini + "fieldcheck_0001=\"ALL|1\"\nfieldprimarylist=\"0\"\n");
    QCOMPARE(definition.getConfigSegment(), QStringLiteral("[03]"));
    QCOMPARE(definition.getMessage(), message);
    // A group is usable exactly when no message was stored.
    QCOMPARE(definition.getUseAble(), message.isEmpty());
    QCOMPARE(definition.getDescribe(), QStringLiteral("申请"));
    if (!message.isEmpty()) {
        QVERIFY(definition.getFieldList().isEmpty());
        QVERIFY(definition.getFieldcheckList().isEmpty());
        QVERIFY(definition.getPrimaryKeyFieldList().isEmpty());
    }
}

void TestOfdLoader::usableGroup()
{
    // The group name "[01_2]" and the file's version 22 give the "22_01" key checked below; the
    // rules and key list mix valid, duplicate and out-of-range entries.
    const OFDFileDefinition definition = loadSingleGroup(
        "[01_2]\n"
        "TA=001,002\n"
        "DICTIONARY=TA\n"
        "COUNT=3\n"
        "1=C,8,0,交易确认日期,TransactionCfmDate\n"
        "2=A,1,0,\"说明,带逗号\",Flag\n"
        "3=N,16,2,金额,Amount\n"
        "fieldprimarylist=\"3,1,3,x\"\n"
        "fieldcheck_0002=\"2=1|3\"\n"
        "fieldcheck_0001=\"ALL|1\"\n"
        "fieldcheck_0003=\"9=1|3\"\n"
        "FIELDCHECK_0004=\"ALL|2\"\n");
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    QCOMPARE(definition.getMessage(), QString());
    QCOMPARE(definition.getUseForVersionAndType(), QStringLiteral("22_01"));
    // There is no DESCRIBE key, so the loader's default description is used.
    QCOMPARE(definition.getDescribe(), QStringLiteral("未配置说明的文件"));
    QCOMPARE(definition.getUseForTA(), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    QCOMPARE(definition.getDictionary(), QStringLiteral("TA"));
    QCOMPARE(definition.getFieldCount(), 3);
    // Row length is the sum of the field lengths, 8 + 1 + 16 = 25.
    QCOMPARE(definition.getRowLength(), 25);

    const QList<OFDFieldDefinition> fields = definition.getFieldList();
    QCOMPARE(fields.size(), 3);
    // Each field starts where the ones before it end: 0, then 8, then 8 + 1 = 9.
    QCOMPARE(fields.at(0).getRowBeginIndex(), 0);
    QCOMPARE(fields.at(1).getRowBeginIndex(), 8);
    QCOMPARE(fields.at(2).getRowBeginIndex(), 9);
    // The quoted description keeps its comma inside one item.
    QCOMPARE(fields.at(1).getFieldDescribe(), QStringLiteral("说明,带逗号"));
    QCOMPARE(fields.at(2).getFieldType(), QStringLiteral("N"));
    QCOMPARE(fields.at(2).getLength(), 16);
    QCOMPARE(fields.at(2).getDecLength(), 2);
    QCOMPARE(fields.at(2).getFieldName(), QStringLiteral("Amount"));

    // "3,1,3,x" becomes {1, 3}: the non-number is dropped, the repeated 3 appears once, and the
    // numbers come out ascending.
    QCOMPARE(definition.getPrimaryKeyFieldList(), (QList<unsigned int>{1, 3}));
    // Rules in key order; the one naming field 9 of 3 is dropped, the upper-case key ignored.
    const QList<fieldcheckitem> rules = definition.getFieldcheckList();
    QCOMPARE(rules.size(), 2);
    // Field numbers are 1-based in the file and 0-based here: "ALL|1" requires field 0, and
    // "2=1|3" from fieldcheck_0002 requires field 2.
    QCOMPARE(rules.at(0).getRequiredFields(), QList<int>{0});
    QCOMPARE(rules.at(1).getRequiredFields(), QList<int>{2});
}

void TestOfdLoader::rowCountLength_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("length");
    // A missing, zero or non-numeric ROWCOUNTLENGTH falls back to 8; a valid value such as 10 is
    // taken as it stands.
    QTest::newRow("missing") << QByteArray() << 8;
    QTest::newRow("0") << QByteArray("ROWCOUNTLENGTH=0\n") << 8;
    QTest::newRow("abc") << QByteArray("ROWCOUNTLENGTH=abc\n") << 8;
    QTest::newRow("10") << QByteArray("ROWCOUNTLENGTH=10\n") << 10;
}

void TestOfdLoader::rowCountLength()
{
    QFETCH(QByteArray, line);
    QFETCH(int, length);
    // This is the smallest usable group; the row's ROWCOUNTLENGTH line, if any, is appended to it.
    const OFDFileDefinition definition = loadSingleGroup("[01]\nCOUNT=1\n1=C,1,0,a,A\n" + line);
    QVERIFY(definition.getUseAble());
    QCOMPARE(definition.getRowCountLength(), length);
}

void TestOfdLoader::fileNamesAndVersions()
{
    TempConfigFolder folder;
    // Every candidate file gets this one usable group, so only the file name decides whether it is
    // loaded.
    const QByteArray layout = "[01]\nCOUNT=1\n1=C,1,0,a,A\n";
    folder.write(QStringLiteral("OFD_21.ini"), layout);
    folder.write(QStringLiteral("OFD_21.bak.ini"), layout);
    folder.write(QStringLiteral("OFD_21_test.ini"), layout);
    folder.write(QStringLiteral("ofd_22.INI"), layout);
    folder.write(QStringLiteral("OFD_.ini"), layout);
    // A file with no groups is still listed, with no definitions.
    folder.write(QStringLiteral("OFD_30.ini"), "; no groups\n");
    // These named OFD_ files are not expected in the result, nor are CSV_21.ini and
    // OFD_21_test.ini.
    folder.write(QStringLiteral("OFD_CodeInfo.ini"), "[X]\nAGENCYNO=1\n");
    folder.write(QStringLiteral("OFD_Dictionary.ini"), "[X]\nA=1:a\n");
    folder.write(QStringLiteral("OFD_IndexFile.ini"), "[OFDINDEXFILE]\nX=1\n");
    folder.write(QStringLiteral("OFD_TipDictionary.ini"), "[X]\nA=1\n");
    folder.write(QStringLiteral("OFD_Like.ini"), "[INDEXFILEPREFIX]\nX=1\n");
    folder.write(QStringLiteral("CSV_21.ini"), layout);

    QList<ConfigFile<OFDFileDefinition>> configs;
    QHash<QString, int> versions;
    Utils::load_OFDDefinition(configs, versions);

    QStringList names;
    for (const auto &config : configs) {
        names << config.fileName;
    }
    // The expected order ignores letter case: "OFD_.ini" sorts first because '.' precedes the
    // digits, and "ofd_22.INI" falls between 21 and 30 even with its upper-case extension.
    QCOMPARE(names, (QStringList{QStringLiteral("OFD_.ini"), QStringLiteral("OFD_21.bak.ini"),
                                 QStringLiteral("OFD_21.ini"), QStringLiteral("ofd_22.INI"),
                                 QStringLiteral("OFD_30.ini")}));
    // The version is the text between "OFD_" and the first point, empty for "OFD_.ini"; each
    // version maps to its file's index in configs.
    QCOMPARE(versions.size(), 4);
    QCOMPARE(versions.value(QString()), 0);
    QCOMPARE(versions.value(QStringLiteral("21")), 2); // the later of the two files
    QCOMPARE(versions.value(QStringLiteral("22")), 3);
    QCOMPARE(versions.value(QStringLiteral("30")), 4);
    // Index 4 is OFD_30.ini, the file without groups.
    QVERIFY(configs.at(4).definitions.isEmpty());
    // The lower-case file name still yields version 22 for its group.
    QCOMPARE(configs.at(3).definitions.at(0).getUseForVersionAndType(), QStringLiteral("22_01"));
}

void TestOfdLoader::groupsAndFiles()
{
    TempConfigFolder folder;
    // [07] comes first in the file and [01] appears twice; the second [01] only redefines field 2,
    // now with length 5.
    folder.write(QStringLiteral("OFD_22.ini"),
                 "[07]\nCOUNT=1\n1=C,1,0,a,A\n"
                 "[01]\nCOUNT=2\n1=C,1,0,a,A\n2=C,1,0,b,B\nDESCRIBE=first\n"
                 "[01_2]\nTA=\nCOUNT=1\n1=C,2,0,a,A\n"
                 "[01]\n2=C,5,0,b,B\n");
    // configs and versions each start with one entry, so the checks below can tell whether the
    // loader keeps them.
    QList<ConfigFile<OFDFileDefinition>> configs{ConfigFile<OFDFileDefinition>()};
    QHash<QString, int> versions{{QStringLiteral("old"), 0}};
    Utils::load_OFDDefinition(configs, versions);

    // Appends, never empties.
    QCOMPARE(configs.size(), 2);
    QCOMPARE(versions.value(QStringLiteral("old")), 0);
    // The new file's index is 1, after the entry that was already there.
    QCOMPARE(versions.value(QStringLiteral("22")), 1);

    const QList<OFDFileDefinition> definitions = configs.at(1).definitions;
    QCOMPARE(definitions.size(), 3);
    // Groups come out ordered by name, not by their order in the file.
    QCOMPARE(definitions.at(0).getConfigSegment(), QStringLiteral("[01]"));
    QCOMPARE(definitions.at(1).getConfigSegment(), QStringLiteral("[01_2]"));
    QCOMPARE(definitions.at(2).getConfigSegment(), QStringLiteral("[07]"));
    // The group written twice is one group: keys merged, the later value wins.
    QCOMPARE(definitions.at(0).getDescribe(), QStringLiteral("first"));
    // Field 1 has length 1 and the later field 2 has length 5, so the merged row is 1 + 5 = 6
    // rather than 1 + 1 = 2.
    QCOMPARE(definitions.at(0).getRowLength(), 6);
    // An empty TA value is a one-entry list with an empty code.
    QCOMPARE(definitions.at(1).getUseForTA(), QStringList{QString()});
    QCOMPARE(definitions.at(1).getUseForVersionAndType(), QStringLiteral("22_01"));
    // [07] has no TA key at all, which gives an empty list rather than one empty code.
    QVERIFY(definitions.at(2).getUseForTA().isEmpty());
}

QTEST_GUILESS_MAIN(TestOfdLoader)
#include "tst_ofdloader.moc"
