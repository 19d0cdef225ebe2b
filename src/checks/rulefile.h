#ifndef RULEFILE_H
#define RULEFILE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/fieldcheckitem.h"

// The required-field rules and the primary key of one layout section, read from and
// written back into its INI file as text.
//
// The file is taken apart line by line the way Qt's INI reader (and so the layout
// loaders) see it: a byte-order mark is skipped, blanks before a key and around "="
// do not count, a section header may stand between blanks, and a group written in
// two places of the file is one group. Only the section's "fieldcheck_" lines and
// its "fieldprimarylist" line are ever replaced, removed or added; every other line
// is written back byte for byte, line ends included.
namespace RuleFile
{
// One "fieldcheck_" line of the section as it stands in the file.
struct StoredRule
{
    QString key;           // as the INI reader names it
    QString value;         // as the INI reader returns it (what the loaders parse)
    QByteArray line;       // the line as written, without its line end
    QByteArray valueBytes; // what follows the "=" on that line, as written
};

// What the file holds for one section.
struct Section
{
    // Every rule line of the section, in the order the loaders take them: by key,
    // lines of one key in file order. Lines the loaders drop or overwrite are here too.
    QList<StoredRule> rules;
    bool hasPrimaryLine = false;
    // The value of the "fieldprimarylist" line the reader takes (the last one).
    QString primaryValue;
};

// One rule of the editor's working list.
struct WorkingRule
{
    // The rule; for a line the editor cannot show in its edit area, what the loaders
    // make of it (possibly nothing).
    fieldcheckitem rule;
    // Can be opened in the edit area: every field it names is a field of the layout
    // and the line says nothing the editor would lose.
    bool editable = true;
    // Stands in the file and was not changed here: written back as it stands.
    bool fromFile = false;
    // The line the rule was read from (also after it was edited here); empty for a
    // rule added here.
    StoredRule stored;
};

// Reads the section `group` (without brackets) of the INI file. False with a message
// naming the path when the file cannot be read; true with *found false when the
// file has no such section.
bool readSection(const QString &path, const QString &group, Section *section, bool *found, QString *error);

// The rule of a line when the editor can edit it without losing anything: the
// value reads "ALL" or groups of field=value terms, "|", and required field numbers,
// every field number from 1 to fieldRows and no part left empty.
bool editableRule(const QString &value, int fieldRows, fieldcheckitem *rule);

// The working rules of a section read from its file: each line classified by
// editableRule against the layout's fields.
QList<WorkingRule> workingRules(const Section &section, int fieldRows);

// The value of a rule line for a rule of the editor (conditions "|" required fields,
// field numbers 1-based, a backslash doubled so that it reads back as one). False with
// the message when the rule cannot be written.
bool ruleValue(const fieldcheckitem &rule, QString *value, QString *error);

// Condition values must not hold these: they would change the rule once the line is
// read back (";" splits groups, "&" terms, "=" a term, "," and "|" the required part,
// a double quote ends the value, a line break the line).
bool conditionValueIsWritable(const QString &value);

// The "fieldcheck_" key of rule `number` (1-based): four digits at least.
QString ruleKey(int number);

struct WriteResult
{
    bool ok = false;
    QString message;
    // After a write: the rule lines as they now stand in the file, one per rule.
    QList<StoredRule> written;
};

// Writes the rules (in order, numbered from 0001) into the section `group` of the
// file at `path`. A rule read from the file, kept or edited, is written on the line
// it was read from; the lines of rules no longer listed go; new rules follow the
// last rule line of the section (without one, they end the section's keys). Every
// other line stays where it stands. With primaryKeys not null also sets its
// "fieldprimarylist" line (0-based field indexes; a new one right before the first
// rule line), else leaves that line as it stands. The file is replaced through a
// temporary file in its folder that takes the old file's permissions and owner: on
// any failure the file is left as it was, and the message says why.
WriteResult writeSection(const QString &path, const QString &group, const QList<WorkingRule> &rules,
                         const QList<unsigned int> *primaryKeys);
} // namespace RuleFile

#endif // RULEFILE_H
