// Decoding and encoding many fields with one kept converter gives, field by field,
// exactly what the codec's own call gives for that field alone, but for bytes that
// are no text: a character cut at the field's end, which the codec's own call
// would drop, and a byte the encoding does not define, which the codec reads as a
// control or private-use character, both show as U+FFFD.
#include <QRandomGenerator>
#include <QTextCodec>
#include <QtTest>

#include "model/textslices.h"

class TestTextSlices : public QObject
{
    Q_OBJECT

private slots:
    void undecodableBytesShow_data();
    void undecodableBytesShow();
    void utf8IllFormedSequences_data();
    void utf8IllFormedSequences();
    void everyByteAndPairAsTheCodec_data();
    void everyByteAndPairAsTheCodec();
    void decodesEachFieldOnItsOwn_data();
    void decodesEachFieldOnItsOwn();
    void decodesRandomBytesAsTheCodec_data();
    void decodesRandomBytesAsTheCodec();
    void encodesAsTheCodec_data();
    void encodesAsTheCodec();
    void shownBytesOfATrimmedValue_data();
    void shownBytesOfATrimmedValue();
    void characterStartsSliceARecord();
    void characterStartsAsTheWholeTextReadsThem_data();
    void characterStartsAsTheWholeTextReadsThem();
};

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The bytes from 0x80 on that each codec reads, alone, as a C1 control or a
// private-use character though its encoding's table has no character for them:
// found by asking the codecs for every byte and pair (everyByteAndPairAsTheCodec
// checks that the list is whole). The user-defined areas of the double-byte
// encodings are pairs, and GB18030, UTF-8 and the DOS code pages have none.
QByteArray undefinedBytes(const QByteArray &codec)
{
    static const QHash<QByteArray, QByteArray> bytes{
        {"GBK", hex("ff")},
        {"GB2312", hex("ff")},
        {"Big5", hex("80ff")},
        {"EUC-KR", hex("80ff")},
        {"EUC-JP", hex("808182838485868788898a8b8c8d909192939495969798999a9b9c9d9e9f")},
        {"windows-1250", hex("8183889098")},
        {"windows-1251", hex("98")},
        {"windows-1252", hex("818d8f909d")},
    };
    return bytes.value(codec);
}

// UTF-8 as the Unicode standard recommends: the well-formed byte sequences of its
// table 3-7, and one U+FFFD for each maximal subpart of an ill-formed one (the
// longest start of a well-formed sequence there, or else a single byte). A
// byte-order mark in front is dropped, as the codec's own call drops it.
QString utf8AsTheStandardRecommends(const QByteArray &bytes)
{
    struct Row
    {
        int length;
        uchar low[4];
        uchar high[4];
    };
    static const Row rows[] = {
        {1, {0x00}, {0x7f}},
        {2, {0xc2, 0x80}, {0xdf, 0xbf}},
        {3, {0xe0, 0xa0, 0x80}, {0xe0, 0xbf, 0xbf}},
        {3, {0xe1, 0x80, 0x80}, {0xec, 0xbf, 0xbf}},
        {3, {0xed, 0x80, 0x80}, {0xed, 0x9f, 0xbf}},
        {3, {0xee, 0x80, 0x80}, {0xef, 0xbf, 0xbf}},
        {4, {0xf0, 0x90, 0x80, 0x80}, {0xf0, 0xbf, 0xbf, 0xbf}},
        {4, {0xf1, 0x80, 0x80, 0x80}, {0xf3, 0xbf, 0xbf, 0xbf}},
        {4, {0xf4, 0x80, 0x80, 0x80}, {0xf4, 0x8f, 0xbf, 0xbf}},
    };
    QString text;
    int i = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (i < bytes.size()) {
        int longest = 0;
        bool whole = false;
        for (const Row &row : rows) {
            int matched = 0;
            while (matched < row.length && i + matched < bytes.size()
                   && uchar(bytes.at(i + matched)) >= row.low[matched]
                   && uchar(bytes.at(i + matched)) <= row.high[matched])
                ++matched;
            if (matched > longest) {
                longest = matched;
                whole = matched == row.length;
            }
        }
        if (whole) {
            uint u = longest == 1 ? uchar(bytes.at(i)) : uchar(bytes.at(i)) & (0x7f >> longest);
            for (int k = 1; k < longest; ++k)
                u = (u << 6) | (uchar(bytes.at(i + k)) & 0x3f);
            if (u >= 0x10000) {
                text += QChar(QChar::highSurrogate(u));
                text += QChar(QChar::lowSurrogate(u));
            } else
                text += QChar(ushort(u));
        } else
            text += QChar(QChar::ReplacementCharacter);
        i += qMax(longest, 1);
    }
    return text;
}

// What the codec reads of a field on its own: its own call, and U+FFFD for bytes it
// still holds at the end, waiting for the rest of a character (a line feed after
// them shows what it holds), and for the characters of the undefined bytes. UTF-8
// as the standard recommends.
QString fieldOnItsOwn(QTextCodec *c, const QByteArray &field, const QByteArray &undefined = QByteArray())
{
    if (c->mibEnum() == 106)
        return utf8AsTheStandardRecommends(field);
    QString text = c->toUnicode(field.constData(), field.size());
    const QByteArray followed = field + '\n';
    const bool held = c->toUnicode(followed.constData(), followed.size()) != text + QLatin1Char('\n');
    for (const char byte : undefined)
        text.replace(c->toUnicode(&byte, 1), QString(QChar(QChar::ReplacementCharacter)));
    return held ? text + QChar(QChar::ReplacementCharacter) : text;
}

bool isControlOrPrivateUse(uint u)
{
    return (u >= 0x80 && u < 0xa0) || (u >= 0xe000 && u <= 0xf8ff);
}
} // namespace

void TestTextSlices::undecodableBytesShow_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("expected");
    const QString r(QChar::ReplacementCharacter);
    // What producers write when they cut Chinese text at a byte limit.
    QTest::newRow("GB18030 lead byte") << QByteArray("GB18030") << hex("d6d0d6d081") << QString("中中" + r);
    QTest::newRow("GB18030 2 of 4 bytes") << QByteArray("GB18030") << hex("d6d08130") << QString("中" + r);
    QTest::newRow("GB18030 3 of 4 bytes") << QByteArray("GB18030") << hex("d6d0813081") << QString("中" + r);
    QTest::newRow("GB18030 whole") << QByteArray("GB18030") << hex("d6d0d6d0") << QStringLiteral("中中");
    QTest::newRow("GBK lead byte") << QByteArray("GBK") << hex("41d6d0d6") << QString("A中" + r);
    QTest::newRow("GB2312 lead byte") << QByteArray("GB2312") << hex("d6d0d6") << QString("中" + r);
    QTest::newRow("Big5 lead byte") << QByteArray("Big5") << hex("a440a4") << QString("一" + r);
    QTest::newRow("UTF-8 1 of 3 bytes") << QByteArray("UTF-8") << hex("e4b8ade4") << QString("中" + r);
    QTest::newRow("UTF-8 2 of 3 bytes") << QByteArray("UTF-8") << hex("e4b8ade4b8") << QString("中" + r);
    QTest::newRow("lead byte alone") << QByteArray("GB18030") << hex("81") << r;
    // ICU's codec for EUC-KR has no MIB number.
    QTest::newRow("EUC-KR lead byte") << QByteArray("EUC-KR") << hex("b0a1b0") << QString("가" + r);

    // Bytes the encoding does not define, which the codec reads as a control or
    // private-use character, one each.
    QTest::newRow("Big5 0x80 and 0xFF") << QByteArray("Big5") << hex("4180a440ff") << QString("A" + r + "一" + r);
    QTest::newRow("GBK 0xFF") << QByteArray("GBK") << hex("d6d0ff41") << QString("中" + r + "A");
    QTest::newRow("GB2312 0xFF") << QByteArray("GB2312") << hex("ffd6d0") << QString(r + "中");
    QTest::newRow("EUC-KR 0x80 and 0xFF") << QByteArray("EUC-KR") << hex("80b0a1ff") << QString(r + "가" + r);
    QTest::newRow("EUC-JP C1 byte") << QByteArray("EUC-JP") << hex("85a4a2") << QString(r + "あ");
    QTest::newRow("windows-1252 holes") << QByteArray("windows-1252") << hex("818d8f909d80")
                                        << QString(r + r + r + r + r + "€");
    QTest::newRow("windows-1250 holes") << QByteArray("windows-1250") << hex("8183889098") << QString(5, r.at(0));
    QTest::newRow("windows-1251 0x98") << QByteArray("windows-1251") << hex("98c0") << QString(r + "А");
    // The user-defined areas are characters of their encodings, as are the C1
    // controls of ISO 8859 and of UTF-8, and Apple's logo in Mac Roman.
    QTest::newRow("GBK user-defined area") << QByteArray("GBK") << hex("aaa1") << QString(QChar(0xe000));
    QTest::newRow("GB18030 private-use mapping") << QByteArray("GB18030") << hex("fe51") << QString(QChar(0xe816));
    QTest::newRow("Big5 user-defined area") << QByteArray("Big5") << hex("fa40") << QString(QChar(0xe000));
    QTest::newRow("Shift_JIS user-defined area") << QByteArray("Shift_JIS") << hex("f040") << QString(QChar(0xe000));
    QTest::newRow("EUC-KR user-defined row") << QByteArray("EUC-KR") << hex("c9a1") << QString(QChar(0xe000));
    QTest::newRow("ISO-8859-1 C1 control") << QByteArray("ISO-8859-1") << hex("80") << QString(QChar(0x80));
    QTest::newRow("UTF-8 C1 control") << QByteArray("UTF-8") << hex("c280") << QString(QChar(0x80));
    QTest::newRow("Mac Roman logo") << QByteArray("macintosh") << hex("f0") << QString(QChar(0xf8ff));
}

void TestTextSlices::undecodableBytesShow()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, field);
    QFETCH(QString, expected);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    // Alone, long (decoded by the codec's own call), and after other fields.
    const QByteArray longField = QByteArray(70000, 'a') + field;
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(TextSlices::decode(c, field), expected);
        QCOMPARE(TextSlices::decode(c, longField), QString(70000, QLatin1Char('a')) + expected);
        QCOMPARE(TextSlices::decode(c, hex("d6d0")), c->toUnicode(hex("d6d0")));
    }
}

void TestTextSlices::utf8IllFormedSequences_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("expected"); // "#" stands for U+FFFD
    // One U+FFFD per maximal subpart, as the standard's examples count them.
    QTest::newRow("cut 2-byte sequence") << hex("41c3") << "A#";
    QTest::newRow("cut 3-byte sequence, 1 of 3") << hex("e4") << "#";
    QTest::newRow("cut 3-byte sequence, 2 of 3") << hex("e4b8") << "#";
    QTest::newRow("cut 3-byte sequence, then ASCII") << hex("e4b841") << "#A";
    QTest::newRow("cut 3-byte sequence, then a whole one") << hex("e4b8e4b8ad") << "#中";
    QTest::newRow("cut 4-byte sequence, 2 of 4") << hex("f09f") << "#";
    QTest::newRow("cut 4-byte sequence, 3 of 4") << hex("f09f98") << "#";
    QTest::newRow("cut 4-byte sequence, then ASCII") << hex("f09f9841") << "#A";
    QTest::newRow("overlong C0 80") << hex("c080") << "##";
    QTest::newRow("overlong C1 BF") << hex("c1bf") << "##";
    QTest::newRow("overlong E0 80 80") << hex("e08080") << "###";
    QTest::newRow("overlong F0 80 80 80") << hex("f0808080") << "####";
    QTest::newRow("surrogate ED A0 80") << hex("eda080") << "###";
    QTest::newRow("surrogate pair written as two") << hex("eda0bdedb880") << "######";
    QTest::newRow("beyond U+10FFFF: F4 90 80 80") << hex("f4908080") << "####";
    QTest::newRow("stray continuation bytes") << hex("80bf41bf") << "##A#";
    QTest::newRow("lone F5 to FF") << hex("f5f6f7f8f9fafbfcfdfeff") << QString(11, QLatin1Char('#'));
    QTest::newRow("F5 followed by continuations") << hex("f5808080") << "####";
    QTest::newRow("the standard's example") << hex("61f18080e180c262806380bf64") << "a###b#c##d";
    QTest::newRow("whole sequences stay") << hex("c2a9e4b8adf09f9880f48fbfbf") << QStringLiteral("©中😀") + QChar(0xdbff) + QChar(0xdfff);
    QTest::newRow("byte-order mark in front, then a cut") << hex("efbbbf41e4b8") << "A#";
    QTest::newRow("cut byte-order mark") << hex("efbb") << "#";
}

void TestTextSlices::utf8IllFormedSequences()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, expected);
    expected.replace(QLatin1Char('#'), QChar(QChar::ReplacementCharacter));
    QTextCodec *c = QTextCodec::codecForName("UTF-8");
    QCOMPARE(utf8AsTheStandardRecommends(field), expected);
    // Alone, again (nothing is carried over), and after a long run of text.
    for (int round = 0; round < 2; ++round)
        QCOMPARE(TextSlices::decode(c, field), expected);
    const QByteArray longField = QByteArray(70000, 'a') + field;
    QCOMPARE(TextSlices::decode(c, longField), utf8AsTheStandardRecommends(longField));
}

void TestTextSlices::decodesEachFieldOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QList<QByteArray>>("fields");

    const QByteArray zhong = hex("d6d0");          // 中
    const QByteArray euro = hex("a2e3");           // €
    const QByteArray fourByte = hex("8139ee39");   // a four-byte character (U+3400)
    const QByteArray emoji = hex("9439da33");      // U+1F600, beyond the BMP
    QTest::newRow("two-byte characters") << QByteArray("GB18030")
                                         << QList<QByteArray>{zhong + zhong, "AB" + zhong + "CD", euro};
    QTest::newRow("four-byte characters") << QByteArray("GB18030")
                                          << QList<QByteArray>{fourByte, "x" + fourByte + emoji, emoji + " "};
    QTest::newRow("invalid sequences") << QByteArray("GB18030")
                                       << QList<QByteArray>{hex("80"), hex("ff41"), hex("81ff") + zhong,
                                                            hex("8130ff30"), hex("fe39fe39")};
    // A field that ends inside a character must not hand its bytes to the next
    // field: alone, its cut character shows as U+FFFD, and the next field starts
    // afresh.
    QTest::newRow("truncated lead byte, then a trail byte") << QByteArray("GB18030")
                                                            << QList<QByteArray>{"A" + hex("d6"), hex("d0") + "B",
                                                                                 hex("d6"), "@@"};
    QTest::newRow("truncated four-byte sequences") << QByteArray("GB18030")
                                                   << QList<QByteArray>{hex("8139"), hex("ee39"), hex("8139ee"),
                                                                        hex("39") + zhong, hex("81"), hex("39ee39")};
    QTest::newRow("substitute and control bytes") << QByteArray("GB18030")
                                                  << QList<QByteArray>{hex("1a"), "a" + hex("1a") + zhong,
                                                                       hex("84319730"), hex("0a0d")};
    QTest::newRow("ASCII only, empty fields") << QByteArray("GB18030")
                                              << QList<QByteArray>{"", "plain", QByteArray(), "   "};
    QTest::newRow("GBK cut pairs") << QByteArray("GBK")
                                   << QList<QByteArray>{"x" + hex("d6"), hex("d0"), hex("80"), hex("a1")};
    QTest::newRow("Big5 cut pairs") << QByteArray("Big5")
                                    << QList<QByteArray>{hex("a4a4"), hex("a4"), hex("a4") + "x", hex("ff")};
    QTest::newRow("UTF-8 byte-order marks and cut sequences")
        << QByteArray("UTF-8")
        << QList<QByteArray>{hex("efbbbf") + "a", hex("e4b8"), hex("ad"), "b" + hex("efbbbf"), hex("efbbbf")};
}

void TestTextSlices::decodesEachFieldOnItsOwn()
{
    QFETCH(QByteArray, codec);
    QFETCH(QList<QByteArray>, fields);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    // Twice over, so that every field also follows every other.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < fields.size(); ++i) {
            const QByteArray &f = fields.at(i);
            QCOMPARE(TextSlices::decode(c, f.constData(), f.size()), fieldOnItsOwn(c, f, undefinedBytes(codec)));
        }
    }
}

void TestTextSlices::everyByteAndPairAsTheCodec_data()
{
    QTest::addColumn<QByteArray>("codec");
    for (const char *name : {"GB18030", "GBK", "GB2312", "Big5", "Big5-HKSCS", "Shift_JIS", "EUC-JP", "EUC-KR",
                             "IBM437", "IBM850", "IBM866", "windows-1250", "windows-1251", "windows-1252", "UTF-8"})
        QTest::newRow(name) << QByteArray(name);
}

void TestTextSlices::everyByteAndPairAsTheCodec()
{
    QFETCH(QByteArray, codec);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    const QByteArray undefined = undefinedBytes(codec);
    QString undefinedCharacters;
    // Every byte alone: those the codec reads as a C1 control or a private-use
    // character are the listed ones, and show as U+FFFD.
    for (int b = 0x80; b < 0x100; ++b) {
        const QByteArray byte(1, char(b));
        const QString own = c->toUnicode(byte);
        const bool listed = undefined.contains(char(b));
        const bool odd = own.size() == 1 && isControlOrPrivateUse(own.at(0).unicode());
        if (listed != odd)
            QFAIL(qPrintable(QStringLiteral("byte %1 reads as %2").arg(b, 2, 16).arg(QString::fromLatin1(own.toUtf8().toHex()))));
        if (listed)
            undefinedCharacters += own;
        QCOMPARE(TextSlices::decode(c, byte), fieldOnItsOwn(c, byte, undefined));
    }
    // Every pair from a byte 0x80 on: a pair that reads as one character keeps it
    // (no character of the encoding is taken for an undefined byte), the rest as
    // the bytes alone.
    for (int b1 = 0x80; b1 < 0x100; ++b1) {
        for (int b2 = 0; b2 < 0x100; ++b2) {
            const QByteArray pair{char(b1), char(b2)};
            const QString got = TextSlices::decode(c, pair);
            const QString own = c->toUnicode(pair);
            if ((own.size() == 1 && undefinedCharacters.contains(own)) || got != fieldOnItsOwn(c, pair, undefined))
                QFAIL(qPrintable(QStringLiteral("pair %1 reads as %2").arg(QString::fromLatin1(pair.toHex()),
                                                                          QString::fromLatin1(got.toUtf8().toHex()))));
        }
    }
}

void TestTextSlices::decodesRandomBytesAsTheCodec_data()
{
    QTest::addColumn<QByteArray>("codec");
    for (const char *name : {"GB18030", "GBK", "GB2312", "Big5", "UTF-8", "windows-1252", "IBM437", "ISO-8859-1"})
        QTest::newRow(name) << QByteArray(name);
}

void TestTextSlices::decodesRandomBytesAsTheCodec()
{
    QFETCH(QByteArray, codec);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    // Bytes drawn mostly from the ranges of lead, trail and four-byte digits, so
    // that whole, cut and broken sequences all come up, fields following fields.
    QRandomGenerator random(20240103);
    const QByteArray alphabet = hex("81 82 a1 a4 b0 d6 e4 ef fe ff 80 30 35 39 40 41 5a 61 7e 7f d0 ad bb bf 0a 20 1a");
    for (int i = 0; i < 20000; ++i) {
        QByteArray field(int(random.bounded(7)), Qt::Uninitialized);
        for (char &b : field)
            b = random.bounded(4) == 0 ? char(random.bounded(256)) : alphabet.at(int(random.bounded(alphabet.size())));
        const QString expected = fieldOnItsOwn(c, field, undefinedBytes(codec));
        const QString got = TextSlices::decode(c, field.constData(), field.size());
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("field %1 (%2)").arg(i).arg(QString::fromLatin1(field.toHex(' ')))));
    }
}

void TestTextSlices::encodesAsTheCodec_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QStringList>("texts");
    const QStringList texts{QStringLiteral("中文"),
                            QStringLiteral("plain"),
                            QString(),
                            QStringLiteral("混合 text €"),
                            QStringLiteral("😀 beyond the BMP"),
                            QString(QChar(0xd83d)) + QStringLiteral("lone high surrogate"),
                            QStringLiteral("ends with a lone one ") + QChar(0xd83d),
                            QString(QChar(0xdc00)),
                            QStringLiteral("ÄÖÜ ß"),
                            QStringLiteral("second line\n")};
    for (const char *name : {"GB18030", "GBK", "Big5", "UTF-8", "windows-1252"})
        QTest::newRow(name) << QByteArray(name) << texts;
}

void TestTextSlices::encodesAsTheCodec()
{
    QFETCH(QByteArray, codec);
    QFETCH(QStringList, texts);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    for (int round = 0; round < 2; ++round) {
        for (const QString &t : texts)
            QCOMPARE(TextSlices::encode(c, t), c->fromUnicode(t));
    }
}

// The bytes a trimmed value stands for: the blanks go by their encoded bytes, the
// bytes that are no text stay; a text that is no trim of the stored one has none.
void TestTextSlices::shownBytesOfATrimmedValue_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("bytes");
    const QString bad(QChar(QChar::ReplacementCharacter));
    QTest::newRow("both sides") << QByteArray("Big5") << QByteArray("  \xa4\xa4\xff  ")
                                << QString::fromUtf8("中") + bad << QByteArray("\xa4\xa4\xff");
    QTest::newRow("left only") << QByteArray("Big5") << QByteArray("  \xa4\xa4\xff  ")
                               << QString::fromUtf8("中") + bad + "  " << QByteArray("\xa4\xa4\xff  ");
    QTest::newRow("right only") << QByteArray("GB18030") << QByteArray(" \xff\xd6\xd0 ")
                                << " " + bad + QString::fromUtf8("中") << QByteArray(" \xff\xd6\xd0");
    QTest::newRow("ideographic space trimmed") << QByteArray("GB18030") << QByteArray("\xa1\xa1\xff\xa1\xa1")
                                               << bad << QByteArray("\xff");
    QTest::newRow("not a trim") << QByteArray("GB18030") << QByteArray("ab\xff") << "b" + bad << QByteArray();
    QTest::newRow("another text") << QByteArray("Shift_JIS") << QByteArray("\x82\xa0\xff") << QString("x")
                                  << QByteArray();
}

void TestTextSlices::shownBytesOfATrimmedValue()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, bytes);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    QCOMPARE(TextSlices::shownBytes(c, stored, shown).toHex(' '), bytes.toHex(' '));
}

// A record whose fields are counted in characters, sliced back into bytes at
// every character, against the slices of the decoded text.
void TestTextSlices::characterStartsSliceARecord()
{
    for (const char *name : {"GB18030", "Big5", "Shift_JIS", "EUC-KR", "UTF-8"}) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        QVERIFY(codec);
        const QString text = QString::fromUtf8("ab中文 x") + QChar(0x3042);
        QByteArray bytes = codec->fromUnicode(text);
        const int cut = bytes.size();
        bytes += "\xff" + codec->fromUnicode(QStringLiteral("yz"));
        const QString decoded = TextSlices::decode(codec, bytes);
        const QVector<int> starts = TextSlices::characterStarts(codec, bytes, decoded);
        QCOMPARE(starts.size(), decoded.size() + 1);
        for (int chars = 0; chars <= decoded.size(); ++chars) {
            QVERIFY2(chars == 0 || starts.at(chars) > starts.at(chars - 1),
                     qPrintable(QStringLiteral("%1: %2 characters").arg(name).arg(chars)));
            QCOMPARE(TextSlices::decode(codec, bytes.constData(), starts.at(chars)), decoded.left(chars));
        }
        QCOMPARE(starts.last(), bytes.size());
        QCOMPARE(starts.at(text.size()), cut);
        // Bytes that are not the decoded text have no starts.
        QVERIFY(TextSlices::characterStarts(codec, bytes, decoded + QLatin1Char('!')).isEmpty());
        QVERIFY(TextSlices::characterStarts(codec, bytes + "!", decoded).isEmpty());
    }
}

// The rule: the bytes are cut into one piece per character, each piece
// decoding to its character alone (one to four bytes; a surrogate pair is one
// character). Random bytes, mostly the pieces of characters of several bytes,
// cut and put together at random, of every length from a few bytes to several
// times the bytes looked ahead: the starts found are such a cut, and where the
// rule leaves one cut only, the starts are found, and are that cut.
void TestTextSlices::characterStartsAsTheWholeTextReadsThem_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QStringList>("pieces"); // hex, the stuff of the records
    QTest::newRow("UTF-8") << QByteArray("UTF-8")
                           << QStringList{"41", "20", "c3a9", "e4b8ad", "f09f9880", "e4", "e4b8", "f09f", "f09f98",
                                          "c3", "80", "b8", "ff", "eda080", "f4908080"};
    QTest::newRow("GB18030") << QByteArray("GB18030")
                             << QStringList{"41", "30", "d6d0", "81308130", "81", "8130", "813081", "ff", "80",
                                            "a1a1", "fe"};
    QTest::newRow("GBK") << QByteArray("GBK") << QStringList{"41", "40", "d6d0", "d6", "ff", "80", "8140"};
    QTest::newRow("Big5") << QByteArray("Big5") << QStringList{"41", "40", "a4a4", "a4", "80", "ff", "c6a1", "f9"};
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS")
                               << QStringList{"41", "20", "82a0", "82", "ff", "a0", "8140", "e0"};
    QTest::newRow("EUC-KR") << QByteArray("EUC-KR") << QStringList{"41", "b0a1", "b0", "ff", "80", "a1"};
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QStringList{"41", "e9", "81", "8d"};
}

void TestTextSlices::characterStartsAsTheWholeTextReadsThem()
{
    QFETCH(QByteArray, codec);
    QFETCH(QStringList, pieces);
    QTextCodec *c = QTextCodec::codecForName(codec);
    QVERIFY(c);
    QRandomGenerator random(43);
    int unique = 0;
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes;
        const int count = 1 + int(random.bounded(round % 3 == 0 ? 30 : 8));
        for (int i = 0; i < count; ++i)
            bytes += QByteArray::fromHex(pieces.at(int(random.bounded(pieces.size()))).toLatin1());
        const QString decoded = TextSlices::decode(c, bytes);
        const int n = bytes.size();
        const int size = decoded.size();
        // The characters from k on, as whole characters (a pair is one).
        auto unitsAt = [&](int k) {
            return decoded.at(k).isHighSurrogate() && k + 1 < size && decoded.at(k + 1).isLowSurrogate() ? 2 : 1;
        };
        auto piece = [&](int at, int k, int m) {
            return at + m <= n && TextSlices::decode(c, bytes.constData() + at, m) == decoded.mid(k, unitsAt(k));
        };
        // ways[at][k]: the cuts of the bytes from `at` on into the characters
        // from k on (2 for two or more), tried every way from the end.
        QVector<QVector<int>> ways(n + 2, QVector<int>(size + 2, 0));
        ways[n][size] = 1;
        for (int at = n - 1; at >= 0; --at) {
            for (int k = size - 1; k >= 0; --k) {
                int w = 0;
                for (int m = 1; m <= 4; ++m) {
                    if (piece(at, k, m))
                        w = qMin(2, w + ways[at + m][k + unitsAt(k)]);
                }
                ways[at][k] = w;
            }
        }
        const QVector<int> starts = TextSlices::characterStarts(c, bytes, decoded);
        const QString where = QString::fromLatin1(bytes.toHex(' '));
        if (!starts.isEmpty()) {
            for (int k = 0; k < size; k += unitsAt(k)) {
                const int next = starts.at(k + unitsAt(k));
                QVERIFY2(piece(starts.at(k), k, next - starts.at(k)),
                         qPrintable(QStringLiteral("%1: character %2 at %3").arg(where).arg(k).arg(starts.at(k))));
            }
            QCOMPARE(starts.last(), n);
        }
        if (ways[0][0] == 1) {
            ++unique;
            QVERIFY2(!starts.isEmpty(), qPrintable(where));
        }
    }
    // Most records leave the rule one cut only.
    QVERIFY2(unique > 300, qPrintable(QString::number(unique)));
}

QTEST_GUILESS_MAIN(TestTextSlices)
#include "tst_textslices.moc"
