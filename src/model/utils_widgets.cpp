// Utils::setDefaultWindowFonts: the one place where a window gets its fonts.

#include "model/utils.h"

#include <QDebug>
#include <QWidget>

void Utils::setDefaultWindowFonts(QWidget *window, bool mainWindow)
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
        style.append(firstUIFontGlobal).append(QLatin1Char(','));
    }
    style.append(QStringLiteral("WenQuanYi Zen Hei,Simsun,SimSun-ExtB,TH-Sung-TP0,TH-Sung-TP2,"
                                "Alibaba PuHuiTi 3.0,Alibaba PuHuiTi 3.0 55 Regular L3,"
                                "Alibaba PuHuiTi 3 55 Regular L3,Alibaba PuHuiTi 3.0 55 Regular,"
                                "Alibaba PuHuiTi 3 55 Regular,sans-serif"));
    if (!firstRareCharactersFontGlobal.isEmpty()) {
        style.append(QLatin1Char(',')).append(firstRareCharactersFontGlobal);
    }
    style.append(QLatin1Char(';'));
    qDebug().noquote() << QStringLiteral("样式信息:") << style;
    window->setStyleSheet(style);
}
