#ifndef DBFCONFIGMATCHER_H
#define DBFCONFIGMATCHER_H

#include <QList>
#include <QString>
#include <QStringList>

#include "model/dbffileconfig.h"
#include "model/dbffiledefinition.h"
#include "model/dbftable.h"

// One DBF configuration that fits an opened table: which INI file and which of its
// file-name patterns, and the share of the table's fields the configuration
// describes (0 to 1).
struct dbfMatchInfo
{
    QString iniFileName;
    int configIndex = -1;
    QString pattern;
    QString describe;
    float matchDegree = 0.0f;
};

// Choosing the DBF configuration of an opened table: by file name first, then by
// how many of the table's fields the configuration describes.
class DbfConfigMatcher
{
public:
    // Candidates whose share is above this are offered.
    static constexpr double MinimumShare = 0.3;

    // The table's code page made usable: a table without one, or with one there is
    // no codec for, is read as GB18030 from now on. Returns the codec name to
    // record for the table; the log line (if any) goes to *log.
    static QString settleCodepage(DbfTable &table, QString *log = nullptr);

    // The fields as the table's header describes them: names upper-cased (the
    // stored name kept as origin name), type, length and decimals.
    static QList<DbfFieldDefinition> fieldsOfTable(const DbfTable &table);

    // Every (configuration, pattern) pair whose wildcard fits the file name (the
    // last path component; both upper-cased) and whose configuration describes
    // more than MinimumShare of the fields, in configuration then pattern order.
    // Debug lines for each name match go to *logs.
    static QList<dbfMatchInfo> findCandidates(const QList<DbfFileConfig> &configs, const QString &fileName,
                                              const QList<DbfFieldDefinition> &fields, QStringList *logs = nullptr);

    // Share of the fields whose upper-cased name the configuration describes;
    // 0 for a table without fields.
    static float describedShare(const DbfFileConfig &config, const QList<DbfFieldDefinition> &fields);

    // Highest share first.
    static bool compareDBFData(const dbfMatchInfo &a, const dbfMatchInfo &b);
    // Sorts by share, keeping the found order among equal shares.
    static void sortCandidates(QList<dbfMatchInfo> &candidates);

    // Rows of the chooser: INI file, pattern, description, share as "66.67%".
    static QList<QStringList> chooserRows(const QList<dbfMatchInfo> &candidates);

    // Writes the chosen configuration into the layout: INI file, description,
    // pattern, and each field's description (empty when the configuration has none).
    static void applyCandidate(DbfFileDefinition &layout, const DbfFileConfig &config, const dbfMatchInfo &chosen);
};

#endif // DBFCONFIGMATCHER_H
