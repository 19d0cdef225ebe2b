#include "checks/requiredsearch.h"

#include <utility>

namespace RequiredSearch
{
FailureMatcher::FailureMatcher(Evaluate evaluate) : m_evaluate(std::move(evaluate)) {}

int FailureMatcher::load(qint64 record)
{
    m_failures = m_evaluate(record);
    // A required field past the end of a short record is a failure too, so the
    // cells that count reach up to the last failing column, not to the values.
    return m_failures.isEmpty() ? 0 : m_failures.lastKey() + 1;
}

bool FailureMatcher::matches(int column) const
{
    return m_failures.contains(column);
}
} // namespace RequiredSearch
