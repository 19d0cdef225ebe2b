#ifndef APPSETTINGS_H
#define APPSETTINGS_H

#include <QString>
#include <QStringList>

// The user's preferences of "Setting.ini" (group "setting"), as read from the file.
// A key that is absent keeps the start value below.
struct AppSettings
{
    // "compresslevel": zlib level of the records in memory, -1..9; 0 stores them plain.
    int compressLevel = 0;
    // "defaultviewmode": 0 standard view, 1 compact view.
    int defaultViewMode = 0;
    // "defaultnewfilemode": 0 this window, 1 new instance for another file, 2 new instance whenever a file is open.
    int defaultNewFileMode = 0;
    // "defaultpagesizetype": 0..4, see SettingsFile::pageRowSizeForType.
    int defaultPageSizeType = 0;
    // "enablefieldcheck": required-field rules applied while rendering.
    bool enableFieldCheck = true;
    // "standfontsize": 0, 1 or 2.
    int standFontSize = 0;
    // "firstuifont" / "firstrarecharactersfont": installed font families, empty when unset.
    QString firstUIFont;
    QString firstRareCharactersFont;
};

namespace SettingsFile {

// "Setting.ini" inside the configuration folder.
QString settingsFilePath(const QString &configPath);

// Judges one value of group "setting" and stores it; unknown keys are ignored.
// A font family is taken only when it is one of `installedFamilies` (exact match).
void applyValue(AppSettings &settings, const QString &key, const QString &value,
                const QStringList &installedFamilies);

enum class ReadResult {
    Read,               // the file existed and was read
    CreatedWithDefaults, // the file was missing and has been written with the defaults
    NotWritable          // the file was missing and could not be created; defaults in force
};

// Reads the file into `settings`; when it is missing, writes it with the defaults
// (settings keep their start values). A missing configuration folder is not created.
ReadResult readOrCreate(const QString &path, AppSettings &settings, const QStringList &installedFamilies);

// Rewrites every key from `settings`; false when the file could not be written,
// with the cause in *reason (from the one list of causes of a failed write: a
// read-only or full disk, a folder that takes no new file, ...).
bool write(const QString &path, const AppSettings &settings, QString *reason = nullptr);

// Rows per page and the page label for a page-size type; any value outside 0..4 counts as 0.
int pageRowSizeForType(int pageSizeType);
QString pageSizeLabelForType(int pageSizeType);

// The standard font-size style text: "font-size:13px;" for 0 (and any unknown
// value), 14 px for 1, 15 px for 2.
QString fontSizeStyle(int standFontSize);

} // namespace SettingsFile

#endif // APPSETTINGS_H
