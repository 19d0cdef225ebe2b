/*
 * Points the loaders' configuration path at a fresh temporary folder while the object lives, and
 * back at the default when it is destroyed.
 */
#include "support/tempconfigfolder.h"

#include "model/utils.h"

#include <QFile>

TempConfigFolder::TempConfigFolder()
{
    Utils::setConfigPathOverride(dir.path());
}

TempConfigFolder::~TempConfigFolder()
{
    Utils::setConfigPathOverride(QString());
}

void TempConfigFolder::write(const QString &name, const QByteArray &content)
{
    QFile file(dir.path() + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

QString TempConfigFolder::path() const
{
    // The trailing slash lets a caller append a file name directly.
    return dir.path() + QLatin1Char('/');
}

bool TempConfigFolder::isValid() const
{
    return dir.isValid();
}
