#ifndef PRIMARYKEYCHECK_H
#define PRIMARYKEYCHECK_H

#include <functional>
#include <vector>

#include <QtGlobal>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class ReportWriter;
class TaskProgress;

// One primary-key conflict: record `row` (0-based store index) has the key of
// the earlier record `conflictRow`, the first one seen with it. `key` is the
// key as shown to the user.
struct primaryItem
{
    QString key;
    int row = 0;
    int conflictRow = 0;
};

// Where the first record of each key was seen, kept small for files of millions
// of records: a 64-bit hash and a record index per distinct key, in one open
// table. The key values themselves are not kept: when a hash meets an equal one,
// the caller compares the two records' key values, so two keys are the same only
// when all their values are.
class PrimaryKeyIndex
{
public:
    // Forgets every key and gives the memory back.
    void clear();
    // Room for this many records without growing.
    void reserve(int records);
    int size() const { return count; }

    // The first record seen with the key of `record` (sameKeyAs(first) decides,
    // asked only for earlier records whose key hash equals `hash`), or -1 after
    // taking `record` as the first of its key.
    template <typename SameKeyAs>
    int findOrInsert(quint64 hash, int record, SameKeyAs sameKeyAs)
    {
        if (size_t(count + 1) * 2 > table.size())
            grow(qMax<size_t>(16, table.size() * 2));
        const size_t mask = table.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            Slot &slot = table[i];
            if (slot.record < 0) {
                slot.hash = hash;
                slot.record = record;
                ++count;
                return -1;
            }
            if (slot.hash == hash && sameKeyAs(slot.record))
                return slot.record;
        }
    }

private:
    struct Slot
    {
        quint64 hash;
        int record; // -1: free
    };
    void grow(size_t capacity);

    std::vector<Slot> table;
    int count = 0;
};

namespace PrimaryKeyCheck
{
enum class Outcome { Finished, Cancelled, WriteFailed };

// Records (and report lines) between two progress points.
constexpr int kBatch = 1000;
// The most conflicts the result window lists.
constexpr int kWindowLimit = 500000;

// The key as shown: the values joined by "-", an empty value shown as "NULL".
// Only for display: keys are compared value by value.
QString keyText(const QStringList &values);
// Hash of the list of values: values that differ anywhere, or split differently,
// give different hashes but for chance.
quint64 keyHash(const QStringList &values);

// Reads the key values of a record (0-based) into `values`.
using KeyReader = std::function<void(int record, QStringList &values)>;

// Checks records 0 to recordCount - 1 in store order: every record whose key
// values equal those of an earlier record is appended to `conflicts`, paired
// with the first record of that key. After record 1, every 1000th record after
// it and the last, the progress steps with the number of records checked; a stop
// there ends the check (Cancelled) with the conflicts found so far.
Outcome run(int recordCount, const KeyReader &read, PrimaryKeyIndex &index, QList<primaryItem> &conflicts,
            TaskProgress *progress = nullptr);

// The report: columns "主键键值", "数据行号", "冲突行号"; record numbers from 1.
QStringList reportColumnTitles();
QVector<bool> reportNumberColumns();
// The last line of a report stopped after `written` of `total` conflict lines.
QString unfinishedNotice(qint64 written, qint64 total);
// Writes head, one line per conflict and the end. After line 1, every 1000th
// line after it and the last, the buffer is written and the progress steps with
// the number of lines written. A stop there (Cancelled) ends the report with the
// line of unfinishedNotice and, in HTML, the closing tags: a stopped report that
// is kept says so. The device is not closed.
Outcome writeReport(ReportWriter &writer, const QString &title, const QList<primaryItem> &conflicts,
                    TaskProgress *progress = nullptr);
} // namespace PrimaryKeyCheck

#endif // PRIMARYKEYCHECK_H
