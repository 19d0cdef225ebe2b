/*
 * Checks that setting an encoding on a fixed-width or CSV layout definition resolves the matching
 * text codec, and that an unknown or empty name leaves no codec. Each data row pairs an encoding
 * name with the codec name expected back, where an empty name means a null codec. Both definitions
 * start on UTF-16LE before the tested encoding is set, so a codec kept from the earlier call would
 * fail the check.
 */
#include "model/utils.h"

#include <QTextCodec>
#include <QtTest>

class TestLayoutModel : public QObject
{
    Q_OBJECT

private slots:
    void codecIsResolvedWhenTheEncodingIsSet_data();
    void codecIsResolvedWhenTheEncodingIsSet();
};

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

    // The copy must carry the resolved codec as well, so a copy that only kept the encoding string
    // and lost the codec would fail here.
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
