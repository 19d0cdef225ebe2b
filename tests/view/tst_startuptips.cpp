/*
 * Checks two text tables. The first holds the startup tips with their greeting and late-night
 * override. The second names control characters, space-like characters and Private Use Area
 * characters. buildTipsList puts the configuration folder into one tip, tipText picks a tip by
 * index and hour, and randomTipText picks one at random for a given time. specialCharacterHash
 * names invisible characters, and gb18030PUAHash notes PUA code points, some with a standard
 * character advised instead. The last test checks each such piece of advice against the GB18030
 * codec itself.
 */
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QtTest>

#include "view/charactertables.h"
#include "view/startuptips.h"

class TestStartupTips : public QObject
{
    Q_OBJECT

private slots:
    void tipsList_data();
    void tipsList();
    void tipsListIsComplete();
    void tipForHour_data();
    void tipForHour();
    void randomTipComesFromTheList();

    void specialCharacterNames_data();
    void specialCharacterNames();
    void specialCharacterKeys();
    void puaNotes_data();
    void puaNotes();
    void puaAdviceCodesAreConsistent();
};

// The path holds a space and non-ASCII text, so the tests show the folder is inserted exactly as
// given.
static const QString kConfigPath = QStringLiteral("/opt/测试 tav/config/");

void TestStartupTips::tipsList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The rows check the first and last index, the tip with the folder, and tips whose punctuation
    // differs, so a changed comma or a dropped ellipsis is caught.
    QTest::newRow("first") << 0 << QStringLiteral("导出数据到Excel,可以使用excel进行强大的筛选、统计、分析...");
    QTest::newRow("config folder")
        << 13
        << QStringLiteral("你可以在/opt/测试 tav/config/目录下进行配置文件修改,可以让工具支持新增的各种OFD/类OFD文件...");
    QTest::newRow("full-width comma")
        << 20 << QStringLiteral("尝试使用本工具解析各种固定分隔符文件吧，比excel更好的数据展示方式,且支持导出excel...");
    QTest::newRow("no ellipsis") << 21
                                 << QStringLiteral("创建一个本软件的桌面图标,直接拖放文件到图标上即可打开文件,只需一步即可直达");
    QTest::newRow("last") << 44 << QStringLiteral("ZIP格式的压缩包可以尝试直接使用工具自动化解压并解析，快捷方便...");
}

void TestStartupTips::tipsList()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    const QStringList tips = StartupTips::buildTipsList(kConfigPath);
    // QStringList::value returns an empty string past the end, so a shorter list fails the
    // comparison instead of crashing.
    QCOMPARE(tips.value(index), text);
}

void TestStartupTips::tipsListIsComplete()
{
    const QStringList tips = StartupTips::buildTipsList(kConfigPath);
    // There are 45 tips, all distinct, so the set built from them must also hold 45.
    QCOMPARE(tips.size(), 45);
    QCOMPARE(QSet<QString>(tips.begin(), tips.end()).size(), 45);
    // Only the one tip names the configuration folder.
    int withPath = 0;
    for (const QString &tip : tips)
        withPath += tip.contains(kConfigPath) ? 1 : 0;
    QCOMPARE(withPath, 1);
}

void TestStartupTips::tipForHour_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The test expects the late-night message for hours 23 to 4, and the indexed tip after the
    // greeting for hours 5 to 22.
    const QString night = QStringLiteral("温馨提示:深夜了,请注意休息哟!如果你还在坚持排查生产问题,那就祝你好运吧!");
    const QString tip3 = QStringLiteral("温馨提示:导出数据到Html,可以在浏览器中浏览数据,或者发送给其他人便捷浏览数据...");
    QTest::newRow("midnight") << 0 << 2 << night;
    QTest::newRow("4 o'clock") << 4 << 2 << night;
    QTest::newRow("5 o'clock") << 5 << 2 << tip3;
    QTest::newRow("22 o'clock") << 22 << 2 << tip3;
    QTest::newRow("23 o'clock") << 23 << 2 << night;
    // An index outside 0 to 44 yields only the greeting.
    QTest::newRow("index past the end") << 12 << 45 << QStringLiteral("温馨提示:");
    QTest::newRow("negative index") << 12 << -1 << QStringLiteral("温馨提示:");
}

void TestStartupTips::tipForHour()
{
    QFETCH(int, hour);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(StartupTips::tipText(StartupTips::buildTipsList(kConfigPath), index, hour), expected);
}

void TestStartupTips::randomTipComesFromTheList()
{
    const QStringList tips = StartupTips::buildTipsList(kConfigPath);
    // One second before 23:00 still gives a normal tip, while 23:00 itself gives the late-night
    // message.
    const QDateTime lateEvening(QDate(2024, 3, 1), QTime(22, 59, 59));
    const QDateTime night(QDate(2024, 3, 1), QTime(23, 0, 0));
    QSet<QString> seen;
    for (int i = 0; i < 400; ++i) {
        const QString text = StartupTips::randomTipText(tips, lateEvening);
        QVERIFY(text.startsWith(QStringLiteral("温馨提示:")));
        // The greeting is 5 characters long, so mid(5) is the tip itself, which must be in the
        // list.
        QVERIFY2(tips.contains(text.mid(5)), qPrintable(text));
        seen.insert(text);
    }
    // 400 draws from 45 tips: a generator stuck on one index would show up here.
    QVERIFY(seen.size() > 20);
    QVERIFY(StartupTips::randomTipText(tips, night).contains(QStringLiteral("深夜了")));
    // An empty list must not be indexed.
    QCOMPARE(StartupTips::randomTipText(QStringList(), lateEvening), QStringLiteral("温馨提示:"));
}

void TestStartupTips::specialCharacterNames_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<QString>("text");
    // Texts must match exactly; EM QUAD and EN SPACE carry the bare English name with no
    // translation.
    QTest::newRow("NUL") << 0x0000u << QStringLiteral("NUL (null):空字符");
    QTest::newRow("SOH") << 0x0001u << QStringLiteral("SOH (start of headling):标题开始");
    QTest::newRow("HT") << 0x0009u << QStringLiteral("HT (horizontal tab):水平制表符");
    QTest::newRow("LF") << 0x000Au << QStringLiteral("LF (NL line feed new line):换行键");
    QTest::newRow("FF") << 0x000Cu << QStringLiteral("FF (NP form feed new page):换页键");
    QTest::newRow("CR") << 0x000Du << QStringLiteral("CR (carriage return):回车键");
    QTest::newRow("ESC") << 0x001Bu << QStringLiteral("ESC (escape):溢出");
    QTest::newRow("SP") << 0x0020u << QStringLiteral("SP (space):空格");
    QTest::newRow("DEL") << 0x007Fu << QStringLiteral("DEL (delete):删除");
    QTest::newRow("EN QUAD") << 0x2000u << QStringLiteral("EN QUAD:en四元");
    QTest::newRow("EM QUAD") << 0x2001u << QStringLiteral("EM QUAD");
    QTest::newRow("EN SPACE") << 0x2002u << QStringLiteral("EN SPACE");
    QTest::newRow("EM SPACE") << 0x2003u << QStringLiteral("EM SPACE:Em空间");
    QTest::newRow("FOUR-PER-EM") << 0x2005u << QStringLiteral("FOUR-PER-EM SPACE:每em四个空格");
    QTest::newRow("SIX-PER-EM") << 0x2006u << QStringLiteral("SIX-PER-EM SPACE:六个/em空间");
    QTest::newRow("HAIR SPACE") << 0x200Au << QStringLiteral("HAIR SPACE:发际空间");
    QTest::newRow("ZWSP") << 0x200Bu << QStringLiteral("ZERO WIDTH SPACE:零宽空格");
    QTest::newRow("ZWJ") << 0x200Du << QStringLiteral("ZERO WIDTH JOINER:零宽连字");
    QTest::newRow("LINE SEPARATOR") << 0x2028u << QStringLiteral("LINE SEPARATOR:线路分离器");
    QTest::newRow("NNBSP") << 0x202Fu << QStringLiteral("NARROW NO-BREAK SPACE:窄的不间断空间");
    QTest::newRow("WORD JOINER") << 0x2060u << QStringLiteral("WORD JOINER:字连接符");
    QTest::newRow("PDI") << 0x2069u << QStringLiteral("POP DIRECTIONAL ISOLATE:流行方向隔离");
}

void TestStartupTips::specialCharacterNames()
{
    QFETCH(uint, key);
    QFETCH(QString, text);
    // QHash::value returns an empty string for a missing key, so an absent entry fails the
    // comparison.
    QCOMPARE(CharacterTables::specialCharacterHash().value(key), text);
}

void TestStartupTips::specialCharacterKeys()
{
    const QHash<uint, QString> names = CharacterTables::specialCharacterHash();
    // There are 75 entries, covering every code from 0 to 0x20 as well as 0x7F.
    QCOMPARE(names.size(), 75);
    for (uint c = 0; c <= 0x20; ++c)
        QVERIFY2(names.contains(c), qPrintable(QString::number(c, 16)));
    QVERIFY(names.contains(0x7F));
    // Visible or ordinary characters nearby are not named.
    for (uint c : {0x21u, 0x7Eu, 0x80u, 0xA0u, 0xFEFFu, 0x2010u, 0x2012u, 0x2025u, 0x2026u, 0x2065u, 0x2070u})
        QVERIFY2(!names.contains(c), qPrintable(QString::number(c, 16)));
    // Every entry reads "NAME:中文" or, for ASCII, "ABBR (english):中文"; only
    // U+2001 and U+2002 carry the bare name.
    const QRegularExpression ascii(QStringLiteral("^[A-Z0-9]{2,3} \\([A-Za-z0-9 .]+\\):\\S+$"));
    // Keys below 0x80 use the ASCII pattern above. Higher keys need an upper-case name, then a
    // colon, then text without spaces.
    const QRegularExpression unicode(QStringLiteral("^[A-Z][A-Z -]+:\\S+$"));
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // These two keys have no translation, so neither pattern would match them.
        if (it.key() == 0x2001 || it.key() == 0x2002)
            continue;
        const QRegularExpression &pattern = it.key() < 0x80 ? ascii : unicode;
        QVERIFY2(pattern.match(it.value()).hasMatch(), qPrintable(it.value()));
    }
}

void TestStartupTips::puaNotes_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<QString>("text");
    // The rows cover a two-byte GB18030 code, a supplementary-plane character, a code just after
    // FE7F and a four-byte code in the BMP. Three keys have no advice.
    QTest::newRow("two-byte code") << 0xE82Fu << QStringLiteral("PUA码字符,建议使用正式码【㳠,Unicode码3CE0,GB18030码FE6A】");
    QTest::newRow("supplementary plane")
        << 0xE26Eu << QStringLiteral("PUA码字符,建议使用正式码【𫢸,Unicode码2B8B8,GB18030码9839C534】");
    QTest::newRow("䦶") << 0xE853u << QStringLiteral("PUA码字符,建议使用正式码【䦶,Unicode码49B6,GB18030码FE8F】");
    QTest::newRow("after FE7F") << 0xE844u << QStringLiteral("PUA码字符,建议使用正式码【䜣,Unicode码4723,GB18030码FE80】");
    QTest::newRow("BMP four-byte") << 0xE295u << QStringLiteral("PUA码字符,建议使用正式码【鿍,Unicode码9FCD,GB18030码82359332】");
    QTest::newRow("no advice E816") << 0xE816u << QStringLiteral("PUA码字符");
    QTest::newRow("no advice E864") << 0xE864u << QStringLiteral("PUA码字符");
    QTest::newRow("no advice E7C7") << 0xE7C7u << QStringLiteral("PUA码字符");
}

void TestStartupTips::puaNotes()
{
    QFETCH(uint, key);
    QFETCH(QString, text);
    QCOMPARE(CharacterTables::gb18030PUAHash().value(key), text);
}

void TestStartupTips::puaAdviceCodesAreConsistent()
{
    const QHash<uint, QString> notes = CharacterTables::gb18030PUAHash();
    const QHash<uint, QString> names = CharacterTables::specialCharacterHash();
    // There are 85 notes: 60 give advice, as counted at the end, and the rest are the bare note.
    QCOMPARE(notes.size(), 85);
    QTextCodec *gb18030 = QTextCodec::codecForName("GB18030");
    // QTextCodec::codecForName returns null when the codec is not available, so the test stops
    // here instead of using a null pointer.
    QVERIFY(gb18030);

    // The captures are the advised character, its Unicode code in upper-case hex, and its GB18030
    // bytes in hex.
    const QRegularExpression advice(
        QStringLiteral("^PUA码字符,建议使用正式码【(.+),Unicode码([0-9A-F]+),GB18030码([0-9A-F]+)】$"));
    int advised = 0;
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        const QString where = QString::number(it.key(), 16);
        // Every key must lie in the BMP Private Use Area, U+E000 to U+F8FF, and none may also
        // appear in the special-character table.
        QVERIFY2(it.key() >= 0xE000 && it.key() <= 0xF8FF, qPrintable(where));
        QVERIFY2(!names.contains(it.key()), qPrintable(where));
        if (it.value() == QStringLiteral("PUA码字符"))
            continue;
        const QRegularExpressionMatch m = advice.match(it.value());
        QVERIFY2(m.hasMatch(), qPrintable(it.value()));
        ++advised;
        // toUcs4 joins surrogate pairs, so a supplementary character such as U+2B8B8 counts as one
        // code point. The note must name exactly one character.
        const QVector<uint> standard = m.captured(1).toUcs4();
        QCOMPARE(standard.size(), 1);
        // The code in the note must be that code point in upper-case hex, without leading zeros.
        QCOMPARE(m.captured(2), QString::number(standard.first(), 16).toUpper());
        const QByteArray gbBytes = QByteArray::fromHex(m.captured(3).toLatin1());
        // GB18030 codes are 2 or 4 bytes, and decoding them with the codec must give back the
        // advised character.
        QVERIFY2(gbBytes.size() == 2 || gbBytes.size() == 4, qPrintable(it.value()));
        QCOMPARE(gb18030->toUnicode(gbBytes), m.captured(1));
        // For keys E81A to E863 the code follows from the key: FE50 plus the key's distance from
        // E815, with FE7F skipped. E82F gives FE50 + 1A = FE6A. E844 gives FE7F, which moves to
        // FE80. E853 gives FE8E, which moves to FE8F.
        if (it.key() >= 0xE81A && it.key() <= 0xE863) {
            uint code = 0xFE50 + (it.key() - 0xE815);
            if (code >= 0xFE7F)
                ++code;
            QCOMPARE(m.captured(3), QString::number(code, 16).toUpper());
        }
    }
    // Any note that is neither the bare note nor in the advice form already failed the match
    // check, so this count pins the number of advised entries.
    QCOMPARE(advised, 60);
}

QTEST_GUILESS_MAIN(TestStartupTips)
#include "tst_startuptips.moc"
