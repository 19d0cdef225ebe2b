// The plain decimal, as every reader of a number's text reads it: a sign ("+"
// only where it is asked for), digits, a point and digits; the whole text and
// nothing else, as text and as bytes alike. A piece of a number may lack digits.
#include <QtTest>

#include "model/plaindecimal.h"

class TestPlainDecimal : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void TestPlainDecimal::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plus");    // "+" allowed
    QTest::addColumn<bool>("shape");   // [sign] digits [. digits], digits or none
    QTest::addColumn<bool>("decimal"); // the same with a digit
    QTest::addColumn<QString>("digits"); // integer digits "." decimals, as read

    QTest::newRow("digits") << "0042" << false << true << true << "0042.";
    QTest::newRow("negative with decimals") << "-12.50" << false << true << true << "12.50";
    QTest::newRow("point at the end") << "5." << false << true << true << "5.";
    QTest::newRow("point in front") << ".5" << false << true << true << ".5";
    QTest::newRow("a lone sign") << "-" << false << true << false << ".";
    QTest::newRow("a lone point") << "." << false << true << false << ".";
    QTest::newRow("nothing") << "" << false << true << false << ".";
    QTest::newRow("plus, not asked for") << "+1" << false << false << false << "";
    QTest::newRow("plus, asked for") << "+1.2" << true << true << true << "1.2";
    QTest::newRow("two points") << "1.2.3" << false << false << false << "";
    QTest::newRow("a blank") << " 1" << false << false << false << "";
    QTest::newRow("a blank after") << "1 " << false << false << false << "";
    QTest::newRow("an exponent") << "1e5" << false << false << false << "";
    QTest::newRow("a group separator") << "1,000" << false << false << false << "";
    QTest::newRow("a sign after the digits") << "12-" << false << false << false << "";
    QTest::newRow("a full-width digit") << QString::fromUtf8("１2") << false << false << false << "";
}

void TestPlainDecimal::read()
{
    QFETCH(QString, text);
    QFETCH(bool, plus);
    QFETCH(bool, shape);
    QFETCH(bool, decimal);
    QFETCH(QString, digits);
    const PlainDecimal::Signs signs = plus ? PlainDecimal::Signs::PlusOrMinus : PlainDecimal::Signs::Minus;
    PlainDecimal d;
    QCOMPARE(PlainDecimal::readShape(text.constData(), text.size(), &d, signs), shape);
    if (shape) {
        QCOMPARE(text.mid(d.intStart, d.intDigits()) + QLatin1Char('.') + text.mid(d.fracStart, d.fracDigits()), digits);
        QCOMPARE(d.negative, text.startsWith(QLatin1Char('-')));
        QCOMPARE(d.point, text.contains(QLatin1Char('.')));
    }
    QCOMPARE(PlainDecimal::read(text, nullptr, signs), decimal);
    // The bytes of an ASCII text read as its characters do.
    if (text.toLatin1() == text.toUtf8()) {
        const QByteArray bytes = text.toLatin1();
        PlainDecimal b;
        QCOMPARE(PlainDecimal::read(bytes.constData(), bytes.size(), &b, signs), decimal);
        if (decimal) {
            QCOMPARE(b.intStart, d.intStart);
            QCOMPARE(b.fracEnd, d.fracEnd);
        }
    }
}

QTEST_GUILESS_MAIN(TestPlainDecimal)
#include "tst_plaindecimal.moc"
