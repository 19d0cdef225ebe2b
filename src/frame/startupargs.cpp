/*
 * Returns the first existing non-folder argument after argument zero that is not the program.
 */
#include "frame/startupargs.h"

#include <QFileInfo>

QString StartupArgs::pendingFileFromArguments(const QStringList &arguments, const QString &programPath)
{
    const QString programCanonical = QFileInfo(programPath).canonicalFilePath();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &path = arguments.at(i);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            continue;
        // Canonical paths also catch a link or relative path to the program; an empty one never
        // matches.
        if (path == programPath || (!programCanonical.isEmpty() && info.canonicalFilePath() == programCanonical))
            continue;
        return path;
    }
    return QString();
}
