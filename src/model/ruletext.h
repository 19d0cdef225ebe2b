#ifndef RULETEXT_H
#define RULETEXT_H

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "model/csvfiledefinition.h"
#include "model/fieldcheckitem.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

// Readable texts of the required-field rules of a layout: one pair per rule,
// the condition text and the required-fields text.
namespace RuleText
{
// Description of field `index`; asked only for indexes below the bounds.
using FieldDescriber = std::function<QString(int index)>;

// Pairs of the rules that can be shown. A condition on a field at or beyond
// conditionBound makes its group invalid (its text is dropped; a rule whose last
// group is invalid is left out); a required field at or beyond requiredBound
// leaves the whole rule out.
QList<QStringList> describeRules(const QList<fieldcheckitem> &rules, int conditionBound, int requiredBound,
                                 const FieldDescriber &describe);

// The same for the rules of one layout, with that layout's bounds.
QList<QStringList> describeRules(const OFDFileDefinition &layout);
QList<QStringList> describeRules(const CsvFileDefinition &layout);
QList<QStringList> describeRules(const FIXEDFileDefinition &layout);
} // namespace RuleText

#endif // RULETEXT_H
