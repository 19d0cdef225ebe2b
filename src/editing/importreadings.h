#ifndef IMPORTREADINGS_H
#define IMPORTREADINGS_H

#include <cstdint>
#include <functional>
#include <vector>

#include <QtGlobal>

// The readings of a set of rows and records that ImportMatch could not settle one
// row at a time: every way the rows may be the records or new rows, of the least
// cost, and of those the ones with the fewest pairs of rows whose records stand in
// the other order in the file. Rows and records are given by their places in the
// set; what the set costs and how its rows stand against rows outside it are the
// caller's (ImportMatch knows values, this only counts).
//
// A new row that shows records whole copies the first of them that no row is and
// that no copy above it copies, else the first; a copy of a record that no row is
// stands where that record stands in the order.
//
// Rows of equal options (twins) are given their records in their order, and so are
// records of equal costs to every row: a reading that gives them out of order costs
// as much as the one that does not, and has more pairs out of order whatever the
// rest of the file holds. Such readings are passed over, even where only the cost
// is asked for.
namespace ImportReadings
{
constexpr int kNew = -1;

struct Option
{
    int record = kNew; // place in Problem::records, or kNew
    int cost = 0;
};

struct Problem
{
    std::vector<int> rows;    // row numbers, ascending
    std::vector<int> records; // record numbers, ascending
    // Per row: what it may be and what that costs, kNew among them.
    std::vector<std::vector<Option>> options;
    // Per row: the records (places) it shows whole, ascending.
    std::vector<std::vector<int>> whole;
    // The pairs out of order a row makes with the rows outside the set where it
    // stands as a record (place); null: none.
    std::function<int(int row, int record)> outside;
    // False: only the least cost counts (every reading of it, twins aside).
    bool pairs = true;
    // Steps the search may take; past them it gives up.
    quint64 budget = quint64(1) << 20;
    // Polled now and then; true ends the search.
    std::function<bool()> stopped;
};

struct Result
{
    bool done = false; // false: the budget was passed, or the search was stopped
    bool stopped = false;
    int cost = 0;
    int pairs = 0;
    // Per reading, per row: the record (place) it is, or kNew.
    std::vector<std::vector<int>> readings;
    // Per reading, per row: the record (place) a new row copies, or -1.
    std::vector<std::vector<int>> copies;
    // Per reading, per row: whether its copy stands for the record in the order.
    std::vector<std::vector<char>> stands; // 0 or 1
};

Result solve(const Problem &problem);

} // namespace ImportReadings

#endif // IMPORTREADINGS_H
