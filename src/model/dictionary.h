#ifndef DICTIONARY_H
#define DICTIONARY_H

#include <QHash>
#include <QString>

// Named code dictionaries: dictionary name -> (code -> meaning).
class Dictionary
{
public:
    // Adds or replaces one dictionary from a line name=code:meaning|code:meaning
    // (the entries may stand in one pair of double quotes). Lines that define no
    // pair change nothing.
    void addDictionary(const QString &line);
    // The meaning of code in dictionary name; empty when either is missing.
    QString getDictionary(const QString &name, const QString &code) const;
    void clearDictionary();

private:
    QHash<QString, QHash<QString, QString>> dictionary;
};

#endif // DICTIONARY_H
