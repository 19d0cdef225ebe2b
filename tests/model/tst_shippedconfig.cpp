// The config folder that ships with the program: every loader reads it without
// an unusable layout or a dropped rule, and the samples match its layouts.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include "model/utils.h"

namespace {

int ruleLineCount(const QString &iniPath, const QString &group)
{
    // Counts the fieldcheck_ lines written in a group, so that a rule the
    // parser refuses (and the loader drops silently) shows up here.
    QFile file(iniPath);
    // Returns -1 when the file cannot be opened, which no list size can equal, so the caller's
    // comparison fails instead of passing as if the group held no rules.
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The file is split only on '\n'; the trim below also removes a trailing '\r', so files with
    // CRLF line ends count the same.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    int count = 0;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Any bracketed line closes the current group, and only an exact header match opens it; if
        // the same header appears twice, the rules under both copies are counted.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
        } else if (inGroup && line.startsWith(QLatin1String("fieldcheck_"))) {
            ++count;
        }
    }
    return count;
}

// A failed QVERIFY2 here returns from this helper only; QtTest still marks the calling test as
// failed, and the label passed as where names the segment in the report.
void verifyRulesInRange(const QList<fieldcheckitem> &rules, int fieldCount, const QString &where)
{
    for (const fieldcheckitem &rule : rules) {
        // Every rule must carry at least one condition list and at least one required field.
        QVERIFY2(!rule.getCheckConditionsListOverList().isEmpty(), qPrintable(where));
        QVERIFY2(!rule.getRequiredFields().isEmpty(), qPrintable(where));
        for (int index : rule.getRequiredFields()) {
            // Required field indexes are zero-based: with 16 fields, only 0 to 15 pass.
            QVERIFY2(index >= 0 && index < fieldCount, qPrintable(where));
        }
    }
}

} // namespace

// The OFD definitions are loaded once in initTestCase and shared by ofdLayouts and
// ofdSamplesFitTheirLayouts, so those tests depend on that load having run first.
class TestShippedConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void singleOfdFiles();
    void ofdLayouts_data();
    void ofdLayouts();
    void csvFixedAndDbfLayouts();
    void ofdSamplesFitTheirLayouts_data();
    void ofdSamplesFitTheirLayouts();

private:
    QString configDir;
    QList<ConfigFile<OFDFileDefinition>> ofdConfigs;
    // Maps a version string such as "22" to its position in ofdConfigs, as used by the at()
    // lookups below.
    QHash<QString, int> versionIndex;
};

void TestShippedConfig::initTestCase()
{
    configDir = QStringLiteral(TAV_SHIPPED_CONFIG_DIR);
    QVERIFY(QDir(configDir).exists());
    // The override has to be set before any loader runs, because every Utils::load_* call in these
    // tests reads from the folder it names.
    Utils::setConfigPathOverride(configDir);
    Utils::load_OFDDefinition(ofdConfigs, versionIndex);
}

void TestShippedConfig::cleanupTestCase()
{
    // An empty path is passed back to restore the default after the last test.
    Utils::setConfigPathOverride(QString());
}

void TestShippedConfig::singleOfdFiles()
{
    QHash<QString, OFDCodeInfo> codes;
    Utils::load_OFDCodeInfo(codes);
    // "98" and "001" are the two codes that appear in the sample file names used further down.
    QVERIFY(codes.contains(QStringLiteral("98")));
    QVERIFY(codes.contains(QStringLiteral("001")));
    QVERIFY(!codes.value(QStringLiteral("001")).getName().isEmpty());

    Dictionary dictionary;
    Utils::load_OFDDictionary(dictionary);
    // Lookups take a dictionary group and a code and return the text shown for that code.
    QCOMPARE(dictionary.getDictionary(QStringLiteral("FUND_BusinessCode"), QStringLiteral("022")),
             QStringLiteral("申购"));
    QCOMPARE(dictionary.getDictionary(QStringLiteral("FUND_CurrencyType"), QStringLiteral("156")),
             QStringLiteral("人民币"));

    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_OFDTipDictionary(tips);
    // Quoted tooltips keep their commas instead of turning into lists.
    QCOMPARE(tips.value(QStringLiteral("OFDFUND")).value(QStringLiteral("NAV")),
             QStringLiteral("基金单位净值,4位小数"));

    QHash<QString, QString> indexKinds;
    Utils::load_OFDIndexFileDefinition(indexKinds);
    // Only checks that the "OFI" kind maps to a non-empty value, not what that value is.
    QVERIFY(!indexKinds.value(QStringLiteral("OFI")).isEmpty());

    QHash<QString, QString> indexPatterns;
    QHash<QString, QString> dataPatterns;
    Utils::load_OFDLikeFileDefinition(indexPatterns, dataPatterns);
    QVERIFY(!indexPatterns.isEmpty());
    QVERIFY(!dataPatterns.isEmpty());
}

void TestShippedConfig::ofdLayouts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QStringList>("agencies");
    // Each row gives the group of OFD_22.ini, its expected field count, and the agency list the
    // layout is limited to; only group 05 names agencies.
    QTest::newRow("account application") << "01" << 16 << QStringList();
    QTest::newRow("account confirmation") << "02" << 14 << QStringList();
    QTest::newRow("transaction application") << "03" << 19 << QStringList();
    QTest::newRow("transaction confirmation") << "04" << 41 << QStringList();
    QTest::newRow("share balance") << "05" << 13 << QStringList{"98", "99"};
    QTest::newRow("fund quotes") << "07" << 20 << QStringList();
}

void TestShippedConfig::ofdLayouts()
{
    QFETCH(QString, group);
    QFETCH(int, fieldCount);
    QFETCH(QStringList, agencies);

    QVERIFY(versionIndex.contains(QStringLiteral("22")));
    // The contains() check above must come first, because value() on a missing key would return 0
    // and silently pick the first config.
    const ConfigFile<OFDFileDefinition> &config = ofdConfigs.at(versionIndex.value(QStringLiteral("22")));
    QCOMPARE(config.fileName, QStringLiteral("OFD_22.ini"));
    // Every loaded definition of every version must be usable, not just those of version 22; the
    // loader's message is appended to the segment name so a failure says why.
    for (const ConfigFile<OFDFileDefinition> &file : ofdConfigs) {
        for (const OFDFileDefinition &definition : file.definitions) {
            QVERIFY2(definition.getUseAble(), qPrintable(definition.getConfigSegment() + definition.getMessage()));
        }
    }

    const QString segment = QLatin1Char('[') + group + QLatin1Char(']');
    const OFDFileDefinition *found = nullptr;
    // The loop does not stop at the first match, so if a segment appeared twice the later
    // definition would be the one checked.
    for (const OFDFileDefinition &definition : config.definitions) {
        if (definition.getConfigSegment() == segment) {
            found = &definition;
        }
    }
    QVERIFY2(found != nullptr, qPrintable(segment));
    // For group "04" the expected value is "22_04".
    QCOMPARE(found->getUseForVersionAndType(), QStringLiteral("22_") + group);
    QCOMPARE(found->getFieldCount(), fieldCount);
    QCOMPARE(found->getUseForTA(), agencies);
    QCOMPARE(found->getDictionary(), QStringLiteral("FUND"));
    QVERIFY(!found->getPrimaryKeyFieldList().isEmpty());
    // Only the last primary-key entry is compared against the field count, for example it must
    // stay below 41 for group 04.
    QVERIFY(unsigned(fieldCount) > found->getPrimaryKeyFieldList().last());
    // An equal count shows that every fieldcheck_ line written under the group survived parsing; a
    // rule the parser refused would make the loaded list shorter.
    QCOMPARE(found->getFieldcheckList().size(), ruleLineCount(configDir + QStringLiteral("/OFD_22.ini"), group));
    verifyRulesInRange(found->getFieldcheckList(), fieldCount, segment);
    if (group == QLatin1String("04")) {
        // The benchmarks write records of this layout.
        QCOMPARE(found->getRowLength(), 500);
    }
}

void TestShippedConfig::csvFixedAndDbfLayouts()
{
    QList<ConfigFile<CsvFileDefinition>> csvConfigs;
    QList<ConfigFile<FIXEDFileDefinition>> fixedConfigs;
    QList<DbfFileConfig> dbfConfigs;
    QHash<QString, Dictionary> dictionaries;
    QMap<QString, QMap<QString, QString>> tips;
    // All three loaders fill the same dictionaries and tips maps, which keep them apart by a key
    // made of the kind (CSV, FIXED, DBF) plus the file's name, as built below.
    Utils::load_CSVDefinition(csvConfigs, dictionaries, tips);
    Utils::load_FIXEDDefinition(fixedConfigs, dictionaries, tips);
    Utils::load_DBFDefinition(dbfConfigs, dictionaries, tips);

    QCOMPARE(csvConfigs.size(), 1);
    QStringList csvGroups;
    for (const CsvFileDefinition &definition : csvConfigs.first().definitions) {
        QVERIFY2(definition.getUseAble(), qPrintable(definition.getConfigSegment() + definition.getMessage()));
        // The declared field count must agree with the number of fields actually parsed.
        QCOMPARE(definition.getFieldList().size(), definition.getFieldCount());
        QCOMPARE(definition.getFieldcheckList().size(),
                 ruleLineCount(configDir + QLatin1Char('/') + csvConfigs.first().fileName,
                               definition.getFileNameWithCount()));
        verifyRulesInRange(definition.getFieldcheckList(), definition.getFieldCount(), definition.getConfigSegment());
        QVERIFY(definition.getCodec() != nullptr);
        csvGroups << definition.getFileNameWithCount();
    }
    // QStringList comparison depends on order, so the definitions must load in this sequence.
    QCOMPARE(csvGroups, (QStringList{"NAV_*.CSV|1", "TRADECFM_*.TXT|1"}));
    const QString csvKey = QStringLiteral("CSV") + csvConfigs.first().fileName;
    QCOMPARE(dictionaries.value(csvKey).getDictionary(QStringLiteral("基金状态"), QStringLiteral("6")),
             QStringLiteral("停止赎回"));
    // A comma survives in the tooltip only if the quoted value was kept whole rather than split.
    QVERIFY(tips.value(csvKey).value(QStringLiteral("单位净值")).contains(QLatin1Char(',')));

    QCOMPARE(fixedConfigs.size(), 1);
    QCOMPARE(fixedConfigs.first().definitions.size(), 1);
    const FIXEDFileDefinition &fixed = fixedConfigs.first().definitions.first();
    QVERIFY2(fixed.getUseAble(), qPrintable(fixed.getMessage()));
    QCOMPARE(fixed.getFileNameWithVersion(), QStringLiteral("BANKSHARE_*.TXT|V1.0"));
    QHash<int, int> lengths{{95, 6}, {125, 7}};
    // The hash must match exactly: these two entries and no others.
    QCOMPARE(fixed.getRowLengthHash(), lengths);
    QCOMPARE(fixed.getFieldcheckList().size(),
             ruleLineCount(configDir + QLatin1Char('/') + fixedConfigs.first().fileName,
                           fixed.getFileNameWithVersion()));
    QVERIFY(fixed.getCodec() != nullptr);
    const QString fixedKey = QStringLiteral("FIXED") + fixedConfigs.first().fileName;
    QCOMPARE(dictionaries.value(fixedKey).getDictionary(QStringLiteral("冻结标志"), QStringLiteral("1")),
             QStringLiteral("冻结"));

    QCOMPARE(dbfConfigs.size(), 1);
    QCOMPARE(dbfConfigs.first().getSupportFileList().size(), 2);
    QCOMPARE(dbfConfigs.first().getFieldDescribe().value(QStringLiteral("ZQDM")), QStringLiteral("证券代码"));
    const QString dbfKey = QStringLiteral("DBF") + dbfConfigs.first().fileIniName;
    QCOMPARE(dictionaries.value(dbfKey).getDictionary(QStringLiteral("ZQLB"), QStringLiteral("J0")),
             QStringLiteral("基金"));
    QCOMPARE(tips.value(dbfKey).value(QStringLiteral("CJJE")), QStringLiteral("成交金额,单位元"));
}

void TestShippedConfig::ofdSamplesFitTheirLayouts_data()
{
    QTest::addColumn<QString>("fileName");
    // The macro's string literal and "/samples" are joined at compile time into one path.
    const QDir samples(QStringLiteral(TAV_SOURCE_DIR "/samples"));
    const char *const names[] = {"OFD_001_98_20240102_01.TXT", "OFD_98_001_20240102_02.TXT",
                                 "OFD_001_98_20240102_03.TXT", "OFD_98_001_20240102_04.TXT",
                                 "OFD_98_001_20240102_05.TXT", "OFD_98_001_20240102_07.TXT",
                                 "LCD_301_002_20240102_07.TXT"};
    for (const char *name : names) {
        // Each row is named after its file, so a failure report shows which sample went wrong.
        QTest::newRow(name) << samples.filePath(QString::fromLatin1(name));
    }
}

void TestShippedConfig::ofdSamplesFitTheirLayouts()
{
    // Guards against a layout edited without regenerating the samples
    // (scripts/gensamples.py): header names and record lengths must agree.
    QFETCH(QString, fileName);
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fileName));
    // CR is stripped from each line so that files with CRLF line ends give the same byte lengths
    // as files with LF.
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    QVERIFY(lines.size() > 12);
    // Header text is decoded as GB18030, while the field names further down are read as Latin-1.
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    const QString version = codec->toUnicode(lines.at(1)).trimmed();
    const QString type = codec->toUnicode(lines.at(6)).trimmed();
    const int fieldCount = lines.at(9).trimmed().toInt();
    QVERIFY(versionIndex.contains(version));
    const OFDFileDefinition *layout = nullptr;
    for (const OFDFileDefinition &definition : ofdConfigs.at(versionIndex.value(version)).definitions) {
        // Type and field count must both match, so two layouts of the same type with different
        // field counts are told apart by the count in the header.
        if (definition.getUseForVersionAndType() == version + QLatin1Char('_') + type
            && definition.getFieldCount() == fieldCount) {
            layout = &definition;
        }
    }
    QVERIFY2(layout != nullptr, qPrintable(type));
    const QList<OFDFieldDefinition> fields = layout->getFieldList();
    for (int i = 0; i < fieldCount; ++i) {
        QCOMPARE(QString::fromLatin1(lines.at(10 + i)).trimmed(), fields.at(i).getFieldName());
    }
    const int recordCount = lines.at(10 + fieldCount).trimmed().toInt();
    QVERIFY(recordCount > 0);
    for (int r = 0; r < recordCount; ++r) {
        // Lengths are compared in bytes, not characters, because each record is still an undecoded
        // QByteArray.
        QCOMPARE(lines.at(11 + fieldCount + r).size(), layout->getRowLength());
    }
    // The line right after the last record must be the end marker; any extra or missing record
    // shifts it and fails here.
    QCOMPARE(lines.at(11 + fieldCount + recordCount), QByteArray("OFDCFEND"));
}

QTEST_GUILESS_MAIN(TestShippedConfig)
#include "tst_shippedconfig.moc"
