#ifndef LAUNCHERDOUBLE_H
#define LAUNCHERDOUBLE_H

#include <QList>
#include <QStringList>
#include <QUrl>

#include "frame/modalrunner.h"

// Stands in for the desktop in GUI tests: records the URLs to open and the
// programs to start, and answers as told. Install it with
// DesktopLauncher::setInstance and remove it again with setInstance(nullptr).
class LauncherDouble : public DesktopLauncher
{
public:
    QList<QUrl> urls;
    QList<QStringList> starts; // program followed by its arguments
    bool succeed = true;       // the answer of openUrl

    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return succeed;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        starts << (QStringList{program} + arguments);
        return true;
    }
};

#endif // LAUNCHERDOUBLE_H
