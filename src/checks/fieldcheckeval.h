#ifndef FIELDCHECKEVAL_H
#define FIELDCHECKEVAL_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "model/fieldcheckitem.h"

// Evaluation of the required-field rules of a layout against one decoded record.
namespace FieldCheckEval
{
// Field index of the condition that holds for every record.
constexpr int kAllRecordsFieldIndex = 999999;

// Description of field `index` of the layout; asked only while a message is written.
using FieldDescriber = std::function<QString(int index)>;

// Adds, for every required field that `row` leaves empty under a rule group that
// holds, a message to failures[field]. Several messages of one field are joined
// with "\r\n" (separatorKind 0) or ";" (any other kind); entries already in the
// map are kept and extended. Values are compared and tested exactly as decoded:
// nothing is trimmed. A field index at or beyond the end of the row is never
// read: a condition on it does not hold, and a required field there is passed
// over (the record does not reach it, so there is no cell to mark).
void evaluate(const QList<fieldcheckitem> &rules, const QStringList &row, const FieldDescriber &describe,
              QMap<int, QString> &failures, int separatorKind);
} // namespace FieldCheckEval

#endif // FIELDCHECKEVAL_H
