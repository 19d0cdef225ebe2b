// Utils::setDefaultWindowFonts: the one place where a window gets its fonts.

#include "model/utils.h"

#include <QObject>
#include <QVariant>

#include "model/logcategories.h"

namespace {

// A family name chosen in the preferences goes into a style sheet. Names such as
// "C059 [UKWN]" hold characters the style-sheet parser refuses, and one refused
// name throws away the whole sheet of every widget: such names are quoted.
// Plain names (letters, digits, blanks, "-", "_", ".") stay as they are.
QString styleSheetFamily(const QString &family)
{
    bool plain = true;
    for (const QChar c : family) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
              || c == QLatin1Char('.'))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return family;
    QString quoted = family;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void Utils::setDefaultWindowFonts(QObject *window, bool mainWindow)
{
    // Every window passes through here; the main window's flag does not change
    // what is applied.
    Q_UNUSED(mainWindow)
    if (window == nullptr) {
        return;
    }
    QString style = fontSizeStand;
    style.append(QStringLiteral("font-family:"));
    if (!firstUIFontGlobal.isEmpty()) {
        style.append(styleSheetFamily(firstUIFontGlobal)).append(QLatin1Char(','));
    }
    style.append(QStringLiteral("WenQuanYi Zen Hei,Simsun,SimSun-ExtB,TH-Sung-TP0,TH-Sung-TP2,"
                                "Alibaba PuHuiTi 3.0,Alibaba PuHuiTi 3.0 55 Regular L3,"
                                "Alibaba PuHuiTi 3 55 Regular L3,Alibaba PuHuiTi 3.0 55 Regular,"
                                "Alibaba PuHuiTi 3 55 Regular,sans-serif"));
    if (!firstRareCharactersFontGlobal.isEmpty()) {
        style.append(QLatin1Char(',')).append(styleSheetFamily(firstRareCharactersFontGlobal));
    }
    style.append(QLatin1Char(';'));
    qCDebug(lcFonts).noquote() << QStringLiteral("样式信息:") << style;

    // A widget's own rules (a sheet with selectors, such as the borders of the main
    // window's frames) are taken at its first font pass and kept at every later
    // one. A sheet of plain declarations is the fonts of an earlier pass, or a
    // form's font, and is replaced.
    const char *const ownRulesProperty = "ownStyleSheetRules";
    QVariant ownRules = window->property(ownRulesProperty);
    if (!ownRules.isValid()) {
        const QString current = window->property("styleSheet").toString();
        ownRules = current.contains(QLatin1Char('{')) ? current : QString();
        window->setProperty(ownRulesProperty, ownRules);
    }
    const QString rules = ownRules.toString();
    // Plain declarations of a sheet apply to the widget and everything in it, as
    // the universal selector does.
    window->setProperty("styleSheet",
                        rules.isEmpty() ? style : QStringLiteral("*{") + style + QLatin1Char('}') + rules);
}
