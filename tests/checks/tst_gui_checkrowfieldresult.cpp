#include <QtTest>

#include "frame/mainwindow.h"

namespace
{
CheckCondition condition(int field, const QString &value)
{
    CheckCondition c;
    c.fieldIndex = field;
    c.value = value;
    return c;
}

// Field 1 must be filled when field 0 is "A".
QList<fieldcheckitem> rules()
{
    fieldcheckitem rule;
    rule.setCheckConditions({{condition(0, QStringLiteral("A"))}});
    rule.setRequiredFields({1});
    return {rule};
}

template <typename Field>
QList<Field> fields(const QString &prefix)
{
    QList<Field> list;
    for (int i = 0; i < 2; ++i) {
        Field field;
        field.setFieldDescribe(prefix + QString::number(i + 1));
        list << field;
    }
    return list;
}

using Failures = QMap<int, QString>;
} // namespace

class TestCheckRowFieldResult : public QObject
{
    Q_OBJECT

private slots:
    void rulesOfTheOpenFileKind_data();
    void rulesOfTheOpenFileKind();
};

void TestCheckRowFieldResult::rulesOfTheOpenFileKind_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("separatorKind");
    QTest::addColumn<Failures>("expected");

    const Failures old{{1, "旧"}};
    QTest::newRow("OFD") << 1 << 0 << Failures{{1, "旧\r\nOFD字段1=A时,OFD字段2是必填字段"}};
    QTest::newRow("CSV") << 2 << 1 << Failures{{1, "旧;CSV字段1=A时,CSV字段2是必填字段"}};
    QTest::newRow("FIXED") << 3 << 0 << Failures{{1, "旧\r\nFIXED字段1=A时,FIXED字段2是必填字段"}};
    QTest::newRow("index file") << 0 << 0 << old;
    QTest::newRow("DBF table") << 4 << 0 << old;
    QTest::newRow("no file") << -1 << 0 << old;
}

void TestCheckRowFieldResult::rulesOfTheOpenFileKind()
{
    QFETCH(int, fileType);
    QFETCH(int, separatorKind);

    static char name[] = "tst_gui_checkrowfieldresult";
    static char *argv[] = {name, nullptr};
    MainWindow w(1, argv);

    // Every layout carries the same rule with its own descriptions, so the
    // message tells which layout was used.
    w.ofdFileDefinition.setFieldList(fields<OFDFieldDefinition>(QStringLiteral("OFD字段")));
    w.ofdFileDefinition.setFieldcheckItemList(rules());
    w.csvFileDefinition.setFieldList(fields<CsvFieldDefinition>(QStringLiteral("CSV字段")));
    w.csvFileDefinition.setFieldcheckItemList(rules());
    w.fixedFileDefinition.setFieldList(fields<FixedFieldDefinition>(QStringLiteral("FIXED字段")));
    w.fixedFileDefinition.setFieldcheckItemList(rules());
    w.currentOpenFileType = fileType;

    QStringList row{QStringLiteral("A"), QString()};
    Failures failures{{1, QStringLiteral("旧")}};
    w.checkRowFieldResult(row, failures, separatorKind);
    QTEST(failures, "expected");
}

QTEST_MAIN(TestCheckRowFieldResult)
#include "tst_gui_checkrowfieldresult.moc"
