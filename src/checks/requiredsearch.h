#ifndef REQUIREDSEARCH_H
#define REQUIREDSEARCH_H

#include <QMap>
#include <QString>

#include <functional>

#include "view/tablewalk.h"

// The required-field search as a matcher of the table walk: a cell is a hit when
// a rule requires its field and the record leaves it empty.
namespace RequiredSearch
{
class FailureMatcher : public TableWalk::RowMatcher
{
public:
    // Failures (column -> message) of the record of an absolute index.
    using Evaluate = std::function<QMap<int, QString>(qint64 record)>;

    explicit FailureMatcher(Evaluate evaluate);
    int load(qint64 record) override;
    bool matches(int column) const override;

private:
    Evaluate m_evaluate;
    QMap<int, QString> m_failures;
};
} // namespace RequiredSearch

#endif // REQUIREDSEARCH_H
