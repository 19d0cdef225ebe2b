/*
 * Tests the loader that turns FIXED configuration INI files into fixed-width file layouts. Each
 * test writes INI text into a temporary config folder, calls Utils::load_FIXEDDefinition, and
 * checks the definitions, dictionaries and tips it fills. loadFixedGroup puts one group body under
 * a fixed header and returns that single definition, so most cases vary only the body. The
 * data-driven slots pair each body with the expected fault message or record shape. files checks
 * how several files in one folder are read together.
 */
#include "model/utils.h"
#include "support/tempconfigfolder.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// If the loader does not yield exactly one file holding one definition, a default-constructed
// definition is returned instead of indexing with at(0), so the test's comparisons fail rather
// than crash.
FIXEDFileDefinition loadFixedGroup(const QByteArray &body)
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("FIXED_test.ini"), "[NAV*.TXT|V1]\n" + body);
    // The three output containers start empty, so the sizes checked next come from this call
    // alone.
    QList<ConfigFile<FIXEDFileDefinition>> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_FIXEDDefinition(configs, dictionaries, tips);
    if (configs.size() != 1 || configs.at(0).definitions.size() != 1) {
        return FIXEDFileDefinition();
    }
    return configs.at(0).definitions.at(0);
}

// Field lines 1..count, field i of length i.
QByteArray fieldLines(int count)
{
    QByteArray lines;
    for (int i = 1; i <= count; ++i) {
        // Each line reads "i=C,i,0,fi"; for example, i=3 gives "3=C,3,0,f3". Type C with zero
        // decimals keeps the decimal rules out of the way.
        lines += QByteArray::number(i) + "=C," + QByteArray::number(i) + ",0,f" + QByteArray::number(i) + "\n";
    }
    return lines;
}

} // namespace

class TestFixedLoader : public QObject
{
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
    void usableLayout();
    void recordShapes_data();
    void recordShapes();
    void lengthUnit_data();
    void lengthUnit();
    void files();
};

void TestFixedLoader::faults_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: usable

    const QString noCount = QStringLiteral("配置中找不到每行字段数的配置,无法界定每行的字段数!");
    const QString badCount =
        QStringLiteral("字段总数描述存在不可用的数值(字段数需为大于0的整数),如果有多种字段数则使用|分开维护");
    // Appended to most count rows so that the only fault left in the body is the count itself.
    const QByteArray rows = "datarowbeginindex=1\n";
    QTest::newRow("fieldcount missing") << rows << noCount;
    // A value with no usable numeric part, like "1,2" or "||", is reported as a missing count.
    // "10|x", 0, -3 or a 0 inside a list get the bad-count message instead.
    QTest::newRow("fieldcount as a list") << "fieldcount=1,2\n" + rows << noCount;
    QTest::newRow("fieldcount only bars") << "fieldcount=||\n" + rows << noCount;
    QTest::newRow("fieldcount 10|x") << "fieldcount=10|x\n" + rows << badCount;
    QTest::newRow("fieldcount 0") << "fieldcount=0\n" + rows << badCount;
    QTest::newRow("fieldcount -3") << "fieldcount=-3\n" + rows << badCount;
    QTest::newRow("fieldcount 0|10") << "fieldcount=0|10\n" + rows << badCount;

    // One valid field, so only the data-row key decides the outcome.
    const QByteArray one = "fieldcount=1\n1=C,1,0,a\n";
    QTest::newRow("datarowbeginindex missing")
        << one
        << QStringLiteral("数据起始行标志不是一个可用的数值,数据起始行标志应当是一个大于等于1的整数,代表文件从此行开始就是数据记录了");
    QTest::newRow("datarowbeginindex text")
        << one + "datarowbeginindex=x\n"
        << QStringLiteral("数据起始行标志不是一个可用的数值,数据起始行标志应当是一个大于等于1的整数,代表文件从此行开始就是数据记录了");
    // Zero gets a shorter message than a missing or textual value, so the loader tells a
    // non-number apart from a number below 1.
    QTest::newRow("datarowbeginindex 0")
        << one + "datarowbeginindex=0\n"
        << QStringLiteral("数据起始行标志应当是一个大于等于1的整数,代表文件从此行开始就是数据记录了");

    // A complete usable body. Each following row adds one bad optional key, so the message names
    // only that key.
    const QByteArray ok = one + rows;
    QTest::newRow("endignorerow text") << ok + "endignorerow=x\n" << QStringLiteral("文件结尾忽略行数不是一个可用的数值");
    QTest::newRow("versioncheckrow negative")
        << ok + "versioncheckrow=-1\n"
        << QStringLiteral("版本检查行配置versioncheckrow应当是一个大于等于0的整数,0为不进行版本检查,大于0则代表进行版本检查");
    QTest::newRow("fieldcountcheckrow text")
        << ok + "fieldcountcheckrow=x\n" << QStringLiteral("字段数检查配置fieldcountcheckrow不是一个有效数据");
    QTest::newRow("fieldcountcheckrow negative")
        << ok + "fieldcountcheckrow=-1\n"
        << QStringLiteral("字段数检查配置fieldcountcheckrow应当是一个大于等于0的整数,0为不进行字段数检查,大于0则代表进行字段数检查");
    QTest::newRow("fielddetailcheckbeginrow text")
        << ok + "fielddetailcheckbeginrow=x\n"
        << QStringLiteral("文件内字段明细开始行检查配置fielddetailcheckbeginrow不是一个有效数据");
    QTest::newRow("fielddetailcheckbeginrow negative")
        << ok + "fielddetailcheckbeginrow=-2\n"
        << QStringLiteral("文件内字段明细开始行检查配置fielddetailcheckbeginrow应当是一个大于等于0的整数,0为不进行字段检查,大于0则代表进行字段检查");
    QTest::newRow("rowcountcheckrow text")
        << ok + "rowcountcheckrow=x\n" << QStringLiteral("文件内记录数检查配置rowcountcheckrow不是一个有效数据");
    QTest::newRow("rowcountcheckrow negative")
        << ok + "rowcountcheckrow=-1\n"
        << QStringLiteral("文件内记录数检查配置rowcountcheckrow应当是一个大于等于0的整数,0为不支持记录数,大于0则代表支持字段数检查");
    QTest::newRow("versioncheckmode text")
        << ok + "versioncheckmode=x\n" << QStringLiteral("版本号检查模式配置versioncheckmode不是一个有效数据");
    // QTextCodec has no codec for this name, so the definition is rejected and the message quotes
    // the value.
    QTest::newRow("encoding without codec")
        << ok + "encoding=GB18300\n"
        << QStringLiteral("编码配置encoding的值[GB18300]不是可用的字符集,请配置本机支持的编码(如GB18030、UTF-8)");
    // There is no fieldcount here, yet the encoding message is expected, so the encoding is
    // checked before the count.
    QTest::newRow("encoding fault comes before the count")
        << "encoding=nonsense\n" + rows
        << QStringLiteral("编码配置encoding的值[nonsense]不是可用的字符集,请配置本机支持的编码(如GB18030、UTF-8)");

    // The count is 2 but only field 1 is defined; each row below supplies or omits field 2's line.
    const QByteArray two = "fieldcount=2\n" + rows + "1=C,1,0,a\n";
    // A field line with only three items is treated the same as an absent one.
    QTest::newRow("three items") << two + "2=C,1,0\n" << QStringLiteral("第2个字段定义不正确或者缺失");
    QTest::newRow("field key missing") << two << QStringLiteral("第2个字段定义不正确或者缺失");
    QTest::newRow("type empty") << two + "2=,1,0,b\n" << QStringLiteral("第2个字段的类型定义缺失,请配置");
    QTest::newRow("length text") << two + "2=C,x,0,b\n" << QStringLiteral("第2个字段的长度定义不是整数");
    // A negative length gets the same message as text, not a separate range message.
    QTest::newRow("length negative") << two + "2=C,-1,0,b\n" << QStringLiteral("第2个字段的长度定义不是整数");
    QTest::newRow("decimals text") << two + "2=N,5,x,b\n" << QStringLiteral("第2个字段的小数长度定义不是整数");
    QTest::newRow("decimals negative") << two + "2=N,5,-2,b\n" << QStringLiteral("第2个字段的小数长度定义不是整数");
    // The decimals-below-length rule holds only for type N; the C row that follows, with 5,5,
    // loads cleanly.
    QTest::newRow("N decimals equal to length") << two + "2=N,5,5,b\n"
                                                << QStringLiteral("第2个字段的小数长度定义应该小于字段总长度");
    QTest::newRow("C decimals equal to length") << two + "2=C,5,5,b\n" << QString();
    // Four items are enough; usableLayout shows that a fifth item becomes the field name and that
    // it is empty when left out.
    QTest::newRow("four items, no name") << two + "2=N,5,2,b\n" << QString();

    // Hostile values: a record length past the int range, a count no file could carry,
    // a line the INI reader cannot take apart (line 1 is the group's own line),
    // and no record longer than the longest line the readers take (163840 bytes).
    QTest::newRow("lengths add up past the int range")
        << "fieldcount=3\n" + rows + "1=C,163840,0,a\n2=C,2147483647,0,b\n3=C,144,0,c\n"
        << QStringLiteral("第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // 10 + 1100000000 still fits in an int but passes the 163840 record limit, so field 2 is
    // named.
    QTest::newRow("one field of a billion bytes") << "fieldcount=2\n" + rows + "1=C,10,0,a\n2=C,1100000000,0,b\n"
                                                  << QStringLiteral("第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // 99999999999 does not fit in an int, yet it is reported as too long rather than as not an
    // integer.
    QTest::newRow("length past the int range") << "fieldcount=2\n" + rows + "1=C,10,0,a\n2=C,99999999999,0,b\n"
                                               << QStringLiteral("第2个字段的长度定义过长(各字段长度之和不能超过163840)");
    // For count 2, 100000 + 63830 = 163830 is allowed; adding field 3's 11 gives 163841, one past
    // the limit.
    QTest::newRow("fields add up past the longest line")
        << "fieldcount=2|3\n" + rows + "1=C,100000,0,a\n2=C,63830,0,b\n3=C,11,0,c\n"
        << QStringLiteral("第3个字段的长度定义过长(各字段长度之和不能超过163840)");
    // With field 3 at 10, the sum is exactly 163840 and loads, so the limit is inclusive.
    QTest::newRow("record of the longest line") << "fieldcount=2|3\n" + rows + "1=C,100000,0,a\n2=C,63830,0,b\n3=C,10,0,c\n"
                                                << QString();
    // A count of two billion is taken as a number; the fault reported is the missing field 2.
    QTest::newRow("count of two billion") << "fieldcount=2000000000\n" + rows + "1=C,1,0,a\n"
                                          << QStringLiteral("第2个字段定义不正确或者缺失");
    QTest::newRow("stray quote") << "fieldcount=1\n" + rows + "1=C,1,0,a\"b\n"
                                 << QStringLiteral("配置文件FIXED_test.ini第4行无法正确读取(双引号不成对,或者行尾是单个反斜杠),请修正该行后再使用");
}

void TestFixedLoader::faults()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    // A field check is appended to every body so a rejected layout can be shown to drop its checks
    // as well as its fields.
    const FIXEDFileDefinition definition = loadFixedGroup(body + "fieldcheck_0001=\"ALL|1\"\n");
    QCOMPARE(definition.getMessage(), message);
    // A layout is usable exactly when its message is empty.
    QCOMPARE(definition.getUseAble(), message.isEmpty());
    // The group header is kept even when the layout is rejected.
    QCOMPARE(definition.getConfigSegment(), QStringLiteral("[NAV*.TXT|V1]"));
    if (!message.isEmpty()) {
        QVERIFY(definition.getFieldList().isEmpty());
        QVERIFY(definition.getFieldcheckList().isEmpty());
    }
}

void TestFixedLoader::usableLayout()
{
    const FIXEDFileDefinition definition = loadFixedGroup(
        "filedescribe=净值文件\n"
        "fieldcount=3\n"
        "datarowbeginindex=2\n"
        "endignorerow=1\n"
        "firstrowcheck=OFDCFDAT\n"
        "lastrowcheck=OFDCFEND\n"
        "versioncheckrow=2\n"
        "version=20\n"
        "versioncheckmode=1\n"
        "fieldcountcheckrow=3\n"
        "fielddetailcheckbeginrow=4\n"
        "rowcountcheckrow=5\n"
        "1=C,8,0,日期,Date\n"
        "2=A,1,0,标志\n"
        "3=N,16,2,金额,Amount\n"
        "fieldprimarylist=\"2,0\"\n"
        "fieldcheck_0001=\"1=20240101|3\"\n");
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    QCOMPARE(definition.getFileName(), QStringLiteral("NAV*.TXT"));
    QCOMPARE(definition.getFileNameWithVersion(), QStringLiteral("NAV*.TXT|V1"));
    QCOMPARE(definition.getFileIni(), QStringLiteral("FIXED_test.ini"));
    QCOMPARE(definition.getFileDescribe(), QStringLiteral("净值文件"));
    // The body sets no encoding, so GB18030 is the default, and field length type defaults to 0.
    QCOMPARE(definition.getEcoding(), QStringLiteral("GB18030"));
    QVERIFY(definition.getCodec() != nullptr);
    QCOMPARE(definition.getFieldlengthtype(), 0);
    QCOMPARE(definition.getDataRowBeginIndex(), 2);
    QCOMPARE(definition.getEndIgnoreRow(), 1);
    QCOMPARE(definition.getFirstrowcheck(), QStringLiteral("OFDCFDAT"));
    QCOMPARE(definition.getLastrowcheck(), QStringLiteral("OFDCFEND"));
    QCOMPARE(definition.getVersioncheckrow(), 2);
    QCOMPARE(definition.getVersion(), QStringLiteral("20"));
    QCOMPARE(definition.getVersioncheckmode(), 1);
    QCOMPARE(definition.getFieldcountcheckrow(), 3);
    QCOMPARE(definition.getFielddetailcheckbeginrow(), 4);
    QCOMPARE(definition.getRowcountcheckrow(), 5);

    const QList<FixedFieldDefinition> fields = definition.getFieldList();
    QCOMPARE(fields.size(), 3);
    // Begin indexes are 0-based offsets: field 2 starts at 8 after field 1's 8 bytes, and field 3
    // at 8 + 1 = 9.
    QCOMPARE(fields.at(1).getRowBeginIndex(), 8);
    QCOMPARE(fields.at(1).getFieldName(), QString());
    QCOMPARE(fields.at(2).getRowBeginIndex(), 9);
    QCOMPARE(fields.at(2).getDecLength(), 2);
    // 8 + 1 + 16 = 25, the record length for the single count 3.
    QCOMPARE(definition.getRowLengthHash(), (QHash<int, int>{{25, 3}}));
    // "2,0" comes back as {0, 2}, in ascending order here.
    QCOMPARE(definition.getPrimaryKeyFieldList(), (QList<unsigned int>{0, 2}));
    QCOMPARE(definition.getFieldcheckList().size(), 1);
}

void TestFixedLoader::recordShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("largest");
    QTest::addColumn<QString>("lengths"); // "length>count" entries, ascending

    // Field i has length i, so the record ending after field k is k(k+1)/2 long.
    QTest::newRow("10|12|12") << "fieldcount=10|12|12\n" + fieldLines(12) << QList<int>{10, 12, 12} << 12
                              << "55>10 78>12";
    // Counts keep their configured order even when the larger one comes first.
    QTest::newRow("12|10 keeps order") << "fieldcount=12|10\n" + fieldLines(12) << QList<int>{12, 10} << 12
                                       << "55>10 78>12";
    // Empty parts are dropped: counts 2 and 3 give record lengths 1+2=3 and 1+2+3=6.
    QTest::newRow("empty parts skipped") << "fieldcount=|2||3|\n" + fieldLines(3) << QList<int>{2, 3} << 3
                                         << "3>2 6>3";
    QTest::newRow("zero-length field: larger count wins")
        << QByteArray("fieldcount=1|2\n1=C,4,0,a\n2=C,0,0,b\n") << QList<int>{1, 2} << 2 << "4>2";
}

void TestFixedLoader::recordShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, counts);
    QFETCH(int, largest);
    QFETCH(QString, lengths);

    const FIXEDFileDefinition definition = loadFixedGroup(body + "datarowbeginindex=1\n");
    QVERIFY2(definition.getUseAble(), qPrintable(definition.getMessage()));
    QCOMPARE(definition.getFieldCountList(), counts);
    QCOMPARE(definition.getFieldCountMax(), largest);
    // The field list always holds the largest count's fields, so shorter records use a prefix of
    // it.
    QCOMPARE(definition.getFieldList().size(), largest);

    const QHash<int, int> table = definition.getRowLengthHash();
    QList<int> keys = table.keys();
    // Keys are sorted because QHash iteration order is not fixed, so the rendered string would not
    // compare reliably otherwise.
    std::sort(keys.begin(), keys.end());
    QStringList rendered;
    for (int key : keys) {
        rendered << QStringLiteral("%1>%2").arg(key).arg(table.value(key));
    }
    QCOMPARE(rendered.join(QLatin1Char(' ')), lengths);
}

void TestFixedLoader::lengthUnit_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("unit");
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("0") << QByteArray("fieldlengthtype=0\n") << 0;
    QTest::newRow("1") << QByteArray("fieldlengthtype=1\n") << 1;
    // Any value other than 0, text included, selects unit 1; a missing key means 0.
    QTest::newRow("other text") << QByteArray("fieldlengthtype=chars\n") << 1;
}

void TestFixedLoader::lengthUnit()
{
    QFETCH(QByteArray, line);
    QFETCH(int, unit);
    const FIXEDFileDefinition definition =
        loadFixedGroup(line + "fieldcount=2\ndatarowbeginindex=1\n1=C,3,0,a\n2=C,2,0,b\n");
    QVERIFY(definition.getUseAble());
    QCOMPARE(definition.getFieldlengthtype(), unit);
    QCOMPARE(definition.getRowLengthHash(), (QHash<int, int>{{5, 2}})); // lengths as configured, in that unit
}

void TestFixedLoader::files()
{
    TempConfigFolder folder;
    folder.write(QStringLiteral("FIXED_tips.ini"), "[TipDictionary]\n1=代码:六位代码\n");
    // A file with no group produces no config entry, which is why three files give two entries.
    folder.write(QStringLiteral("FIXED_empty.ini"), "; no group at all\n");
    // The lower-case file name is still loaded. The order checked below, b before t, matches a
    // case-insensitive sort of the names.
    folder.write(QStringLiteral("fixed_b.INI"),
                 "[B*.TXT|1]\nfieldcount=2|x\n"
                 "[A*.TXT|1]\nfieldcount=1\ndatarowbeginindex=1\n1=C,2,0,代码\n"
                 "[Dictionary]\n1=代码@01:甲\n");

    QList<ConfigFile<FIXEDFileDefinition>> configs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_FIXEDDefinition(configs, dictionaries, tips);

    QCOMPARE(configs.size(), 2);
    QCOMPARE(configs.at(0).fileName, QStringLiteral("fixed_b.INI"));
    QCOMPARE(configs.at(1).fileName, QStringLiteral("FIXED_tips.ini"));
    // A file holding only a tip dictionary still gets an entry, with no layouts.
    QVERIFY(configs.at(1).definitions.isEmpty());
    // Tips are keyed by "FIXED" plus the file name, and each "name:text" line maps the name to its
    // text.
    QCOMPARE(tips.value(QStringLiteral("FIXEDFIXED_tips.ini")).value(QStringLiteral("代码")), QStringLiteral("六位代码"));

    const QList<FIXEDFileDefinition> definitions = configs.at(0).definitions;
    // A*.TXT comes first although it follows B*.TXT in the file, and the rejected B layout is
    // still listed.
    QCOMPARE(definitions.size(), 2);
    QCOMPARE(definitions.at(0).getFileName(), QStringLiteral("A*.TXT"));
    QVERIFY(definitions.at(0).getUseAble());
    QVERIFY(!definitions.at(1).getUseAble());
    // A "name@code:value" line is looked up by field name and code under the "FIXED"-prefixed file
    // name.
    QCOMPARE(dictionaries.value(QStringLiteral("FIXEDfixed_b.INI"))
                 .getDictionary(QStringLiteral("代码"), QStringLiteral("01")),
             QStringLiteral("甲"));

    // An unusable layout keeps the counts it parsed, but no fields.
    const FIXEDFileDefinition broken = loadFixedGroup("fieldcount=3|2\ndatarowbeginindex=1\n1=C,1,0,a\n");
    QVERIFY(!broken.getUseAble());
    QCOMPARE(broken.getFieldCountList(), (QList<int>{3, 2}));
    // The largest count comes from the parsed list even though field 2 and field 3 were never
    // defined.
    QCOMPARE(broken.getFieldCountMax(), 3);
    QVERIFY(broken.getFieldList().isEmpty());
    QVERIFY(broken.getRowLengthHash().isEmpty());
}

QTEST_GUILESS_MAIN(TestFixedLoader)
#include "tst_fixedloader.moc"
