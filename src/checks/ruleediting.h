#ifndef RULEEDITING_H
#define RULEEDITING_H

#include <QList>
#include <QString>
#include <QStringList>

#include "model/fieldcheckitem.h"

// The decisions of the rule editor that need no window: checking the text typed into
// the import dialog and committing the condition group being edited.
namespace RuleEditing
{
// What the import dialog typed text is taken as.
enum ImportType { ConditionGroup = 0, RequiredFields = 1, PrimaryKeyFields = 2 };

struct ImportCheck
{
    bool accepted = false;
    // Why the text was refused; empty when it was accepted or the type is unknown.
    QString message;
    // The text to send: as typed for a condition group, with full-width commas made
    // plain for a field list.
    QString text;
};

// Checks the text of the import dialog against the accepted field names. A condition
// group reads "name=value&name=value", a field list "name,name"; nothing is trimmed.
ImportCheck checkImportText(const QString &text, const QStringList &names, int type);

struct GroupCommit
{
    enum Outcome { Refused, Unchanged, Committed };
    Outcome outcome = Refused;
    QString message;
    // Committed: the new group and the text of its row.
    QList<CheckCondition> group;
    QString text;
};

// Commits the open condition group of a rule from the values typed for each field
// (values[r] for field r, empty for no condition; names[r] the field's shown name).
// `groups` are the rule's groups, `open` the index of the open one, `openIsNew` whether
// it was added and never committed.
GroupCommit commitConditionGroup(const QList<QList<CheckCondition>> &groups, int open, bool openIsNew,
                                 const QStringList &values, const QStringList &names);

// The row text of a condition group: the shown names of its fields "=" the values, in
// field order and joined with ","; "本文件中所有记录" for the all-records group.
QString conditionGroupText(const QList<CheckCondition> &group, const QStringList &names);

// Whether a group applies to every record.
bool isAllRecordsGroup(const QList<CheckCondition> &group);
} // namespace RuleEditing

#endif // RULEEDITING_H
