#ifndef FILTEREDWALK_H
#define FILTEREDWALK_H

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "model/dbfrowmap.h"
#include "view/tablewalk.h"

class DbfTable;

// The table walk of a search through a byte test of the open file's records (a
// CellSearchFilter, an InvisibleFilter, a RequiredFilter): only the records the
// test lets through are decoded and tested; records held in memory as read, and
// the blocks of a DBF table, are told by several threads at once, in long skips.
namespace FilteredWalk
{
// The open file's records as the test reads them: a list of records, plain
// (compressLevel 0: as read, one after another) or stored compressed; or the
// rows of a DBF table's view.
struct Records
{
    const QList<QByteArray> *list = nullptr;
    int compressLevel = 0;
    DbfTable *table = nullptr;
    const DbfRowMap *rows = nullptr;
};

// The first record from `from` to `last` (both included, in the direction) that
// the test lets through, or the one after `last`.
using Skip = std::function<qint64(qint64 from, qint64 last, bool downwards)>;

namespace Detail
{
// Whether a test tells the rows of a DBF table's view as well.
template <typename ByteFilter, typename = void>
struct TellsTables : std::false_type
{
};
template <typename ByteFilter>
struct TellsTables<ByteFilter, std::void_t<decltype(std::declval<const ByteFilter &>().firstCandidate(
                                   std::declval<DbfTable &>(), std::declval<const DbfRowMap &>(), qint64(), qint64(), true))>>
    : std::true_type
{
};
} // namespace Detail

// The skip of a matcher through the test (null where it lets every record
// through). The test must outlive it.
template <typename ByteFilter>
Skip skipThrough(const ByteFilter &filter, const Records &records)
{
    if (filter.passesAll())
        return Skip();
    return [&filter, records](qint64 from, qint64 last, bool downwards) {
        if constexpr (Detail::TellsTables<ByteFilter>::value) {
            if (records.table)
                return filter.firstCandidate(*records.table, *records.rows, from, last, downwards);
        }
        return filter.firstCandidate(*records.list, records.compressLevel, from, last, downwards);
    };
}

// The most rows the walk asks a matcher with this skip to tell at once: many
// where threads share them out (records as read, a DBF table's blocks).
inline int skipRows(const Records &records, const Skip &skip)
{
    return skip && (records.table || records.compressLevel == 0) ? TableWalk::kSkipRowsInMemory : TableWalk::kSkipRows;
}

// A value matcher that decodes only the records `skip` lets through, whole runs
// of records told from their bytes in one call (every record where it is null).
inline std::unique_ptr<TableWalk::ValueMatcher> valueMatcher(const Skip &skip, TableWalk::ValueMatcher::Decode decode,
                                                             TableWalk::ValueMatcher::Test test)
{
    if (!skip)
        return std::make_unique<TableWalk::ValueMatcher>(std::move(decode), std::move(test));
    return std::make_unique<TableWalk::FilteredValueMatcher>([skip](qint64 record) { return skip(record, record, true) == record; },
                                                             std::move(decode), std::move(test), skip);
}
} // namespace FilteredWalk

#endif // FILTEREDWALK_H
