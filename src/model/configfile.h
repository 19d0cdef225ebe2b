#ifndef CONFIGFILE_H
#define CONFIGFILE_H

#include <QList>
#include <QString>

// The layouts of one INI file: its name (without folder) and one definition per
// group, in the order the loader read them.
template <typename T>
struct ConfigFile
{
    QString fileName;
    QList<T> definitions;
};

#endif // CONFIGFILE_H
