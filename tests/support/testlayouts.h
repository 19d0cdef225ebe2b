#ifndef TESTLAYOUTS_H
#define TESTLAYOUTS_H

#include <QList>
#include <QString>

class QTextCodec;

#include "model/csvfiledefinition.h"
#include "model/fieldcheckitem.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"

// Usable layouts built from a table of fields, for tests that open records of
// their own. Fixed-width fields follow each other from byte 0.
namespace TestLayouts
{
struct Field
{
    QString type; // "C", "A", "N" or "TEXT"
    int length = 0;
    int decimals = 0;
    QString name;
    QString describe;
};

OFDFileDefinition ofd(const QList<Field> &fields, const QList<fieldcheckitem> &rules = {});
// The codec the window reads OFD records with (GB18030).
QTextCodec *ofdCodec();
// lengthType 0 counts field lengths in bytes, 1 in characters. Every record has
// all fields (one allowed record length).
FIXEDFileDefinition fixed(const QList<Field> &fields, int lengthType = 0,
                          const QString &encoding = QStringLiteral("GB18030"),
                          const QList<fieldcheckitem> &rules = {});

// Fields separated by ",", in UTF-8; one column per description (none: the
// columns come from the titles the file is opened with).
CsvFileDefinition csv(const QStringList &describes = {}, const QList<fieldcheckitem> &rules = {});

CheckCondition condition(int field, const QString &value);
// A required-field rule: when one of the condition groups holds, the fields must not be empty.
fieldcheckitem rule(const QList<QList<CheckCondition>> &groups, const QList<int> &required);
} // namespace TestLayouts

#endif // TESTLAYOUTS_H
