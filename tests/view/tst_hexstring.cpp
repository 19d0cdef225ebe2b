/*
 * Qt Test cases for HexString, which turns text into hex byte strings through a QTextCodec and
 * builds one table row per character. Each `_data` slot fills a table that QFETCH and QTEST read
 * in the slot of the same name. Whole-text output puts one blank between byte pairs. Per-character
 * output writes `[char:hex]` pieces joined by `-`. A row holds the character, its byte count, its
 * bytes as unspaced hex, its code point in hex, and a note from the special-character or GB18030
 * private-use table. codecForEncodingName is checked separately to see that it rejects blank and
 * unknown names.
 */
#include <QtTest>

#include <QTextCodec>

#include "view/charactertables.h"
#include "view/hexstring.h"

class TestHexString : public QObject
{
    Q_OBJECT

private slots:
    void encodesWholeTextsAndCharacters_data();
    void encodesWholeTextsAndCharacters();
    void characterRows_data();
    void characterRows();
    void rowsOfAMixedText();
    void unknownEncodingNamesGiveNoCodec();
};

void TestHexString::encodesWholeTextsAndCharacters_data()
{
    QTest::addColumn<QString>("text");
    // The row "no codec encodes as UTF-8" shows that a null codec gives the same bytes as UTF-8.
    QTest::addColumn<QByteArray>("codec"); // empty: no codec
    QTest::addColumn<bool>("perCharacter");
    QTest::addColumn<QString>("expected");

    const QString cjk = QString::fromUtf8("中");
    const QString supplementary = QString::fromUcs4(U"\U00020000");
    QTest::newRow("three UTF-8 bytes") << cjk << QByteArray("UTF-8") << false << "E4 B8 AD";
    QTest::newRow("GB18030 pair") << cjk << QByteArray("GB18030") << false << "D6 D0";
    QTest::newRow("single byte: no blank") << "A" << QByteArray("GB18030") << false << "41";
    QTest::newRow("empty text") << "" << QByteArray("GB18030") << false << "";
    QTest::newRow("no codec encodes as UTF-8") << cjk << QByteArray() << false << "E4 B8 AD";
    QTest::newRow("per character") << "AB" << QByteArray("GB18030") << true << "[A:41]-[B:42]";
    QTest::newRow("per character, empty") << "" << QByteArray("GB18030") << true << "";
    // "a" plus U+20000 must give two pieces, not three, so the encoder has to step over code
    // points rather than UTF-16 units.
    QTest::newRow("surrogate pair is one character")
        << (QStringLiteral("a") + supplementary) << QByteArray("GB18030") << true
        << (QStringLiteral("[a:61]-[") + supplementary + QStringLiteral(":95328236]"));
    // A byte-order mark belongs to a file, not to each character.
    QTest::newRow("UTF-16 without BOM") << "AB" << QByteArray("UTF-16BE") << true << "[A:0041]-[B:0042]";
    // The plain UTF-16 codec writes in host byte order, so the expected value is picked through
    // QSysInfo and the row holds on either kind of machine.
    QTest::newRow("UTF-16 text without BOM") << "A" << QByteArray("UTF-16") << false
                                              << (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "41 00" : "00 41");
    // ISO-8859-1 has no byte for this character, so the codec substitutes '?', which is byte 3F.
    QTest::newRow("unrepresentable becomes ?") << cjk << QByteArray("ISO-8859-1") << false << "3F";
}

void TestHexString::encodesWholeTextsAndCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codec);
    QFETCH(bool, perCharacter);
    // An empty name deliberately maps to nullptr; the QVERIFY below makes a named codec that fails
    // to load fail the row, rather than quietly running the null path.
    QTextCodec *c = codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec);
    QVERIFY(codec.isEmpty() || c);
    QTEST(HexString::encode(text, c, perCharacter), "expected");
}

void TestHexString::characterRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codec");
    // The five row fields are the character, byte count, unspaced hex bytes, code point hex, and
    // note.
    QTest::addColumn<QStringList>("row");

    const QHash<uint, QString> names = CharacterTables::specialCharacterHash();
    const QHash<uint, QString> pua = CharacterTables::gb18030PUAHash();

    QTest::newRow("CJK in GB18030") << QString::fromUtf8("中") << QByteArray("GB18030")
                                    << QStringList{QString::fromUtf8("中"), "2", "D6D0", "4E2D", ""};
    const QString supplementary = QString::fromUcs4(U"\U0002B8B8");
    QTest::newRow("supplementary character") << supplementary << QByteArray("GB18030")
                                             << QStringList{supplementary, "4", "9839C534", "2B8B8", ""};
    // The code-point column drops leading zeros ("9"), while the byte column keeps two digits per
    // byte ("09").
    QTest::newRow("tab in UTF-8") << "\t" << QByteArray("UTF-8") << QStringList{"\t", "1", "09", "9", names.value(9)};
    QTest::newRow("zero width space") << QString(QChar(0x200B)) << QByteArray("UTF-8")
                                      << QStringList{QString(QChar(0x200B)), "3", "E2808B", "200B", names.value(0x200B)};
    const QString puaChar(QChar(0xE853));
    // This private-use code point takes its note from gb18030PUAHash, not from the names table.
    QTest::newRow("GB18030 private use") << puaChar << QByteArray("GB18030")
                                         << QStringList{puaChar, "4", "8336CE35", "E853", pua.value(0xE853)};
    // Only the one substituted byte 3F is written, yet the code point is still 4E2D, so that
    // column comes from the text and not from the encoded bytes.
    QTest::newRow("unrepresentable") << QString::fromUtf8("中") << QByteArray("ISO-8859-1")
                                     << QStringList{QString::fromUtf8("中"), "1", "3F", "4E2D", ""};
}

void TestHexString::characterRows()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codec);
    QFETCH(QStringList, row);
    const QList<QStringList> rows = HexString::characterRows(text, QTextCodec::codecForName(codec),
                                                             CharacterTables::specialCharacterHash(),
                                                             CharacterTables::gb18030PUAHash());
    // Each data text is a single character or surrogate pair, so exactly one row is expected.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), row);
}

void TestHexString::rowsOfAMixedText()
{
    // A lone high surrogate at the end and one before an ordinary letter each stand
    // alone; a proper pair in between is one row.
    const QString pair = QString::fromUcs4(U"\U00020000");
    const QString text = QString(QChar(0xD800)) + QStringLiteral("x") + pair + QString(QChar(0xD801));
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    // Empty tables leave every note blank here; a lone surrogate still gets a row whose code point
    // is its own unit value, e.g. D800.
    const QList<QStringList> rows = HexString::characterRows(text, utf8, {}, {});
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).at(3), QStringLiteral("D800"));
    QCOMPARE(rows.at(1).at(0), QStringLiteral("x"));
    QCOMPARE(rows.at(2).at(0), pair);
    QCOMPARE(rows.at(2).at(1), QStringLiteral("4"));
    QCOMPARE(rows.at(2).at(3), QStringLiteral("20000"));
    QCOMPARE(rows.at(3).at(3), QStringLiteral("D801"));

    // The note of a pair never comes from the private-use table.
    QHash<uint, QString> pua{{0x20000, QStringLiteral("not for pairs")}};
    QCOMPARE(HexString::characterRows(pair, utf8, {}, pua).first().at(4), QString());
    QHash<uint, QString> names{{0x20000, QStringLiteral("named")}};
    // A supplementary code point can still take its note from the special-character names table.
    QCOMPARE(HexString::characterRows(pair, utf8, names, pua).first().at(4), QStringLiteral("named"));
}

void TestHexString::unknownEncodingNamesGiveNoCodec()
{
    // Empty, whitespace-only and unknown names all yield null; the last check shows that a
    // lowercase name is accepted.
    QVERIFY(!HexString::codecForEncodingName(QString()));
    QVERIFY(!HexString::codecForEncodingName(QStringLiteral("  ")));
    QVERIFY(!HexString::codecForEncodingName(QStringLiteral("NO-SUCH-ENCODING")));
    QVERIFY(HexString::codecForEncodingName(QStringLiteral("gb18030")));
}

QTEST_GUILESS_MAIN(TestHexString)
#include "tst_hexstring.moc"
