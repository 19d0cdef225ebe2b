/*
 * Turns definition lines into the nested table of dictionary name, code and meaning, and answers
 * lookups from it. addDictionary fills the table, getDictionary reads it and clearDictionary
 * empties it.
 */
#include "model/dictionary.h"

#include <QStringList>

void Dictionary::addDictionary(const QString &line)
{
    // The name ends at the first '=', so further '=' signs stay in the entries. For example,
    // "a=b=1:x" gives name a and entries "b=1:x".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return;
    }
    const QString name = line.left(eq);
    QString entries = line.mid(eq + 1);
    if (entries.startsWith(QLatin1Char('"'))) {
        entries.remove(0, 1);
    }
    if (entries.endsWith(QLatin1Char('"'))) {
        entries.chop(1);
    }
    if (!entries.contains(QLatin1Char(':'))) {
        return;
    }
    QHash<QString, QString> codes;
    const QStringList parts = entries.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // Each part splits at its first colon, so a meaning may hold colons ("k:v:w" gives code k,
    // meaning "v:w"). Parts without a colon are skipped, and a repeated code keeps its last
    // meaning.
    for (const QString &part : parts) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        codes.insert(part.left(colon), part.mid(colon + 1));
    }
    if (!codes.isEmpty()) {
        // A dictionary of the same name is replaced whole, not merged.
        dictionary.insert(name, codes);
    }
}

QString Dictionary::getDictionary(const QString &name, const QString &code) const
{
    const auto it = dictionary.constFind(name);
    if (it == dictionary.constEnd()) {
        return QString();
    }
    return it->value(code);
}

void Dictionary::clearDictionary()
{
    dictionary.clear();
}
