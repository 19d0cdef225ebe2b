#ifndef INISETTINGS_H
#define INISETTINGS_H

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTemporaryFile;

// Read-only view of one INI file of the configuration folder, read with Qt's INI
// reader and the UTF-8 codec.
//
// Qt 5's INI reader decodes values with the codec but group names and keys byte by
// byte as Latin-1, so a group such as [*基金净值*.TXT|1] comes back garbled. This
// wrapper hands out group names and keys as proper UTF-8 text (sorted) and maps
// them back to the reader's own spelling when values are read. Names that the
// reader already decoded (written with %U escapes) are kept as they are; a group
// present in both spellings (a file once rewritten through QSettings) is one group.
//
// A line whose line break the reader would take as part of the value (a stray double
// quote leaves the quotes open, or a single backslash ends the line) would swallow
// the lines after it, up to the next quote or to the end of the file. Such a line is
// left out instead, and its number is kept for the group it stands in, so that the
// loaders can refuse that layout by name while every other line is read as written.
class IniSettings
{
public:
    explicit IniSettings(const QString &path);
    ~IniSettings();

    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

    // Top-level groups, sorted by character code.
    QStringList childGroups() const;
    bool hasGroup(const QString &group) const;
    // Keys of one group, sorted by character code; empty for a missing group.
    QStringList childKeys(const QString &group) const;
    bool contains(const QString &group, const QString &key) const;

    // The value as the INI reader returns it (QString, QStringList or invalid).
    QVariant value(const QString &group, const QString &key) const;
    // The value read as text: a value that the reader split into a list of two or
    // more items (an unquoted comma) gives the empty text, as does a missing key.
    QString text(const QString &group, const QString &key) const;
    // The value read as a list: a plain value is a list of one item, a missing key
    // an empty list.
    QStringList list(const QString &group, const QString &key) const;
    // The value read as text where a list stands for its items joined by ",", so that
    // key=0,1 and key="0,1" read the same (blanks around the items are dropped).
    QString joinedText(const QString &group, const QString &key) const;

    // 1-based number of the first line of the group that could not be read (see
    // above); 0 when every line of the group was read.
    int unreadableLine(const QString &group) const;

    // Turns a group name or key as Qt's reader spells it into the file's text.
    static QString decodeReaderName(const QString &name);

private:
    struct Group
    {
        QHash<QString, QString> readerPaths; // key as written -> "group/key" as the reader spells them
        QStringList keys;                    // keys as written, sorted
        int unreadableLine = 0;
    };

    // The file with its unreadable lines left out, when it has any; the reader reads
    // this copy then. Declared before the reader, which must go first.
    std::unique_ptr<QTemporaryFile> readableCopy;
    std::unique_ptr<QSettings> settings;
    QHash<QString, Group> groups;           // group as written -> its keys
    QStringList groupNames;                 // groups as written, sorted
};

#endif // INISETTINGS_H
