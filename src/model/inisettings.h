#ifndef INISETTINGS_H
#define INISETTINGS_H

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// Read-only view of one INI file of the configuration folder, read with Qt's INI
// reader and the UTF-8 codec.
//
// Qt 5's INI reader decodes values with the codec but group names and keys byte by
// byte as Latin-1, so a group such as [*基金净值*.TXT|1] comes back garbled. This
// wrapper hands out group names and keys as proper UTF-8 text (sorted) and maps
// them back to the reader's own spelling when values are read. Names that the
// reader already decoded (written with %U escapes) are kept as they are; a group
// present in both spellings (a file once rewritten through QSettings) is one group.
class IniSettings
{
public:
    explicit IniSettings(const QString &path);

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

    // Turns a group name or key as Qt's reader spells it into the file's text.
    static QString decodeReaderName(const QString &name);

private:
    struct Group
    {
        QHash<QString, QString> readerPaths; // key as written -> "group/key" as the reader spells them
        QStringList keys;                    // keys as written, sorted
    };

    mutable QSettings settings;
    QHash<QString, Group> groups;           // group as written -> its keys
    QStringList groupNames;                 // groups as written, sorted
};

#endif // INISETTINGS_H
