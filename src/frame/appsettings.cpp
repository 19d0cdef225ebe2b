#include "frame/appsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char *const kGroup = "setting";

QSettings::Status writeAll(QSettings &ini, const AppSettings &s)
{
    ini.beginGroup(QLatin1String(kGroup));
    ini.setValue(QStringLiteral("compresslevel"), s.compressLevel);
    ini.setValue(QStringLiteral("defaultviewmode"), s.defaultViewMode);
    ini.setValue(QStringLiteral("defaultnewfilemode"), s.defaultNewFileMode);
    ini.setValue(QStringLiteral("defaultpagesizetype"), s.defaultPageSizeType);
    ini.setValue(QStringLiteral("firstuifont"), s.firstUIFont);
    ini.setValue(QStringLiteral("firstrarecharactersfont"), s.firstRareCharactersFont);
    ini.setValue(QStringLiteral("enablefieldcheck"), s.enableFieldCheck ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(QStringLiteral("standfontsize"), s.standFontSize);
    ini.endGroup();
    ini.sync();
    return ini.status();
}

// Exactly one of the texts "0".."max" gives its number; anything else gives 0.
int exactChoice(const QString &value, int max)
{
    for (int i = 0; i <= max; ++i) {
        if (value == QString::number(i))
            return i;
    }
    return 0;
}

// An optional sign followed by decimal digits only.
bool isIntegerText(const QString &text)
{
    int i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString SettingsFile::settingsFilePath(const QString &configPath)
{
    return QDir(configPath).filePath(QStringLiteral("Setting.ini"));
}

void SettingsFile::applyValue(AppSettings &settings, const QString &key, const QString &value,
                              const QStringList &installedFamilies)
{
    if (key == QLatin1String("compresslevel")) {
        bool ok = false;
        const qlonglong level = value.toLongLong(&ok, 10);
        if (ok)
            settings.compressLevel = static_cast<int>(qBound<qlonglong>(-1, level, 9));
        else if (isIntegerText(value.trimmed()))
            // Too many digits for a number type, but still an integer out of range.
            settings.compressLevel = value.trimmed().startsWith(QLatin1Char('-')) ? -1 : 9;
        else
            settings.compressLevel = 0;
    } else if (key == QLatin1String("defaultviewmode")) {
        settings.defaultViewMode = exactChoice(value, 1);
    } else if (key == QLatin1String("defaultnewfilemode")) {
        settings.defaultNewFileMode = exactChoice(value, 2);
    } else if (key == QLatin1String("defaultpagesizetype")) {
        settings.defaultPageSizeType = exactChoice(value, 4);
    } else if (key == QLatin1String("enablefieldcheck")) {
        settings.enableFieldCheck = (value == QLatin1String("1"));
    } else if (key == QLatin1String("standfontsize")) {
        settings.standFontSize = exactChoice(value, 2);
    } else if (key == QLatin1String("firstuifont")) {
        if (!value.isEmpty() && installedFamilies.contains(value))
            settings.firstUIFont = value;
    } else if (key == QLatin1String("firstrarecharactersfont")) {
        if (!value.isEmpty() && installedFamilies.contains(value))
            settings.firstRareCharactersFont = value;
    }
}

SettingsFile::ReadResult SettingsFile::readOrCreate(const QString &path, AppSettings &settings,
                                                    const QStringList &installedFamilies)
{
    if (QFileInfo(path).isFile()) {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup(QLatin1String(kGroup));
        const QStringList keys = ini.childKeys();
        for (const QString &key : keys)
            applyValue(settings, key, ini.value(key).toString(), installedFamilies);
        ini.endGroup();
        return ReadResult::Read;
    }

    // Only create the file inside an existing configuration folder.
    QFile file(path);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ReadResult::NotWritable;
    file.write("[setting]");
    file.close();

    AppSettings defaults;
    defaults.compressLevel = settings.compressLevel;
    defaults.defaultViewMode = settings.defaultViewMode;
    defaults.defaultNewFileMode = settings.defaultNewFileMode;
    defaults.defaultPageSizeType = settings.defaultPageSizeType;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return writeAll(ini, defaults) == QSettings::NoError ? ReadResult::CreatedWithDefaults : ReadResult::NotWritable;
}

bool SettingsFile::write(const QString &path, const AppSettings &settings)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return writeAll(ini, settings) == QSettings::NoError;
}

int SettingsFile::pageRowSizeForType(int pageSizeType)
{
    switch (pageSizeType) {
    case 1:
        return 200000;
    case 2:
        return 500000;
    case 3:
        return 1000000;
    case 4:
        return 2000000;
    default:
        return 100000;
    }
}

QString SettingsFile::pageSizeLabelForType(int pageSizeType)
{
    switch (pageSizeType) {
    case 1:
        return QStringLiteral("(20万行/页)");
    case 2:
        return QStringLiteral("(50万行/页)");
    case 3:
        return QStringLiteral("(100万行/页)");
    case 4:
        return QStringLiteral("(200万行/页)");
    default:
        return QStringLiteral("(10万行/页)");
    }
}

QString SettingsFile::fontSizeStyle(int standFontSize)
{
    int px = 13;
    if (standFontSize == 1)
        px = 14;
    else if (standFontSize == 2)
        px = 15;
    return QStringLiteral("font-size:%1px;").arg(px);
}
