/*
 * Checks InvisibleChars::contains in two modes against single UTF-16 code units and short strings,
 * one table row per case. Each row pairs a code point at the edge of a set with its neighbour
 * outside it, so moving a range bound breaks a named row. The WithAscii column is true wherever
 * InvisibleOnly is. It is also true for blanks, tabs and ASCII control units, which InvisibleOnly
 * does not flag.
 */
#include <QtTest>

#include "checks/invisiblechars.h"

namespace
{
// Builds a one-unit string from a number, so a row can name any code point, including U+0000.
QString ch(ushort unit)
{
    return QString(QChar(unit));
}
} // namespace

class TestInvisibleChars : public QObject
{
    Q_OBJECT

private slots:
    void characterSets_data();
    void characterSets();
};

void TestInvisibleChars::characterSets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invisible"); // mode 0
    QTest::addColumn<bool>("withAscii"); // mode 1

    // CJK letters, ASCII letters, digits and punctuation give false in both modes.
    QTest::newRow("plain text") << QStringLiteral("基金A1!~") << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("zero-width space") << QStringLiteral("ab") + ch(0x200B) << true << true;
    QTest::newRow("form feed") << ch(0x000C) << true << true;
    QTest::newRow("non-breaking hyphen") << ch(0x2011) << true << true;
    QTest::newRow("U+2000 lower bound") << ch(0x2000) << true << true;
    QTest::newRow("U+200F upper bound") << ch(0x200F) << true << true;
    // U+2010 sits between the true U+200F and the true U+2011, so each must be checked on its own
    // and not as one span.
    QTest::newRow("U+2010 hyphen") << ch(0x2010) << false << false;
    QTest::newRow("U+2027 below the range") << ch(0x2027) << false << false;
    QTest::newRow("U+2028 line separator") << ch(0x2028) << true << true;
    QTest::newRow("U+202F upper bound") << ch(0x202F) << true << true;
    QTest::newRow("U+2030 per mille") << ch(0x2030) << false << false;
    QTest::newRow("U+205E below the range") << ch(0x205E) << false << false;
    QTest::newRow("U+205F") << ch(0x205F) << true << true;
    QTest::newRow("U+2064") << ch(0x2064) << true << true;
    QTest::newRow("U+2065 unassigned") << ch(0x2065) << false << false;
    QTest::newRow("U+2066") << ch(0x2066) << true << true;
    QTest::newRow("U+206F") << ch(0x206F) << true << true;
    QTest::newRow("U+2070") << ch(0x2070) << false << false;
    QTest::newRow("no-break space") << ch(0x00A0) << false << false;
    QTest::newRow("byte-order mark") << ch(0xFEFF) << false << false;
    QTest::newRow("ideographic space") << ch(0x3000) << false << false;
    // U+00A0 alone is false in both modes, so the true WithAscii result here comes only from the
    // ASCII blank.
    QTest::newRow("no-break space and blank") << ch(0x00A0) + QStringLiteral(" ") << false << true;
    QTest::newRow("inner blank") << QStringLiteral("a b") << false << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false << true;
    // NUL after a letter shows the check scans past the first unit.
    QTest::newRow("NUL") << QStringLiteral("a") + ch(0x0000) << false << true;
    QTest::newRow("unit separator") << ch(0x001F) << false << true;
    QTest::newRow("DEL") << ch(0x007F) << false << true;
    // U+0021 directly follows the blank U+0020, so the ASCII set in WithAscii must stop at the
    // blank.
    QTest::newRow("exclamation mark after the blank") << ch(0x0021) << false << false;
}

void TestInvisibleChars::characterSets()
{
    QFETCH(QString, text);
    QTEST(InvisibleChars::contains(text, InvisibleChars::InvisibleOnly), "invisible");
    QTEST(InvisibleChars::contains(text, InvisibleChars::WithAscii), "withAscii");
}

// Builds a main() with a QCoreApplication, no GUI.
QTEST_GUILESS_MAIN(TestInvisibleChars)
#include "tst_invisiblechars.moc"
