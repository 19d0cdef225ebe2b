/*
 * Checks that Utils::setDefaultWindowFonts builds a window's style sheet from three globals: the
 * size text, the interface font and the rare-character font. Each data row sets those globals,
 * builds a fresh widget, and compares the sheet text exactly. It then polishes the widget to
 * confirm the sheet parsed. cleanup clears the globals after every row so that no row's fonts
 * reach the next.
 */
#include "model/utils.h"

#include <QWidget>
#include <QtTest>

// The font declaration every window gets: size text, the interface font first,
// the fixed fallback families, the rare-character font last.
class TestWindowFonts : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetText_data();
    void styleSheetText();
    void cleanup();
};

namespace {
// The fixed fallback list that every expected sheet carries between the interface font and the
// rare-character font, joined by commas with no spaces.
const QString fallbackFamilies = QStringLiteral(
    "WenQuanYi Zen Hei,Simsun,SimSun-ExtB,TH-Sung-TP0,TH-Sung-TP2,Alibaba PuHuiTi 3.0,"
    "Alibaba PuHuiTi 3.0 55 Regular L3,Alibaba PuHuiTi 3 55 Regular L3,Alibaba PuHuiTi 3.0 55 Regular,"
    "Alibaba PuHuiTi 3 55 Regular,sans-serif");
}

void TestWindowFonts::styleSheetText_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("uiFont");
    QTest::addColumn<QString>("rareFont");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<QString>("expected");

    const QString size13 = QStringLiteral("font-size:13px;");
    QTest::newRow("no fonts configured") << size13 << QString() << QString() << false
                                         << size13 + "font-family:" + fallbackFamilies + ";";
    QTest::newRow("interface font comes first") << QStringLiteral("font-size:15px;") << QStringLiteral("Noto Sans CJK SC")
                                                << QString() << false
                                                << "font-size:15px;font-family:Noto Sans CJK SC," + fallbackFamilies + ";";
    QTest::newRow("rare-character font comes last") << size13 << QString() << QStringLiteral("HanaMinA") << false
                                                    << size13 + "font-family:" + fallbackFamilies + ",HanaMinA;";
    QTest::newRow("both, main window flag changes nothing")
        << size13 << QStringLiteral("Noto Sans") << QStringLiteral("HanaMinB") << true
        << size13 + "font-family:Noto Sans," + fallbackFamilies + ",HanaMinB;";
    // A name with brackets is wrapped in double quotes, and a quote inside a name is escaped with
    // a backslash within its quotes; the expected string shows both.
    QTest::newRow("names the style-sheet parser refuses are quoted")
        << size13 << QStringLiteral("C059 [UKWN]") << QStringLiteral("Odd\"Name") << false
        << size13 + "font-family:\"C059 [UKWN]\"," + fallbackFamilies + ",\"Odd\\\"Name\";";
    QTest::newRow("Chinese family names stay plain")
        << size13 << QStringLiteral("文泉驿正黑") << QString() << false
        << size13 + "font-family:文泉驿正黑," + fallbackFamilies + ";";
}

void TestWindowFonts::styleSheetText()
{
    QFETCH(QString, size);
    QFETCH(QString, uiFont);
    QFETCH(QString, rareFont);
    QFETCH(bool, mainWindow);
    QFETCH(QString, expected);

    // setDefaultWindowFonts reads these globals, so they must be set before the call below.
    fontSizeStand = size;
    firstUIFontGlobal = uiFont;
    firstRareCharactersFontGlobal = rareFont;
    QWidget window;
    Utils::setDefaultWindowFonts(&window, mainWindow);
    QCOMPARE(window.styleSheet(), expected);
    // The sheet must parse: a refused sheet gives the widget no font-size at all.
    window.ensurePolished();
    // mid(10, 2) takes the two characters after "font-size:", so "font-size:15px;" gives 15; every
    // row uses a two-digit size.
    QCOMPARE(window.font().pixelSize(), size.mid(10, 2).toInt());
}

void TestWindowFonts::cleanup()
{
    // QTest runs this after every data row, so each row starts again from empty globals.
    fontSizeStand.clear();
    firstUIFontGlobal.clear();
    firstRareCharactersFontGlobal.clear();
}

QTEST_MAIN(TestWindowFonts)
#include "tst_gui_windowfonts.moc"
