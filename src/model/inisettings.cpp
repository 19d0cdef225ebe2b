#include "model/inisettings.h"

#include <QTextCodec>

#include <algorithm>

IniSettings::IniSettings(const QString &path)
    : settings(path, QSettings::IniFormat)
{
    settings.setIniCodec("UTF-8");
    const QStringList readerGroups = settings.childGroups();
    for (const QString &readerGroup : readerGroups) {
        const QString name = decodeReaderName(readerGroup);
        Group &group = groups[name];
        settings.beginGroup(readerGroup);
        const QStringList readerKeys = settings.childKeys();
        settings.endGroup();
        for (const QString &readerKey : readerKeys) {
            const QString key = decodeReaderName(readerKey);
            if (!group.readerPaths.contains(key)) {
                group.keys.append(key);
            }
            group.readerPaths.insert(key, readerGroup + QLatin1Char('/') + readerKey);
        }
    }
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        std::sort(it->keys.begin(), it->keys.end());
        groupNames.append(it.key());
    }
    std::sort(groupNames.begin(), groupNames.end());
}

QString IniSettings::decodeReaderName(const QString &name)
{
    bool high = false;
    for (const QChar c : name) {
        if (c.unicode() > 0xFF) {
            return name; // already decoded by the reader (%U escape)
        }
        if (c.unicode() >= 0x80) {
            high = true;
        }
    }
    if (!high) {
        return name;
    }
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    const QByteArray bytes = name.toLatin1();
    QTextCodec::ConverterState state;
    const QString decoded = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        return name; // not UTF-8 after all: keep what the reader gave
    }
    return decoded;
}

QStringList IniSettings::childGroups() const
{
    return groupNames;
}

bool IniSettings::hasGroup(const QString &group) const
{
    return groups.contains(group);
}

QStringList IniSettings::childKeys(const QString &group) const
{
    const auto it = groups.constFind(group);
    return it == groups.constEnd() ? QStringList() : it->keys;
}

bool IniSettings::contains(const QString &group, const QString &key) const
{
    const auto it = groups.constFind(group);
    return it != groups.constEnd() && it->readerPaths.contains(key);
}

QVariant IniSettings::value(const QString &group, const QString &key) const
{
    const auto it = groups.constFind(group);
    if (it == groups.constEnd()) {
        return QVariant();
    }
    const auto path = it->readerPaths.constFind(key);
    if (path == it->readerPaths.constEnd()) {
        return QVariant();
    }
    return settings.value(path.value());
}

QString IniSettings::text(const QString &group, const QString &key) const
{
    return value(group, key).toString();
}

QStringList IniSettings::list(const QString &group, const QString &key) const
{
    return value(group, key).toStringList();
}
