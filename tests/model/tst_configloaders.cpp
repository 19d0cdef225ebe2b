/*
 * Tests the INI reader and the config loaders built on it. Most tests write files into a
 * TempConfigFolder and read them back, either through IniSettings or through a Utils::load_*
 * function that is expected to find those files without being given a path. IniSettings is checked
 * for UTF-8 and percent-escaped names, quoting and comment rules, list versus text reads, and the
 * line where a group stops being readable. The loaders are checked against a fixture folder with
 * Chinese names, against an empty folder, and against one OFD file each. Tests that set
 * Utils::setConfigPathOverride clear it again with an empty string.
 */
#include "model/inisettings.h"
#include "model/utils.h"
#include "support/tempconfigfolder.h"

#include <QDir>
#include <QtTest>

// One private slot per behaviour. QTEST_GUILESS_MAIN at the end runs them in declaration order.
class TestConfigLoaders : public QObject
{
    Q_OBJECT

private slots:
    void configPathDefaultsBesideTheProgram();
    void existenceTests();
    void iniNamesAreReadAsUtf8();
    // Supplies the rows that unreadableLines pulls in with QFETCH, one run per row.
    void unreadableLines_data();
    void unreadableLines();
    void listReadAsJoinedText();
    void chineseGroupsAndKeysReachEveryLoader();
    void emptyFolderLeavesEveryTargetEmpty();
    void codeInfo();
    void ofdDictionary();
    void ofdTipDictionary();
    void ofdIndexFile();
    void ofdLikeFile();
};

// With an override set, the returned path gains a trailing slash. An empty override restores the
// default: a config subfolder beside the executable, so /opt/app/bin gives /opt/app/bin/config/.
void TestConfigLoaders::configPathDefaultsBesideTheProgram()
{
    Utils::setConfigPathOverride(QStringLiteral("/tmp/somewhere"));
    QCOMPARE(Utils::getConfigPath(), QStringLiteral("/tmp/somewhere/"));
    Utils::setConfigPathOverride(QString());
    QCOMPARE(Utils::getConfigPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/config/"));
}

// Each predicate must reject the other kind of entry and also missing paths, so neither check can
// stand in for the other. isFileExist must also reject an empty path.
void TestConfigLoaders::existenceTests()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("a.ini"), "x");
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    // folder.path() is joined without a separator, so it is expected to end in a slash.
    const QString file = folder.path() + QStringLiteral("a.ini");
    const QString dir = folder.path() + QStringLiteral("sub");

    QVERIFY(Utils::isFileExist(file));
    QVERIFY(!Utils::isFileExist(dir));
    QVERIFY(!Utils::isFileExist(folder.path() + QStringLiteral("missing.ini")));
    QVERIFY(!Utils::isFileExist(QString()));
    QVERIFY(Utils::isDirExist(dir));
    QVERIFY(!Utils::isDirExist(file));
    QVERIFY(!Utils::isDirExist(folder.path() + QStringLiteral("missing")));
}

void TestConfigLoaders::iniNamesAreReadAsUtf8()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("t.ini"),
                 "[\xE4\xB8\xAD|1]\n"                  // 中|1
                 "\xE9\x94\xAE=\xE5\x80\xBC,\xE4\xBA\x8C\n" // 键=值,二
                 "b=\"x,y;z\"\n"
                 "c=kept;comment\n"
                 "[Latin]\n"
                 "%U57FA=escaped\n"                    // 基 written the way Qt writes it
                 "caf\xE9=latin1\n");                  // not UTF-8: kept as read
    const IniSettings ini(folder.path() + QStringLiteral("t.ini"));

    // Groups come back sorted, which puts Latin before the Chinese name.
    QCOMPARE(ini.childGroups(), (QStringList{QStringLiteral("Latin"), QStringLiteral("中|1")}));
    const QString group = QStringLiteral("中|1");
    QCOMPARE(ini.childKeys(group), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("键")}));
    QVERIFY(ini.contains(group, QStringLiteral("键")));
    QCOMPARE(ini.list(group, QStringLiteral("键")), (QStringList{QStringLiteral("值"), QStringLiteral("二")}));
    // An unquoted comma makes the value a list. text() then returns empty rather than joining the
    // items.
    QCOMPARE(ini.text(group, QStringLiteral("键")), QString()); // a list read as text
    // Quotes protect both the comma and the semicolon, and are stripped from the result.
    QCOMPARE(ini.text(group, QStringLiteral("b")), QStringLiteral("x,y;z"));
    // An unquoted semicolon starts a comment, so only kept remains. list() on that single value
    // gives a one-item list.
    QCOMPARE(ini.text(group, QStringLiteral("c")), QStringLiteral("kept"));
    QCOMPARE(ini.list(group, QStringLiteral("c")), QStringList{QStringLiteral("kept")});
    QCOMPARE(ini.list(group, QStringLiteral("missing")), QStringList());

    // The %U escape is decoded, so this key is reached by its plain character.
    QCOMPARE(ini.text(QStringLiteral("Latin"), QStringLiteral("基")), QStringLiteral("escaped"));
    QCOMPARE(ini.text(QStringLiteral("Latin"), QString::fromLatin1("caf\xE9")), QStringLiteral("latin1"));
    QVERIFY(ini.childKeys(QStringLiteral("missing")).isEmpty());

    // A file rewritten through QSettings holds the group in two spellings: one group.
    folder.write(QStringLiteral("both.ini"),
                 "[%2A%E5%9F%BA%E9%87%91%2A%7C1]\nk=1\nk2=old\n"
                 "[%2A%U57FA%U91D1%2A%7C1]\nk2=new\n");
    // Both headers decode to the same name, so they merge into one group. Keys from both appear
    // once, and for k2, defined in both, the later section's value wins.
    const IniSettings both(folder.path() + QStringLiteral("both.ini"));
    const QString fund = QStringLiteral("*基金*|1");
    QCOMPARE(both.childGroups(), QStringList{fund});
    QCOMPARE(both.childKeys(fund), (QStringList{QStringLiteral("k"), QStringLiteral("k2")}));
    QCOMPARE(both.text(fund, QStringLiteral("k")), QStringLiteral("1"));
    QCOMPARE(both.text(fund, QStringLiteral("k2")), QStringLiteral("new"));
}

// Rows where one line breaks quoting. Each row names the group to inspect, the reported line and
// the keys that must still load.
void TestConfigLoaders::unreadableLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("line"); // first line of the group that cannot be read, 0: none
    QTest::addColumn<QStringList>("keys");

    // Line numbers count from the file's first line, including headers, blank lines and comments.
    // Only the faulty key is lost: 2 and k, which follow the stray quote, still load.
    QTest::newRow("stray quote in a list line")
        << QByteArray("[A|1]\n1=a\"b,B\n2=c,C\nk=\"x,y\"\n") << "A|1" << 2 << QStringList{"2", "k"};
    QTest::newRow("stray quote in a section line")
        << QByteArray("; comment\n[A\"|1]\n1=a,A\n") << "A|1" << 2 << QStringList{"1"};
    QTest::newRow("stray quote on the last line")
        << QByteArray("[A|1]\nk=v\n1=a\"b,B") << "A|1" << 3 << QStringList{"k"};
    QTest::newRow("line break escaped by a backslash")
        << QByteArray("[A|1]\r\nd=C:\\\r\nk=v\r\n") << "A|1" << 2 << QStringList{"k"};
    QTest::newRow("two faults: the first counts")
        << QByteArray("[A|1]\nk=v\n\n2=\"\n3=\"\n") << "A|1" << 4 << QStringList{"k"};
    QTest::newRow("group written twice")
        << QByteArray("[A|1]\nk=v\n[B]\nx=1\n[A|1]\n1=\"\n") << "A|1" << 6 << QStringList{"k"};
    // A fault before any header is charged to no group, so A|1 reports 0.
    QTest::newRow("before any group") << QByteArray("x=\"\n[A|1]\nk=v\n") << "A|1" << 0 << QStringList{"k"};
    // Paired quotes, a backslash-escaped quote, a quote after a comment semicolon, a quote on a
    // comment line and an escaped backslash are all readable.
    QTest::newRow("quotes in pairs, escaped or in comments")
        << QByteArray("[A|1]\na=\"x;y\"\nb=x\\\"y\nc=v ;it\"s\n;\"\nd=\\\\\n") << "A|1" << 0
        << QStringList{"a", "b", "c", "d"};
}

void TestConfigLoaders::unreadableLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, group);
    QFETCH(int, line);
    QFETCH(QStringList, keys);

    TempConfigFolder folder;
    // A later group always follows: a broken line must not swallow it.
    folder.write(QStringLiteral("t.ini"), text + "\n[Z]\nlast=ok\n");
    const IniSettings ini(folder.path() + QStringLiteral("t.ini"));
    // 0 means every line of the group was read.
    QCOMPARE(ini.unreadableLine(group), line);
    QCOMPARE(ini.childKeys(group), keys);
    QCOMPARE(ini.text(QStringLiteral("Z"), QStringLiteral("last")), QStringLiteral("ok"));
    QCOMPARE(ini.unreadableLine(QStringLiteral("Z")), 0);
    // A group with a broken line is still listed.
    QVERIFY(ini.childGroups().contains(group));
    const QStringList groups = ini.childGroups();
    for (const QString &name : groups) // the reader's own bookkeeping is not a group
        QVERIFY2(name == group || name == QLatin1String("B") || name == QLatin1String("Z"), qPrintable(name));
}

// joinedText trims each list item and rejoins the items with bare commas, so "0, 1 ,2" becomes
// "0,1,2". Quoted and plain values come back as stored, and in mixed the quoted part keeps its
// semicolon.
void TestConfigLoaders::listReadAsJoinedText()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("t.ini"), "[G]\nlist=0, 1 ,2\nquoted=\"0,1,2\"\nplain=x\nmixed=\"a;b\",c\n");
    const IniSettings ini(folder.path() + QStringLiteral("t.ini"));
    const QString g = QStringLiteral("G");
    QCOMPARE(ini.joinedText(g, QStringLiteral("list")), QStringLiteral("0,1,2"));
    QCOMPARE(ini.joinedText(g, QStringLiteral("quoted")), QStringLiteral("0,1,2"));
    QCOMPARE(ini.joinedText(g, QStringLiteral("plain")), QStringLiteral("x"));
    QCOMPARE(ini.joinedText(g, QStringLiteral("mixed")), QStringLiteral("a;b,c"));
    QCOMPARE(ini.joinedText(g, QStringLiteral("missing")), QString());
    QCOMPARE(ini.text(g, QStringLiteral("list")), QString()); // plain text reading is unchanged
}

void TestConfigLoaders::chineseGroupsAndKeysReachEveryLoader()
{
    // TAV_FIXTURES_DIR is a string literal joined at compile time with the fixture subfolder.
    Utils::setConfigPathOverride(QStringLiteral(TAV_FIXTURES_DIR "/utf8names"));

    QList<ConfigFile<FIXEDFileDefinition>> fixed;
    QList<ConfigFile<CsvFileDefinition>> csv;
    QList<DbfFileConfig> dbf;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    // All three loaders fill the same dictionaries and tips maps. As the lookups below show, these
    // are keyed by a prefix plus the ini file name.
    Utils::load_FIXEDDefinition(fixed, dictionaries, tips);
    Utils::load_CSVDefinition(csv, dictionaries, tips);
    Utils::load_DBFDefinition(dbf, dictionaries, tips);

    QCOMPARE(fixed.size(), 1);
    QCOMPARE(fixed.at(0).definitions.size(), 1);
    const FIXEDFileDefinition &layout = fixed.at(0).definitions.at(0);
    // getMessage explains why a definition is unusable, so it is printed when the check fails.
    QVERIFY2(layout.getUseAble(), qPrintable(layout.getMessage()));
    QCOMPARE(layout.getFileName(), QStringLiteral("*基金净值*.TXT"));
    // The segment keeps its brackets, unlike the group names IniSettings returns.
    QCOMPARE(layout.getConfigSegment(), QStringLiteral("[*基金净值*.TXT|1]"));
    QCOMPARE(layout.getFileDescribe(), QStringLiteral("基金净值文件"));
    QCOMPARE(layout.getDataRowBeginIndex(), 2);
    QCOMPARE(layout.getFieldList().size(), 2);
    QCOMPARE(layout.getFieldcheckList().size(), 1);
    QCOMPARE(layout.getFieldcheckList().at(0).getCheckConditionsListOverList().at(0).at(0).value,
             QStringLiteral("基金A"));
    QCOMPARE(tips.value(QStringLiteral("FIXEDFIXED_fund.ini")).value(QStringLiteral("基金代码")),
             QStringLiteral("六位基金代码"));

    QCOMPARE(csv.size(), 1);
    QCOMPARE(csv.at(0).definitions.size(), 1);
    QCOMPARE(csv.at(0).definitions.at(0).getFileName(), QStringLiteral("*净值*.csv"));
    QVERIFY(csv.at(0).definitions.at(0).getUseAble());
    // The dictionary is keyed by field name and then by code, here code 000002.
    QCOMPARE(dictionaries.value(QStringLiteral("CSVCSV_fund.ini"))
                 .getDictionary(QStringLiteral("基金代码"), QStringLiteral("000002")),
             QStringLiteral("价值精选"));

    QCOMPARE(dbf.size(), 1);
    QCOMPARE(dbf.at(0).getSupportFileList().at(0).fileName, QStringLiteral("*基金*.DBF"));
    QCOMPARE(dbf.at(0).getFieldDescribe().value(QStringLiteral("代码")), QStringLiteral("基金代码"));
    QCOMPARE(dbf.at(0).getFieldDescribe().value(QStringLiteral("NAV")), QStringLiteral("净值"));

    QMap<QString, QMap<QString, QString>> ofdTips;
    Utils::load_OFDTipDictionary(ofdTips);
    // Tip groups are stored under OFD followed by the section name.
    QCOMPARE(ofdTips.value(QStringLiteral("OFD基金")).value(QStringLiteral("代码")), QStringLiteral("六位代码"));

    QHash<QString, OFDCodeInfo> codes;
    Utils::load_OFDCodeInfo(codes);
    QCOMPARE(codes.value(QStringLiteral("F01")).getName(), QStringLiteral("测试基金"));

    // Clears the override so later tests are not pointed at the fixture folder.
    Utils::setConfigPathOverride(QString());
}

// The targets start with stale entries. With no config files present, each loader except
// load_OFDLikeFileDefinition must clear its target.
void TestConfigLoaders::emptyFolderLeavesEveryTargetEmpty()
{
    TempConfigFolder folder;
    QHash<QString, OFDCodeInfo> codes;
    Dictionary dictionary;
    dictionary.addDictionary(QStringLiteral("OLD=1:x"));
    QMap<QString, QMap<QString, QString>> tips{{QStringLiteral("OFDold"), {}}};
    QHash<QString, QString> index{{QStringLiteral("old"), QStringLiteral("x")}};
    QHash<QString, QString> likeIndex{{QStringLiteral("kept"), QStringLiteral("x")}};
    QHash<QString, QString> likeData{{QStringLiteral("kept"), QStringLiteral("y")}};

    Utils::load_OFDCodeInfo(codes);
    Utils::load_OFDDictionary(dictionary);
    Utils::load_OFDTipDictionary(tips);
    Utils::load_OFDIndexFileDefinition(index);
    Utils::load_OFDLikeFileDefinition(likeIndex, likeData);

    QVERIFY(codes.isEmpty());
    // The OLD entry added before loading must be gone.
    QCOMPARE(dictionary.getDictionary(QStringLiteral("OLD"), QStringLiteral("1")), QString());
    QVERIFY(tips.isEmpty());
    QVERIFY(index.isEmpty());
    // Without the file the caller's (already emptied) pattern hashes are left alone.
    QCOMPARE(likeIndex.size(), 1);
    QCOMPARE(likeData.size(), 1);

    QList<ConfigFile<OFDFileDefinition>> ofd;
    QHash<QString, int> versions;
    // An empty folder yields neither definitions nor versions.
    Utils::load_OFDDefinition(ofd, versions);
    QVERIFY(ofd.isEmpty());
    QVERIFY(versions.isEmpty());
}

// Entries are keyed by AGENCYNO, and a section without one lands under the empty key. The 999
// entry set beforehand survives, so with the file present the hash is added to rather than
// cleared; hence three entries.
void TestConfigLoaders::codeInfo()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_CodeInfo.ini"),
                 "[B]\nAGENCYNO=001\nNAME=later\n"
                 "[A]\nAGENCYNO=001\nNAME=earlier\n"
                 "[C]\nNAME=no code\n");
    QHash<QString, OFDCodeInfo> codes;
    OFDCodeInfo kept;
    kept.setName(QStringLiteral("kept"));
    codes.insert(QStringLiteral("999"), kept);

    Utils::load_OFDCodeInfo(codes);
    QCOMPARE(codes.size(), 3);
    QCOMPARE(codes.value(QStringLiteral("001")).getName(), QStringLiteral("later")); // [B] sorts after [A]
    QCOMPARE(codes.value(QString()).getName(), QStringLiteral("no code"));
    QCOMPARE(codes.value(QStringLiteral("999")).getName(), QStringLiteral("kept"));
}

// Dictionary keys join section and key with an underscore, so [TA] BusinessCode becomes
// TA_BusinessCode. The value is split on | into code:name pairs.
void TestConfigLoaders::ofdDictionary()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_Dictionary.ini"),
                 "[TA]\n"
                 "BusinessCode=\"020:认购|022:申购\"\n"
                 "Plain=1:是|0:否\n"
                 "WithComma=1:a,b|2:c\n");
    Dictionary dictionary;
    Utils::load_OFDDictionary(dictionary);
    // The quotes around BusinessCode are stripped before the value is split.
    QCOMPARE(dictionary.getDictionary(QStringLiteral("TA_BusinessCode"), QStringLiteral("022")), QStringLiteral("申购"));
    QCOMPARE(dictionary.getDictionary(QStringLiteral("TA_Plain"), QStringLiteral("0")), QStringLiteral("否"));
    // An unquoted comma turns the value into a list: read as text it is empty.
    QCOMPARE(dictionary.getDictionary(QStringLiteral("TA_WithComma"), QStringLiteral("1")), QString());
    QCOMPARE(dictionary.getDictionary(QStringLiteral("TA_WithComma"), QStringLiteral("2")), QString());
}

// Tip maps are keyed OFD plus the section name. Empty values are skipped.
void TestConfigLoaders::ofdTipDictionary()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_TipDictionary.ini"),
                 "[TA]\nAmount=amount;the rest is a comment\nEmpty=\nQuoted=\"a;b\"\n"
                 "[Blank]\nX=\n"
                 "[NoKeys]\n");
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_OFDTipDictionary(tips);
    const QMap<QString, QString> ta = tips.value(QStringLiteral("OFDTA"));
    // Text after the semicolon is a comment and is cut off.
    QCOMPARE(ta.value(QStringLiteral("Amount")), QStringLiteral("amount"));
    QCOMPARE(ta.value(QStringLiteral("Quoted")), QStringLiteral("a;b"));
    // Empty is left out because its value is empty.
    QVERIFY(!ta.contains(QStringLiteral("Empty")));
    // Blank has only an empty value, yet it still gets an empty map.
    QVERIFY(tips.contains(QStringLiteral("OFDBlank")));
    QVERIFY(tips.value(QStringLiteral("OFDBlank")).isEmpty());
    // A section with no keys produces no map at all.
    QVERIFY(!tips.contains(QStringLiteral("OFDNoKeys")));
}

// Only the [OFDINDEXFILE] section feeds the hash. The stale old entry is removed, which leaves
// exactly OFI and OFDI.
void TestConfigLoaders::ofdIndexFile()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_IndexFile.ini"), "[OFDINDEXFILE]\nOFI=申请索引\nOFDI=确认索引\n[Other]\nX=1\n");
    QHash<QString, QString> entries{{QStringLiteral("old"), QString()}};
    Utils::load_OFDIndexFileDefinition(entries);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.value(QStringLiteral("OFDI")), QStringLiteral("确认索引"));
}

// Only [INDEXFILEPREFIX] feeds the index patterns. With the file present, both hashes lose their
// old entries, and the data patterns stay empty because the file has no data section.
void TestConfigLoaders::ofdLikeFile()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("OFD_Like.ini"), "[INDEXFILEPREFIX]\nINDEX_*.TXT=类OFD索引\n");
    QHash<QString, QString> indexPatterns{{QStringLiteral("old"), QString()}};
    QHash<QString, QString> dataPatterns{{QStringLiteral("old"), QString()}};
    Utils::load_OFDLikeFileDefinition(indexPatterns, dataPatterns);
    QCOMPARE(indexPatterns.size(), 1);
    QCOMPARE(indexPatterns.value(QStringLiteral("INDEX_*.TXT")), QStringLiteral("类OFD索引"));
    QVERIFY(dataPatterns.isEmpty());
}

// Creates a QCoreApplication without a GUI, which applicationDirPath needs in
// configPathDefaultsBesideTheProgram.
QTEST_GUILESS_MAIN(TestConfigLoaders)
#include "tst_configloaders.moc"
