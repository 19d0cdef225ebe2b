#include "editing/importreadings.h"

#include <algorithm>

namespace ImportReadings
{
namespace
{
// The copies of a reading (per row: the record place a new row copies, or -1), and
// whether each stands for its record: a new row that shows records whole copies the
// first of them no row is and no copy before it took, and stands for it (else it copies
// the first, standing for none). The marks of records taken and copied are held by the
// caller (all clear before and after), so that a search trying many readings asks for no
// memory a reading.
void copiesInto(const Problem &problem, const std::vector<int> &reading, std::vector<int> *copies,
                std::vector<char> *stands, std::vector<char> *taken, std::vector<char> *copied)
{
    const size_t rows = problem.rows.size();
    copies->assign(rows, -1);
    stands->assign(rows, 0);
    bool any = false;
    for (size_t i = 0; i < rows && !any; ++i)
        any = reading[i] == kNew && !problem.whole[i].empty();
    if (!any)
        return;
    if (taken->size() < problem.records.size()) {
        taken->resize(problem.records.size(), 0);
        copied->resize(problem.records.size(), 0);
    }
    for (const int r : reading) {
        if (r != kNew)
            (*taken)[size_t(r)] = 1;
    }
    for (size_t i = 0; i < rows; ++i) {
        if (reading[i] != kNew || problem.whole[i].empty())
            continue;
        int chosen = -1;
        for (const int r : problem.whole[i]) {
            if (!(*taken)[size_t(r)] && !(*copied)[size_t(r)]) {
                chosen = r;
                break;
            }
        }
        if (chosen >= 0) {
            (*copies)[i] = chosen;
            (*stands)[i] = 1;
            (*copied)[size_t(chosen)] = 1;
        } else {
            (*copies)[i] = problem.whole[i].front();
        }
    }
    for (const int r : reading) {
        if (r != kNew)
            (*taken)[size_t(r)] = 0;
    }
    for (size_t i = 0; i < rows; ++i) {
        if ((*stands)[i])
            (*copied)[size_t((*copies)[i])] = 0;
    }
}

// Counts of records taken, by place: how many rows so far stand after a place.
class Counts
{
public:
    explicit Counts(size_t n)
        : m_tree(n + 1, 0)
    {
    }
    void add(int place, int delta)
    {
        for (size_t i = size_t(place) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    void clear() { std::fill(m_tree.begin(), m_tree.end(), 0); }
    // Places below `place` taken.
    int below(int place) const
    {
        int sum = 0;
        for (size_t i = size_t(place); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<int> m_tree;
};

class Search
{
public:
    explicit Search(const Problem &problem)
        : p(problem)
        , m_rows(problem.rows.size())
        , m_records(problem.records.size())
        , m_counts(problem.records.size())
        , m_pairCounts(problem.records.size())
    {
        m_rowOf.assign(m_records, -1);
        m_choice.assign(m_rows, kNew);
        m_least.assign(m_rows + 1, 0);
        for (size_t i = m_rows; i-- > 0;) {
            int least = 0;
            bool any = false;
            for (const Option &o : p.options[i]) {
                if (!any || o.cost < least)
                    least = o.cost;
                any = true;
            }
            m_least[i] = m_least[i + 1] + least;
        }
        // Twins: rows of the same options and the same records shown whole, one
        // chain each.
        m_rowChain.assign(m_rows, -1);
        for (size_t i = 0; i < m_rows; ++i) {
            for (size_t j = i; j-- > 0;) {
                if (sameOptions(i, j)) {
                    m_rowChain[i] = m_rowChain[j];
                    break;
                }
            }
            if (m_rowChain[i] < 0)
                m_rowChain[i] = int(m_lastOfRowChain.size());
            if (size_t(m_rowChain[i]) == m_lastOfRowChain.size())
                m_lastOfRowChain.push_back(-1);
        }
        // Records of the same cost to every row, shown whole by the same rows.
        std::vector<std::vector<std::pair<int, int>>> column(m_records); // (row, cost)
        std::vector<std::vector<int>> shownBy(m_records);
        for (size_t i = 0; i < m_rows; ++i) {
            for (const Option &o : p.options[i]) {
                if (o.record != kNew)
                    column[size_t(o.record)].emplace_back(int(i), o.cost);
            }
            for (const int r : p.whole[i])
                shownBy[size_t(r)].push_back(int(i));
        }
        m_recordChain.assign(m_records, -1);
        for (size_t r = 0; r < m_records; ++r) {
            if (m_recordChain[r] >= 0)
                continue;
            m_recordChain[r] = int(m_lastOfRecordChain.size());
            m_lastOfRecordChain.push_back(-1);
            for (size_t s = r + 1; s < m_records; ++s) {
                if (m_recordChain[s] < 0 && column[r] == column[s] && shownBy[r] == shownBy[s])
                    m_recordChain[s] = m_recordChain[r];
            }
        }
    }

    Result run()
    {
        walk(0, 0, 0);
        Result result;
        result.done = !m_overBudget && !m_stopped;
        result.stopped = m_stopped;
        result.cost = m_bestCost;
        result.pairs = m_bestPairs;
        result.readings = std::move(m_best);
        result.copies.resize(result.readings.size());
        result.stands.resize(result.readings.size());
        for (size_t x = 0; x < result.readings.size(); ++x)
            copiesInto(p, result.readings[x], &result.copies[x], &result.stands[x], &m_takenMarks, &m_copied);
        return result;
    }

private:
    bool sameOptions(size_t a, size_t b) const
    {
        const std::vector<Option> &x = p.options[a];
        const std::vector<Option> &y = p.options[b];
        if (x.size() != y.size() || p.whole[a] != p.whole[b])
            return false;
        for (size_t k = 0; k < x.size(); ++k) {
            if (x[k].record != y[k].record || x[k].cost != y[k].cost)
                return false;
        }
        return true;
    }

    int outside(size_t row, int record) const { return p.outside ? p.outside(int(row), record) : 0; }

    // The pairs out of order of a reading whose copies stand for records, counted
    // whole.
    int pairsWithCopies(const std::vector<int> &copies, const std::vector<char> &stands)
    {
        Counts &counts = m_pairCounts;
        counts.clear();
        int taken = 0;
        int pairs = 0;
        for (size_t i = 0; i < m_rows; ++i) {
            const int place = m_choice[i] != kNew ? m_choice[i] : (stands[i] ? copies[i] : -1);
            if (place < 0)
                continue;
            pairs += taken - counts.below(place + 1) + outside(i, place);
            counts.add(place, 1);
            ++taken;
        }
        return pairs;
    }

    void leaf(int cost, int pairs)
    {
        if (p.pairs) {
            // Only a new row that shows records whole copies one.
            copiesInto(p, m_choice, &m_copies, &m_stands, &m_takenMarks, &m_copied);
            if (std::find(m_stands.cbegin(), m_stands.cend(), char(1)) != m_stands.cend())
                pairs = pairsWithCopies(m_copies, m_stands);
        } else {
            pairs = 0;
        }
        if (m_bestCost < 0 || cost < m_bestCost || (cost == m_bestCost && pairs < m_bestPairs)) {
            m_bestCost = cost;
            m_bestPairs = pairs;
            m_best.clear();
        }
        if (cost == m_bestCost && pairs == m_bestPairs)
            m_best.push_back(m_choice);
    }

    void walk(size_t i, int cost, int pairs)
    {
        if (m_overBudget || m_stopped)
            return;
        if (++m_steps > p.budget) {
            m_overBudget = true;
            return;
        }
        if ((m_steps & 4095) == 0 && p.stopped && p.stopped()) {
            m_stopped = true;
            return;
        }
        if (m_bestCost >= 0) {
            const int least = cost + m_least[i];
            if (least > m_bestCost || (p.pairs && least == m_bestCost && pairs > m_bestPairs))
                return;
        }
        if (i == m_rows) {
            leaf(cost, pairs);
            return;
        }
        int &lastOfRows = m_lastOfRowChain[size_t(m_rowChain[i])];
        for (const Option &o : p.options[i]) {
            if (o.record == kNew) {
                m_choice[i] = kNew;
                walk(i + 1, cost + o.cost, pairs);
                continue;
            }
            const size_t r = size_t(o.record);
            if (m_rowOf[r] >= 0)
                continue;
            // Twins take their records in their order, both ways.
            int &lastOfRecords = m_lastOfRecordChain[size_t(m_recordChain[r])];
            if (o.record < lastOfRows || o.record < lastOfRecords)
                continue;
            const int rowsBefore = lastOfRows;
            const int recordsBefore = lastOfRecords;
            lastOfRows = o.record;
            lastOfRecords = o.record;
            const int added = p.pairs ? m_taken - m_counts.below(o.record + 1) + outside(i, o.record) : 0;
            m_rowOf[r] = int(i);
            m_choice[i] = o.record;
            m_counts.add(o.record, 1);
            ++m_taken;
            walk(i + 1, cost + o.cost, pairs + added);
            --m_taken;
            m_counts.add(o.record, -1);
            m_choice[i] = kNew;
            m_rowOf[r] = -1;
            lastOfRows = rowsBefore;
            lastOfRecords = recordsBefore;
        }
    }

    const Problem &p;
    const size_t m_rows;
    const size_t m_records;
    Counts m_counts;
    Counts m_pairCounts;
    int m_taken = 0;
    std::vector<int> m_rowOf;
    std::vector<int> m_choice;
    std::vector<int> m_least;
    // Per row and per record its chain of twins; per chain the record its last
    // row took (rows), or the last of its records taken (records).
    std::vector<int> m_rowChain;
    std::vector<int> m_lastOfRowChain;
    std::vector<int> m_recordChain;
    std::vector<int> m_lastOfRecordChain;
    int m_bestCost = -1;
    int m_bestPairs = 0;
    std::vector<std::vector<int>> m_best;
    std::vector<int> m_copies;
    std::vector<char> m_stands;
    // Marks for copiesInto, clear between readings.
    std::vector<char> m_takenMarks;
    std::vector<char> m_copied;
    quint64 m_steps = 0;
    bool m_overBudget = false;
    bool m_stopped = false;
};
} // namespace

Result solve(const Problem &problem)
{
    Search search(problem);
    return search.run();
}

} // namespace ImportReadings
