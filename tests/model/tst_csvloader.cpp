/*
 * These tests check how Utils::load_CSVDefinition turns CSV INI files into layout definitions,
 * dictionaries and tips. Each test writes its INI text into a TempConfigFolder and calls the
 * loader with empty output containers, then checks what comes back. The loadCsvGroup helper wraps
 * a body in the single group "[FUND_*.csv|1]" of CSV_test.ini and returns that group's definition.
 * The tests cover faults, settings, columns and rules. Tests that need several groups or files
 * write their own folder. A faulty definition is returned with getUseAble false and a message, not
 * dropped.
 */
#include "model/utils.h"
#include "support/tempconfigfolder.h"

#include <QDir>
#include <QtTest>

namespace {

CsvFileDefinition loadCsvGroup(const QByteArray &body)
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("CSV_test.ini"), "[FUND_*.csv|1]\n" + body);
    // The loader fills these three containers: definitions per file, dictionaries, and tips.
    QList<ConfigFile<CsvFileDefinition>> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_CSVDefinition(configs, dictionaries, tips);
    if (configs.size() != 1 || configs.at(0).definitions.size() != 1) {
        return CsvFileDefinition();
    }
    return configs.at(0).definitions.at(0);
}

} // namespace

class TestCsvLoader : public QObject
{
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
    void firstFaultStopsReading();
    void settings_data();
    void settings();
    void columnsAndRules();
    void autoColumnCount();
    void brokenLineSpoilsOnlyItsLayout();
    void ruleLinesQuotedOrNot_data();
    void ruleLinesQuotedOrNot();
    void filesDictionariesAndTips();
};

// An empty message means the layout must be usable. columnsKept is the size of the field list
// after loading, including for faulty layouts.
void TestCsvLoader::faults_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: usable
    QTest::addColumn<int>("columnsKept");

    // The same message covers a missing, zero, negative or non-numeric fieldcount.
    const QString countMessage =
        QStringLiteral("字段总数描述不是正确可用的数值(字段数需为大于0的整数)或者为AUTO(自动解析列数形式)");
    QTest::newRow("fieldcount missing") << QByteArray() << countMessage << 0;
    QTest::newRow("fieldcount 0") << QByteArray("fieldcount=0\n") << countMessage << 0;
    QTest::newRow("fieldcount -2") << QByteArray("fieldcount=-2\n") << countMessage << 0;
    QTest::newRow("fieldcount text") << QByteArray("fieldcount=many\n") << countMessage << 0;

    // A valid count, so each row's only fault is the key under test. Text and negative values give
    // different messages.
    const QByteArray two = "fieldcount=2\n";
    QTest::newRow("endignorerow text") << two + "endignorerow=x\n" << QStringLiteral("文件结尾忽略行数不是一个可用的数值") << 0;
    QTest::newRow("endignorerow negative")
        << two + "endignorerow=-1\n" << QStringLiteral("文件结尾忽略行数应当是一个大于等于0的整数") << 0;
    QTest::newRow("versioncheckrow text")
        << two + "versioncheckrow=x\n" << QStringLiteral("版本检查行配置versioncheckrow不是一个有效数据") << 0;
    QTest::newRow("versioncheckrow negative")
        << two + "versioncheckrow=-1\n"
        << QStringLiteral("版本检查行配置versioncheckrow应当是一个大于等于0的整数,0为不进行版本检查,大于0则代表进行版本检查")
        << 0;
    QTest::newRow("versioncheckmode text")
        << two + "versioncheckmode=x\n" << QStringLiteral("版本号检查模式配置versioncheckmode不是一个有效数据") << 0;
    QTest::newRow("versioncheckmode negative")
        << two + "versioncheckmode=-1\n"
        << QStringLiteral("版本检查行配置versioncheckmode应当是一个大于等于0的整数,0为精确匹配,非0则代表模糊匹配") << 0;
    QTest::newRow("encoding without codec")
        << two + "encoding=GBK-X\n" << QStringLiteral("编码配置encoding的值[GBK-X]不是可用的字符集,请配置本机支持的编码(如GB18030、UTF-8)")
        << 0;

    // Columns 1 and 2 are valid and column 3 varies. A kept count of 2 shows that the columns
    // before the faulty line survive and the faulty column is not added.
    const QByteArray three = "fieldcount=3\n1=a,A\n2=b,B\n";
    QTest::newRow("isNumber 2 in column 3")
        << three + "3=c,C,2\n"
        << QStringLiteral("第3个字段是否是数值的标志位存在非法值,-1和留空代表程序自动判断,0为非数值,1为数值") << 2;
    const QString shiftMessage =
        QStringLiteral("第3个字段数值缩放位数存在非法值,留空和0代表数值不缩放,1-4代表缩放10倍-1万倍");
    // Shift 5, -1 and text are all rejected with the same message.
    QTest::newRow("shift 5") << three + "3=c,C,1,5\n" << shiftMessage << 2;
    QTest::newRow("shift -1") << three + "3=c,C,1,-1\n" << shiftMessage << 2;
    QTest::newRow("shift text") << three + "3=c,C,1,x\n" << shiftMessage << 2;
    // An empty shift is accepted, and all three columns are kept.
    QTest::newRow("empty shift") << three + "3=c,C,1,\n" << QString() << 3;
    QTest::newRow("shift 4") << three + "3=c,C,1,4\n" << QString() << 3;
    QTest::newRow("encoding GBK") << two + "encoding=GBK\n" << QString() << 2;

    // Columns without a line get the defaults, but only up to the most cells a line
    // the program reads can hold: a larger count would build columns no file has.
    const QString tooMany = QStringLiteral("字段总数fieldcount配置为%1,超过了本配置中字段定义的最大序号%2,"
                                           "也超过了一行数据最多可能有的列数163840,请补全字段定义或者修正字段总数");
    // 163841 exceeds both the highest column line (2) and 163840, the most cells a line can have,
    // so the layout is rejected with no columns kept.
    QTest::newRow("count past the column lines and a line's cells")
        << QByteArray("fieldcount=163841\n1=a,A\n2=b,B\n") << tooMany.arg(163841).arg(2) << 0;
    QTest::newRow("count of two billion")
        << QByteArray("fieldcount=2000000000\n1=a,A\n") << tooMany.arg(2000000000).arg(1) << 0;
    // A count equal to the 163840 limit is accepted even with one column line, and the missing
    // columns are filled up to 163840.
    QTest::newRow("count as large as a line's cells") << QByteArray("fieldcount=163840\n1=a,A\n") << QString() << 163840;
    // Column lines numbered past the count are ignored, so one column is kept.
    QTest::newRow("column lines past the count") << QByteArray("fieldcount=1\n1=a,A\n2=b,B\n") << QString() << 1;
    // Line 1 is the group's own line.
    QTest::newRow("stray quote in a column line")
        << QByteArray("fieldcount=3\n1=a,A\n2=b\"x,B\n3=c,C\n")
        << QStringLiteral("配置文件CSV_test.ini第4行无法正确读取(双引号不成对,或者行尾是单个反斜杠),请修正该行后再使用") << 0;
}

// A valid rule is appended to every body, so a usable layout holds exactly one rule and a faulty
// one holds none. The group header and file name are recorded in both cases.
void TestCsvLoader::faults()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, columnsKept);

    const CsvFileDefinition definition = loadCsvGroup(body + "fieldcheck_0001=\"ALL|1\"\n");
    QCOMPARE(definition.getMessage(), message);
    QCOMPARE(definition.getUseAble(), message.isEmpty());
    QCOMPARE(definition.getFieldList().size(), columnsKept);
    QCOMPARE(definition.getFieldcheckList().size(), message.isEmpty() ? 1 : 0);
    QCOMPARE(definition.getConfigSegment(), QStringLiteral("[FUND_*.csv|1]"));
    QCOMPARE(definition.getFileIni(), QStringLiteral("CSV_test.ini"));
}

void TestCsvLoader::firstFaultStopsReading()
{
    // endignorerow=abc is the fault. Every key after it keeps its default, even though each one is
    // valid.
    const CsvFileDefinition definition = loadCsvGroup("fieldcount=2\nendignorerow=abc\nclearquotes=1\ntrim=1\n"
                                                      "version=V1\nfirstrowcheck=H\n");
    QVERIFY(!definition.getUseAble());
    QVERIFY(!definition.getClearQuotes());
    QVERIFY(!definition.getTrim());
    QCOMPARE(definition.getVersion(), QString());
    QCOMPARE(definition.getFirstrowcheck(), QString());
    // Keys read before the fault are kept.
    QCOMPARE(definition.getSplit(), QStringLiteral(","));
    QCOMPARE(definition.getEcoding(), QStringLiteral("UTF-8"));
}

void TestCsvLoader::settings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("dataRow");
    QTest::addColumn<int>("titleRow");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("autoEncoding");
    QTest::addColumn<bool>("clearQuotes");

    // With no keys set, the data and title row indexes are 0 and the encoding is UTF-8.
    QTest::newRow("defaults") << QByteArray() << 0 << 0 << "UTF-8" << false << false;
    // A data row index of 0 or below becomes 1, but text leaves the default 0.
    QTest::newRow("data row 0") << QByteArray("datarowbeginindex=0\n") << 1 << 0 << "UTF-8" << false << false;
    QTest::newRow("data row -4") << QByteArray("datarowbeginindex=-4\n") << 1 << 0 << "UTF-8" << false << false;
    QTest::newRow("data row text") << QByteArray("datarowbeginindex=x\n") << 0 << 0 << "UTF-8" << false << false;
    QTest::newRow("data row 3, title 2") << QByteArray("datarowbeginindex=3\ntitlerowindex=2\n") << 3 << 2 << "UTF-8"
                                         << false << false;
    // A title index of -1 and a text title both give 0.
    QTest::newRow("title -1") << QByteArray("titlerowindex=-1\n") << 0 << 0 << "UTF-8" << false << false;
    QTest::newRow("title text") << QByteArray("titlerowindex=x\n") << 0 << 0 << "UTF-8" << false << false;
    // "auto" turns on automatic encoding, and the encoding text stays "auto".
    QTest::newRow("auto lower case") << QByteArray("encoding=auto\n") << 0 << 0 << "auto" << true << false;
    QTest::newRow("GB18030") << QByteArray("encoding=GB18030\n") << 0 << 0 << "GB18030" << false << false;
    QTest::newRow("clearquotes 1") << QByteArray("clearquotes=1\n") << 0 << 0 << "UTF-8" << false << true;
    // Only "1" turns quote clearing on; "true" leaves it off.
    QTest::newRow("clearquotes true") << QByteArray("clearquotes=true\n") << 0 << 0 << "UTF-8" << false << false;
}

void TestCsvLoader::settings()
{
    QFETCH(QByteArray, body);
    QFETCH(int, dataRow);
    QFETCH(int, titleRow);
    QFETCH(QString, encoding);
    QFETCH(bool, autoEncoding);
    QFETCH(bool, clearQuotes);

    // fieldcount=1 keeps each layout usable, so only the key under test varies. A fixed count
    // leaves getFfAuto false.
    const CsvFileDefinition definition = loadCsvGroup("fieldcount=1\n" + body);
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    QCOMPARE(definition.getDatabeginrowindex(), dataRow);
    QCOMPARE(definition.getTitlerowindex(), titleRow);
    QCOMPARE(definition.getEcoding(), encoding);
    QCOMPARE(definition.getAutoecoding(), autoEncoding);
    QCOMPARE(definition.getClearQuotes(), clearQuotes);
    QVERIFY(!definition.getFfAuto());
}

void TestCsvLoader::columnsAndRules()
{
    // This single group sets every key that columnsAndRules checks. Column 3 has no line, and
    // column 4 has a line whose items are empty.
    const CsvFileDefinition definition = loadCsvGroup(
        "filedescribe=基金净值\n"
        "splitflag=\"|\"\n"
        "endwithflag=1\n"
        "endignorerow=2\n"
        "trim=1\n"
        "versioncheckrow=1\n"
        "version=V2.0\n"
        "versioncheckmode=1\n"
        "firstrowcheck=BEGIN\n"
        "lastrowcheck=END\n"
        "fieldcount=4\n"
        "1=代码,FundCode,0\n"
        "2=净值,NAV,1,4\n"
        "4=,,-1,0\n"
        "fieldprimarylist=\"3, 1,3,x\"\n"
        "fieldcheck_b=\"1=A|2\"\n"
        "fieldcheck_a=\"ALL|4\"\n"
        "fieldcheck_c=\"5=A|2\"\n");
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    // The file name and the name with its count both come from the group header.
    QCOMPARE(definition.getFileName(), QStringLiteral("FUND_*.csv"));
    QCOMPARE(definition.getFileNameWithCount(), QStringLiteral("FUND_*.csv|1"));
    QCOMPARE(definition.getFileDescribe(), QStringLiteral("基金净值"));
    // The quoted splitflag reaches the definition without its quotes.
    QCOMPARE(definition.getSplit(), QStringLiteral("|"));
    QCOMPARE(definition.getEndwithflag(), QStringLiteral("1"));
    QCOMPARE(definition.getEndIgnoreRow(), 2);
    QVERIFY(definition.getTrim());
    QCOMPARE(definition.getVersioncheckrow(), 1);
    QCOMPARE(definition.getVersion(), QStringLiteral("V2.0"));
    QCOMPARE(definition.getVersioncheckmode(), 1);
    QCOMPARE(definition.getFirstrowcheck(), QStringLiteral("BEGIN"));
    QCOMPARE(definition.getLastrowcheck(), QStringLiteral("END"));
    QCOMPARE(definition.getFieldCount(), 4);

    const QList<CsvFieldDefinition> columns = definition.getFieldList();
    QCOMPARE(columns.size(), 4);
    QCOMPARE(columns.at(0).getFieldDescribe(), QStringLiteral("代码"));
    QCOMPARE(columns.at(0).getIsNumber(), 0);
    QCOMPARE(columns.at(1).getIsNumber(), 1);
    QCOMPARE(columns.at(1).getDecimalPointShift(), 4);
    // A missing column key and a column with empty items get the defaults.
    for (int i : {2, 3}) {
        QCOMPARE(columns.at(i).getFieldDescribe(), QStringLiteral("未定义的字段名"));
        QCOMPARE(columns.at(i).getFieldName(), QString());
        QCOMPARE(columns.at(i).getIsNumber(), -1);
        QCOMPARE(columns.at(i).getDecimalPointShift(), 0);
    }

    // "3, 1,3,x" gives {1,3}. Blanks are allowed, the duplicate 3 and the non-number x are
    // dropped, and the list is sorted. The numbers are stored as written.
    QCOMPARE(definition.getPrimaryKeyFieldList(), (QList<unsigned int>{1, 3}));
    // Rules come back in key order: fieldcheck_a, then fieldcheck_b. Required columns are stored
    // one lower than written, so 4 becomes 3 and 2 becomes 1.
    const QList<fieldcheckitem> rules = definition.getFieldcheckList();
    QCOMPARE(rules.size(), 2); // fieldcheck_c names column 5 of 4
    QCOMPARE(rules.at(0).getRequiredFields(), QList<int>{3});
    QCOMPARE(rules.at(1).getRequiredFields(), QList<int>{1});
}

void TestCsvLoader::autoColumnCount()
{
    // With fieldcount=auto the count is -1, column lines are ignored, and an empty primary list
    // gives no keys.
    const CsvFileDefinition definition =
        loadCsvGroup("fieldcount=auto\n1=ignored,X\nfieldcheck_0001=\"15=A|3\"\nfieldprimarylist=\"\"\n");
    QVERIFY(definition.getUseAble());
    QCOMPARE(definition.getFieldCount(), -1);
    QVERIFY(definition.getFieldList().isEmpty());
    QVERIFY(definition.getPrimaryKeyFieldList().isEmpty());
    const QList<fieldcheckitem> rules = definition.getFieldcheckList();
    QCOMPARE(rules.size(), 1);
    // Column 15 is accepted because there is no count to check it against, and it is stored as
    // index 14. The required list after the bar comes back empty here.
    QCOMPARE(rules.at(0).getCheckConditionsListOverList().at(0).at(0).fieldIndex, 14);
    QVERIFY(rules.at(0).getRequiredFields().isEmpty());
}

void TestCsvLoader::brokenLineSpoilsOnlyItsLayout()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("CSV_test.ini"),
                 "[A_*.csv|1]\n"
                 "fieldcount=2\n"
                 "1=代码,\"Code,0\n" // the stray quote
                 "2=名称,Name,0\n"
                 "[B_*.csv|1]\n"
                 "fieldcount=2\n"
                 "1=代码,Code,0\n"
                 "2=名称,Name,0\n"
                 "fieldcheck_0001=\"ALL|1,2\"\n"
                 "fieldprimarylist=\"0\"\n");
    QList<ConfigFile<CsvFileDefinition>> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_CSVDefinition(configs, dictionaries, tips);
    QCOMPARE(configs.size(), 1);
    QCOMPARE(configs.at(0).definitions.size(), 2);

    const CsvFileDefinition &broken = configs.at(0).definitions.at(0);
    QVERIFY(!broken.getUseAble());
    QCOMPARE(broken.getMessage(),
             QStringLiteral("配置文件CSV_test.ini第3行无法正确读取(双引号不成对,或者行尾是单个反斜杠),请修正该行后再使用"));
    QVERIFY(broken.getFieldcheckList().isEmpty());

    const CsvFileDefinition &next = configs.at(0).definitions.at(1);
    QCOMPARE(next.getConfigSegment(), QStringLiteral("[B_*.csv|1]"));
    QVERIFY2(next.getUseAble(), qPrintable(next.getMessage()));
    QCOMPARE(next.getFieldList().size(), 2);
    QCOMPARE(next.getFieldcheckList().size(), 1);
    // The primary list "0" is stored as {0}, unchanged.
    QCOMPARE(next.getPrimaryKeyFieldList(), QList<unsigned int>{0});
}

void TestCsvLoader::ruleLinesQuotedOrNot_data()
{
    QTest::addColumn<QByteArray>("lines");
    // The same primary list and rule are written quoted, unquoted, and unquoted with blanks around
    // the commas.
    QTest::newRow("quoted") << QByteArray("fieldprimarylist=\"2,0\"\nfieldcheck_0001=\"1=A&3=C|2,3\"\n");
    QTest::newRow("unquoted") << QByteArray("fieldprimarylist=2,0\nfieldcheck_0001=1=A&3=C|2,3\n");
    QTest::newRow("unquoted with blanks") << QByteArray("fieldprimarylist=2 , 0\nfieldcheck_0001=1=A&3=C|2 , 3\n");
}

// A value with a comma outside quotes is a list to the INI reader; the rule lines
// mean the same with or without quotes.
void TestCsvLoader::ruleLinesQuotedOrNot()
{
    QFETCH(QByteArray, lines);
    // Each column line gives only a description.
    const CsvFileDefinition definition = loadCsvGroup("fieldcount=3\n1=a\n2=b\n3=c\n" + lines);
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    // "2,0" is sorted into {0, 2}.
    QCOMPARE(definition.getPrimaryKeyFieldList(), (QList<unsigned int>{0, 2}));
    const QList<fieldcheckitem> rules = definition.getFieldcheckList();
    QCOMPARE(rules.size(), 1);
    // The required columns "2,3" become {1,2}.
    QCOMPARE(rules.at(0).getRequiredFields(), (QList<int>{1, 2}));
    // "1=A&3=C" is one group of two conditions joined by "&", with field indexes 0 and 2.
    const QList<QList<CheckCondition>> groups = rules.at(0).getCheckConditionsListOverList();
    QVERIFY(!groups.isEmpty());
    QCOMPARE(groups.at(0).size(), 2);
    QCOMPARE(groups.at(0).at(0).fieldIndex, 0);
    QCOMPARE(groups.at(0).at(0).value, QStringLiteral("A"));
    QCOMPARE(groups.at(0).at(1).fieldIndex, 2);
}

void TestCsvLoader::filesDictionariesAndTips()
{
    TempConfigFolder folder;
    // CSV_b.ini holds only dictionary, tip and [Other] sections, and none of them becomes a layout
    // definition.
    folder.write(QStringLiteral("CSV_b.ini"),
                 "[Dictionary]\n"
                 "1=状态@0:正常|1:冻结\n"
                 "2=@0:skipped\n"
                 "3=no separator\n"
                 "[TipDictionary]\n"
                 "1=状态:账户状态\n"
                 "2=:skipped\n"
                 "3=代码:a:b\n"
                 "[Other]\n"
                 "fieldcount=1\n");
    folder.write(QStringLiteral("csv_a.INI"), "[X|1]\nfieldcount=1\n");
    folder.write(QStringLiteral("CSV_c.ini"), "; nothing\n");
    // A directory whose name matches the INI pattern must not appear in the results.
    QDir(folder.path()).mkdir(QStringLiteral("CSV_d.ini"));

    QList<ConfigFile<CsvFileDefinition>> configs;
    // The existing "CSVold" entry checks that the loader adds to the dictionaries without clearing
    // them.
    QHash<QString, Dictionary> dictionaries{{QStringLiteral("CSVold"), Dictionary()}};
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_CSVDefinition(configs, dictionaries, tips);

    // There are three files, and csv_a.INI comes first even though byte order would put uppercase
    // "CSV_b" before it. Name and case matching ignore case. A file with only a comment still gets
    // an entry.
    QCOMPARE(configs.size(), 3);
    QCOMPARE(configs.at(0).fileName, QStringLiteral("csv_a.INI"));
    QCOMPARE(configs.at(0).definitions.size(), 1);
    QCOMPARE(configs.at(1).fileName, QStringLiteral("CSV_b.ini"));
    QVERIFY(configs.at(1).definitions.isEmpty());
    QCOMPARE(configs.at(2).fileName, QStringLiteral("CSV_c.ini"));
    QVERIFY(configs.at(2).definitions.isEmpty());

    QVERIFY(dictionaries.contains(QStringLiteral("CSVold")));
    // Dictionaries are keyed "CSV" plus the file name. "1=状态@0:正常|1:冻结" maps status 1 to 冻结, while
    // the entry with an empty name gives nothing.
    const Dictionary dictionary = dictionaries.value(QStringLiteral("CSVCSV_b.ini"));
    QCOMPARE(dictionary.getDictionary(QStringLiteral("状态"), QStringLiteral("1")), QStringLiteral("冻结"));
    QCOMPARE(dictionary.getDictionary(QString(), QStringLiteral("0")), QString());

    // A tip splits at its first colon, so "代码:a:b" gives "a:b". The tip with an empty name is
    // skipped, which leaves 2.
    const QMap<QString, QString> fileTips = tips.value(QStringLiteral("CSVCSV_b.ini"));
    QCOMPARE(fileTips.size(), 2);
    QCOMPARE(fileTips.value(QStringLiteral("状态")), QStringLiteral("账户状态"));
    QCOMPARE(fileTips.value(QStringLiteral("代码")), QStringLiteral("a:b"));
}

// QTEST_GUILESS_MAIN supplies a main that runs this test object under a QCoreApplication.
QTEST_GUILESS_MAIN(TestCsvLoader)
#include "tst_csvloader.moc"
