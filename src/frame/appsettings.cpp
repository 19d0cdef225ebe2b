#include "frame/appsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "model/filewrites.h"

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

// Every key of every group of the INI file.
QMap<QString, QString> valuesOf(QSettings &ini)
{
    QMap<QString, QString> values;
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys)
        values.insert(key, ini.value(key).toString());
    return values;
}

// The same, for the file at `path` as it is on the disk.
QMap<QString, QString> valuesOf(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return valuesOf(ini);
}

// A new temporary file name beside `target`, nothing standing at it (its file
// made and removed at once: a QSettings writes there through a save file of its
// own, and a lock file of the name and ".lock"). A name of the program's
// temporary files: what a run killed meanwhile leaves, the next write in the
// folder clears. Empty with the system's error number in *error when none can be
// made.
QByteArray freeTemporaryName(const QString &target, int *error)
{
    QByteArray name;
    const int fd = FileWrites::createTemporaryIn(QFile::encodeName(QFileInfo(target).absolutePath()),
                                                 FileWrites::TemporaryPrefix, &name);
    if (fd < 0) {
        *error = errno;
        return QByteArray();
    }
    ::close(fd);
    ::unlink(name.constData());
    return name;
}

// Why a QSettings could not write its file into `folder`: it keeps no cause of
// its own, so a file of some size is written there and brought to the disk as it
// did, and the cause of that failure is given; empty when that works.
QString writeProbeFailure(const QString &folder)
{
    QByteArray name;
    const int fd = FileWrites::createTemporaryIn(QFile::encodeName(folder), FileWrites::TemporaryPrefix,
                                                 &name);
    if (fd < 0)
        return FileWrites::folderFailureReason(folder, errno);
    const QByteArray bytes(4096, '\n');
    int error = FileWrites::writeAllTo(fd, bytes.constData(), bytes.size());
    if (error == 0 && FileWrites::operations().sync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error == 0 ? QString() : FileWrites::failureReason(error);
}

// Writes the settings as the file at `path` and every other group and key it
// holds, through temporary files beside it: the file's bytes first, QSettings'
// keys over them, the result read back afresh under a name no QSettings has used
// (a QSettings trusts what it wrote, and its save file does not see a last write
// that failed), and only then put in the file's place by the one road of every
// rewritten file (FileWrites::NewFileAt: on the disk first, the old file's owner
// and access kept). A link at the path stays a link: the file it leads to is
// replaced. Whatever fails, the file stays as it was. Empty when written, else
// why not, from the one list of causes.
QString writeWhole(const QString &linkPath, const AppSettings &settings)
{
    const QString path = FileWrites::followLinks(linkPath);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return FileWrites::failureReason(ENOENT);
    if (QFileInfo(path).isDir())
        return FileWrites::failureReason(EISDIR);

    int error = 0;
    const QByteArray written = freeTemporaryName(path, &error);
    const QByteArray checked = written.isEmpty() ? QByteArray() : freeTemporaryName(path, &error);
    if (written.isEmpty() || checked.isEmpty())
        return FileWrites::folderFailureReason(folder, error);
    const QString writtenPath = QFile::decodeName(written);
    const QString checkedPath = QFile::decodeName(checked);
    auto removeBoth = [&]() {
        ::unlink(written.constData());
        ::unlink(checked.constData());
    };

    QString reason;
    if (QFileInfo(path).isFile()) {
        QFile old(path);
        QFile copy(writtenPath);
        if (!old.open(QIODevice::ReadOnly)) {
            reason = FileWrites::failureReasonOfText(old.errorString());
        } else if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            reason = FileWrites::failureReasonOfText(copy.errorString());
        } else {
            const QByteArray bytes = old.readAll();
            if (old.error() != QFileDevice::NoError)
                reason = FileWrites::failureReasonOfText(old.errorString());
            else if (!FileWrites::writeAll(&copy, bytes))
                reason = FileWrites::failureReasonOfText(FileWrites::writeFailureReason(copy));
        }
    }
    QMap<QString, QString> expected;
    if (reason.isEmpty()) {
        QSettings ini(writtenPath, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        if (writeAll(ini, settings) == QSettings::NoError) {
            expected = valuesOf(ini);
        } else {
            reason = writeProbeFailure(folder);
            if (reason.isEmpty())
                reason = QObject::tr("写入失败");
        }
    }
    if (reason.isEmpty() && ::rename(written.constData(), checked.constData()) != 0)
        reason = FileWrites::failureReason(errno);
    if (reason.isEmpty() && valuesOf(checkedPath) != expected)
        reason = QObject::tr("写入的内容读回时不一致");
    // Put in place as every file the program rewrites: on the disk before it
    // takes the name, the old file's owner and access kept (in place where the
    // file is another user's).
    if (reason.isEmpty()) {
        QFile source(checkedPath);
        FileWrites::NewFileAt file(path);
        if (!source.open(QIODevice::ReadOnly)) {
            reason = FileWrites::failureReasonOfText(source.errorString());
        } else {
            const QByteArray bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                reason = FileWrites::failureReasonOfText(source.errorString());
            else if (!file.open() || !file.write(bytes) || !file.commit())
                reason = file.reason();
        }
    }
    removeBoth();
    return reason;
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
    AppSettings defaults;
    defaults.compressLevel = settings.compressLevel;
    defaults.defaultViewMode = settings.defaultViewMode;
    defaults.defaultNewFileMode = settings.defaultNewFileMode;
    defaults.defaultPageSizeType = settings.defaultPageSizeType;
    return writeWhole(path, defaults).isEmpty() ? ReadResult::CreatedWithDefaults : ReadResult::NotWritable;
}

bool SettingsFile::write(const QString &path, const AppSettings &settings, QString *reason)
{
    const QString failure = writeWhole(path, settings);
    if (reason)
        *reason = failure;
    return failure.isEmpty();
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
