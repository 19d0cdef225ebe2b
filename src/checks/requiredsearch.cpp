#include "checks/requiredsearch.h"

#include <utility>

namespace RequiredSearch
{
FailureMatcher::FailureMatcher(Evaluate evaluate, Skip skip) : m_evaluate(std::move(evaluate)), m_skip(std::move(skip)) {}

qint64 FailureMatcher::skip(qint64 from, qint64 last, bool downwards)
{
    return m_skip ? m_skip(from, last, downwards) : from;
}

int FailureMatcher::load(qint64 record)
{
    m_failures = m_evaluate(record);
    // The cells that count reach up to the last failing column.
    return m_failures.isEmpty() ? 0 : m_failures.lastKey() + 1;
}

bool FailureMatcher::matches(int column) const
{
    return m_failures.contains(column);
}
} // namespace RequiredSearch
