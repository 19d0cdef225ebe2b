// The required-field rule parser. Input: the layout's field count on the first line,
// the rule text on the second, and a record's cells separated by "|" on the third.
// A rule that parses is described and evaluated against the record.

#include <QList>
#include <QMap>

#include "checks/fieldcheckeval.h"
#include "fuzzsupport.h"
#include "model/ruletext.h"
#include "model/utils.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(FuzzSupport::bytes(data, size)).split(QLatin1Char('\n'));
    // The counts a layout can have: -1 for a CSV layout of "AUTO" columns, else 1 or more.
    const int fieldCount = qBound(-1, lines.value(0).trimmed().toInt(), 10000);
    bool ok = false;
    const fieldcheckitem rule = Utils::parseStringtofieldcheckitem(lines.value(1), fieldCount, &ok);
    if (!ok)
        return 0;
    const QList<fieldcheckitem> rules{rule};
    const auto describe = [](int index) { return QStringLiteral("字段%1").arg(index); };
    const int bound = fieldCount < 0 ? 1000000 : fieldCount;
    RuleText::describeRules(rules, bound, bound, describe);
    QMap<int, QString> failures;
    FieldCheckEval::evaluate(rules, lines.value(2).split(QLatin1Char('|')), describe, failures, 0);
    FieldCheckEval::evaluate(rules, lines.value(2).split(QLatin1Char('|')), describe, failures, 1);
    return 0;
}
