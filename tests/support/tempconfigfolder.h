#ifndef TEMPCONFIGFOLDER_H
#define TEMPCONFIGFOLDER_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away configuration folder for loader tests: the loaders read from it
// while the object lives, and from the default folder again afterwards.
class TempConfigFolder
{
public:
    TempConfigFolder();
    ~TempConfigFolder();

    TempConfigFolder(const TempConfigFolder &) = delete;
    TempConfigFolder &operator=(const TempConfigFolder &) = delete;

    // Writes one file (UTF-8 text as given) into the folder.
    void write(const QString &name, const QByteArray &content);
    QString path() const;
    bool isValid() const;

private:
    QTemporaryDir dir;
};

#endif // TEMPCONFIGFOLDER_H
