#include "model/utils.h"
#include "model/fieldisnumber.h"

#include <QTextCodec>
#include <QtTest>

namespace {

fieldcheckitem ruleRequiring(int field)
{
    fieldcheckitem rule;
    rule.setRequiredFields({field});
    return rule;
}

} // namespace

class TestLayoutModel : public QObject
{
    Q_OBJECT

private slots:
    void copyTakenFromListIsIndependent();
    void rulesKeepTheOrderTheyWereAdded();
    void defaultsOfColumnAndNumberFormat();
    void codecIsResolvedWhenTheEncodingIsSet_data();
    void codecIsResolvedWhenTheEncodingIsSet();
};

void TestLayoutModel::copyTakenFromListIsIndependent()
{
    ConfigFile<OFDFileDefinition> config;
    OFDFileDefinition original;
    original.addFieldcheckItem(ruleRequiring(1));
    original.setPrimaryKeyFieldList({0, 2});
    OFDFieldDefinition field;
    field.setFieldName(QStringLiteral("Amount"));
    original.setFieldList({field});
    config.definitions.append(original);

    OFDFileDefinition copy = config.definitions.at(0);
    copy.setFieldcheckItemList({});
    copy.setPrimaryKeyFieldList({5});
    QList<OFDFieldDefinition> fields = copy.getFieldList();
    fields[0].setFieldName(QStringLiteral("Changed"));
    copy.setFieldList(fields);

    const OFDFileDefinition &kept = config.definitions.at(0);
    QCOMPARE(kept.getFieldcheckList().size(), 1);
    QCOMPARE(kept.getPrimaryKeyFieldList(), (QList<unsigned int>{0, 2}));
    QCOMPARE(kept.getFieldList().at(0).getFieldName(), QStringLiteral("Amount"));

    // The same holds for the other kinds that are copied out of the lists.
    FIXEDFileDefinition fixed;
    fixed.addFieldcheckItem(ruleRequiring(0));
    FIXEDFileDefinition fixedCopy = fixed;
    fixedCopy.setFieldcheckItemList({});
    QCOMPARE(fixed.getFieldcheckList().size(), 1);

    CsvFileDefinition csv;
    csv.addFieldcheckItem(ruleRequiring(0));
    CsvFileDefinition csvCopy = csv;
    csvCopy.addFieldcheckItem(ruleRequiring(1));
    QCOMPARE(csv.getFieldcheckList().size(), 1);
    QCOMPARE(csvCopy.getFieldcheckList().size(), 2);
}

void TestLayoutModel::rulesKeepTheOrderTheyWereAdded()
{
    FIXEDFileDefinition definition;
    for (int field : {4, 1, 7}) {
        definition.addFieldcheckItem(ruleRequiring(field));
    }
    const QList<fieldcheckitem> rules = definition.getFieldcheckList();
    QCOMPARE(rules.size(), 3);
    QCOMPARE(rules.at(0).getRequiredFields(), QList<int>{4});
    QCOMPARE(rules.at(1).getRequiredFields(), QList<int>{1});
    QCOMPARE(rules.at(2).getRequiredFields(), QList<int>{7});
}

void TestLayoutModel::defaultsOfColumnAndNumberFormat()
{
    const CsvFieldDefinition column;
    QCOMPARE(column.getIsNumber(), -1);
    QCOMPARE(column.getDecimalPointShift(), 0);

    const FieldIsNumber format;
    QCOMPARE(format.getIsNumber(), false);
    QCOMPARE(format.getDecimalLength(), 0);

    const fieldcheckitem rule;
    QVERIFY(rule.getCheckConditionsListOverList().isEmpty());
    QVERIFY(rule.getRequiredFields().isEmpty());

    const OFDFileDefinition ofd;
    QCOMPARE(ofd.getRowCountLength(), 8);
    QVERIFY(ofd.getUseForTA().isEmpty());
}

void TestLayoutModel::codecIsResolvedWhenTheEncodingIsSet_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("codecName"); // empty: no codec

    QTest::newRow("GB18030") << QStringLiteral("GB18030") << QByteArray("GB18030");
    QTest::newRow("utf-8 lower case") << QStringLiteral("utf-8") << QByteArray("UTF-8");
    QTest::newRow("misspelt") << QStringLiteral("GB18300") << QByteArray();
    QTest::newRow("AUTO") << QStringLiteral("AUTO") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestLayoutModel::codecIsResolvedWhenTheEncodingIsSet()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, codecName);

    FIXEDFileDefinition fixed;
    CsvFileDefinition csv;
    // Start from another codec so that a stale one would show.
    fixed.setEcoding(QStringLiteral("UTF-16LE"));
    csv.setEcoding(QStringLiteral("UTF-16LE"));
    fixed.setEcoding(encoding);
    csv.setEcoding(encoding);
    QCOMPARE(fixed.getEcoding(), encoding);

    const FIXEDFileDefinition fixedCopy = fixed;
    for (QTextCodec *codec : {fixed.getCodec(), csv.getCodec(), fixedCopy.getCodec()}) {
        if (codecName.isEmpty()) {
            QVERIFY(codec == nullptr);
        } else {
            QVERIFY(codec != nullptr);
            QCOMPARE(codec->name(), codecName);
        }
    }
}

QTEST_GUILESS_MAIN(TestLayoutModel)
#include "tst_layoutmodel.moc"
