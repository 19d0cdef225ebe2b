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

    // The first record from `from` to `last` (both included, in the direction)
    // that may have a failure, or the one after `last` (a test on the records'
    // bytes that lets every record with a failure through).
    using Skip = std::function<qint64(qint64 from, qint64 last, bool downwards)>;

    explicit FailureMatcher(Evaluate evaluate, Skip skip = Skip());
    int load(qint64 record) override;
    bool matches(int column) const override;
    qint64 skip(qint64 from, qint64 last, bool downwards) override;

private:
    Evaluate m_evaluate;
    Skip m_skip;
    QMap<int, QString> m_failures;
};
} // namespace RequiredSearch

#endif // REQUIREDSEARCH_H
